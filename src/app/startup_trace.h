#pragma once
// The start-up trace: the steps of start-up and show mark themselves with
// labels. The trace is inert and writes nothing; the labels stay so the
// order can be followed in the code.

#include <string>
#include <string_view>

namespace vorlane::app {

inline void StartupTrace(std::string_view) noexcept {}

// The current local date and time as text, for the trace's first line.
[[nodiscard]] std::string CurrentDateTimeText();

}  // namespace vorlane::app
