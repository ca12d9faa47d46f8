#include "core/items/satellite_rules.h"

namespace vorlane::items {

std::optional<std::string> ToolNameFromDescription(std::string_view text) {
  const std::size_t end = text.find_first_of("\r\n");
  const std::string_view first = text.substr(0, end);
  if (first.size() <= 2 || first.front() != '[' || first.back() != ']') return std::nullopt;
  std::string name(first.substr(1, first.size() - 2));
  if (name.find_first_of("\\/") != std::string::npos || !IsContainedRelativePath(name)) return std::nullopt;
  return name;
}

std::string ToolExecutableName(std::string_view toolName) { return "V" + std::string(toolName) + ".EXE"; }

std::string SatelliteTagFor(std::string_view executableName) {
  std::string tag = kSatelliteTagPrefix;
  for (char c : executableName) tag += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return tag;
}

std::string FileNamePart(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::vector<FileCopy> PlanToolFolder(const std::string& toolFolder, std::string_view descriptionText,
                                     const std::string& workingFolder,
                                     const std::vector<SatelliteFile>& satellites) {
  std::vector<FileCopy> copies;
  const std::optional<std::string> name = ToolNameFromDescription(descriptionText);
  if (!name) return copies;
  const std::string executable = ToolExecutableName(*name);
  copies.push_back({WithTrailingBackslash(workingFolder) + executable, toolFolder + executable});
  const std::string tag = SatelliteTagFor(executable);
  for (const SatelliteFile& file : satellites) {
    if (file.tag == tag) copies.push_back({file.path, toolFolder + FileNamePart(file.path)});
  }
  return copies;
}

}  // namespace vorlane::items
