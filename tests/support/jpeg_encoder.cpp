// JPEG fixtures for the bitmap tests, made by the image library's encoder.
#include "support/swf_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace vorlane::testing {
namespace {

// The encoder hands over its output in pieces, in order; context is the vector they are appended
// to.
void Collect(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

// Drops the alpha byte and keeps red, green, blue: 0xFF102030 becomes 10 20 30. argb must hold at
// least width * height pixels, since the encoder reads three bytes for each.
Bytes EncodeJpeg(int width, int height, const std::vector<std::uint32_t>& argb, int quality) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(argb.size() * 3);
    for (std::uint32_t p : argb) {
        rgb.push_back(static_cast<std::uint8_t>(p >> 16));
        rgb.push_back(static_cast<std::uint8_t>(p >> 8));
        rgb.push_back(static_cast<std::uint8_t>(p));
    }
    Bytes out;
    stbi_write_jpg_to_func(Collect, &out, width, height, 3, rgb.data(), quality);
    return out;
}

}  // namespace vorlane::testing
