// What Flash 8 movies draw: the qualities' coverage rules, the filters and the
// blend modes, each checked by pixels against the formulas they are defined
// by, and PlaceObject3's filter list and blend mode on the display list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/swf/swf_test_host.h"
#include "runtime/draw/blend.h"
#include "runtime/draw/filters.h"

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

std::vector<std::vector<Point>> Rect(double x0, double y0, double x1, double y1) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}};
}

Image FillWith(Rasterizer::Quality quality, const std::vector<std::vector<Point>>& polygons, int w = 8, int h = 8) {
    Image image(w, h);
    Rasterizer r;
    r.SetQuality(quality);
    Paint paint;
    paint.color = {255, 255, 255, 255};
    r.Fill(image.AsCanvas(), {0, 0, w, h}, polygons, paint);
    return image;
}

// ---- Qualities ----

TEST(SwfQuality, LowCoversAPixelWhenItsCentreIsInside) {
    struct Case {
        double x0, x1;
        int first, last;  // the columns covered
    } cases[] = {
        {0.4, 2.6, 0, 2},  // centres 0.5 .. 2.5 inside
        {0.6, 2.4, 1, 1},  // only 1.5
        {0.5, 2.5, 0, 1},  // an edge through a centre counts on its right side
        {1.0, 4.0, 1, 3},
        {1.2, 1.4, -1, -1},  // no centre inside: nothing
    };
    for (const Case& c : cases) {
        Image image = FillWith(Rasterizer::Quality::kLow, Rect(c.x0, 0, c.x1, 8));
        for (int x = 0; x < image.width; ++x) {
            const bool in = c.first >= 0 && x >= c.first && x <= c.last;
            EXPECT_EQ(Image::Alpha(image.At(x, 4)), in ? 255 : 0) << c.x0 << ".." << c.x1 << " column " << x;
        }
    }
}

TEST(SwfQuality, LowHasNoPartialPixelsAndTheOthersDo) {
    const std::vector<std::vector<Point>> triangle{{{0.3, 0.2}, {7.7, 1.9}, {2.2, 7.6}, {0.3, 0.2}}};
    struct Case {
        Rasterizer::Quality quality;
        bool partial;
    } cases[] = {{Rasterizer::Quality::kLow, false},
                 {Rasterizer::Quality::kMedium, true},
                 {Rasterizer::Quality::kHigh, true},
                 {Rasterizer::Quality::kBest, true}};
    for (const Case& c : cases) {
        Image image = FillWith(c.quality, triangle);
        int partial = 0, full = 0;
        for (std::uint32_t p : image.pixels) {
            partial += (p >> 24) != 0 && (p >> 24) != 255;
            full += (p >> 24) == 255;
        }
        EXPECT_EQ(partial > 0, c.partial) << static_cast<int>(c.quality);
        EXPECT_GT(full, 5) << static_cast<int>(c.quality);
    }
}

TEST(SwfQuality, OnlyHighAndBestSmoothBitmaps) {
    EXPECT_FALSE(Rasterizer::SmoothsBitmaps(Rasterizer::Quality::kLow));
    EXPECT_FALSE(Rasterizer::SmoothsBitmaps(Rasterizer::Quality::kMedium));
    EXPECT_TRUE(Rasterizer::SmoothsBitmaps(Rasterizer::Quality::kHigh));
    EXPECT_TRUE(Rasterizer::SmoothsBitmaps(Rasterizer::Quality::kBest));
    EXPECT_FALSE(Rasterizer::AntiAliases(Rasterizer::Quality::kLow));
    EXPECT_TRUE(Rasterizer::AntiAliases(Rasterizer::Quality::kMedium));
}

// ---- Blurs ----

// One opaque white pixel in the middle of a transparent image.
PixelImage Impulse(int size) {
    PixelImage image(size, size);
    image.Row(size / 2)[size / 2] = 0xFFFFFFFFu;
    return image;
}

TEST(SwfFilters, OneBoxPassSpreadsAPixelEvenlyOverItsWidth) {
    struct Case {
        double blur;
        int width;  // pixels the box averages
    } cases[] = {{1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {9, 9}, {10, 9}, {20, 19}};
    for (const Case& c : cases) {
        PixelImage image = Impulse(41);
        BoxBlur(image, c.blur, 1, 1);
        const int centre = 20, reach = c.width / 2;
        const int expected = static_cast<int>(std::lround(255.0 / c.width));
        for (int x = 0; x < 41; ++x) {
            const int a = Channel(image.At(x, centre), 24);
            if (std::abs(x - centre) <= reach) {
                EXPECT_NEAR(a, expected, 1) << "blur " << c.blur << " x " << x;
            } else {
                EXPECT_EQ(a, 0) << "blur " << c.blur << " x " << x;
            }
        }
        EXPECT_EQ(Channel(image.At(centre, centre - 1), 24), 0) << "blurX leaves rows alone";
    }
}

TEST(SwfFilters, PassesRepeatTheBox) {
    // Two passes of a 3-wide box: weights 1 2 3 2 1 over 9.
    PixelImage image = Impulse(21);
    BoxBlur(image, 3, 1, 2);
    const int weights[] = {1, 2, 3, 2, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(Channel(image.At(8 + i, 10), 24), std::lround(255.0 * weights[i] / 9), 1) << i;
    EXPECT_EQ(Channel(image.At(7, 10), 24), 0);
    EXPECT_EQ(Channel(image.At(13, 10), 24), 0);
}

TEST(SwfFilters, MarginsGrowByWhatTheFilterDrawsOutside) {
    Filter blur;
    blur.kind = Filter::kBlur;
    blur.blurX = 10;  // a box of 9: 4 each side
    blur.blurY = 5;   // 2 each side
    blur.passes = 2;
    FilterMargins m = MarginsOf(blur, 1, 1);
    EXPECT_EQ(m.left, 8);
    EXPECT_EQ(m.right, 8);
    EXPECT_EQ(m.top, 4);
    // The stage's scale grows it too.
    EXPECT_EQ(MarginsOf(blur, 2, 2).left, 2 * 9);
    Filter shadow;
    shadow.kind = Filter::kDropShadow;
    shadow.blurX = shadow.blurY = 1;
    shadow.angle = 0;
    shadow.distance = 6;
    m = MarginsOf(shadow, 1, 1);
    EXPECT_EQ(m.right, 6);
    EXPECT_EQ(m.left, 0);
    shadow.inner = true;
    m = MarginsOf(shadow, 1, 1);
    EXPECT_EQ(m.right, 0);
    Filter matrix;
    matrix.kind = Filter::kColorMatrix;
    EXPECT_EQ(MarginsOf(matrix, 1, 1).left, 0);
}

// ---- The shadow family ----

// An opaque square of colour from (4, 4) to (12, 12) in a 16 x 16 image.
PixelImage Square(std::uint32_t colour = 0xFFFF0000u) {
    PixelImage image(16, 16);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) image.Row(y)[x] = colour;
    return image;
}

TEST(SwfFilters, GlowSurroundsTheSourceInnerFillsItKnockoutRemovesIt) {
    Filter glow;
    glow.kind = Filter::kGlow;
    glow.color = {0, 0, 255, 255};
    glow.blurX = glow.blurY = 3;  // a 3-wide box
    glow.passes = 1;
    glow.strength = 1;
    struct Case {
        bool inner, knockout;
        std::uint32_t inside, outside;  // at (8, 8) and at (3, 8), one pixel left of the square
    } cases[] = {
        // Outside: a third of the box in x and all of it in y sees the square (premultiplied blue).
        {false, false, 0xFFFF0000u, 0x55000055u},
        {false, true, 0x00000000u, 0x55000055u},
        // Inner: the centre sees only the square, so no glow; the source shows.
        {true, false, 0xFFFF0000u, 0x00000000u},
        {true, true, 0x00000000u, 0x00000000u},
    };
    for (const Case& c : cases) {
        glow.inner = c.inner;
        glow.knockout = c.knockout;
        PixelImage image = Square();
        ApplyFilter(glow, image, 1, 1);
        ExpectNear(image.At(8, 8), c.inside, 1, std::string("inside, inner ") + (c.inner ? "1" : "0") + " knockout " + (c.knockout ? "1" : "0"));
        ExpectNear(image.At(3, 8), c.outside, 1, std::string("outside, inner ") + (c.inner ? "1" : "0") + " knockout " + (c.knockout ? "1" : "0"));
    }
    // An inner glow at the square's edge: two thirds of the box see the square, a third the outside.
    glow.inner = true;
    glow.knockout = false;
    PixelImage image = Square();
    ApplyFilter(glow, image, 1, 1);
    ExpectNear(image.At(4, 8), BlendPixel(0xFFFF0000u, 0x55000055u, 256), 1, "inner edge");
}

TEST(SwfFilters, StrengthMultipliesTheGlowsAlphaAndIsClamped) {
    Filter glow;
    glow.kind = Filter::kGlow;
    glow.color = {0, 255, 0, 128};
    glow.blurX = glow.blurY = 3;
    glow.passes = 1;
    struct Case {
        double strength;
        int alpha;  // one pixel outside: 1/3 * strength (at most 1), times the colour's alpha
    } cases[] = {{1, 43}, {2, 85}, {3, 128}, {10, 128}, {0, 0}};
    for (const Case& c : cases) {
        glow.strength = c.strength;
        PixelImage image = Square();
        ApplyFilter(glow, image, 1, 1);
        EXPECT_NEAR(Channel(image.At(3, 8), 24), c.alpha, 1) << c.strength;
    }
}

TEST(SwfFilters, DropShadowIsCastByAngleAndDistance) {
    Filter shadow;
    shadow.kind = Filter::kDropShadow;
    shadow.color = {0, 0, 0, 255};
    shadow.blurX = shadow.blurY = 0;
    shadow.passes = 1;
    struct Case {
        double angle;
        int x, y;  // a pixel in the shadow, outside the square
    } cases[] = {{0, 13, 8}, {M_PI / 2, 8, 13}, {M_PI, 2, 8}, {3 * M_PI / 2, 8, 2}};
    for (const Case& c : cases) {
        shadow.angle = c.angle;
        shadow.distance = 2;
        PixelImage image = Square();
        ApplyFilter(shadow, image, 1, 1);
        EXPECT_EQ(image.At(c.x, c.y), 0xFF000000u) << c.angle;
        EXPECT_EQ(image.At(8, 8), 0xFFFF0000u) << "the source stays on top";
        // The side away from the light has no shadow.
        EXPECT_EQ(image.At(15 - c.x, 15 - c.y), 0u) << c.angle;
    }
    // Hidden object: the shadow alone, under where the source was.
    shadow.angle = 0;
    shadow.compositeSource = false;
    PixelImage image = Square();
    ApplyFilter(shadow, image, 1, 1);
    EXPECT_EQ(image.At(8, 8), 0xFF000000u);
    EXPECT_EQ(image.At(4, 8), 0u);
}

TEST(SwfFilters, BevelLightsTheSideTowardsTheLight) {
    Filter bevel;
    bevel.kind = Filter::kBevel;
    bevel.highlight = {255, 255, 255, 255};
    bevel.color = {0, 0, 0, 255};
    bevel.blurX = bevel.blurY = 0;
    bevel.angle = 0;  // the light falls from the left: the left edge is lit, the right one shaded
    bevel.distance = 1;
    bevel.passes = 1;
    bevel.inner = true;
    PixelImage image = Square(0xFF808080u);
    ApplyFilter(bevel, image, 1, 1);
    EXPECT_EQ(image.At(4, 8), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(11, 8), 0xFF000000u);
    EXPECT_EQ(image.At(8, 8), 0xFF808080u) << "flat inside";
    EXPECT_EQ(image.At(3, 8), 0u) << "an inner bevel stays inside";
}

TEST(SwfFilters, GradientGlowTakesItsColourFromTheRamp) {
    Filter glow;
    glow.kind = Filter::kGradientGlow;
    glow.gradient = {{0, {255, 0, 0, 0}}, {255, {0, 0, 255, 255}}};
    glow.blurX = glow.blurY = 0;
    glow.passes = 1;
    PixelImage image = Square(0xFF00FF00u);
    glow.compositeSource = false;
    ApplyFilter(glow, image, 1, 1);
    EXPECT_EQ(image.At(8, 8), 0xFF0000FFu) << "full coverage: the ramp's end";
    EXPECT_EQ(image.At(1, 1), 0u) << "none: its start, transparent";
}

// ---- Colour matrix and convolution ----

TEST(SwfFilters, ColorMatrixIsAppliedToStraightColour) {
    struct Case {
        double m[20];
        std::uint32_t in, out;
    } cases[] = {
        {{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, 0xFF336699u, 0xFF336699u},
        // Swap red and blue.
        {{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 0xFF336699u, 0xFF996633u},
        // Offsets are in 0..255 and clamp.
        {{1, 0, 0, 0, 100, 0, 1, 0, 0, -100, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, 0xFFC83264u, 0xFFFF0064u},
        // Half alpha: the straight colour stays, premultiplied again.
        {{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5, 0}, 0xFFFF0000u, 0x80800000u},
        // Grey from luminance-like weights.
        {{0.5, 0.5, 0, 0, 0, 0.5, 0.5, 0, 0, 0, 0.5, 0.5, 0, 0, 0, 0, 0, 0, 1, 0}, 0xFFFF0000u, 0xFF808080u},
    };
    for (const Case& c : cases) ExpectNear(ColorMatrixPixel(c.m, c.in), c.out, 1, "matrix");
}

TEST(SwfFilters, ConvolutionSumsTheNeighbourhood) {
    Filter f;
    f.kind = Filter::kConvolution;
    f.matrixX = 3;
    f.matrixY = 1;
    f.matrix = {1, 1, 1};
    f.divisor = 3;
    f.preserveAlpha = true;
    PixelImage image(3, 1);
    image.pixels = {0xFF000000u, 0xFF0000FFu, 0xFF000000u};
    ApplyFilter(f, image, 1, 1);
    EXPECT_EQ(image.At(1, 0), 0xFF000055u);
    // Clamped edges repeat the edge pixel: (0 + 0 + 255) / 3 at the left end.
    EXPECT_EQ(image.At(0, 0), 0xFF000055u);
    // Bias is added after the division.
    f.matrix = {0, 1, 0};
    f.divisor = 1;
    f.bias = 16;
    image.pixels = {0xFF000000u, 0xFF000000u, 0xFF000000u};
    ApplyFilter(f, image, 1, 1);
    EXPECT_EQ(image.At(1, 0), 0xFF101010u);
}

TEST(SwfFilters, AbsurdSizesStayBoundedAndNonFiniteValuesDrawNothingWrong) {
    Filter f;
    f.kind = Filter::kBlur;
    f.blurX = 1e300;
    f.blurY = std::nan("");
    f.passes = 1000;
    FilterMargins m = MarginsOf(f, 1, 1);
    EXPECT_LE(m.left, static_cast<int>(kMaxFilterBlur) * kMaxFilterPasses);
    EXPECT_EQ(m.top, 0);
    PixelImage image = Square();
    ApplyFilter(f, image, 1, 1);
    for (std::uint32_t p : image.pixels) EXPECT_LE(Channel(p, 16), Channel(p, 24)) << "premultiplied";
    Filter shadow;
    shadow.kind = Filter::kDropShadow;
    shadow.distance = std::numeric_limits<double>::infinity();
    shadow.angle = std::nan("");
    image = Square();
    ApplyFilter(shadow, image, std::nan(""), 1);
    EXPECT_EQ(image.At(8, 8), 0xFFFF0000u);
}

// ---- Blend modes ----

TEST(SwfBlend, OpaquePixelsFollowEachModesFormula) {
    const std::uint32_t src = 0xFF4080C0u, dst = 0xFFC08040u;
    auto each = [](std::uint32_t a, std::uint32_t b, int (*f)(int, int)) {
        std::uint32_t out = 0xFF000000u;
        for (int shift : {16, 8, 0}) out |= static_cast<std::uint32_t>(std::clamp(f(Channel(a, shift), Channel(b, shift)), 0, 255)) << shift;
        return out;
    };
    struct Case {
        BlendMode mode;
        int (*f)(int s, int d);
    } cases[] = {
        {BlendMode::kNormal, [](int s, int) { return s; }},
        {BlendMode::kLayer, [](int s, int) { return s; }},
        {BlendMode::kMultiply, [](int s, int d) { return (s * d + 127) / 255; }},
        {BlendMode::kScreen, [](int s, int d) { return s + d - (s * d + 127) / 255; }},
        {BlendMode::kLighten, [](int s, int d) { return std::max(s, d); }},
        {BlendMode::kDarken, [](int s, int d) { return std::min(s, d); }},
        {BlendMode::kDifference, [](int s, int d) { return std::abs(s - d); }},
        {BlendMode::kAdd, [](int s, int d) { return s + d; }},
        {BlendMode::kSubtract, [](int s, int d) { return d - s; }},
        {BlendMode::kInvert, [](int, int d) { return 255 - d; }},
        {BlendMode::kOverlay, [](int s, int d) { return d < 128 ? 2 * s * d / 255 : 255 - 2 * (255 - s) * (255 - d) / 255; }},
        {BlendMode::kHardLight, [](int s, int d) { return s < 128 ? 2 * s * d / 255 : 255 - 2 * (255 - s) * (255 - d) / 255; }},
    };
    for (const Case& c : cases)
        ExpectNear(BlendPixels(c.mode, src, dst), each(src, dst, c.f), 1, "mode " + std::to_string(static_cast<int>(c.mode)));
}

TEST(SwfBlend, TranslucentPixelsKeepEachSidesOwnColourWhereOnlyItCovers) {
    // Multiply of a half-covering source onto an opaque backdrop: the mode's result where the source covers,
    // the backdrop elsewhere.
    const std::uint32_t half = 0x80400000u;  // straight red 0x80 at half alpha
    const std::uint32_t out = BlendPixels(BlendMode::kMultiply, half, 0xFFFFFFFFu);
    // Red: 0x40 * 0xFF (the mode) + 0xFF * 0x7F (uncovered) ; green, blue: 0 + 0xFF * 0x7F.
    ExpectNear(out, 0xFFBF7F7Fu, 1, "multiply at half");
    // Onto nothing, every mode shows the source as it is.
    for (BlendMode mode : {BlendMode::kMultiply, BlendMode::kScreen, BlendMode::kDarken, BlendMode::kOverlay})
        ExpectNear(BlendPixels(mode, half, 0), half, 1, "onto nothing " + std::to_string(static_cast<int>(mode)));
}

TEST(SwfBlend, AlphaKeepsAndEraseRemovesTheBackdropBySourceAlpha) {
    const std::uint32_t backdrop = 0xFF204060u;
    EXPECT_EQ(BlendPixels(BlendMode::kAlpha, 0xFF000000u, backdrop), backdrop);
    EXPECT_EQ(BlendPixels(BlendMode::kAlpha, 0x00000000u, backdrop), 0u);
    EXPECT_EQ(BlendPixels(BlendMode::kErase, 0xFF000000u, backdrop), 0u);
    EXPECT_EQ(BlendPixels(BlendMode::kErase, 0x00000000u, backdrop), backdrop);
    ExpectNear(BlendPixels(BlendMode::kErase, 0x80000000u, backdrop), 0x7F10202Fu, 1, "erase at half");
}

// ---- On the display list ----

vt::Bytes GlowList(vt::Rgba colour, double blur, double strength, std::uint8_t flags) {
    vt::Bytes out{1, 2, colour.r, colour.g, colour.b, colour.a};
    auto fixed = [&](double v) {
        auto n = static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 65536));
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    };
    fixed(blur);
    fixed(blur);
    const auto s = static_cast<std::int16_t>(std::clamp(strength * 256, -32768.0, 32767.0));
    out.push_back(static_cast<std::uint8_t>(s & 0xFF));
    out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    out.push_back(flags);
    return out;
}

TEST(SwfFilters, PlaceObject3sGlowDrawsOutsideTheShape) {
    vt::Movie m(40, 40);
    const std::uint16_t square = m.DefineRect(10, 10, 20, 20, {255, 0, 0, 255});
    vt::Sprite inner;
    inner.Place(square, 1).ShowFrame();
    const std::uint16_t clip = m.DefineSprite(inner);
    vt::PlaceOptions o;
    o.filters = GlowList({0, 0, 255, 255}, 5, 1, 0x20 | 1);  // composite source, one pass
    m.Place(clip, 1, o).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    player->SetQuality(Rasterizer::Quality::kLow);
    Image image = RenderMovie(*player, true);
    EXPECT_EQ(image.At(20, 20), 0xFFFF0000u) << "the source";
    // One pixel outside: 2 of the 5-wide box see the square in x, all in y.
    ExpectNear(image.At(9, 20), BlendPixel(0xFFFFFFFFu, 0x66000066u, 256), 2, "glow");
    EXPECT_EQ(image.At(3, 20), 0xFFFFFFFFu) << "past the glow's reach";
}

TEST(SwfBlend, PlaceObject3sBlendModeLaysTheClipOnTheBackdrop) {
    struct Case {
        std::uint8_t mode;
        std::uint32_t expected;  // a 0x80 grey clip over a 0x4080C0 backdrop
    } cases[] = {
        {1, 0xFF808080u},
        {3, 0xFF204060u},  // multiply
        {5, 0xFF8080C0u},  // lighten
        {6, 0xFF408080u},  // darken
        {8, 0xFFC0FFFFu},  // add
        {9, 0xFF000040u},  // subtract
    };
    for (const Case& c : cases) {
        vt::Movie m(20, 20);
        m.SetBackgroundColor({0x40, 0x80, 0xC0});
        const std::uint16_t grey = m.DefineRect(0, 0, 20, 20, {0x80, 0x80, 0x80, 255});
        vt::Sprite inner;
        inner.Place(grey, 1).ShowFrame();
        const std::uint16_t clip = m.DefineSprite(inner);
        vt::PlaceOptions o;
        o.blendMode = c.mode;
        m.Place(clip, 1, o).ShowFrame();
        auto player = LoadPlayer(m, nullptr);
        ASSERT_TRUE(player);
        Image image = RenderMovie(*player, true);
        ExpectNear(image.At(10, 10), c.expected, 1, "mode " + std::to_string(c.mode));
    }
}

TEST(SwfFilters, HostileFilterListsAreReadSafely) {
    // Counts past the data, unknown kinds and huge sizes: the tag is kept or dropped, never read past.
    const vt::Bytes lists[] = {
        {5, 1},                          // five filters, one byte of the first
        {1, 9, 0, 0},                    // an unknown kind
        {1, 5, 255, 255, 0, 0, 128, 63},  // a 255 x 255 convolution with no values
        GlowList({0, 0, 0, 255}, 1e4, 255, 0xFF),
    };
    for (const vt::Bytes& list : lists) {
        vt::Movie m(20, 20);
        const std::uint16_t square = m.DefineRect(5, 5, 10, 10, {0, 0, 0, 255});
        vt::Sprite inner;
    inner.Place(square, 1).ShowFrame();
    const std::uint16_t clip = m.DefineSprite(inner);
        vt::PlaceOptions o;
        o.filters = list;
        m.Place(clip, 1, o).ShowFrame();
        auto player = LoadPlayer(m, nullptr);
        ASSERT_TRUE(player);
        Image image = RenderMovie(*player, true);
        EXPECT_EQ(image.width, 20);
    }
}

}  // namespace

namespace {

using V = vt::Value;

// new flash.<package>.<name>(args...) with the arguments pushed last first.
vt::Actions& New(vt::Actions& a, const std::string& package, const std::string& name, std::initializer_list<V> reversedArgs) {
    a.Push(reversedArgs).Push(V::Int(static_cast<int>(reversedArgs.size())));
    return a.Get("flash").Push(V::Str(package)).GetMember().Push(V::Str(name)).Op(0x53);
}

vt::Actions& Call(vt::Actions& a, const std::string& object, const std::string& method, std::initializer_list<V> reversedArgs) {
    a.Push(reversedArgs).Push(V::Int(static_cast<int>(reversedArgs.size())));
    return a.Get(object).Push(V::Str(method)).CallMethod();
}

struct Played {
    RecordingHost host;
    std::unique_ptr<Player> player;
};

std::unique_ptr<Played> Play(const vt::Actions& script, int width = 20, int height = 20) {
    auto out = std::make_unique<Played>();
    vt::Movie m(width, height, 12, 8);
    m.Do(script).ShowFrame();
    out->player = LoadPlayer(m, &out->host);
    return out;
}

TEST(SwfBitmapData, PixelsReadBackAsTheReferenceKeepsThem) {
    vt::Actions a;
    a.Push(V::Str("bmd"));
    New(a, "display", "BitmapData", {V::Num(2864434397.0), V::Bool(true), V::Int(3), V::Int(3)}).SetVariable();
    // Premultiplied and read back, 0xAABBCCDD loses a step of blue; an opaque bitmap keeps it.
    Call(a, "bmd", "getPixel32", {V::Int(2), V::Int(1)}).Op(0x26);
    Call(a, "bmd", "getPixel", {V::Int(2), V::Int(1)}).Op(0x26);
    Call(a, "bmd", "setPixel32", {V::Num(305419896), V::Int(0), V::Int(0)}).Op(0x26);
    Call(a, "bmd", "getPixel32", {V::Int(0), V::Int(0)}).Op(0x26);
    Call(a, "bmd", "getPixel", {V::Int(1)}).Op(0x26);        // too few arguments
    Call(a, "bmd", "getPixel", {V::Int(0), V::Int(10)}).Op(0x26);  // outside
    a.Push(V::Str("opaque"));
    New(a, "display", "BitmapData", {V::Num(2864434397.0), V::Bool(false), V::Int(2), V::Int(2)}).SetVariable();
    Call(a, "opaque", "getPixel32", {V::Int(0), V::Int(0)}).Op(0x26);
    a.Get("bmd").Push(V::Str("width")).GetMember().Op(0x26);
    Call(a, "bmd", "dispose", {}).Pop();
    a.Get("bmd").Push(V::Str("width")).GetMember().Op(0x26);
    Call(a, "bmd", "getPixel", {V::Int(0), V::Int(0)}).Op(0x26);
    auto played = Play(a);
    ASSERT_TRUE(played->player);
    EXPECT_EQ(played->host.traces, (std::vector<std::string>{"-1430532900", "12307676", "0", "305747313", "-1", "0",
                                                             "-4469539", "3", "-1", "-1"}));
}

TEST(SwfBitmapData, TooLargeOrMissingSizesMakeNoBitmap) {
    struct Case {
        V width, height;
        bool made;
    } cases[] = {{V::Int(5), V::Int(6), true},     {V::Int(0), V::Int(6), false},  {V::Int(2881), V::Int(1), false},
                 {V::Int(2880), V::Int(2), true},  {V::Null(), V::Int(6), false}, {V::Num(-3), V::Int(2), false}};
    for (const Case& c : cases) {
        vt::Actions a;
        a.Push(V::Str("bmd"));
        New(a, "display", "BitmapData", {c.height, c.width}).SetVariable();
        Call(a, "bmd", "getPixel", {V::Int(0), V::Int(0)}).Op(0x26);
        auto played = Play(a);
        ASSERT_TRUE(played->player);
        ASSERT_EQ(played->host.traces.size(), 1u);
        EXPECT_EQ(played->host.traces[0], c.made ? "16777215" : "-1");
    }
}

TEST(SwfBitmapData, FillRectCopyPixelsAndAttachBitmapShowOnTheStage) {
    vt::Actions a;
    a.Push(V::Str("bmd"));
    New(a, "display", "BitmapData", {V::Num(0xFFFFFFFF), V::Bool(false), V::Int(10), V::Int(10)}).SetVariable();
    a.Push(V::Str("r"));
    New(a, "geom", "Rectangle", {V::Int(4), V::Int(4), V::Int(2), V::Int(2)}).SetVariable();
    Call(a, "bmd", "fillRect", {V::Num(0xFFFF0000), V::Str("")}).Pop();  // not a rectangle: nothing
    a.Push(V::Num(0xFFFF0000)).Get("r").Push(V::Int(2)).Get("bmd").Push(V::Str("fillRect")).CallMethod().Op(0x26);
    // The red square copied to (6, 6).
    a.Push(V::Str("pt"));
    New(a, "geom", "Point", {V::Int(6), V::Int(6)}).SetVariable();
    a.Get("pt").Get("r").Get("bmd").Push(V::Int(3)).Get("bmd").Push(V::Str("copyPixels")).CallMethod().Op(0x26);
    a.Push(V::Int(1)).Get("bmd").Push(V::Int(2)).Get("_root").Push(V::Str("attachBitmap")).CallMethod().Pop();
    auto played = Play(a, 20, 20);
    ASSERT_TRUE(played->player);
    EXPECT_EQ(played->host.traces, (std::vector<std::string>{"0", "0"}));
    Image image = RenderMovie(*played->player, true);
    // The rectangle (2, 2, 4, 4) filled, then copied to (6, 6).
    EXPECT_EQ(image.At(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(2, 2), 0xFFFF0000u);
    EXPECT_EQ(image.At(5, 5), 0xFFFF0000u);
    EXPECT_EQ(image.At(6, 2), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(9, 9), 0xFFFF0000u);
    EXPECT_EQ(image.At(12, 12), 0xFFFFFFFFu) << "the stage beyond the bitmap";
}

TEST(SwfBitmapData, ApplyFilterRunsTheColourMatrix) {
    vt::Actions a;
    a.Push(V::Str("bmd"));
    New(a, "display", "BitmapData", {V::Num(0xFF336699), V::Bool(false), V::Int(2), V::Int(2)}).SetVariable();
    // Red and blue swapped (the elements pushed last first).
    a.Push(V::Str("m"));
    a.Push({V::Int(0), V::Int(1), V::Int(0), V::Int(0), V::Int(0), V::Int(0), V::Int(0), V::Int(0), V::Int(0), V::Int(1),
            V::Int(0), V::Int(0), V::Int(0), V::Int(1), V::Int(0), V::Int(0), V::Int(0), V::Int(1), V::Int(0), V::Int(0),
            V::Int(20)})
        .Op(0x42)
        .SetVariable();
    a.Push(V::Str("f"));
    a.Get("m").Push(V::Int(1)).Get("flash").Push(V::Str("filters")).GetMember().Push(V::Str("ColorMatrixFilter")).Op(0x53).SetVariable();
    a.Push(V::Str("pt"));
    New(a, "geom", "Point", {V::Int(0), V::Int(0)}).SetVariable();
    a.Get("f").Get("pt").Get("bmd").Push(V::Str("rectangle")).GetMember().Get("bmd").Push(V::Int(4)).Get("bmd")
        .Push(V::Str("applyFilter")).CallMethod().Op(0x26);
    Call(a, "bmd", "getPixel", {V::Int(1), V::Int(1)}).Op(0x26);
    auto played = Play(a);
    ASSERT_TRUE(played->player);
    EXPECT_EQ(played->host.traces, (std::vector<std::string>{"0", std::to_string(0x996633)}));
}

}  // namespace

namespace {

TEST(SwfFilters, ScriptsSetAClipsFiltersAndBlendMode) {
    vt::Movie m(40, 40, 12, 8);
    m.SetBackgroundColor({0x40, 0x80, 0xC0});
    const std::uint16_t square = m.DefineRect(10, 10, 20, 20, {0x80, 0x80, 0x80, 255});
    vt::Sprite inner;
    inner.Place(square, 1).ShowFrame();
    vt::PlaceOptions o;
    o.name = "c";
    m.Place(m.DefineSprite(inner), 1, o);
    vt::Actions a;
    a.Get("c").Push(V::Str("blendMode")).Push(V::Str("multiply")).SetMember();
    a.Get("c").Push(V::Str("blendMode")).GetMember().Op(0x26);
    // c.filters = [new flash.filters.GlowFilter(0x0000FF, 1, 5, 5, 1, 1)]
    a.Get("c").Push(V::Str("filters"));
    a.Push({V::Int(1), V::Int(1), V::Int(5), V::Int(5), V::Int(1), V::Int(0xFF), V::Int(6)})
        .Get("flash").Push(V::Str("filters")).GetMember().Push(V::Str("GlowFilter")).Op(0x53);
    a.Push(V::Int(1)).Op(0x42).SetMember();
    a.Get("c").Push(V::Str("filters")).GetMember().Push(V::Str("length")).GetMember().Op(0x26);
    a.Get("c").Push(V::Str("filters")).GetMember().Push(V::Int(0)).GetMember().Push(V::Str("blurX")).GetMember().Op(0x26);
    m.Do(a).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(host.traces, (std::vector<std::string>{"multiply", "1", "5"}));
    player->SetQuality(Rasterizer::Quality::kLow);
    Image image = RenderMovie(*player, true);
    ExpectNear(image.At(20, 20), 0xFF204060u, 1, "multiplied");
    // Outside the square the blue glow (2/5 of the box) is multiplied onto the backdrop: blue kept, red and
    // green scaled by what the glow leaves of them.
    const std::uint32_t glow = BlendPixels(BlendMode::kMultiply, 0x66000066u, 0xFF4080C0u);
    ExpectNear(image.At(9, 20), glow, 2, "glow, multiplied");
    EXPECT_NE(image.At(9, 20), 0xFF4080C0u);
}

}  // namespace

namespace {

TEST(SwfFilters, ScrollRectShowsOnlyItsRectangleAtTheClipsOrigin) {
    vt::Movie m(40, 40, 12, 8);
    vt::Sprite inner;
    inner.Place(m.DefineRect(0, 0, 20, 20, {255, 0, 0, 255}), 1);
    inner.Place(m.DefineRect(10, 10, 10, 10, {0, 0, 255, 255}), 2);
    inner.ShowFrame();
    vt::PlaceOptions o;
    o.name = "c";
    o.matrix = vt::Matrix::Translate(4, 4);
    m.Place(m.DefineSprite(inner), 1, o);
    vt::Actions a;
    a.Get("c").Push(V::Str("scrollRect"));
    New(a, "geom", "Rectangle", {V::Int(6), V::Int(5), V::Int(8), V::Int(8)});
    a.SetMember();
    a.Get("c").Push(V::Str("scrollRect")).GetMember().Op(0x26);
    m.Do(a).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(host.traces, (std::vector<std::string>{"(x=8, y=8, w=5, h=6)"}));
    Image image = RenderMovie(*player, true);
    // The rectangle (8, 8)-(13, 14) of the clip, drawn from (4, 4): red up to the clip's 10, blue after.
    EXPECT_EQ(image.At(4, 4), 0xFFFF0000u);
    EXPECT_EQ(image.At(5, 5), 0xFFFF0000u);
    EXPECT_EQ(image.At(6, 6), 0xFF0000FFu);
    EXPECT_EQ(image.At(8, 9), 0xFF0000FFu);
    EXPECT_EQ(image.At(9, 6), 0xFFFFFFFFu) << "right of the rectangle";
    EXPECT_EQ(image.At(6, 10), 0xFFFFFFFFu) << "below it";
    EXPECT_EQ(image.At(3, 3), 0xFFFFFFFFu) << "before the origin";
}

}  // namespace

namespace {

TEST(SwfFilters, AScalingGridKeepsTheCornersAndStretchesTheMiddle) {
    // A 20 x 20 pixel square with a grid 5 pixels in from each side, scaled 3 times wide: a red 5-pixel corner
    // band at each end, as wide as before, and the middle stretched over the rest.
    vt::Movie m(80, 30, 12, 8);
    const std::uint16_t red = m.DefineRect(0, 0, 5, 20, {255, 0, 0, 255});
    const std::uint16_t blue = m.DefineRect(5, 0, 10, 20, {0, 0, 255, 255});
    const std::uint16_t green = m.DefineRect(15, 0, 5, 20, {0, 255, 0, 255});
    vt::Sprite inner;
    inner.Place(red, 1).Place(blue, 2).Place(green, 3).ShowFrame();
    const std::uint16_t clip = m.DefineSprite(inner);
    vt::Bytes grid{static_cast<std::uint8_t>(clip), static_cast<std::uint8_t>(clip >> 8)};
    const vt::Bytes rect = vt::EncodeRect(5 * 20, 15 * 20, 5 * 20, 15 * 20);
    grid.insert(grid.end(), rect.begin(), rect.end());
    m.RawTag(78, grid);
    vt::PlaceOptions o;
    o.matrix = vt::Matrix::Scale(3, 1);
    m.Place(clip, 1, o).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    player->SetQuality(Rasterizer::Quality::kLow);
    Image image = RenderMovie(*player);
    EXPECT_EQ(OpaqueSpanX(image, 10), (std::pair<int, int>{0, 59}));
    EXPECT_EQ(image.At(4, 10), 0xFFFF0000u);
    EXPECT_EQ(image.At(5, 10), 0xFF0000FFu) << "the grid's part starts where the corner ends, unscaled";
    EXPECT_EQ(image.At(54, 10), 0xFF0000FFu);
    EXPECT_EQ(image.At(55, 10), 0xFF00FF00u);
    EXPECT_EQ(image.At(59, 10), 0xFF00FF00u);
    // Without the grid the red band would be 15 wide.
}

}  // namespace

namespace {

TEST(SwfBitmapData, AllBitmapsTogetherAreHeldToABudget) {
    vt::Actions a;
    for (int i = 0; i < 9; ++i) {
        a.Push(V::Str("b" + std::to_string(i)));
        New(a, "display", "BitmapData", {V::Bool(false), V::Int(2880), V::Int(2880)}).SetVariable();
    }
    a.Get("b7").Push(V::Str("width")).GetMember().Op(0x26);
    a.Get("b8").Push(V::Str("width")).GetMember().Op(0x26);
    Call(a, "b8", "getPixel", {V::Int(0), V::Int(0)}).Op(0x26);
    auto played = Play(a);
    ASSERT_TRUE(played->player);
    // 64M pixels hold eight bitmaps of 2880 x 2880; the ninth is not made (its methods answer -1).
    EXPECT_EQ(played->host.traces, (std::vector<std::string>{"2880", "undefined", "-1"}));
    played.reset();
    EXPECT_EQ(LiveScriptBitmapPixels(), 0u) << "a player's bitmaps give their pixels back";
}

}  // namespace

namespace {

TEST(SwfBlend, AButtonStatesRecordHasABlendModeOfItsOwn) {
    vt::Movie m(20, 20, 12, 8);
    m.SetBackgroundColor({0x40, 0x80, 0xC0});
    const std::uint16_t grey = m.DefineRect(0, 0, 20, 20, {0x80, 0x80, 0x80, 255});
    // DefineButton2: id, no menu tracking, no actions; one record in every state, multiply, then the end.
    const std::uint16_t id = 50;
    vt::Bytes button{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 0, 0, 0};
    button.insert(button.end(), {0x20 | 0x0F, static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey >> 8), 1, 0});
    button.push_back(0);  // an identity matrix
    button.push_back(0);  // no colour transform
    button.push_back(3);  // multiply
    button.push_back(0);
    m.RawTag(34, button);
    m.Place(id, 1).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    Image image = RenderMovie(*player, true);
    ExpectNear(image.At(10, 10), 0xFF204060u, 1, "multiplied");
}

}  // namespace

TEST(SwfBitmapData, FillRectWithANegativeSizeReachesBackFromItsCorner) {
    vt::Actions a;
    a.Push(V::Str("bmd"));
    New(a, "display", "BitmapData", {V::Num(0xFFFFFFFF), V::Bool(false), V::Int(10), V::Int(10)}).SetVariable();
    a.Push(V::Str("r"));
    New(a, "geom", "Rectangle", {V::Int(-3), V::Int(-3), V::Int(9), V::Int(9)}).SetVariable();
    a.Push(V::Num(0xFFFF0000)).Get("r").Push(V::Int(2)).Get("bmd").Push(V::Str("fillRect")).CallMethod().Pop();
    // (9, 9) back by 3 each way: columns and rows 6 to 8.
    for (auto [x, y] : {std::pair{5, 6}, {6, 5}, {6, 6}, {8, 8}, {9, 8}, {8, 9}})
        Call(a, "bmd", "getPixel", {V::Int(x), V::Int(y)}).Op(0x26);
    auto played = Play(a);
    ASSERT_TRUE(played->player);
    EXPECT_EQ(played->host.traces, (std::vector<std::string>{"16777215", "16777215", "16711680", "16711680", "16777215",
                                                             "16777215"}));
}

TEST(SwfBitmapData, ScrollMovesThePixelsAndLeavesTheRest) {
    // A row of three pixels, 1 2 3, scrolled right by one (1 1 2), then left by two (2 1 2: only the last
    // pixel moves in); a call short of its arguments answers -1.
    vt::Actions a;
    a.Push(V::Str("bmd"));
    New(a, "display", "BitmapData", {V::Num(0), V::Bool(false), V::Int(1), V::Int(3)}).SetVariable();
    for (int x = 0; x < 3; ++x) Call(a, "bmd", "setPixel", {V::Int(x + 1), V::Int(0), V::Int(x)}).Pop();
    auto row = [&] {
        for (int x = 0; x < 3; ++x) Call(a, "bmd", "getPixel", {V::Int(0), V::Int(x)}).Op(0x26);
    };
    Call(a, "bmd", "scroll", {V::Int(0), V::Int(1)}).Op(0x26);
    row();
    Call(a, "bmd", "scroll", {V::Int(0), V::Int(-2)}).Op(0x26);
    row();
    Call(a, "bmd", "scroll", {V::Int(1)}).Op(0x26);
    auto played = Play(a);
    ASSERT_TRUE(played->player);
    EXPECT_EQ(played->host.traces,
              (std::vector<std::string>{"0", "1", "1", "2", "0", "2", "1", "2", "-1"}));
}

TEST(SwfBitmapData, GetColorBoundsRectBoxesThePixelsThatMatchUnderTheMask) {
    // Green at (1, 0) and (2, 2) of a 4x3 transparent bitmap, the rest clear.
    vt::Actions a;
    a.Push(V::Str("bmd"));
    New(a, "display", "BitmapData", {V::Num(0), V::Bool(true), V::Int(3), V::Int(4)}).SetVariable();
    Call(a, "bmd", "setPixel32", {V::Num(0xFF00FF00), V::Int(0), V::Int(1)}).Pop();
    Call(a, "bmd", "setPixel32", {V::Num(0xFF00FF00), V::Int(2), V::Int(2)}).Pop();
    auto bounds = [&](std::initializer_list<V> reversedArgs) {
        a.Push(V::Str("r"));
        Call(a, "bmd", "getColorBoundsRect", reversedArgs).SetVariable();
        a.Get("r").Push(V::Str("x")).GetMember().Get("r").Push(V::Str("y")).GetMember().Add2();
        a.Push(V::Str(",")).Add2();
        a.Get("r").Push(V::Str("width")).GetMember().Add2().Push(V::Str(",")).Add2();
        a.Get("r").Push(V::Str("height")).GetMember().Add2().Op(0x26);
    };
    bounds({V::Num(0xFF00FF00), V::Num(0xFFFFFFFF)});                   // finds the green: x 1, y 0, 2 by 3
    bounds({V::Bool(false), V::Num(0xFF00FF00), V::Num(0xFFFFFFFF)});   // what is not green: all of it
    // A clear colour, premultiplied as the bitmap holds it, is 0: the clear pixels match whatever its channels say.
    bounds({V::Num(0x00FFFFFF), V::Num(0xFF000000)});
    bounds({V::Num(0xFFFF0000), V::Num(0xFFFFFFFF)});                   // no red anywhere
    Call(a, "bmd", "getColorBoundsRect", {V::Num(1)}).Op(0x26);
    auto played = Play(a);
    ASSERT_TRUE(played->player);
    EXPECT_EQ(played->host.traces, (std::vector<std::string>{"1,2,3", "0,4,3", "0,4,3", "0,0,0", "-1"}));
}

TEST(SwfBitmapData, CompareGivesABitmapOfTheDifferences) {
    // Two 3x1 bitmaps: alike at x 0, colours apart at x 1, only alpha apart at x 2.
    vt::Actions a;
    for (const char* name : {"one", "two"}) {
        a.Push(V::Str(name));
        New(a, "display", "BitmapData", {V::Num(0xFFAABBCC), V::Bool(true), V::Int(1), V::Int(3)}).SetVariable();
    }
    Call(a, "two", "setPixel32", {V::Num(0xFFDDEEFF), V::Int(0), V::Int(1)}).Pop();
    Call(a, "two", "setPixel32", {V::Num(0xFEAABBCC), V::Int(0), V::Int(2)}).Pop();
    a.Push(V::Str("d"));
    a.Get("two").Push(V::Int(1)).Get("one").Push(V::Str("compare")).CallMethod().SetVariable();
    for (int x = 0; x < 3; ++x) Call(a, "d", "getPixel32", {V::Int(0), V::Int(x)}).Op(0x26);
    // Alike; of other sizes; with no bitmap to compare with.
    a.Push(V::Str("same"));
    New(a, "display", "BitmapData", {V::Num(0xFFAABBCC), V::Bool(true), V::Int(1), V::Int(3)}).SetVariable();
    a.Push(V::Str("wide"));
    New(a, "display", "BitmapData", {V::Num(0xFFAABBCC), V::Bool(true), V::Int(1), V::Int(4)}).SetVariable();
    Call(a, "one", "compare", {V::Str("same")}).Op(0x26);  // a name, not a bitmap
    a.Get("same").Push(V::Int(1)).Get("one").Push(V::Str("compare")).CallMethod().Op(0x26);
    a.Get("wide").Push(V::Int(1)).Get("one").Push(V::Str("compare")).CallMethod().Op(0x26);
    Call(a, "one", "compare", {}).Op(0x26);
    auto played = Play(a);
    ASSERT_TRUE(played->player);
    // AA-DD, BB-EE and CC-FF are each 0xCD; FF-FE is 1.
    EXPECT_EQ(played->host.traces,
              (std::vector<std::string>{"0", std::to_string(static_cast<std::int32_t>(0xFFCDCDCDu)), "33554431", "-2", "0",
                                        "-3", "-1"}));
}

TEST(SwfBitmapData, ThresholdPaintsThePixelsThatPassAndCountsThem) {
    // A 3x1 source of red levels 0x10, 0x80 and 0xF0 tested under a red mask against 0x80, into a white bitmap.
    struct Case {
        const char* operation;
        bool copySource;
        std::vector<std::string> expected;  // the count, then the three pixels' red levels
    } cases[] = {
        {">=", false, {"2", "255", "0", "0"}},
        {"<", false, {"1", "0", "255", "255"}},
        {"==", true, {"1", "16", "0", "240"}},
        {"!=", false, {"2", "0", "255", "0"}},
        {"equals", false, {"0", "255", "255", "255"}},
    };
    for (const Case& c : cases) {
        vt::Actions a;
        a.Push(V::Str("src"));
        New(a, "display", "BitmapData", {V::Num(0xFF000000), V::Bool(false), V::Int(1), V::Int(3)}).SetVariable();
        const int levels[] = {0x10, 0x80, 0xF0};
        for (int x = 0; x < 3; ++x) Call(a, "src", "setPixel", {V::Int(levels[x] << 16), V::Int(0), V::Int(x)}).Pop();
        a.Push(V::Str("bmd"));
        New(a, "display", "BitmapData", {V::Num(0xFFFFFFFF), V::Bool(false), V::Int(1), V::Int(3)}).SetVariable();
        a.Push(V::Str("pt"));
        New(a, "geom", "Point", {V::Int(0), V::Int(0)}).SetVariable();
        // threshold(src, src.rectangle, pt, operation, 0x800000, 0xFF000000 (black), 0xFF0000, copySource)
        a.Push({V::Bool(c.copySource), V::Num(0xFF0000), V::Num(0xFF000000), V::Num(0x800000), V::Str(c.operation)});
        a.Get("pt").Get("src").Push(V::Str("rectangle")).GetMember().Get("src").Push(V::Int(8)).Get("bmd");
        a.Push(V::Str("threshold")).CallMethod().Op(0x26);
        for (int x = 0; x < 3; ++x) {
            Call(a, "bmd", "getPixel", {V::Int(0), V::Int(x)});
            a.Push(V::Int(16)).Op(0x65).Push(V::Int(255)).Op(0x60).Op(0x26);  // >>> 16, & 255
        }
        auto played = Play(a);
        ASSERT_TRUE(played->player);
        EXPECT_EQ(played->host.traces, c.expected) << c.operation;
    }
}

TEST(SwfBitmapData, FloodFillStopsAtOtherColours) {
    // A white 4x3 bitmap with a black wall down column 2, filled red from (0, 0).
    vt::Actions a;
    a.Push(V::Str("bmd"));
    New(a, "display", "BitmapData", {V::Num(0xFFFFFFFF), V::Bool(false), V::Int(3), V::Int(4)}).SetVariable();
    for (int y = 0; y < 3; ++y) Call(a, "bmd", "setPixel", {V::Int(0), V::Int(y), V::Int(2)}).Pop();
    Call(a, "bmd", "floodFill", {V::Num(0xFFFF0000), V::Int(0), V::Int(0)}).Op(0x26);
    Call(a, "bmd", "floodFill", {V::Num(0xFFFF0000), V::Int(2), V::Int(1)}).Op(0x26);  // red already
    Call(a, "bmd", "floodFill", {V::Num(0xFFFF0000), V::Int(0), V::Int(9)}).Op(0x26);  // outside
    Call(a, "bmd", "floodFill", {V::Int(0), V::Int(0)}).Op(0x26);                      // too few arguments
    for (auto [x, y] : {std::pair{0, 0}, {1, 2}, {2, 1}, {3, 0}, {3, 2}})
        Call(a, "bmd", "getPixel", {V::Int(y), V::Int(x)}).Op(0x26);
    auto played = Play(a);
    ASSERT_TRUE(played->player);
    EXPECT_EQ(played->host.traces, (std::vector<std::string>{"1", "0", "0", "-1", "16711680", "16711680", "0",
                                                             "16777215", "16777215"}));
}

// An opaque 1x1 bitmap of 0xBBCCDD takes a method with an opaque source of 0x345678; traces what it answers,
// then the pixel.
std::vector<std::string> ChannelOp(const std::string& method, std::initializer_list<V> trailingReversed) {
    vt::Actions a;
    a.Push(V::Str("src"));
    New(a, "display", "BitmapData", {V::Num(0xFF345678), V::Bool(false), V::Int(1), V::Int(1)}).SetVariable();
    a.Push(V::Str("bmd"));
    New(a, "display", "BitmapData", {V::Num(0xFFBBCCDD), V::Bool(false), V::Int(1), V::Int(1)}).SetVariable();
    a.Push(V::Str("pt"));
    New(a, "geom", "Point", {V::Int(0), V::Int(0)}).SetVariable();
    a.Push(trailingReversed);
    a.Get("pt").Get("src").Push(V::Str("rectangle")).GetMember().Get("src");
    a.Push(V::Int(static_cast<int>(trailingReversed.size()) + 3)).Get("bmd").Push(V::Str(method)).CallMethod().Op(0x26);
    Call(a, "bmd", "getPixel", {V::Int(0), V::Int(0)}).Op(0x26);
    auto played = Play(a);
    if (!played->player) return {};
    return played->host.traces;
}

TEST(SwfBitmapData, MergeMixesEachChannelByItsMultiplier) {
    struct Case {
        std::initializer_list<V> multipliersReversed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // (0x34 * 32 + 0xBB * 224) / 256 = 0xAA, (0x56 * 64 + 0xCC * 192) / 256 = 0xAE, (0x78 + 0xDD) / 2 = 0xAA
        {{V::Int(256), V::Int(128), V::Int(64), V::Int(32)}, {"-1", std::to_string(0xAAAEAA)}},
        // Held to 0..256: red stays, green is the source's; the alpha multiplier may be left out.
        {{V::Int(0), V::Int(300), V::Int(-1)}, {"-1", std::to_string(0xBB56DD)}},
        // Too few arguments: nothing changes.
        {{V::Int(64), V::Int(32)}, {"-1", std::to_string(0xBBCCDD)}},
    };
    for (const Case& c : cases) EXPECT_EQ(ChannelOp("merge", c.multipliersReversed), c.expected);
}

TEST(SwfBitmapData, CopyChannelMovesOneChannelIntoAnother) {
    struct Case {
        int from, to;
        int expected;
    };
    const Case cases[] = {
        {2, 4, 0xBBCC56},  // green into blue
        {8, 2, 0xBBFFDD},  // an opaque source's alpha into green
        {3, 1, 0x00CCDD},  // a source of two channels reads as 0
        {2, 3, 0xBBCCDD},  // a destination of two channels is left alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChannelOp("copyChannel", {V::Int(c.to), V::Int(c.from)}), (std::vector<std::string>{"-1", std::to_string(c.expected)}))
            << c.from << " -> " << c.to;
    // Not a bitmap as the source.
    vt::Actions a;
    a.Push(V::Str("bmd"));
    New(a, "display", "BitmapData", {V::Num(0xFFBBCCDD), V::Bool(false), V::Int(1), V::Int(1)}).SetVariable();
    a.Push({V::Int(1), V::Int(2), V::Null(), V::Null(), V::Null()}).Push(V::Int(5)).Get("bmd");
    a.Push(V::Str("copyChannel")).CallMethod().Op(0x26);
    auto played = Play(a);
    ASSERT_TRUE(played->player);
    EXPECT_EQ(played->host.traces, (std::vector<std::string>{"-2"}));
}

TEST(SwfGeom, ColorTransformConcatAndRgb) {
    vt::Actions a;
    a.Push(V::Str("ct"));
    New(a, "geom", "ColorTransform",
        {V::Int(40), V::Int(30), V::Int(20), V::Int(10), V::Num(0.5), V::Num(0.5), V::Num(0.5), V::Num(0.5)})
        .SetVariable();
    a.Push(V::Str("second"));
    New(a, "geom", "ColorTransform",
        {V::Int(80), V::Int(70), V::Int(60), V::Int(50), V::Num(0.5), V::Num(0.5), V::Num(0.5), V::Num(0.5)})
        .SetVariable();
    // The second applied first: multipliers 0.25, offsets 10 + 0.5 * 50 and so on.
    a.Get("second").Push(V::Int(1)).Get("ct").Push(V::Str("concat")).CallMethod().Pop();
    Call(a, "ct", "toString", {}).Op(0x26);
    a.Get("ct").Push(V::Str("rgb")).GetMember().Op(0x26);  // 35, 50, 65
    a.Push(V::Str("plain")).Push(V::Int(0)).Push(V::Str("Object")).NewObject().SetVariable();
    a.Get("plain").Push(V::Int(1)).Get("ct").Push(V::Str("concat")).CallMethod().Pop();  // not a transform: nothing
    a.Get("ct").Push({V::Str("rgb"), V::Int(0x203040)}).Op(0x4F);
    Call(a, "ct", "toString", {}).Op(0x26);
    auto played = Play(a);
    ASSERT_TRUE(played->player);
    EXPECT_EQ(played->host.traces,
              (std::vector<std::string>{"(redMultiplier=0.25, greenMultiplier=0.25, blueMultiplier=0.25, alphaMultiplier=0.25, "
                                        "redOffset=35, greenOffset=50, blueOffset=65, alphaOffset=80)",
                                        std::to_string((35 << 16) | (50 << 8) | 65),
                                        "(redMultiplier=0, greenMultiplier=0, blueMultiplier=0, alphaMultiplier=0.25, "
                                        "redOffset=32, greenOffset=48, blueOffset=64, alphaOffset=80)"}));
}
