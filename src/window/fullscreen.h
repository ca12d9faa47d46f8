#pragma once
// Full-screen on the main window: the entering/leaving sequence of the
// portable FullScreenState carried out on the native window, the display
// mode through DirectDraw, the forced and pending requests of the settings,
// the activation rule of Windows 95/98/Me and the pointer feed that keeps
// the player's pointer position current while it spans the monitor.

#include <windows.h>

#include <functional>

#include "core/render/full_screen.h"
#include "core/settings/settings_record.h"
#include "window/ddraw_display.h"

namespace vorlane::window {


// What full-screen needs from the main form and the player.
class FullScreenHost {
 public:
  virtual ~FullScreenHost() = default;
  virtual void EnsureEngineTimer() = 0;
  virtual void UiDeactivatePlayer() = 0;
  virtual void UiActivatePlayer() = 0;
  // Takes the virtual desktop rectangle again (`desktopRect`).
  virtual void RefreshDesktopRect() = 0;
  // Sizes the player (not forced).
  virtual void FitPlayer(int width, int height) = 0;
  virtual void FitPlayerToClient() = 0;
  virtual void RecreateFrameImage() = 0;
  [[nodiscard]] virtual RECT MonitorRect() = 0;
  // Tells the user DirectDraw cannot be used ("DirectDraw Init failed").
  virtual void ReportDisplayInitFailure() = 0;
  // The player's own window (null when it runs windowless) and the last
  // client point the main window saw (`lastMousePoint`).
  [[nodiscard]] virtual HWND PlayerWindow() = 0;
  [[nodiscard]] virtual POINT LastMousePoint() = 0;
};

// What GetVersionEx reports.
[[nodiscard]] render::OsVersion CurrentOsVersion() noexcept;

class WindowFullScreen final : private render::FullScreenWindow {
 public:
  // Nothing is owned; the record is the main window's settings record.
  WindowFullScreen(HWND window, settings::SettingsRecord& record, FullScreenHost& host);
  WindowFullScreen(const WindowFullScreen&) = delete;
  WindowFullScreen& operator=(const WindowFullScreen&) = delete;

  void SetWindow(HWND window) noexcept;

  // Set full-screen (on); with settings offset 14 every request is "on".
  bool Set(bool on);
  // WM_USER+120: wParam 1 enters, anything else leaves.
  void OnSetFullScreenMessage(WPARAM wParam) { Set(wParam == 1); }
  [[nodiscard]] bool fullScreen() const noexcept { return state_.FullScreen(); }
  [[nodiscard]] bool displayModeChanged() const noexcept { return state_.DisplayModeChanged(); }
  [[nodiscard]] RECT savedBounds() const noexcept;
  [[nodiscard]] std::uint32_t savedStyle() const noexcept { return state_.SavedStyle(); }

  // `customModeWidth`, `customModeHeight`, `customModeDepth`.
  [[nodiscard]] const render::DisplayMode& CustomMode() const noexcept { return state_.CustomMode(); }
  void SetCustomMode(const render::DisplayMode& mode) noexcept { state_.SetCustomMode(mode); }

  // The destroy step: a display mode still in force is restored.
  void RestoreDisplayMode() { state_.RestoreDisplay(); }

  // End of showing, and every restore from minimised: the settings' pending
  // request is taken once and WM_USER+120 (on) posted.
  void TakePendingRequest(bool minimised);
  // WM_ACTIVATE: on Windows 95/98/Me, a full-screen window asks to be
  // restored and brought to the front (WM_USER+123).
  void Activate(WPARAM wParam);
  // Engine timer tick while full-screen.
  void PointerFeed();

  // The version seam of the activation rule (tests).
  void SetOsVersion(const render::OsVersion& version) noexcept { os_ = version; }
  // The display device (tests list and set modes through it).
  [[nodiscard]] render::DisplayModeDevice& Display() noexcept { return *device_; }
  void SetDisplayDevice(render::DisplayModeDevice& device) noexcept;

 private:
  // render::FullScreenWindow
  render::Rect Bounds() override;
  void SetBounds(const render::Rect& bounds, bool repaint) override;
  std::uint32_t Style() override;
  void SetStyle(std::uint32_t style) override;
  render::Rect MonitorRect() override;
  void EnsureEngineTimer() override { host_.EnsureEngineTimer(); }
  void UiDeactivatePlayer() override { host_.UiDeactivatePlayer(); }
  void UiActivatePlayer() override { host_.UiActivatePlayer(); }
  void RefreshDesktopRect() override { host_.RefreshDesktopRect(); }
  void FitPlayer(std::int32_t width, std::int32_t height) override { host_.FitPlayer(width, height); }
  void FitPlayerToClient() override { host_.FitPlayerToClient(); }
  void RecreateFrameImage() override { host_.RecreateFrameImage(); }
  std::int32_t DisplayModeCode() override;
  void ReportDisplayInitFailure() override { host_.ReportDisplayInitFailure(); }

  HWND window_;
  settings::SettingsRecord& record_;
  FullScreenHost& host_;
  DirectDrawDisplay directDraw_;
  render::DisplayModeDevice* device_;  // directDraw_ unless a test gives its own
  render::FullScreenState state_;
  render::OsVersion os_;
};

}  // namespace vorlane::window
