// Bitmap filters on premultiplied 32-bit images: box blurs in passes, the
// shadow family (drop shadow, glow, bevel and their gradient forms, inner,
// knockout, with or without the source), convolution and the colour matrix.
// The display list, bitmaps made by scripts and any later machine use these
// one implementation.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/movie/movie.h"

namespace vorlane::swf {

// A premultiplied 0xAARRGGBB image, top row first.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    PixelImage() = default;
    PixelImage(int w, int h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
    std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); }
    const std::uint32_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    std::uint32_t At(int x, int y) const { return Row(y)[x]; }
};

// What a filter draws past its source's edges, in device pixels.
struct FilterMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The limits that keep a filter's cost bounded whatever a movie asks.
inline constexpr double kMaxFilterBlur = 255;  // stage pixels, as the format allows
inline constexpr int kMaxFilterPasses = 15;
inline constexpr double kMaxFilterDistance = 2000;  // stage pixels
inline constexpr int kMaxConvolutionSide = 15;

// scaleX, scaleY: device pixels to a stage pixel (filters grow with the stage, not with the object).
FilterMargins MarginsOf(const Filter& filter, double scaleX, double scaleY);
FilterMargins MarginsOf(const std::vector<Filter>& filters, double scaleX, double scaleY);

// Filters the image in place. The image must have room for what the filter draws outside its source
// (MarginsOf); pixels past the image count as transparent.
void ApplyFilter(const Filter& filter, PixelImage& image, double scaleX, double scaleY);

// A box blur of each channel: passes of a box blurX by blurY device pixels wide (fractional widths
// weigh the box's end pixels by what they cover).
void BoxBlur(PixelImage& image, double blurX, double blurY, int passes);

// The same on one channel of floats (width x height, row by row).
void BoxBlurChannel(std::vector<float>& values, int width, int height, double blurX, double blurY, int passes);

// The colour matrix on a straight-colour pixel: out = M * (r, g, b, a, 1), clamped.
std::uint32_t ColorMatrixPixel(const double m[20], std::uint32_t premultiplied);

}  // namespace vorlane::swf
