// The full-HD frames the drawing benchmarks draw (and the band test compares): 200 overlapping shapes
// (rectangles and circles, opaque and translucent), the same layout with
// gradient and bitmap fills, and 24 fields of justified text.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/swf_writer.h"

namespace vorlane::testing::scenes {

namespace vt = vorlane::testing;

constexpr int kWidth = 1920, kHeight = 1080, kShapes = 200;

inline vt::Bytes OverlappingShapes() {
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

enum class Paints { kMixed, kBitmapsOnly, kLinearOnly };

// The same layout, every shape painted with a linear, radial or focal
// gradient or a smoothed, repeating bitmap (or only with bitmaps, or only
// with linear gradients).
inline vt::Bytes OverlappingPaints(Paints paints = Paints::kMixed) {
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
        if (paints == Paints::kBitmapsOnly || (paints == Paints::kMixed && i % 4 == 3)) {
            fill.bitmap = vt::BitmapFill{bitmap, vt::BitmapFill::At(x, y, 1.5), true, true};
        } else {
            vt::GradientFill g;
            g.kind = static_cast<vt::GradientFill::Kind>(paints == Paints::kLinearOnly ? 0 : i % 3);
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
inline vt::Bytes TextFields() {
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

}  // namespace vorlane::testing::scenes
