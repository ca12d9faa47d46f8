/*
 * Turns a path into filled polygons that together cover its stroke, and a gradient's stops into a
 * table of 256 colours. StrokePath first drops repeated points, then appends a quad for each
 * segment, a join at each corner and, on an open path, its two caps. The pieces overlap, so they
 * go through Emit, which gives them one winding. BuildGradientRamp shares no state with the
 * stroking and fills its table by blending between neighbouring stops.
 */
#include "runtime/draw/stroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/draw/rasterizer.h"

namespace vorlane::swf {
namespace {

double Cross(Point a, Point b, Point c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Closes the polygon and winds it positively.
void Emit(std::vector<Point> poly, std::vector<std::vector<Point>>& out) {
    if (poly.size() < 3) return;
    double area = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point& a = poly[i];
        const Point& b = poly[(i + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0) return;
    if (area < 0) std::reverse(poly.begin(), poly.end());
    poly.push_back(poly.front());
    out.push_back(std::move(poly));
}

void Disc(Point c, double radius, std::vector<std::vector<Point>>& out) {
    if (!std::isfinite(radius)) return;
    // About 2.5 sides per pixel of radius: 2 asks for 5 and gets the minimum of 8, 10 gets 25, and
    // beyond 25.6 it stays at 64. Clamping before the cast keeps a huge radius from overflowing
    // the int.
    int steps = static_cast<int>(std::clamp(std::ceil(radius * 2.5), 8.0, 64.0));
    std::vector<Point> poly;
    poly.reserve(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i) {
        double a = 2 * std::numbers::pi * i / steps;
        poly.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
    }
    Emit(std::move(poly), out);
}

struct Normal {
    double x, y;  // half the width long, to the left of the direction
};

// Turns the direction a quarter and scales it to half: from (0, 0) to (10, 0) with half 2 it gives
// (0, 2). The points must differ, since their distance is the divisor.
Normal NormalOf(Point a, Point b, double half) {
    double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    return {-dy / len * half, dx / len * half};
}

// Fills the gap on the outer side of the corner v; on the inner side the two segment quads already
// overlap.
void Join(Point v, Point before, Point after, double half, const StrokeShape& s,
          std::vector<std::vector<Point>>& out) {
    Normal n1 = NormalOf(before, v, half), n2 = NormalOf(v, after, half);
    double turn = Cross(before, v, after);
    // Which side of the corner is outside.
    double side = turn > 0 ? -1 : 1;
    // For (0, 0), (10, 0), (10, 10) and half 1 the turn is 100, so side is -1, and the outer
    // corners of the two quads are p1 (10, -1) and p2 (11, 0).
    Point p1{v.x + side * n1.x, v.y + side * n1.y}, p2{v.x + side * n2.x, v.y + side * n2.y};
    // Both normals are half long, so this is the cosine of the turn: 1 straight on, 0 a right
    // angle, -1 a full reversal. The 0.97 below is about 14 degrees.
    double dot = (n1.x * n2.x + n1.y * n2.y) / (half * half);
    if (dot > 0.97) {  // nearly straight, as between the pieces of a flattened curve
        Emit({v, p1, p2}, out);
        return;
    }
    switch (s.join) {
    case LineStyle::kRoundJoin: Disc(v, half, out); return;
    case LineStyle::kBevelJoin: Emit({v, p1, p2}, out); return;
    case LineStyle::kMiterJoin: {
        // The miter's length from the corner, in half widths, is 1 / cos(angle / 2).
        double cosHalf = std::sqrt(std::max(0.0, (1 + dot) / 2));
        // A right angle gives cosHalf 0.707 and a miter of 1.41 half widths, inside the default
        // limit of 3. The first test keeps a reversal from dividing by zero.
        if (cosHalf < 1e-6 || 1 / cosHalf > s.miterLimit) {
            Emit({v, p1, p2}, out);
            return;
        }
        double mx = (p1.x + p2.x) / 2 - v.x, my = (p1.y + p2.y) / 2 - v.y;
        double ml = std::sqrt(mx * mx + my * my);
        if (ml < 1e-9) return;
        double reach = half / cosHalf;
        Point tip{v.x + mx / ml * reach, v.y + my / ml * reach};
        Emit({v, p1, tip, p2}, out);
        return;
    }
    }
}

void Cap(Point end, Point inner, double half, LineStyle::Cap cap, std::vector<std::vector<Point>>& out) {
    if (cap == LineStyle::kNoCap) return;
    if (cap == LineStyle::kRoundCap) {
        Disc(end, half, out);
        return;
    }
    // The direction runs outward, from inner to end; turning its normal back a quarter gives the
    // step ahead.
    Normal n = NormalOf(inner, end, half);
    Point ahead{end.x + n.y, end.y - n.x};  // half a width further along the direction
    Emit({{end.x + n.x, end.y + n.y}, {ahead.x + n.x, ahead.y + n.y}, {ahead.x - n.x, ahead.y - n.y},
          {end.x - n.x, end.y - n.y}},
         out);
}

}  // namespace

void StrokePath(const std::vector<Point>& input, bool closed, const StrokeShape& s,
                std::vector<std::vector<Point>>& out) {
    // Repeated points would give segments without a direction.
    std::vector<Point> path;
    for (Point p : input)
        if (path.empty() || std::fabs(p.x - path.back().x) + std::fabs(p.y - path.back().y) > 1e-9) path.push_back(p);
    // The floor keeps half above zero, since Join divides by its square.
    const double half = std::max(s.width, 1e-3) / 2;
    if (path.size() == 1) {
        // A dot: what round caps make of a zero-length line.
        if (s.startCap == LineStyle::kRoundCap) Disc(path[0], half, out);
        return;
    }
    if (path.size() < 2) return;
    // The wrap-around index draws the closing segment, so a repeated first point would add one of
    // no length. A path of just two points counts as open and gets caps.
    if (closed && path.size() > 2 && std::fabs(path.front().x - path.back().x) + std::fabs(path.front().y - path.back().y) <= 1e-9)
        path.pop_back();
    else
        closed = closed && path.size() > 2;
    const std::size_t n = path.size();
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        Point a = path[i], b = path[(i + 1) % n];
        Normal nn = NormalOf(a, b, half);
        Emit({{a.x + nn.x, a.y + nn.y}, {b.x + nn.x, b.y + nn.y}, {b.x - nn.x, b.y - nn.y}, {a.x - nn.x, a.y - nn.y}},
             out);
    }
    for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
        Join(path[i], path[(i + n - 1) % n], path[(i + 1) % n], half, s, out);
    if (!closed) {
        Cap(path.front(), path[1], half, s.startCap, out);
        Cap(path.back(), path[n - 2], half, s.endCap, out);
    }
}

namespace {

// Colours blended in linear light go back through 1 / 2.2 here, alpha excepted. Half a unit is
// added to round: 0.5 becomes 128, and 1.0 gives 255.5, clamped to 255.
std::uint32_t RampEntry(const double (&c)[4], bool linearRgb) {
    double v[4] = {c[0], c[1], c[2], c[3]};
    if (linearRgb)
        for (int j = 0; j < 3; ++j) v[j] = std::pow(std::max(0.0, v[j]), 1 / 2.2);
    auto byte = [](double x) { return static_cast<std::uint8_t>(std::clamp(x * 255 + 0.5, 0.0, 255.0)); };
    return Premultiply({byte(v[0]), byte(v[1]), byte(v[2]), byte(v[3])});
}

}  // namespace

void BuildGradientRamp(const Gradient& g, const ColorTransform& cx, std::uint32_t out[256]) {
    struct Stop {
        double ratio;
        double c[4];
    };
    std::vector<Stop> stops;
    for (const GradientStop& s : g.stops) {
        Rgba c = cx.Apply(s.color);
        Stop stop{static_cast<double>(s.ratio), {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}};
        if (g.linearRgb)
            for (int k = 0; k < 3; ++k) stop.c[k] = std::pow(stop.c[k], 2.2);
        // Ratios must not go backwards; a stop that does is moved up to its predecessor.
        if (!stops.empty()) stop.ratio = std::max(stop.ratio, stops.back().ratio);
        stops.push_back(stop);
    }
    if (stops.empty()) {
        std::fill(out, out + 256, 0u);
        return;
    }
    std::size_t k = 0;
    for (int i = 0; i < 256; ++i) {
        while (k + 1 < stops.size() && stops[k + 1].ratio < i) ++k;
        double c[4];
        if (i <= stops.front().ratio) {
            std::copy(stops.front().c, stops.front().c + 4, c);
        } else if (k + 1 >= stops.size()) {
            std::copy(stops.back().c, stops.back().c + 4, c);
        } else {
            const Stop& a = stops[k];
            const Stop& b = stops[k + 1];
            double span = b.ratio - a.ratio, t = span > 0 ? (i - a.ratio) / span : 1;
            for (int j = 0; j < 4; ++j) c[j] = a.c[j] + (b.c[j] - a.c[j]) * t;
        }
        out[i] = RampEntry(c, g.linearRgb);
    }
    // Stops sharing one ratio: the first ends the ramp before it and the last starts the one after, both at
    // that ratio; those between show one entry each, in order, just past it.
    for (std::size_t first = 0; first < stops.size();) {
        std::size_t last = first;
        while (last + 1 < stops.size() && stops[last + 1].ratio == stops[first].ratio) ++last;
        const int at = static_cast<int>(stops[first].ratio);
        // Four stops at 100 put the second at entry 101 and the third at 102, over the blended
        // values; the fourth already leads from 103 on. A group of one or two changes nothing.
        for (std::size_t m = first + 1; m < last; ++m) {
            const int index = at + static_cast<int>(m - first);
            if (index > 255) break;
            out[index] = RampEntry(stops[m].c, g.linearRgb);
        }
        first = last + 1;
    }
}

}  // namespace vorlane::swf
