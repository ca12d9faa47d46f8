#include "desktop/desktop_shell.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "core/desktop/desktop_names.h"
#include "framework/text.h"

namespace vorlane::desktop {
namespace {

bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

std::string ProgramPath() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length < MAX_PATH ? length : 0);
}

std::string DesktopFolder() {
  LPITEMIDLIST items = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &items)) || !items) return {};
  char path[MAX_PATH + 1] = {};
  const BOOL found = ::SHGetPathFromIDListA(items, path);
  ::CoTaskMemFree(items);
  return found ? std::string(path) : std::string();
}

bool CreateDesktopShortcut(const std::string& programPath, const std::string& desktopFolder) {
  const std::string shortcut = ShortcutPath(desktopFolder, programPath);
  if (shortcut.empty() || FileExists(shortcut)) return false;
  // COM for this thread for the call; balanced only where this call started it.
  framework::OleInitializer com;
  framework::ComPtr<IShellLinkA> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())) ||
      !link)
    return false;
  link->SetPath(programPath.c_str());
  link->SetDescription(ShortcutBaseName(programPath).c_str());
  framework::ComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile);
  if (!file) return false;
  return SUCCEEDED(file->Save(framework::WideFromAnsi(shortcut).c_str(), FALSE));
}

void RemoveDesktopShortcut(const std::string& programPath, const std::string& desktopFolder) {
  const std::string shortcut = ShortcutPath(desktopFolder, programPath);
  if (!shortcut.empty() && FileExists(shortcut)) ::DeleteFileA(shortcut.c_str());
}

bool SetStartupEntry(bool on, const std::string& programPath, const char* runKey) {
  const std::string name = RunValueName(programPath);
  HKEY opened = nullptr;
  if (on) {
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, runKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                          &opened, nullptr) != ERROR_SUCCESS)
      return false;
    framework::RegKey key(opened);
    const std::string data = RunValueData(programPath);
    return ::RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
  }
  const LONG opening = ::RegOpenKeyExA(HKEY_CURRENT_USER, runKey, 0, KEY_SET_VALUE, &opened);
  // Without the key there is no value to delete either.
  if (opening != ERROR_SUCCESS) return opening == ERROR_FILE_NOT_FOUND;
  framework::RegKey key(opened);
  const LONG result = ::RegDeleteValueA(key.Get(), name.c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool InstanceMutexExists(const std::string& name) {
  framework::Handle mutex(::OpenMutexA(MUTEX_ALL_ACCESS, TRUE, name.c_str()));
  return mutex.Valid();
}

framework::Handle CreateInstanceMutex(const std::string& name) {
  return framework::Handle(::CreateMutexA(nullptr, TRUE, name.c_str()));
}

}  // namespace vorlane::desktop
