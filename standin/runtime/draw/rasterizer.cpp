/*
 * Fills polygons on a premultiplied canvas by way of signed coverage changes. Fill clips the shape
 * to a region, and AccumulateLine or AccumulateSampled records in cells how each edge changes the
 * coverage along its rows. ScanRows then sums a row from left to right, turns the sum into
 * coverage by the fill rule, and blends or adds runs of equal coverage. The cells are shared by
 * successive fills and must be zero between them, so ScanRows clears what it reads, and one
 * Rasterizer can run only one fill at a time. FillRect bypasses the cells, and BlendPixel and
 * AddPixel do the same mixing for single pixels.
 */
#include "runtime/draw/rasterizer.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/draw/band_pool.h"
#include "runtime/units.h"

namespace vorlane::swf {
namespace {

// Source-over of a premultiplied colour scaled by coverage (0..256) over a run of pixels.
void BlendRun(std::uint32_t* out, int count, std::uint32_t src, std::uint32_t coverage) {
    // Red and blue go in one word, alpha and green in another. The empty byte above each channel
    // leaves room for its product, so one multiplication handles two channels.
    std::uint32_t srcRB = src & 0x00FF00FFu, srcAG = (src >> 8) & 0x00FF00FFu;
    if (coverage < 256) {
        // The fraction is dropped here, while Scale rounds: a channel of 255 at coverage 128 gives
        // 127 here and 128 there.
        srcRB = ((srcRB * coverage) >> 8) & 0x00FF00FFu;
        srcAG = ((srcAG * coverage) >> 8) & 0x00FF00FFu;
    }
    const std::uint32_t inverse = 255 - (srcAG >> 16);
    const std::uint32_t scaled = srcRB | (srcAG << 8);
    int i = 0;
#if defined(__SSE2__)
    // Four pixels a step in 16-bit channels, with the same rounding as below.
    const __m128i zero = _mm_setzero_si128();
    const __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(scaled)), zero);
    const __m128i keep = _mm_set1_epi16(static_cast<short>(inverse)), half = _mm_set1_epi16(0x80);
    auto over = [&](__m128i d) {
        // The largest product plus rounding is 255 * 255 + 128 = 65153, and adding its high byte
        // still stays below 65536, so unsigned 16-bit lanes are enough.
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, keep), half);
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        return _mm_add_epi16(t, source);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(over(_mm_unpacklo_epi8(d, zero)), over(_mm_unpackhi_epi8(d, zero))));
    }
#endif
    // Finishes the last one to three pixels after the SSE2 loop, or does the whole run where SSE2
    // is not available.
    for (; i < count; ++i) {
        std::uint32_t dst = out[i];
        std::uint32_t rb = (dst & 0x00FF00FFu) * inverse + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inverse + 0x00800080u;
        ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        // A plain addition cannot carry into the next channel as long as the source is
        // premultiplied: its channels are at most its alpha, and the kept backdrop is at most 255
        // minus that alpha.
        out[i] = scaled + (rb | (ag << 8));
    }
}

// The first cell from x on (before end) that holds a change of coverage, or end. Cells are read as
// words, four at a time: a cell that changes nothing is exactly +0 (sums of cancelling parts round to +0).
int NextChangedCell(const float* row, int x, int end) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Inside a shape whole rows of cells are empty: eight at a time first.
    for (; x + 8 <= end; x += 8) {
        const __m128i either = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4)));
        // Stops at the first block of eight with something in it and leaves the exact position to
        // the loop below.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(either, zero)) != 0xFFFF) break;
    }
    for (; x + 4 <= end; x += 4) {
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const int empty = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(cells, zero)));
        // One bit for each empty cell: with only the third cell changed the mask is 1011 in
        // binary, and the lowest zero bit gives x + 2.
        if (empty != 0xF) return x + __builtin_ctz(static_cast<unsigned>(~empty));
    }
#endif
    while (x < end && row[x] == 0.0f) ++x;
    return x;
}

std::uint32_t Scale(std::uint32_t src, std::uint32_t coverage) {
    if (coverage >= 256) return src;
    // Rounded, so that two halves of a pixel add up to the whole.
    std::uint32_t rb = (((src & 0x00FF00FFu) * coverage + 0x00800080u) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((((src >> 8) & 0x00FF00FFu) * coverage + 0x00800080u) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

}  // namespace

// Expects a premultiplied src and coverage in 0..256. Scaling the source first means its alpha,
// and so the share of dst that is kept, already includes the coverage.
std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t src, std::uint32_t coverage) {
    src = Scale(src, coverage);
    const std::uint32_t inverse = 255 - (src >> 24);
    std::uint32_t rb = (dst & 0x00FF00FFu) * inverse + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inverse + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return src + (rb | (ag << 8));
}

std::uint32_t AddPixel(std::uint32_t dst, std::uint32_t src, std::uint32_t coverage) {
    src = Scale(src, coverage);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Channels are summed one by one and stop at 255; adding whole words would let an overflow
        // run into the neighbouring channel.
        std::uint32_t sum = ((dst >> shift) & 0xFF) + ((src >> shift) & 0xFF);
        out |= std::min<std::uint32_t>(sum, 255) << shift;
    }
    return out;
}

// Returns a reference to the pointer itself, so a caller can install or remove an observer by
// assignment. Each thread has its own, initially null.
FillObserver*& ThreadFillObserver() {
    thread_local FillObserver* observer = nullptr;
    return observer;
}

std::uint32_t Premultiply(Rgba c) {
    // Adding 127 before dividing rounds to nearest: 200 at alpha 128 is 25727 / 255 = 100. A
    // channel of 255 comes out as exactly the alpha, so none exceeds it.
    auto mul = [&](std::uint8_t v) { return static_cast<std::uint32_t>((v * c.a + 127) / 255); };
    return (static_cast<std::uint32_t>(c.a) << 24) | (mul(c.r) << 16) | (mul(c.g) << 8) | mul(c.b);
}

void FlattenQuad(Point from, Point control, Point to, std::vector<Point>& out) {
    // The curve's second difference measures how far it bends, and the distance from curve to
    // chord falls with the square of the step count. Points (0,0), (10,10), (20,0) give a
    // deviation of 20 and ceil(sqrt(40)) = 7 steps, keeping the error within 1/8 of a unit until
    // the cap of 64 applies.
    double ddx = from.x - 2 * control.x + to.x, ddy = from.y - 2 * control.y + to.y;
    double deviation = std::sqrt(ddx * ddx + ddy * ddy);
    const double wanted = std::ceil(std::sqrt(deviation * 2));
    int steps = std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 1.0, 64.0)) : 64;
    // Starts at 1, so the start point is not appended; the caller must already have it in the
    // list.
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps, u = 1 - t;
        out.push_back({u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                       u * u * from.y + 2 * u * t * control.y + t * t * to.y});
    }
}

void Rasterizer::AccumulateLine(Point p0, Point p1, int width, int height) {
    if (p0.y == p1.y) return;
    float dir = 1;
    if (p0.y > p1.y) {
        // Edges are walked downwards, and dir keeps the original direction, so opposite sides of a
        // shape cancel in the running sum.
        std::swap(p0, p1);
        dir = -1;
    }
    const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    double x = p0.x;
    double yStart = p0.y;
    if (yStart < 0) {
        // Cuts off the part above the region and moves x along the slope to the point where the
        // edge enters row 0.
        x -= yStart * dxdy;
        yStart = 0;
    }
    double yEnd = std::min(p1.y, static_cast<double>(height));
    if (yStart >= yEnd) return;
    // Two spare cells end each row: an edge clamped to x = width may write at width and width + 1.
    const std::size_t stride = static_cast<std::size_t>(width) + 2;
    const double maxX = width;
    for (int y = static_cast<int>(yStart); y < height && y < yEnd; ++y) {
        double top = std::max<double>(y, yStart), bottom = std::min<double>(y + 1, yEnd);
        double dy = bottom - top;
        if (dy <= 0) continue;
        double xNext = x + dxdy * dy;
        float d = static_cast<float>(dy) * dir;
        // An edge left of the region is clamped to cell 0 and still counts for the entire row; one
        // to the right lands in the spare cells and changes no pixel.
        double xa = std::clamp(x, 0.0, maxX), xb = std::clamp(xNext, 0.0, maxX);
        double x0 = std::min(xa, xb), x1 = std::max(xa, xb);
        float* row = cells.data() + stride * static_cast<std::size_t>(y);
        int x0i = static_cast<int>(x0), x1i = static_cast<int>(std::ceil(x1));
        if (x1i <= x0i + 1) {
            // The edge stays within one pixel column here. A full-height edge at x = 2.25 adds
            // 0.75 to cell 2 and 0.25 to cell 3, so the sum is 0.75 at pixel 2 and 1 from pixel 3
            // on.
            float mid = static_cast<float>(0.5 * (xa + xb) - x0i);
            row[x0i] += d - d * mid;
            row[x0i + 1] += d * mid;
        } else {
            // The edge crosses several columns, and s is the part of its height spent on one pixel
            // of width. From x = 0 to 2 the cells get 0.25, 0.5 and 0.25, so coverage runs 0.25,
            // 0.75, 1. Whatever the width, the shares add up to d, without which coverage would
            // leak along the rest of the row.
            float s = static_cast<float>(1.0 / (x1 - x0));
            float x0f = static_cast<float>(x0 - x0i);
            float a0 = 0.5f * s * (1 - x0f) * (1 - x0f);
            float x1f = static_cast<float>(x1 - x1i + 1);
            float am = 0.5f * s * x1f * x1f;
            row[x0i] += d * a0;
            if (x1i == x0i + 2) {
                row[x0i + 1] += d * (1 - a0 - am);
            } else {
                float a1 = s * (1.5f - x0f);
                row[x0i + 1] += d * (a1 - a0);
                for (int xi = x0i + 2; xi < x1i - 1; ++xi) row[xi] += d * s;
                float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
                row[x1i - 1] += d * (1 - a2 - am);
            }
            row[x1i] += d * am;
        }
        x = xNext;
    }
}

void Rasterizer::AccumulateSampled(Point p0, Point p1, int width, int height) {
    if (p0.y == p1.y) return;
    float dir = 1;
    if (p0.y > p1.y) {
        std::swap(p0, p1);
        dir = -1;
    }
    // Rows whose centre line y + 0.5 lies in [p0.y, p1.y).
    const int first = std::max(0, CeilPixel(p0.y - 0.5)), last = std::min(height, CeilPixel(p1.y - 0.5));
    if (first >= last) return;
    const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    const std::size_t stride = static_cast<std::size_t>(width) + 2;
    for (int y = first; y < last; ++y) {
        const double x = p0.x + (y + 0.5 - p0.y) * dxdy;
        const int cell = std::clamp(CeilPixel(x - 0.5), 0, width);
        // The whole step goes into one cell, so without antialiasing a pixel is either in or out.
        cells[stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(cell)] += dir;
    }
}

void Rasterizer::FillPolygons(const Canvas& canvas, const ClipRect& clip, std::vector<std::vector<Point>> polygons,
                              Rgba color) {
    // Fill draws only the segments between listed points, so the first point is repeated to close
    // the outline. For an outline that is already closed this adds a zero-length edge, which has
    // no effect.
    for (auto& poly : polygons)
        if (!poly.empty()) poly.push_back(poly.front());
    FillLines(canvas, clip, polygons, color);
}

void Rasterizer::FillLines(const Canvas& canvas, const ClipRect& clip, const std::vector<std::vector<Point>>& polylines,
                           Rgba color) {
    Paint paint;
    paint.color = color;
    Fill(canvas, clip, polylines, paint);
}

void Rasterizer::Fill(const Canvas& canvas, const ClipRect& clipIn, const std::vector<std::vector<Point>>& polygons,
                      const Paint& paint, FillRule rule, Compositing mode) {
    const bool solid = paint.kind == Paint::Kind::kSolid;
    if (solid && paint.color.a == 0) return;
    // The observer sees the caller's clip and polygons before any clipping here, so it is also
    // told of fills that turn out to lie outside the canvas.
    if (FillObserver* observer = ThreadFillObserver()) observer->Filled(canvas, clipIn, polygons, paint, rule, mode);
    ClipRect clip{std::max(clipIn.left, canvas.left), std::max(clipIn.top, canvas.top),
                  std::min(clipIn.right, canvas.left + canvas.width), std::min(clipIn.bottom, canvas.top + canvas.height)};
    Bounds b;
    for (const auto& poly : polygons)
        for (Point p : poly) b.Add(p);
    if (b.Empty()) return;
    // Far outside points are clamped so the integer bounds below stay meaningful.
    int left = std::max(clip.left, FloorPixel(b.xMin));
    int top = std::max(clip.top, FloorPixel(b.yMin));
    int right = std::min(clip.right, CeilPixel(b.xMax) + 1);
    int bottom = std::min(clip.bottom, CeilPixel(b.yMax) + 1);
    if (left >= right || top >= bottom) return;
    const int w = right - left, h = bottom - top;
    // The row length changes from fill to fill, which is harmless only because the whole buffer is
    // zero in between.
    const std::size_t stride = static_cast<std::size_t>(w) + 2;
    // Cells are zero between fills: each is cleared as it is read below.
    if (cells.size() < stride * static_cast<std::size_t>(h)) cells.resize(stride * static_cast<std::size_t>(h), 0.0f);

    for (const auto& poly : polygons) {
        if (poly.size() < 2) continue;
        for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
            Point a = poly[i], c = poly[i + 1];
            // A segment with a NaN or infinite end is left out, since its slope and its row and
            // column indexes would be meaningless.
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(c.x) || !std::isfinite(c.y)) continue;
            if (AntiAliases(quality)) {
                // Edges are moved into the region's own coordinates, with its left top corner at
                // 0, 0.
                AccumulateLine({a.x - left, a.y - top}, {c.x - left, c.y - top}, w, h);
            } else {
                AccumulateSampled({a.x - left, a.y - top}, {c.x - left, c.y - top}, w, h);
            }
        }
    }

    const Rows rows{canvas, paint, rule, mode, left, top, w};
    // Big fills are scanned in bands of rows on the pool's threads: each band reads and clears only its
    // own rows of cells and writes only its own rows of the canvas.
    const int threads = bands_ ? bands_->Threads() : 1;
    // Solid rows cost little more than their stores; shaded ones several times that.
    const long long worth = static_cast<long long>(w) * h * (paint.kind == Paint::Kind::kSolid ? 1 : 8);
    if (threads > 1 && h >= 2 * kMinBandRows && worth >= kMinBandWork) {
        // Up to two bands for each thread, so a slow band holds up the others less, but never
        // fewer than kMinBandRows rows in a band.
        const int bands = std::min(2 * threads, h / kMinBandRows);
        // With 100 rows and 3 bands the rows split 0 to 33, 33 to 66 and 66 to 100, without gaps
        // or overlap. The lambda refers to locals of this call, so Run must not return before the
        // bands are done.
        bands_->Run(bands, [&](int band) {
            // Each thread shades into its own buffer; the member used in the single-threaded
            // branch would be overwritten by several bands at once.
            thread_local std::vector<std::uint32_t> bandShaded;
            ScanRows(rows, h * band / bands, h * (band + 1) / bands, bandShaded);
        });
    } else {
        ScanRows(rows, 0, h, shaded);
    }
}

void Rasterizer::ScanRows(const Rows& rows, int firstRow, int endRow, std::vector<std::uint32_t>& shaded) {
    const Canvas& canvas = rows.canvas;
    const Paint& paint = rows.paint;
    const FillRule rule = rows.rule;
    const Compositing mode = rows.mode;
    const int left = rows.left, top = rows.top, w = rows.width;
    const std::size_t stride = static_cast<std::size_t>(w) + 2;
    const bool solid = paint.kind == Paint::Kind::kSolid;
    const std::uint32_t src = solid ? Premultiply(paint.color) : 0;
    const bool opaque = solid && paint.color.a == 255;
    if (!solid && shaded.size() < static_cast<std::size_t>(w)) shaded.resize(static_cast<std::size_t>(w));
    for (int y = firstRow; y < endRow; ++y) {
        float* row = cells.data() + stride * static_cast<std::size_t>(y);
        std::uint32_t* out = canvas.At(left, top + y);
        float sum = 0;
        for (int x = 0; x < w;) {
            // The running sum of the changes up to x is the signed coverage of pixel x.
            sum += row[x];
            row[x] = 0;
            // The cells after it that do not change the sum share its coverage.
            const int end = NextChangedCell(row, x + 1, w);
            // The sign only tells which way the outline runs, so both directions fill alike.
            float coverage = std::fabs(sum);
            // Folds the winding back into 0..1: 1.25 becomes 0.75, 2 becomes 0 and 3 becomes 1.
            // Under the other rule anything above 1 is simply capped below.
            if (rule == FillRule::kEvenOdd && coverage > 1.0f) {
                coverage = std::fmod(coverage, 2.0f);
                if (coverage > 1) coverage = 2 - coverage;
            }
            coverage = std::min(coverage, 1.0f);
            // This is the smallest coverage that rounds to at least 1 of 256; it also drops the
            // tiny remains of float sums outside the shape.
            if (coverage >= 1.0f / 512) {
                auto c = std::min<std::uint32_t>(static_cast<std::uint32_t>(coverage * 256 + 0.5f), 256);
                if (mode == Compositing::kAdd) {
                    if (solid) {
                        AddColorRun(out + x, end - x, src, c);
                    } else {
                        ShadeSpan(paint, left + x, top + y, end - x, shaded.data());
                        AddSpan(out + x, shaded.data(), end - x, c);
                    }
                } else if (solid) {
                    // A fully covered opaque run hides what is under it, so it is stored without
                    // reading the canvas.
                    if (c == 256 && opaque) {
                        std::fill(out + x, out + end, src);
                    } else {
                        BlendRun(out + x, end - x, src, c);
                    }
                } else {
                    ShadeSpan(paint, left + x, top + y, end - x, shaded.data());
                    BlendSpan(out + x, shaded.data(), end - x, c);
                }
            }
            x = end;
        }
        // The loop stops at w, so the two spare cells have to be cleared here or they would leak
        // into a later fill.
        row[w] = row[w + 1] = 0;
    }
}

// Edges are whole pixels, so no coverage is computed. Cells are not touched and the fill observer
// is not called.
void Rasterizer::FillRect(const Canvas& canvas, const ClipRect& clipIn, Rgba color) {
    int left = std::max(clipIn.left, canvas.left), top = std::max(clipIn.top, canvas.top);
    int right = std::min(clipIn.right, canvas.left + canvas.width), bottom = std::min(clipIn.bottom, canvas.top + canvas.height);
    const std::uint32_t src = Premultiply(color);
    for (int y = top; y < bottom; ++y) {
        if (right <= left) break;
        std::uint32_t* row = canvas.At(left, y);
        if (color.a == 255) {
            std::fill(row, row + (right - left), src);
        } else {
            BlendRun(row, right - left, src, 256);
        }
    }
}

}  // namespace vorlane::swf
