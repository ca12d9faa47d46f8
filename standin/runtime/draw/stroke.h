// Strokes as filled outlines: a quad per segment, the style's joins at
// corners and its caps at open ends, every piece wound the same way so that
// the non-zero fill rule draws their union once.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/movie/movie.h"
#include "runtime/types.h"

namespace vorlane::swf {

struct StrokeShape {
    double width = 1;  // device pixels
    LineStyle::Cap startCap = LineStyle::kRoundCap, endCap = LineStyle::kRoundCap;
    LineStyle::Join join = LineStyle::kRoundJoin;
    double miterLimit = 3;
};

// Appends the outline polygons (closed, last point repeating the first) of one path.
void StrokePath(const std::vector<Point>& path, bool closed, const StrokeShape& style,
                std::vector<std::vector<Point>>& out);

// A gradient's 256-colour ramp, premultiplied, with the colour transform applied to its stops.
void BuildGradientRamp(const Gradient& gradient, const ColorTransform& cx, std::uint32_t out[256]);

}  // namespace vorlane::swf
