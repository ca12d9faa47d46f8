// Fills other than solid colour: gradients (their end colours, midpoints and
// spread modes), bitmap fills (period, clamping, smoothing) and the bitmap
// tags that feed them, each checked by pixels against what the format says.
#include <gtest/gtest.h>

#include <cstdlib>

#include <zlib.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

void ExpectNear(std::uint32_t actual, std::uint32_t expected, int tolerance, const std::string& where) {
    for (int shift : {24, 16, 8, 0})
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
            << where << std::hex << " got 0x" << actual << " want 0x" << expected;
}

vt::GradientFill Ramp(vt::GradientFill::Kind kind, vt::Rgba from, vt::Rgba to, vt::Matrix box, int spread = 0) {
    vt::GradientFill g;
    g.kind = kind;
    g.stops = {{0, from}, {255, to}};
    g.matrix = box;
    g.spread = spread;
    return g;
}

Image RenderOne(vt::Movie& m, std::uint16_t shape, const vt::PlaceOptions& options = {}) {
    m.Place(shape, 1, options).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    EXPECT_TRUE(player);
    if (!player) return Image(1, 1);
    return RenderMovie(*player);
}

TEST(SwfPaint, LinearGradientHasItsEndColoursAndMidpoint) {
    vt::Movie m(100, 20);
    vt::Fill fill;
    fill.gradient = Ramp(vt::GradientFill::kLinear, {255, 0, 0}, {0, 0, 255}, vt::GradientFill::Box(0, 0, 100, 20));
    Image image = RenderOne(m, m.DefineShape({{vt::Path::Rect(0, 0, 100, 20), {}, {}, fill}}));
    ExpectNear(image.At(0, 10), 0xFFFF0000u, 4, "left end");
    ExpectNear(image.At(99, 10), 0xFF0000FFu, 4, "right end");
    ExpectNear(image.At(50, 10), 0xFF800080u, 4, "midpoint");
    // Constant along the other axis.
    EXPECT_EQ(image.At(30, 0), image.At(30, 19));
}

TEST(SwfPaint, GradientSpreadModesOutsideTheSquare) {
    // The square covers x 0..50; the shape runs to 100.
    struct Case {
        int spread;
        std::uint32_t at75;  // a quarter past the square's right edge
    } cases[] = {
        {0, 0xFFFFFFFFu},  // pad: the last colour
        {1, 0xFF808080u},  // reflect: back half way
        {2, 0xFF808080u},  // repeat: half way again
    };
    for (const auto& c : cases) {
        vt::Movie m(100, 10);
        vt::Fill fill;
        fill.gradient =
            Ramp(vt::GradientFill::kLinear, {0, 0, 0}, {255, 255, 255}, vt::GradientFill::Box(0, 0, 50, 10), c.spread);
        Image image = RenderOne(m, m.DefineShape({{vt::Path::Rect(0, 0, 100, 10), {}, {}, fill}}));
        ExpectNear(image.At(75, 5), c.at75, 6, "spread " + std::to_string(c.spread));
        // Just inside the square's right edge: white, whatever the mode.
        ExpectNear(image.At(49, 5), 0xFFFFFFFFu, 8, "edge, spread " + std::to_string(c.spread));
    }
    // Reflect and repeat differ just past the edge: reflect stays light, repeat starts dark again.
    vt::Movie reflect(100, 10), repeat(100, 10);
    vt::Fill a, b;
    a.gradient = Ramp(vt::GradientFill::kLinear, {0, 0, 0}, {255, 255, 255}, vt::GradientFill::Box(0, 0, 50, 10), 1);
    b.gradient = Ramp(vt::GradientFill::kLinear, {0, 0, 0}, {255, 255, 255}, vt::GradientFill::Box(0, 0, 50, 10), 2);
    Image r = RenderOne(reflect, reflect.DefineShape({{vt::Path::Rect(0, 0, 100, 10), {}, {}, a}}));
    Image p = RenderOne(repeat, repeat.DefineShape({{vt::Path::Rect(0, 0, 100, 10), {}, {}, b}}));
    EXPECT_GT(Channel(r.At(52, 5), 16), 220);
    EXPECT_LT(Channel(p.At(52, 5), 16), 30);
}

TEST(SwfPaint, RadialGradientRunsFromCentreToRim) {
    vt::Movie m(100, 100);
    vt::Fill fill;
    fill.gradient = Ramp(vt::GradientFill::kRadial, {255, 255, 0}, {0, 128, 0}, vt::GradientFill::Box(0, 0, 100, 100));
    Image image = RenderOne(m, m.DefineShape({{vt::Path::Rect(0, 0, 100, 100), {}, {}, fill}}));
    ExpectNear(image.At(50, 50), 0xFFFFFF00u, 6, "centre");
    ExpectNear(image.At(50, 25), 0xFF80C000u, 6, "half radius");
    ExpectNear(image.At(1, 1), 0xFF008000u, 2, "corner, padded");
    // Round: equal at equal distances.
    EXPECT_EQ(image.At(25, 50), image.At(50, 25));
}

TEST(SwfPaint, FocalGradientStartsAtItsFocalPoint) {
    vt::Movie m(100, 100);
    vt::Fill fill;
    vt::GradientFill g = Ramp(vt::GradientFill::kFocal, {255, 0, 0}, {0, 0, 255}, vt::GradientFill::Box(0, 0, 100, 100));
    g.focal = 0.5;  // half way to the right rim: x = 75
    fill.gradient = g;
    Image image = RenderOne(m, m.DefineShape({{vt::Path::Rect(0, 0, 100, 100), {}, {}, fill}}));
    ExpectNear(image.At(75, 50), 0xFFFF0000u, 12, "focal point");
    ExpectNear(image.At(1, 50), 0xFF0000FFu, 12, "left rim");
    // Half way from the focal point to the rim, on either side: 87.5 on the right, 37.5 on the left.
    ExpectNear(image.At(87, 50), image.At(37, 50), 14, "the ramp scales with the distance to the rim");
}

TEST(SwfPaint, FifteenStopsAndTranslucentStops) {
    vt::Movie m(150, 10);
    vt::GradientFill g;
    g.matrix = vt::GradientFill::Box(0, 0, 150, 10);
    for (int i = 0; i < 15; ++i)
        g.stops.push_back({static_cast<std::uint8_t>(i * 255 / 14),
                           i % 2 ? vt::Rgba{255, 255, 255, 255} : vt::Rgba{0, 0, 0, 128}});
    vt::Fill fill;
    fill.gradient = g;
    Image image = RenderOne(m, m.DefineShape({{vt::Path::Rect(0, 0, 150, 10), {}, {}, fill}}));
    // Stop i sits at x = 150 * i / 14; the odd ones are opaque white, the even half-transparent black.
    for (int i = 1; i < 14; ++i) {
        int x = std::clamp(150 * i / 14, 0, 149);
        std::uint32_t p = image.At(x, 5);
        if (i % 2) {
            EXPECT_GT(Channel(p, 24), 230) << "stop " << i;
        } else {
            EXPECT_NEAR(Channel(p, 24), 128, 20) << "stop " << i;
            EXPECT_LT(Channel(p, 16), 40) << "stop " << i;
        }
    }
}

std::vector<std::uint32_t> Checker(int w, int h) {
    std::vector<std::uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back((x + y) % 2 ? 0xFFFF0000u : 0xFF0000FFu);
    return px;
}

TEST(SwfPaint, RepeatingBitmapFillHasTheBitmapsPeriod) {
    vt::Movie m(40, 40);
    // A 4x2 bitmap: columns red, green, blue, white; the second row the same shifted by two.
    std::vector<std::uint32_t> px = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu,
                                     0xFF0000FFu, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u};
    auto bitmap = m.DefineBitsLossless(4, 2, px, false);
    vt::Fill fill;
    fill.bitmap = vt::BitmapFill{bitmap, vt::BitmapFill::At(0, 0, 2), true, false};
    Image image = RenderOne(m, m.DefineShape({{vt::Path::Rect(0, 0, 40, 40), {}, {}, fill}}));
    // Each bitmap pixel is 2x2; the pattern repeats every 8 pixels across and 4 down.
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3) {
            std::uint32_t expected = px[static_cast<std::size_t>((y / 2) % 2) * 4 + (x / 2) % 4];
            ASSERT_EQ(image.At(x, y), expected) << x << "," << y;
        }
}

TEST(SwfPaint, ClippedBitmapFillRepeatsItsEdgePixels) {
    vt::Movie m(40, 20);
    auto bitmap = m.DefineBitsLossless(2, 2, Checker(2, 2), false);
    vt::Fill fill;
    fill.bitmap = vt::BitmapFill{bitmap, vt::BitmapFill::At(0, 0, 5), false, false};
    Image image = RenderOne(m, m.DefineShape({{vt::Path::Rect(0, 0, 40, 20), {}, {}, fill}}));
    EXPECT_EQ(image.At(2, 2), 0xFF0000FFu);
    EXPECT_EQ(image.At(7, 2), 0xFFFF0000u);
    // Past the bitmap's right edge the last column continues.
    EXPECT_EQ(image.At(30, 2), 0xFFFF0000u);
    EXPECT_EQ(image.At(30, 7), 0xFF0000FFu);
}

TEST(SwfPaint, SmoothedBitmapBlendsNeighbours) {
    vt::Movie sharp(20, 10), smooth(20, 10);
    std::vector<std::uint32_t> px = {0xFF000000u, 0xFFFFFFFFu};
    auto a = sharp.DefineBitsLossless(2, 1, px, false);
    auto b = smooth.DefineBitsLossless(2, 1, px, false);
    vt::Fill fa, fb;
    fa.bitmap = vt::BitmapFill{a, vt::BitmapFill::At(0, 0, 10), false, false};
    fb.bitmap = vt::BitmapFill{b, vt::BitmapFill::At(0, 0, 10), false, true};
    Image s = RenderOne(sharp, sharp.DefineShape({{vt::Path::Rect(0, 0, 20, 10), {}, {}, fa}}));
    Image t = RenderOne(smooth, smooth.DefineShape({{vt::Path::Rect(0, 0, 20, 10), {}, {}, fb}}));
    EXPECT_EQ(s.At(9, 5), 0xFF000000u);
    EXPECT_EQ(s.At(10, 5), 0xFFFFFFFFu);
    // At the boundary between the two bitmap pixels the smoothed fill is grey.
    EXPECT_NEAR(Channel(t.At(10, 5), 16), 128, 20);
    EXPECT_NEAR(Channel(t.At(9, 5), 16), 128, 20);
    EXPECT_LT(Channel(t.At(2, 5), 16), 10);
}

TEST(SwfPaint, LosslessFormsAndColourTables) {
    struct Case {
        const char* name;
        bool withAlpha;
        bool palette;
        std::uint32_t expected;  // premultiplied
    } cases[] = {
        {"24-bit", false, false, 0xFF336699u},
        {"32-bit with alpha", true, false, 0x801A334Du},  // 0x336699 at half alpha, premultiplied
        {"colour-mapped", false, true, 0xFF336699u},
        {"colour-mapped with alpha", true, true, 0x801A334Du},
    };
    for (const auto& c : cases) {
        vt::Movie m(10, 10);
        std::uint16_t bitmap;
        if (c.palette) {
            // Three pixels a row: padded to four bytes; index 5 is past the two-entry table.
            std::vector<std::uint8_t> indices = {1, 0, 5, 1, 0, 5, 1, 0, 5};
            bitmap = m.DefineBitsLosslessPalette(3, 3, {{0, 0, 0, 255}, {0x33, 0x66, 0x99, c.withAlpha ? std::uint8_t{128} : std::uint8_t{255}}},
                                                 indices, c.withAlpha);
        } else {
            std::uint32_t pixel = c.withAlpha ? 0x80336699u : 0xFF336699u;
            bitmap = m.DefineBitsLossless(3, 3, std::vector<std::uint32_t>(9, pixel), c.withAlpha);
        }
        vt::Fill fill;
        fill.bitmap = vt::BitmapFill{bitmap, vt::BitmapFill::At(0, 0, 1), false, false};
        Image image = RenderOne(m, m.DefineShape({{vt::Path::Rect(0, 0, 3, 3), {}, {}, fill}}));
        ExpectNear(image.At(0, 1), c.expected, 1, c.name);
        if (c.palette) {
            EXPECT_EQ(image.At(1, 1), 0xFF000000u) << c.name;
            EXPECT_EQ(image.At(2, 1), 0u) << c.name << ": an index past the table is transparent";
        }
    }
}

std::vector<std::uint32_t> Quadrants(int size) {
    std::vector<std::uint32_t> px;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            px.push_back(x < size / 2 ? (y < size / 2 ? 0xFFFF0000u : 0xFF00FF00u) : (y < size / 2 ? 0xFF0000FFu : 0xFFFFFFFFu));
    return px;
}

// Splits a JPEG into its tables (quantisation and Huffman) and the image without them.
void SplitJpeg(const vt::Bytes& jpeg, vt::Bytes& tables, vt::Bytes& image) {
    tables = {0xFF, 0xD8};
    image = {0xFF, 0xD8};
    std::size_t i = 2;
    while (i + 4 <= jpeg.size()) {
        std::uint8_t marker = jpeg[i + 1];
        if (marker == 0xDA) break;  // start of scan: the rest is the image
        std::size_t length = (static_cast<std::size_t>(jpeg[i + 2]) << 8) | jpeg[i + 3];
        vt::Bytes& to = (marker == 0xDB || marker == 0xC4) ? tables : image;
        to.insert(to.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.begin() + static_cast<std::ptrdiff_t>(i + 2 + length));
        i += 2 + length;
    }
    image.insert(image.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
    tables.push_back(0xFF);
    tables.push_back(0xD9);
}

TEST(SwfPaint, JpegBitmapTagsDecode) {
    const vt::Bytes jpeg = vt::EncodeJpeg(16, 16, Quadrants(16), 95);
    ASSERT_GT(jpeg.size(), 100u);
    vt::Bytes tables, image;
    SplitJpeg(jpeg, tables, image);
    // Older tools wrote a stray end/start pair before the stream.
    vt::Bytes strayed = {0xFF, 0xD9, 0xFF, 0xD8};
    strayed.insert(strayed.end(), jpeg.begin(), jpeg.end());
    struct Case {
        const char* name;
        int form;  // 2 JPEG2, 3 JPEG3 with alpha, 1 DefineBits with tables, 4 JPEG2 with stray markers
    } cases[] = {{"DefineBitsJPEG2", 2}, {"DefineBitsJPEG3", 3}, {"DefineBits + JPEGTables", 1}, {"stray markers", 4}};
    for (const auto& c : cases) {
        vt::Movie m(16, 16);
        std::uint16_t bitmap = c.form == 2   ? m.DefineBitsJpeg2(jpeg)
                               : c.form == 4 ? m.DefineBitsJpeg2(strayed)
                               : c.form == 1 ? m.DefineBitsWithTables(tables, image)
                                             : m.DefineBitsJpeg3(jpeg, std::vector<std::uint8_t>(256, 128));
        vt::Fill fill;
        fill.bitmap = vt::BitmapFill{bitmap, vt::BitmapFill::At(0, 0, 1), false, false};
        Image out = RenderOne(m, m.DefineShape({{vt::Path::Rect(0, 0, 16, 16), {}, {}, fill}}));
        const int alpha = c.form == 3 ? 128 : 255;
        auto scaled = [&](std::uint32_t rgb) {
            auto ch = [&](int shift) { return ((((rgb >> shift) & 0xFF) * alpha + 127) / 255) << shift; };
            return (static_cast<std::uint32_t>(alpha) << 24) | ch(16) | ch(8) | ch(0);
        };
        ExpectNear(out.At(3, 3), scaled(0xFF0000), 12, c.name);
        ExpectNear(out.At(3, 12), scaled(0x00FF00), 12, c.name);
        ExpectNear(out.At(12, 3), scaled(0x0000FF), 12, c.name);
        ExpectNear(out.At(12, 12), scaled(0xFFFFFF), 12, c.name);
    }
}

TEST(SwfPaint, DamagedBitmapsAreSkippedAndTheRestDraws) {
    const vt::Bytes jpeg = vt::EncodeJpeg(16, 16, Quadrants(16), 90);
    vt::Bytes truncated(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 3));
    vt::Bytes lyingSize = jpeg;
    // The frame header's height and width (after FF C0, length, precision) made huge.
    for (std::size_t i = 0; i + 8 < lyingSize.size(); ++i)
        if (lyingSize[i] == 0xFF && lyingSize[i + 1] == 0xC0) {
            lyingSize[i + 5] = lyingSize[i + 6] = lyingSize[i + 7] = lyingSize[i + 8] = 0xFF;
            break;
        }
    // A Huffman table whose symbol counts add up past 256 (the image library would write past its table).
    vt::Bytes hugeTable = jpeg;
    for (std::size_t i = 0; i + 21 < hugeTable.size(); ++i)
        if (hugeTable[i] == 0xFF && hugeTable[i + 1] == 0xC4) {
            for (std::size_t k = 0; k < 16; ++k) hugeTable[i + 5 + k] = 0x11;
            break;
        }
    // The same kind of table after the image data, where the decoder reads tables between scans.
    vt::Bytes lateTable(jpeg.begin(), jpeg.end() - 2);
    lateTable.insert(lateTable.end(), {0xFF, 0xC4, 0x00, 0x13, 0x00});
    for (int k = 0; k < 16; ++k) lateTable.push_back(0x11);
    lateTable.insert(lateTable.end(), {0xFF, 0xD9});
    // The image without its tables: the scan names Huffman tables nobody defined.
    vt::Bytes tables, untabled;
    SplitJpeg(jpeg, tables, untabled);
    struct Case {
        const char* name;
        std::uint16_t code;
        vt::Bytes body;
    } cases[] = {
        {"truncated JPEG", 21, truncated},
        {"JPEG scan using tables never defined", 21, untabled},
        {"JPEG Huffman table with more than 256 symbols after the scan", 21, lateTable},
        {"JPEG Huffman table with more than 256 symbols", 21, hugeTable},
        {"JPEG lying about its size", 21, lyingSize},
        {"JPEG3 alpha offset past the end", 35, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xD8}},
        {"lossless declared 1000x1000 with 10 bytes", 20, {5, 0xE8, 0x03, 0xE8, 0x03, 0x78, 0x9C, 0x63, 0x00, 0x00}},
        {"lossless of an unknown format", 20, {9, 2, 0, 2, 0, 0x78, 0x9C}},
        {"lossless with no data", 36, {5, 2, 0}},
    };
    for (const auto& c : cases) {
        vt::Movie m(20, 20);
        auto bad = m.DefineRaw(c.code, c.body);
        vt::Fill fill;
        fill.bitmap = vt::BitmapFill{bad, vt::BitmapFill::At(0, 0, 1), true, false};
        auto badShape = m.DefineShape({{vt::Path::Rect(0, 0, 10, 10), {}, {}, fill}});
        auto good = m.DefineRect(10, 10, 10, 10, {255, 0, 0});
        m.Place(badShape, 1).Place(good, 2).ShowFrame();
        auto player = LoadPlayer(m, nullptr);
        ASSERT_TRUE(player) << c.name;
        Image image = RenderMovie(*player);
        EXPECT_EQ(image.At(15, 15), 0xFFFF0000u) << c.name;
    }
}

TEST(SwfPaint, TruncatedLosslessDataDrawsAsFarAsItGoes) {
    // 10x10 green pixels, stored uncompressed inside the zlib stream, cut after about four rows.
    vt::Bytes raw;
    for (int i = 0; i < 100; ++i) raw.insert(raw.end(), {0, 0, 255, 0});
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    vt::Bytes packed(size);
    ASSERT_EQ(compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 0), Z_OK);
    packed.resize(2 + 5 + 4 * 40 + 8);  // zlib header, stored-block header, four rows and a little
    vt::Bytes body = {5, 10, 0, 10, 0};
    body.insert(body.end(), packed.begin(), packed.end());
    vt::Movie m(10, 10);
    auto bitmap = m.DefineRaw(20, body);
    vt::Fill fill;
    fill.bitmap = vt::BitmapFill{bitmap, vt::BitmapFill::At(0, 0, 1), false, false};
    Image image = RenderOne(m, m.DefineShape({{vt::Path::Rect(0, 0, 10, 10), {}, {}, fill}}));
    EXPECT_EQ(image.At(5, 1), 0xFF00FF00u);
    EXPECT_EQ(image.At(5, 3), 0xFF00FF00u);
    // Pixels the data does not reach are transparent.
    EXPECT_EQ(image.At(5, 8), 0u);
}

}  // namespace
