// The action core: variables and paths, operators, branches, properties,
// buttons, variables loaded from files.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;

namespace {

// A movie with clip "a" holding clip "b", and the given actions on frame 1.
vt::Movie NestedMovie(const vt::Actions& actions) {
    vt::Movie m(100, 100);
    auto box = m.DefineRect(0, 0, 10, 20, {0, 0, 0});
    vt::Sprite inner;
    inner.PlaceAt(box, 1, 0, 0).ShowFrame();
    auto innerId = m.DefineSprite(inner);
    vt::Sprite outer;
    outer.PlaceAt(innerId, 1, 5, 5, "b").ShowFrame();
    auto outerId = m.DefineSprite(outer);
    m.PlaceAt(outerId, 1, 10, 10, "a").Do(actions).ShowFrame();
    return m;
}

TEST(SwfActions, VariablesReachedThroughEveryPathForm) {
    vt::Actions a;
    a.Set("plain", V::Str("p"))
        .Set("a.dot", V::Str("d"))
        .Set("_root.a.b.deep", V::Str("deep"))
        .Set("/a/b:slash", V::Str("s"))
        .Set("a:colon", V::Int(5));
    auto player = LoadPlayer(NestedMovie(a), nullptr);
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"plain", "p"},         {"_root.plain", "p"}, {"/:plain", "p"},   {"a.dot", "d"},
        {"/a:dot", "d"},        {"a.b.deep", "deep"}, {"/a/b:deep", "deep"}, {"_level0.a.b.slash", "s"},
        {"a.colon", "5"},       {"PLAIN", "p"},
    };
    for (const auto& c : cases) EXPECT_EQ(player->GetVariable(c.name), c.value) << c.name;
    EXPECT_EQ(player->GetVariable("missing"), std::nullopt);
    EXPECT_EQ(player->GetVariable("a.missing"), std::nullopt);
    EXPECT_EQ(player->GetVariable("nobody.plain"), std::nullopt);
}

TEST(SwfActions, HostSetVariableIsWhatTheMovieReads) {
    vt::Movie m(10, 10);
    m.ShowFrame();
    m.Do(vt::Actions()
             .Push({V::Str("echo"), V::Str("fromHost")})
             .GetVariable()
             .SetVariable()
             .Stop())
        .ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    player->SetVariable("fromHost", "42");
    player->Tick();
    EXPECT_EQ(player->GetVariable("echo"), "42");
}

struct Expression {
    const char* name;
    vt::Actions code;  // leaves one value on the stack
    const char* expected;
};

TEST(SwfActions, OperatorsGiveTheirResults) {
    std::vector<Expression> cases = {
        {"add", vt::Actions().Push({V::Int(2), V::Num(3.5)}).Add(), "5.5"},
        {"subtract", vt::Actions().Push({V::Int(2), V::Int(5)}).Subtract(), "-3"},
        {"multiply", vt::Actions().Push({V::Str("4"), V::Int(5)}).Multiply(), "20"},
        {"divide", vt::Actions().Push({V::Int(1), V::Int(4)}).Divide(), "0.25"},
        {"add2 strings", vt::Actions().Push({V::Str("a"), V::Int(1)}).Add2(), "a1"},
        {"add2 numbers", vt::Actions().Push({V::Int(1), V::Int(1)}).Add2(), "2"},
        {"less", vt::Actions().Push({V::Int(1), V::Int(2)}).Less2(), "true"},
        {"equals2", vt::Actions().Push({V::Str("3"), V::Int(3)}).Equals2(), "true"},
        {"string equals", vt::Actions().Push({V::Str("x"), V::Str("y")}).StringEquals(), "false"},
        {"and", vt::Actions().Push({V::Bool(true), V::Bool(false)}).And(), "false"},
        {"or", vt::Actions().Push({V::Bool(true), V::Bool(false)}).Or(), "true"},
        {"not", vt::Actions().Push({V::Int(0)}).Not(), "true"},
        {"concat", vt::Actions().Push({V::Str("ab"), V::Str("cd")}).StringAdd(), "abcd"},
        {"constants", vt::Actions().ConstantPool({"zero", "one"}).Push({V::Constant(1)}), "one"},
        {"nan", vt::Actions().Push({V::Str("x"), V::Int(1)}).Multiply(), "NaN"},
    };
    for (const auto& c : cases) {
        vt::Movie m(10, 10);
        m.Do(vt::Actions().Push(V::Str("result")).Append(c.code).SetVariable()).ShowFrame();
        auto player = LoadPlayer(m, nullptr);
        EXPECT_EQ(player->GetVariable("result"), c.expected) << c.name;
    }
}

TEST(SwfActions, IfAndJumpBranch) {
    // counter = 0; while (counter < 5) counter = counter + 1; done = "yes"
    vt::Actions a;
    a.Set("counter", V::Int(0))
        .Label("loop")
        .Push({V::Str("counter")}).GetVariable().Push(V::Int(5)).Less2().Not().If("end")
        .Push({V::Str("counter"), V::Str("counter")}).GetVariable().Push(V::Int(1)).Add2().SetVariable()
        .Jump("loop")
        .Label("end")
        .Set("done", V::Str("yes"));
    vt::Movie m(10, 10);
    m.Do(a).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    EXPECT_EQ(player->GetVariable("counter"), "5");
    EXPECT_EQ(player->GetVariable("done"), "yes");
}

TEST(SwfActions, EndlessLoopsStopAtTheStepBudget) {
    vt::Movie m(10, 10);
    m.Do(vt::Actions().Label("spin").Jump("spin")).Do(vt::Actions().Set("after", V::Str("ran"))).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("after"), "ran");
}

TEST(SwfActions, PropertiesOfClips) {
    vt::Actions a;
    a.Push({V::Str("a"), V::Int(0), V::Int(30)}).SetProperty()                  // a._x = 30
        .Push({V::Str("a/b"), V::Int(7), V::Bool(false)}).SetProperty()        // a.b._visible = false
        .Push({V::Str("w"), V::Str("/a/b"), V::Int(8)}).GetProperty().SetVariable()
        .Push({V::Str("h"), V::Str("a.b"), V::Int(9)}).GetProperty().SetVariable()
        .Push({V::Str("a"), V::Int(8), V::Int(40)}).SetProperty()              // a._width = 40
        .Set("a._y", V::Int(12));
    auto player = LoadPlayer(NestedMovie(a), nullptr);
    EXPECT_EQ(player->GetVariable("a._x"), "30");
    EXPECT_EQ(player->GetVariable("a._y"), "12");
    EXPECT_EQ(player->GetVariable("w"), "10");
    EXPECT_EQ(player->GetVariable("h"), "20");
    EXPECT_EQ(player->GetVariable("a.b._visible"), "false");
    EXPECT_EQ(player->GetVariable("a._width"), "40");
    EXPECT_EQ(player->GetVariable("a._xscale"), "400");
    EXPECT_EQ(player->GetVariable("a.b._target"), "/a/b");
    EXPECT_EQ(player->GetVariable("a.b._name"), "b");
}

TEST(SwfActions, SetTargetAndGotoActOnTheNamedClip) {
    vt::Movie m(10, 10);
    vt::Sprite clip;
    clip.Do(vt::Actions().Stop()).ShowFrame();
    clip.Label("two").Do(vt::Actions().FsCommand("clipTwo", "")).ShowFrame();
    clip.ShowFrame();
    auto id = m.DefineSprite(clip);
    m.PlaceAt(id, 1, 0, 0, "c")
        .Do(vt::Actions().SetTarget("c").GotoLabel("two").Set("here", V::Str("in clip")).SetTarget("").Stop())
        .ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    EXPECT_EQ(player->GetVariable("c._currentframe"), "2");
    EXPECT_EQ(player->GetVariable("c.here"), "in clip");
    EXPECT_EQ(player->GetVariable("here"), std::nullopt);
    EXPECT_EQ(host.CommandNames(), (std::vector<std::string>{"clipTwo"}));
}

TEST(SwfActions, GetUrl2RaisesFsCommandsAndOpensOtherUrls) {
    vt::Movie m(10, 10);
    m.Do(vt::Actions()
             .Push({V::Str("FSCommand:fullscreen"), V::Str("true")}).GetUrl2(false)
             .Push({V::Str("fscommand:lower"), V::Str("x")}).GetUrl2(false)
             .GetUrl("http://example.invalid/", "_blank"))
        .ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_EQ(host.commands.size(), 2u);
    EXPECT_EQ(host.commands[0], (std::pair<std::string, std::string>{"fullscreen", "true"}));
    EXPECT_EQ(host.commands[1], (std::pair<std::string, std::string>{"lower", "x"}));
    EXPECT_EQ(host.urls, (std::vector<std::string>{"http://example.invalid/|_blank"}));
}

TEST(SwfActions, LoadVariablesReadsNameValuePairsThroughTheHost) {
    vt::Movie m(10, 10);
    m.Do(vt::Actions().Push({V::Str("data.txt"), V::Str("_level0")}).GetUrl2(true)).ShowFrame();
    m.Do(vt::Actions()
             .Push({V::Str("seen"), V::Str("greeting")}).GetVariable().SetVariable()
             .Push({V::Str("vars/in.txt"), V::Str("/c")}).GetUrl2(true, true)
             .Stop())
        .ShowFrame();
    vt::Sprite clip;
    clip.ShowFrame();
    auto id = m.DefineSprite(clip);
    m.PlaceAt(id, 1, 0, 0, "c");
    RecordingHost host;
    host.files["data.txt"] = "greeting=hello+world&count=3&odd=%26%3D&empty=";
    host.files["vars/in.txt"] = "x=1";
    auto player = LoadPlayer(m, &host);
    EXPECT_EQ(player->GetVariable("greeting"), "hello world");
    EXPECT_EQ(player->GetVariable("count"), "3");
    EXPECT_EQ(player->GetVariable("odd"), "&=");
    EXPECT_EQ(player->GetVariable("empty"), "");
    player->Tick();
    EXPECT_EQ(player->GetVariable("seen"), "hello world");
    EXPECT_EQ(host.filesRead, (std::vector<std::string>{"data.txt"}));
}

TEST(SwfActions, ButtonsRunTheirPressReleaseAndKeyActions) {
    vt::Movie m(100, 100);
    auto face = m.DefineRect(0, 0, 40, 20, {0, 0, 255});
    vt::ButtonAction press{.onPress = true, .actions = vt::Actions().FsCommand("press", "")};
    vt::ButtonAction release{.onRelease = true, .actions = vt::Actions().FsCommand("release", "")};
    vt::ButtonAction enter{.keyCode = 13, .actions = vt::Actions().FsCommand("enter", "")};
    auto button = m.DefineButton({{.characterId = face}}, {press, release, enter});
    m.PlaceAt(button, 1, 30, 40).Do(vt::Actions().Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    RenderMovie(*player);
    EXPECT_FALSE(player->MouseMove(10, 10));
    EXPECT_TRUE(player->MouseMove(35, 45));
    EXPECT_FALSE(player->MouseDown(5, 5));
    EXPECT_TRUE(player->MouseDown(35, 45));
    EXPECT_TRUE(player->MouseUp(36, 46));
    EXPECT_TRUE(player->KeyPress(13));
    EXPECT_FALSE(player->KeyPress(32));
    // Pressed on the button, released elsewhere: no release action.
    player->MouseDown(35, 45);
    player->MouseUp(90, 90);
    EXPECT_EQ(host.CommandNames(), (std::vector<std::string>{"press", "release", "enter", "press"}));
}

TEST(SwfActions, UnsupportedActionsAreSkipped) {
    vt::Movie m(10, 10);
    m.Do(vt::Actions().Raw(0xB5, {1, 2, 3}).Op(0x3A).Set("after", V::Str("ok"))).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    EXPECT_EQ(player->GetVariable("after"), "ok");
}

}  // namespace
