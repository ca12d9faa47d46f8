#include "core/render/alpha_merge.h"

#include <algorithm>

#include "core/render/frame_region.h"

namespace vorlane::render {

std::size_t MergeDrawnPixels(std::span<const std::uint32_t> scratch,
                             std::span<std::uint32_t> target) noexcept {
  const std::size_t n = std::min(scratch.size(), target.size());
  std::size_t stored = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (scratch[i] != kUntouchedPixel) {
      target[i] = scratch[i] | 0xFF000000u;
      ++stored;
    }
  }
  return stored;
}

bool StorePoint(const MutableImage& image, std::int32_t x, std::int32_t y, std::uint32_t pixel) noexcept {
  if (image.bits == nullptr || x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
  const std::int32_t row = ImageRowOf(y, image.height, image.orientation);
  image.bits[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width) +
             static_cast<std::size_t>(x)] = pixel;
  return true;
}

}  // namespace vorlane::render
