#include "player/builtin_player.h"

#include "win_shared/flash_control_ids.h"

namespace vorlane::player {
namespace {

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();

// The folder part of a full path, with its trailing backslash.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SameFolder(std::string a, std::string b) {
  if (!a.empty() && a.back() != '\\') a.push_back('\\');
  if (!b.empty() && b.back() != '\\') b.push_back('\\');
  return a.size() == b.size() && ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                                  b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace

BuiltInPlayer::~BuiltInPlayer() { UnloadAndRemove(); }

bool BuiltInPlayer::Load(const std::string& path, const std::string& folder) noexcept {
  if (module_) return static_cast<bool>(factory_);
  // Only a file of the working folder this run made, by its full path.
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\' || !SameFolder(FolderOf(path), folder)) return false;
  path_ = path;
  // Its own folder first for what it needs, never the current directory.
  module_ = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_) return false;
  const auto getClassObject = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void*>(::GetProcAddress(module_, "DllGetClassObject")));
  if (!getClassObject || FAILED(getClassObject(kFlashControlClsid, IID_IClassFactory, factory_.PutVoid())) ||
      !factory_) {
    factory_.Reset();
    ::FreeLibrary(module_);
    module_ = nullptr;
    return false;
  }
  return true;
}

void BuiltInPlayer::UnloadAndRemove() noexcept {
  factory_.Reset();
  if (module_) {
    const auto canUnload = reinterpret_cast<CanUnloadNow>(
        reinterpret_cast<void*>(::GetProcAddress(module_, "DllCanUnloadNow")));
    // A library with live objects stays loaded (its file then stays too).
    if (canUnload && canUnload() != S_OK) return;
    ::FreeLibrary(module_);
    module_ = nullptr;
  }
  if (path_.empty()) return;
  for (int attempt = 0; attempt < 22; ++attempt) {
    if (::DeleteFileA(path_.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND) break;
    ::Sleep(111);
  }
  path_.clear();
}

}  // namespace vorlane::player
