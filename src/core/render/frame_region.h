#pragma once
// The window's shape from the frame image's alpha channel, as plain data the
// Win32 side hands to ExtCreateRegion in one call.
//
// Every paint of the region path rebuilds this from the whole frame, so the
// scan is one pass over the rows with no per-pixel allocation: the buffer is
// kept by the caller between frames and only ever grows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorlane::render {

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  [[nodiscard]] std::int32_t Width() const noexcept { return right - left; }
  [[nodiscard]] std::int32_t Height() const noexcept { return bottom - top; }
  [[nodiscard]] bool Empty() const noexcept { return right <= left || bottom <= top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A 32-bit image as the system stores it: `orientation` +1 for bottom-up rows
// (a positive DIB height), -1 for top-down. Pixels are 0xAARRGGBB.
struct ImageView {
  const std::uint32_t* bits = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t orientation = 1;
};

// Wider frames get no region at all (the whole window shows).
inline constexpr std::int32_t kMaxRegionWidth = 4096;

// Layout of the region data: an RGNDATAHEADER of 32 bytes (size, type,
// count, region size, bounding rectangle) followed by the rectangles.
inline constexpr std::uint32_t kRegionHeaderSize = 32;
inline constexpr std::uint32_t kRegionTypeRectangles = 1;  // RDH_RECTANGLES

class RegionData {
 public:
  // The header and the rectangles, contiguous, ready for ExtCreateRegion.
  [[nodiscard]] const void* Bytes() const noexcept { return words_.data(); }
  [[nodiscard]] std::size_t ByteSize() const noexcept { return used_ * sizeof(std::int32_t); }
  [[nodiscard]] std::uint32_t Count() const noexcept;
  [[nodiscard]] Rect Bound() const noexcept;
  [[nodiscard]] Rect RectAt(std::size_t index) const noexcept;

 private:
  friend class RegionBuilder;
  std::vector<std::int32_t> words_;  // grows only; the first used_ words are the data
  std::size_t used_ = 0;
};

// Turns a frame into region data. Keeping one builder for the whole run
// keeps its buffer, so a steady movie allocates nothing per frame.
class RegionBuilder {
 public:
  // The region of the pixels whose alpha byte is non-zero, one rectangle per
  // maximal run in each window row, where consecutive rows with the same
  // runs share one band of taller rectangles (bars and vertical stripes cost
  // their columns, not their rows); rectangles come top to bottom, left to
  // right within a band, as the system wants them. The scanned area is
  // the image, cut to `clip` when given; with a clip rectangle the result is
  // relative to the clip rectangle's top-left. nullopt when the image is
  // wider than kMaxRegionWidth or has no pixels: nullptr, no region at
  // all. A region with no rectangle means "empty region". The result stays
  // valid until the next Build.
  [[nodiscard]] const RegionData* Build(const ImageView& image,
                                        const std::optional<Rect>& clip = std::nullopt);

 private:
  RegionData data_;
};

// The smallest window rectangle holding every pixel whose alpha byte is
// non-zero; (INT32_MAX, INT32_MAX, -1, -1) when there is none.
[[nodiscard]] Rect OpaqueBounds(const ImageView& image) noexcept;

// Window row y lives in image row height - y - 1 of a bottom-up image, and in
// row y of a top-down one.
[[nodiscard]] constexpr std::int32_t ImageRowOf(std::int32_t y, std::int32_t height,
                                                std::int32_t orientation) noexcept {
  return orientation > 0 ? height - y - 1 : y;
}

}  // namespace vorlane::render
