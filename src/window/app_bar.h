#pragma once
// The shell's side of docking: the application-bar messages for the main
// window.

#include <windows.h>
#include <shellapi.h>

#include <functional>

#include "core/window/docking.h"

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

}  // namespace vorlane::window
