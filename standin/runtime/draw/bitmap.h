// A bitmap a script makes and draws into (BitmapData): premultiplied pixels,
// whether it has alpha, and whether it was disposed. The display list draws it
// where a clip attached it, so both hold it shared.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "runtime/draw/filters.h"
#include "runtime/types.h"

namespace vorlane::swf {

// Pixels all live script bitmaps were made with, against kMaxScriptBitmapPixels.
inline std::size_t& LiveScriptBitmapPixels() {
    static std::size_t live = 0;
    return live;
}
inline constexpr std::size_t kMaxScriptBitmapPixels = std::size_t{64} << 20;

struct ScriptBitmap {
    PixelImage image;
    bool transparent = true;
    bool disposed = false;

    ScriptBitmap() = default;
    // A copy is not counted until Claim.
    ScriptBitmap(const ScriptBitmap& other) : image(other.image), transparent(other.transparent), disposed(other.disposed) {}
    ScriptBitmap& operator=(const ScriptBitmap&) = delete;
    ~ScriptBitmap() { LiveScriptBitmapPixels() -= counted; }
    // Counts pixels against the budget; false (nothing counted) when they do not fit.
    bool Claim(std::size_t pixels) {
        if (pixels > kMaxScriptBitmapPixels - std::min(LiveScriptBitmapPixels(), kMaxScriptBitmapPixels)) return false;
        LiveScriptBitmapPixels() += pixels;
        counted += pixels;
        return true;
    }

private:
    std::size_t counted = 0;
};

// The largest bitmap a script may make: a side of at most 2880 pixels before format 10; from format 10
// on, sides up to 8191 and at most 16,777,215 pixels.
inline bool BitmapSizeAllowed(double width, double height, int version) {
    if (!(width >= 1 && height >= 1)) return false;
    if (version < 10) return width <= 2880 && height <= 2880;
    return width <= 8191 && height <= 8191 && width * height <= 16777215;
}

// 0xAARRGGBB straight to premultiplied (each channel rounded) and back (rounding halves down), as the
// reference keeps and reads its pixels.
inline std::uint32_t PremultiplyArgb(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    auto mul = [&](int shift) { return ((((argb >> shift) & 0xFF) * a + 127) / 255) << shift; };
    return a << 24 | mul(16) | mul(8) | mul(0);
}
inline std::uint32_t UnpremultiplyArgb(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 0) return 0;
    auto un = [&](int shift) {
        const std::uint32_t v = (((p >> shift) & 0xFF) * 510 + a - 1) / (2 * a);
        return (v > 255 ? 255 : v) << shift;
    };
    return a << 24 | un(16) | un(8) | un(0);
}

}  // namespace vorlane::swf
