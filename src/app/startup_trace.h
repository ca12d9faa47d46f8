#pragma once
// The start-up trace: the steps of start-up and show mark themselves with
// labels. The trace is inert and writes nothing, unless the environment
// variable VORLANE_STARTUP_TRACE names a file: then every label is appended
// to it as a line, with the milliseconds since the process was created
// (tab-separated), so the steps' order and what each costs can be seen from
// outside.

#include <string>
#include <string_view>

namespace vorlane::app {

void StartupTrace(std::string_view label) noexcept;

// The current local date and time as text, for the trace's first line.
[[nodiscard]] std::string CurrentDateTimeText();

}  // namespace vorlane::app
