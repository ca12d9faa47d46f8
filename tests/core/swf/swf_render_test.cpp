// Drawing: shapes land on their pixels with their colour and alpha; untouched
// pixels keep their value; both file forms draw the same.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

constexpr std::uint32_t kOpaqueRed = 0xFFFF0000u;

vt::Movie ShapesMovie() {
    vt::Movie m(100, 80);
    m.SetBackgroundColor({0, 128, 0});
    auto red = m.DefineRect(10, 10, 30, 20, {255, 0, 0});
    auto halfBlue = m.DefineRect(50, 10, 30, 20, {0, 0, 255, 128});
    auto circle = m.DefineCircle(30, 60, 10, {255, 255, 0});
    m.PlaceAt(red, 1, 0, 0).PlaceAt(halfBlue, 2, 0, 0).PlaceAt(circle, 3, 0, 0).ShowFrame();
    return m;
}

TEST(SwfRender, ShapesAtKnownPlacesHaveTheirColourAndAlpha) {
    auto player = LoadPlayer(ShapesMovie(), nullptr);
    ASSERT_TRUE(player);
    Image image = RenderMovie(*player);
    struct Case {
        int x, y;
        std::uint32_t expected;
    } cases[] = {
        {10, 10, kOpaqueRed},   {39, 29, kOpaqueRed},   {25, 20, kOpaqueRed},
        {9, 20, 0},             {40, 20, 0},            {25, 30, 0},  // just outside the red rectangle
        {65, 20, 0x80000080u},  // 50% blue, premultiplied
        {30, 60, 0xFFFFFF00u},  {30, 45, 0},            {5, 75, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(image.At(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(SwfRender, EdgesOfACircleGetPartialAlpha) {
    auto player = LoadPlayer(ShapesMovie(), nullptr);
    Image image = RenderMovie(*player);
    // Rim pixels are partly covered: about one per pixel of circumference (63).
    int partial = 0, full = 0;
    for (int y = 48; y <= 72; ++y)
        for (int x = 18; x <= 42; ++x) {
            std::uint8_t a = Image::Alpha(image.At(x, y));
            partial += a > 0 && a < 255;
            full += a == 255;
        }
    EXPECT_GT(partial, 40);
    EXPECT_LT(partial, 140);
    // Area pi*r^2 = 314 pixels, less the partial rim.
    EXPECT_GT(full, 230);
    EXPECT_LT(full, 314);
}

TEST(SwfRender, TransparentModeKeepsUntouchedPixelsAndOpaquePaintsTheBackground) {
    auto player = LoadPlayer(ShapesMovie(), nullptr);
    const std::uint32_t marker = 0x11223344u;
    Image transparent = RenderMovie(*player, false, marker);
    EXPECT_EQ(transparent.At(2, 2), marker);
    EXPECT_EQ(transparent.At(25, 20), kOpaqueRed);
    Image opaque = RenderMovie(*player, true, marker);
    EXPECT_EQ(opaque.At(2, 2), 0xFF008000u);
    // The half-transparent blue over the green background.
    std::uint32_t mixed = opaque.At(65, 20);
    EXPECT_EQ(Image::Alpha(mixed), 255);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 64, 2);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 128, 2);
}

TEST(SwfRender, CompressedAndPlainFormsRenderIdentically) {
    vt::Movie movie = ShapesMovie();
    auto plain = LoadPlayer(movie, nullptr, false);
    auto packed = LoadPlayer(movie, nullptr, true);
    ASSERT_TRUE(plain && packed);
    EXPECT_TRUE(packed->Movie()->compressed);
    EXPECT_EQ(RenderMovie(*plain).pixels, RenderMovie(*packed).pixels);
}

TEST(SwfRender, RgbaFillsCombineToPartialAlpha) {
    vt::Movie m(20, 20);
    auto a = m.DefineRect(0, 0, 20, 20, {255, 255, 255, 64});
    m.PlaceAt(a, 1, 0, 0).PlaceAt(a, 2, 0, 0).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    Image image = RenderMovie(*player);
    // 64 then 64 over it: 64 + 64 * (255-64)/255 = 112.
    EXPECT_NEAR(Image::Alpha(image.At(10, 10)), 112, 1);
    EXPECT_EQ((image.At(10, 10) >> 16) & 0xFF, Image::Alpha(image.At(10, 10)));  // premultiplied white
}

TEST(SwfRender, ShowAllScalesAndCentresNoScaleKeepsPixelSize) {
    auto player = LoadPlayer(ShapesMovie(), nullptr);
    Image big(200, 200);
    player->Render(big.AsCanvas(), {0, 0, 200, 200}, false);
    // Show all: scale 2, the 160-high movie centred vertically (20 px above).
    EXPECT_EQ(big.At(25 * 2, 20 + 20 * 2), kOpaqueRed);
    EXPECT_EQ(big.At(25 * 2, 10), 0u);
    player->SetScaleMode(ScaleMode::kNoScale);
    Image same(200, 200);
    player->Render(same.AsCanvas(), {0, 0, 200, 200}, false);
    // No scale: 100x80 centred in 200x200, so offset 50,60.
    EXPECT_EQ(same.At(50 + 25, 60 + 20), kOpaqueRed);
    EXPECT_EQ(same.At(50 + 45, 60 + 20), 0u);
}

TEST(SwfRender, ZoomAndZoomRectChangeWhatIsShown) {
    auto player = LoadPlayer(ShapesMovie(), nullptr);
    // Only the red rectangle's area, 10,10 .. 40,30 in pixels, shown all: the
    // 30x20 area scaled by 10/3 to 100x67, centred with 6.7 pixels above.
    player->SetZoomRect(200, 200, 800, 600);
    Image zoomed = RenderMovie(*player);
    EXPECT_EQ(zoomed.At(2, 8), kOpaqueRed);
    EXPECT_EQ(zoomed.At(97, 72), kOpaqueRed);
    EXPECT_EQ(zoomed.At(50, 3), 0u);
    player->Zoom(0);
    Image whole = RenderMovie(*player);
    EXPECT_EQ(whole.At(2, 2), 0u);
    player->Zoom(50);  // in: the middle half of the frame
    Image in = RenderMovie(*player);
    // Frame point (30,55), inside the circle, maps to ((30-25)*2, (55-20)*2).
    EXPECT_EQ(in.At(10, 70), 0xFFFFFF00u);
    EXPECT_EQ(in.At(10, 10), 0xFFFF0000u);  // frame (30,25): red
    EXPECT_EQ(in.At(60, 10), 0x80000080u);  // frame (55,25): the half-alpha blue

    player->Zoom(200);  // back out to the whole frame
    EXPECT_EQ(RenderMovie(*player).pixels, whole.pixels);
}

TEST(SwfRender, BottomUpBuffersGetTheSamePicture) {
    auto player = LoadPlayer(ShapesMovie(), nullptr);
    Image topDown = RenderMovie(*player);
    Image storage(100, 80);
    Canvas bottomUp{reinterpret_cast<std::uint8_t*>(storage.pixels.data()) + 4 * 100 * 79, -4 * 100, 100, 80};
    player->Render(bottomUp, {0, 0, 100, 80}, false);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(storage.At(x, 79 - y), topDown.At(x, y)) << x << "," << y;
}

TEST(SwfRender, LinesTextAndColourTransformsAreDrawn) {
    vt::Movie m(100, 100);
    auto framed = m.DefineShape({{vt::Path::Rect(10, 10, 80, 80), std::nullopt, vt::LineStyle{4, {0, 0, 255}}}});
    auto text = m.DefineEditText({.x = 5, .y = 50, .width = 90, .height = 20, .variable = "label", .text = "hello",
                                  .color = {10, 20, 30}, .fontHeight = 14});
    auto square = m.DefineRect(40, 40, 20, 20, {255, 255, 255});
    vt::PlaceOptions tinted{.colorTransform = vt::ColorTransform{.mulR = 1, .mulG = 0, .mulB = 0, .mulA = 0.5}};
    m.Place(framed, 1).Place(text, 2).Place(square, 3, tinted).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    Image image = RenderMovie(*player);
    EXPECT_EQ(image.At(10, 50), 0xFF0000FFu);  // on the 4-pixel blue outline
    EXPECT_EQ(image.At(50, 30), 0u);           // inside the unfilled outline
    EXPECT_EQ(image.At(50, 50), 0x80800000u);  // white * (1,0,0,0.5), premultiplied
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].text, "hello");
    EXPECT_NEAR(host.texts[0].left, 5, 0.01);
    EXPECT_NEAR(host.texts[0].top, 50, 0.01);
    EXPECT_NEAR(host.texts[0].fontHeight, 14, 0.01);
    EXPECT_EQ(host.texts[0].fontName, "Arial");
    EXPECT_EQ(host.texts[0].color, (Rgba{10, 20, 30, 255}));
    player->SetVariable("label", "changed");
    host.texts.clear();
    RenderMovie(*player);
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].text, "changed");
}

TEST(SwfRender, ThinLinesGoToTheHostWhenItDrawsThem) {
    struct LineHost : RecordingHost {
        int lines = 0;
        bool DrawLine(const Canvas&, Point, Point, Rgba) override {
            ++lines;
            return true;
        }
    } host;
    vt::Movie m(50, 50);
    auto framed = m.DefineShape({{vt::Path::Rect(10, 10, 30, 30), std::nullopt, vt::LineStyle{1, {0, 0, 0}}}});
    m.Place(framed, 1).ShowFrame();
    auto player = LoadPlayer(m, &host);
    Image image = RenderMovie(*player);
    EXPECT_EQ(host.lines, 4);
    EXPECT_EQ(image.At(10, 20), 0u);  // the host drew them, not the rasteriser
}

}  // namespace
