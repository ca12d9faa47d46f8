#pragma once
// Command prefixes, underscore escapes, the DDE form and path aliases: the
// text forms a movie uses to reach engine commands, programs and folders.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::commands {

struct CommandPrefix {
  std::size_t length = 0;  // 0: the text has no prefix
  bool wait = false;       // "vcommandw:" and "vw:" keep the caller blocked
};

// "vcommandw:", "vw:", "vcommand:", "v:" at the start, case-insensitively.
[[nodiscard]] CommandPrefix FindCommandPrefix(std::string_view text) noexcept;

// Decodes "_" plus two hexadecimal digits from the start position on
// (counting from 1; earlier characters are copied). A "_" followed by two
// characters that are not both hexadecimal digits makes the whole decoding
// fail: the input is returned unchanged.
[[nodiscard]] std::string DecodeEscapes(std::string_view text, std::size_t start = 1);

// The service and topic names the system-key lock library publishes.
struct DdeNames {
  std::string service;
  std::string topic;
};

// True when the text is consumed as the DDE form and nothing is started.
// Without the lock's shared block (names == nullopt) every text that begins
// with "dde:" is consumed: the movie addresses a server that is not there,
// and such a text must never be started as a program instead.
[[nodiscard]] bool IsDdeForm(std::string_view text, const std::optional<DdeNames>& names);

// What an "exec" text of the DDE form sends to the lock library's service and
// topic: everything after "dde:service:topic:", trimmed. nullopt when the text
// is not consumed as the DDE form, when there are no names, or when either
// name is empty (an empty name would reach whichever server answers first).
[[nodiscard]] std::optional<std::string> DdeExecuteText(std::string_view text, const std::optional<DdeNames>& names);

// The folders behind the five aliases. Each answer may be empty (not found).
class AliasFolders {
 public:
  virtual ~AliasFolders() = default;
  virtual std::string EngineFolder() = 0;      // "local"
  virtual std::string Documents() = 0;         // "mydoc"
  virtual std::string ApplicationData() = 0;   // "myappdata"; "mysol" builds on it
  virtual std::string WorkingFolder() = 0;     // "vtemp"
};

// Rewrites a path holding 'local%', 'mydoc%', 'myappdata%', 'mysol%' or
// 'vtemp%' (and, on version-6 players, the escaped '..._25'); nullopt when no
// alias lies at or after the start position (counting from 1).
[[nodiscard]] std::optional<std::string> ExpandAlias(std::string_view path, std::size_t start, bool version6,
                                                     AliasFolders& folders);

// The shared-object folder below the application data folder; empty when the
// application data folder is unknown.
[[nodiscard]] std::string SharedObjectFolder(std::string_view applicationData);

// Drops trailing "\" and "/" characters.
[[nodiscard]] std::string WithoutTrailingSeparator(std::string_view folder);

}  // namespace vorlane::commands
