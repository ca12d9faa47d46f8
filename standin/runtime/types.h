// Plain value types shared by the SWF runtime: colours, matrices, rectangles.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorlane::swf {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Device coordinates as whole pixels, held to a range any sum of them fits in; NaN counts as 0.
inline int FloorPixel(double v) { return v == v ? static_cast<int>(std::floor(std::clamp(v, -1e8, 1e8))) : 0; }
inline int CeilPixel(double v) { return v == v ? static_cast<int>(std::ceil(std::clamp(v, -1e8, 1e8))) : 0; }

struct Point {
    double x = 0, y = 0;
};

// An axis-aligned rectangle; empty when min > max.
struct Bounds {
    double xMin = 1e300, yMin = 1e300, xMax = -1e300, yMax = -1e300;

    bool Empty() const { return xMin > xMax || yMin > yMax; }
    void Add(Point p) {
        xMin = std::min(xMin, p.x);
        yMin = std::min(yMin, p.y);
        xMax = std::max(xMax, p.x);
        yMax = std::max(yMax, p.y);
    }
    void Add(const Bounds& other) {
        if (other.Empty()) return;
        Add(Point{other.xMin, other.yMin});
        Add(Point{other.xMax, other.yMax});
    }
    bool Contains(Point p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty (the file's ScaleX, RotateSkew0,
// RotateSkew1, ScaleY, TranslateX, TranslateY).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Point Apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this after inner: (this * inner)(p) = this(inner(p)).
    Matrix operator*(const Matrix& inner) const {
        return {a * inner.a + c * inner.b,   b * inner.a + d * inner.b,  a * inner.c + c * inner.d,
                b * inner.c + d * inner.d,   a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    bool Invert(Matrix& out) const {
        double det = a * d - b * c;
        if (det == 0) return false;
        out.a = d / det;
        out.b = -b / det;
        out.c = -c / det;
        out.d = a / det;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
    Bounds Apply(const Bounds& in) const {
        Bounds out;
        if (in.Empty()) return out;
        out.Add(Apply(Point{in.xMin, in.yMin}));
        out.Add(Apply(Point{in.xMax, in.yMin}));
        out.Add(Apply(Point{in.xMin, in.yMax}));
        out.Add(Apply(Point{in.xMax, in.yMax}));
        return out;
    }
};

// Per channel: value * mul + add, clamped to 0..255.
struct ColorTransform {
    double mul[4] = {1, 1, 1, 1};
    double add[4] = {0, 0, 0, 0};

    Rgba Apply(Rgba c) const {
        auto one = [&](int i, std::uint8_t v) {
            return static_cast<std::uint8_t>(std::clamp(v * mul[i] + add[i], 0.0, 255.0) + 0.5);
        };
        return {one(0, c.r), one(1, c.g), one(2, c.b), one(3, c.a)};
    }
    ColorTransform operator*(const ColorTransform& inner) const {
        ColorTransform out;
        for (int i = 0; i < 4; ++i) {
            out.mul[i] = mul[i] * inner.mul[i];
            out.add[i] = mul[i] * inner.add[i] + add[i];
        }
        return out;
    }
};

}  // namespace vorlane::swf
