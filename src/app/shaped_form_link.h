#pragma once
// The shaped painting and full-screen of the main window, wired to the main
// form: the form's steps and hooks of these behaviours forward here, and the
// movie commands that ask for them ("moveplayerto", "moveplayerby",
// "rur.event.spritebound", the full-screen commands) act through here.

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/commands/text_rules.h"
#include "window/fullscreen.h"
#include "window/shaped_paint.h"

namespace vorlane::app {

class TfrmMain;

class ShapedFormLink final : private window::ShapedPaintHost, private window::FullScreenHost {
 public:
  // The form is not owned and outlives the link.
  explicit ShapedFormLink(TfrmMain& form);
  ShapedFormLink(const ShapedFormLink&) = delete;
  ShapedFormLink& operator=(const ShapedFormLink&) = delete;
  ~ShapedFormLink() override;

  // The form's window was (re)created.
  void WindowCreated();

  // Start-up steps.
  void LookUpLayeredFunctions();
  // playerModule: the player control's library (null: looked up by name).
  void PatchPlayerGdiImports(HMODULE playerModule);
  void GiveInitialTransparency();
  // Close and destroy steps.
  void LeaveFullScreen();
  void RestoreDisplayMode();
  void FreeShapeBuffers();

  // Main window hooks and messages.
  void Paint();
  [[nodiscard]] bool fullScreen() const noexcept { return fullScreen_.fullScreen(); }
  [[nodiscard]] bool movieBoundsInUse() const noexcept { return painter_.movieBoundsInUse(); }
  void Activate(WPARAM wParam) { fullScreen_.Activate(wParam); }
  void PointerFeed() { fullScreen_.PointerFeed(); }
  // WM_USER+120 and WM_USER+124; false for other messages.
  bool HandleMessage(UINT msg, WPARAM wParam);
  // Restored from minimised: the pending full-screen request may be taken.
  void ApplicationRestored() { fullScreen_.TakePendingRequest(false); }

  // Movie commands. The custom display mode (`customModeWidth`,
  // `customModeHeight`, `customModeDepth`) lives with full-screen.
  [[nodiscard]] bool IsFullScreen() const noexcept { return fullScreen_.fullScreen(); }
  void EnterFullScreen() { fullScreen_.Set(true); }
  [[nodiscard]] render::DisplayMode CustomDisplayMode() const noexcept { return fullScreen_.CustomMode(); }
  void SetCustomDisplayMode(const render::DisplayMode& mode) noexcept { fullScreen_.SetCustomMode(mode); }
  void MovePlayerTo(std::string_view arguments, const commands::VariableReader& getVariable);
  void MovePlayerBy(std::string_view arguments, const commands::VariableReader& getVariable);
  void SetBoundsFunction(std::string_view arguments);
  // After the commands that set the window's size or position, and on
  // entering and leaving full-screen.
  void RecreateFrameImage() override { painter_.RecreateFrameImage(); }

  [[nodiscard]] bool gdiPatched() const noexcept { return gdiPatched_; }
  [[nodiscard]] window::ShapedPainter& Painter() noexcept { return painter_; }
  [[nodiscard]] window::WindowFullScreen& FullScreenControl() noexcept { return fullScreen_; }

 private:
  [[nodiscard]] bool Rectangular() const;
  [[nodiscard]] POINT MoveTarget(std::int64_t left, std::int64_t top);

  // ShapedPaintHost
  bool FullScreen() override { return fullScreen_.fullScreen(); }
  SIZE PlayerSize() override;
  void DrawPlayer(HDC dc) override;
  RECT DesktopRect() override;
  COLORREF FormColour() override;
  std::optional<std::array<std::wstring, 4>> CallBoundsFunction(const std::wstring& target,
                                                                const std::wstring& function,
                                                                const std::wstring& object) override;
  int PlayerScaleMode() override;
  render::MovieFrame MovieFrame() override;

  // FullScreenHost
  void EnsureEngineTimer() override;
  void UiDeactivatePlayer() override;
  void UiActivatePlayer() override;
  void RefreshDesktopRect() override;
  void FitPlayer(int width, int height) override;
  void FitPlayerToClient() override;
  RECT MonitorRect() override;
  void ReportDisplayInitFailure() override;
  HWND PlayerWindow() override;
  POINT LastMousePoint() override;

  TfrmMain& form_;
  // The application's restore handler before ours; ours calls it first.
  std::function<void()> previousRestore_;
  window::ShapedPainter painter_;
  window::WindowFullScreen fullScreen_;
  bool gdiPatched_ = false;
};

}  // namespace vorlane::app
