// Display objects a script made, drawn by the stage once they join the list: where they stand
// through their parents, their order among their siblings, and that leaving the list takes them
// off the picture. Each case is a document class (a MovieClip) whose constructor builds sprites.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/swf/swf_test_host.h"
#include "runtime/avm2/machine.h"
#include "support/abc_writer.h"

namespace vorlane::swf::avm2 {
namespace {

namespace vt = vorlane::testing;
using Emit = std::function<void(vt::AbcWriter&, vt::Code&)>;

enum Op : std::uint8_t {
    kPushByte = 0x24, kPushInt = 0x2D, kPushScope = 0x30, kConstructSuper = 0x49, kConstructProp = 0x4A,
    kCallPropVoid = 0x4F, kFindPropStrict = 0x5D, kGetLex = 0x60, kSetProperty = 0x61, kGetProperty = 0x66,
    kReturnVoid = 0x47, kGetLocal0 = 0xD0, kGetLocal = 0x62, kSetLocal = 0x63, kPushString = 0x2C, kNewFunction = 0x40,
};

// The name is looked up in the unnamed package and three flash packages at once, so the same
// helper serves trace, Sprite and plain properties such as x.
std::uint32_t Flash(vt::AbcWriter& w, const std::string& name) {
    std::vector<std::uint32_t> nss{w.Namespace(0x16, "")};
    for (const char* p : {"flash.display", "flash.events", "flash.geom"}) nss.push_back(w.Namespace(0x16, p));
    return w.Multiname(name, w.NsSet(nss));
}

// The steps of a case, on sprites kept in locals 1 to 4; local 0 is the document.
struct Step {
    // The fields are filled in order, so a step that needs a later one must give the ones before
    // it: {kMove, 1, 0, 20} sets local 1's x to 20, and its 0 for b is only a filler.
    enum Kind { kMake, kAdd, kAddToStage, kRemove, kMove, kSwap, kToBottom } kind;
    int a = 0, b = 0;  // locals (or the x a move sets); kMake: local, colour index
    int x = 0, y = 0, size = 0;
};

void EmitStep(vt::AbcWriter& w, vt::Code& c, const Step& s) {
    // Indexed by a kMake's b: 0 red, 1 blue, 2 green. There is no alpha here, while the pixels
    // read back carry it in their top byte.
    static const std::uint32_t kColours[] = {0xFF0000, 0x0000FF, 0x00FF00};
    auto local = [&](int i) { c.Op(kGetLocal).U30(static_cast<std::uint32_t>(i)); };
    // Index 0 means the document, so no sprite may be kept in local 0. The cast to void gives both
    // arms of the conditional the same type.
    auto parent = [&](int i) { i ? local(i) : void(c.Op(kGetLocal0)); };
    switch (s.kind) {
    case Step::kMake:  // new Sprite(), a filled square at (x, y) of its own
        c.Op(kFindPropStrict).U30(Flash(w, "Sprite")).Op(kConstructProp).U30(Flash(w, "Sprite")).U30(0);
        // The new sprite goes to its local at once and is fetched again for each call on its
        // graphics. It has no parent until a kAdd or kAddToStage step gives it one.
        c.Op(kSetLocal).U30(static_cast<std::uint32_t>(s.a));
        local(s.a);
        c.Op(kGetProperty).U30(Flash(w, "graphics"));
        // A colour is too large for a byte operand, so it goes through the integer pool.
        c.Op(kPushInt).U30(w.Int(static_cast<std::int32_t>(kColours[s.b])));
        c.Op(kCallPropVoid).U30(Flash(w, "beginFill")).U30(1);
        local(s.a);
        c.Op(kGetProperty).U30(Flash(w, "graphics"));
        // The operand is one signed byte, so coordinates and sizes must stay below 128.
        for (int v : {s.x, s.y, s.size, s.size}) c.Op(kPushByte).U8(static_cast<std::uint8_t>(v));
        c.Op(kCallPropVoid).U30(Flash(w, "drawRect")).U30(4);
        break;
    case Step::kAdd:  // b.addChild(a), b 0 for the document
        parent(s.b);
        local(s.a);
        c.Op(kCallPropVoid).U30(Flash(w, "addChild")).U30(1);
        break;
    case Step::kAddToStage:
        // The stage is reached through the document, so this step relies on the document being on
        // the stage while its constructor runs.
        c.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w, "stage"));
        local(s.a);
        c.Op(kCallPropVoid).U30(Flash(w, "addChild")).U30(1);
        break;
    case Step::kRemove:
        // b must be the sprite's present parent, 0 for the document, as in the kAdd that put it
        // there.
        parent(s.b);
        local(s.a);
        c.Op(kCallPropVoid).U30(Flash(w, "removeChild")).U30(1);
        break;
    case Step::kMove:
        local(s.a);
        // Only x changes. The square keeps the offset it was drawn with, so one drawn at 0 and
        // moved to 20 starts at 20, and one drawn at 5 would start at 25.
        c.Op(kPushByte).U8(static_cast<std::uint8_t>(s.x)).Op(kSetProperty).U30(Flash(w, "x"));
        break;
    case Step::kSwap:  // the document swaps a and b
        // The document is the receiver, so a and b must both be its own children; kToBottom needs
        // the same of a.
        c.Op(kGetLocal0);
        local(s.a);
        local(s.b);
        c.Op(kCallPropVoid).U30(Flash(w, "swapChildren")).U30(2);
        break;
    case Step::kToBottom:
        c.Op(kGetLocal0);
        local(s.a);
        c.Op(kPushByte).U8(0);
        c.Op(kCallPropVoid).U30(Flash(w, "setChildIndex")).U30(2);
        break;
    }
}

// The document's constructor runs the steps, then `more` (with the writer, to add its own methods).
using More = std::function<void(vt::AbcWriter&, vt::Code&)>;
// Builds a movie whose one class, Doc, extends MovieClip, and loads it. The player goes on
// reporting to host after this returns, so the caller must keep host alive as long as the player.
std::unique_ptr<Player> PlayDocument(test::RecordingHost& host, const std::vector<Step>& steps, const More& more = {},
                                     PlayerLimits limits = {}) {
    vt::AbcWriter w;
    auto doc = w.QName(w.Public(), "Doc");
    auto base = w.QName(w.Namespace(0x16, "flash.display"), "MovieClip");
    // The methods are numbered before their bodies exist, so `more` can ask the same writer for
    // further methods while the constructor is still being written.
    auto entry = w.Method(0), iinit = w.Method(0), cinit = w.Method(0);
    vt::Code ic;
    // The scope must be pushed before a step looks up a name such as Sprite, and the superclass
    // constructor runs before the steps use the document as a container.
    ic.Op(kGetLocal0).Op(kPushScope).Op(kGetLocal0).Op(kConstructSuper).U30(0);
    for (const Step& s : steps) EmitStep(w, ic, s);
    // Coming after the steps, this code finds the sprites already in their locals and on the list;
    // the mouse and key tests below depend on that.
    if (more) more(w, ic);
    ic.Op(kReturnVoid);
    w.Body(iinit, ic.Bytes(), 8);
    vt::Code cc;
    cc.Op(kReturnVoid);
    w.Body(cinit, cc.Bytes());
    vt::Code ec;
    // The base class is fetched before Doc is made from it, and the result is stored under the
    // same name that the script's trait and the movie's document class use.
    ec.Op(kGetLocal0).Op(kPushScope).Op(0x65).U8(0).Op(kGetLex).U30(base).Op(0x58).U30(0);
    ec.Op(0x68).U30(doc).Op(kReturnVoid);
    w.Body(entry, ec.Bytes());
    w.Class(doc, base, 0, iinit, cinit);
    w.Script(entry, {{doc, 4, 1, 0, 0, 0, 0}});
    auto player = std::make_unique<Player>(&host, limits);
    EXPECT_TRUE(player->Load(vt::As3Movie(w.Build(), 0, "Doc")));
    return player;
}

// Opaque pixels have 0xFF in the top byte, so red is 0xFFFF0000 and not the 0xFF0000 given to
// beginFill. kNothing marks a probe where only the alpha is compared.
constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kNothing = 0;

TEST(Avm2ScriptDisplay, MadeObjectsAreDrawnWhereTheListPutsThem) {
    struct Probe {
        int x, y;
        std::uint32_t colour;  // kNothing: transparent there
    };
    // In the case of two parents, sprite 3 is ten wide and first stands in sprite 1, over 0 to 10.
    // Added to sprite 2, which was moved to 20, it covers 20 to 30: (25, 5) is blue and (5, 5)
    // must be empty, or it would have been left in both.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<Probe> probes;
    };
    using S = Step;
    // The overlapping cases use a red square over 5 to 20 and a blue one over 10 to 25: both cover
    // (15, 15), so its colour tells which is on top, while only red covers (7, 7). In the parent
    // case a child square over 5 to 10 inside a parent moved by 20 lands on 25 to 30, so (27, 7)
    // is blue.
    const Case cases[] = {
        {"a sprite made and added is drawn",
         {{S::kMake, 1, 0, 10, 10, 20}, {S::kAdd, 1, 0}},
         {{20, 20, kRed}, {5, 5, kNothing}}},
        {"a sprite made but never added is not",
         {{S::kMake, 1, 0, 10, 10, 20}},
         {{20, 20, kNothing}}},
        {"it stands where it was moved, before or after it joined",
         {{S::kMake, 1, 0, 0, 0, 10}, {S::kMove, 1, 0, 20}, {S::kAdd, 1, 0}, {S::kMake, 2, 1, 0, 15, 10}, {S::kAdd, 2, 0}, {S::kMove, 2, 0, 25}},
         {{25, 5, kRed}, {5, 5, kNothing}, {30, 20, kBlue}, {5, 20, kNothing}}},
        {"a child is moved with its parent",
         {{S::kMake, 1, 0, 0, 0, 1}, {S::kMake, 2, 1, 5, 5, 5}, {S::kAdd, 2, 1}, {S::kAdd, 1, 0}, {S::kMove, 1, 0, 20}},
         {{27, 7, kBlue}, {7, 7, kNothing}}},
        {"a child taken off the list is no longer drawn",
         {{S::kMake, 1, 0, 10, 10, 20}, {S::kAdd, 1, 0}, {S::kRemove, 1, 0}},
         {{20, 20, kNothing}}},
        {"the later sibling is drawn over the earlier",
         {{S::kMake, 1, 0, 5, 5, 15}, {S::kMake, 2, 1, 10, 10, 15}, {S::kAdd, 1, 0}, {S::kAdd, 2, 0}},
         {{15, 15, kBlue}, {7, 7, kRed}}},
        {"re-adding a child brings it to the top",
         {{S::kMake, 1, 0, 5, 5, 15}, {S::kMake, 2, 1, 10, 10, 15}, {S::kAdd, 1, 0}, {S::kAdd, 2, 0}, {S::kAdd, 1, 0}},
         {{15, 15, kRed}}},
        {"swapping siblings swaps what is on top",
         {{S::kMake, 1, 0, 5, 5, 15}, {S::kMake, 2, 1, 10, 10, 15}, {S::kAdd, 1, 0}, {S::kAdd, 2, 0}, {S::kSwap, 1, 2}},
         {{15, 15, kRed}}},
        {"a child set to index 0 goes under the others",
         {{S::kMake, 1, 0, 5, 5, 15}, {S::kMake, 2, 1, 10, 10, 15}, {S::kAdd, 1, 0}, {S::kAdd, 2, 0}, {S::kToBottom, 2}},
         {{15, 15, kRed}}},
        {"a child of the stage is drawn",
         {{S::kMake, 1, 1, 20, 20, 5}, {S::kAddToStage, 1}},
         {{22, 22, kBlue}}},
        {"a child moved from one parent to another is drawn once, in the new one",
         {{S::kMake, 1, 0, 0, 0, 1}, {S::kMake, 2, 0, 0, 0, 1}, {S::kMake, 3, 1, 0, 0, 10},
          {S::kAdd, 1, 0}, {S::kAdd, 2, 0}, {S::kMove, 2, 0, 20}, {S::kAdd, 3, 1}, {S::kAdd, 3, 2}},
         {{25, 5, kBlue}, {5, 5, kNothing}}},
    };
    for (const Case& k : cases) {
        // Each case has its own host and player, so neither traces nor sprites pass from one to
        // the next.
        test::RecordingHost host;
        auto player = PlayDocument(host, k.steps);
        test::Image image = test::RenderMovie(*player);
        for (const Probe& p : k.probes) {
            const std::uint32_t at = image.At(p.x, p.y);
            if (p.colour == kNothing)
                EXPECT_EQ(test::Image::Alpha(at), 0) << k.what << " at " << p.x << "," << p.y;
            else
                EXPECT_EQ(at, p.colour) << k.what << " at " << p.x << "," << p.y;
        }
        // None of these scripts calls trace, so a line here means that something was reported
        // while they ran, and the first one is shown.
        EXPECT_TRUE(host.traces.empty()) << k.what << ": " << (host.traces.empty() ? "" : host.traces[0]);
    }
}

// Each frame a listener makes a hundred sprites it lets go, and shows only the last: the instances of
// the ones let go are given back, so in the last frame, long after as many as the stage may hold were
// made, the new sprite still gets one and is drawn.
TEST(Avm2ScriptDisplay, SpritesLetGoGiveTheirInstancesBack) {
    // Written into the constructor as `more`. In the listener, local 1 is the event, 2 the
    // counter, 3 the newest sprite and 4 the document.
    auto listen = [](vt::AbcWriter& w, vt::Code& c) {
        auto fn = w.Method(1);
        vt::Code l;
        // currentTarget is the object the listener was added to, here the document, even if the
        // event had another target.
        l.Op(kGetLocal).U30(1).Op(kGetProperty).U30(Flash(w, "currentTarget")).Op(kSetLocal).U30(4);
        l.Op(kPushByte).U8(0).Op(kSetLocal).U30(2);
        l.Label("loop").Op(0x09);
        // The test stands at the top, so the body runs for 0 to 99 and the loop ends when the
        // counter is 100.
        l.Op(kGetLocal).U30(2).Op(kPushByte).U8(100).Op(0xAD);  // lessthan
        l.Jump(0x12, "done");                                   // iffalse
        // Local 3 is the only thing that holds the new sprite, so storing the next one lets the
        // previous one go.
        l.Op(kFindPropStrict).U30(Flash(w, "Sprite")).Op(kConstructProp).U30(Flash(w, "Sprite")).U30(0).Op(kSetLocal).U30(3);
        l.Op(0xC2).U30(2);  // inclocal_i
        l.Jump(0x10, "loop");
        l.Label("done");
        // The sprite shown in the last frame is taken off before the new one is added, so the
        // document never holds more than one child from this listener.
        l.Op(kGetLocal).U30(4).Op(kCallPropVoid).U30(Flash(w, "removeChildren")).U30(0);
        l.Op(kGetLocal).U30(4).Op(kGetLocal).U30(3).Op(kCallPropVoid).U30(Flash(w, "addChild")).U30(1);
        // The square is drawn after the sprite has joined the list and covers 5 to 15 both ways,
        // so the probe at (10, 10) falls inside.
        l.Op(kGetLocal).U30(3).Op(kGetProperty).U30(Flash(w, "graphics"));
        l.Op(kPushInt).U30(w.Int(0xFF0000)).Op(kCallPropVoid).U30(Flash(w, "beginFill")).U30(1);
        l.Op(kGetLocal).U30(3).Op(kGetProperty).U30(Flash(w, "graphics"));
        for (int v : {5, 5, 10, 10}) l.Op(kPushByte).U8(static_cast<std::uint8_t>(v));
        l.Op(kCallPropVoid).U30(Flash(w, "drawRect")).U30(4);
        l.Op(kReturnVoid);
        w.Body(fn, l.Bytes(), 8);
        c.Op(kGetLocal0).Op(kPushString).U30(w.String("enterFrame")).Op(kNewFunction).U30(fn);
        c.Op(kCallPropVoid).U30(Flash(w, "addEventListener")).U30(2);
    };
    PlayerLimits limits;
    // Thirty frames of a hundred sprites make 3000, three times this limit; if none were given
    // back, it would be used up by about the tenth frame.
    limits.maxInstances = 1000;
    test::RecordingHost host;
    auto player = PlayDocument(host, {}, listen, limits);
    for (int i = 0; i < 30; ++i) player->Tick();
    test::Image image = test::RenderMovie(*player);
    EXPECT_EQ(image.At(10, 10), kRed);
    // The message is built only if the check fails, so traces[0] is read only when there is one.
    EXPECT_TRUE(host.traces.empty()) << host.traces[0];
}

// The pointer's events reach the sprite under it and bubble to the document, which traces
// "type target local stageX"; a press and release on different sprites is no click.
TEST(Avm2ScriptDisplay, MouseEventsGoToTheSpriteUnderThePointerAndBubble) {
    using S = Step;
    // Sprite 1 covers 5 to 20 both ways. Sprite 2 is drawn over 0 to 10 across and 5 to 15 down,
    // then moved by 20, so it covers 20 to 30 across and its local x is the stage x less 20.
    const std::vector<Step> steps = {{S::kMake, 1, 0, 5, 5, 15}, {S::kAdd, 1, 0}, {S::kMake, 2, 1, 0, 5, 10},
                                     {S::kAdd, 2, 0}, {S::kMove, 2, 0, 20}};
    auto listen = [](vt::AbcWriter& w, vt::Code& c) {
        // The names are set before any event comes, so that the trace can tell the targets apart.
        for (auto [local, name] : {std::pair{1, "a"}, {2, "b"}})
            c.Op(kGetLocal).U30(static_cast<std::uint32_t>(local)).Op(kPushString).U30(w.String(name)).Op(kSetProperty).U30(Flash(w, "name"));
        auto fn = w.Method(1);
        vt::Code l;
        l.Op(kFindPropStrict).U30(Flash(w, "trace"));
        // This only pushes a value, while text pushes and joins, so each field after the first
        // needs its own 0xA0 to join it to the line so far.
        auto field = [&](const char* name) { l.Op(kGetLocal).U30(1).Op(kGetProperty).U30(Flash(w, name)); };
        auto text = [&](const char* t) { l.Op(kPushString).U30(w.String(t)).Op(0xA0); };
        field("type");
        text(" ");
        l.Op(kGetLocal).U30(1).Op(kGetProperty).U30(Flash(w, "target")).Op(kGetProperty).U30(Flash(w, "name")).Op(0xA0);
        text(" ");
        field("localX");
        l.Op(0xA0);
        text(",");
        field("localY");
        l.Op(0xA0);
        text(" ");
        field("stageX");
        l.Op(0xA0);
        l.Op(kCallPropVoid).U30(Flash(w, "trace")).U30(1).Op(kReturnVoid);
        w.Body(fn, l.Bytes(), 4);
        // One method serves all five types. The listeners sit on the document and not on the
        // sprites, so a line that names a or b shows that the event bubbled.
        for (const char* type : {"mouseDown", "mouseUp", "click", "mouseOver", "mouseOut"}) {
            c.Op(kGetLocal0).Op(kPushString).U30(w.String(type)).Op(kNewFunction).U30(fn);
            c.Op(kCallPropVoid).U30(Flash(w, "addEventListener")).U30(2);
        }
    };
    test::RecordingHost host;
    auto player = PlayDocument(host, steps, listen);
    player->MouseMove(10, 10);
    player->MouseDown(10, 10);
    player->MouseUp(10, 10);
    // Leaving comes before entering, and both report the new point: mouseOut gives it in a's space
    // as 25,8 and mouseOver in b's as 5,8.
    player->MouseMove(25, 8);
    player->MouseDown(25, 8);
    // The release is at a point no MouseMove announced, so the player first reports the change of
    // sprite: out of b at 10 - 20 = -10, then over a. The release goes to a, and as the press was
    // on b there is no click.
    player->MouseUp(10, 10);
    EXPECT_EQ(host.traces, (std::vector<std::string>{
                               "mouseOver a 10,10 10", "mouseDown a 10,10 10", "mouseUp a 10,10 10", "click a 10,10 10",
                               "mouseOut a 25,8 25", "mouseOver b 5,8 25", "mouseDown b 5,8 25", "mouseOut b -10,10 10",
                               "mouseOver a 10,10 10", "mouseUp a 10,10 10"}));
}

// Keys go to the object Stage.focus names, else to the stage, and bubble up to it: the stage's
// listener traces "type keyCode charCode phase".
TEST(Avm2ScriptDisplay, KeysGoToTheFocusAndBubbleToTheStage) {
    struct Case {
        const char* what;
        bool focused;
        int key;
        std::vector<std::string> expected;
    };
    // A phase of 2 means the stage was itself the target, 3 that the event bubbled up to it. A
    // letter has the key code of its capital, 65 for 'a', but keeps its own character code, 97; a
    // digit has 55 for both.
    const Case cases[] = {
        {"a letter to the stage itself", false, 'a', {"keyDown 65 97 2", "keyUp 65 97 2"}},
        {"a digit up from the focused sprite", true, '7', {"keyDown 55 55 3", "keyUp 55 55 3"}},
        {"an arrow, which types nothing", true, 1, {"keyDown 37 0 3", "keyUp 37 0 3"}},
    };
    for (const Case& k : cases) {
        using S = Step;
        // k and the local names are taken by reference, which holds because PlayDocument calls
        // this before it returns.
        auto listen = [&](vt::AbcWriter& w, vt::Code& c) {
            if (k.focused) {
                // Sprite 1 is already made and added when this runs, since the steps come first.
                c.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w, "stage")).Op(kGetLocal).U30(1);
                c.Op(kSetProperty).U30(Flash(w, "focus"));
            }
            auto fn = w.Method(1);
            vt::Code l;
            l.Op(kFindPropStrict).U30(Flash(w, "trace"));
            l.Op(kGetLocal).U30(1).Op(kGetProperty).U30(Flash(w, "type"));
            for (const char* f : {"keyCode", "charCode", "eventPhase"}) {
                l.Op(kPushString).U30(w.String(" ")).Op(0xA0);
                l.Op(kGetLocal).U30(1).Op(kGetProperty).U30(Flash(w, f)).Op(0xA0);
            }
            l.Op(kCallPropVoid).U30(Flash(w, "trace")).U30(1).Op(kReturnVoid);
            w.Body(fn, l.Bytes(), 4);
            for (const char* type : {"keyDown", "keyUp"}) {
                // Listening on the stage, not the document, lets the same listener see keys aimed
                // at the stage itself.
                c.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w, "stage"));
                c.Op(kPushString).U30(w.String(type)).Op(kNewFunction).U30(fn);
                c.Op(kCallPropVoid).U30(Flash(w, "addEventListener")).U30(2);
            }
        };
        test::RecordingHost host;
        auto player = PlayDocument(host, {{S::kMake, 1, 0, 5, 5, 5}, {S::kAdd, 1, 0}}, listen);
        // One call gives both the keyDown and the keyUp.
        player->KeyPress(k.key);
        EXPECT_EQ(host.traces, k.expected) << k.what;
    }
}

}  // namespace
}  // namespace vorlane::swf::avm2
