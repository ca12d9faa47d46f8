// The focus rectangle: three device pixels of yellow just inside the bounds of
// a clip that has the keyboard focus, drawn over everything; Tab and
// Selection.setFocus show it, a mouse press hides it (before version 9 so do
// the pointer's moving and letting go), and _focusrect turns it off.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

constexpr int kTab = 18;
constexpr std::uint32_t kYellow = 0xFFFFFF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// A 60x60 movie: clip "c", a blue square from (10, 10) to (40, 40), reached by Tab; then the script.
vt::Movie FocusMovie(int version, const vt::Actions& script) {
    vt::Movie m(60, 60, 12, version);
    m.SetBackgroundColor({255, 255, 255});
    vt::Sprite square;
    square.Place(m.DefineRect(0, 0, 30, 30, {0, 0, 255}), 1).ShowFrame();
    vt::PlaceOptions named;
    named.name = "c";
    named.matrix = vt::Matrix::Translate(10, 10);
    m.Place(m.DefineSprite(square), 1, named);
    vt::Actions a;
    a.Get("c").Push({vt::Value::Str("tabEnabled"), vt::Value::Bool(true)}).Op(0x4F);
    a.Append(script);
    m.Do(a.Stop()).ShowFrame();
    return m;
}

vt::Actions SetGlobal(const char* name, const vt::Value& value) {
    return vt::Actions().Push({vt::Value::Str(name), value}).SetVariable();
}

vt::Actions SetOnClip(const char* name, const vt::Value& value) {
    return vt::Actions().Get("c").Push({vt::Value::Str(name), value}).Op(0x4F);
}

vt::Actions FocusByScript() {
    return vt::Actions().Get("c").Push({vt::Value::Int(1), vt::Value::Str("Selection")}).GetVariable()
        .Push(vt::Value::Str("setFocus")).Op(0x52).Pop();
}

struct HighlightCase {
    const char* what;
    int version;
    vt::Actions script;
    std::function<void(Player&)> input;
    bool shown;
};

}  // namespace

TEST(SwfFocusHighlight, ShowsWhereTheReferenceShowsIt) {
    const HighlightCase cases[] = {
        {"no focus", 8, {}, [](Player&) {}, false},
        {"Tab", 8, {}, [](Player& p) { p.KeyPress(kTab); }, true},
        {"Selection.setFocus", 8, FocusByScript(), [](Player&) {}, true},
        {"Tab, then a press elsewhere", 9, {}, [](Player& p) { p.KeyPress(kTab); p.MouseDown(55, 55); }, false},
        {"version 8: Tab, then the pointer moves", 8, {},
         [](Player& p) { p.KeyPress(kTab); p.MouseMove(55, 55); }, false},
        {"version 9: Tab, then the pointer moves", 9, {},
         [](Player& p) { p.KeyPress(kTab); p.MouseMove(55, 55); }, true},
        {"version 9: Tab, press and let go elsewhere, Tab", 9, {},
         [](Player& p) { p.KeyPress(kTab); p.MouseDown(55, 55); p.MouseUp(55, 55); p.KeyPress(kTab); }, true},
        {"_focusrect false", 8, SetGlobal("_focusrect", vt::Value::Bool(false)),
         [](Player& p) { p.KeyPress(kTab); }, false},
        {"the clip's own _focusrect false", 8, SetOnClip("_focusrect", vt::Value::Bool(false)),
         [](Player& p) { p.KeyPress(kTab); }, false},
        {"the clip's own true over the movie's false", 8,
         SetGlobal("_focusrect", vt::Value::Bool(false)).Append(SetOnClip("_focusrect", vt::Value::Bool(true))),
         [](Player& p) { p.KeyPress(kTab); }, true},
        {"version 5: a clip's _focusrect is the movie's", 5,
         SetGlobal("_focusrect", vt::Value::Bool(true)).Append(SetOnClip("_focusrect", vt::Value::Bool(false))),
         [](Player& p) { p.KeyPress(kTab); }, false},
    };
    for (const HighlightCase& c : cases) {
        RecordingHost host;
        auto player = LoadPlayer(FocusMovie(c.version, c.script), &host);
        ASSERT_TRUE(player) << c.what;
        c.input(*player);
        Image image = RenderMovie(*player, true);
        // The frame's outer and inner pixels, on each side; the square's inside; outside the clip.
        const std::uint32_t frame = c.shown ? kYellow : kBlue;
        for (auto [x, y] : {std::pair{10, 10}, {12, 25}, {25, 12}, {39, 39}, {37, 25}, {25, 37}})
            EXPECT_EQ(image.At(x, y), frame) << c.what << " at " << x << "," << y;
        EXPECT_EQ(image.At(13, 25), kBlue) << c.what << ": the frame is three pixels wide";
        EXPECT_EQ(image.At(25, 25), kBlue) << c.what;
        EXPECT_EQ(image.At(9, 25), kWhite) << c.what << ": nothing outside the bounds";
        EXPECT_EQ(image.At(40, 25), kWhite) << c.what;
    }
}
