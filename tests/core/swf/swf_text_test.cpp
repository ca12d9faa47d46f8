// Text fields: layout (wrapping, alignment, margins, indent, leading, kerning),
// their box (border, background, sizing to the text), password and length
// limits, the bound variable, typing through the runtime's input calls, the
// script properties, and damaged font and text tags.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using V = vt::Value;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

// Glyph 'A' is a full em square, 'B' a bar over the left quarter of a full advance, ' ' half an em of nothing.
std::uint16_t BlockFont(vt::Movie& m, bool font3 = false, const std::vector<vt::KerningPair>& kerning = {}) {
    const double em = font3 ? 20480 : 1024;
    vt::GlyphOutline square{'A', vt::Path::Rect(0, -em, em, em), em};
    vt::GlyphOutline bar{'B', vt::Path::Rect(0, -em, em / 4, em), em};
    vt::GlyphOutline space{' ', vt::Path{}, em / 2};
    return m.DefineFont("Blocks", {square, bar, space}, em * 0.8, em * 0.2, font3, kerning);
}

// A field drawn from the block font: 10-pixel glyphs, ascent 8, descent 2.
vt::EditText BlockField(std::uint16_t font, const std::string& text, double width = 104, double height = 60) {
    vt::EditText field{.x = 0, .y = 0, .width = width, .height = height, .variable = "", .text = text,
                       .color = {255, 0, 0}, .fontHeight = 10};
    field.fontId = font;
    field.useOutlines = true;
    return field;
}

TEST(SwfText, EmbeddedLinesAreAlignedAndPlacedInTheirRoom) {
    // 104-pixel fields: 2-pixel gutters leave 100 pixels; glyph rows 0..9 on the first line.
    struct Case {
        const char* name;
        std::string text;
        int align;
        double leftMargin, rightMargin, indent, leading;
        bool wrap;
        int row;                  // where the spans are measured
        std::pair<int, int> span;  // first and last opaque columns on that row
    } cases[] = {
        {"left", "AA", 0, 0, 0, 0, 0, false, 5, {2, 21}},
        {"right", "AA", 1, 0, 0, 0, 0, false, 5, {82, 101}},
        {"centre", "AA", 2, 0, 0, 0, 0, false, 5, {42, 61}},
        {"left margin", "AA", 0, 10, 0, 0, 0, false, 5, {12, 31}},
        {"right margin, right aligned", "AA", 1, 0, 10, 0, 0, false, 5, {72, 91}},
        {"indent on the first line", "AAAAAA AAAAAA", 0, 0, 0, 5, 0, true, 5, {7, 66}},
        {"no indent on a wrapped line", "AAAAAA AAAAAA", 0, 0, 0, 5, 0, true, 15, {2, 61}},
        {"indent on each paragraph", "AA\rAA", 0, 0, 0, 5, 0, false, 15, {7, 26}},
        // "AA AA" fills 45 of 100 pixels; its one space takes the 55 left over.
        {"justified wrapped line", "AA AA AAAAAA", 3, 0, 0, 0, 0, true, 5, {2, 101}},
        {"justified last line stays left", "AA AA AAAAAA", 3, 0, 0, 0, 0, true, 15, {2, 61}},
        // Leading 5: the second line's glyphs at rows 15..24.
        {"leading before the second line", "AA\nAA", 0, 0, 0, 0, 5, false, 14, {-1, -1}},
        {"leading moves the second line", "AA\nAA", 0, 0, 0, 0, 5, false, 15, {2, 21}},
    };
    for (const auto& c : cases) {
        vt::Movie m(120, 60);
        auto font = BlockFont(m);
        vt::EditText field = BlockField(font, c.text);
        field.align = c.align;
        field.leftMargin = c.leftMargin;
        field.rightMargin = c.rightMargin;
        field.indent = c.indent;
        field.leading = c.leading;
        field.wordWrap = field.multiline = c.wrap;
        m.Place(m.DefineEditText(field), 1).ShowFrame();
        Image image = Draw(m);
        EXPECT_EQ(OpaqueSpanX(image, c.row), c.span) << c.name;
    }
}

TEST(SwfText, AGlyphAdvancePastTheSignedRangeStaysForward) {
    // A DefineFont3 'A' (a 20480-unit em) whose advance of 40000 units (19.5 pixels at 10) needs all 16 bits.
    vt::Movie m(120, 40);
    vt::GlyphOutline wide{'A', vt::Path::Rect(0, -20480, 20480, 20480), 40000};
    auto font = m.DefineFont("Wide", {wide}, 20480 * 0.8, 20480 * 0.2, true);
    m.Place(m.DefineEditText(BlockField(font, "AA")), 1).ShowFrame();
    Image image = Draw(m);
    // The first A at 2..11, a gap, the second at 21.5..31.5.
    EXPECT_EQ(image.At(11, 5), kRed);
    EXPECT_EQ(image.At(15, 5), 0u);
    EXPECT_EQ(image.At(25, 5), kRed);
    EXPECT_EQ(image.At(33, 5), 0u);
}

TEST(SwfText, KerningPairsChangeTheAdvanceInBothEmSquares) {
    for (bool font3 : {false, true}) {
        const auto half = static_cast<std::int16_t>((font3 ? 20480 : 1024) / 2);
        vt::Movie m(120, 40);
        auto font = BlockFont(m, font3, {{'A', 'B', half}, {'B', 'A', static_cast<std::int16_t>(-half)}});
        m.Place(m.DefineEditText(BlockField(font, "ABA")), 1).ShowFrame();
        Image image = Draw(m);
        // A at 2..11; B's bar half an em further than its advance (17..19.5); the last A half an em early (22..31).
        EXPECT_EQ(image.At(11, 5), kRed) << font3;
        EXPECT_EQ(image.At(12, 5), 0u) << font3;
        EXPECT_EQ(image.At(16, 5), 0u) << font3;
        EXPECT_EQ(image.At(17, 5), kRed) << font3;
        EXPECT_EQ(image.At(18, 5), kRed) << font3;
        EXPECT_EQ(image.At(20, 5), 0u) << font3;
        EXPECT_EQ(image.At(21, 5), 0u) << font3;
        EXPECT_EQ(image.At(22, 5), kRed) << font3;
        EXPECT_EQ(OpaqueSpanX(image, 5).second, 31) << font3;
    }
    // Static text keeps the advances its records give.
    vt::Movie m(120, 40);
    auto font = BlockFont(m, false, {{'A', 'A', 512}});
    m.Place(m.DefineText({{font, 10, {255, 0, 0}, 2, 10, {{0, 10}, {0, 10}}}}), 1).ShowFrame();
    EXPECT_EQ(OpaqueSpanX(Draw(m), 5), (std::pair<int, int>{2, 21}));
}

TEST(SwfText, BorderBackgroundAndASizeThatFollowsTheText) {
    vt::Movie m(200, 80);
    auto font = BlockFont(m);
    vt::EditText boxed = BlockField(font, "", 40, 20);
    boxed.x = boxed.y = 10;
    boxed.border = true;
    // Sizes itself to "AA": 20 pixels of glyphs and the gutters, one line (10) tall with them.
    vt::EditText fitted = BlockField(font, "AA", 100, 50);
    fitted.x = 60;
    fitted.y = 10;
    fitted.border = fitted.autoSize = true;
    vt::EditText rightFitted = fitted;
    rightFitted.y = 40;
    rightFitted.align = 1;
    m.Place(m.DefineEditText(boxed), 1).PlaceAt(m.DefineEditText(fitted), 2, 0, 0, "fitted")
        .Place(m.DefineEditText(rightFitted), 3).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    Image image = RenderMovie(*player);
    // The border: the box's first row and column, and the row and column just past its last (the corner
    // where those two meet is not drawn).
    EXPECT_EQ(image.At(10, 10), kBlack);
    EXPECT_EQ(image.At(50, 29), kBlack);
    EXPECT_EQ(image.At(49, 30), kBlack);
    EXPECT_EQ(image.At(50, 30), 0u);
    EXPECT_EQ(image.At(49, 29), kWhite);  // the background inside
    EXPECT_EQ(image.At(11, 11), kWhite);
    EXPECT_EQ(image.At(30, 20), kWhite);
    EXPECT_EQ(image.At(9, 9), 0u);
    EXPECT_EQ(image.At(51, 20), 0u);
    // Left aligned: grows right from x 60 to 84, y 10 to 24.
    EXPECT_EQ(image.At(84, 15), kBlack);
    EXPECT_EQ(image.At(85, 15), 0u);
    EXPECT_EQ(image.At(70, 24), kBlack);
    EXPECT_EQ(image.At(70, 25), 0u);
    EXPECT_EQ(image.At(63, 15), kRed);
    // Right aligned: keeps its right edge at 160.
    EXPECT_EQ(OpaqueSpanX(image, 50), (std::pair<int, int>{136, 160}));
    EXPECT_EQ(player->GetVariable("fitted._width"), "24");
    EXPECT_EQ(player->GetVariable("fitted._height"), "14");
}

TEST(SwfText, PasswordFieldsShowAsterisksAndHoldTheirText) {
    vt::Movie m(100, 40);
    vt::EditText secret{.x = 0, .y = 0, .width = 90, .height = 20, .variable = "pin", .text = "1234",
                        .color = {0, 0, 0}, .fontHeight = 12};
    secret.password = true;
    m.PlaceAt(m.DefineEditText(secret), 1, 0, 0, "secret").ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    RenderMovie(*player);
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].text, "****");
    EXPECT_EQ(player->GetVariable("pin"), "1234");
    EXPECT_EQ(player->GetVariable("secret.text"), "1234");
}

TEST(SwfText, DeviceFontLinesWrapBreakAndAlignThroughTheHost) {
    // The default measure: each character half the height wide (5 pixels at 10), lines 10 pixels apart.
    vt::Movie m(200, 100);
    vt::EditText wrapped{.x = 0, .y = 0, .width = 54, .height = 60, .variable = "", .text = "aaaa bbbb cccc",
                         .color = {0, 0, 0}, .fontHeight = 10};
    wrapped.wordWrap = wrapped.multiline = true;
    wrapped.align = 2;
    vt::EditText broken{.x = 100, .y = 0, .width = 90, .height = 60, .variable = "", .text = "one\rtwo\r\nthree",
                        .color = {0, 0, 0}, .fontHeight = 10};
    broken.multiline = true;
    broken.leftMargin = 3;
    m.Place(m.DefineEditText(wrapped), 1).Place(m.DefineEditText(broken), 2).ShowFrame();
    RecordingHost host;
    Draw(m, &host);
    ASSERT_EQ(host.texts.size(), 5u);
    EXPECT_EQ(host.texts[0].text, "aaaa bbbb");
    EXPECT_EQ(host.texts[1].text, "cccc");
    EXPECT_EQ(host.texts[0].align, TextRun::kCenter);
    EXPECT_NEAR(host.texts[1].top - host.texts[0].top, 10, 0.01);
    EXPECT_NEAR(host.texts[0].left, 0, 0.01);
    EXPECT_NEAR(host.texts[0].right, 54, 0.01);
    EXPECT_EQ(host.texts[2].text, "one");
    EXPECT_EQ(host.texts[3].text, "two");
    EXPECT_EQ(host.texts[4].text, "three");
    EXPECT_NEAR(host.texts[4].top - host.texts[2].top, 20, 0.01);
    EXPECT_NEAR(host.texts[2].left, 103, 0.01);  // the margin moves the line's room
    EXPECT_NEAR(host.texts[2].clipLeft, 100, 0.01);  // clipped to the field's box
}

TEST(SwfText, HtmlFieldsReadAsTheirPlainText) {
    vt::Movie m(200, 60);
    vt::EditText field{.x = 0, .y = 0, .width = 190, .height = 50, .variable = "", .text = "",
                       .color = {0, 0, 0}, .fontHeight = 12};
    field.html = true;
    field.multiline = true;
    field.text = "<p>one &amp; <B>two</B></p><p>&#66;&#x43;&lt;&unknown; &amp</P><br/>";
    m.PlaceAt(m.DefineEditText(field), 1, 0, 0, "f").ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // Paragraph ends break lines (the last ones dropped); entities, named and numbered, are read.
    EXPECT_EQ(player->GetVariable("f.text"), "one & two\rBC<&unknown; &amp");
    RenderMovie(*player);
    ASSERT_EQ(host.texts.size(), 2u);
    EXPECT_EQ(host.texts[0].text, "one & two");
    EXPECT_EQ(host.texts[1].text, "BC<&unknown; &amp");
    // Text set on an HTML field reads back as it was set.
    player->SetVariable("f.text", "a < b\rc");
    EXPECT_EQ(player->GetVariable("f.text"), "a < b\rc");
    EXPECT_EQ(player->GetVariable("f.htmlText"), "a &lt; b<br>c");
}

TEST(SwfText, ADeviceFontsWeightAndSlantReachTheHost) {
    vt::Movie m(100, 40);
    // DefineFont2 with no glyphs: bold and italic, named "_serif".
    auto font = m.DefineRaw(48, {0x01 | 0x02, 1, 6, '_', 's', 'e', 'r', 'i', 'f', 0, 0, 2, 0});
    vt::EditText field{.x = 0, .y = 0, .width = 90, .height = 20, .variable = "", .text = "styled",
                       .color = {0, 0, 0}, .fontHeight = 12};
    field.fontId = font;
    m.Place(m.DefineEditText(field), 1).ShowFrame();
    RecordingHost host;
    Draw(m, &host);
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].fontName, "_serif");
    EXPECT_TRUE(host.texts[0].bold);
    EXPECT_TRUE(host.texts[0].italic);
}

TEST(SwfText, AJustifiedDeviceFontLineGoesToTheHostWordByWord) {
    // 5 pixels a character: "aa bb cc" (40) wraps before "dddd" in 50 pixels of room; its two spaces take
    // the 10 left over, 5 each.
    vt::Movie m(100, 40);
    vt::EditText field{.x = 0, .y = 0, .width = 54, .height = 30, .variable = "", .text = "aa bb cc dddd",
                       .color = {0, 0, 0}, .fontHeight = 10};
    field.wordWrap = field.multiline = true;
    field.align = 3;
    m.Place(m.DefineEditText(field), 1).ShowFrame();
    RecordingHost host;
    Draw(m, &host);
    ASSERT_EQ(host.texts.size(), 4u);
    const std::pair<const char*, double> expected[] = {{"aa", 0}, {"bb", 20}, {"cc", 40}, {"dddd", 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(host.texts[i].text, expected[i].first);
        EXPECT_NEAR(host.texts[i].left, expected[i].second, 0.01) << i;  // two pixels before the word
        EXPECT_EQ(host.texts[i].align, TextRun::kLeft);
    }
}

// An input field named "entry" bound to "typed", with the block font, at (10, 10).
vt::Movie InputMovie(const std::string& initial, int maxLength = -1, bool multiline = false) {
    vt::Movie m(200, 100);
    auto font = BlockFont(m);
    vt::EditText input = BlockField(font, initial, 104, 30);
    input.variable = "typed";
    input.readOnly = false;
    input.maxLength = maxLength;
    input.multiline = multiline;
    vt::EditText label = BlockField(font, "AA", 50, 20);
    label.y = 60;  // read only: a press focuses it, typing leaves it
    vt::EditText unselectable = input;
    unselectable.variable = "other";
    unselectable.noSelect = true;
    m.PlaceAt(m.DefineEditText(input), 1, 10, 10, "entry")
        .Place(m.DefineEditText(label), 2)
        .PlaceAt(m.DefineEditText(unselectable), 3, 120, 60)
        .Do(vt::Actions()
                .Get("entry")
                .Push(V::Str("onChanged"))
                .DefineFunction("", {}, vt::Actions().FsCommand("changed", ""))
                .SetMember())
        .ShowFrame();
    return m;
}

TEST(SwfText, AClickFocusesAnInputFieldAndKeysEditItAndItsVariable) {
    RecordingHost host;
    auto player = LoadPlayer(InputMovie("AAAA"), &host);
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->KeyPress('x'));  // nothing has the focus yet
    // Glyphs at x 12, 22, 32, 42 on the stage: a press at 23 lands between the first two.
    EXPECT_TRUE(player->MouseDown(23, 20));
    player->MouseUp(23, 20);
    EXPECT_EQ(player->FocusedField(), "_level0.entry");
    EXPECT_TRUE(player->CharacterTyped('B'));
    EXPECT_EQ(player->GetVariable("typed"), "ABAAA");
    EXPECT_EQ(host.CommandNames(), (std::vector<std::string>{"changed"}));
    // From "ABAAA" with the caret after the B.
    struct Step {
        int key;                  // a KeyPress code, or 0 for the character
        std::uint32_t character;
        const char* after;
    } steps[] = {
        {4, 0, "ABAAA"},                // end
        {8, 0, "ABAA"},                 // backspace
        {3, 0, "ABAA"},                 // home
        {6, 0, "BAA"},                  // delete
        {2, 0, "BAA"},                  // right
        {0, 0xE9, "B\xC3\xA9" "AA"},    // a character past ASCII, as the system's character message gives it
        {1, 0, "B\xC3\xA9" "AA"},       // left
        {0, ' ', "B \xC3\xA9" "AA"},    // in before the accented letter
        {13, 0, "B \xC3\xA9" "AA"},     // enter: nothing in a single-line field
    };
    for (const auto& s : steps) {
        if (s.key != 0)
            player->KeyPress(s.key);
        else
            player->CharacterTyped(s.character);
        EXPECT_EQ(player->GetVariable("typed"), s.after) << s.key << "/" << s.character;
    }
    EXPECT_EQ(player->GetVariable("entry.text"), "B \xC3\xA9" "AA");
    // The variable set from outside shows in the field, and typing goes on from there.
    player->SetVariable("typed", "AB");
    player->KeyPress(4);
    player->CharacterTyped('A');
    EXPECT_EQ(player->GetVariable("typed"), "ABA");
    // A press elsewhere takes the focus away; a read-only field takes it, as one that can be selected, but
    // typing does not change it; an unselectable one does not take it.
    EXPECT_FALSE(player->MouseDown(150, 20));
    EXPECT_EQ(player->FocusedField(), "");
    EXPECT_FALSE(player->CharacterTyped('B'));
    player->MouseDown(10, 65);
    EXPECT_EQ(player->FocusedField(), "_level0.instance1");
    EXPECT_FALSE(player->CharacterTyped('B'));
    player->MouseDown(130, 70);
    EXPECT_EQ(player->FocusedField(), "");
    EXPECT_EQ(player->GetVariable("typed"), "ABA");
}

TEST(SwfText, MaxLengthAndEnterInAMultilineField) {
    auto player = LoadPlayer(InputMovie("", 3, true), nullptr);
    ASSERT_TRUE(player);
    player->MouseDown(20, 20);
    for (char c : std::string("ABAB")) player->CharacterTyped(static_cast<unsigned char>(c));
    EXPECT_EQ(player->GetVariable("typed"), "ABA");  // the fourth is refused
    player->KeyPress(8);
    player->KeyPress(13);
    EXPECT_EQ(player->GetVariable("typed"), "AB\r");
    // A script may set more than the typing limit.
    player->SetVariable("typed", "AAAAAA");
    EXPECT_EQ(player->GetVariable("entry.text"), "AAAAAA");
}

TEST(SwfText, TabMovesTheKeyboardThroughTheInputFieldsAndThePointerKnowsThem) {
    vt::Movie m(200, 100);
    auto font = BlockFont(m);
    vt::EditText first = BlockField(font, "AA", 50, 20);
    first.readOnly = false;
    first.variable = "one";
    vt::EditText second = first;
    second.variable = "two";
    vt::EditText label = BlockField(font, "AB", 50, 20);  // read only: Tab passes it over, the pointer selects in it
    m.PlaceAt(m.DefineEditText(first), 1, 0, 0, "first")
        .PlaceAt(m.DefineEditText(label), 2, 0, 30, "label")
        .PlaceAt(m.DefineEditText(second), 3, 0, 60, "second")
        .ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    player->MouseMove(10, 10);
    EXPECT_TRUE(player->OverTextField());
    player->MouseMove(10, 40);
    EXPECT_TRUE(player->OverTextField()) << "read only, but selectable";
    player->MouseMove(150, 40);
    EXPECT_FALSE(player->OverTextField());
    EXPECT_TRUE(player->KeyPress(18));
    EXPECT_EQ(player->FocusedField(), "_level0.first");
    EXPECT_TRUE(player->KeyPress(18));
    EXPECT_EQ(player->FocusedField(), "_level0.second");
    player->CharacterTyped('B');  // its text was selected: replaced
    EXPECT_EQ(player->GetVariable("two"), "B");
    player->KeyPress(18);
    EXPECT_EQ(player->FocusedField(), "_level0.first");  // round again
    EXPECT_EQ(player->GetVariable("one"), "AA");
}

TEST(SwfText, UpAndDownKeepToTheNearestPlaceOnTheNextLine) {
    auto player = LoadPlayer(InputMovie("AA\rAAAA", -1, true), nullptr);
    ASSERT_TRUE(player);
    player->MouseDown(55, 35);  // the second line's end (x 52)
    player->KeyPress(14);       // up: the first line ends at x 32, the nearest
    player->CharacterTyped('B');
    EXPECT_EQ(player->GetVariable("typed"), "AAB\rAAAA");
    player->KeyPress(15);  // down from x 42: after the third A
    player->CharacterTyped('B');
    EXPECT_EQ(player->GetVariable("typed"), "AAB\rAAABA");
    player->KeyPress(15);  // on the last line already: stays
    player->CharacterTyped('A');
    EXPECT_EQ(player->GetVariable("typed"), "AAB\rAAABAA");
}

TEST(SwfText, TypingPastTheBoxScrollsTheTextToKeepTheCaretInView) {
    vt::Movie m(100, 80);
    auto font = BlockFont(m);
    vt::EditText input = BlockField(font, "", 54, 20);  // room for five glyphs
    input.readOnly = false;
    vt::EditText lines = BlockField(font, "A\rA\rA\rA\rAB", 54, 24);  // shows two of its five lines
    lines.multiline = true;
    lines.y = 40;
    m.PlaceAt(m.DefineEditText(input), 1, 10, 10, "entry").PlaceAt(m.DefineEditText(lines), 2, 0, 0, "lines").ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    player->MouseDown(20, 15);
    for (char c : std::string("AAAAAAB")) player->CharacterTyped(static_cast<unsigned char>(c));
    EXPECT_EQ(player->GetVariable("entry.hscroll"), "20");
    EXPECT_EQ(player->GetVariable("entry.maxhscroll"), "20");
    Image image = RenderMovie(*player);
    // Moved left 20 pixels: the B's bar at 52..54.5 and the caret after its advance at 62; the fifth A was at 52..61.
    EXPECT_EQ(image.At(53, 15), kRed);
    EXPECT_EQ(image.At(58, 15), 0u);
    EXPECT_EQ(image.At(62, 15), kRed);
    player->KeyPress(3);  // home: back to the start
    EXPECT_EQ(player->GetVariable("entry.hscroll"), "0");

    EXPECT_EQ(player->GetVariable("lines.maxscroll"), "4");
    EXPECT_EQ(player->GetVariable("lines.scroll"), "1");
    Image top = RenderMovie(*player);
    EXPECT_EQ(top.At(5, 45), kRed);  // the first line's A (rows 40..49)
    player->SetVariable("lines.scroll", "4");
    EXPECT_EQ(player->GetVariable("lines.scroll"), "4");
    Image scrolled = RenderMovie(*player);
    // The fourth and fifth lines now: the fifth's B bar (12..14.5) on the second row (50..59).
    EXPECT_EQ(scrolled.At(13, 55), kRed);
    EXPECT_EQ(top.At(13, 55), 0u);
    player->SetVariable("lines.scroll", "9");  // past the end: the last that shows the last line
    EXPECT_EQ(player->GetVariable("lines.scroll"), "4");
    // Lines past the layout's limit are not laid out: 25,000 lines scroll as 20,000.
    std::string many;
    for (int i = 0; i < 25000; ++i) many += "A\r";
    player->SetVariable("lines.text", many);
    EXPECT_EQ(player->GetVariable("lines.maxscroll"), std::to_string(kMaxFieldLines - 1));
    player->SetVariable("lines.scroll", "30000");
    EXPECT_EQ(RenderMovie(*player).At(5, 55), kRed);  // the last line laid out shows
}

TEST(SwfText, RestrictLimitsWhatTypingEnters) {
    struct Case {
        const char* pattern;  // nullptr: none set
        const char* typed;
        const char* entered;
    } cases[] = {
        {nullptr, "a1-^", "a1-^"},
        {"0-9", "a1b2", "12"},
        {"A-Z", "aB c", "ABC"},    // lower case goes in as upper case
        {"A-Z ", "aB c", "AB C"},
        {"^xy", "xaybz", "abz"},  // an excluded letter is not let in as its other case
        {"a-z^q", "aqz", "az"},
        {"\\-\\^", "a-^", "-^"},  // escaped: a minus sign and a caret
        {"", "abc", ""},
    };
    for (const auto& c : cases) {
        auto player = LoadPlayer(InputMovie(""), nullptr);
        ASSERT_TRUE(player);
        if (c.pattern) player->SetVariable("entry.restrict", c.pattern);
        player->MouseDown(20, 20);
        for (const char* p = c.typed; *p; ++p) player->CharacterTyped(static_cast<unsigned char>(*p));
        EXPECT_EQ(player->GetVariable("typed").value_or(""), c.entered) << (c.pattern ? c.pattern : "(none)");
    }
    // A paste goes through it too; a script's text does not.
    auto player = LoadPlayer(InputMovie(""), nullptr);
    ASSERT_TRUE(player);
    player->SetVariable("entry.restrict", "0-9");
    EXPECT_EQ(player->GetVariable("entry.restrict"), "0-9");
    player->MouseDown(20, 20);
    std::string text = "a1b2";
    player->FieldCommand(Player::EditCommand::kPaste, text);
    EXPECT_EQ(player->GetVariable("typed"), "12");
    player->SetVariable("entry.text", "abc");
    EXPECT_EQ(player->GetVariable("typed"), "abc");
}

TEST(SwfText, TheFocusedFieldShowsItsCaret) {
    auto player = LoadPlayer(InputMovie(""), nullptr);
    ASSERT_TRUE(player);
    EXPECT_EQ(RenderMovie(*player).At(12, 15), 0u);
    player->MouseDown(50, 20);
    // An empty line: the caret stands at the text's start (x 12), from the line's top (12) to its bottom (22).
    Image focused = RenderMovie(*player);
    EXPECT_EQ(focused.At(12, 12), kRed);
    EXPECT_EQ(focused.At(12, 21), kRed);
    EXPECT_EQ(focused.At(12, 11), 0u);
    EXPECT_EQ(focused.At(12, 22), 0u);
    EXPECT_EQ(focused.At(13, 15), 0u);
    player->CharacterTyped('A');
    Image typed = RenderMovie(*player);
    EXPECT_EQ(typed.At(22, 15), kRed);  // after the glyph (12..21)
    EXPECT_EQ(typed.At(23, 15), 0u);
    // Without the focus, no caret.
    player->MouseDown(150, 20);
    EXPECT_EQ(RenderMovie(*player).At(22, 15), 0u);
}

TEST(SwfText, SelectAllCutCopyAndPasteOnTheFocusedField) {
    using Command = Player::EditCommand;
    auto player = LoadPlayer(InputMovie("AB"), nullptr);
    ASSERT_TRUE(player);
    std::string text = "unchanged";
    EXPECT_FALSE(player->FieldCommand(Command::kCopy, text));  // no field has the focus
    EXPECT_EQ(text, "unchanged");
    player->MouseDown(20, 20);
    Image plain = RenderMovie(*player);
    EXPECT_TRUE(player->FieldCommand(Command::kSelectAll, text));
    Image marked = RenderMovie(*player);
    // B's bar covers only the left quarter of its advance (22..32): the rest shows the selection behind it.
    EXPECT_EQ(plain.At(28, 15), 0u);
    EXPECT_EQ(marked.At(28, 15), 0xFF99CCFFu);
    EXPECT_EQ(marked.At(14, 15), kRed);  // the glyphs over it
    EXPECT_EQ(marked.At(33, 15), 0u);    // past the text
    EXPECT_TRUE(player->FieldCommand(Command::kCopy, text));
    EXPECT_EQ(text, "AB");
    EXPECT_EQ(player->GetVariable("typed"), "AB");
    player->CharacterTyped('B');  // in place of the selection
    EXPECT_EQ(player->GetVariable("typed"), "B");
    player->FieldCommand(Command::kSelectAll, text);
    EXPECT_TRUE(player->FieldCommand(Command::kCut, text));
    EXPECT_EQ(text, "B");
    EXPECT_EQ(player->GetVariable("typed"), "");
    text = "AB\rA";
    EXPECT_TRUE(player->FieldCommand(Command::kPaste, text));
    EXPECT_EQ(player->GetVariable("typed"), "AB");  // a single-line field takes the first line
    // Pressing and moving selects; the release ends it. "AB" now: 'A' 12..21, 'B' 22..31 on the stage.
    player->MouseDown(23, 20);  // between them
    player->MouseMove(33, 20);  // after the B
    player->MouseUp(33, 20);
    player->MouseMove(13, 20);  // no longer pressed: the selection stays
    EXPECT_TRUE(player->FieldCommand(Command::kCopy, text));
    EXPECT_EQ(text, "B");
    // The left arrow ends a selection at its start.
    player->FieldCommand(Command::kSelectAll, text);
    player->KeyPress(1);
    player->CharacterTyped('A');
    EXPECT_EQ(player->GetVariable("typed"), "AAB");
    // Backspace takes a selection away whole.
    player->FieldCommand(Command::kSelectAll, text);
    player->KeyPress(8);
    EXPECT_EQ(player->GetVariable("typed"), "");
}

TEST(SwfText, ScriptsReadAndSetAFieldsProperties) {
    vt::Movie m(200, 60);
    auto font = BlockFont(m);
    vt::EditText field = BlockField(font, "AA", 104, 20);
    field.border = true;
    vt::EditText html = BlockField(font, "<p>A &amp; B</p>", 104, 20);
    html.html = true;
    html.y = 30;
    vt::Actions read;
    read.Push({V::Str("before"), V::Str("f.text")}).GetVariable().SetVariable();
    read.Push({V::Str("htmlOff"), V::Str("f.htmlText")}).GetVariable().SetVariable();
    read.Push({V::Str("colour"), V::Str("f.textColor")}).GetVariable().SetVariable();
    read.Push({V::Str("plain"), V::Str("h.text")}).GetVariable().SetVariable();
    read.Push({V::Str("raw"), V::Str("h.htmlText")}).GetVariable().SetVariable();
    read.Push({V::Str("chars"), V::Str("f.maxChars")}).GetVariable().SetVariable();
    read.Push({V::Str("length"), V::Str("f.length")}).GetVariable().SetVariable();
    vt::Actions write;
    write.Get("f").Push({V::Str("textColor"), V::Int(0x0000FF)}).SetMember();
    write.Get("f").Push({V::Str("text"), V::Str("A")}).SetMember();
    write.Get("f").Push({V::Str("maxChars"), V::Int(5)}).SetMember();
    write.Get("f").Push({V::Str("variable"), V::Str("bound")}).SetMember();
    write.Get("f").Push({V::Str("_width"), V::Int(60)}).SetMember();
    // var fmt = f.getTextFormat(); size = fmt.size; f.setTextFormat(new TextFormat(null, null, null, null, null,
    // null, null, null, "right")).
    write.Push(V::Str("size")).Push({V::Int(0), V::Str("f")}).GetVariable().Push(V::Str("getTextFormat")).CallMethod()
        .Push(V::Str("size")).GetMember().SetVariable();
    write.Push({V::Str("right"), V::Null(), V::Null(), V::Null(), V::Null(), V::Null(), V::Null(), V::Null(), V::Null(),
                V::Int(9), V::Str("TextFormat")})
        .NewObject()
        .Push({V::Int(1), V::Str("f")})
        .GetVariable()
        .Push(V::Str("setTextFormat"))
        .CallMethod()
        .Pop();
    write.Push({V::Str("chars"), V::Str("f.maxChars")}).GetVariable().SetVariable();
    write.Push({V::Str("xscale"), V::Str("f._xscale")}).GetVariable().SetVariable();
    m.PlaceAt(m.DefineEditText(field), 1, 0, 0, "f").PlaceAt(m.DefineEditText(html), 2, 0, 0, "h").Do(read).ShowFrame();
    m.Do(write.Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("before"), "AA");
    EXPECT_EQ(player->GetVariable("htmlOff"), "AA");  // no HTML: the text itself
    EXPECT_EQ(player->GetVariable("colour"), "16711680");
    EXPECT_EQ(player->GetVariable("plain"), "A & B");
    EXPECT_EQ(player->GetVariable("raw"), "<p>A &amp; B</p>");
    EXPECT_EQ(player->GetVariable("chars"), "null");
    EXPECT_EQ(player->GetVariable("length"), "2");
    player->Tick();
    EXPECT_EQ(player->GetVariable("bound"), std::nullopt);  // a new binding reads the variable, it makes none
    EXPECT_EQ(player->GetVariable("size"), "10");
    EXPECT_EQ(player->GetVariable("chars"), "5");
    EXPECT_EQ(player->GetVariable("xscale"), "100");  // _width resized the box, not the field
    Image image = RenderMovie(*player);
    // 60 wide now, right aligned: the one blue glyph ends at 58, the border's right column just past the box.
    EXPECT_EQ(OpaqueSpanX(image, 5), (std::pair<int, int>{0, 60}));
    EXPECT_EQ(image.At(57, 5), kBlue);
    EXPECT_EQ(image.At(48, 5), kBlue);
    EXPECT_EQ(image.At(47, 5), kWhite);
    EXPECT_EQ(image.At(60, 5), kBlack);
    // Bound now: the variable set by script is what it shows.
    player->SetVariable("bound", "AA");
    image = RenderMovie(*player);
    EXPECT_EQ(image.At(38, 5), kBlue);
}

TEST(SwfText, ScriptsCreateTextFieldsAndReplaceTheirText) {
    vt::Movie m(200, 100);
    vt::Actions make;
    // this.createTextField("t", 5, 10, 20, 100, 30); t.text = "hi"; t.border = true;
    make.Push({V::Int(30), V::Int(100), V::Int(20), V::Int(10), V::Int(5), V::Str("t"), V::Int(6), V::Str("this")})
        .GetVariable().Push(V::Str("createTextField")).CallMethod().Pop();
    make.Get("t").Push({V::Str("text"), V::Str("hi")}).SetMember();
    make.Get("t").Push({V::Str("border"), V::Bool(true)}).SetMember();
    // t.replaceText(0, 1, "H"); t.replaceSel("ey "): after the replaced text, where the caret went.
    make.Push({V::Str("H"), V::Int(1), V::Int(0), V::Int(3), V::Str("t")}).GetVariable().Push(V::Str("replaceText"))
        .CallMethod().Pop();
    make.Push({V::Str("ey "), V::Int(1), V::Str("t")}).GetVariable().Push(V::Str("replaceSel")).CallMethod().Pop();
    make.Push(V::Str("depth")).Push({V::Int(0), V::Str("t")}).GetVariable().Push(V::Str("getDepth")).CallMethod()
        .SetVariable();
    m.Do(make).ShowFrame();
    m.Do(vt::Actions().Push({V::Int(0), V::Str("t")}).GetVariable().Push(V::Str("removeTextField")).CallMethod().Pop().Stop())
        .ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("t.text"), "Hey i");
    EXPECT_EQ(player->GetVariable("depth"), "5");
    Image image = RenderMovie(*player);
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].text, "Hey i");
    EXPECT_NEAR(host.texts[0].left, 10, 0.01);  // the field's box at (10, 20)
    EXPECT_NEAR(host.texts[0].top, 20, 0.01);
    EXPECT_NEAR(host.texts[0].fontHeight, 12, 0.01);
    EXPECT_EQ(image.At(10, 20), kBlack);
    EXPECT_EQ(image.At(110, 49), kBlack);
    EXPECT_EQ(image.At(109, 50), kBlack);
    EXPECT_EQ(image.At(110, 50), 0u);
    player->Tick();
    host.texts.clear();
    RenderMovie(*player);
    EXPECT_TRUE(host.texts.empty());
    EXPECT_EQ(player->GetVariable("t.text"), std::nullopt);
}

// A DefineFont2 body (after its id) as the writer makes it, for cutting short: where its code table starts
// and where its kerning pairs (the last thing in it) start.
vt::Bytes FontBody(const std::vector<vt::KerningPair>& kerning, std::size_t& codeTableAt, std::size_t& kerningAt) {
    vt::Movie scratch(10, 10);
    BlockFont(scratch, false, kerning);
    const vt::Bytes& tags = scratch.Tags();
    std::size_t header = (tags[0] & 0x3F) == 0x3F ? 6 : 2;
    vt::Bytes body(tags.begin() + static_cast<std::ptrdiff_t>(header) + 2, tags.end());
    const std::size_t table = 3 + 6 + 2;  // flags, language, name "Blocks", glyph count
    const std::size_t glyphs = 3;
    std::uint32_t codeOffset = 0;
    for (std::size_t i = 0; i < 4; ++i) codeOffset |= static_cast<std::uint32_t>(body[table + glyphs * 4 + i]) << (8 * i);
    codeTableAt = table + codeOffset;
    kerningAt = body.size() - kerning.size() * 6;
    return body;
}

vt::Bytes Cut(const vt::Bytes& bytes, std::size_t size) {
    return vt::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
}

TEST(SwfText, DamagedFontAndTextTagsDrawWhatIsSound) {
    std::size_t codeTableAt = 0, kerningAt = 0;
    vt::Bytes withPairs = FontBody({{'A', 'A', 512}, {'B', 'A', 512}}, codeTableAt, kerningAt);
    // The third glyph's offset far past the table: the second glyph, which ends there, and the third are empty.
    vt::Bytes offsetPastTheEnd = withPairs;
    const std::size_t thirdOffset = 3 + 6 + 2 + 2 * 4;
    offsetPastTheEnd[thirdOffset + 2] = offsetPastTheEnd[thirdOffset + 3] = 0x7F;
    struct Case {
        const char* name;
        vt::Bytes font;
        std::string text;
        std::pair<int, int> span;  // of the text on row 5
    } cases[] = {
        // B draws nothing; A comes after its advance and the pair's half em.
        {"glyph offset past the end", offsetPastTheEnd, "BA", {17, 26}},
        {"whole font", withPairs, "AA", {2, 26}},  // the pair moves the second A half an em on
        // The code table ends after 'A': 'B' has no glyph and nothing has an advance, so "BA" draws one A
        // after the half-height room a missing character takes, six tenths of the height wide.
        {"code table shorter than the glyphs", Cut(withPairs, codeTableAt + 2), "BA", {7, 16}},
        // Two pairs announced, one whole: that one still applies.
        {"kerning table cut short", Cut(withPairs, kerningAt + 6 + 3), "AA", {2, 26}},
        {"glyph bounds cut short, no kerning", Cut(withPairs, kerningAt - 3), "AA", {2, 21}},
    };
    for (const auto& c : cases) {
        vt::Movie m(60, 40);
        auto font = m.DefineRaw(48, c.font);
        m.Place(m.DefineEditText(BlockField(font, c.text, 56, 20)), 1).ShowFrame();
        auto player = LoadPlayer(m, nullptr);
        ASSERT_TRUE(player) << c.name;
        EXPECT_EQ(player->Movie()->tagsSkipped, 0u) << c.name;
        Image image = RenderMovie(*player);
        EXPECT_EQ(OpaqueSpanX(image, 5), c.span) << c.name;
    }

    // Static text: a record naming a font that is not there and a glyph past the font's end are left out;
    // the rest draws. An edit field naming a missing font goes to the host as device text.
    vt::Movie m(100, 60);
    auto font = BlockFont(m);
    auto text = m.DefineText({{999, 20, {0, 0, 255}, 10, 30, {{0, 25}}},
                              {font, 20, {0, 0, 255}, 40, 30, {{7, 25}, {0, 25}}}});
    vt::EditText orphan{.x = 0, .y = 40, .width = 90, .height = 20, .variable = "", .text = "lost",
                        .color = {0, 0, 0}, .fontHeight = 12};
    orphan.fontId = 999;
    orphan.useOutlines = true;
    m.Place(text, 1).Place(m.DefineEditText(orphan), 2);
    m.RawTag(73, {static_cast<std::uint8_t>(font), 0, 0x00, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x03});  // align zones: read, unused
    m.ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->Movie()->tagsSkipped, 0u);
    Image image = RenderMovie(*player);
    EXPECT_EQ(image.At(15, 20), 0u);     // the missing font's glyph
    EXPECT_EQ(image.At(45, 20), 0u);     // the glyph index past the font
    EXPECT_EQ(image.At(70, 20), kBlue);  // the A after it, 25 pixels on
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].text, "lost");
}

}  // namespace
