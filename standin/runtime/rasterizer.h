// Anti-aliased scanline filling into a 32-bit premultiplied-alpha buffer.
// Coverage is accumulated as signed area per cell (exact for straight lines),
// so a pixel the shape only partly covers gets partial alpha, and a pixel it
// does not touch is never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/types.h"

namespace vorlane::swf {

// Pixels as 0xAARRGGBB words (B, G, R, A in memory), premultiplied; rows may
// run bottom-up (negative stride), as in a bottom-up DIB section.
struct Canvas {
    std::uint8_t* origin = nullptr;  // first byte of row 0 (the top row); not owned
    std::ptrdiff_t strideBytes = 0;
    int width = 0, height = 0;

    std::uint32_t* Row(int y) const { return reinterpret_cast<std::uint32_t*>(origin + strideBytes * y); }
    std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
};

struct ClipRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

std::uint32_t Premultiply(Rgba c);

class Rasterizer {
public:
    enum class Quality { kLow, kHigh };

    void SetQuality(Quality q) { quality = q; }

    // Fills the area the polylines (device pixels) enclose. Together they must
    // form closed loops; each is drawn from its first point to its last without
    // closing. Overlapping loops of one direction count once.
    void FillLines(const Canvas& canvas, const ClipRect& clip, const std::vector<std::vector<Point>>& polylines,
                   Rgba color);
    // The same for closed polygons (the last point joins the first).
    void FillPolygons(const Canvas& canvas, const ClipRect& clip, std::vector<std::vector<Point>> polygons,
                      Rgba color);
    // A solid rectangle (the background).
    void FillRect(const Canvas& canvas, const ClipRect& clip, Rgba color);

private:
    void AccumulateLine(Point p0, Point p1, int width, int height);

    std::vector<float> cells;  // reused between fills
    Quality quality = Quality::kHigh;
};

// Flattens a quadratic curve into line points (excluding the start point).
void FlattenQuad(Point from, Point control, Point to, std::vector<Point>& out);

}  // namespace vorlane::swf
