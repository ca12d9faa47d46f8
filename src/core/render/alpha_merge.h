#pragma once
// Giving the player's text and thin lines full alpha in the frame image.
//
// GDI clears the alpha byte of every pixel it touches with text or lines, so
// in a transparent frame those pixels would become holes. The drawing calls
// are redirected: text goes into a scratch image prefilled with 0xFF bytes
// and every pixel the text changed is copied back opaque; one-pixel lines are
// plotted straight into the image with alpha 0xFF.

#include <cstdint>
#include <span>

namespace vorlane::render {

// The value a scratch image is prefilled with; a pixel that still holds it
// was not drawn on.
inline constexpr std::uint32_t kUntouchedPixel = 0xFFFFFFFFu;

// For every pixel index present in both images: a scratch pixel that is no
// longer kUntouchedPixel is stored into target with its alpha byte set to
// 0xFF. Returns the number of pixels stored.
std::size_t MergeDrawnPixels(std::span<const std::uint32_t> scratch,
                             std::span<std::uint32_t> target) noexcept;

// +1 for a DIB requested with a positive height (bottom-up rows), -1 for a
// height of 0 or below (top-down).
[[nodiscard]] constexpr std::int32_t DibOrientationFor(std::int32_t requestedHeight) noexcept {
  return requestedHeight > 0 ? 1 : -1;
}

// A COLORREF (red in the low byte) as an opaque image pixel 0xFFRRGGBB.
[[nodiscard]] constexpr std::uint32_t OpaquePixelOf(std::uint32_t colorRef) noexcept {
  return 0xFF000000u | ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) | ((colorRef >> 16) & 0xFFu);
}

struct MutableImage {
  std::uint32_t* bits = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;       // absolute
  std::int32_t orientation = 1;  // +1 bottom-up, -1 top-down
};

// Stores pixel at window point (x, y); points outside the image are skipped.
// Returns whether it was stored.
bool StorePoint(const MutableImage& image, std::int32_t x, std::int32_t y, std::uint32_t pixel) noexcept;

}  // namespace vorlane::render
