#pragma once
// Click-to-move dragging, one step per tick of the engine timer. The window
// follows the pointer only after it has left an 8-pixel dead zone around the
// point where the button was pressed.

#include <cstdint>
#include <optional>

#include "core/window/screen_geometry.h"

namespace vorlane::window {

// Screen pixels: the pointer, the window's left/top and its floating rectangle.
using DragPoint = ScreenPoint;
using DragRect = ScreenRect;

enum class DragPhase { Idle, Armed, Moving };

inline constexpr std::int32_t kDragDeadZone = 8;
inline constexpr std::uint32_t kEngineTimerId = 1231;
inline constexpr std::uint32_t kEngineTimerMs = 40;

struct DragTickInput {
  bool primaryButtonDown = false;
  DragPoint pointer;    // screen
  DragPoint windowPos;  // window left/top
  bool docked = false;  // the requested dock edge is not "floating"
  DragRect floatRect;   // the undocked rectangle, used when docked
};

struct DragTickResult {
  enum class Action { None, Stop, Move };
  Action action = Action::None;
  // Before moving: give the window its floating rectangle (taken off the edge).
  bool undock = false;
  DragPoint moveTo;  // new window left/top when action is Move
};

// Whether a left-button press may start a drag (after the message went its way).
// `allowWhileZoomed` is the settings switch that permits dragging a full-screen
// or maximised window; the control window procedure passes false.
[[nodiscard]] bool PressStartsDrag(bool clickToMove, bool fullScreen, bool maximised, bool allowWhileZoomed,
                                   bool dragFromAnywhere, bool captureHeld) noexcept;

// Whether the cursor shown at the press lets the drag begin: drag-from-anywhere
// or the arrow (for a new drag), or the program's custom cursor. A hand or an
// I-beam shown by the movie does not drag.
[[nodiscard]] bool CursorAllowsDrag(bool alreadyArmed, bool dragFromAnywhere, bool arrowCursor,
                                    bool customCursor) noexcept;

class DragTracker {
 public:
  [[nodiscard]] DragPhase Phase() const noexcept {
    return !armed_ ? DragPhase::Idle : moving_ ? DragPhase::Moving : DragPhase::Armed;
  }
  [[nodiscard]] bool Armed() const noexcept { return armed_; }
  [[nodiscard]] bool Moving() const noexcept { return moving_; }
  [[nodiscard]] DragPoint Anchor() const noexcept { return anchor_; }
  [[nodiscard]] DragPoint StartPos() const noexcept { return startPos_; }
  [[nodiscard]] DragPoint Step() const noexcept { return step_; }
  [[nodiscard]] bool UndockedThisDrag() const noexcept { return undockedThisDrag_; }

  // A press was accepted and the engine timer exists: tracking begins at the pointer.
  void Arm(DragPoint anchor) noexcept;
  // One engine-timer tick while armed; Idle trackers answer None.
  [[nodiscard]] DragTickResult Tick(const DragTickInput& input) noexcept;
  // Back to idle. When throwing, the latest step becomes the throw velocity
  // and is reset; otherwise nothing is returned.
  std::optional<DragPoint> Stop(bool throwing) noexcept;

 private:
  bool armed_ = false;
  bool moving_ = false;
  bool undockedThisDrag_ = false;
  DragPoint anchor_;
  DragPoint startPos_;
  DragPoint step_;
};

}  // namespace vorlane::window
