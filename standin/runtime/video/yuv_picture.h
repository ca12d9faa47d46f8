// A decoded picture in 4:2:0 planes, and its conversion to the drawing
// path's premultiplied 32-bit pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace vorlane::swf::video {

struct YuvPicture {
    int width = 0, height = 0;              // the picture's own size
    int lumaStride = 0, chromaStride = 0;   // planes are padded to whole macroblocks
    int lumaRows = 0, chromaRows = 0;
    std::vector<std::uint8_t> y, u, v;

    // Planes for a picture of this size, black (Y 16, chroma 128).
    void Allocate(int w, int h);
    bool Empty() const { return width == 0 || height == 0; }
};

// ITU-R BT.601 studio range to opaque ARGB (0xAARRGGBB), width × height;
// each chroma sample covers its 2 × 2 luma samples.
std::vector<std::uint32_t> ToArgb(const YuvPicture& picture);

}  // namespace vorlane::swf::video
