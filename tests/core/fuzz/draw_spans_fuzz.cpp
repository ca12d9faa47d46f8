// The rasteriser and span shading on arbitrary paints and outlines: any
// matrix (zero, inverted, huge, not a number), bitmaps from one pixel up,
// every spread, repeat and smoothing, focal points on and off the rim,
// coordinates up to the floating-point limits, any clip. Nothing may read
// outside the bitmap, the ramp or the canvas.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/draw/rasterizer.h"

using namespace vorlane::swf;

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t Byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    // Mostly ordinary values, sometimes the edges of double.
    double Number() {
        const std::uint8_t kind = Byte();
        if (kind < 200) return (static_cast<std::int8_t>(Byte()) * 256 + Byte()) / (1.0 + (kind % 16) * 37);
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const std::uint8_t flags = in.Byte();
    Paint paint;
    paint.kind = static_cast<Paint::Kind>(flags % 5);
    paint.spread = (flags >> 3) % 3;
    paint.repeat = flags & 0x20;
    paint.smooth = flags & 0x40;
    paint.color = Rgba{in.Byte(), in.Byte(), in.Byte(), in.Byte()};
    paint.toPaint = Matrix{in.Number(), in.Number(), in.Number(), in.Number(), in.Number(), in.Number()};
    paint.focal = in.Number();
    std::vector<std::uint32_t> ramp(256);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010101u);
    paint.ramp = ramp.data();
    const int w = 1 + in.Byte() % 9, h = 1 + in.Byte() % 9;
    std::vector<std::uint32_t> bitmap(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = 0x80000000u | static_cast<std::uint32_t>(i);
    paint.pixels = bitmap.data();
    paint.bitmapWidth = w;
    paint.bitmapHeight = h;
    ColorTransform cx;
    if (flags & 0x80) paint.transform = &cx;

    constexpr int kWidth = 48, kHeight = 40;
    std::vector<std::uint32_t> pixels(kWidth * kHeight, 0x40404040u);
    const Canvas canvas{reinterpret_cast<std::uint8_t*>(pixels.data()), kWidth * 4, kWidth, kHeight};
    const ClipRect clip{static_cast<std::int8_t>(in.Byte()), static_cast<std::int8_t>(in.Byte()),
                        static_cast<std::int8_t>(in.Byte()), static_cast<std::int8_t>(in.Byte())};
    std::vector<std::vector<Point>> lines(1);
    while (in.size && lines.back().size() < 64) lines.back().push_back(Point{in.Number(), in.Number()});
    if (!lines.back().empty()) lines.back().push_back(lines.back().front());

    Rasterizer rasterizer;
    const std::uint8_t how = flags;
    rasterizer.SetQuality(how & 1 ? Rasterizer::Quality::kLow : Rasterizer::Quality::kHigh);
    rasterizer.Fill(canvas, clip, lines, paint, how & 4 ? FillRule::kEvenOdd : FillRule::kNonZero,
                    how & 0x10 ? Compositing::kAdd : Compositing::kOver);
    // A whole canvas-wide span too, as big fills shade them.
    std::vector<std::uint32_t> span(kWidth * 4);
    ShadeSpan(paint, -kWidth, static_cast<std::int8_t>(flags), static_cast<int>(span.size()), span.data());
    return 0;
}
