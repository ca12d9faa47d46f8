/*
 * Turns drawn frames into PNG files and PNG files back into pictures. FromPremultiplied undoes the
 * alpha multiplication, which gives the straight colour WritePng passes on; ReadPng asks the
 * decoder for the same four-byte layout whatever channels the file holds, so pictures from both
 * paths can be compared byte by byte. Files go through C++ streams, and the image library only
 * sees memory.
 */
#include "swfplay/picture_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// The image library's reader and writer, compiled here with file-local linkage so that they
// stay apart from the copy the runtime decodes its bitmaps with. Only PNG is read.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace vorlane::swfplay {

namespace {

// The cap also keeps the byte count within the int the decoder takes: 268,435,456 is below
// 2,147,483,647.
constexpr std::size_t kMaxPngBytes = 256u << 20;

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

// The vector must hold width * height pixels, since the byte count comes from it and not from the
// sides.
Picture FromPremultiplied(const std::vector<std::uint32_t>& pixels, int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t p = pixels[i];
        const std::uint32_t a = p >> 24;
        auto straight = [&](int shift) {
            const std::uint32_t c = (p >> shift) & 0xFF;
            // Adding a / 2 rounds to the nearest value: alpha 128 with red 64 gives (16320 + 64) /
            // 128 = 128. Alpha 0 would divide by zero, and a colour above its alpha would pass
            // 255, hence the two guards.
            return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
        };
        picture.rgba[i * 4 + 0] = straight(16);
        picture.rgba[i * 4 + 1] = straight(8);
        picture.rgba[i * 4 + 2] = straight(0);
        picture.rgba[i * 4 + 3] = static_cast<std::uint8_t>(a);
    }
    return picture;
}

bool WritePng(const std::string& path, const Picture& picture) {
    std::string bytes;
    // Encoding in memory first means that a picture the encoder refuses leaves a file already at
    // the path untouched.
    if (!stbi_write_png_to_func(AppendBytes, &bytes, picture.width, picture.height, 4, picture.rgba.data(),
                                picture.width * 4))
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush makes the result cover bytes still in the stream's buffer; a failed open shows
    // here too.
    return static_cast<bool>(out.flush());
}

std::optional<Picture> ReadPng(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    // The last, short read fails but still delivers bytes; the gcount test keeps them.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxPngBytes) {
            error = path + ": larger than " + std::to_string(kMaxPngBytes) + " bytes";
            return std::nullopt;
        }
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &width, &height, &channels, 4);
    if (!data) {
        error = path + ": not a PNG picture (" + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return picture;
}

}  // namespace vorlane::swfplay
