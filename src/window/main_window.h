#pragma once
// The main window's class and styles, and the two replacement window
// procedures every message of the main window and of the player control goes
// through: the engine's query message, sizing with the movie's aspect ratio,
// the interaction switches, edit shortcuts, click-to-move dragging on the
// engine timer and fitting the player to the client area.
//
// The behaviours of other subsystems that these procedures hand over to
// (docking, full-screen, menus and commands, notifications, movement, the
// shaped paint paths) are reached through MainWindowHooks, which the main
// form implements; every hook does nothing by default.

#include <windows.h>
#include <ocidl.h>

#include <cstdint>

#include "core/settings/settings_record.h"
#include "core/window/drag_tracker.h"
#include "framework/form.h"
#include "framework/timer.h"
#include "framework/window.h"
#include "win_shared/handles.h"

namespace vorlane::window {

inline constexpr char kMainWindowClassName[] = "V_AXEngine main";


// Process-wide: layered windows can be used (system version 5 or more, at
// least 15 bits per pixel, and allowed by the settings).
[[nodiscard]] bool& layeredAvailable() noexcept;
// What the system allows; start-up stores it in layeredAvailable().
[[nodiscard]] bool SystemAllowsLayering() noexcept;

// Class name, null background brush and the styles the settings decide;
// clears layeredAvailable() when the settings forbid layering.
void ApplyMainWindowParams(framework::CreateParams& params, const settings::SettingsRecord& record);

class MainWindowHooks {
 public:
  virtual ~MainWindowHooks() = default;

  // The form is fully set up (start-up's last but one step); painting waits for it.
  [[nodiscard]] virtual bool FormReady() { return false; }

  // Docking.
  [[nodiscard]] virtual bool DockSizingClamp(RECT& /*sizing*/, WPARAM /*edge*/) { return false; }
  virtual void DockWindowDestroyed() {}
  [[nodiscard]] virtual bool AppBarRegistered() { return false; }
  virtual void AppBarNotification(WPARAM, LPARAM) {}
  virtual void DockActivate(WPARAM) {}
  [[nodiscard]] virtual bool Docked() { return false; }
  [[nodiscard]] virtual RECT FloatRect() { return RECT{}; }
  [[nodiscard]] virtual bool AnyDockEdgeEnabled() { return false; }
  virtual void RecordDockEdge() {}
  virtual void RedockAfterDrag() {}
  virtual void DockWindowPosChanged() {}

  // Full-screen.
  [[nodiscard]] virtual bool FullScreen() { return false; }
  [[nodiscard]] virtual bool MovieBoundsInUse() { return false; }
  virtual void FullScreenActivate(WPARAM) {}
  virtual void FullScreenPointerFeed() {}

  // Engine commands 135 to 144 other than the close request, which the
  // window carries out itself.
  virtual void EngineCommand(UINT /*code*/) {}

  // Movie notifications: the drag variable and key, the size variables and
  // the resize key. A false answer (a failed write) ends the resize there.
  virtual void DragNotification(bool /*moving*/) {}
  [[nodiscard]] virtual bool ResizeNotification(int /*widthTwips*/, int /*heightTwips*/) { return true; }
  virtual void ResizeKey(bool /*down*/) {}

  // Movement behaviours.
  [[nodiscard]] virtual std::int32_t MovementMode() { return 0; }
  virtual void MovementStep() {}
  virtual void SetThrowVelocity(POINT) {}

  // The program's own cursor (cursor slot 1), or null.
  [[nodiscard]] virtual HCURSOR CustomCursor() { return nullptr; }

  // `movieWidth`, `movieHeight`: the movie's frame size in pixels.
  [[nodiscard]] virtual SIZE MovieSize() { return SIZE{}; }

  // The player control.
  virtual void SetPlayerMenu(bool) {}
  [[nodiscard]] virtual SIZE PlayerSize() { return SIZE{}; }
  virtual void SetPlayerHeight(int) {}
  virtual void SetPlayerWidth(int) {}
  virtual void AlignPlayerToClient() {}
  virtual void UiActivatePlayer() {}
  // Draws the player's frame into dc: inside bounds, or at its in-place position without.
  virtual void DrawPlayer(HDC /*dc*/, const RECT* /*bounds*/) {}

  // The paint paths other than the rectangular one (layered, region).
  virtual void PaintShaped() {}

  // WM_USER+1 from outside: bring the player's frame timer in line with the movie.
  virtual void AdjustFrameTimer() {}
};

class MainWindow {
 public:
  // Nothing here owns the form, the record or the hooks.
  MainWindow(framework::Form& form, const settings::SettingsRecord& record, MainWindowHooks& hooks);
  // Puts the previous procedures back, so no window keeps calling into a gone object.
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Replaces the control's and the form's window procedures, keeping the old
  // ones for chaining. `control` may be null when the player has no window.
  void InstallProcedures(framework::Window* control);
  [[nodiscard]] bool ProceduresInstalled() const noexcept { return installed_; }

  // The player's windowless object (not owned), or null.
  void SetWindowlessObject(IOleInPlaceObjectWindowless* object) noexcept { windowlessObject_ = object; }
  [[nodiscard]] IOleInPlaceObjectWindowless* windowlessObject() const noexcept { return windowlessObject_; }

  void MainWindowProc(framework::Message& message);
  void ControlWindowProc(framework::Message& message);

  void StartDrag();
  void StopDrag();
  // WM_TIMER of the main window, and the direct call at painting.
  void TimerHandler(UINT_PTR id);
  // Creates the engine timer when absent; false when the system refused it.
  bool EnsureEngineTimer();
  [[nodiscard]] bool EngineTimerRunning() const noexcept { return engineTimer_.Running(); }

  void FitPlayerToClient(int width, int height, bool force);
  // After this (the destroy step) fitting does nothing.
  void DisableFitting() noexcept { fittingDisabled_ = true; }

  // BeginPaint, the player centred in the client area with black borders, EndPaint.
  void PaintRectangular();

  [[nodiscard]] const DragTracker& Drag() const noexcept { return drag_; }
  [[nodiscard]] bool menuActive() const noexcept { return menuActive_; }
  [[nodiscard]] POINT lastMousePoint() const noexcept { return lastMousePoint_; }

 private:
  void FormOld(framework::Message& message);
  void AfterRouting(framework::Message& message);
  void Sizing(framework::Message& message);
  void Command(framework::Message& message);
  void Paint(framework::Message& message);
  [[nodiscard]] bool Rectangular() const noexcept;
  [[nodiscard]] bool Maximised() const noexcept;

  framework::Form& form_;
  const settings::SettingsRecord& record_;
  MainWindowHooks& hooks_;
  framework::WindowProcedure formOldWndProc_;
  framework::WindowProcedure controlOldWndProc_;
  framework::Window* control_ = nullptr;  // not owned
  IOleInPlaceObjectWindowless* windowlessObject_ = nullptr;  // not owned
  framework::WindowTimer engineTimer_;
  DragTracker drag_;
  bool installed_ = false;
  bool menuActive_ = false;
  bool fittingDisabled_ = false;
  POINT lastMousePoint_{};
};

}  // namespace vorlane::window
