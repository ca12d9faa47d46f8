// The bitmap decoders on arbitrary bytes: both lossless forms, and the JPEG
// path with tables, stray markers and zlib alpha. The first byte chooses the
// form and where the input splits; nothing may read past the bytes given.
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/movie/bitmap_decode.h"

using namespace vorlane::swf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t form = data[0] % 4, split = data[1];
    std::span<const std::uint8_t> rest(data + 2, size - 2);
    BitmapLimits limits;
    limits.maxPixels = 1u << 16;
    const std::size_t cut = std::min<std::size_t>(rest.size(), static_cast<std::size_t>(split) * 4);
    std::optional<BitmapDef> bitmap;
    switch (form) {
    case 0: bitmap = DecodeLossless(rest, false, limits); break;
    case 1: bitmap = DecodeLossless(rest, true, limits); break;
    case 2: bitmap = DecodeJpeg(rest.first(cut), rest.subspan(cut), {}, limits); break;
    default: bitmap = DecodeJpeg({}, rest.first(cut), rest.subspan(cut), limits); break;
    }
    if (bitmap && bitmap->pixels.size() != static_cast<std::size_t>(bitmap->width) * bitmap->height) __builtin_trap();
    if (bitmap)
        for (std::uint32_t p : bitmap->pixels)
            if (((p >> 16) & 0xFF) > (p >> 24) || ((p >> 8) & 0xFF) > (p >> 24) || (p & 0xFF) > (p >> 24))
                __builtin_trap();  // premultiplied colour never exceeds its alpha
    return 0;
}
