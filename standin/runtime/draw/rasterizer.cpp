#include "runtime/draw/rasterizer.h"

#include <algorithm>
#include <cmath>

#include "runtime/units.h"

namespace vorlane::swf {
namespace {

// Source-over of a premultiplied colour scaled by coverage (0..256) over a run of pixels.
void BlendRun(std::uint32_t* out, int count, std::uint32_t src, std::uint32_t coverage) {
    std::uint32_t srcRB = src & 0x00FF00FFu, srcAG = (src >> 8) & 0x00FF00FFu;
    if (coverage < 256) {
        srcRB = ((srcRB * coverage) >> 8) & 0x00FF00FFu;
        srcAG = ((srcAG * coverage) >> 8) & 0x00FF00FFu;
    }
    const std::uint32_t inverse = 255 - (srcAG >> 16);
    const std::uint32_t scaled = srcRB | (srcAG << 8);
    for (int i = 0; i < count; ++i) {
        std::uint32_t dst = out[i];
        std::uint32_t rb = (dst & 0x00FF00FFu) * inverse + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inverse + 0x00800080u;
        ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        out[i] = scaled + (rb | (ag << 8));
    }
}

std::uint32_t Scale(std::uint32_t src, std::uint32_t coverage) {
    if (coverage >= 256) return src;
    // Rounded, so that two halves of a pixel add up to the whole.
    std::uint32_t rb = (((src & 0x00FF00FFu) * coverage + 0x00800080u) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((((src >> 8) & 0x00FF00FFu) * coverage + 0x00800080u) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

std::uint32_t Lerp4(std::uint32_t a, std::uint32_t b, std::uint32_t w) {  // w 0..256 towards b
    std::uint32_t rb = ((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w) >> 8;
    std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * (256 - w) + ((b >> 8) & 0x00FF00FFu) * w) >> 8;
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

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

}  // namespace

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
        std::uint32_t sum = ((dst >> shift) & 0xFF) + ((src >> shift) & 0xFF);
        out |= std::min<std::uint32_t>(sum, 255) << shift;
    }
    return out;
}

namespace {

// A ramp position in 1/65536ths of the ramp (one unit = 65536) to an index, by spread mode.
inline int RampIndex(std::int64_t t, int spread) {
    if (spread == 2) {
        t &= 0xFFFF;
    } else if (spread == 1) {
        t &= 0x1FFFF;
        if (t > 0xFFFF) t = 0x1FFFF - t;
    } else {
        t = std::clamp<std::int64_t>(t, 0, 0xFFFF);
    }
    return static_cast<int>((t * 255 + 0x8000) >> 16);
}

inline std::int64_t ToRampUnits(double t) {
    if (!(t == t)) return 0;  // NaN from a degenerate matrix
    return static_cast<std::int64_t>(std::clamp(t, -1e6, 1e6) * 65536);
}

}  // namespace

void ShadeSpan(const Paint& paint, int x, int y, int count, std::uint32_t* out) {
    const Matrix& m = paint.toPaint;
    Point p = m.Apply(Point{x + 0.5, y + 0.5});
    const double stepX = m.a, stepY = m.b;
    switch (paint.kind) {
    case Paint::Kind::kSolid: std::fill(out, out + count, Premultiply(paint.color)); return;
    case Paint::Kind::kLinear: {
        // Linear in x: stepped in fixed point.
        std::int64_t t = ToRampUnits((p.x + kGradientHalfSize) / kGradientSize), dt = ToRampUnits(stepX / kGradientSize);
        for (int i = 0; i < count; ++i, t += dt) out[i] = paint.ramp[RampIndex(t, paint.spread)];
        return;
    }
    case Paint::Kind::kRadial: {
        // In single precision: a ramp of 256 steps needs far less, and it halves the cost of the root.
        float x = static_cast<float>(std::clamp(p.x, -1e9, 1e9)), y = static_cast<float>(std::clamp(p.y, -1e9, 1e9));
        const float dx = static_cast<float>(std::clamp(stepX, -1e9, 1e9)), dy = static_cast<float>(std::clamp(stepY, -1e9, 1e9));
        for (int i = 0; i < count; ++i, x += dx, y += dy) {
            float t = std::sqrt(x * x + y * y) * (65536.0f / static_cast<float>(kGradientHalfSize));
            std::int64_t units = t < 1e12f ? static_cast<std::int64_t>(t) : static_cast<std::int64_t>(1e12);
            out[i] = paint.ramp[RampIndex(units, paint.spread)];
        }
        return;
    }
    case Paint::Kind::kFocal: {
        // t is where the point lies on the ray from the focal point to the rim.
        const double f = paint.focal, c = f * f - 1;
        for (int i = 0; i < count; ++i, p.x += stepX, p.y += stepY) {
            double dx = p.x * (1.0 / kGradientHalfSize) - f, dy = p.y * (1.0 / kGradientHalfSize);
            double dd = dx * dx + dy * dy;
            double t = 0;
            if (dd > 1e-12) {
                double fd = f * dx;
                double s = (-fd + std::sqrt(std::max(0.0, fd * fd - dd * c))) / dd;
                t = s > 0 ? 1 / s : 1;
            }
            out[i] = paint.ramp[RampIndex(ToRampUnits(t), paint.spread)];
        }
        return;
    }
    case Paint::Kind::kBitmap: {
        const int w = paint.bitmapWidth, h = paint.bitmapHeight;
        if (!paint.pixels || w <= 0 || h <= 0) {
            std::fill(out, out + count, 0u);
            return;
        }
        const std::uint32_t* pixels = paint.pixels;
        auto wrap = [&](long long v, int size) -> int {
            if (paint.repeat) {
                long long r = v % size;
                return static_cast<int>(r < 0 ? r + size : r);
            }
            return static_cast<int>(std::clamp<long long>(v, 0, size - 1));
        };
        // The neighbour after an index, wrapped or held at the edge.
        auto next = [&](int i, int size) { return i + 1 < size ? i + 1 : (paint.repeat ? 0 : i); };
        // Repeating fills step through a position kept inside the bitmap, so no division per pixel.
        const bool stepWrapped = paint.repeat && std::fabs(stepX) < w && std::fabs(stepY) < h;
        double su = 0, sv = 0;
        if (stepWrapped) {
            su = std::fmod(std::clamp(p.x - (paint.smooth ? 0.5 : 0), -1e9, 1e9), static_cast<double>(w));
            sv = std::fmod(std::clamp(p.y - (paint.smooth ? 0.5 : 0), -1e9, 1e9), static_cast<double>(h));
            if (su < 0) su += w;
            if (sv < 0) sv += h;
            if (!(su >= 0 && su < w)) su = 0;
            if (!(sv >= 0 && sv < h)) sv = 0;
        }
        for (int i = 0; i < count; ++i, p.x += stepX, p.y += stepY) {
            std::uint32_t c;
            if (stepWrapped) {
                int x0 = std::min(static_cast<int>(su), w - 1), y0 = std::min(static_cast<int>(sv), h - 1);
                if (paint.smooth) {
                    auto wu = static_cast<std::uint32_t>((su - x0) * 256), wv = static_cast<std::uint32_t>((sv - y0) * 256);
                    int x1 = x0 + 1 < w ? x0 + 1 : 0, y1 = y0 + 1 < h ? y0 + 1 : 0;
                    const std::uint32_t* row0 = pixels + static_cast<std::size_t>(y0) * w;
                    const std::uint32_t* row1 = pixels + static_cast<std::size_t>(y1) * w;
                    c = Lerp4(Lerp4(row0[x0], row0[x1], wu), Lerp4(row1[x0], row1[x1], wu), wv);
                } else {
                    c = pixels[static_cast<std::size_t>(y0) * w + x0];
                }
                su += stepX;
                sv += stepY;
                if (su >= w) su -= w;
                if (su < 0) su += w;
                if (sv >= h) sv -= h;
                if (sv < 0) sv += h;
            } else if (paint.smooth) {
                double u = std::clamp(p.x, -1e9, 1e9), v = std::clamp(p.y, -1e9, 1e9);
                double fu = u - 0.5, fv = v - 0.5;
                double iu = std::floor(fu), iv = std::floor(fv);
                auto wu = static_cast<std::uint32_t>((fu - iu) * 256), wv = static_cast<std::uint32_t>((fv - iv) * 256);
                long long ux = static_cast<long long>(iu), vy = static_cast<long long>(iv);
                int x0 = wrap(ux, w), y0 = wrap(vy, h);
                int x1 = paint.repeat || ux >= 0 ? next(x0, w) : x0, y1 = paint.repeat || vy >= 0 ? next(y0, h) : y0;
                const std::uint32_t* row0 = pixels + static_cast<std::size_t>(y0) * w;
                const std::uint32_t* row1 = pixels + static_cast<std::size_t>(y1) * w;
                c = Lerp4(Lerp4(row0[x0], row0[x1], wu), Lerp4(row1[x0], row1[x1], wu), wv);
            } else {
                double u = std::clamp(p.x, -1e9, 1e9), v = std::clamp(p.y, -1e9, 1e9);
                c = pixels[static_cast<std::size_t>(wrap(static_cast<long long>(std::floor(v)), h)) * w +
                           wrap(static_cast<long long>(std::floor(u)), w)];
            }
            out[i] = paint.transform ? Transformed(c, *paint.transform) : c;
        }
        return;
    }
    }
}

FillObserver*& ThreadFillObserver() {
    thread_local FillObserver* observer = nullptr;
    return observer;
}

std::uint32_t Premultiply(Rgba c) {
    auto mul = [&](std::uint8_t v) { return static_cast<std::uint32_t>((v * c.a + 127) / 255); };
    return (static_cast<std::uint32_t>(c.a) << 24) | (mul(c.r) << 16) | (mul(c.g) << 8) | mul(c.b);
}

void FlattenQuad(Point from, Point control, Point to, std::vector<Point>& out) {
    double ddx = from.x - 2 * control.x + to.x, ddy = from.y - 2 * control.y + to.y;
    double deviation = std::sqrt(ddx * ddx + ddy * ddy);
    const double wanted = std::ceil(std::sqrt(deviation * 2));
    int steps = std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 1.0, 64.0)) : 64;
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
        std::swap(p0, p1);
        dir = -1;
    }
    const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    double x = p0.x;
    double yStart = p0.y;
    if (yStart < 0) {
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
        double xa = std::clamp(x, 0.0, maxX), xb = std::clamp(xNext, 0.0, maxX);
        double x0 = std::min(xa, xb), x1 = std::max(xa, xb);
        float* row = cells.data() + stride * static_cast<std::size_t>(y);
        int x0i = static_cast<int>(x0), x1i = static_cast<int>(std::ceil(x1));
        if (x1i <= x0i + 1) {
            float mid = static_cast<float>(0.5 * (xa + xb) - x0i);
            row[x0i] += d - d * mid;
            row[x0i + 1] += d * mid;
        } else {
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
        cells[stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(cell)] += dir;
    }
}

void Rasterizer::FillPolygons(const Canvas& canvas, const ClipRect& clip, std::vector<std::vector<Point>> polygons,
                              Rgba color) {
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
    const std::size_t stride = static_cast<std::size_t>(w) + 2;
    // Cells are zero between fills: each is cleared as it is read below.
    if (cells.size() < stride * static_cast<std::size_t>(h)) cells.resize(stride * static_cast<std::size_t>(h), 0.0f);

    for (const auto& poly : polygons) {
        if (poly.size() < 2) continue;
        for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
            Point a = poly[i], c = poly[i + 1];
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(c.x) || !std::isfinite(c.y)) continue;
            if (AntiAliases(quality)) {
                AccumulateLine({a.x - left, a.y - top}, {c.x - left, c.y - top}, w, h);
            } else {
                AccumulateSampled({a.x - left, a.y - top}, {c.x - left, c.y - top}, w, h);
            }
        }
    }

    const std::uint32_t src = solid ? Premultiply(paint.color) : 0;
    const bool opaque = solid && paint.color.a == 255;
    if (!solid && shaded.size() < static_cast<std::size_t>(w)) shaded.resize(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        float* row = cells.data() + stride * static_cast<std::size_t>(y);
        std::uint32_t* out = canvas.At(left, top + y);
        float sum = 0;
        for (int x = 0; x < w;) {
            sum += row[x];
            row[x] = 0;
            // The cells after it that do not change the sum share its coverage.
            int end = x + 1;
            while (end < w && row[end] == 0.0f) ++end;
            float coverage = std::fabs(sum);
            if (rule == FillRule::kEvenOdd && coverage > 1.0f) {
                coverage = std::fmod(coverage, 2.0f);
                if (coverage > 1) coverage = 2 - coverage;
            }
            coverage = std::min(coverage, 1.0f);
            if (coverage >= 1.0f / 512) {
                auto c = std::min<std::uint32_t>(static_cast<std::uint32_t>(coverage * 256 + 0.5f), 256);
                if (mode == Compositing::kAdd) {
                    if (solid) {
                        for (int i = x; i < end; ++i) out[i] = AddPixel(out[i], src, c);
                    } else {
                        ShadeSpan(paint, left + x, top + y, end - x, shaded.data());
                        for (int i = x; i < end; ++i) out[i] = AddPixel(out[i], shaded[static_cast<std::size_t>(i - x)], c);
                    }
                } else if (solid) {
                    if (c == 256 && opaque) {
                        std::fill(out + x, out + end, src);
                    } else {
                        BlendRun(out + x, end - x, src, c);
                    }
                } else {
                    ShadeSpan(paint, left + x, top + y, end - x, shaded.data());
                    const std::uint32_t* from = shaded.data() - x;
                    if (c == 256) {
                        for (int i = x; i < end; ++i)
                            out[i] = from[i] >= 0xFF000000u ? from[i] : BlendPixel(out[i], from[i], 256);
                    } else {
                        for (int i = x; i < end; ++i) out[i] = BlendPixel(out[i], from[i], c);
                    }
                }
            }
            x = end;
        }
        row[w] = row[w + 1] = 0;
    }
}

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
