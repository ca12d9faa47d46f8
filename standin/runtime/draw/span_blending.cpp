// Laying shaded spans on the canvas four pixels at a time. The results are
// BlendPixel's and AddPixel's, channel for channel: the same rounded coverage
// scaling and the same division by 255; four opaque pixels are plain stores,
// four clear ones leave the canvas alone.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/draw/rasterizer.h"

namespace vorlane::swf {
namespace {

#if defined(__SSE2__)
// Unaligned loads and stores, since a span may start at any pixel rather than on a 16-byte
// boundary.
inline __m128i Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(std::uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Eight 16-bit channels times coverage (0..255), rounded as Scale rounds.
inline __m128i ScaleChannels(__m128i channels, __m128i coverage) {
    // The largest sum, 255 * 255 + 128 = 65153, still fits an unsigned 16-bit lane, but the shift
    // must be logical because it can pass 32767. A channel of 200 at coverage 128 gives 25728 >> 8
    // = 100.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(channels, coverage), _mm_set1_epi16(0x80)), 8);
}

inline __m128i ScalePixels(__m128i pixels, __m128i coverage) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(ScaleChannels(_mm_unpacklo_epi8(pixels, zero), coverage),
                            ScaleChannels(_mm_unpackhi_epi8(pixels, zero), coverage));
}

// dst * (255 - src alpha) / 255 + src on eight 16-bit channels (two pixels).
inline __m128i OverChannels(__m128i src, __m128i dst) {
    // Lane 3 of each half is that pixel's alpha; 0xFF copies it over all four of its lanes.
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(dst, _mm_sub_epi16(_mm_set1_epi16(255), alpha)), _mm_set1_epi16(0x80));
    // Adding t >> 8 before the final shift makes this a rounded division by 255: 200 * 100 + 128 =
    // 20128, plus 78 is 20206, >> 8 is 78.
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return _mm_add_epi16(t, src);
}

inline __m128i Over(__m128i src, __m128i dst) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(OverChannels(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero)),
                            OverChannels(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero)));
}
#endif

}  // namespace

void BlendSpan(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t coverage) {
    int i = 0;
#if defined(__SSE2__)
    // Coverage 256 would scale every channel to itself, so the multiplication is skipped.
    const bool scaled = coverage < 256;
    const __m128i cover = _mm_set1_epi16(static_cast<short>(coverage));
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        if (scaled) s = ScalePixels(s, cover);
        // Tested after scaling, so faint pixels that round to zero are skipped too. The whole word
        // must be zero, not just its alpha.
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(s, zero));
        if (clear == 0xFFFF) continue;
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaBits), alphaBits));
        // A mixed group can go through Over whole: there a clear pixel leaves dst exact and an
        // opaque one replaces it.
        Store(dst + i, opaque == 0xFFFF ? s : Over(s, Load(dst + i)));
    }
#endif
    // The last up to three pixels, or the whole span without SSE2.
    for (; i < count; ++i) dst[i] = BlendPixel(dst[i], src[i], coverage);
}

void AddSpan(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t coverage) {
    int i = 0;
#if defined(__SSE2__)
    const bool scaled = coverage < 256;
    const __m128i cover = _mm_set1_epi16(static_cast<short>(coverage));
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        if (scaled) s = ScalePixels(s, cover);
        // Bytes saturate, alpha included: 250 + 10 stays at 255 instead of wrapping into a dark
        // value.
        Store(dst + i, _mm_adds_epu8(Load(dst + i), s));
    }
#endif
    for (; i < count; ++i) dst[i] = AddPixel(dst[i], src[i], coverage);
}

void AddColorRun(std::uint32_t* dst, int count, std::uint32_t src, std::uint32_t coverage) {
    // Adding onto zero yields the scaled colour itself, so the run is scaled once and later added
    // at full coverage, 256.
    const std::uint32_t scaled = AddPixel(0, src, coverage);
    int i = 0;
#if defined(__SSE2__)
    const __m128i s = _mm_set1_epi32(static_cast<int>(scaled));
    for (; i + 4 <= count; i += 4) Store(dst + i, _mm_adds_epu8(Load(dst + i), s));
#endif
    for (; i < count; ++i) dst[i] = AddPixel(dst[i], scaled, 256);
}

}  // namespace vorlane::swf
