#pragma once
// How an "exec" text becomes a program and its arguments. The text names one
// program and is never handed to a command interpreter: the program is the
// quoted first part, or the text up to the first blank, and the rest is
// passed as its argument text. Batch files run inside the command
// interpreter, where "&", "|" and their kind start further commands, so a
// batch file is only started with arguments free of such characters.

#include <optional>
#include <string>
#include <string_view>

namespace vorlane::commands {

struct LaunchLine {
  std::string program;    // without quotes
  std::string arguments;  // as written, after the separating blank
};

// nullopt for an empty program or an unclosed quote.
[[nodiscard]] std::optional<LaunchLine> SplitLaunchLine(std::string_view text);

// ".bat" or ".cmd", ignoring case.
[[nodiscard]] bool IsBatchFile(std::string_view program) noexcept;

// True when the command interpreter would read any character of the text as
// syntax (command separators, redirections, escapes, variables, quotes).
[[nodiscard]] bool HasInterpreterSyntax(std::string_view text) noexcept;

// The program and arguments may be started: the rule above.
[[nodiscard]] bool MayLaunch(const LaunchLine& line) noexcept;

// The command line handed to the process: the program quoted, a blank, the
// arguments.
[[nodiscard]] std::string ProcessCommandLine(const LaunchLine& line);

}  // namespace vorlane::commands
