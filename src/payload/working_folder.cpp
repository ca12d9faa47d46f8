#include "payload/working_folder.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "core/items/item_rules.h"
#include "payload/item_platform.h"
#include "win_shared/handles.h"

namespace vorlane::payload {

namespace {

// Far beyond any number of copies running at once; only a folder that keeps
// failing in some odd way gets there.
constexpr int kMaxFolderNumber = 10000;
// A reclaimed candidate that another copy takes first is tried again this
// often before moving on.
constexpr int kMaxReclaims = 3;

// Owns the folder's mutex unless another running copy does. A mutex left by
// a copy that ended without releasing it counts as free.
framework::Handle ClaimFolder(const std::string& candidate) {
  framework::Handle mutex(::CreateMutexA(nullptr, FALSE, FolderClaimName(candidate).c_str()));
  if (!mutex) return mutex;
  const DWORD waited = ::WaitForSingleObject(mutex.Get(), 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return framework::Handle();
  return mutex;
}

bool IsDots(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

bool IsDirectory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Where a path really leads, lower-cased, as the system resolves it (links
// followed where the system follows them). Looked up at run time: systems
// without it have no file links, and junctions carry the reparse attribute.
class FinalPaths {
 public:
  FinalPaths() {
    if (HMODULE kernel = ::GetModuleHandleA("kernel32.dll"))
      query_ = reinterpret_cast<Query>(reinterpret_cast<void*>(::GetProcAddress(kernel, "GetFinalPathNameByHandleA")));
  }
  [[nodiscard]] bool Available() const noexcept { return query_ != nullptr; }
  // Empty when the path cannot be opened or resolved.
  [[nodiscard]] std::string Of(const std::string& path) const {
    if (!query_) return std::string();
    framework::FileHandle handle(::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING,
                                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) return std::string();
    char buffer[1024] = {};
    const DWORD length = query_(handle.Get(), buffer, sizeof buffer, 0);
    if (length == 0 || length >= sizeof buffer) return std::string();
    return items::LowerAscii(std::string(buffer, length));
  }

 private:
  using Query = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
  Query query_ = nullptr;
};

// An entry of a folder being walked. It is "contained" when it is what its
// name says: not a link, junction or other redirection to somewhere else.
// Some systems report a file link as an ordinary file and remove its
// target when asked to delete it, so only an entry that resolves to its own
// place is ever entered or deleted; anything else is left alone.
struct Entry {
  std::string path;
  std::string finalPath;  // empty when unknown
  bool isDirectory = false;
  bool isLink = false;
  bool contained = false;
};

Entry Inspect(const FinalPaths& finals, const std::string& folderFinal, const std::string& folder,
              const WIN32_FIND_DATAA& found) {
  Entry entry;
  entry.path = folder + "\\" + found.cFileName;
  entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!finals.Available()) {
    entry.contained = true;
    return entry;
  }
  entry.finalPath = finals.Of(entry.path);
  entry.contained = !folderFinal.empty() && entry.finalPath == folderFinal + "\\" + items::LowerAscii(found.cFileName);
  return entry;
}

bool FileOpenableExclusively(const std::string& path) {
  framework::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return file.Valid();
}

bool InUse(const FinalPaths& finals, const std::string& folder, const std::string& folderFinal) {
  WIN32_FIND_DATAA found{};
  framework::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!find) return false;
  do {
    if (found.cFileName[0] == '.') continue;
    const Entry entry = Inspect(finals, folderFinal, folder, found);
    if (entry.isDirectory) {
      // A link to another folder is not this folder's content.
      if (!entry.isLink && entry.contained && InUse(finals, entry.path, entry.finalPath)) return true;
    } else if (!FileOpenableExclusively(entry.path)) {
      return true;
    }
  } while (::FindNextFileA(find.Get(), &found));
  return false;
}

void DeleteContents(const FinalPaths& finals, const std::string& folder, const std::string& folderFinal) {
  WIN32_FIND_DATAA found{};
  framework::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!find) return;
  do {
    if (IsDots(found.cFileName)) continue;
    const Entry entry = Inspect(finals, folderFinal, folder, found);
    if (!entry.contained) continue;
    if (!entry.isLink && (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
      ::SetFileAttributesA(entry.path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
    if (entry.isDirectory) {
      // A junction or folder link goes away as an entry of its own; what it
      // points to is never listed.
      if (!entry.isLink) DeleteContents(finals, entry.path, entry.finalPath);
      ::RemoveDirectoryA(entry.path.c_str());
    } else {
      ::DeleteFileA(entry.path.c_str());
    }
  } while (::FindNextFileA(find.Get(), &found));
}

// The resolved path the root folder must have: its parent's resolved path
// and its own name. Empty when the root leads elsewhere or cannot be
// resolved (then nothing below it is touched).
std::string RootFinal(const FinalPaths& finals, const std::string& root) {
  if (!finals.Available()) return std::string();
  const std::size_t cut = root.find_last_of('\\');
  if (cut == std::string::npos) return std::string();
  // A drive's root keeps its backslash ("C:\\"); other folders go without.
  const std::string parentFinal = finals.Of(root.substr(0, cut == 2 ? cut + 1 : cut));
  const std::string own = finals.Of(root);
  const std::string expected = items::WithoutTrailingBackslash(parentFinal) + "\\" + items::LowerAscii(root.substr(cut + 1));
  return (!parentFinal.empty() && own == expected) ? own : std::string();
}

}  // namespace

bool FolderInUse(const std::string& folder) {
  const FinalPaths finals;
  const std::string root = items::WithoutTrailingBackslash(folder);
  const std::string rootFinal = RootFinal(finals, root);
  // A root that leads elsewhere is not ours to judge: count it as in use.
  if (finals.Available() && rootFinal.empty()) return true;
  return InUse(finals, root, rootFinal);
}

bool DeleteFolderTree(const std::string& folder) {
  const FinalPaths finals;
  const std::string root = items::WithoutTrailingBackslash(folder);
  const DWORD attributes = ::GetFileAttributesA(root.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  const std::string rootFinal = RootFinal(finals, root);
  const bool contained = !finals.Available() || !rootFinal.empty();
  if (!contained) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) DeleteContents(finals, root, rootFinal);
  ::RemoveDirectoryA(root.c_str());
  return !Exists(root);
}

std::string FolderClaimName(const std::string& folder) {
  // Mutex names cannot hold backslashes: the path goes in as a hash.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : items::LowerAscii(items::WithoutTrailingBackslash(folder))) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char name[40];
  std::snprintf(name, sizeof name, "Vrl_Rt_claim_%016llx", static_cast<unsigned long long>(hash));
  return name;
}

WorkingFolder CreateWorkingFolder() { return CreateWorkingFolder(SystemTemporaryPath()); }

WorkingFolder CreateWorkingFolder(const std::string& temporaryPath) {
  const std::string base = items::WithTrailingBackslash(temporaryPath);
  WorkingFolder result;
  int reclaims = 0;
  std::string candidate = base + items::WorkingFolderName(0);
  for (;;) {
    // Another running copy's folder, held open or not, is passed by.
    if (framework::Handle claim = ClaimFolder(candidate)) {
      if (::CreateDirectoryA(candidate.c_str(), nullptr)) {
        result.claim = std::move(claim);
        break;
      }
      if (::GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("Can't create dir " + candidate);
      // A file of that name, or a folder whose files are held open, is passed by.
      const bool reclaimed = result.folderNumber < kMaxFolderNumber && IsDirectory(candidate) &&
                             reclaims < kMaxReclaims && !FolderInUse(candidate) && DeleteFolderTree(candidate);
      ::ReleaseMutex(claim.Get());
      if (reclaimed) {
        ++reclaims;
        continue;
      }
    }
    if (result.folderNumber >= kMaxFolderNumber) throw std::runtime_error("Can't create dir " + candidate);
    ++result.folderNumber;
    reclaims = 0;
    candidate = base + items::WorkingFolderName(result.folderNumber);
  }
  result.path = candidate;
  result.instanceSuffix = items::InstanceSuffix(result.folderNumber);
  return result;
}

}  // namespace vorlane::payload
