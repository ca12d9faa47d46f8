#include "extensions/satellites.h"

#include <windows.h>

#include "core/items/satellite_rules.h"
#include "win_shared/handles.h"

namespace vorlane::extensions {

namespace {

// Only the first line of a description matters; a bounded read keeps a huge
// or odd file from costing anything.
constexpr DWORD kDescriptionReadLimit = 64 * 1024;

bool ReadDescription(const std::string& path, std::string& text) {
  framework::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  text.resize(kDescriptionReadLimit);
  DWORD read = 0;
  if (!::ReadFile(file.Get(), text.data(), kDescriptionReadLimit, &read, nullptr)) return false;
  text.resize(read);
  return true;
}

}  // namespace

void PrepareSatelliteTools(items::ItemLists& lists, const std::string& workingFolder) {
  const std::size_t initialCount = lists.toolIni.size();
  for (std::size_t index = initialCount; index-- > 0;) {
    const std::string folder = lists.toolIni[index];
    if (folder.empty() || folder.back() != '\\') continue;
    std::string description;
    if (!ReadDescription(folder + items::kToolIniName, description)) continue;
    const auto copies = items::PlanToolFolder(folder, description, workingFolder, lists.satellites);
    for (const items::FileCopy& copy : copies) {
      // A failed copy is not reported; the path is listed all the same.
      ::CopyFileA(copy.source.c_str(), copy.destination.c_str(), FALSE);
      lists.toolIni.push_back(copy.destination);
    }
  }
}

}  // namespace vorlane::extensions
