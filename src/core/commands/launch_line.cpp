#include "core/commands/launch_line.h"

#include "core/commands/text_rules.h"

namespace vorlane::commands {

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

std::optional<LaunchLine> Resolved(std::string_view program, std::string_view arguments,
                                   const ProgramResolver& resolve) {
  if (TrimControl(program).empty()) return std::nullopt;
  std::string path = resolve(program);
  if (path.empty()) return std::nullopt;
  return LaunchLine{std::move(path), std::string(arguments)};
}

}  // namespace

std::optional<LaunchLine> ReadLaunchLine(std::string_view text, const ProgramResolver& resolve) {
  text = TrimControl(text);
  if (text.empty()) return std::nullopt;
  if (text.front() == '"') {
    const std::size_t close = text.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && !IsBlank(rest.front())) return std::nullopt;
    if (!rest.empty()) rest.remove_prefix(1);
    return Resolved(text.substr(1, close - 1), rest, resolve);
  }
  // A run of blanks is one separator: the leading part ends at its first blank.
  for (std::size_t i = 1; i < text.size() && i <= kLongestProgramName; ++i) {
    if (!IsBlank(text[i]) || IsBlank(text[i - 1])) continue;
    if (auto line = Resolved(text.substr(0, i), text.substr(i + 1), resolve)) return line;
  }
  if (text.size() > kLongestProgramName) return std::nullopt;
  return Resolved(text, {}, resolve);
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
