#pragma once
// Docking to the screen edges as a shell application bar. The window snaps
// to an allowed edge when dropped within 20 pixels of it, spans that edge
// with a fixed thickness and asks the shell to keep the strip for it;
// elsewhere it floats at its floating size. The edge, the snapping and the
// rectangles are worked out here; the shell's application-bar calls and the
// window itself are reached through AppBarShell and DockHost, so a test can
// record what was asked of the shell. The position is kept between runs
// under the preferences key.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/commands/command_state.h"
#include "core/prefs/preferences.h"
#include "core/window/aspect_sizing.h"
#include "core/window/movie_notifications.h"
#include "core/window/screen_geometry.h"

namespace vorlane::settings {
class SettingsRecord;
}

namespace vorlane::window {

// Edge numbers, the shell's own for 0 to 3.
inline constexpr std::uint8_t kEdgeLeft = 0;
inline constexpr std::uint8_t kEdgeTop = 1;
inline constexpr std::uint8_t kEdgeRight = 2;
inline constexpr std::uint8_t kEdgeBottom = 3;
inline constexpr std::uint8_t kEdgeUnknown = 4;  // the application bar is removed
inline constexpr std::uint8_t kEdgeFloating = 5;

inline constexpr std::int32_t kDockSnapDistance = 20;

// The shell's application-bar calls, each for the main window with the
// callback message WM_USER+100.
class AppBarShell {
 public:
  virtual ~AppBarShell() = default;
  virtual void New() = 0;
  virtual void Remove() = 0;
  // The proposed rectangle as the shell adjusts it for the edge.
  [[nodiscard]] virtual ScreenRect QueryPos(std::uint8_t edge, const ScreenRect& proposed) = 0;
  virtual void SetPos(std::uint8_t edge, const ScreenRect& rect) = 0;
  virtual void Activate() = 0;
  virtual void WindowPosChanged() = 0;
};

class DockHost {
 public:
  virtual ~DockHost() = default;
  [[nodiscard]] virtual ScreenRect WorkArea() = 0;
  // The primary screen's size.
  [[nodiscard]] virtual ScreenPoint ScreenSize() = 0;
  // The preference `AlwaysOnTop`.
  [[nodiscard]] virtual bool AlwaysOnTop() = 0;
  [[nodiscard]] virtual ScreenRect WindowRect() = 0;
  // Shows the window at the rectangle (SWP_SHOWWINDOW, no z-order change).
  virtual void PlaceWindow(const ScreenRect& rect) = 0;
  [[nodiscard]] virtual bool Destroying() = 0;
};

class Docking {
 public:
  // None owned; all outlive the docking.
  Docking(AppBarShell& shell, DockHost& host, const settings::SettingsRecord& record) noexcept
      : shell_(shell), host_(host), record_(record) {}

  // End of start-up: the allowed edges and the thickness from the settings,
  // floating, and the window registered with the shell.
  void Initialise();

  [[nodiscard]] bool EdgeAllowed(std::uint8_t edge) const noexcept { return edge < 5 && (allowedEdges & (1u << edge)); }
  [[nodiscard]] bool AnyEdgeAllowed() const noexcept { return (allowedEdges & 0x0F) != 0; }
  [[nodiscard]] std::uint8_t EffectiveEdge() const noexcept {
    return edgeState == kEdgeUnknown ? requestedEdge : edgeState;
  }
  // Docked or asked to dock: a drag then first gives the window its floating rectangle.
  [[nodiscard]] bool Docked() const noexcept { return requestedEdge != kEdgeFloating; }
  // Always on top without the settings' permission to use the shell: no
  // application-bar message at all, and the whole screen is the area.
  [[nodiscard]] bool ShellBypassed();
  [[nodiscard]] ScreenRect Area();

  [[nodiscard]] ScreenRect DockRect(std::uint8_t edge);
  [[nodiscard]] std::uint8_t EdgeFromPosition(const ScreenRect& window);

  // Docks to, floats at or removes for edge e, with the dock notification
  // when the edge changes.
  void SetDockEdge(std::uint8_t edge, const commands::CommandState& state, NotificationSink& sink);
  void ApplyDockEdge(const commands::CommandState& state, NotificationSink& sink) {
    SetDockEdge(EffectiveEdge(), state, sink);
  }

  // The main window's messages.
  void DragStarted() noexcept { edgeState = EffectiveEdge(); }
  void FinishDrag(const commands::CommandState& state, NotificationSink& sink);
  // WM_SIZING (side: a SizingEdge) while docked: true when the rectangle was held to the thickness.
  bool ClampSizing(ScreenRect& sizing, std::uint32_t side) const noexcept;
  void AppBarNotification(std::uint32_t code, bool dragArmed, const commands::CommandState& state,
                          NotificationSink& sink);
  void Activated();
  void WindowPosChanged(bool dragArmed);
  void WindowDestroyed(const commands::CommandState& state, NotificationSink& sink) {
    SetDockEdge(kEdgeUnknown, state, sink);
  }

  // Start-up: with placement 1 or 3 on an allowed edge, the strip along it
  // (the window is docked there by the registration); nothing otherwise.
  [[nodiscard]] std::optional<ScreenRect> StartupDockRect(std::int32_t verticalPlacement,
                                                          std::int32_t horizontalPlacement);
  // Show step: the first docking, which switches the docking reactions on.
  void RegisterIfAllowed(const commands::CommandState& state, NotificationSink& sink);
  // Close: the registration goes (the window stays where it is).
  void RemoveRegistration();

  // The position values, written at every close.
  void SavePosition(prefs::PreferenceStore& store);
  // The remembered window rectangle, when all four values exist and describe
  // a window the system accepts on the desktop; reads the floating rectangle
  // and the edge too (SetDockEdge follows with the window in place).
  struct RememberedPosition {
    ScreenRect window;
    std::uint8_t edge = kEdgeUnknown;  // to dock to: 5 or an allowed edge; 4 = none
  };
  [[nodiscard]] std::optional<RememberedPosition> LoadPosition(prefs::PreferenceStore& store, const ScreenRect& desktop,
                                                               ScreenPoint maximumSize);

  std::uint8_t requestedEdge = kEdgeFloating;
  std::uint8_t edgeState = kEdgeUnknown;
  std::uint8_t allowedEdges = 1u << kEdgeFloating;
  std::int32_t dockWidth = 0;
  std::int32_t dockHeight = 0;
  ScreenRect floatRect;
  bool appbarActive = false;

 private:
  AppBarShell& shell_;
  DockHost& host_;
  const settings::SettingsRecord& record_;
  bool placing_ = false;  // a docking moves the window: its own position change is not a drag's
};

}  // namespace vorlane::window
