// What the display list draws beyond plain shapes: strokes with their widths,
// caps and joins, fill rules, clip layers, morph shapes at a ratio, glyph
// text from embedded fonts, buttons with clips in their states, PlaceObject3.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using V = vt::Value;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

TEST(SwfDisplay, AOnePixelLineAtAWholePositionIsOnePixelWide) {
    vt::Movie m(40, 40);
    vt::Path vertical;
    vertical.MoveTo(10, 5).LineTo(10, 35);
    vt::Path horizontal;
    horizontal.MoveTo(5, 20).LineTo(35, 20);
    auto shape = m.DefineShape({{vertical, {}, vt::LineStyle{1, {0, 0, 0}}}, {horizontal, {}, vt::LineStyle{1, {0, 0, 0}}}});
    m.Place(shape, 1).ShowFrame();
    Image image = Draw(m);
    // Column 10 fully, its neighbours not at all.
    EXPECT_EQ(image.At(10, 12), 0xFF000000u);
    EXPECT_EQ(Image::Alpha(image.At(9, 12)), 0);
    EXPECT_EQ(Image::Alpha(image.At(11, 12)), 0);
    EXPECT_EQ(image.At(28, 20), 0xFF000000u);
    EXPECT_EQ(Image::Alpha(image.At(28, 19)), 0);
    EXPECT_EQ(Image::Alpha(image.At(28, 21)), 0);
}

TEST(SwfDisplay, LineCapsReachAsTheirStyleSays) {
    // A 10-pixel line from x 20 to 60 at y 20: round and square caps reach 5 pixels past the ends.
    struct Case {
        int cap;
        int firstX, lastX;
        bool cornerFilled;  // (16, 16): inside a square cap, outside a round one
    } cases[] = {{1, 20, 59, false}, {2, 15, 64, true}, {0, 15, 64, false}};
    for (const auto& c : cases) {
        vt::Movie m(80, 40);
        vt::Path line;
        line.MoveTo(20, 20).LineTo(60, 20);
        vt::LineStyle style{10, {0, 0, 0}};
        style.startCap = style.endCap = c.cap;
        if (c.cap == 0) style.join = 1;  // still written as a DefineShape4 line style
        m.Place(m.DefineShape({{line, {}, style}}), 1).ShowFrame();
        Image image = Draw(m);
        auto span = OpaqueSpanX(image, 20);
        EXPECT_EQ(span.first, c.firstX) << "cap " << c.cap;
        EXPECT_EQ(span.second, c.lastX) << "cap " << c.cap;
        EXPECT_EQ(Image::Alpha(image.At(16, 16)) > 127, c.cornerFilled) << "cap " << c.cap;
        auto vertical = OpaqueSpanY(image, 40);
        EXPECT_EQ(vertical.first, 15) << "cap " << c.cap;
        EXPECT_EQ(vertical.second, 24) << "cap " << c.cap;
    }
}

TEST(SwfDisplay, JoinsFillTheOuterCorner) {
    // A right angle at (40, 20) drawn 10 wide: a miter fills the corner square, a bevel cuts it.
    struct Case {
        int join;
        bool cornerFilled;  // (44, 16): the outer corner's tip
    } cases[] = {{2, true}, {1, false}, {0, false}};
    for (const auto& c : cases) {
        vt::Movie m(60, 60);
        vt::Path path;
        path.MoveTo(10, 20).LineTo(40, 20).LineTo(40, 50);
        vt::LineStyle style{10, {0, 0, 0}};
        style.join = c.join;
        style.startCap = style.endCap = 1;
        m.Place(m.DefineShape({{path, {}, style}}), 1).ShowFrame();
        Image image = Draw(m);
        EXPECT_EQ(Image::Alpha(image.At(44, 16)) > 127, c.cornerFilled) << "join " << c.join;
        EXPECT_EQ(image.At(42, 18), 0xFF000000u) << "join " << c.join;  // inside every join
    }
}

TEST(SwfDisplay, EvenOddFillLeavesTheInnerLoopEmpty) {
    vt::Movie m(40, 40);
    vt::Path rings = vt::Path::Rect(0, 0, 40, 40);
    rings.MoveTo(10, 10).LineTo(30, 10).LineTo(30, 30).LineTo(10, 30).Close();  // same direction
    m.Place(m.DefineShape({{rings, vt::Rgba{255, 0, 0}, {}}}), 1).ShowFrame();
    Image image = Draw(m);
    EXPECT_EQ(image.At(5, 5), kRed);
    EXPECT_EQ(image.At(20, 20), 0u);
}

TEST(SwfDisplay, ShapesSharingAnEdgeLeaveNoSeam) {
    // Two triangles of one colour splitting a square along its diagonal.
    vt::Movie m(40, 40);
    vt::Path a, b;
    a.MoveTo(0, 0).LineTo(40, 0).LineTo(0, 40).Close();
    b.MoveTo(40, 0).LineTo(40, 40).LineTo(0, 40).Close();
    m.Place(m.DefineShape({{a, vt::Rgba{0, 0, 255}, {}}, {b, vt::Rgba{0, 0, 255}, {}}}), 1).ShowFrame();
    Image image = Draw(m);
    for (int i = 1; i < 39; ++i) ASSERT_EQ(image.At(i, 39 - i), kBlue) << i;
}

TEST(SwfDisplay, ClipLayerShowsWhatIsUnderItOnlyInsideTheMask) {
    vt::Movie m(60, 60);
    auto mask = m.DefineRect(20, 20, 20, 20, {0, 0, 0, 10});  // colour and alpha do not matter
    auto big = m.DefineRect(0, 0, 60, 60, {255, 0, 0});
    auto above = m.DefineRect(0, 0, 10, 60, {0, 0, 255});
    vt::PlaceOptions clip;
    clip.clipDepth = 2;
    m.Place(mask, 1, clip).Place(big, 2).Place(above, 3).ShowFrame();
    Image image = Draw(m);
    EXPECT_EQ(image.At(30, 30), kRed);
    EXPECT_EQ(image.At(20, 20), kRed);  // the mask's edge, inclusive
    EXPECT_EQ(image.At(19, 30), 0u);
    EXPECT_EQ(image.At(40, 30), 0u);
    EXPECT_EQ(image.At(50, 50), 0u);
    // Depth 3 is past the clip depth: drawn everywhere.
    EXPECT_EQ(image.At(5, 5), kBlue);
}

TEST(SwfDisplay, ATimelineMaskGivenToSetMaskMasksOnlyByScript) {
    // Depth 1 masks depths 2 and 3 by the timeline; then depth 3's clip takes it as its mask by script.
    vt::Movie m(60, 60);
    auto clipOf = [&](double x, double y, double w, double h, vt::Rgba colour) {
        vt::Sprite s;
        s.Place(m.DefineRect(x, y, w, h, colour), 1).ShowFrame();
        return m.DefineSprite(s);
    };
    vt::PlaceOptions mask;
    mask.clipDepth = 3;
    mask.name = "mk";
    vt::PlaceOptions under, over;
    under.name = "under";
    over.name = "over";
    m.Place(clipOf(20, 20, 20, 20, {0, 0, 0}), 1, mask).Place(clipOf(0, 0, 60, 60, {255, 0, 0}), 2, under);
    m.Place(clipOf(0, 0, 30, 60, {0, 0, 255}), 3, over);
    vt::Actions a;
    a.Get("mk").Push({vt::Value::Int(1), vt::Value::Str("over")}).GetVariable().Push(vt::Value::Str("setMask")).Op(0x52).Pop();
    m.Do(a.Stop()).ShowFrame();
    Image image = Draw(m);
    EXPECT_EQ(image.At(5, 5), kRed) << "the depth below is no longer masked";
    EXPECT_EQ(image.At(50, 50), kRed);
    EXPECT_EQ(image.At(25, 25), kBlue) << "the clip shows through its mask";
    EXPECT_EQ(image.At(25, 45), kRed) << "and only there";
}

TEST(SwfDisplay, MaskInsideANestedSpriteWithAlpha) {
    vt::Movie m(60, 60);
    auto mask = m.DefineCircle(30, 30, 20, {0, 0, 0});
    auto fill = m.DefineRect(0, 0, 60, 60, {0, 255, 0});
    vt::Sprite inner;
    vt::PlaceOptions clip;
    clip.clipDepth = 2;
    inner.Place(mask, 1, clip).Place(fill, 2).ShowFrame();
    auto sprite = m.DefineSprite(inner);
    vt::PlaceOptions half;
    half.colorTransform = vt::ColorTransform{.mulA = 0.5};
    m.Place(sprite, 1, half).ShowFrame();
    Image image = Draw(m);
    EXPECT_EQ(image.At(30, 30), 0x80008000u);
    EXPECT_EQ(image.At(5, 5), 0u);
    // The circle's rim is soft.
    std::uint8_t rim = Image::Alpha(image.At(44, 44));
    EXPECT_GT(rim, 0);
    EXPECT_LT(rim, 128);
}

TEST(SwfDisplay, MorphShapeAtItsRatios) {
    // A square from (0,0)-(20,20) red to (40,20)-(60,40) blue.
    struct Case {
        std::uint16_t ratio;
        int x, y;
        std::uint32_t colour;
    } cases[] = {
        {0, 10, 10, kRed},
        {65535, 50, 30, kBlue},
        {32768, 30, 20, 0xFF80007Fu},  // half way in place and colour
    };
    for (const auto& c : cases) {
        vt::Movie m(60, 40);
        auto morph = m.DefineMorphShape({{vt::Path::Rect(0, 0, 20, 20), vt::Path::Rect(40, 20, 20, 20),
                                          {255, 0, 0}, {0, 0, 255}}});
        vt::PlaceOptions o;
        o.ratio = c.ratio;
        m.Place(morph, 1, o).ShowFrame();
        Image image = Draw(m);
        std::uint32_t p = image.At(c.x, c.y);
        EXPECT_EQ(p >> 24, 0xFFu) << c.ratio;
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((c.colour >> 16) & 0xFF), 2) << c.ratio;
        EXPECT_NEAR(static_cast<int>(p & 0xFF), static_cast<int>(c.colour & 0xFF), 2) << c.ratio;
    }
    // Half way the square spans x 20..40: its left edge has moved 20 pixels.
    vt::Movie m(60, 40);
    auto morph = m.DefineMorphShape({{vt::Path::Rect(0, 0, 20, 20), vt::Path::Rect(40, 20, 20, 20), {255, 0, 0}, {0, 0, 255}}});
    vt::PlaceOptions o;
    o.ratio = 32768;
    m.Place(morph, 1, o).ShowFrame();
    Image image = Draw(m);
    auto span = OpaqueSpanX(image, 20);
    EXPECT_EQ(span.first, 20);
    EXPECT_EQ(span.second, 39);
}

// A font whose glyph 0 ('A') is a full em square and glyph 1 ('B') a bar in its left half.
std::uint16_t BlockFont(vt::Movie& m, bool font3 = false) {
    const double em = font3 ? 20480 : 1024;
    vt::GlyphOutline square{'A', vt::Path::Rect(0, -em, em, em), em};
    vt::GlyphOutline bar{'B', vt::Path::Rect(0, -em, em / 2, em), em};
    vt::GlyphOutline space{' ', vt::Path{}, em / 2};
    return m.DefineFont("Blocks", {square, bar, space}, em * 0.8, em * 0.2, font3);
}

TEST(SwfDisplay, StaticTextGlyphsLandInTheirBoxes) {
    for (bool font3 : {false, true}) {
        vt::Movie m(100, 40);
        auto font = BlockFont(m, font3);
        // Height 20: each glyph is 20 pixels square on the baseline at y 30, the second 25 to the right.
        auto text = m.DefineText({{font, 20, {0, 0, 255}, 10, 30, {{0, 25}, {1, 25}}}});
        m.Place(text, 1).ShowFrame();
        Image image = Draw(m);
        EXPECT_EQ(image.At(10, 10), kBlue) << font3;
        EXPECT_EQ(image.At(29, 29), kBlue) << font3;
        EXPECT_EQ(image.At(30, 20), 0u) << font3;
        EXPECT_EQ(image.At(20, 9), 0u) << font3;
        EXPECT_EQ(image.At(20, 30), 0u) << font3;
        EXPECT_EQ(image.At(36, 20), kBlue) << font3;  // the bar: x 35..45
        EXPECT_EQ(image.At(46, 20), 0u) << font3;
    }
}

TEST(SwfDisplay, EditTextWithEmbeddedOutlinesWrapsAndAligns) {
    vt::Movie m(200, 100);
    auto font = BlockFont(m);
    // Field 0..104 wide (2-pixel gutters): 100 pixels of 10-pixel glyphs per line.
    vt::EditText wrapped{.x = 0, .y = 0, .width = 104, .height = 60, .variable = "", .text = "AAAAAA AAAAAA",
                         .color = {255, 0, 0}, .fontHeight = 10};
    wrapped.fontId = font;
    wrapped.useOutlines = wrapped.wordWrap = wrapped.multiline = true;
    vt::EditText centred{.x = 0, .y = 70, .width = 104, .height = 20, .variable = "", .text = "AA", .color = {0, 0, 255},
                         .fontHeight = 10};
    centred.fontId = font;
    centred.useOutlines = true;
    centred.align = 2;
    RecordingHost host;
    m.Place(m.DefineEditText(wrapped), 1).Place(m.DefineEditText(centred), 2).ShowFrame();
    Image image = Draw(m, &host);
    EXPECT_TRUE(host.texts.empty());  // drawn from the outlines, not through the host
    // First line: six glyphs from x 2 to 62, ascent 8 below the 2-pixel gutter.
    EXPECT_EQ(image.At(3, 5), kRed);
    EXPECT_EQ(image.At(61, 5), kRed);
    EXPECT_EQ(image.At(66, 5), 0u);  // the space and what follows went to the next line
    // Second line one line height (10) lower.
    EXPECT_EQ(image.At(3, 15), kRed);
    EXPECT_EQ(image.At(61, 15), kRed);
    // Centred: 20 pixels of glyphs in a 100-pixel line start at 2 + 40.
    EXPECT_EQ(image.At(43, 75), kBlue);
    EXPECT_EQ(image.At(61, 75), kBlue);
    EXPECT_EQ(image.At(40, 75), 0u);
    EXPECT_EQ(image.At(63, 75), 0u);
}

TEST(SwfDisplay, ATextFieldsTextSetByScript) {
    vt::Movie m(100, 40);
    vt::EditText field{.x = 5, .y = 5, .width = 90, .height = 20, .variable = "", .text = "before", .color = {0, 0, 0},
                       .fontHeight = 12};
    m.PlaceAt(m.DefineEditText(field), 1, 0, 0, "label")
        .Do(vt::Actions()
                .Push({V::Str("was"), V::Str("label.text")}).GetVariable().SetVariable()
                .Get("label").Push({V::Str("text"), V::Str("after")}).SetMember())
        .ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("was"), "before");
    RenderMovie(*player);
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].text, "after");
}

TEST(SwfDisplay, EditTextWithADeviceFontGoesToTheHost) {
    vt::Movie m(100, 40);
    vt::EditText field{.x = 5, .y = 5, .width = 90, .height = 20, .variable = "v", .text = "<b>bold</b> &amp; plain",
                       .color = {0, 0, 0}, .fontHeight = 12};
    field.html = true;
    m.Place(m.DefineEditText(field), 1).ShowFrame();
    RecordingHost host;
    Draw(m, &host);
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].text, "bold & plain");
    EXPECT_EQ(host.texts[0].align, TextRun::kLeft);
    // Laid out centred: the host is told so.
    vt::Movie centred(100, 40);
    vt::EditText title{.x = 5, .y = 5, .width = 90, .height = 20, .variable = "", .text = "Title", .color = {0, 0, 0},
                       .fontHeight = 12};
    title.align = 2;
    centred.Place(centred.DefineEditText(title), 1).ShowFrame();
    RecordingHost second;
    Draw(centred, &second);
    ASSERT_EQ(second.texts.size(), 1u);
    EXPECT_EQ(second.texts[0].align, TextRun::kCenter);
}

TEST(SwfDisplay, ButtonStatesDrawClipsAndDefineButtonActionsRunOnRelease) {
    vt::Movie m(60, 60);
    auto upShape = m.DefineRect(10, 10, 40, 40, {255, 0, 0});
    auto overShape = m.DefineRect(10, 10, 40, 40, {0, 255, 0});
    vt::Sprite upClip;
    upClip.Place(upShape, 1).ShowFrame();
    auto clip = m.DefineSprite(upClip);
    vt::Actions onRelease;
    onRelease.FsCommand("released", "1");
    auto button = m.DefineButton1({{.characterId = clip, .up = true, .over = false, .down = false, .hitTest = true},
                                   {.characterId = overShape, .up = false, .over = true, .down = true, .hitTest = false}},
                                  onRelease);
    m.Place(button, 1).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(RenderMovie(*player).At(30, 30), kRed);  // the clip in the up state
    EXPECT_TRUE(player->MouseMove(30, 30));            // its first frame's bounds are the hit area
    EXPECT_EQ(RenderMovie(*player).At(30, 30), kGreen);
    player->MouseDown(30, 30);
    EXPECT_TRUE(host.commands.empty());
    player->MouseUp(30, 30);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].first, "released");
}

TEST(SwfDisplay, ButtonRollOverAndRollOutConditionsAndClipsWithHandlers) {
    vt::Movie m(100, 40);
    auto face = m.DefineRect(0, 0, 40, 40, {0, 0, 255});
    vt::ButtonAction over{.onRollOver = true, .actions = vt::Actions().FsCommand("over", "")};
    vt::ButtonAction out{.onRollOut = true, .actions = vt::Actions().FsCommand("out", "")};
    auto button = m.DefineButton({{.characterId = face}}, {over, out});
    // A clip at x 60 with onRelease set by script acts as a button over its bounds.
    vt::Sprite clip;
    clip.Place(m.DefineRect(0, 0, 20, 20, {0, 255, 0}), 1).ShowFrame();
    auto clipId = m.DefineSprite(clip);
    vt::Actions handler;
    handler.FsCommand("clip released", "");
    m.Place(button, 1).PlaceAt(clipId, 2, 60, 10, "c")
        .Do(vt::Actions().Get("c").Push(V::Str("onRelease")).DefineFunction("", {}, handler).SetMember())
        .ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    player->MouseMove(10, 10);
    player->MouseMove(50, 35);
    EXPECT_TRUE(player->MouseMove(70, 20));
    player->MouseDown(70, 20);
    player->MouseUp(70, 20);
    EXPECT_EQ(host.CommandNames(), (std::vector<std::string>{"over", "out", "clip released"}));
}

TEST(SwfDisplay, PlaceObject3PlacesItsCharacter) {
    vt::Movie m(20, 20, 12, 8);
    vt::PlaceOptions o;
    o.placeObject3 = true;
    o.matrix = vt::Matrix::Translate(5, 5);
    m.Place(m.DefineRect(0, 0, 10, 10, {255, 0, 0}), 1, o).ShowFrame();
    Image image = Draw(m);
    EXPECT_EQ(image.At(10, 10), kRed);
    EXPECT_EQ(image.At(2, 2), 0u);
}

TEST(SwfDisplay, DamagedFontsAndMorphsAreSkippedAndTheRestDraws) {
    struct Case {
        const char* name;
        std::uint16_t code;
        vt::Bytes body;
    } cases[] = {
        // DefineFont2: one glyph whose offset points past the end.
        {"glyph offset past the end", 48, {0, 1, 1, 'F', 1, 0, 0xFF, 0x7F, 4, 0}},
        {"glyph count larger than the table", 48, {0, 1, 1, 'F', 0xFF, 0xFF, 2, 0}},
        {"DefineFont offsets past the end", 10, {0x10, 0x00, 0xFF, 0x00}},
        // DefineMorphShape: bounds, an offset past the end, no styles.
        {"morph offset past the end", 46, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        {"text with a glyph index field of 40 bits", 11, {0x00, 0x00, 40, 8, 0x80}},
    };
    for (const auto& c : cases) {
        vt::Movie m(20, 20);
        auto bad = m.DefineRaw(c.code, c.body);
        auto good = m.DefineRect(0, 0, 20, 20, {0, 0, 255});
        m.Place(good, 1);
        if (c.code != 48 && c.code != 10) m.Place(bad, 2);
        m.ShowFrame();
        Image image = Draw(m);
        EXPECT_EQ(image.At(10, 10), kBlue) << c.name;
    }
    // Morphs whose edge lists differ in length draw what they have.
    vt::Movie m(60, 40);
    vt::Path shorter;
    shorter.MoveTo(40, 20).LineTo(60, 20);
    auto morph = m.DefineMorphShape({{vt::Path::Rect(0, 0, 20, 20), shorter, {255, 0, 0}, {0, 0, 255}}});
    vt::PlaceOptions o;
    o.ratio = 30000;
    m.Place(morph, 1, o).ShowFrame();
    Draw(m);
}

}  // namespace
