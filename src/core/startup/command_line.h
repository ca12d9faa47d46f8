#pragma once
// The engine's command line: the run mode and the "/m:" monitor choice.
// Arguments are compared without regard to letter case.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorlane::startup {

enum class RunMode { Normal, SetupOnly, Uninstaller };

// Monitor choices: none, all monitors (their bounding rectangle), or a
// monitor number counted from 1.
inline constexpr std::int32_t kNoMonitorChoice = -1;
inline constexpr std::int32_t kAllMonitors = 0;

struct CommandLine {
  RunMode mode = RunMode::Normal;
  std::int32_t monitorChoice = kNoMonitorChoice;
};

// arguments: the program's arguments, without the program's own name.
// "/UNINSTALL" or "/C" as the first argument choose the mode. Any argument
// longer than three characters that begins with "/m:" chooses a monitor:
// "all", or a decimal number; the last one wins. A text that is not a
// number (or does not fit 32 bits) leaves the choice as it was.
[[nodiscard]] CommandLine ParseCommandLine(std::span<const std::string> arguments);

// The before-show command of the settings (offset 13420): when the field's
// text begins with "beforeshow=" (letter case ignored), the command after
// it up to the first line feed (or the end of the text); otherwise none.
[[nodiscard]] std::optional<std::string> BeforeShowCommand(std::string_view fieldText);

}  // namespace vorlane::startup
