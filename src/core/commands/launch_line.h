#pragma once
// How an "exec" text becomes a program and its arguments. The text is read as
// the system's program starter reads a command line, and is never handed to a
// command interpreter: a quoted first part is the program; without quotes the
// program's path may hold blanks, so the text up to each blank is tried,
// shortest first, then the whole text, and the first that names an existing
// program wins (what follows that blank is the argument text). Batch files
// run inside the command interpreter, where "&", "|" and their kind start
// further commands, so a batch file is only started with arguments free of
// such characters.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::commands {

struct LaunchLine {
  std::string program;    // without quotes
  std::string arguments;  // as written, after the separating blank
};

// The full path of the program a name stands for, or empty when there is none.
using ProgramResolver = std::function<std::string(std::string_view name)>;

// The longest name the ANSI file calls take (their path limit less its zero);
// longer leading parts of an unquoted text are not tried.
inline constexpr std::size_t kLongestProgramName = 259;

// The program (as `resolve` answered it) and its arguments; nullopt for an
// empty text, an unclosed quote, or a text none of whose readings names a
// program.
[[nodiscard]] std::optional<LaunchLine> ReadLaunchLine(std::string_view text, const ProgramResolver& resolve);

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
