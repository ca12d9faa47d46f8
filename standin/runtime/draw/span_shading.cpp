// Paint colours for a span of pixels. Everything that depends on the paint
// (its kind, spread, smoothing, repeat, colour transform) is decided once per
// span, and the per-pixel loops step integer or single-precision positions:
// bitmap coordinates in 32.32 fixed point, linear gradients in 1/65536ths of
// the ramp. Positions too far out for the fixed-point forms take the exact
// double-precision path, so extreme matrices draw as they always did.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/draw/rasterizer.h"
#include "runtime/units.h"

namespace vorlane::swf {
namespace {

// Lerp4(Lerp4(a, b, wu), Lerp4(c, d, wu), wv) of the four texels around a position: a and b (row0[x0] and
// row0[x1]) from the upper row, c and d from the lower.
#if defined(__SSE2__)
// Two texels of a row side by side, one load when they are neighbours in memory.
inline __m128i TexelPair(const std::uint32_t* row, int x0, int x1) {
    if (x1 == x0 + 1) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x0));
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[x0])), _mm_cvtsi32_si128(static_cast<int>(row[x1])));
}

inline std::uint32_t Bilinear(const std::uint32_t* row0, const std::uint32_t* row1, int x0, int x1, std::uint32_t wu,
                              std::uint32_t wv) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i texels = _mm_unpacklo_epi64(TexelPair(row0, x0, x1), TexelPair(row1, x0, x1));
    const __m128i upper = _mm_unpacklo_epi8(texels, zero), lower = _mm_unpackhi_epi8(texels, zero);
    // (256 - wu, wu, 256 - wv, wv), each widened to four lanes: the left texel's and the right one's.
    const __m128i weights = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(wu << 16 | (256 - wu))),
                                               _mm_cvtsi32_si128(static_cast<int>(wv << 16 | (256 - wv))));
    const __m128i doubled = _mm_unpacklo_epi16(weights, weights);
    const __m128i across = _mm_unpacklo_epi32(doubled, doubled), down = _mm_unpackhi_epi32(doubled, doubled);
    // Each channel times its weight, the two halves summed: at most 255 * 256, so no lane overflows.
    const __m128i u0 = _mm_mullo_epi16(upper, across), u1 = _mm_mullo_epi16(lower, across);
    const __m128i top = _mm_srli_epi16(_mm_add_epi16(u0, _mm_srli_si128(u0, 8)), 8);
    const __m128i bottom = _mm_srli_epi16(_mm_add_epi16(u1, _mm_srli_si128(u1, 8)), 8);
    const __m128i v = _mm_mullo_epi16(_mm_unpacklo_epi64(top, bottom), down);
    const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 8)), 8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
}
#else
std::uint32_t Lerp4(std::uint32_t a, std::uint32_t b, std::uint32_t w) {  // w 0..256 towards b
    std::uint32_t rb = ((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w) >> 8;
    std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * (256 - w) + ((b >> 8) & 0x00FF00FFu) * w) >> 8;
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

inline std::uint32_t Bilinear(const std::uint32_t* row0, const std::uint32_t* row1, int x0, int x1, std::uint32_t wu,
                              std::uint32_t wv) {
    return Lerp4(Lerp4(row0[x0], row0[x1], wu), Lerp4(row1[x0], row1[x1], wu), wv);
}
#endif

std::uint32_t Transformed(std::uint32_t p, const ColorTransform& cx) {
    std::uint32_t a = p >> 24;
    if (a == 0 && cx.add[3] <= 0) return 0;
    Rgba c;
    // Back to straight colour for the transform, then premultiplied again.
    auto un = [&](std::uint32_t v) { return static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (v * 255 + a / 2) / a) : 0); };
    c.r = un((p >> 16) & 0xFF);
    c.g = un((p >> 8) & 0xFF);
    c.b = un(p & 0xFF);
    c.a = static_cast<std::uint8_t>(a);
    return Premultiply(cx.Apply(c));
}

// Ramp positions in 1/65536ths of the ramp (one unit = 65536) to an index, one type per spread mode.
struct PadSpread {
    static int Index(std::int64_t t) { return static_cast<int>((std::clamp<std::int64_t>(t, 0, 0xFFFF) * 255 + 0x8000) >> 16); }
};
struct ReflectSpread {
    static int Index(std::int64_t t) {
        t &= 0x1FFFF;
        t = t > 0xFFFF ? 0x1FFFF - t : t;
        return static_cast<int>((t * 255 + 0x8000) >> 16);
    }
};
struct RepeatSpread {
    static int Index(std::int64_t t) { return static_cast<int>(((t & 0xFFFF) * 255 + 0x8000) >> 16); }
};

inline std::int64_t ToRampUnits(double t) {
    if (!(t == t)) return 0;  // NaN from a degenerate matrix
    return static_cast<std::int64_t>(std::clamp(t, -1e6, 1e6) * 65536);
}

template <typename Spread>
void LinearSpan(const std::uint32_t* ramp, std::int64_t t, std::int64_t dt, int count, std::uint32_t* out) {
    for (int i = 0; i < count; ++i, t += dt) out[i] = ramp[Spread::Index(t)];
}

// Distances from the centre in ramp units, for a batch of pixels stepped in single precision (a ramp of 256
// steps needs far less, and it halves the cost of the root).
constexpr int kBatch = 64;

void RadialUnits(float& x, float& y, float dx, float dy, int n, std::int64_t* units) {
    alignas(16) float xs[kBatch], ys[kBatch], roots[kBatch];
    for (int i = 0; i < n; ++i, x += dx, y += dy) {
        xs[i] = x;
        ys[i] = y;
    }
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128 vx = _mm_load_ps(xs + i), vy = _mm_load_ps(ys + i);
        _mm_store_ps(roots + i, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy))));
    }
#endif
    for (; i < n; ++i) roots[i] = std::sqrt(xs[i] * xs[i] + ys[i] * ys[i]);
    constexpr float kScale = 65536.0f / static_cast<float>(kGradientHalfSize);
    for (i = 0; i < n; ++i) {
        const float t = roots[i] * kScale;
        units[i] = t < 1e12f ? static_cast<std::int64_t>(t) : static_cast<std::int64_t>(1e12);
    }
}

template <typename Spread>
void RadialSpan(const std::uint32_t* ramp, Point p, double stepX, double stepY, int count, std::uint32_t* out) {
    float x = static_cast<float>(std::clamp(p.x, -1e9, 1e9)), y = static_cast<float>(std::clamp(p.y, -1e9, 1e9));
    const float dx = static_cast<float>(std::clamp(stepX, -1e9, 1e9)), dy = static_cast<float>(std::clamp(stepY, -1e9, 1e9));
    std::int64_t units[kBatch];
    for (int start = 0; start < count; start += kBatch) {
        const int n = std::min(kBatch, count - start);
        RadialUnits(x, y, dx, dy, n, units);
        for (int i = 0; i < n; ++i) out[start + i] = ramp[Spread::Index(units[i])];
    }
}

// t is where the point lies on the ray from the focal point (f, 0) to the rim of the unit circle. With d the
// point less the focal point, t solves |f + d / t| = 1, whose positive root is
// t = (f dx + sqrt(dx^2 + (1 - f^2) dy^2)) / (1 - f^2): one root and no division per pixel.
template <typename Spread>
void FocalSpan(const std::uint32_t* ramp, double f, Point p, double stepX, double stepY, int count, std::uint32_t* out) {
    const double k = 1 - f * f, inverseK = 1 / k;
    double dx = p.x * (1.0 / kGradientHalfSize) - f, dy = p.y * (1.0 / kGradientHalfSize);
    const double ddx = stepX * (1.0 / kGradientHalfSize), ddy = stepY * (1.0 / kGradientHalfSize);
    for (int i = 0; i < count; ++i, dx += ddx, dy += ddy) {
        const double t = (f * dx + std::sqrt(dx * dx + k * dy * dy)) * inverseK;
        out[i] = ramp[Spread::Index(ToRampUnits(t))];
    }
}

// The focal point on the rim (or nearly): the general quadratic, as the closed form above divides by 1 - f^2.
template <typename Spread>
void FocalOnRimSpan(const std::uint32_t* ramp, double f, Point p, double stepX, double stepY, int count, std::uint32_t* out) {
    const double c = f * f - 1;
    for (int i = 0; i < count; ++i, p.x += stepX, p.y += stepY) {
        double dx = p.x * (1.0 / kGradientHalfSize) - f, dy = p.y * (1.0 / kGradientHalfSize);
        double dd = dx * dx + dy * dy;
        double t = 0;
        if (dd > 1e-12) {
            double fd = f * dx;
            double s = (-fd + std::sqrt(std::max(0.0, fd * fd - dd * c))) / dd;
            t = s > 0 ? 1 / s : 1;
        }
        out[i] = ramp[Spread::Index(ToRampUnits(t))];
    }
}

template <template <typename> class Span, typename... Args>
void BySpread(int spread, Args... args) {
    if (spread == 2) {
        Span<RepeatSpread>::Run(args...);
    } else if (spread == 1) {
        Span<ReflectSpread>::Run(args...);
    } else {
        Span<PadSpread>::Run(args...);
    }
}

template <typename S> struct Linear { template <typename... A> static void Run(A... a) { LinearSpan<S>(a...); } };
template <typename S> struct Radial { template <typename... A> static void Run(A... a) { RadialSpan<S>(a...); } };
template <typename S> struct Focal { template <typename... A> static void Run(A... a) { FocalSpan<S>(a...); } };
template <typename S> struct FocalOnRim { template <typename... A> static void Run(A... a) { FocalOnRimSpan<S>(a...); } };

struct Texels {
    const std::uint32_t* pixels;
    int width, height;
    const std::uint32_t* Row(int y) const { return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); }
};

constexpr double kFixedOne = 4294967296.0;  // 32.32 fixed point
// Positions beyond this many pixels take the double-precision path: far past any bitmap's side, and the
// fixed-point sums stay far from overflow over any span.
constexpr double kFixedLimit = 268435456.0;

inline std::int64_t ToFixed(double v) { return static_cast<std::int64_t>(std::floor(v * kFixedOne)); }
inline std::uint32_t FractionWeight(std::int64_t v) { return static_cast<std::uint32_t>((v >> 24) & 0xFF); }

// Repeating, each step shorter than the bitmap's side: positions stay inside it, wrapped by one compare
// (a conditional move) per axis.
template <bool kSmooth>
void RepeatSpan(const Texels& t, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int count,
                std::uint32_t* out) {
    const std::int64_t W = static_cast<std::int64_t>(t.width) << 32, H = static_cast<std::int64_t>(t.height) << 32;
    for (int i = 0; i < count; ++i) {
        const int x0 = static_cast<int>(u >> 32), y0 = static_cast<int>(v >> 32);
        if constexpr (kSmooth) {
            const int x1 = x0 + 1 < t.width ? x0 + 1 : 0, y1 = y0 + 1 < t.height ? y0 + 1 : 0;
            const std::uint32_t wu = FractionWeight(u), wv = FractionWeight(v);
            const std::uint32_t* row0 = t.Row(y0);
            const std::uint32_t* row1 = t.Row(y1);
            out[i] = Bilinear(row0, row1, x0, x1, wu, wv);
        } else {
            out[i] = t.Row(y0)[x0];
        }
        u += du;
        v += dv;
        u -= u >= W ? W : 0;
        u += u < 0 ? W : 0;
        v -= v >= H ? H : 0;
        v += v < 0 ? H : 0;
    }
}

// Clipped: positions held at the edge pixels.
template <bool kSmooth>
void ClampSpan(const Texels& t, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int count,
               std::uint32_t* out) {
    const std::int64_t lastX = t.width - 1, lastY = t.height - 1;
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const std::int64_t ux = u >> 32, vy = v >> 32;
        const int x0 = static_cast<int>(std::clamp<std::int64_t>(ux, 0, lastX));
        const int y0 = static_cast<int>(std::clamp<std::int64_t>(vy, 0, lastY));
        if constexpr (kSmooth) {
            const int x1 = static_cast<int>(std::clamp<std::int64_t>(ux + 1, 0, lastX));
            const int y1 = static_cast<int>(std::clamp<std::int64_t>(vy + 1, 0, lastY));
            const std::uint32_t wu = FractionWeight(u), wv = FractionWeight(v);
            const std::uint32_t* row0 = t.Row(y0);
            const std::uint32_t* row1 = t.Row(y1);
            out[i] = Bilinear(row0, row1, x0, x1, wu, wv);
        } else {
            out[i] = t.Row(y0)[x0];
        }
    }
}

// A span along one row of the bitmap (no vertical step, as in any fill not rotated): the two rows and the
// vertical weight are the span's, and only the horizontal position steps.
template <bool kSmooth, bool kRepeat>
void RowSpan(const Texels& t, std::int64_t u, std::int64_t v, std::int64_t du, int count, std::uint32_t* out) {
    const std::int64_t W = static_cast<std::int64_t>(t.width) << 32, lastX = t.width - 1;
    const std::int64_t vy = v >> 32;
    const int y0 = kRepeat ? static_cast<int>(vy) : static_cast<int>(std::clamp<std::int64_t>(vy, 0, t.height - 1));
    const int y1 = kRepeat ? (y0 + 1 < t.height ? y0 + 1 : 0) : static_cast<int>(std::clamp<std::int64_t>(vy + 1, 0, t.height - 1));
    const std::uint32_t* row0 = t.Row(y0);
    const std::uint32_t* row1 = t.Row(y1);
    const std::uint32_t wv = FractionWeight(v);
    for (int i = 0; i < count; ++i) {
        const std::int64_t ux = u >> 32;
        const std::uint32_t wu = FractionWeight(u);
        int x0, x1;
        if constexpr (kRepeat) {
            x0 = static_cast<int>(ux);
            x1 = x0 + 1 < t.width ? x0 + 1 : 0;
        } else {
            x0 = static_cast<int>(std::clamp<std::int64_t>(ux, 0, lastX));
            x1 = static_cast<int>(std::clamp<std::int64_t>(ux + 1, 0, lastX));
        }
        if constexpr (kSmooth) {
            out[i] = Bilinear(row0, row1, x0, x1, wu, wv);
        } else {
            out[i] = row0[x0];
        }
        u += du;
        if constexpr (kRepeat) {
            u -= u >= W ? W : 0;
            u += u < 0 ? W : 0;
        }
    }
}

// Any position, in double precision, wrapped or clamped per pixel.
void GeneralBitmapSpan(const Paint& paint, const Texels& t, Point p, double stepX, double stepY, int count,
                       std::uint32_t* out) {
    const int w = t.width, h = t.height;
    auto wrap = [&](long long v, int size) -> int {
        if (paint.repeat) {
            long long r = v % size;
            return static_cast<int>(r < 0 ? r + size : r);
        }
        return static_cast<int>(std::clamp<long long>(v, 0, size - 1));
    };
    auto next = [&](int i, int size) { return i + 1 < size ? i + 1 : (paint.repeat ? 0 : i); };
    for (int i = 0; i < count; ++i, p.x += stepX, p.y += stepY) {
        const double u = p.x == p.x ? std::clamp(p.x, -1e9, 1e9) : 0, v = p.y == p.y ? std::clamp(p.y, -1e9, 1e9) : 0;
        if (paint.smooth) {
            const double fu = u - 0.5, fv = v - 0.5;
            const double iu = std::floor(fu), iv = std::floor(fv);
            const auto wu = static_cast<std::uint32_t>((fu - iu) * 256), wv = static_cast<std::uint32_t>((fv - iv) * 256);
            const long long ux = static_cast<long long>(iu), vy = static_cast<long long>(iv);
            const int x0 = wrap(ux, w), y0 = wrap(vy, h);
            const int x1 = paint.repeat || ux >= 0 ? next(x0, w) : x0, y1 = paint.repeat || vy >= 0 ? next(y0, h) : y0;
            const std::uint32_t* row0 = t.Row(y0);
            const std::uint32_t* row1 = t.Row(y1);
            out[i] = Bilinear(row0, row1, x0, x1, wu, wv);
        } else {
            out[i] = t.Row(wrap(static_cast<long long>(std::floor(v)), h))[wrap(static_cast<long long>(std::floor(u)), w)];
        }
    }
}

void BitmapSpan(const Paint& paint, Point p, double stepX, double stepY, int count, std::uint32_t* out) {
    const Texels t{paint.pixels, paint.bitmapWidth, paint.bitmapHeight};
    // Smoothed, the four texels around a position are weighed from their centres.
    const double centre = paint.smooth ? 0.5 : 0;
    double u = p.x - centre, v = p.y - centre;
    const double lastU = u + stepX * count, lastV = v + stepY * count;
    const bool fixedFits = std::fabs(u) < kFixedLimit && std::fabs(v) < kFixedLimit && std::fabs(lastU) < kFixedLimit &&
                           std::fabs(lastV) < kFixedLimit;
    if (!fixedFits) return GeneralBitmapSpan(paint, t, p, stepX, stepY, count, out);
    const std::int64_t du = ToFixed(stepX), dv = ToFixed(stepY);
    if (!paint.repeat) {
        const std::int64_t fu = ToFixed(u), fv = ToFixed(v);
        if (dv == 0) return paint.smooth ? RowSpan<true, false>(t, fu, fv, du, count, out) : RowSpan<false, false>(t, fu, fv, du, count, out);
        return paint.smooth ? ClampSpan<true>(t, fu, fv, du, dv, count, out) : ClampSpan<false>(t, fu, fv, du, dv, count, out);
    }
    if (!(std::fabs(stepX) < t.width && std::fabs(stepY) < t.height)) return GeneralBitmapSpan(paint, t, p, stepX, stepY, count, out);
    // The start wrapped into the bitmap once; the steps keep it there.
    const std::int64_t W = static_cast<std::int64_t>(t.width) << 32, H = static_cast<std::int64_t>(t.height) << 32;
    std::int64_t fu = ToFixed(u) % W, fv = ToFixed(v) % H;
    fu += fu < 0 ? W : 0;
    fv += fv < 0 ? H : 0;
    if (dv == 0) return paint.smooth ? RowSpan<true, true>(t, fu, fv, du, count, out) : RowSpan<false, true>(t, fu, fv, du, count, out);
    return paint.smooth ? RepeatSpan<true>(t, fu, fv, du, dv, count, out) : RepeatSpan<false>(t, fu, fv, du, dv, count, out);
}

}  // namespace

void ShadeSpan(const Paint& paint, int x, int y, int count, std::uint32_t* out) {
    if (count <= 0) return;
    const Matrix& m = paint.toPaint;
    const Point p = m.Apply(Point{x + 0.5, y + 0.5});
    const double stepX = m.a, stepY = m.b;
    switch (paint.kind) {
    case Paint::Kind::kSolid: std::fill(out, out + count, Premultiply(paint.color)); return;
    case Paint::Kind::kLinear: {
        const std::int64_t t = ToRampUnits((p.x + kGradientHalfSize) / kGradientSize), dt = ToRampUnits(stepX / kGradientSize);
        BySpread<Linear>(paint.spread, paint.ramp, t, dt, count, out);
        return;
    }
    case Paint::Kind::kRadial: BySpread<Radial>(paint.spread, paint.ramp, p, stepX, stepY, count, out); return;
    case Paint::Kind::kFocal:
        if (1 - paint.focal * paint.focal > 1e-6) {
            BySpread<Focal>(paint.spread, paint.ramp, paint.focal, p, stepX, stepY, count, out);
        } else {
            BySpread<FocalOnRim>(paint.spread, paint.ramp, paint.focal, p, stepX, stepY, count, out);
        }
        return;
    case Paint::Kind::kBitmap:
        if (!paint.pixels || paint.bitmapWidth <= 0 || paint.bitmapHeight <= 0) {
            std::fill(out, out + count, 0u);
            return;
        }
        BitmapSpan(paint, p, stepX, stepY, count, out);
        if (paint.transform)
            for (int i = 0; i < count; ++i) out[i] = Transformed(out[i], *paint.transform);
        return;
    }
}

}  // namespace vorlane::swf
