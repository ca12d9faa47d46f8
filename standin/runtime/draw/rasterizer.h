// Scanline filling into a 32-bit premultiplied-alpha buffer. Anti-aliased
// (medium quality and up), coverage is accumulated as signed area per cell
// (exact for straight lines), so a pixel the shape only partly covers gets
// partial alpha, and a pixel it does not touch is never written. At low
// quality a pixel is wholly in or out: in when its centre is (edges through a
// centre count on their right and lower side). Pixel (x, y) covers
// [x, x+1) x [y, y+1); paints are sampled at pixel centres.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/types.h"

namespace vorlane::swf {

class BandPool;

// Pixels as 0xAARRGGBB words (B, G, R, A in memory), premultiplied; rows may
// run bottom-up (negative stride), as in a bottom-up DIB section. A canvas may
// stand for part of the device: its first pixel is device pixel (left, top).
struct Canvas {
    std::uint8_t* origin = nullptr;  // first byte of row 0 (the top row); not owned
    std::ptrdiff_t strideBytes = 0;
    int width = 0, height = 0;
    int left = 0, top = 0;

    std::uint32_t* Row(int y) const { return reinterpret_cast<std::uint32_t*>(origin + strideBytes * y); }
    std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
    // Device coordinates.
    std::uint32_t* At(int x, int y) const { return Row(y - top) + (x - left); }
};

struct ClipRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

std::uint32_t Premultiply(Rgba c);

// What a fill is painted with, in device terms.
struct Paint {
    enum class Kind { kSolid, kLinear, kRadial, kFocal, kBitmap } kind = Kind::kSolid;
    Rgba color;     // kSolid
    Matrix toPaint;  // device pixels to the gradient square (-16384..16384) or to bitmap pixels
    // Gradients: 256 premultiplied colours along the ramp; not owned.
    const std::uint32_t* ramp = nullptr;
    int spread = 0;  // 0 pad, 1 reflect, 2 repeat
    double focal = 0;
    // Bitmaps: premultiplied pixels, top row first; not owned.
    const std::uint32_t* pixels = nullptr;
    int bitmapWidth = 0, bitmapHeight = 0;
    bool repeat = true, smooth = true;
    const ColorTransform* transform = nullptr;  // applied to bitmap pixels; null for none; not owned
};

enum class FillRule { kNonZero, kEvenOdd };

// kOver is source-over; kAdd sums (saturating), for the fills of one shape,
// which never overlap: a pixel split between two of them along a shared edge
// then ends up exactly covered, with no seam.
enum class Compositing { kOver, kAdd };

// Sees every fill as it is drawn on the thread that set it, before any pixel changes (a benchmark
// replays a frame's fills through another library with it); not owned.
struct FillObserver {
    virtual ~FillObserver() = default;
    virtual void Filled(const Canvas& canvas, const ClipRect& clip, const std::vector<std::vector<Point>>& polylines,
                        const Paint& paint, FillRule rule, Compositing mode) = 0;
};
FillObserver*& ThreadFillObserver();

class Rasterizer {
public:
    // The player's qualities: low draws without anti-aliasing or bitmap smoothing, medium anti-aliases
    // but does not smooth bitmaps, high and best do both.
    enum class Quality { kLow, kMedium, kHigh, kBest };
    static bool AntiAliases(Quality q) { return q != Quality::kLow; }
    static bool SmoothsBitmaps(Quality q) { return q == Quality::kHigh || q == Quality::kBest; }

    void SetQuality(Quality q) { quality = q; }
    // Threads to scan big fills on, in bands of rows (the same pixels as one thread); null for none. Not owned.
    void SetBandPool(BandPool* pool) { bands_ = pool; }
    Quality GetQuality() const { return quality; }

    // Fills the area the polylines (device pixels) enclose. Together they must
    // form closed loops; each is drawn from its first point to its last without
    // closing. With the non-zero rule overlapping loops of one direction count once.
    void Fill(const Canvas& canvas, const ClipRect& clip, const std::vector<std::vector<Point>>& polylines,
              const Paint& paint, FillRule rule = FillRule::kNonZero, Compositing mode = Compositing::kOver);
    void FillLines(const Canvas& canvas, const ClipRect& clip, const std::vector<std::vector<Point>>& polylines,
                   Rgba color);
    // The same for closed polygons (the last point joins the first).
    void FillPolygons(const Canvas& canvas, const ClipRect& clip, std::vector<std::vector<Point>> polygons,
                      Rgba color);
    // A solid rectangle (the background).
    void FillRect(const Canvas& canvas, const ClipRect& clip, Rgba color);

private:
    static constexpr int kMinBandRows = 16;
    static constexpr long long kMinBandWork = 262144;  // pixels, shaded ones counted eight times
    struct Rows {
        const Canvas& canvas;
        const Paint& paint;
        FillRule rule;
        Compositing mode;
        int left, top, width;
    };
    // Turns the cells of rows firstRow..endRow-1 (from the fill's top) into pixels, clearing them.
    void ScanRows(const Rows& rows, int firstRow, int endRow, std::vector<std::uint32_t>& shaded);
    void AccumulateLine(Point p0, Point p1, int width, int height);
    // Low quality: +-1 in the cell of the first pixel whose centre lies right of where the edge
    // crosses each row's centre line.
    void AccumulateSampled(Point p0, Point p1, int width, int height);

    std::vector<float> cells;           // reused between fills
    std::vector<std::uint32_t> shaded;  // one span's paint colours
    Quality quality = Quality::kHigh;
    BandPool* bands_ = nullptr;
};

// Paint colours for count pixels from device pixel (x, y) rightwards.
void ShadeSpan(const Paint& paint, int x, int y, int count, std::uint32_t* out);

// Source-over of premultiplied src onto dst, with coverage 0..256.
std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t src, std::uint32_t coverage);
// dst + src * coverage, each channel saturating.
std::uint32_t AddPixel(std::uint32_t dst, std::uint32_t src, std::uint32_t coverage);
// The same for count pixels, with one coverage for them all: BlendPixel and AddPixel of each, vectorised.
void BlendSpan(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t coverage);
void AddSpan(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t coverage);
void AddColorRun(std::uint32_t* dst, int count, std::uint32_t src, std::uint32_t coverage);

// Flattens a quadratic curve into line points (excluding the start point).
void FlattenQuad(Point from, Point control, Point to, std::vector<Point>& out);

}  // namespace vorlane::swf
