// Drawing a full-HD frame of 200 overlapping shapes (rectangles and circles,
// opaque and translucent), the same frame with gradient and bitmap fills,
// a frame of wrapped text fields in an embedded font, a frame of 40 clips
// blurred, glowing, shadowed and blended, against a plain copy of the same
// frame buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "support/swf_writer.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kShapes = 200;

vt::Bytes OverlappingShapes() {
    std::mt19937 random(7);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    vt::Movie m(kWidth, kHeight);
    std::vector<std::uint16_t> ids;
    for (int i = 0; i < kShapes; ++i) {
        vt::Rgba color{static_cast<std::uint8_t>(between(0, 255)), static_cast<std::uint8_t>(between(0, 255)),
                       static_cast<std::uint8_t>(between(0, 255)),
                       static_cast<std::uint8_t>(i % 3 == 0 ? 255 : between(40, 220))};
        int size = between(80, 500);
        int x = between(-100, kWidth - 100), y = between(-100, kHeight - 100);
        ids.push_back(i % 2 ? m.DefineCircle(x + size / 2.0, y + size / 2.0, size / 2.0, color)
                            : m.DefineRect(x, y, size, size * 0.7, color));
    }
    for (int i = 0; i < kShapes; ++i) m.Place(ids[static_cast<std::size_t>(i)], static_cast<std::uint16_t>(i + 1));
    m.ShowFrame();
    return m.Build(true);
}

// The same layout, every shape painted with a linear, radial or focal
// gradient or a smoothed, repeating bitmap.
vt::Bytes OverlappingPaints() {
    std::mt19937 random(7);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto colour = [&](std::uint8_t alpha) {
        return vt::Rgba{static_cast<std::uint8_t>(between(0, 255)), static_cast<std::uint8_t>(between(0, 255)),
                        static_cast<std::uint8_t>(between(0, 255)), alpha};
    };
    vt::Movie m(kWidth, kHeight);
    std::vector<std::uint32_t> texels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) texels.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 4 << 16 | y * 4 << 8 | (x ^ y) * 4));
    const std::uint16_t bitmap = m.DefineBitsLossless(64, 64, texels, false);
    std::vector<std::uint16_t> ids;
    for (int i = 0; i < kShapes; ++i) {
        int size = between(80, 500);
        int x = between(-100, kWidth - 100), y = between(-100, kHeight - 100);
        vt::Fill fill;
        if (i % 4 == 3) {
            fill.bitmap = vt::BitmapFill{bitmap, vt::BitmapFill::At(x, y, 1.5), true, true};
        } else {
            vt::GradientFill g;
            g.kind = static_cast<vt::GradientFill::Kind>(i % 3);
            g.stops = {{0, colour(255)}, {128, colour(static_cast<std::uint8_t>(between(40, 255)))}, {255, colour(255)}};
            g.matrix = vt::GradientFill::Box(x, y, size, size);
            g.focal = 0.4;
            fill.gradient = g;
        }
        vt::Path path = i % 2 ? vt::Path::Circle(x + size / 2.0, y + size / 2.0, size / 2.0) : vt::Path::Rect(x, y, size, size * 0.7);
        ids.push_back(m.DefineShape({{path, {}, {}, fill}}));
    }
    for (int i = 0; i < kShapes; ++i) m.Place(ids[static_cast<std::size_t>(i)], static_cast<std::uint16_t>(i + 1));
    m.ShowFrame();
    return m.Build(true);
}

// 24 fields of 12-pixel text, wrapped and justified, about 20 lines of 600 characters each: square, round and
// bar glyphs in the font's 1024 units, with kerning pairs, after 200 glyphs the text does not use (a font of
// the size movies embed).
vt::Bytes TextFields() {
    vt::Movie m(kWidth, kHeight);
    const double em = 1024;
    std::vector<vt::GlyphOutline> glyphs;
    for (std::uint16_t code = 0x100; code < 0x100 + 200; ++code) glyphs.push_back({code, vt::Path::Rect(0, -700, 500, 700), 580});
    glyphs.push_back({'a', vt::Path::Rect(40, -700, 500, 700), 580});
    glyphs.push_back({'o', vt::Path::Circle(300, -350, 280), 620});
    glyphs.push_back({'l', vt::Path::Rect(60, -760, 120, 760), 240});
    glyphs.push_back({' ', vt::Path{}, em / 3});
    const std::uint16_t font = m.DefineFont("Bench", glyphs, em * 0.8, em * 0.2, false, {{'a', 'o', -60}, {'o', 'l', 40}});
    std::string text;
    for (int i = 0; text.size() < 600; ++i) text += std::string("aol ao lla oo ").substr(static_cast<std::size_t>(i % 5), 9) + " ";
    for (int i = 0; i < 24; ++i) {
        vt::EditText field{.x = 10.0 + (i % 6) * 318, .y = 10.0 + (i / 6) * 265, .width = 300, .height = 255,
                           .variable = "", .text = text, .color = {20, 20, 60}, .fontHeight = 12};
        field.fontId = font;
        field.useOutlines = field.wordWrap = field.multiline = true;
        field.align = 3;
        m.Place(m.DefineEditText(field), static_cast<std::uint16_t>(i + 1));
    }
    m.ShowFrame();
    return m.Build();
}

// PlaceObject3 filter records.
void PutFixed(vt::Bytes& out, double v) {
    const auto n = static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 65536));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

void PutBlur(vt::Bytes& out, double blur, int passes) {
    out.push_back(1);
    PutFixed(out, blur);
    PutFixed(out, blur);
    out.push_back(static_cast<std::uint8_t>(passes << 3));
}

void PutGlow(vt::Bytes& out, vt::Rgba colour, double blur, int passes) {
    out.insert(out.end(), {2, colour.r, colour.g, colour.b, colour.a});
    PutFixed(out, blur);
    PutFixed(out, blur);
    out.insert(out.end(), {0, 2, static_cast<std::uint8_t>(0x20 | passes)});  // strength 2, with the source
}

void PutDropShadow(vt::Bytes& out, double blur, double distance, int passes) {
    out.insert(out.end(), {0, 0, 0, 0, 160});
    PutFixed(out, blur);
    PutFixed(out, blur);
    PutFixed(out, 0.785398);
    PutFixed(out, distance);
    out.insert(out.end(), {0, 1, static_cast<std::uint8_t>(0x20 | passes)});
}

// 40 clips of a circle and a rectangle, each blurred (3 passes), glowing or shadowed, and laid on the
// others by multiply, screen, add or layer.
vt::Bytes FilteredClips() {
    std::mt19937 random(11);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    vt::Movie m(kWidth, kHeight, 12, 8);
    m.Place(m.DefineRect(0, 0, kWidth, kHeight, {200, 210, 220, 255}), 1);
    for (int i = 0; i < 40; ++i) {
        const int size = between(120, 320), x = between(0, kWidth - size), y = between(0, kHeight - size);
        const vt::Rgba colour{static_cast<std::uint8_t>(between(0, 255)), static_cast<std::uint8_t>(between(0, 255)),
                              static_cast<std::uint8_t>(between(0, 255)), 255};
        vt::Sprite clip;
        clip.Place(m.DefineCircle(x + size / 2.0, y + size / 2.0, size / 2.0, colour), 1);
        clip.Place(m.DefineRect(x + size / 4.0, y + size / 4.0, size / 2.0, size / 2.0, {255, 255, 255, 200}), 2);
        clip.ShowFrame();
        vt::PlaceOptions o;
        o.filters = {2};
        PutBlur(o.filters, 6, 3);
        if (i % 2) {
            PutGlow(o.filters, {255, 200, 0, 255}, 12, 2);
        } else {
            PutDropShadow(o.filters, 10, 8, 2);
        }
        const std::uint8_t modes[] = {3, 4, 8, 2};
        o.blendMode = modes[i % 4];
        m.Place(m.DefineSprite(clip), static_cast<std::uint16_t>(i + 2), o);
    }
    m.ShowFrame();
    return m.Build(true);
}

void RenderFrameOf(benchmark::State& state, const vt::Bytes& movie) {
    Player player;
    if (!player.Load(movie)) {
        state.SkipWithError("movie did not load");
        return;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0);
    Canvas canvas{reinterpret_cast<std::uint8_t*>(pixels.data()), kWidth * 4, kWidth, kHeight};
    for (auto _ : state) {
        player.Render(canvas, {0, 0, kWidth, kHeight}, false);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderFrame(benchmark::State& state) { RenderFrameOf(state, OverlappingShapes()); }
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_RenderGradientAndBitmapFrame(benchmark::State& state) { RenderFrameOf(state, OverlappingPaints()); }
BENCHMARK(BM_RenderGradientAndBitmapFrame)->Unit(benchmark::kMillisecond);

void BM_RenderTextFieldsFrame(benchmark::State& state) { RenderFrameOf(state, TextFields()); }
BENCHMARK(BM_RenderTextFieldsFrame)->Unit(benchmark::kMillisecond);

void BM_RenderFilteredAndBlendedFrame(benchmark::State& state) { RenderFrameOf(state, FilteredClips()); }
BENCHMARK(BM_RenderFilteredAndBlendedFrame)->Unit(benchmark::kMillisecond);

void BM_PlainCopyOfTheFrame(benchmark::State& state) {
    std::vector<std::uint32_t> from(static_cast<std::size_t>(kWidth) * kHeight, 0x80402010u);
    std::vector<std::uint32_t> to(from.size(), 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCopyOfTheFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
