#pragma once
// The automatic movement behaviours, one step per engine-timer tick: random
// jitter (1), falling onto and walking along the top edges of other windows
// (2), bouncing inside the work area (3), following the mouse pointer (4) and
// gliding on after a throw (5). Everything the step needs from the desktop
// comes through MovementDesktop, so the arithmetic runs on a simulated
// desktop in the tests and on the real one in the engine; every move goes
// through the move notification of the movie.

#include <cstdint>
#include <optional>

#include "core/commands/command_state.h"
#include "core/window/movie_notifications.h"
#include "core/window/screen_geometry.h"

namespace vorlane::settings {
class SettingsRecord;
}

namespace vorlane::window {

// An opaque top-level or child window of the desktop; 0 is none.
using DesktopWindow = std::uintptr_t;

class MovementDesktop {
 public:
  virtual ~MovementDesktop() = default;

  [[nodiscard]] virtual ScreenRect WorkArea() = 0;
  // The main window's rectangle.
  [[nodiscard]] virtual ScreenRect OwnBounds() = 0;
  // The primary screen's size, where a falling window leaves and comes back.
  [[nodiscard]] virtual std::int32_t DesktopWidth() = 0;
  [[nodiscard]] virtual std::int32_t DesktopHeight() = 0;
  [[nodiscard]] virtual ScreenPoint Pointer() = 0;

  // Uniform in [0, range); 0 when range is 0.
  [[nodiscard]] virtual std::uint32_t Random(std::uint32_t range) = 0;
  // Seeds the random source from the performance counter, when it can be read.
  virtual void Reseed() = 0;

  // The window the system's hit-test reports at p.
  [[nodiscard]] virtual DesktopWindow WindowAt(ScreenPoint p) = 0;
  // The next window down the z-order.
  [[nodiscard]] virtual DesktopWindow NextBelow(DesktopWindow w) = 0;
  [[nodiscard]] virtual bool IsMenu(DesktopWindow w) = 0;
  [[nodiscard]] virtual bool IsVisible(DesktopWindow w) = 0;
  [[nodiscard]] virtual std::optional<ScreenRect> Bounds(DesktopWindow w) = 0;
  // The parent of a child window; 0 for a top-level window.
  [[nodiscard]] virtual DesktopWindow ParentOfChild(DesktopWindow w) = 0;

  // Moves the main window keeping its size, and repaints it.
  virtual void MoveTo(ScreenPoint topLeft) = 0;
};

// Window finding for the on-top-of-other-windows mode. Walks are bounded, so
// a z-order or parent chain that changes under them cannot loop forever.
[[nodiscard]] DesktopWindow TopLevelWindowAt(MovementDesktop& desktop, DesktopWindow start, ScreenPoint p);
[[nodiscard]] DesktopWindow WindowUnderPoint(MovementDesktop& desktop, ScreenPoint p);
[[nodiscard]] bool OnTopEdge(MovementDesktop& desktop, DesktopWindow w, ScreenPoint p, std::int32_t tolerance);
// The y of the next top edge of a window other than own at or below p
// (or desktop-height rows lower when there is none).
[[nodiscard]] std::int32_t NextTopEdgeBelow(MovementDesktop& desktop, DesktopWindow own, ScreenPoint p);

// Mode 4's divisor from its speed parameter: 32 - trunc(sqrt(c^3)), the cube
// in wrapping 32-bit arithmetic. nullopt (no movement) when the cube is
// negative; at least 1 otherwise, so a large parameter follows fastest
// instead of dividing by zero or running away from the pointer.
[[nodiscard]] std::optional<std::int32_t> FollowDivisor(std::int32_t parameter) noexcept;

// Round to nearest, ties to even; non-finite values give 0, the result is
// kept inside 32 bits.
[[nodiscard]] std::int32_t RoundHalfEven(double value) noexcept;

struct ThrowVelocity {
  double x = 0;
  double y = 0;
};

class MovementBehaviour {
 public:
  static constexpr double kFriction = 0.97;
  static constexpr double kStopBelow = 0.000001;

  // One engine-timer tick. Settings: the mode (offset 16) and the parameters
  // (4516, 4520) are read on every step.
  void Step(const settings::SettingsRecord& record, const commands::CommandState& state, bool dragMoving,
            MovementDesktop& desktop, NotificationSink& sink);

  // The "bouncing" speed (start-up in mode 3, the "setmovement" command).
  void SetBounceSteps(std::int32_t speed) noexcept { stepX = stepY = speed; }
  // The end of a drag in mode 5.
  void SetThrowVelocity(double vx, double vy) noexcept { throwVelocity = {vx, vy}; }

  std::int32_t perchPhase = 0;  // mode 2: 0 start, 1 falling, 2 walking
  DesktopWindow perchWindow = 0;
  std::int32_t stepX = 0;
  std::int32_t stepY = 0;
  ThrowVelocity throwVelocity;
  std::int32_t bounceFactor = 0;
  std::int32_t peakFallSpeed = 0;

 private:
  void Jitter(const ScreenRect& work, const ScreenRect& window);
  void OnTopOfOtherWindows(const settings::SettingsRecord& record, const ScreenRect& window);
  void Bouncing(const ScreenRect& work, const ScreenRect& window);
  void FollowMouse(const settings::SettingsRecord& record, const ScreenRect& window);
  void Throwing(const ScreenRect& work, const ScreenRect& window);
  // False when the move notification ended the move before it happened.
  bool MoveTo(const ScreenRect& window, std::int64_t x, std::int64_t y);

  // Valid during Step only.
  const commands::CommandState* state_ = nullptr;
  MovementDesktop* desktop_ = nullptr;
  NotificationSink* sink_ = nullptr;
};

}  // namespace vorlane::window
