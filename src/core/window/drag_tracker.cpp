#include "core/window/drag_tracker.h"

#include <cstdlib>

namespace vorlane::window {

bool PressStartsDrag(bool clickToMove, bool fullScreen, bool maximised, bool allowWhileZoomed,
                     bool dragFromAnywhere, bool captureHeld) noexcept {
  return clickToMove && (!(fullScreen || maximised) || allowWhileZoomed) && (dragFromAnywhere || !captureHeld);
}

bool CursorAllowsDrag(bool alreadyArmed, bool dragFromAnywhere, bool arrowCursor, bool customCursor) noexcept {
  return (!alreadyArmed && (dragFromAnywhere || arrowCursor)) || customCursor;
}

void DragTracker::Arm(DragPoint anchor) noexcept {
  anchor_ = anchor;
  moving_ = false;
  armed_ = true;
  undockedThisDrag_ = false;
}

DragTickResult DragTracker::Tick(const DragTickInput& in) noexcept {
  DragTickResult result;
  if (!armed_) return result;
  if (!in.primaryButtonDown) {
    result.action = DragTickResult::Action::Stop;
    return result;
  }
  // 64-bit differences: pointer and anchor come from the system and may be far apart.
  std::int64_t dx = static_cast<std::int64_t>(in.pointer.x) - anchor_.x;
  std::int64_t dy = static_cast<std::int64_t>(in.pointer.y) - anchor_.y;
  DragPoint window = in.windowPos;

  if (in.docked && (dx != 0 || dy != 0) && !undockedThisDrag_) {
    undockedThisDrag_ = true;
    result.undock = true;
    window = {in.floatRect.left, in.floatRect.top};
    const std::int32_t width = in.floatRect.right - in.floatRect.left;
    anchor_ = {window.x + width / 2, window.y + 5};
    dx = static_cast<std::int64_t>(in.pointer.x) - anchor_.x;
    dy = static_cast<std::int64_t>(in.pointer.y) - anchor_.y;
  }

  if (!moving_) {
    if (std::llabs(dx) < kDragDeadZone && std::llabs(dy) < kDragDeadZone) return result;
    step_ = {0, 0};
    startPos_ = window;
    dx = dy = 0;
  } else {
    step_ = {static_cast<std::int32_t>(startPos_.x + dx - window.x),
             static_cast<std::int32_t>(startPos_.y + dy - window.y)};
  }
  result.action = DragTickResult::Action::Move;
  result.moveTo = {static_cast<std::int32_t>(startPos_.x + dx), static_cast<std::int32_t>(startPos_.y + dy)};
  moving_ = true;
  return result;
}

std::optional<DragPoint> DragTracker::Stop(bool throwing) noexcept {
  moving_ = false;
  armed_ = false;
  if (!throwing) return std::nullopt;
  const DragPoint velocity = step_;
  step_ = {0, 0};
  return velocity;
}

}  // namespace vorlane::window
