// Decoders for the bitmap tags: the zlib-packed lossless formats, and JPEG
// (PNG and GIF too, which later movies may put in the JPEG tags) through a
// library decoder. Every size is checked against the data and the limits
// before anything is allocated; what a damaged bitmap lacks stays transparent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "runtime/movie/movie.h"

namespace vorlane::swf {

struct BitmapLimits {
    std::size_t maxPixels = 16u << 20;
};

// DefineBitsLossless (withAlpha false) and DefineBitsLossless2 (true): the body after the character id.
std::optional<BitmapDef> DecodeLossless(std::span<const std::uint8_t> body, bool withAlpha,
                                        const BitmapLimits& limits = {});

// A JPEG stream as the tags hold it: the encoding tables may come separately
// (DefineBits with JPEGTables), the stream may carry stray end/start markers,
// and alpha may follow zlib-packed (DefineBitsJPEG3). alpha empty: opaque.
std::optional<BitmapDef> DecodeJpeg(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> image,
                                    std::span<const std::uint8_t> zlibAlpha, const BitmapLimits& limits = {});

// Inflates at most limit bytes; a truncated stream keeps what came out.
bool InflateBounded(std::span<const std::uint8_t> in, std::size_t limit, ByteVector& out);

}  // namespace vorlane::swf
