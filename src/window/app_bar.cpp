#include "window/app_bar.h"

#include <shellapi.h>

#include "window/main_window.h"

namespace vorlane::window {

APPBARDATA Win32AppBarShell::Data(std::uint8_t edge, const ScreenRect& rect) const {
  APPBARDATA data{};
  data.cbSize = sizeof data;
  data.hWnd = window_();
  data.uCallbackMessage = kWmAppBarNotify;
  data.uEdge = edge;
  data.rc = RECT{rect.left, rect.top, rect.right, rect.bottom};
  data.lParam = 0;
  return data;
}

void Win32AppBarShell::New() {
  APPBARDATA data = Data(0, {});
  ::SHAppBarMessage(ABM_NEW, &data);
}

void Win32AppBarShell::Remove() {
  APPBARDATA data = Data(0, {});
  ::SHAppBarMessage(ABM_REMOVE, &data);
}

ScreenRect Win32AppBarShell::QueryPos(std::uint8_t edge, const ScreenRect& proposed) {
  APPBARDATA data = Data(edge, proposed);
  ::SHAppBarMessage(ABM_QUERYPOS, &data);
  return ScreenRect{data.rc.left, data.rc.top, data.rc.right, data.rc.bottom};
}

void Win32AppBarShell::SetPos(std::uint8_t edge, const ScreenRect& rect) {
  APPBARDATA data = Data(edge, rect);
  ::SHAppBarMessage(ABM_SETPOS, &data);
}

void Win32AppBarShell::Activate() {
  APPBARDATA data = Data(0, {});
  ::SHAppBarMessage(ABM_ACTIVATE, &data);
}

void Win32AppBarShell::WindowPosChanged() {
  APPBARDATA data = Data(0, {});
  ::SHAppBarMessage(ABM_WINDOWPOSCHANGED, &data);
}

std::string RegistryPositionStore::ProgramKeyPath() {
  char path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file(path, length < MAX_PATH ? length : 0);
  const std::size_t slash = file.find_last_of("\\/");
  if (slash != std::string::npos) file.erase(0, slash + 1);
  return "Software\\Talvenor\\V2\\" + file;
}

std::optional<std::int32_t> RegistryPositionStore::Read(std::string_view name) {
  HKEY raw = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return std::nullopt;
  const framework::RegKey key(raw);
  const std::string value(name);
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof data;
  if (::RegQueryValueExA(key.Get(), value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof data)
    return std::nullopt;
  return static_cast<std::int32_t>(data);
}

void RegistryPositionStore::Write(std::string_view name, std::int32_t value) {
  HKEY raw = nullptr;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr) !=
      ERROR_SUCCESS)
    return;
  const framework::RegKey key(raw);
  const std::string valueName(name);
  const auto data = static_cast<DWORD>(value);
  ::RegSetValueExA(key.Get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

}  // namespace vorlane::window
