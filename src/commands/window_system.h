#pragma once
// The window and query commands' view of the system: the main window's
// bounds, visibility and stacking, the monitor, the work area, the pointer
// and its buttons, and the other top-level windows.

#include <windows.h>

#include <functional>

#include "core/window/window_commands.h"
#include "framework/form.h"

namespace vorlane::commands {

class Win32WindowSystem final : public window::WindowSystem {
 public:
  // The form is not owned. monitorRect answers the target monitor taken at
  // start-up; recreateFrameImage rebuilds the shaped paths' frame image.
  Win32WindowSystem(framework::Form& form, std::function<RECT()> monitorRect,
                    std::function<void()> recreateFrameImage)
      : form_(form), monitorRect_(std::move(monitorRect)), recreateFrameImage_(std::move(recreateFrameImage)) {}

  window::ScreenRect WindowBounds() override;
  void SetWindowBounds(const window::ScreenRect& bounds) override;
  void RecreateFrameImage() override;
  void ShowWindow(bool visible) override;
  bool StayOnTop() override;
  bool SetStayOnTop(bool on) override;
  void PlaceInZOrder(window::ZOrderPlace place, bool noSendChanging) override;
  window::ScreenRect MonitorRect() override;
  window::ScreenRect DesktopRect() override;
  window::ScreenPoint MaximumWindowSize() override;
  std::optional<window::ScreenRect> WorkArea() override;
  window::ScreenPoint CursorPosition() override;
  bool LeftButtonDown() override;
  bool RightButtonDown() override;
  std::vector<window::ScreenRect> VisibleTopLevelWindows() override;

 private:
  framework::Form& form_;
  std::function<RECT()> monitorRect_;
  std::function<void()> recreateFrameImage_;
};

[[nodiscard]] inline window::ScreenRect FromRect(const RECT& r) noexcept { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace vorlane::commands
