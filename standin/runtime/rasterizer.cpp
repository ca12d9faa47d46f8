/*
 * Turns closed outlines into blended pixels in two passes. The first adds each edge's signed
 * height and area to a grid of float cells covering the visible part of the shape; the second sums
 * each row from left to right, which yields the coverage of each pixel, and blends the colour by
 * it. The grid is kept between fills and must be all zero when one starts, so the second pass
 * clears what the first wrote. Plain rectangles skip the grid, and curves have to be flattened to
 * points beforehand.
 */
#include "runtime/rasterizer.h"

#include <algorithm>
#include <cmath>

namespace vorlane::swf {
namespace {

// Source-over of a premultiplied colour scaled by coverage (0..256) over a run of pixels.
void BlendRun(std::uint32_t* out, int count, std::uint32_t src, std::uint32_t coverage) {
    // Two channels share each word with eight spare bits above each, so one multiplication scales
    // both: 255 * 256 still fits in 16 bits and cannot spill into the neighbour.
    std::uint32_t srcRB = src & 0x00FF00FFu, srcAG = (src >> 8) & 0x00FF00FFu;
    if (coverage < 256) {
        srcRB = ((srcRB * coverage) >> 8) & 0x00FF00FFu;
        srcAG = ((srcAG * coverage) >> 8) & 0x00FF00FFu;
    }
    // Taken from the alpha after coverage was applied: opaque at coverage 128 gives alpha 127, so
    // 128/255 of the old pixel stays.
    const std::uint32_t inverse = 255 - (srcAG >> 16);
    const std::uint32_t scaled = srcRB | (srcAG << 8);
    for (int i = 0; i < count; ++i) {
        std::uint32_t dst = out[i];
        // Division by 255 with rounding, done by shifts. For channel 200 and inverse 128: 25600 +
        // 128 = 25728, plus 25728 >> 8 = 100, makes 25828, and >> 8 gives 100.
        std::uint32_t rb = (dst & 0x00FF00FFu) * inverse + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inverse + 0x00800080u;
        ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        // The plain addition cannot carry between channels as long as src is premultiplied: a
        // source channel is at most its alpha, and the kept part at most 255 minus that alpha.
        out[i] = scaled + (rb | (ag << 8));
    }
}

}  // namespace

// Adding 127 rounds to nearest: 100 at alpha 128 becomes 12927 / 255 = 50. A channel never ends up
// above alpha, which BlendRun relies on.
std::uint32_t Premultiply(Rgba c) {
    auto mul = [&](std::uint8_t v) { return static_cast<std::uint32_t>((v * c.a + 127) / 255); };
    return (static_cast<std::uint32_t>(c.a) << 24) | (mul(c.r) << 16) | (mul(c.g) << 8) | mul(c.b);
}

void FlattenQuad(Point from, Point control, Point to, std::vector<Point>& out) {
    // The second difference measures how far the curve bends; it is zero for an evenly spaced
    // straight one, which gets a single step. From (0,0) by (50,100) to (100,0) it is 200, so
    // sqrt(400) = 20 steps. Until the cap of 64, chords stay within about 1/8 unit of the curve.
    double ddx = from.x - 2 * control.x + to.x, ddy = from.y - 2 * control.y + to.y;
    double deviation = std::sqrt(ddx * ddx + ddy * ddy);
    int steps = std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation * 2))), 1, 64);
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps, u = 1 - t;
        out.push_back({u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                       u * u * from.y + 2 * u * t * control.y + t * t * to.y});
    }
}

// Adds one edge to the cells, in coordinates relative to the grid. Downward edges count positive
// and upward ones negative, so the two sides of a loop cancel to the right of it. Horizontal edges
// add nothing.
void Rasterizer::AccumulateLine(Point p0, Point p1, int width, int height) {
    if (p0.y == p1.y) return;
    float dir = 1;
    if (p0.y > p1.y) {
        std::swap(p0, p1);
        dir = -1;
    }
    const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    double x = p0.x;
    double yStart = p0.y;
    if (yStart < 0) {
        // Moves x to where the edge crosses the top of the grid.
        x -= yStart * dxdy;
        yStart = 0;
    }
    double yEnd = std::min(p1.y, static_cast<double>(height));
    if (yStart >= yEnd) return;
    const std::size_t stride = static_cast<std::size_t>(width) + 2;
    const double maxX = width;
    for (int y = static_cast<int>(yStart); y < height && y < yEnd; ++y) {
        double top = std::max<double>(y, yStart), bottom = std::min<double>(y + 1, yEnd);
        double dy = bottom - top;
        if (dy <= 0) continue;
        double xNext = x + dxdy * dy;
        float d = static_cast<float>(dy) * dir;
        // Parts left of the grid are pressed onto column 0, so they still cover everything to
        // their right. Parts beyond the right land in the two spare columns.
        double xa = std::clamp(x, 0.0, maxX), xb = std::clamp(xNext, 0.0, maxX);
        double x0 = std::min(xa, xb), x1 = std::max(xa, xb);
        float* row = cells.data() + stride * static_cast<std::size_t>(y);
        int x0i = static_cast<int>(x0), x1i = static_cast<int>(std::ceil(x1));
        if (x1i <= x0i + 1) {
            // Within one column, the cell gets the area right of the edge and the next cell the
            // rest. A full-height edge at x = 2.25 adds 0.75 to cell 2 and 0.25 to cell 3, so the
            // running sum reads 0.75, then 1.
            float mid = static_cast<float>(0.5 * (xa + xb) - x0i);
            row[x0i] += d - d * mid;
            row[x0i + 1] += d * mid;
        } else {
            // Across several columns, s is the share of the height per column. From x = 0.5 to 2.5
            // with d = 1 the cells get 0.0625, 0.4375, 0.4375 and 0.0625, which add up to d.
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
        // Carries the unclamped x on, so clamping in one row does not bend the edge in the next.
        x = xNext;
    }
}

void Rasterizer::FillPolygons(const Canvas& canvas, const ClipRect& clip, std::vector<std::vector<Point>> polygons,
                              Rgba color) {
    // The polygons are a by-value copy, so the closing points do not reach the caller's lists.
    for (auto& poly : polygons)
        if (!poly.empty()) poly.push_back(poly.front());
    FillLines(canvas, clip, polygons, color);
}

void Rasterizer::FillLines(const Canvas& canvas, const ClipRect& clipIn,
                           const std::vector<std::vector<Point>>& polygons, Rgba color) {
    if (color.a == 0) return;
    ClipRect clip{std::max(clipIn.left, 0), std::max(clipIn.top, 0), std::min(clipIn.right, canvas.width),
                  std::min(clipIn.bottom, canvas.height)};
    Bounds b;
    for (const auto& poly : polygons)
        for (Point p : poly) b.Add(p);
    if (b.Empty()) return;
    int left = std::max(clip.left, static_cast<int>(std::floor(b.xMin)));
    int top = std::max(clip.top, static_cast<int>(std::floor(b.yMin)));
    int right = std::min(clip.right, static_cast<int>(std::ceil(b.xMax)) + 1);
    int bottom = std::min(clip.bottom, static_cast<int>(std::ceil(b.yMax)) + 1);
    if (left >= right || top >= bottom) return;
    const int w = right - left, h = bottom - top;
    // Must equal the stride in AccumulateLine; the two extra cells take writes at columns w and w
    // + 1.
    const std::size_t stride = static_cast<std::size_t>(w) + 2;
    // Cells are zero between fills: each is cleared as it is read below.
    if (cells.size() < stride * static_cast<std::size_t>(h)) cells.resize(stride * static_cast<std::size_t>(h), 0.0f);

    for (const auto& poly : polygons) {
        if (poly.size() < 2) continue;
        for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
            Point a = poly[i], c = poly[i + 1];
            if (quality == Quality::kLow) {
                // Whole-pixel corners make upright and level edges fall on pixel borders; slanted
                // edges still give partial coverage.
                a = {std::round(a.x), std::round(a.y)};
                c = {std::round(c.x), std::round(c.y)};
            }
            AccumulateLine({a.x - left, a.y - top}, {c.x - left, c.y - top}, w, h);
        }
    }

    const std::uint32_t src = Premultiply(color);
    const bool opaque = color.a == 255;
    for (int y = 0; y < h; ++y) {
        float* row = cells.data() + stride * static_cast<std::size_t>(y);
        std::uint32_t* out = canvas.Row(top + y) + left;
        float sum = 0;
        for (int x = 0; x < w;) {
            sum += row[x];
            row[x] = 0;
            // The cells after it that do not change the sum share its coverage.
            int end = x + 1;
            while (end < w && row[end] == 0.0f) ++end;
            // The sign only tells the loop's direction. Two overlapping loops of one direction sum
            // to 2 and are capped at 1.
            float coverage = std::min(std::fabs(sum), 1.0f);
            // Below 1/512 the rounded coverage would be 0, so leftover float noise writes no
            // pixel.
            if (coverage >= 1.0f / 512) {
                auto c = std::min<std::uint32_t>(static_cast<std::uint32_t>(coverage * 256 + 0.5f), 256);
                if (c == 256 && opaque) {
                    std::fill(out + x, out + end, src);
                } else {
                    BlendRun(out + x, end - x, src, c);
                }
            }
            x = end;
        }
        // The loop above stops before the spare cells; left uncleared, they would show up in a
        // later fill.
        row[w] = row[w + 1] = 0;
    }
}

void Rasterizer::FillRect(const Canvas& canvas, const ClipRect& clipIn, Rgba color) {
    int left = std::max(clipIn.left, 0), top = std::max(clipIn.top, 0);
    int right = std::min(clipIn.right, canvas.width), bottom = std::min(clipIn.bottom, canvas.height);
    const std::uint32_t src = Premultiply(color);
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* row = canvas.Row(y);
        // Also keeps a reversed range away from std::fill.
        if (right <= left) break;
        if (color.a == 255) {
            std::fill(row + left, row + right, src);
        } else {
            BlendRun(row + left, right - left, src, 256);
        }
    }
}

}  // namespace vorlane::swf
