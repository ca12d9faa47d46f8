#pragma once
// Which painting the main window uses, and where the player goes in the
// rectangular one.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/render/frame_region.h"

namespace vorlane::render {

enum class PaintPath {
  Rectangular,  // the player painted opaquely, centred in the client area
  Layered,      // the frame with its alpha handed to UpdateLayeredWindow
  Region,       // the frame painted through a region of its opaque pixels
};

[[nodiscard]] constexpr PaintPath ChoosePaintPath(bool rectangularMode, bool layeredAvailable) noexcept {
  if (rectangularMode) return PaintPath::Rectangular;
  return layeredAvailable ? PaintPath::Layered : PaintPath::Region;
}

// The player's rectangle centred in the client area (signed halves, so a
// client smaller than the player shows the player's middle part).
[[nodiscard]] Rect CentredPlayerRect(std::int32_t clientWidth, std::int32_t clientHeight,
                                     std::int32_t playerWidth, std::int32_t playerHeight) noexcept;

// The client area around a centred player: four corners and four sides, in
// that order, filled black. Only meaningful when the player's left or top is
// positive; empty areas come back empty for the caller to skip.
struct BorderAreas {
  std::array<Rect, 8> areas;
  std::size_t count = 0;
};
[[nodiscard]] BorderAreas BordersAround(const Rect& player, std::int32_t clientWidth,
                                        std::int32_t clientHeight) noexcept;

}  // namespace vorlane::render
