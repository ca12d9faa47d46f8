#pragma once
// The DDE form's execute string, sent to the service and topic the lock
// library names. The conversation is held with the plain DDE messages rather
// than the DDE management library, so that all of it (finding the server, the
// execute and its acknowledgement, the goodbye) keeps to one time-out: a
// server that is not there, does not answer or answers and then hangs costs
// at most that. While waiting, only DDE messages for the conversation's own
// window are taken from the queue, so no movie command runs in between.

#include <windows.h>

#include <string_view>

#include "core/commands/movie_text.h"

namespace vorlane::commands {

inline constexpr DWORD kDdeTimeoutMs = 5000;

// True when a server of the names took the conversation and acknowledged
// the execute positively. Empty names are refused (they would reach any server).
[[nodiscard]] bool SendDdeExecute(const DdeNames& names, std::string_view command,
                                  DWORD timeoutMs = kDdeTimeoutMs) noexcept;

}  // namespace vorlane::commands
