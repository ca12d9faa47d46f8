#include "payload/item_removal.h"

#include <windows.h>

#include "core/items/item_rules.h"

namespace vorlane::payload {

namespace {
void Wait(const RemovalHooks& hooks, unsigned milliseconds) {
  if (hooks.sleep) {
    hooks.sleep(milliseconds);
  } else {
    ::Sleep(milliseconds);
  }
}
}  // namespace

bool DeleteFileWithRetries(const std::string& path, const RemovalHooks& hooks, int attempts) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) Wait(hooks, kDeleteRetryMilliseconds);
    if (::DeleteFileA(path.c_str())) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  }
  ::MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return false;
}

void RemoveExtractedItems(const items::ItemLists& lists, const std::string& workingFolder, const RemovalHooks& hooks) {
  for (const std::string& path : lists.extractedFiles) {
    if (hooks.processMessages) hooks.processMessages();
    if (!::DeleteFileA(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
      ::MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  for (auto entry = lists.toolIni.rbegin(); entry != lists.toolIni.rend(); ++entry) {
    if (!entry->empty() && entry->back() == '\\') {
      ::RemoveDirectoryA(items::WithoutTrailingBackslash(*entry).c_str());
    } else {
      DeleteFileWithRetries(*entry, hooks);
    }
  }
  for (auto file = lists.satellites.rbegin(); file != lists.satellites.rend(); ++file)
    DeleteFileWithRetries(file->path, hooks);
  const std::string root = items::WithTrailingBackslash(workingFolder);
  for (auto tag = lists.folderTags.rbegin(); tag != lists.folderTags.rend(); ++tag) {
    for (const std::string& folder : items::TagFolderChain(*tag))
      ::RemoveDirectoryA(items::WithoutTrailingBackslash(root + folder).c_str());
  }
}

void RemoveWorkingFolder(const std::string& workingFolder, const std::string& executableFolder) {
  ::SetCurrentDirectoryA(executableFolder.c_str());
  ::RemoveDirectoryA(items::WithoutTrailingBackslash(workingFolder).c_str());
}

}  // namespace vorlane::payload
