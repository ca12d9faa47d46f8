#pragma once
// The portable half of the help offered when the player is missing: the
// question texts, the installation page, and placing files in the temporary
// folder so that later runs reuse unchanged ones.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorlane::player {

// Formats a template that holds integer placeholders. Only "%d" (and "%%")
// are replaced; any other "%" sequence is kept as written, so a template from
// the settings record cannot make the formatter read arguments it was not given.
[[nodiscard]] std::string FormatWithNumber(std::string_view text, std::int64_t number);

// The page that makes the browser install the control and then shows the
// success movie, which lies beside it in the same folder.
[[nodiscard]] std::string BuildInstallPage(std::string_view successMovieFileName, std::string_view cabinetLocation);

// For n = 1, 2, ...: folder + template(n) (joined with a separator unless the
// folder ends with one); paths are in the system's narrow code page. An existing file with exactly this
// content is reused, one with other content skipped; the first free name gets
// the content written. Throws std::runtime_error when the file cannot be
// written or no name is free.
[[nodiscard]] std::string PlaceTempFile(const std::string& folder, std::string_view nameTemplate,
                                        std::span<const std::uint8_t> content);

// Both files' whole contents are equal; a missing or unreadable file counts as empty.
[[nodiscard]] bool FilesEqual(const std::string& a, const std::string& b);

// In double quotes when it holds a space.
[[nodiscard]] std::string QuoteIfSpaced(std::string text);

inline constexpr std::string_view kSuccessMovieTemplate = "Success%d.swf";
inline constexpr std::string_view kInstallPageTemplate = "InstTheLatestFlashActiveX%d.htm";

}  // namespace vorlane::player
