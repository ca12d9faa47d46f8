#pragma once
// The shell's side of docking: the application-bar messages for the main
// window, and the remembered position's values in the registry.

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "core/window/docking.h"
#include "framework/handles.h"

namespace vorlane::window {

// SHAppBarMessage with the main window and the callback message WM_USER+100.
class Win32AppBarShell final : public AppBarShell {
 public:
  // The main window is asked for each time: it may be made again.
  explicit Win32AppBarShell(std::function<HWND()> window) : window_(std::move(window)) {}

  void New() override;
  void Remove() override;
  ScreenRect QueryPos(std::uint8_t edge, const ScreenRect& proposed) override;
  void SetPos(std::uint8_t edge, const ScreenRect& rect) override;
  void Activate() override;
  void WindowPosChanged() override;

 private:
  [[nodiscard]] APPBARDATA Data(std::uint8_t edge, const ScreenRect& rect) const;
  std::function<HWND()> window_;
};

// The values below HKEY_CURRENT_USER\Software\Talvenor\V2\<program file
// name>, the per-program preferences key; opened (or created) at each use.
class RegistryPositionStore final : public PositionStore {
 public:
  // keyPath below HKEY_CURRENT_USER.
  explicit RegistryPositionStore(std::string keyPath) : keyPath_(std::move(keyPath)) {}
  // The key of the running program.
  [[nodiscard]] static std::string ProgramKeyPath();

  // Only a four-byte REG_DWORD counts; another type reads as missing.
  std::optional<std::int32_t> Read(std::string_view name) override;
  void Write(std::string_view name, std::int32_t value) override;

 private:
  std::string keyPath_;
};

}  // namespace vorlane::window
