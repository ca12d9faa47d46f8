#include "runtime/movie/bitmap_decode.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <zlib.h>

#include "runtime/movie/bit_reader.h"
#include "runtime/movie/stb_image_config.h"

namespace vorlane::swf {
namespace {

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // Premultiplied colour never exceeds its alpha; a file that says otherwise is clamped.
    r = std::min(r, a);
    g = std::min(g, a);
    b = std::min(b, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::uint32_t PremultipliedArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
}

bool SizeAllowed(std::size_t width, std::size_t height, const BitmapLimits& limits) {
    return width > 0 && height > 0 && width <= 16384 && height <= 16384 && width * height <= limits.maxPixels;
}

// Drops the stray end-of-image/start-of-image pairs older tools left between
// the tables and the image (and sometimes before both). Inside the coded data
// an 0xFF byte is always followed by 0x00 or a restart marker, so the pair
// cannot occur there.
ByteVector CleanJpeg(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> image) {
    ByteVector joined;
    joined.reserve(tables.size() + image.size());
    joined.insert(joined.end(), tables.begin(), tables.end());
    // Tables end with an end-of-image marker and the image starts with a start-of-image marker.
    if (!tables.empty()) {
        if (joined.size() >= 2 && joined[joined.size() - 2] == 0xFF && joined.back() == 0xD9) joined.resize(joined.size() - 2);
        std::size_t skip = 0;
        while (skip + 1 < image.size() && image[skip] == 0xFF && (image[skip + 1] == 0xD8 || image[skip + 1] == 0xD9))
            skip += 2;
        joined.insert(joined.end(), image.begin() + static_cast<std::ptrdiff_t>(skip), image.end());
    } else {
        joined.insert(joined.end(), image.begin(), image.end());
    }
    ByteVector out;
    out.reserve(joined.size());
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (i + 3 < joined.size() && joined[i] == 0xFF && joined[i + 1] == 0xD9 && joined[i + 2] == 0xFF &&
            joined[i + 3] == 0xD8) {
            i += 3;
            continue;
        }
        out.push_back(joined[i]);
    }
    // The pairs removed may have taken the opening marker too.
    if (out.size() >= 2 && !(out[0] == 0xFF && out[1] == 0xD8) && !(out[0] == 0x89 && out[1] == 'P') &&
        !(out[0] == 'G' && out[1] == 'I'))
        out.insert(out.begin(), {0xFF, 0xD8});
    return out;
}

// The image library trusts a Huffman table's symbol counts (more than 256 of
// them overrun its tables), so every table segment, before the image data and
// between its scans, is checked here first; a stream that is not JPEG is left
// to the library.
bool JpegHeadersSound(const ByteVector& s) {
    if (s.size() < 2 || s[0] != 0xFF || s[1] != 0xD8) return true;
    // Which Huffman tables (DC 0..3, AC 0..3) are defined so far: a scan may only use those.
    bool defined[2][4] = {};
    bool progressive = false;
    std::size_t i = 2;
    while (i + 1 < s.size()) {
        if (s[i] != 0xFF) return false;
        const std::uint8_t marker = s[i + 1];
        if (marker == 0xFF || marker == 0x00) {  // fill bytes, and stuffed zeros a damaged scan leaves
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 3 >= s.size()) return false;
        const std::size_t length = (static_cast<std::size_t>(s[i + 2]) << 8) | s[i + 3];
        const std::size_t end = i + 2 + length;
        if (length < 2 || end > s.size()) return false;
        if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE) progressive = true;
        if (marker == 0xDA) {
            const std::size_t components = i + 4 < end ? s[i + 4] : 0;
            const std::size_t after = i + 5 + components * 2;
            if (components == 0 || after + 3 > end) return false;
            const bool dcScan = !progressive || s[after] == 0;  // spectral selection from 0
            const bool acScan = !progressive || s[after] != 0;
            for (std::size_t c = 0; c < components; ++c) {
                const std::uint8_t tables = s[i + 6 + c * 2];
                if ((tables >> 4) > 3 || (tables & 15) > 3) return false;
                if ((dcScan && !defined[0][tables >> 4]) || (acScan && !defined[1][tables & 15])) return false;
            }
            // The coded data runs to the next marker; tables may follow between scans.
            i = end;
            while (i + 1 < s.size() && !(s[i] == 0xFF && s[i + 1] != 0x00 && !(s[i + 1] >= 0xD0 && s[i + 1] <= 0xD7))) ++i;
            continue;
        }
        if (marker == 0xC4) {
            for (std::size_t p = i + 4; p < end;) {
                if (p + 17 > end) return false;
                const std::uint8_t kind = s[p] >> 4, id = s[p] & 15;
                if (kind > 1 || id > 3) return false;
                defined[kind][id] = true;
                std::size_t symbols = 0;
                for (std::size_t k = 0; k < 16; ++k) symbols += s[p + 1 + k];
                if (symbols > 256) return false;
                p += 17 + symbols;
                if (p > end) return false;
            }
        }
        i = end;
    }
    return true;
}

}  // namespace

bool InflateBounded(std::span<const std::uint8_t> in, std::size_t limit, ByteVector& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), 0xFFFFFFFFu));
    // Room for all of it at once, so the buffer never grows and copies itself
    // (two copies of a large movie at the peak); deflate cannot expand data
    // more than 1032 times, so a lying length cannot claim more than the
    // input can give.
    try {
        constexpr std::size_t kMaxRatio = 1032;
        const std::size_t bound = in.size() < limit / kMaxRatio ? (in.size() + 1) * kMaxRatio : limit;
        out.reserve(std::min(limit, out.size() + bound));
    } catch (const std::exception&) {
        // Then the buffer grows as it goes.
    }
    std::uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK && out.size() < limit) {
        z.next_out = chunk;
        z.avail_out = static_cast<uInt>(std::min(sizeof chunk, limit - out.size()));
        rc = inflate(&z, Z_NO_FLUSH);
        std::size_t got = static_cast<std::size_t>(z.next_out - chunk);
        out.insert(out.end(), chunk, chunk + got);
        if (got == 0 && rc == Z_OK) break;
    }
    inflateEnd(&z);
    return rc == Z_OK || rc == Z_STREAM_END || (rc == Z_BUF_ERROR && !out.empty());
}

std::optional<BitmapDef> DecodeLossless(std::span<const std::uint8_t> body, bool withAlpha, const BitmapLimits& limits) {
    BitReader r(body);
    const int format = r.U8();
    const std::size_t width = r.U16(), height = r.U16();
    if (!r.Ok() || (format != 3 && format != 4 && format != 5) || !SizeAllowed(width, height, limits)) return std::nullopt;
    std::size_t tableSize = 0;
    if (format == 3) {
        tableSize = static_cast<std::size_t>(r.U8()) + 1;
        if (!r.Ok()) return std::nullopt;
    }
    const std::size_t entryBytes = withAlpha ? 4 : 3;
    const std::size_t pixelBytes = format == 3 ? 1 : format == 4 ? 2 : 4;
    const std::size_t rowBytes = (width * pixelBytes + 3) & ~static_cast<std::size_t>(3);
    const std::size_t expected = tableSize * entryBytes + rowBytes * height;
    ByteVector data;
    InflateBounded(r.Rest(), expected, data);
    if (data.empty()) return std::nullopt;
    const std::size_t available = data.size();
    data.resize(expected, 0);

    BitmapDef bitmap;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    bitmap.pixels.assign(width * height, 0);
    std::uint32_t table[256] = {};
    const std::uint8_t* p = data.data();
    for (std::size_t i = 0; i < tableSize; ++i, p += entryBytes)
        table[i] = withAlpha ? Argb(p[3], p[0], p[1], p[2]) : Argb(255, p[0], p[1], p[2]);
    const std::uint8_t* rows = data.data() + tableSize * entryBytes;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = rows + y * rowBytes;
        std::uint32_t* out = bitmap.pixels.data() + y * width;
        const std::size_t rowStart = tableSize * entryBytes + y * rowBytes;
        for (std::size_t x = 0; x < width; ++x) {
            // Pixels the stream did not reach stay transparent.
            if (rowStart + (x + 1) * pixelBytes > available) break;
            if (format == 3) {
                // An index past the table is transparent.
                std::size_t index = row[x];
                out[x] = index < tableSize ? table[index] : 0;
            } else if (format == 4) {
                std::uint32_t v = (static_cast<std::uint32_t>(row[2 * x]) << 8) | row[2 * x + 1];
                auto expand = [](std::uint32_t five) { return (five << 3) | (five >> 2); };
                out[x] = Argb(255, expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
            } else {
                const std::uint8_t* q = row + 4 * x;
                out[x] = withAlpha ? Argb(q[0], q[1], q[2], q[3]) : Argb(255, q[1], q[2], q[3]);
            }
        }
    }
    return bitmap;
}

std::optional<BitmapDef> DecodeJpeg(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> image,
                                    std::span<const std::uint8_t> zlibAlpha, const BitmapLimits& limits) {
    ByteVector stream = CleanJpeg(tables, image);
    if (stream.size() < 4 || stream.size() > 0x7FFFFFFF || !JpegHeadersSound(stream)) return std::nullopt;
    int width = 0, height = 0, channels = 0;
    const int length = static_cast<int>(stream.size());
    if (!stbi_info_from_memory(stream.data(), length, &width, &height, &channels)) return std::nullopt;
    if (!SizeAllowed(static_cast<std::size_t>(width), static_cast<std::size_t>(height), limits)) return std::nullopt;
    std::uint8_t* decoded = stbi_load_from_memory(stream.data(), length, &width, &height, &channels, 4);
    if (!decoded) return std::nullopt;
    BitmapDef bitmap;
    bitmap.width = width;
    bitmap.height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    bitmap.pixels.resize(count);
    ByteVector alpha;
    if (!zlibAlpha.empty()) {
        InflateBounded(zlibAlpha, count, alpha);
        alpha.resize(count, 0);  // missing alpha is transparent
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* q = decoded + 4 * i;
        std::uint32_t a = alpha.empty() ? q[3] : alpha[i];
        bitmap.pixels[i] = PremultipliedArgb(a, q[0], q[1], q[2]);
    }
    stbi_image_free(decoded);
    return bitmap;
}

}  // namespace vorlane::swf
