#include "core/window/movement.h"

#include <cmath>

#include "core/settings/offsets.h"
#include "core/settings/settings_record.h"

namespace vorlane::window {
namespace {

// Far more windows and nesting levels than any desktop has.
constexpr int kWalkLimit = 65536;

constexpr std::int64_t Sign(std::int64_t value) noexcept { return value > 0 ? 1 : value < 0 ? -1 : 0; }
constexpr std::int64_t Abs(std::int64_t value) noexcept { return value < 0 ? -value : value; }

// Halved as an unsigned number, as the window's width is.
constexpr std::int64_t HalfExtent(std::int64_t extent) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(extent) / 2);
}

double Finite(double value) noexcept { return std::isfinite(value) ? value : 0.0; }

double Decay(double value) noexcept {
  value *= MovementBehaviour::kFriction;
  return std::fabs(value) < MovementBehaviour::kStopBelow ? 0.0 : value;
}

}  // namespace

DesktopWindow TopLevelWindowAt(MovementDesktop& desktop, DesktopWindow start, ScreenPoint p) {
  int steps = 0;
  for (DesktopWindow w = start; w != 0 && steps < kWalkLimit; w = desktop.NextBelow(w), ++steps) {
    if (desktop.IsMenu(w) || !desktop.IsVisible(w)) continue;
    const auto bounds = desktop.Bounds(w);
    if (!bounds || !bounds->Contains(p)) continue;
    for (int depth = 0; depth < kWalkLimit; ++depth) {
      const DesktopWindow parent = desktop.ParentOfChild(w);
      if (parent == 0) break;
      w = parent;
    }
    return w;
  }
  return 0;
}

DesktopWindow WindowUnderPoint(MovementDesktop& desktop, ScreenPoint p) {
  return TopLevelWindowAt(desktop, desktop.WindowAt(p), p);
}

bool OnTopEdge(MovementDesktop& desktop, DesktopWindow w, ScreenPoint p, std::int32_t tolerance) {
  const DesktopWindow found = TopLevelWindowAt(desktop, w, p);
  if (found == 0) return false;
  const auto bounds = desktop.Bounds(found);
  if (!bounds) return false;
  const std::int64_t below = std::int64_t{p.y} - bounds->top;
  return below >= 0 && below <= tolerance;
}

std::int32_t NextTopEdgeBelow(MovementDesktop& desktop, DesktopWindow own, ScreenPoint p) {
  const std::int32_t rows = desktop.DesktopHeight();
  bool first = true;
  DesktopWindow previous = 0;
  for (std::int32_t row = 0; row < rows && p.y < INT32_MAX; ++row, ++p.y) {
    const DesktopWindow seen = desktop.WindowAt(p);
    if (!first && seen == previous) continue;
    first = false;
    previous = seen;
    const DesktopWindow top = TopLevelWindowAt(desktop, seen, p);
    if (top == 0 || top == own) continue;
    const auto bounds = desktop.Bounds(top);
    if (bounds && bounds->top == p.y) return p.y;
  }
  return p.y;
}

std::optional<std::int32_t> FollowDivisor(std::int32_t parameter) noexcept {
  const auto c = static_cast<std::uint32_t>(parameter);
  const auto cube = static_cast<std::int32_t>(c * c * c);
  if (cube < 0) return std::nullopt;
  const auto root = static_cast<std::int32_t>(std::trunc(std::sqrt(static_cast<double>(cube))));
  const std::int32_t divisor = 32 - root;
  return divisor < 1 ? 1 : divisor;
}

std::int32_t RoundHalfEven(double value) noexcept {
  if (!std::isfinite(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  const double floor = std::floor(value);
  const double fraction = value - floor;
  double rounded = floor;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1.0;
  return static_cast<std::int32_t>(rounded);
}

void MovementBehaviour::Step(const settings::SettingsRecord& record, const commands::CommandState& state,
                             bool dragMoving, MovementDesktop& desktop, NotificationSink& sink) {
  if (dragMoving || state.movementSuspended) return;
  state_ = &state;
  desktop_ = &desktop;
  sink_ = &sink;
  const ScreenRect work = desktop.WorkArea();
  if (desktop.Random(18) == 17) desktop.Reseed();
  const ScreenRect window = desktop.OwnBounds();
  switch (record.Int32(settings::kMovementMode)) {
    case 1: Jitter(work, window); break;
    case 2: OnTopOfOtherWindows(record, window); break;
    case 3: Bouncing(work, window); break;
    case 4: FollowMouse(record, window); break;
    case 5: Throwing(work, window); break;
    default: break;
  }
  state_ = nullptr;
  desktop_ = nullptr;
  sink_ = nullptr;
}

bool MovementBehaviour::MoveTo(const ScreenRect& window, std::int64_t x, std::int64_t y) {
  const ScreenPoint target{Clamp32(x), Clamp32(y)};
  return NotifyMove(*state_, *sink_, std::int64_t{target.x} - window.left, std::int64_t{target.y} - window.top,
                    [&] { desktop_->MoveTo(target); });
}

void MovementBehaviour::Jitter(const ScreenRect& work, const ScreenRect& window) {
  if (desktop_->Random(9) <= 2) return;
  std::int64_t x = std::int64_t{window.left} + desktop_->Random(25) - 12;
  std::int64_t y = std::int64_t{window.top} + desktop_->Random(25) - 12;
  if (x < work.left) x = work.left;
  if (x + window.Width() > work.right) x = work.right - window.Width();
  if (y < work.top) y = work.top;
  if (y + window.Height() > work.bottom) y = work.bottom - window.Height();
  MoveTo(window, x, y);
}

void MovementBehaviour::OnTopOfOtherWindows(const settings::SettingsRecord& record, const ScreenRect& window) {
  const std::int64_t height = window.Height();
  ScreenPoint p{Clamp32(window.left + HalfExtent(window.Width())), window.bottom};
  if (perchPhase == 2) {
    const DesktopWindow under = WindowUnderPoint(*desktop_, p);
    if (under == perchWindow && OnTopEdge(*desktop_, under, p, 1)) {
      MoveTo(window, std::int64_t{window.left} + stepX, window.top);
    } else {
      peakFallSpeed = 0;
      perchPhase = 1;
      stepY = 1;
      perchWindow = under;
    }
    return;
  }

  const DesktopWindow under = WindowUnderPoint(*desktop_, p);
  const std::int64_t drop = std::int64_t{NextTopEdgeBelow(*desktop_, under, p)} - window.bottom;
  stepY = drop <= stepY ? Clamp32(drop) : Clamp32(std::int64_t{stepY} + 1);
  if (perchPhase == 0) {
    bounceFactor = record.Int32(settings::kOnTopBounceFactor);
    peakFallSpeed = 0;
    perchPhase = 1;
    perchWindow = under;
  }
  if (stepY > peakFallSpeed) peakFallSpeed = stepY;
  std::int64_t x = window.left;
  std::int64_t y = std::int64_t{window.top} + stepY;
  if (y > desktop_->DesktopHeight()) {
    // Back in from above, with only the lowest row on the screen.
    perchPhase = 0;
    stepY = 1;
    y = 1 - height;
    const std::int64_t room = std::int64_t{desktop_->DesktopWidth()} - window.Width();
    x = room > 0 ? desktop_->Random(static_cast<std::uint32_t>(room > UINT32_MAX ? UINT32_MAX : room)) : 0;
  }
  if (!MoveTo(window, x, y)) return;

  p.y = Clamp32(y + height);
  const DesktopWindow landed = WindowUnderPoint(*desktop_, p);
  if (landed == perchWindow || !OnTopEdge(*desktop_, landed, p, 1) || p.y <= 10 || stepY < 0) return;
  if (bounceFactor > 0 && stepY > 0) {
    stepY = Clamp32(-(std::int64_t{bounceFactor} * peakFallSpeed / 10) - 1);
    peakFallSpeed = 0;
    return;
  }
  bounceFactor = record.Int32(settings::kOnTopBounceFactor);
  peakFallSpeed = 0;
  perchPhase = 2;
  stepX = desktop_->Random(2) == 0 ? -1 : 1;
  perchWindow = landed;
}

void MovementBehaviour::Bouncing(const ScreenRect& work, const ScreenRect& window) {
  std::int64_t x = std::int64_t{window.left} + stepX;
  std::int64_t y = std::int64_t{window.top} + stepY;
  if (stepX > 0 && x + window.Width() > work.right) {
    x = work.right - window.Width();
    stepX = Clamp32(-std::int64_t{stepX});
  }
  if (stepX <= 0 && x < work.left) {
    x = work.left;
    stepX = Clamp32(-std::int64_t{stepX});
  }
  if (stepY > 0 && y + window.Height() > work.bottom) {
    y = work.bottom - window.Height();
    stepY = Clamp32(-std::int64_t{stepY});
  }
  if (stepY <= 0 && y < work.top) {
    y = work.top;
    stepY = Clamp32(-std::int64_t{stepY});
  }
  MoveTo(window, x, y);
}

void MovementBehaviour::FollowMouse(const settings::SettingsRecord& record, const ScreenRect& window) {
  const auto divisor = FollowDivisor(record.Int32(settings::kFollowMouseSpeed));
  if (!divisor) return;
  const std::int64_t s = *divisor;
  const ScreenPoint pointer = desktop_->Pointer();
  std::int64_t dx = std::int64_t{pointer.x} - (window.left + HalfExtent(window.Width()));
  std::int64_t dy = std::int64_t{pointer.y} - (window.top + HalfExtent(window.Height()));
  if (dx != 0) {
    if (Abs(dx) >= s)
      dx /= s;
    else if (Abs(dy) >= s)
      dx = desktop_->Random(2) == 1 ? Sign(dx) : 0;
    else
      dx = Sign(dx);
  }
  if (dy != 0) {
    if (Abs(dy) >= s)
      dy /= s;
    else if (Abs(dx) >= s)
      dy = desktop_->Random(2) == 1 ? Sign(dy) : 0;
    else
      dy = Sign(dy);
  }
  if (dx != 0 || dy != 0) MoveTo(window, std::int64_t{window.left} + dx, std::int64_t{window.top} + dy);
}

void MovementBehaviour::Throwing(const ScreenRect& work, const ScreenRect& window) {
  double vx = Finite(throwVelocity.x);
  double vy = Finite(throwVelocity.y);
  std::int64_t x = std::int64_t{window.left} + RoundHalfEven(vx);
  std::int64_t y = std::int64_t{window.top} + RoundHalfEven(vy);
  if (vx > 0 && x + window.Width() > work.right) {
    x = work.right - window.Width();
    vx = -vx;
  }
  if (vx < 0 && x < work.left) {
    x = work.left;
    vx = -vx;
  }
  if (vy > 0 && y + window.Height() > work.bottom) {
    y = work.bottom - window.Height();
    vy = -vy;
  }
  if (vy < 0 && y < work.top) {
    y = work.top;
    vy = -vy;
  }
  if (x != window.left || y != window.top) MoveTo(window, x, y);
  throwVelocity = {Decay(vx), Decay(vy)};
}

}  // namespace vorlane::window
