#pragma once
// The plug-in list of the settings record and the text rules of the plug-ins
// and the program runner, free of any system call.
//
// The list is read byte by byte: VT (11) makes the text so far the next
// plug-in's name, LF (10) completes a definition "file parameters" (the
// file name lower-cased, split at the first blank), every other byte (zero
// included) is collected. Whatever follows the last LF is ignored.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::extensions {

struct PluginDefinition {
  std::string name;        // compared with the start of prefixed commands
  std::string parameters;  // handed to "VorlaneInit"
  std::string file;        // relative to the working folder, lower-case
};

// The table never holds more rows than this; definitions past the hundredth
// are dropped, so the first hundred keep their list order and nothing else
// in the list can change them.
inline constexpr std::size_t kMaxPlugins = 100;

[[nodiscard]] std::vector<PluginDefinition> ParsePluginList(std::span<const std::uint8_t> list);

// A row takes part in an offering when the first name.size() characters of
// the working text, lower-cased, equal the name as stored (so a name with
// capitals never matches, and a text shorter than the name never does).
[[nodiscard]] bool PluginNameMatches(std::string_view workingText, std::string_view name) noexcept;

// Texts a plug-in hands back (a command function's result, the callback's
// texts) are read up to their terminating zero, looking at no more than
// this many bytes; a text without a zero that soon is refused.
inline constexpr std::size_t kMaxPluginText = 65536;

enum class ProgramKind { Library, Executable, Other };

// A program runner text: the file up to the first blank (the whole text
// without one), the parameters after it, and what the file's extension,
// lower-cased, makes of it.
struct ProgramRequest {
  std::string file;
  std::string parameters;
  ProgramKind kind = ProgramKind::Other;
};

[[nodiscard]] ProgramRequest ParseProgramText(std::string_view text);

// The runner's third argument to a library: the parameters, their zero and
// one more zero byte.
[[nodiscard]] std::string DoubleZeroTerminated(std::string_view parameters);

// The text of the application's exception report for a structured fault
// raised inside a library.
struct FaultReport {
  std::uint32_t code = 0;
  std::uintptr_t address = 0;
  std::string module;               // the module holding the address, or empty
  bool accessWrite = false;         // for an access violation: a write (else a read)
  std::uintptr_t accessAddress = 0;  // for an access violation: the address touched
};

[[nodiscard]] std::string FaultText(const FaultReport& fault);

}  // namespace vorlane::extensions
