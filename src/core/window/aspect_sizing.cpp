/*
 * Keeps a window or player in the movie's proportions using only the values passed in.
 * KeepAspectWhileSizing corrects a rectangle during a drag and rounds through MulDiv, while
 * FitToClient shrinks one side of a finished size and truncates, so its result never exceeds the
 * given area. Movie sizes of zero or less leave the input unchanged in both.
 */
#include "core/window/aspect_sizing.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace vorlane::window {

std::int32_t MulDiv(std::int32_t number, std::int32_t numerator, std::int32_t denominator) noexcept {
  if (denominator == 0) return -1;
  std::int64_t a = number;
  std::int64_t d = denominator;
  // Moving the sign to the numerator leaves d positive for the rounding below. The negation is
  // done in 64 bits because the lowest int32 has no 32-bit opposite.
  if (d < 0) {
    a = -a;
    d = -d;
  }
  const std::int64_t product = a * numerator;
  const std::int64_t half = d / 2;
  // Adding half the divisor before the truncating division rounds to nearest: 7 / 2 becomes (7 +
  // 1) / 2 = 4, and -7 / 2 becomes -4.
  const std::int64_t result = product >= 0 ? (product + half) / d : (product - half) / d;
  if (result > std::numeric_limits<std::int32_t>::max() || result < -std::numeric_limits<std::int32_t>::max())
    return -1;
  return static_cast<std::int32_t>(result);
}

SizingRect KeepAspectWhileSizing(SizingRect r, std::uint32_t edge, const SizingRect& windowRect,
                                 std::int32_t pointerX, std::int32_t pointerY, std::int32_t movieWidth,
                                 std::int32_t movieHeight) noexcept {
  // MulDiv by a zero movie size would answer -1 and collapse the window.
  if (movieWidth <= 0 || movieHeight <= 0) return r;
  const std::int32_t width = r.right - r.left;
  const std::int32_t height = r.bottom - r.top;
  const auto heightFromWidth = [&] { return MulDiv(movieHeight, width, movieWidth); };
  const auto widthFromHeight = [&] { return MulDiv(movieWidth, height, movieHeight); };

  switch (static_cast<SizingEdge>(edge)) {
    case SizingEdge::Left:
    case SizingEdge::Right:
      r.bottom = r.top + heightFromWidth();
      return r;
    case SizingEdge::Top:
    case SizingEdge::Bottom:
      r.right = r.left + widthFromHeight();
      return r;
    case SizingEdge::TopLeft:
    case SizingEdge::TopRight:
    case SizingEdge::BottomLeft:
    case SizingEdge::BottomRight:
      break;
    default:
      return r;
  }

  const auto corner = static_cast<SizingEdge>(edge);
  const bool leftSide = corner == SizingEdge::TopLeft || corner == SizingEdge::BottomLeft;
  const bool topSide = corner == SizingEdge::TopLeft || corner == SizingEdge::TopRight;
  const std::int64_t h = std::llabs(static_cast<std::int64_t>(pointerX) - (leftSide ? windowRect.left : windowRect.right));
  const std::int64_t v = std::llabs(static_cast<std::int64_t>(pointerY) - (topSide ? windowRect.top : windowRect.bottom));
  // The axis on which the pointer is nearer the window's current corner keeps its proposed length,
  // and the other is derived from it. At 10 pixels across and 30 down, the height follows the
  // width; a tie keeps the height.
  if (h < v) {
    const std::int32_t newHeight = heightFromWidth();
    // Only a side touching the dragged corner moves, so the opposite corner stays where it is.
    if (topSide)
      r.top = r.bottom - newHeight;
    else
      r.bottom = r.top + newHeight;
  } else {
    const std::int32_t newWidth = widthFromHeight();
    if (leftSide)
      r.left = r.right - newWidth;
    else
      r.right = r.left + newWidth;
  }
  return r;
}

PlayerSize FitToClient(std::int32_t width, std::int32_t height, bool keepAspect, std::int32_t movieWidth,
                       std::int32_t movieHeight) noexcept {
  PlayerSize size{width, height};
  // A zero side makes either ratio infinite or undefined; nothing sensible to keep then.
  if (!keepAspect || width <= 0 || height <= 0 || movieWidth <= 0 || movieHeight <= 0) return size;
  const double r = static_cast<double>(width) / height;
  const double m = static_cast<double>(movieWidth) / movieHeight;
  // Ratios that already agree are left alone, since truncating a rounded product could cost a
  // pixel.
  if (std::fabs(r - m) > 0.00001) {
    // A client wider than the movie loses width: 1000 x 500 with a 400 x 300 movie becomes 666 x
    // 500.
    if (r > m)
      size.width = static_cast<std::int32_t>(std::trunc(height * m));
    else
      size.height = static_cast<std::int32_t>(std::trunc(width / m));
  }
  return size;
}

}  // namespace vorlane::window
