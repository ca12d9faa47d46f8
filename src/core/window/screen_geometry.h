#pragma once
// Points and rectangles in screen pixels, as the window manager reports them:
// a rectangle holds its left and top edges and excludes its right and bottom.

#include <cstdint>

namespace vorlane::window {

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;

  // 64-bit so that rectangles from outside cannot overflow the difference.
  [[nodiscard]] std::int64_t Width() const noexcept { return std::int64_t{right} - left; }
  [[nodiscard]] std::int64_t Height() const noexcept { return std::int64_t{bottom} - top; }
  [[nodiscard]] bool Contains(ScreenPoint p) const noexcept {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
};

// A 64-bit intermediate brought back into 32 bits.
[[nodiscard]] constexpr std::int32_t Clamp32(std::int64_t value) noexcept {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace vorlane::window
