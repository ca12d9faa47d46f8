#include "payload/working_folder.h"

#include <windows.h>

#include <stdexcept>

#include "core/items/item_rules.h"
#include "framework/handles.h"
#include "payload/item_platform.h"

namespace vorlane::payload {

namespace {

// Far beyond any number of copies running at once; only a folder that keeps
// failing in some odd way gets there.
constexpr int kMaxFolderNumber = 10000;
// A reclaimed candidate that another copy takes first is tried again this
// often before moving on.
constexpr int kMaxReclaims = 3;

bool IsDots(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

bool IsDirectory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool FileOpenableExclusively(const std::string& path, bool isLink) {
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (isLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  framework::FileHandle file(
      ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr));
  return file.Valid();
}

bool InUse(const std::string& folder) {
  WIN32_FIND_DATAA entry{};
  framework::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &entry));
  if (!find) return false;
  do {
    if (entry.cFileName[0] == '.') continue;
    const std::string path = folder + "\\" + entry.cFileName;
    const bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!isLink && InUse(path)) return true;
    } else if (!FileOpenableExclusively(path, isLink)) {
      return true;
    }
  } while (::FindNextFileA(find.Get(), &entry));
  return false;
}

void DeleteContents(const std::string& folder) {
  WIN32_FIND_DATAA entry{};
  framework::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &entry));
  if (!find) return;
  do {
    if (IsDots(entry.cFileName)) continue;
    const std::string path = folder + "\\" + entry.cFileName;
    const bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!isLink && (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
      ::SetFileAttributesA(path.c_str(), entry.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A junction or directory link goes away as a folder of its own; its
      // target's contents are never listed.
      if (!isLink) DeleteContents(path);
      ::RemoveDirectoryA(path.c_str());
    } else {
      ::DeleteFileA(path.c_str());
    }
  } while (::FindNextFileA(find.Get(), &entry));
}

}  // namespace

bool FolderInUse(const std::string& folder) { return InUse(items::WithoutTrailingBackslash(folder)); }

bool DeleteFolderTree(const std::string& folder) {
  const std::string root = items::WithoutTrailingBackslash(folder);
  const DWORD attributes = ::GetFileAttributesA(root.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) DeleteContents(root);
  ::RemoveDirectoryA(root.c_str());
  return !Exists(root);
}

WorkingFolder CreateWorkingFolder() { return CreateWorkingFolder(SystemTemporaryPath()); }

WorkingFolder CreateWorkingFolder(const std::string& temporaryPath) {
  const std::string base = items::WithTrailingBackslash(temporaryPath);
  WorkingFolder result;
  int reclaims = 0;
  std::string candidate = base + items::WorkingFolderName(0);
  for (;;) {
    if (::CreateDirectoryA(candidate.c_str(), nullptr)) break;
    const DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS || result.folderNumber >= kMaxFolderNumber)
      throw std::runtime_error("Can't create dir " + candidate);
    // A file of that name, or a folder a running copy holds, is passed by.
    if (IsDirectory(candidate) && reclaims < kMaxReclaims && !FolderInUse(candidate) &&
        DeleteFolderTree(candidate)) {
      ++reclaims;
      continue;
    }
    ++result.folderNumber;
    reclaims = 0;
    candidate = base + items::WorkingFolderName(result.folderNumber);
  }
  result.path = candidate;
  result.instanceSuffix = items::InstanceSuffix(result.folderNumber);
  return result;
}

}  // namespace vorlane::payload
