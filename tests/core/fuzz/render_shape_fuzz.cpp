// The shape rules on arbitrary input: the bounds texts a movie reports and
// frames of any size and content. The region must hold only in-area runs of
// opaque pixels, and nothing may read outside the image.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/render/frame_region.h"
#include "core/render/movie_bounds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane::render;
  if (size < 8) return 0;
  // Bytes 0-7: frame size, clip rectangle selector and the movie frame's size.
  const std::int32_t width = 1 + data[0] % 64;
  const std::int32_t height = 1 + data[1] % 32;
  const bool clipped = data[2] & 1;
  const Rect clip{static_cast<std::int8_t>(data[3]), static_cast<std::int8_t>(data[4]),
                  static_cast<std::int8_t>(data[5]), static_cast<std::int8_t>(data[6])};
  const std::int32_t frameTwips = static_cast<std::int8_t>(data[7]) * 20;
  data += 8;
  size -= 8;

  // The bounds texts: the rest split at '|' into four.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string_view parts[4];
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t bar = text.find('|', start);
    parts[i] = text.substr(std::min(start, text.size()), bar == std::string_view::npos ? std::string_view::npos : bar - start);
    start = bar == std::string_view::npos ? text.size() : bar + 1;
  }
  (void)ScaleMovieBounds({parts[0], parts[1], parts[2], parts[3]}, width, height, {0, frameTwips, 0, frameTwips}, 0);
  (void)ParseBoundsFunction(parts[0], parts[1]);

  // The frame: the same bytes again as pixels, repeated to fill it.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
  if (size > 0) {
    for (std::size_t i = 0; i < pixels.size() * 4; ++i)
      reinterpret_cast<std::uint8_t*>(pixels.data())[i] = data[i % size];
  }
  RegionBuilder builder;
  const RegionData* region = builder.Build({pixels.data(), width, height, 1}, clipped ? std::optional(clip) : std::nullopt);
  if (!region) __builtin_trap();
  const Rect bound = region->Bound();
  for (std::uint32_t i = 0; i < region->Count(); ++i) {
    const Rect r = region->RectAt(i);
    if (r.left >= r.right || r.bottom <= r.top || r.left < bound.left || r.right > bound.right ||
        r.top < bound.top || r.bottom > bound.bottom)
      __builtin_trap();
  }
  const Rect opaque = OpaqueBounds({pixels.data(), width, height, -1});
  if (opaque.right != -1 && (opaque.left < 0 || opaque.right > width || opaque.top < 0 || opaque.bottom > height))
    __builtin_trap();
  return 0;
}
