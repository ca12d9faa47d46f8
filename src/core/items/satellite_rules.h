#pragma once
// Satellite tools: the tool description's first line names the tool, whose
// executable and extra files are copied into the description's folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/items/item_router.h"

namespace vorlane::items {

inline constexpr char kSatelliteTagPrefix[] = "QUORV.SATELLITE:";

// The tool's name from a description's text: its first line must be longer
// than two characters and of the form "[" name "]". A name that could not
// be a plain file name part (a path separator, a colon, a ".." look-alike)
// is refused as well, so the executable's name cannot reach outside the
// working folder.
[[nodiscard]] std::optional<std::string> ToolNameFromDescription(std::string_view text);

// "V" + name + ".EXE".
[[nodiscard]] std::string ToolExecutableName(std::string_view toolName);

// The tag of a tool's extra files: the prefix and the executable's name in
// upper case (ASCII letters).
[[nodiscard]] std::string SatelliteTagFor(std::string_view executableName);

// The part of a path after its last "\" or "/".
[[nodiscard]] std::string FileNamePart(std::string_view path);

struct FileCopy {
  std::string source;
  std::string destination;
  bool operator==(const FileCopy&) const = default;
};

// The copies that complete one tool folder (folder ends in "\"): the
// executable from the working folder, then each matching satellite file
// under its own name. Empty when the description names no tool.
[[nodiscard]] std::vector<FileCopy> PlanToolFolder(const std::string& toolFolder, std::string_view descriptionText,
                                                   const std::string& workingFolder,
                                                   const std::vector<SatelliteFile>& satellites);

}  // namespace vorlane::items
