// The order frame scripts, clip events and loads run in, as the reference player orders them: each case
// a small movie whose scripts name themselves (FSCommand), and the names in the order they must come.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace {

using namespace vorlane::swf;
using namespace vorlane::swf::test;
namespace vt = vorlane::testing;
using Names = std::vector<std::string>;

// Builds small movies in memory, loads each into a Player and checks what its scripts report,
// mostly as the list of FSCommand names a RecordingHost collected. Loading already runs the first
// frame, so names can be there before any Tick. Tables drive the cases for frame and clip events,
// button transitions and Stage properties, while single tests cover onLoad, keys, Tab focus and
// resizing. The recorded list is not cleared between steps, so later expectations in a test repeat
// the earlier names.
constexpr std::uint32_t kLoad = 1u << 0, kEnterFrame = 1u << 1, kUnload = 1u << 2, kInitialize = 1u << 9,
                        kConstruct = 1u << 18;

// The result is a plain action list, so the same helper serves as a frame script, a clip event
// handler or a function body.
vt::Actions Say(const std::string& name) { return vt::Actions().FsCommand(name, ""); }

// A sprite whose frames each name themselves: prefix1, prefix2, ...
std::uint16_t NamingSprite(vt::Movie& m, const std::string& prefix, int frames) {
    vt::Sprite s;
    // Each turn closes one frame: prefix "a" with 2 frames says a1, then a2. There is no Stop, so
    // only the number of ticks in a case limits how far the sprite plays.
    for (int f = 1; f <= frames; ++f) s.Do(Say(prefix + std::to_string(f))).ShowFrame();
    return m.DefineSprite(s);
}

// Each event pairs a flag, such as kLoad, with the actions to run for it; with no events the clip
// is only given its name.
vt::PlaceOptions Named(const std::string& name, std::vector<std::pair<std::uint32_t, vt::Actions>> events = {}) {
    vt::PlaceOptions o;
    o.name = name;
    o.clipActions = std::move(events);
    return o;
}

struct OrderCase {
    const char* what;
    std::function<void(vt::Movie&)> build;
    // Ticks made after loading; 0 checks what loading alone runs.
    int ticks;
    Names expected;
};

class EventOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(EventOrder, RunsAsTheReferenceOrdersIt) {
    const OrderCase& c = GetParam();
    vt::Movie m(40, 40);
    c.build(m);
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    for (int i = 0; i < c.ticks; ++i) player->Tick();
    // The whole list is compared, so an extra, missing or repeated event fails as well as a wrong
    // order.
    EXPECT_EQ(host.CommandNames(), c.expected) << c.what;
}

const OrderCase kCases[] = {
    {"a placed clip: initialize and construct before the waiting scripts; its load, then its first frame, "
     "where its tag stands",
     [](vt::Movie& m) {
         auto clip = NamingSprite(m, "clip", 1);
         // The root script's tag comes before the placement, yet initialize and construct are
         // expected ahead of it; only load and clip1 keep to the tag order.
         m.Do(Say("root"));
         m.Place(clip, 1, Named("c", {{kInitialize, Say("initialize")}, {kConstruct, Say("construct")},
                                      {kLoad, Say("load")}}));
         m.Do(vt::Actions().Stop()).ShowFrame();
     },
     0, Names{"initialize", "construct", "root", "load", "clip1"}},
    {"scripts in the frame's file order: a clip placed before the frame's script runs its first frame first",
     [](vt::Movie& m) {
         auto clip = NamingSprite(m, "clip", 1);
         m.Place(clip, 1, Named("c"));
         m.Do(Say("root").Stop()).ShowFrame();
     },
     0, Names{"clip1", "root"}},
    {"clips play newest first, the main timeline last",
     [](vt::Movie& m) {
         auto a = NamingSprite(m, "a", 2);
         auto b = NamingSprite(m, "b", 2);
         // On loading, the tags give root1, a1, b1. On the tick the order turns round: b was
         // placed after a, so b2 comes before a2, and root2 is last.
         m.Do(Say("root1")).Place(a, 1, Named("a")).Place(b, 2, Named("b")).ShowFrame();
         m.Do(Say("root2").Stop()).ShowFrame();
     },
     1, Names{"root1", "a1", "b1", "b2", "a2", "root2"}},
    {"every clip's enterFrame comes before the frames the tick enters",
     [](vt::Movie& m) {
         auto clip = NamingSprite(m, "clip", 2);
         // The expected names hold a single enterFrame, from the tick: the clip hears none in the
         // frame that places it.
         m.Place(clip, 1, Named("c", {{kEnterFrame, Say("enterFrame")}}));
         m.Do(Say("root1")).ShowFrame();
         m.Do(Say("root2").Stop()).ShowFrame();
     },
     1, Names{"clip1", "root1", "enterFrame", "clip2", "root2"}},
    {"a removed clip's unload events, its children's first, where the removal stands",
     [](vt::Movie& m) {
         vt::Sprite inner;
         inner.ShowFrame();
         auto innerId = m.DefineSprite(inner);
         vt::Sprite outer;
         outer.Place(innerId, 1, Named("child", {{kUnload, Say("child unload")}})).ShowFrame();
         auto outerId = m.DefineSprite(outer);
         m.Place(outerId, 1, Named("clip", {{kUnload, Say("clip unload")}})).ShowFrame();
         // Only the outer clip is removed, by its depth; the child goes with it and reports first.
         m.Remove(1).Do(Say("root2").Stop()).ShowFrame();
     },
     1, Names{"child unload", "clip unload", "root2"}},
    {"a goto past frames: what those frames placed runs before the frame gone to",
     [](vt::Movie& m) {
         auto clip = NamingSprite(m, "clip", 1);
         // GotoFrame counts from 0, so 2 is the third frame. The second is passed over, but the
         // clip it places must still say clip1 before root3.
         m.Do(Say("root1").GotoFrame(2)).ShowFrame();
         m.Place(clip, 1, Named("c")).ShowFrame();
         m.Do(Say("root3").Stop()).ShowFrame();
     },
     0, Names{"root1", "clip1", "root3"}},
    {"a goto back: the frame is built again, its script and what it places in its file order",
     [](vt::Movie& m) {
         auto clip = NamingSprite(m, "clip", 1);
         m.Do(Say("root1")).Place(clip, 1, Named("c")).ShowFrame();
         // The clip is removed before the goto, so frame 0 has to place a new one, which is why
         // clip1 is said a second time after root1.
         m.Remove(1).Do(Say("root2").GotoFrame(0).Stop()).ShowFrame();
     },
     1, Names{"root1", "clip1", "root2", "root1", "clip1"}},
    {"a sprite that does not close its last frame plays it once and stays there",
     [](vt::Movie& m) {
         vt::Sprite s;
         s.Do(Say("s1")).ShowFrame();
         s.Do(Say("s2"));  // no ShowFrame after it
         // Four ticks are more than the two frames need, so a sprite that looped would say s1
         // again and fail the case.
         m.Place(m.DefineSprite(s), 1, Named("s")).ShowFrame();
     },
     4, Names{"s1", "s2"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, EventOrder, ::testing::ValuesIn(kCases));

TEST(EventOrderScripts, TheMainTimelinesOnLoadComesAfterItsFirstFrame) {
    vt::Movie m(40, 40);
    using namespace vt;
    // The script sets the handler while the first frame is already running and says frame1 after
    // that, so the handler must still be found and run once the frame's script is done.
    m.Do(Actions()
             .Push({Value::Str("this")})
             .GetVariable()
             .Push({Value::Str("onLoad")})
             .DefineFunction("", {}, Say("onLoad"))
             .Op(0x4F)
             .Append(Say("frame1"))
             .Stop())
        .ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // The parentheses keep the commas inside the braces from being taken as separators between
    // macro arguments.
    EXPECT_EQ(host.CommandNames(), (Names{"frame1", "onLoad"}));
}

// A key listener that names the key events it hears.
vt::Movie KeyListenerMovie() {
    using vt::Value;
    vt::Movie m(40, 40);
    vt::Actions a;
    a.Push({Value::Str("l"), Value::Int(0), Value::Str("Object")}).Op(0x40).SetVariable();
    for (const char* event : {"onKeyDown", "onKeyUp"}) {
        // As a std::string the name is compared by its text below; comparing the char pointers
        // would not be reliable.
        const std::string name = event;
        a.Push({Value::Str("l")}).GetVariable().Push({Value::Str(name)})
            .DefineFunction("", {}, Say(name == "onKeyDown" ? "down" : "up")).Op(0x4F);
    }
    // Calls Key.addListener(l): the listener, the argument count 1, the Key object, then the
    // method name. The result is popped because nothing uses it.
    a.Push({Value::Str("l")}).GetVariable().Push({Value::Int(1), Value::Str("Key")}).GetVariable()
        .Push({Value::Str("addListener")}).Op(0x52).Pop();
    m.Do(a.Stop()).ShowFrame();
    return m;
}

TEST(EventOrderKeys, APressIsHeardReleasedAtOnceUnlessTheHostTellsReleases) {
    RecordingHost host;
    auto player = LoadPlayer(KeyListenerMovie(), &host);
    ASSERT_TRUE(player);
    // TellsKeyReleases was not called, so the press alone has to yield both down and up.
    player->KeyPress('a');
    EXPECT_EQ(host.CommandNames(), (Names{"down", "up"}));
    // A KeyUp that comes all the same is refused and adds no second up.
    EXPECT_FALSE(player->KeyUp('a')) << "no releases were promised";
    EXPECT_EQ(host.CommandNames(), (Names{"down", "up"}));
}

TEST(EventOrderKeys, ToldReleasesComeWithKeyUpAndTheKeyStaysDownUntilThen) {
    RecordingHost host;
    auto player = LoadPlayer(KeyListenerMovie(), &host);
    ASSERT_TRUE(player);
    // This comes before the press, because it decides whether KeyPress reports the release itself.
    player->TellsKeyReleases();
    player->KeyPress('a');
    // The ticks show that passing frames do not release the key; only KeyUp does.
    player->Tick();
    player->Tick();
    EXPECT_EQ(host.CommandNames(), (Names{"down"}));
    EXPECT_TRUE(player->keysDown['a']) << "held while the key is down";
    EXPECT_TRUE(player->KeyUp('a'));
    EXPECT_EQ(host.CommandNames(), (Names{"down", "up"}));
    EXPECT_FALSE(player->keysDown['a']);
}

// Two empty clips a and b that Tab reaches (tabIndex 2 and 1), each naming its focus events.
vt::Movie TabMovie() {
    using vt::Value;
    vt::Movie m(40, 40);
    vt::Sprite empty;
    empty.ShowFrame();
    auto id = m.DefineSprite(empty);
    // Placement and depth put a first while the tab indexes put b first, so a Tab order that
    // ignored tabIndex would fail the test.
    m.Place(id, 1, Named("a")).Place(id, 2, Named("b"));
    vt::Actions a;
    const std::pair<const char*, int> clips[] = {{"a", 2}, {"b", 1}};
    for (const auto& [name, index] : clips) {
        const std::string clip = name;
        a.Push({Value::Str(clip)}).GetVariable().Push({Value::Str("tabEnabled"), Value::Bool(true)}).Op(0x4F);
        a.Push({Value::Str(clip)}).GetVariable().Push({Value::Str("tabIndex"), Value::Int(index)}).Op(0x4F);
        a.Push({Value::Str(clip)}).GetVariable().Push({Value::Str("onSetFocus")})
            .DefineFunction("", {}, Say(clip + " set")).Op(0x4F);
        a.Push({Value::Str(clip)}).GetVariable().Push({Value::Str("onKillFocus")})
            .DefineFunction("", {}, Say(clip + " kill")).Op(0x4F);
    }
    m.Do(a.Stop()).ShowFrame();
    return m;
}

TEST(EventOrderFocus, TabFollowsTabIndexAndTheFocusHearsItComeAndGo) {
    RecordingHost host;
    auto player = LoadPlayer(TabMovie(), &host);
    ASSERT_TRUE(player);
    constexpr int kTab = 18;
    // Nothing has the focus yet, so the first Tab goes to the lowest index, b with 1, and there is
    // no kill event.
    player->KeyPress(kTab);
    EXPECT_EQ(host.CommandNames(), (Names{"b set"}));
    // The clip losing the focus hears of it before the next one gains it.
    player->KeyPress(kTab);
    EXPECT_EQ(host.CommandNames(), (Names{"b set", "b kill", "a set"}));
    player->KeyPress(kTab);  // round to the first again
    EXPECT_EQ(host.CommandNames(), (Names{"b set", "b kill", "a set", "a kill", "b set"}));
    // Losing the window takes the focus from b, so a sixth name is added.
    player->WindowFocus(false);
    EXPECT_EQ(host.CommandNames(), (Names{"b set", "b kill", "a set", "a kill", "b set", "b kill"}));
    player->WindowFocus(true);
    // Still the six names from before: regaining the window sets no clip's focus.
    EXPECT_EQ(host.CommandNames().size(), 6u) << "the focus does not come back by itself";
}

// A button at (30, 40) to (70, 60) whose transitions name themselves.
vt::Movie TransitionsMovie() {
    vt::Movie m(100, 100);
    auto face = m.DefineRect(0, 0, 40, 20, {0, 0, 255});
    std::vector<vt::ButtonAction> actions;
    // Makes a separate action for each transition, with the one flag that set turns on, so every
    // name stands for exactly one transition.
    auto add = [&](const char* name, auto set) {
        vt::ButtonAction a;
        set(a);
        a.actions = Say(name);
        actions.push_back(a);
    };
    add("rollOver", [](vt::ButtonAction& a) { a.onRollOver = true; });
    add("rollOut", [](vt::ButtonAction& a) { a.onRollOut = true; });
    add("press", [](vt::ButtonAction& a) { a.onPress = true; });
    add("release", [](vt::ButtonAction& a) { a.onRelease = true; });
    add("dragOut", [](vt::ButtonAction& a) { a.onDragOut = true; });
    add("dragOver", [](vt::ButtonAction& a) { a.onDragOver = true; });
    add("releaseOutside", [](vt::ButtonAction& a) { a.onReleaseOutside = true; });
    // The 40 by 20 face starts at the origin, so placing the button at (30, 40) gives the area the
    // pointer cases aim at.
    m.PlaceAt(m.DefineButton({{.characterId = face}}, actions), 1, 30, 40).Do(vt::Actions().Stop()).ShowFrame();
    return m;
}

struct PointerCase {
    const char* what;
    std::function<void(Player&)> input;
    Names expected;
};

class ButtonTransitions : public ::testing::TestWithParam<PointerCase> {};

TEST_P(ButtonTransitions, AreTheReferencesOnes) {
    const PointerCase& c = GetParam();
    RecordingHost host;
    auto player = LoadPlayer(TransitionsMovie(), &host);
    ASSERT_TRUE(player);
    // The viewport matches the movie's 100 by 100, so pointer positions are stage pixels: (35, 45)
    // is on the button, (90, 90) is off it.
    player->SetViewport({0, 0, 100, 100});
    c.input(*player);
    EXPECT_EQ(host.CommandNames(), c.expected) << c.what;
}

const PointerCase kPointerCases[] = {
    {"over, press, release, out",
     [](Player& p) {
         p.MouseMove(35, 45);
         p.MouseDown(35, 45);
         p.MouseUp(35, 45);
         p.MouseMove(90, 90);
     },
     Names{"rollOver", "press", "release", "rollOut"}},
    {"pressed, dragged off and back, released on it",
     [](Player& p) {
         p.MouseMove(35, 45);
         p.MouseDown(35, 45);
         // The button is still held, so leaving it gives dragOut and not rollOut, and coming back
         // gives dragOver.
         p.MouseMove(90, 90);
         p.MouseMove(36, 46);
         p.MouseUp(36, 46);
     },
     Names{"rollOver", "press", "dragOut", "dragOver", "release"}},
    {"pressed, released off it: no rollOut",
     [](Player& p) {
         p.MouseMove(35, 45);
         p.MouseDown(35, 45);
         p.MouseMove(90, 90);
         p.MouseUp(90, 90);
         // One more move after the release, so that a rollOut arriving late would be caught.
         p.MouseMove(91, 91);
     },
     Names{"rollOver", "press", "dragOut", "releaseOutside"}},
    {"held down elsewhere and moved over it: nothing for a button that is no menu",
     [](Player& p) {
         p.MouseMove(5, 5);
         // The press starts on the empty stage, so the button must not react when the held pointer
         // reaches it.
         p.MouseDown(5, 5);
         p.MouseMove(35, 45);
     },
     Names{}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ButtonTransitions, ::testing::ValuesIn(kPointerCases));

struct StageSetting {
    const char* property;
    const char* given;
    const char* reads;
};

class StageProperties : public ::testing::TestWithParam<StageSetting> {};

TEST_P(StageProperties, ReadBackAsTheReferenceNormalisesThem) {
    using vt::Value;
    const StageSetting& c = GetParam();
    vt::Movie m(40, 30);
    vt::Actions a;
    a.Push({Value::Str("Stage")}).GetVariable().Push({Value::Str(c.property), Value::Str(c.given)}).Op(0x4F);
    // The name "read" is pushed first so that it lies below the property's value when SetVariable
    // takes both.
    a.Push({Value::Str("read"), Value::Str("Stage")}).GetVariable().Push({Value::Str(c.property)}).Op(0x4E).SetVariable();
    m.Do(a.Stop()).ShowFrame();
    // No host is needed, since the result is read from a variable and not from commands.
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("read"), c.reads) << c.property << " = " << c.given;
}

// For align, only the letters L, T, R and B count, in either case; repeats are dropped and the
// order becomes L, T, R, B, so "br" reads "RB". For scaleMode, a known name matches in any case
// and reads in its standard spelling, and an unknown one reads "showAll".
const StageSetting kStageSettings[] = {
    {"align", "TL", "LT"},           {"align", "br", "RB"},        {"align", "TllLBbbtRrrlBr", "LTRB"},
    {"align", "asdf", ""},           {"scaleMode", "EXACTFIT", "exactFit"}, {"scaleMode", "noborder", "noBorder"},
    {"scaleMode", "nonsense", "showAll"}, {"scaleMode", "noScale", "noScale"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StageProperties, ::testing::ValuesIn(kStageSettings));

TEST(StageSize, NoScaleGivesTheViewportsSizeAndTellsTheListeners) {
    using vt::Value;
    vt::Movie m(40, 30);
    vt::Actions a;
    a.Push({Value::Str("l"), Value::Int(0), Value::Str("Object")}).Op(0x40).SetVariable();
    a.Push({Value::Str("l")}).GetVariable().Push({Value::Str("onResize")}).DefineFunction("", {}, Say("resize")).Op(0x4F);
    // The listener is added before scaleMode changes, so that it is there to hear the resize the
    // change causes.
    a.Push({Value::Str("l")}).GetVariable().Push({Value::Int(1), Value::Str("Stage")}).GetVariable()
        .Push({Value::Str("addListener")}).Op(0x52).Pop();
    a.Push({Value::Str("Stage")}).GetVariable().Push({Value::Str("scaleMode"), Value::Str("noScale")}).Op(0x4F);
    a.Push({Value::Str("w"), Value::Str("Stage")}).GetVariable().Push({Value::Str("width")}).Op(0x4E).SetVariable();
    m.Do(a.Stop()).ShowFrame();
    RecordingHost host;
    Player player(&host);
    // The player is made by hand because the viewport must be set before Load, which runs the
    // script that reads Stage.width.
    player.SetViewport({0, 0, 90, 60});
    auto bytes = m.Build();
    ASSERT_TRUE(player.Load(bytes));
    EXPECT_EQ(host.CommandNames(), (Names{"resize"}));
    // The width is the viewport's 90, not the movie's 40.
    EXPECT_EQ(player.GetVariable("w"), "90");
}

}  // namespace
