/*
 * Turns the argument list into a run mode and a monitor choice, and separately pulls a command out
 * of a settings text. Both parsers share one comparison that ignores letter case, and neither
 * keeps any state. Input that doesn't match gives the default or an empty optional, not an error.
 */
#include "core/startup/command_line.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace vorlane::startup {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::optional<std::int32_t> DecimalNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checking after each digit keeps the 64-bit value small however long the text is: 2147483647
    // passes, 2147483648 is refused.
    if (value > INT32_MAX) return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> arguments) {
  CommandLine result;
  if (!arguments.empty()) {
    if (EqualsNoCase(arguments[0], "/UNINSTALL"))
      result.mode = RunMode::Uninstaller;
    else if (EqualsNoCase(arguments[0], "/C"))
      result.mode = RunMode::SetupOnly;
  }
  for (const std::string& argument : arguments) {
    // The length test comes first, so a bare "/m:" is skipped and the number text is never empty.
    if (argument.size() <= 3 || !EqualsNoCase(std::string_view(argument).substr(0, 3), "/m:")) continue;
    std::string_view rest = std::string_view(argument).substr(3);
    if (EqualsNoCase(rest, "all")) {
      result.monitorChoice = kAllMonitors;
    } else if (std::optional<std::int32_t> number = DecimalNumber(rest)) {
      result.monitorChoice = *number;
    }
  }
  return result;
}

std::optional<std::string> BeforeShowCommand(std::string_view fieldText) {
  constexpr std::string_view kPrefix = "beforeshow=";
  if (fieldText.size() < kPrefix.size() || !EqualsNoCase(fieldText.substr(0, kPrefix.size()), kPrefix))
    return std::nullopt;
  std::string_view command = fieldText.substr(kPrefix.size());
  // The explicit length 2 keeps the zero byte in the search set; without it the literal would end
  // there.
  std::size_t end = command.find_first_of(std::string_view("\n\0", 2));
  return std::string(command.substr(0, end));
}

}  // namespace vorlane::startup
