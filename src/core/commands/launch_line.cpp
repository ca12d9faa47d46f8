#include "core/commands/launch_line.h"

#include "core/commands/text_rules.h"

namespace vorlane::commands {

std::optional<LaunchLine> SplitLaunchLine(std::string_view text) {
  text = TrimControl(text);
  LaunchLine line;
  if (!text.empty() && text.front() == '"') {
    const std::size_t close = text.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    line.program = std::string(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') return std::nullopt;
    if (!rest.empty()) rest.remove_prefix(1);
    line.arguments = std::string(rest);
  } else {
    const std::size_t blank = text.find_first_of(" \t");
    line.program = std::string(text.substr(0, blank));
    if (blank != std::string_view::npos) line.arguments = std::string(text.substr(blank + 1));
  }
  if (TrimControl(line.program).empty()) return std::nullopt;
  return line;
}

bool IsBatchFile(std::string_view program) noexcept {
  const std::string_view trimmed = TrimControl(program);
  return trimmed.size() >= 4 && (EqualsIgnoreCase(trimmed.substr(trimmed.size() - 4), ".bat") ||
                                 EqualsIgnoreCase(trimmed.substr(trimmed.size() - 4), ".cmd"));
}

bool HasInterpreterSyntax(std::string_view text) noexcept {
  for (char c : text) {
    switch (c) {
      case '&': case '|': case '<': case '>': case '^': case '%': case '!':
      case '(': case ')': case '"': case '`': case '\r': case '\n': case '\0':
        return true;
      default:
        break;
    }
  }
  return false;
}

bool MayLaunch(const LaunchLine& line) noexcept {
  if (line.program.find('"') != std::string::npos) return false;
  if (IsBatchFile(line.program)) return !HasInterpreterSyntax(line.arguments) && !HasInterpreterSyntax(line.program);
  return true;
}

std::string ProcessCommandLine(const LaunchLine& line) {
  std::string commandLine = "\"" + line.program + "\"";
  if (!line.arguments.empty()) {
    commandLine += ' ';
    commandLine += line.arguments;
  }
  return commandLine;
}

}  // namespace vorlane::commands
