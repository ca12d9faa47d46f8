/*
 * Allocates padded 4:2:0 planes and converts them to opaque ARGB, reading just the picture's own
 * width and height so the padding stays out of the result.
 */
#include "runtime/video/yuv_picture.h"

#include <algorithm>

namespace vorlane::swf::video {

void YuvPicture::Allocate(int w, int h) {
    width = w;
    height = h;
    // Rounded up to a multiple of 16: width 100 gives a luma stride of 112 and a chroma stride of
    // 56.
    lumaStride = (w + 15) & ~15;
    lumaRows = (h + 15) & ~15;
    chromaStride = lumaStride / 2;
    chromaRows = lumaRows / 2;
    y.assign(static_cast<std::size_t>(lumaStride) * lumaRows, 16);
    u.assign(static_cast<std::size_t>(chromaStride) * chromaRows, 128);
    v.assign(static_cast<std::size_t>(chromaStride) * chromaRows, 128);
}

std::vector<std::uint32_t> ToArgb(const YuvPicture& picture) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(picture.width) * picture.height);
    // Fixed point at 16 bits: 1.164 (Y - 16), 1.596 V, 0.391 U + 0.813 V, 2.018 U.
    constexpr int kY = 76309, kRv = 104597, kGu = 25675, kGv = 53279, kBu = 132201;
    // Chroma can push a channel below 0 or above 255, so it is clamped after the shift and before
    // packing.
    auto clamp = [](int value) { return static_cast<std::uint32_t>(std::clamp(value >> 16, 0, 255)); };
    for (int row = 0; row < picture.height; ++row) {
        const std::uint8_t* ys = &picture.y[static_cast<std::size_t>(row) * picture.lumaStride];
        const std::size_t chromaRow = static_cast<std::size_t>(row / 2) * picture.chromaStride;
        const std::uint8_t* us = &picture.u[chromaRow];
        const std::uint8_t* vs = &picture.v[chromaRow];
        std::uint32_t* line = &out[static_cast<std::size_t>(row) * picture.width];
        for (int col = 0; col < picture.width; ++col) {
            // The added half rounds the later shift: with neutral chroma, Y 16 gives 0 and Y 235
            // gives 255.
            const int luma = (ys[col] - 16) * kY + (1 << 15);
            const int cb = us[col / 2] - 128, cr = vs[col / 2] - 128;
            line[col] = 0xFF000000u | (clamp(luma + kRv * cr) << 16) | (clamp(luma - kGu * cb - kGv * cr) << 8) |
                        clamp(luma + kBu * cb);
        }
    }
    return out;
}

}  // namespace vorlane::swf::video
