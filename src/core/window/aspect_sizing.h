#pragma once
// Keeping the movie's aspect ratio while the user sizes the window, and
// fitting the player into the client area.

#include <cstdint>

#include "core/window/screen_geometry.h"

namespace vorlane::window {

using SizingRect = ScreenRect;

// The edge being dragged, numbered as WM_SIZING's wParam (WMSZ_*).
enum class SizingEdge : std::uint32_t {
  Left = 1,
  Right = 2,
  Top = 3,
  TopLeft = 4,
  TopRight = 5,
  Bottom = 6,
  BottomLeft = 7,
  BottomRight = 8,
};

// The system's MulDiv: number * numerator / denominator with a 64-bit
// intermediate, rounded to the nearest integer (halves away from zero);
// -1 on division by zero or when the result does not fit.
[[nodiscard]] std::int32_t MulDiv(std::int32_t number, std::int32_t numerator,
                                  std::int32_t denominator) noexcept;

// Adjusts the proposed sizing rectangle so that width : height equals
// movieWidth : movieHeight. `windowRect` is the window's current rectangle and
// (pointerX, pointerY) the pointer, both in screen coordinates; they decide
// which side follows at a corner. Unknown edges and a movie without a size
// leave the rectangle as it is.
[[nodiscard]] SizingRect KeepAspectWhileSizing(SizingRect proposed, std::uint32_t edge,
                                               const SizingRect& windowRect, std::int32_t pointerX,
                                               std::int32_t pointerY, std::int32_t movieWidth,
                                               std::int32_t movieHeight) noexcept;

struct PlayerSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const PlayerSize&, const PlayerSize&) = default;
};

// The player size for a client area of w x h: unchanged without
// keep-aspect-ratio, otherwise the longer side shrinks (truncated toward
// zero) so the ratio matches the movie's. Degenerate sizes stay as given.
[[nodiscard]] PlayerSize FitToClient(std::int32_t width, std::int32_t height, bool keepAspect,
                                     std::int32_t movieWidth, std::int32_t movieHeight) noexcept;

}  // namespace vorlane::window
