// The player's classes for ActionScript 3 on small movies written with the ABC writer: event
// dispatch through the display list's phases and priorities, the containers and their errors, the
// document class on the stage, the order of the frame events, timers, and fscommand reaching the host.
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

// Opcode bytes for the emitters below. The local forms hold the local's index in the opcode, so
// helpers and loops here choose a local by passing kGetLocal2 or kSetLocal3 rather than a number.
enum Op : std::uint8_t {
    kPushNull = 0x20, kPushTrue = 0x26, kPushByte = 0x24, kPushString = 0x2C, kPushScope = 0x30,
    kNewFunction = 0x40, kCallProperty = 0x46, kReturnVoid = 0x47, kConstructSuper = 0x49, kConstructProp = 0x4A,
    kCallPropVoid = 0x4F, kFindPropStrict = 0x5D, kGetLex = 0x60, kGetProperty = 0x66, kSetProperty = 0x61,
    kGetLocal0 = 0xD0, kGetLocal1 = 0xD1, kGetLocal2 = 0xD2, kSetLocal1 = 0xD5, kSetLocal2 = 0xD6, kSetLocal3 = 0xD7,
    kGetLocal3 = 0xD3, kAdd = 0xA0, kPop = 0x29,
};

// A name the player's packages and the public namespace all answer to.
std::uint32_t Flash(vt::AbcWriter& w, const std::string& name) {
    // The name matches in the public namespace or in a listed package. Classes and members go
    // through the same helper; a class of another package needs its package added here.
    std::vector<std::uint32_t> nss{w.Namespace(0x16, "")};
    for (const char* p : {"flash.display", "flash.events", "flash.utils", "flash.system", "flash.geom", "flash.text"})
        nss.push_back(w.Namespace(0x16, p));
    return w.Multiname(name, w.NsSet(nss));
}

void Str(vt::AbcWriter& w, vt::Code& c, const std::string& s) { c.Op(kPushString).U30(w.String(s)); }

// new Name(), left on the stack.
void New(vt::AbcWriter& w, vt::Code& c, const std::string& cls, const Emit& args = {}, std::uint32_t count = 0) {
    // The object found lies under the arguments until the construct op takes them all. count must
    // equal the number of values args pushes, since nothing here checks it.
    c.Op(kFindPropStrict).U30(Flash(w, cls));
    // An empty std::function throws when called, so a constructor without arguments skips it.
    if (args) args(w, c);
    c.Op(kConstructProp).U30(Flash(w, cls)).U30(count);
}

// trace(text + <value the code leaves>)
void Trace(vt::AbcWriter& w, vt::Code& c, const std::string& text, const Emit& value = {}) {
    // The function's owner goes on the stack before the argument, as the call op needs. With no
    // value the text is traced alone; with one, the string on the left makes kAdd concatenate, so
    // null prints as "null".
    c.Op(kFindPropStrict).U30(Flash(w, "trace"));
    Str(w, c, text);
    if (value) {
        value(w, c);
        c.Op(kAdd);
    }
    c.Op(kCallPropVoid).U30(Flash(w, "trace")).U30(1);
}

// A listener function that traces its label and the event's phase (or its type).
std::uint32_t Listener(vt::AbcWriter& w, const std::string& label, const char* property = "eventPhase") {
    // Declares one parameter, so the event arrives in the listener's own local 1, which is
    // unrelated to local 1 of the code that registers it.
    auto fn = w.Method(1);
    vt::Code c;
    // The text before the value is the label and a colon: label "child low" at phase 2 traces
    // "child low:2". The code goes into its own buffer, so Listener may be called while another
    // method is being written.
    Trace(w, c, label + ":", [&](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal1).Op(kGetProperty).U30(Flash(w2, property)); });
    c.Op(kReturnVoid);
    w.Body(fn, c.Bytes());
    // The result is a method index, not a function object; Listen turns it into one at run time.
    return fn;
}

// target.addEventListener(type, listener, capture, priority), the target in a local.
void Listen(vt::AbcWriter& w, vt::Code& c, std::uint8_t targetLocal, const std::string& type, std::uint32_t fn,
            bool capture = false, int priority = 0) {
    // targetLocal is a get-local opcode, written as it stands. It pushes the receiver, and the
    // four arguments follow in order.
    c.Op(targetLocal);
    Str(w, c, type);
    // Makes a new function object where it runs, so two Listen calls register two distinct
    // listeners, even for the same method index.
    c.Op(kNewFunction).U30(fn);
    // The false branch pushes false for capture. The priority is a signed byte, so it must lie
    // between -128 and 127.
    c.Op(capture ? kPushTrue : 0x27).Op(kPushByte).U8(static_cast<std::uint8_t>(priority));
    c.Op(kCallPropVoid).U30(Flash(w, "addEventListener")).U30(4);
}

// A movie whose entry script runs the code emitted, or whose document class (extending base) runs it
// in its constructor, `this` in local 0.
using Pack = std::function<std::vector<std::uint8_t>(const vt::AbcBytes& abc)>;
// Load runs the code, so traces from construction are in the host when this returns. The player is
// handed back for tests that call Tick; it keeps a pointer to the host, which must outlive it.
std::unique_ptr<Player> Play(test::RecordingHost& host, const Emit& emit, const std::string& base = "", const Pack& pack = {}) {
    vt::AbcWriter w;
    auto entry = w.Method(0);
    // Without a base the code is the entry script itself, and local 0 is the script's global
    // object rather than a display object.
    if (base.empty()) {
        vt::Code c;
        c.Op(kGetLocal0).Op(kPushScope);
        emit(w, c);
        c.Op(kReturnVoid);
        w.Body(entry, c.Bytes());
        w.Script(entry);
    } else {
        auto doc = w.QName(w.Public(), "Doc");
        auto baseName = w.QName(w.Namespace(0x16, "flash.display"), base);
        auto iinit = w.Method(0), cinit = w.Method(0);
        vt::Code ic;
        // The base constructor runs before the emitted code, so that code can use this as a ready
        // display object, for instance to add children or read its stage.
        ic.Op(kGetLocal0).Op(kPushScope).Op(kGetLocal0).Op(kConstructSuper).U30(0);
        emit(w, ic);
        ic.Op(kReturnVoid);
        w.Body(iinit, ic.Bytes());
        vt::Code cc;
        cc.Op(kReturnVoid);
        w.Body(cinit, cc.Bytes());
        vt::Code ec;
        // The entry script has to create the class before the player can make the document from
        // it: it looks up the base, makes class 0 from it and stores the result on the global
        // object under the name Doc.
        ec.Op(kGetLocal0).Op(kPushScope).Op(0x65).U8(0).Op(kGetLex).U30(baseName).Op(0x58).U30(0);
        ec.Op(0x68).U30(doc).Op(kReturnVoid);
        w.Body(entry, ec.Bytes());
        w.Class(doc, baseName, 0, iinit, cinit);
        // Ties the name Doc to the class just declared, so that the store in the entry script has
        // a place to go.
        w.Script(entry, {{doc, 4, 1, 0, 0, 0, 0}});
    }
    auto player = std::make_unique<Player>(&host);
    // A pack function gets just the ABC block and must bind the class Doc itself, as TwoScenes
    // does. A failed load is reported, but the test goes on with the player.
    EXPECT_TRUE(player->Load(pack ? pack(w.Build()) : vt::As3Movie(w.Build(), 0, base.empty() ? "" : "Doc")));
    return player;
}

using Lines = std::vector<std::string>;

TEST(Avm2PlayerClasses, EventsPassCaptureTargetAndBubblePhasesInPriorityOrder) {
    test::RecordingHost host;
    Play(host, [](vt::AbcWriter& w, vt::Code& c) {
        New(w, c, "Sprite");
        c.Op(kSetLocal1);  // the parent
        New(w, c, "Sprite");
        c.Op(kSetLocal2);  // the child
        c.Op(kGetLocal1).Op(kGetLocal2).Op(kCallPropVoid).U30(Flash(w, "addChild")).U30(1);
        // The parent has one listener for the capture phase and one for the bubble phase. The
        // bubbling one is added first, yet must trace last.
        Listen(w, c, kGetLocal1, "ping", Listener(w, "parent bubble"));
        Listen(w, c, kGetLocal1, "ping", Listener(w, "parent capture"), true);
        // Added before the listener of priority 5 and expected after it: priority decides before
        // the order of adding.
        Listen(w, c, kGetLocal2, "ping", Listener(w, "child low"), false, 0);
        Listen(w, c, kGetLocal2, "ping", Listener(w, "child high"), false, 5);
        // A second add of the same listener is no second listener.
        Listen(w, c, kGetLocal2, "ping", Listener(w, "child high"), false, 5);
        c.Op(kGetLocal2);
        // The second argument makes the event bubble; without it the parent's plain listener would
        // not be called.
        New(w, c, "Event", [](vt::AbcWriter& w2, vt::Code& c2) { Str(w2, c2, "ping"), c2.Op(kPushTrue); }, 2);
        c.Op(kCallPropVoid).U30(Flash(w, "dispatchEvent")).U30(1);
    });
    // The numbers are the phases: 1 capture, 2 at the target, 3 bubble. "child high" stands twice
    // because each Listen call made its own function object.
    EXPECT_EQ(host.traces, (Lines{"parent capture:1", "child high:2", "child high:2", "child low:2", "parent bubble:3"}));
}

TEST(Avm2PlayerClasses, EventsPrintAndAnswerAsTheReferenceDoes) {
    struct Case {
        const char* what;
        Emit value;
        const char* expected;
    };
    // Captures by value, as the emitter outlives this call; it builds an event from its type
    // alone, leaving bubbles and cancelable at false.
    auto event = [](const char* cls, const char* type) {
        return [=](vt::AbcWriter& w, vt::Code& c) { New(w, c, cls, [=](vt::AbcWriter& w2, vt::Code& c2) { Str(w2, c2, type); }, 1); };
    };
    // An event that was not dispatched prints eventPhase=2. The undefined class name prints as
    // null inside the brackets.
    const Case cases[] = {
        {"an event's text", event("Event", "go"), "[Event type=\"go\" bubbles=false cancelable=false eventPhase=2]"},
        {"a timer event's text", event("TimerEvent", "timer"), "[TimerEvent type=\"timer\" bubbles=false cancelable=false eventPhase=2]"},
        {"a constant", [](vt::AbcWriter& w, vt::Code& c) { c.Op(kGetLex).U30(Flash(w, "Event")).Op(kGetProperty).U30(Flash(w, "ADDED_TO_STAGE")); }, "addedToStage"},
        {"a format whose class name is left undefined", [=](vt::AbcWriter& w, vt::Code& c) {
             // The event is the receiver; the undefined class name and the property to print lie
             // above it as the two arguments.
             event("Event", "go")(w, c);
             c.Op(0x21);  // pushundefined
             Str(w, c, "type");
             c.Op(kCallProperty).U30(Flash(w, "formatToString")).U30(2);
         }, "[null type=\"go\"]"},
        {"no listener", [](vt::AbcWriter& w, vt::Code& c) {
             New(w, c, "EventDispatcher");
             Str(w, c, "x");
             c.Op(kCallProperty).U30(Flash(w, "hasEventListener")).U30(1);
         }, "false"},
    };
    for (const Case& k : cases) {
        test::RecordingHost host;
        // The case's value is put into trace by concatenation, so events print through their own
        // toString. The case list outlives Play, which makes the capture by reference valid.
        Play(host, [&](vt::AbcWriter& w, vt::Code& c) { Trace(w, c, "", k.value); });
        EXPECT_EQ(host.traces, Lines{k.expected}) << k.what;
    }
}

TEST(Avm2PlayerClasses, ContainersRefuseWhatTheReferenceRefuses) {
    struct Case {
        const char* what;
        Emit call;  // parent in local 1, its child in local 2
        const char* expected;
    };
    // Builds a method call on the object in the given local. The argument count comes from the
    // list, so each argument emitter must push one value.
    auto on = [](std::uint8_t self, const char* method, std::vector<Emit> args) {
        return [=](vt::AbcWriter& w, vt::Code& c) {
            c.Op(self);
            for (auto& a : args) a(w, c);
            c.Op(kCallPropVoid).U30(Flash(w, method)).U30(static_cast<std::uint32_t>(args.size()));
        };
    };
    auto local = [](std::uint8_t op) { return [=](vt::AbcWriter&, vt::Code& c) { c.Op(op); }; };
    auto byte = [](int v) { return [=](vt::AbcWriter&, vt::Code& c) { c.Op(kPushByte).U8(static_cast<std::uint8_t>(v)); }; };
    auto null = [](vt::AbcWriter&, vt::Code& c) { c.Op(kPushNull); };
    // Local 1 holds one child, so index 0 is the one valid place for getChildAt and setChildIndex,
    // and 1 is already past the end. An insertion may also go at 1, behind the last child, so that
    // case uses 3.
    const Case cases[] = {
        {"a null child", on(kGetLocal1, "addChild", {null}), "TypeError: Error #2007: Parameter child must be non-null."},
        {"itself", on(kGetLocal1, "addChild", {local(kGetLocal1)}), "ArgumentError: Error #2024: An object cannot be added as a child of itself."},
        {"its parent", on(kGetLocal2, "addChild", {local(kGetLocal1)}),
         "ArgumentError: Error #2150: An object cannot be added as a child to one of it's children (or children's children, etc.)."},
        {"a stranger", on(kGetLocal2, "removeChild", {local(kGetLocal1)}),
         "ArgumentError: Error #2025: The supplied DisplayObject must be a child of the caller."},
        {"past the end", on(kGetLocal1, "getChildAt", {byte(1)}), "RangeError: Error #2006: The supplied index is out of bounds."},
        {"an insertion past the end", on(kGetLocal1, "addChildAt", {[](vt::AbcWriter& w, vt::Code& c) { New(w, c, "Sprite"); }, byte(3)}),
         "RangeError: Error #2006: The supplied index is out of bounds."},
        {"a move past the end", on(kGetLocal1, "setChildIndex", {local(kGetLocal2), byte(1)}), "RangeError: Error #2006: The supplied index is out of bounds."},
    };
    for (const Case& k : cases) {
        test::RecordingHost host;
        Play(host, [&](vt::AbcWriter& w, vt::Code& c) {
            New(w, c, "Sprite");
            c.Op(kSetLocal1);
            New(w, c, "Sprite");
            c.Op(kSetLocal2);
            c.Op(kGetLocal1).Op(kGetLocal2).Op(kCallPropVoid).U30(Flash(w, "addChild")).U30(1);
            // Expected to raise an error that ends the script.
            k.call(w, c);
            // Reached when the call raised no error; the line then shows in the trace and the
            // comparison fails.
            Trace(w, c, "not refused");
        });
        EXPECT_EQ(host.traces, Lines{k.expected}) << k.what;
    }
}

TEST(Avm2PlayerClasses, PlacesAreKeptAsTheReferenceKeepsThem) {
    struct Case {
        const char* what;
        const char* property;
        double set;
        const char* expected;
    };
    // Places are cut to whole twips, 20 to the pixel: 1.234 * 20 = 24.68 becomes 24, which reads
    // back as 1.2. For y, -167772160 * 20 is below the 32-bit range and ends at its minimum,
    // -2147483648 / 20 = -107374182.4, instead of wrapping to a positive number. Rotation loses
    // whole turns: 190 - 360 = -170 and 725 - 720 = 5.
    const Case cases[] = {
        {"x in whole twips", "x", 1.234, "1.2"},
        {"y past 32 bits of twips", "y", -167772160, "-107374182.4"},
        {"rotation within a half turn", "rotation", 190, "-170"},
        {"rotation of a full turn and more", "rotation", 725, "5"},
        {"scale as given", "scaleX", 2.5, "2.5"},
    };
    for (const Case& k : cases) {
        test::RecordingHost host;
        Play(host, [&](vt::AbcWriter& w, vt::Code& c) {
            New(w, c, "Sprite");
            c.Op(kSetLocal1);
            // Uses the constant pool's doubles, since fractions and large values do not fit the
            // byte operand used elsewhere.
            c.Op(kGetLocal1).Op(0x2F).U30(w.Double(k.set)).Op(kSetProperty).U30(Flash(w, k.property));
            Trace(w, c, "", [&](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal1).Op(kGetProperty).U30(Flash(w2, k.property)); });
        });
        EXPECT_EQ(host.traces, Lines{k.expected}) << k.what;
    }
}

TEST(Avm2PlayerClasses, ChildrenReorderAndReportTheirPlace) {
    test::RecordingHost host;
    Play(host, [](vt::AbcWriter& w, vt::Code& c) {
        New(w, c, "Sprite");
        c.Op(kSetLocal1);
        // Fills locals 2 and 3 with two sprites; the loop variable is the store opcode itself.
        for (std::uint8_t set : {kSetLocal2, kSetLocal3}) {
            New(w, c, "Sprite");
            c.Op(set);
        }
        c.Op(kGetLocal2);
        Str(w, c, "b");
        c.Op(kSetProperty).U30(Flash(w, "name"));
        // The order of adding sets the indexes: the sprite in local 2, named "b", gets 0 and the
        // other gets 1.
        for (std::uint8_t get : {kGetLocal2, kGetLocal3})
            c.Op(kGetLocal1).Op(get).Op(kCallPropVoid).U30(Flash(w, "addChild")).U30(1);
        // Asks the parent in local 1 for the index of the sprite that the given opcode pushes. The
        // call must keep its result, hence kCallProperty.
        auto index = [](std::uint8_t get) {
            return [=](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal1).Op(get).Op(kCallProperty).U30(Flash(w2, "getChildIndex")).U30(1); };
        };
        Trace(w, c, "b at ", index(kGetLocal2));
        // Exchanges the two children's places, so "b" moves from 0 to 1; finding it by name still
        // works afterwards.
        c.Op(kGetLocal1).Op(kGetLocal2).Op(kGetLocal3).Op(kCallPropVoid).U30(Flash(w, "swapChildren")).U30(2);
        Trace(w, c, "after the swap b at ", index(kGetLocal2));
        Trace(w, c, "by name: ", [](vt::AbcWriter& w2, vt::Code& c2) {
            c2.Op(kGetLocal1);
            Str(w2, c2, "b");
            c2.Op(kCallProperty).U30(Flash(w2, "getChildByName")).U30(1).Op(kGetProperty).U30(Flash(w2, "name"));
        });
        // Local 2 still holds the removed sprite, which lets the last trace read its parent as
        // null.
        c.Op(kGetLocal1).Op(kGetLocal2).Op(kCallPropVoid).U30(Flash(w, "removeChild")).U30(1);
        Trace(w, c, "left: ", [](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal1).Op(kGetProperty).U30(Flash(w2, "numChildren")); });
        Trace(w, c, "its parent: ", [](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal2).Op(kGetProperty).U30(Flash(w2, "parent")); });
    });
    EXPECT_EQ(host.traces, (Lines{"b at 0", "after the swap b at 1", "by name: b", "left: 1", "its parent: null"}));
}

TEST(Avm2PlayerClasses, TheDocumentIsOnTheStageAndItsChildrenHearTheyJoinedIt) {
    test::RecordingHost host;
    Play(host, [](vt::AbcWriter& w, vt::Code& c) {
        // Emitted after the base constructor's call, yet still inside the document's own
        // constructor: the stage must be set by then, not first at the end of construction.
        Trace(w, c, "stage in the constructor: ", [](vt::AbcWriter& w2, vt::Code& c2) {
            c2.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w2, "stage"));
        });
        Trace(w, c, "the root is itself: ", [](vt::AbcWriter& w2, vt::Code& c2) {
            // Compares root with this, so the trace says true when the document is its own root.
            c2.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w2, "root")).Op(kGetLocal0).Op(0xAB);
        });
        New(w, c, "Sprite");
        c.Op(kSetLocal1);
        // The four listeners are in place before the child is added. Their label equals the type
        // they wait for, so a line such as "added:added" shows that the right event arrived.
        Listen(w, c, kGetLocal1, "added", Listener(w, "added", "type"));
        Listen(w, c, kGetLocal1, "addedToStage", Listener(w, "addedToStage", "type"));
        Listen(w, c, kGetLocal1, "removed", Listener(w, "removed", "type"));
        Listen(w, c, kGetLocal1, "removedFromStage", Listener(w, "removedFromStage", "type"));
        // The document is already on the stage, so adding the child raises added and then
        // addedToStage, and removing it raises removed and then removedFromStage. No Tick follows;
        // the events come during these calls.
        c.Op(kGetLocal0).Op(kGetLocal1).Op(kCallPropVoid).U30(Flash(w, "addChild")).U30(1);
        c.Op(kGetLocal0).Op(kGetLocal1).Op(kCallPropVoid).U30(Flash(w, "removeChild")).U30(1);
    }, "MovieClip");
    EXPECT_EQ(host.traces, (Lines{"stage in the constructor: [object Stage]", "the root is itself: true", "added:added",
                                  "addedToStage:addedToStage", "removed:removed", "removedFromStage:removedFromStage"}));
}

TEST(Avm2PlayerClasses, FrameEventsComeInTheReferencesOrder) {
    test::RecordingHost host;
    auto player = Play(host, [](vt::AbcWriter& w, vt::Code& c) {
        // The listeners are added in an order that differs from the expected one, so the trace
        // shows the player's order and not that of registration.
        for (const char* type : {"exitFrame", "enterFrame", "frameConstructed"}) Listen(w, c, kGetLocal0, type, Listener(w, "", "type"));
        Trace(w, c, "constructed");
    }, "MovieClip");
    player->Tick();
    // Loading gives the first frame's frameConstructed and exitFrame but no enterFrame. The Tick
    // then adds a full round, which begins with enterFrame.
    EXPECT_EQ(host.traces, (Lines{"constructed", ":frameConstructed", ":exitFrame", ":enterFrame", ":frameConstructed", ":exitFrame"}));
}

TEST(Avm2PlayerClasses, AnInvalidatedStageRendersOnceAfterTheFrame) {
    test::RecordingHost host;
    auto player = Play(host, [](vt::AbcWriter& w, vt::Code& c) {
        // exitFrame is traced as well, to show where render falls among the frame's events.
        for (const char* type : {"render", "exitFrame"}) Listen(w, c, kGetLocal0, type, Listener(w, "", "type"));
        // Invalidates the stage once, in the constructor. The render follows the first frame's
        // exitFrame; the frame after it has none, since the request is used up.
        c.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w, "stage")).Op(kCallPropVoid).U30(Flash(w, "invalidate")).U30(0);
    }, "MovieClip");
    player->Tick();
    EXPECT_EQ(host.traces, (Lines{":exitFrame", ":render", ":exitFrame"}));
}

TEST(Avm2PlayerClasses, TimersCountOnTheMoviesClock) {
    test::RecordingHost host;
    auto player = Play(host, [](vt::AbcWriter& w, vt::Code& c) {
        // The arguments are a delay of 1 millisecond and a repeat count of 2.
        New(w, c, "Timer", [](vt::AbcWriter&, vt::Code& c2) { c2.Op(kPushByte).U8(1).Op(kPushByte).U8(2); }, 2);
        c.Op(kSetLocal1);
        Listen(w, c, kGetLocal1, "timer", Listener(w, "tick", "type"));
        Listen(w, c, kGetLocal1, "timerComplete", Listener(w, "done", "type"));
        c.Op(kGetLocal1).Op(kCallPropVoid).U30(Flash(w, "start")).U30(0);
        // Kept by nothing but its running: a sweep must not take it.
        c.Op(kPushNull).Op(kSetLocal1);
    });
    // Runs more frames than the timer needs. The trace must stay at two timer events and one
    // timerComplete, so a timer that kept running would fail here.
    for (int i = 0; i < 4; ++i) player->Tick();
    EXPECT_EQ(host.traces, (Lines{"tick:timer", "tick:timer", "done:timerComplete"}));
}

// Pushes the numbers in order, for use as arguments. Each is a signed byte, so values must stay
// between -128 and 127: 115 is fine, 200 would arrive negative.
Emit Bytes(std::vector<int> values) {
    return [=](vt::AbcWriter&, vt::Code& c) {
        for (int v : values) c.Op(kPushByte).U8(static_cast<std::uint8_t>(v));
    };
}

TEST(Avm2PlayerClasses, PointsAndRectanglesComputeAndPrint) {
    struct Case {
        const char* what;
        Emit value;
        const char* expected;
    };
    // on pushes the receiver and args the arguments above it; count must match what args pushes.
    auto call = [](Emit on, const char* method, Emit args, std::uint32_t count) {
        return [=](vt::AbcWriter& w, vt::Code& c) {
            on(w, c);
            args(w, c);
            c.Op(kCallProperty).U30(Flash(w, method)).U30(count);
        };
    };
    // Makes a new object where it is used, so a case can serve it as receiver or as argument.
    auto point = [](int x, int y) { return [=](vt::AbcWriter& w, vt::Code& c) { New(w, c, "Point", Bytes({x, y}), 2); }; };
    auto rect = [](int x, int y, int wd, int h) {
        return [=](vt::AbcWriter& w, vt::Code& c) { New(w, c, "Rectangle", Bytes({x, y, wd, h}), 4); };
    };
    auto get = [](Emit on, const char* name) {
        return [=](vt::AbcWriter& w, vt::Code& c) { on(w, c), c.Op(kGetProperty).U30(Flash(w, name)); };
    };
    // Right is x + width, 1 + 3 = 4. The intersection of 0..10 and 5..15 runs from 5 to 10, hence
    // width 5; the union of 0..1 and 5..6 runs from 0 to 6, hence width 6. The length of (3, 4) is
    // sqrt(9 + 16) = 5. A point at x = 10 lies outside a rectangle that ends at 10.
    const Case cases[] = {
        {"a point's text", point(3, 4), "(x=3, y=4)"},
        {"its length", get(point(3, 4), "length"), "5"},
        {"a sum", call(point(1, 2), "add", point(10, 20), 1), "(x=11, y=22)"},
        {"a rectangle's text", rect(1, 2, 3, 4), "(x=1, y=2, w=3, h=4)"},
        {"its far side", get(rect(1, 2, 3, 4), "right"), "4"},
        {"an intersection", call(rect(0, 0, 10, 10), "intersection", rect(5, 5, 10, 10), 1), "(x=5, y=5, w=5, h=5)"},
        {"no intersection is empty", call(rect(0, 0, 1, 1), "intersection", rect(5, 5, 1, 1), 1), "(x=0, y=0, w=0, h=0)"},
        {"a union", call(rect(0, 0, 1, 1), "union", rect(5, 5, 1, 1), 1), "(x=0, y=0, w=6, h=6)"},
        {"the far edge is outside", call(rect(0, 0, 10, 10), "contains", Bytes({10, 5}), 2), "false"},
    };
    for (const Case& k : cases) {
        test::RecordingHost host;
        Play(host, [&](vt::AbcWriter& w, vt::Code& c) { Trace(w, c, "", k.value); });
        EXPECT_EQ(host.traces, Lines{k.expected}) << k.what;
    }
}

TEST(Avm2PlayerClasses, DisplayObjectsMeasureWhatTheyDrewThroughTheirParents) {
    test::RecordingHost host;
    Play(host, [](vt::AbcWriter& w, vt::Code& c) {
        New(w, c, "Sprite");
        c.Op(kSetLocal1);  // the parent, moved to (100, 50) and doubled
        New(w, c, "Shape");
        c.Op(kSetLocal2);  // its child, a 10 by 20 box at (5, 5) of its own
        c.Op(kGetLocal1).Op(kGetLocal2).Op(kCallPropVoid).U30(Flash(w, "addChild")).U30(1);
        // The first pair spells out its type so that the other braces can take it. The parent is
        // moved and scaled after the child was added, so measurements must use its present values.
        for (auto [name, v] : {std::pair{"x", 100}, {"y", 50}, {"scaleX", 2}, {"scaleY", 2}}) {
            c.Op(kGetLocal1).Op(kPushByte).U8(static_cast<std::uint8_t>(v)).Op(kSetProperty).U30(Flash(w, name));
        }
        c.Op(kGetLocal2).Op(kGetProperty).U30(Flash(w, "graphics"));
        // The emitter is called at once to push x, y, width and height above the graphics object.
        // No fill is begun, and the box is still expected to count for size and hits.
        Bytes({5, 5, 10, 20})(w, c);
        c.Op(kCallPropVoid).U30(Flash(w, "drawRect")).U30(4);
        // Builds a method call on the object in the given local and keeps its result for the
        // trace.
        auto of = [](std::uint8_t local, const char* what, Emit args, std::uint32_t count) {
            return [=](vt::AbcWriter& w2, vt::Code& c2) {
                c2.Op(local);
                args(w2, c2);
                c2.Op(kCallProperty).U30(Flash(w2, what)).U30(count);
            };
        };
        Trace(w, c, "child width ", [](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal2).Op(kGetProperty).U30(Flash(w2, "width")); });
        Trace(w, c, "parent width ", [](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal1).Op(kGetProperty).U30(Flash(w2, "width")); });
        // The child has no move or scale of its own, so its bounds in the parent are the box as
        // drawn; the parent's doubling does not enter here.
        Trace(w, c, "bounds in the parent ", of(kGetLocal2, "getBounds", [](vt::AbcWriter&, vt::Code& c2) { c2.Op(kGetLocal1); }, 1));
        // The parent's scale applies first and its move after: 100 + 2 * 5 = 110 and 50 + 2 * 5 =
        // 60.
        Trace(w, c, "to the stage ", of(kGetLocal2, "localToGlobal", [](vt::AbcWriter& w2, vt::Code& c2) { New(w2, c2, "Point", Bytes({5, 5}), 2); }, 1));
        // On the stage the box spans 110 to 130 across and 60 to 100 down, so (115, 65) is inside
        // and (105, 55) lies before its near corner.
        Trace(w, c, "hit inside ", of(kGetLocal2, "hitTestPoint", Bytes({115, 65}), 2));
        Trace(w, c, "hit outside ", of(kGetLocal2, "hitTestPoint", Bytes({105, 55}), 2));
    });
    EXPECT_EQ(host.traces, (Lines{"child width 10", "parent width 20", "bounds in the parent (x=5, y=5, w=10, h=20)",
                                  "to the stage (x=110, y=60)", "hit inside true", "hit outside false"}));
}

TEST(Avm2PlayerClasses, TheDocumentsGraphicsAreDrawnByTheStage) {
    test::RecordingHost host;
    auto player = Play(host, [](vt::AbcWriter& w, vt::Code& c) {
        // The document's graphics object is kept in local 1, as each of the three drawing calls
        // below needs it as its receiver.
        c.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w, "graphics")).Op(kSetLocal1);
        c.Op(kGetLocal1);
        // The colour is too large for a byte operand, so it comes from the integer pool.
        c.Op(0x2D).U30(w.Int(0xFF0000));  // pushint red
        c.Op(kCallPropVoid).U30(Flash(w, "beginFill")).U30(1);
        c.Op(kGetLocal1);
        Bytes({10, 10, 20, 20})(w, c);
        c.Op(kCallPropVoid).U30(Flash(w, "drawRect")).U30(4);
        c.Op(kGetLocal1).Op(kCallPropVoid).U30(Flash(w, "endFill")).U30(0);
    }, "MovieClip");
    test::Image image = test::RenderMovie(*player);
    // The box covers 10 to 30 on both axes. (20, 20) lies in it and must be opaque red, the top
    // byte being the alpha; (5, 5) lies before it and (35, 25) to its right, and both must stay
    // fully transparent.
    EXPECT_EQ(image.At(20, 20), 0xFFFF0000u);
    EXPECT_EQ(test::Image::Alpha(image.At(5, 5)), 0);
    EXPECT_EQ(test::Image::Alpha(image.At(35, 25)), 0);
}

TEST(Avm2PlayerClasses, TheRootsLoaderInfoDescribesTheMovie) {
    test::RecordingHost host;
    // Reads a field of the loaderInfo of the object in local 0, so it needs the document class
    // form of Play.
    auto info = [](const char* field) {
        return [=](vt::AbcWriter& w, vt::Code& c) {
            c.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w, "loaderInfo")).Op(kGetProperty).U30(Flash(w, field));
        };
    };
    Play(host, [&](vt::AbcWriter& w, vt::Code& c) {
        for (const char* field : {"width", "height", "frameRate", "actionScriptVersion", "contentType"}) Trace(w, c, "", info(field));
        // Does not trace the url but calls a string method on it. A null url would raise an error
        // and end the trace there; -1 says that it has no "x" in it.
        Trace(w, c, "", [&](vt::AbcWriter& w2, vt::Code& c2) {
            info("url")(w2, c2);
            Str(w2, c2, "x");
            c2.Op(kCallProperty).U30(Flash(w2, "indexOf")).U30(1);
        });
        // The content must be the very document whose constructor is running, hence the comparison
        // with this.
        Trace(w, c, "", [&](vt::AbcWriter& w2, vt::Code& c2) { info("content")(w2, c2), c2.Op(kGetLocal0).Op(0xAB); });
    }, "MovieClip");
    EXPECT_EQ(host.traces, (Lines{"40", "30", "12", "3", "application/x-shockwave-flash", "-1", "true"}));
}

// Four frames in two scenes, "A" (frames 1-2) and "B" (3-4, the last labelled "b2"), the document class Doc.
std::vector<std::uint8_t> TwoScenes(const vt::AbcBytes& abc) {
    vt::Movie movie(40, 30, 12, 10);
    movie.RawTag(69, {0x08, 0, 0, 0});
    // The scene table: two scenes with their start frames, then one label with its frame. Frames
    // count from 0 here, so B starting at 2 is the third frame and b2 at 3 the fourth.
    movie.RawTag(86, {2, 0, 'A', 0, 2, 'B', 0, 1, 3, 'b', '2', 0});
    // Five header bytes stand before the ABC block in its tag, so the block is appended after
    // them.
    vt::Bytes tag{0, 0, 0, 0, 0};
    tag.insert(tag.end(), abc.begin(), abc.end());
    movie.RawTag(82, tag);
    // One binding: the id 0, which means the document itself, and the class name ended by a zero
    // byte. The name must match the class that Play declares.
    movie.RawTag(76, {1, 0, 0, 0, 'D', 'o', 'c', 0});
    // Must give as many frames as the scene table speaks of: two for A and two for B.
    for (int i = 0; i < 4; ++i) movie.ShowFrame();
    return movie.Build();
}

TEST(Avm2PlayerClasses, ScenesCountFramesFromTheirStartAndNameTheirLabels) {
    test::RecordingHost host;
    // Joins scene name, frame and label into one line, adding from left to right. A frame without
    // a label prints "null" in the last place.
    auto where = [](vt::AbcWriter& w, vt::Code& c) {
        Trace(w, c, "", [](vt::AbcWriter& w2, vt::Code& c2) {
            c2.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w2, "currentScene")).Op(kGetProperty).U30(Flash(w2, "name"));
            Str(w2, c2, " ");
            c2.Op(kAdd).Op(kGetLocal0).Op(kGetProperty).U30(Flash(w2, "currentFrame")).Op(kAdd);
            Str(w2, c2, " ");
            c2.Op(kAdd).Op(kGetLocal0).Op(kGetProperty).U30(Flash(w2, "currentLabel")).Op(kAdd);
        });
    };
    // Jumps within the document's constructor; count must match the arguments pushed, one for a
    // label and two for a frame with its scene.
    auto go = [](vt::AbcWriter& w, vt::Code& c, const Emit& args, std::uint32_t count) {
        c.Op(kGetLocal0);
        args(w, c);
        c.Op(kCallPropVoid).U30(Flash(w, "gotoAndStop")).U30(count);
    };
    Play(host, [&](vt::AbcWriter& w, vt::Code& c) {
        where(w, c);
        // Frame 1 of scene B is the movie's third frame, yet currentFrame must read 1, as it
        // counts from the scene's start.
        go(w, c, [](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kPushByte).U8(1), Str(w2, c2, "B"); }, 2);
        where(w, c);
        // A label alone finds its frame across scenes and gives "B 2 b2", the movie's fourth
        // frame.
        go(w, c, [](vt::AbcWriter& w2, vt::Code& c2) { Str(w2, c2, "b2"); }, 1);
        where(w, c);
        Trace(w, c, "scenes: ", [](vt::AbcWriter& w2, vt::Code& c2) {
            c2.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w2, "scenes")).Op(kGetProperty).U30(Flash(w2, "length"));
        });
        // Stands last because the unknown scene raises an error, which ends the script.
        go(w, c, [](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kPushByte).U8(1), Str(w2, c2, "C"); }, 2);
    }, "MovieClip", TwoScenes);
    EXPECT_EQ(host.traces, (Lines{"A 1 null", "B 1 null", "B 2 b2", "scenes: 2", "ArgumentError: Error #2108: Scene C was not found."}));
}

TEST(Avm2PlayerClasses, ListenersThatRedispatchWithoutEndMeetTheStackLimit) {
    test::RecordingHost host;
    auto player = Play(host, [](vt::AbcWriter& w, vt::Code& c) {
        // function (e) { e.currentTarget.dispatchEvent(new Event("ping")) }
        auto again = w.Method(1);
        // The listener's code has its own buffer, and New writes into that one, not into the
        // script's.
        vt::Code body;
        body.Op(kGetLocal1).Op(kGetProperty).U30(Flash(w, "currentTarget"));
        // A new event is made on each call, so the recursion does not dispatch an event that is
        // still under way.
        New(w, body, "Event", [](vt::AbcWriter& w2, vt::Code& c2) { Str(w2, c2, "ping"); }, 1);
        body.Op(kCallPropVoid).U30(Flash(w, "dispatchEvent")).U30(1).Op(kReturnVoid);
        w.Body(again, body.Bytes());
        New(w, c, "Sprite");
        c.Op(kSetLocal1);
        Listen(w, c, kGetLocal1, "ping", again);
        c.Op(kGetLocal1);
        New(w, c, "Event", [](vt::AbcWriter& w2, vt::Code& c2) { Str(w2, c2, "ping"); }, 1);
        c.Op(kCallPropVoid).U30(Flash(w, "dispatchEvent")).U30(1);
        Trace(w, c, "not reached");
    });
    // The player must still be able to run a frame after the overflow, and that frame adds no
    // line.
    player->Tick();
    // One error line for the whole recursion: it unwinds through all the nested listeners to the
    // script, so "not reached" is not traced.
    EXPECT_EQ(host.traces, Lines{"Error: Error #1023: Stack overflow occurred."});
}

TEST(Avm2PlayerClasses, AListenerTakingItsTargetOffTheListMidDispatch) {
    test::RecordingHost host;
    Play(host, [](vt::AbcWriter& w, vt::Code& c) {
        // function (e) { e.currentTarget.parent.removeChild(e.currentTarget); trace("removed, phase " + e.eventPhase) }
        auto remove = w.Method(1);
        vt::Code body;
        // The parent is fetched as receiver before the removal; afterwards the target's parent
        // could no longer be read this way.
        body.Op(kGetLocal1).Op(kGetProperty).U30(Flash(w, "currentTarget")).Op(kGetProperty).U30(Flash(w, "parent"));
        body.Op(kGetLocal1).Op(kGetProperty).U30(Flash(w, "currentTarget"));
        body.Op(kCallPropVoid).U30(Flash(w, "removeChild")).U30(1);
        // Traced after the removal: the event still reports phase 2.
        Trace(w, body, "removed, phase ", [](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal1).Op(kGetProperty).U30(Flash(w2, "eventPhase")); });
        body.Op(kReturnVoid);
        w.Body(remove, body.Bytes());
        New(w, c, "Sprite");
        c.Op(kSetLocal1);
        New(w, c, "Sprite");
        c.Op(kSetLocal2);
        c.Op(kGetLocal1).Op(kGetLocal2).Op(kCallPropVoid).U30(Flash(w, "addChild")).U30(1);
        // Both child listeners have the same priority, so they run in the order added, and the
        // removal by the first must not silence the second.
        Listen(w, c, kGetLocal2, "ping", remove);
        Listen(w, c, kGetLocal2, "ping", Listener(w, "still told"));
        Listen(w, c, kGetLocal1, "ping", Listener(w, "the old parent"));
        c.Op(kGetLocal2);
        // The event has to bubble, or the parent's listener would show nothing about the path
        // after the removal.
        New(w, c, "Event", [](vt::AbcWriter& w2, vt::Code& c2) { Str(w2, c2, "ping"), c2.Op(kPushTrue); }, 2);
        c.Op(kCallPropVoid).U30(Flash(w, "dispatchEvent")).U30(1);
        Trace(w, c, "children left ", [](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal1).Op(kGetProperty).U30(Flash(w2, "numChildren")); });
    });
    // The path was fixed when the dispatch began: the old parent still hears the bubble.
    EXPECT_EQ(host.traces, (Lines{"removed, phase 2", "still told:2", "the old parent:3", "children left 0"}));
}

TEST(Avm2PlayerClasses, DefinitionsAreFoundByTheirQualifiedNames) {
    struct Case {
        const char* what;
        Emit value;
        const char* expected;
    };
    // getDefinitionByName is a package function, so its owner is looked up first and the call
    // keeps its result for the trace.
    auto byName = [](const char* name) {
        return [=](vt::AbcWriter& w, vt::Code& c) {
            c.Op(kFindPropStrict).U30(Flash(w, "getDefinitionByName"));
            Str(w, c, name);
            c.Op(kCallProperty).U30(Flash(w, "getDefinitionByName")).U30(1);
        };
    };
    // A dot and a double colon before the class name find the same kind of definition. The missing
    // name raises an error that quotes the name as it was given.
    const Case cases[] = {
        {"with dots", byName("flash.display.Sprite"), "[class Sprite]"},
        {"with the package's colons", byName("flash.events::Event"), "[class Event]"},
        {"a top-level class", byName("Array"), "[class Array]"},
        {"nothing of that name", byName("no.such.Thing"), "ReferenceError: Error #1065: Variable no.such.Thing is not defined."},
        {"the domain has it", [](vt::AbcWriter& w, vt::Code& c) {
             c.Op(kGetLex).U30(Flash(w, "ApplicationDomain")).Op(kGetProperty).U30(Flash(w, "currentDomain"));
             Str(w, c, "flash.utils.Timer");
             c.Op(kCallProperty).U30(Flash(w, "hasDefinition")).U30(1);
         }, "true"},
    };
    for (const Case& k : cases) {
        test::RecordingHost host;
        Play(host, [&](vt::AbcWriter& w, vt::Code& c) { Trace(w, c, "", k.value); });
        EXPECT_EQ(host.traces, Lines{k.expected}) << k.what;
    }
}

// class Ball extends MovieClip { function Ball() { new Sprite(); trace("ball " + name); super() } }, bound to a
// sprite the first frame places as "ball1"; the document class Doc traces what its children are.
TEST(Avm2PlayerClasses, ATimelineSymbolIsMadeAsItsBoundClassBeforeTheDocumentsConstructorGoesOn) {
    vt::AbcWriter w;
    auto clip = w.QName(w.Namespace(0x16, "flash.display"), "MovieClip");
    auto ball = w.QName(w.Public(), "Ball"), doc = w.QName(w.Public(), "Doc");
    auto ballInit = w.Method(0), docInit = w.Method(0), cinit = w.Method(0), entry = w.Method(0);
    vt::Code b;
    b.Op(kGetLocal0).Op(kPushScope);
    // Another display object is made and dropped while the placed one is still under construction;
    // this must remain the placed sprite with its name.
    New(w, b, "Sprite");
    b.Op(kPop);
    Trace(w, b, "ball ", [](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w2, "name")); });
    // The base constructor comes last here, so the trace above reads the name before super() has
    // run.
    b.Op(kGetLocal0).Op(kConstructSuper).U30(0).Op(kReturnVoid);
    w.Body(ballInit, b.Bytes());
    vt::Code d;
    // The document calls its base constructor first; by the time it counts its children, the
    // placed sprite has to exist.
    d.Op(kGetLocal0).Op(kPushScope).Op(kGetLocal0).Op(kConstructSuper).U30(0);
    Trace(w, d, "children ", [](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal0).Op(kGetProperty).U30(Flash(w2, "numChildren")); });
    Trace(w, d, "first ", [](vt::AbcWriter& w2, vt::Code& c2) {
        c2.Op(kGetLocal0).Op(kPushByte).U8(0).Op(kCallProperty).U30(Flash(w2, "getChildAt")).U30(1);
    });
    d.Op(kReturnVoid);
    w.Body(docInit, d.Bytes());
    vt::Code ci;
    ci.Op(kReturnVoid);
    w.Body(cinit, ci.Bytes());
    vt::Code e;
    e.Op(kGetLocal0).Op(kPushScope);
    // Makes both classes in turn, 0 as Ball and 1 as Doc, each from MovieClip, and stores each
    // under its name.
    for (std::uint32_t i : {0u, 1u}) e.Op(0x65).U8(0).Op(kGetLex).U30(clip).Op(0x58).U30(i).Op(0x68).U30(i ? doc : ball);
    e.Op(kReturnVoid);
    w.Body(entry, e.Bytes());
    // The order of these two calls fixes the class indexes. The loop above and the last number of
    // each trait below depend on Ball being 0 and Doc 1.
    w.Class(ball, clip, 0, ballInit, cinit);
    w.Class(doc, clip, 0, docInit, cinit);
    w.Script(entry, {{ball, 4, 1, 0, 0, 0, 0}, {doc, 4, 2, 0, 0, 0, 1}});

    vt::Movie movie(40, 30, 12, 10);
    movie.RawTag(69, {0x08, 0, 0, 0});
    const auto rect = movie.DefineRect(0, 0, 10, 10, {255, 0, 0, 255});
    vt::Sprite sprite;
    // The symbol needs some content of its own: one red box on a single frame.
    sprite.Place(rect, 1).ShowFrame();
    const auto symbol = movie.DefineSprite(sprite);
    vt::Bytes tag{0, 0, 0, 0, 0};
    const auto abc = w.Build();
    tag.insert(tag.end(), abc.begin(), abc.end());
    movie.RawTag(82, tag);
    // Two bindings: the sprite's id, low byte first, with Ball, then id 0, the document, with Doc.
    // Each name ends in a zero byte.
    movie.RawTag(76, {2, 0, static_cast<std::uint8_t>(symbol), static_cast<std::uint8_t>(symbol >> 8), 'B', 'a', 'l', 'l', 0,
                      0, 0, 'D', 'o', 'c', 0});
    // The placement belongs to the first frame, so it must come before ShowFrame; its name is what
    // Ball's constructor reads.
    movie.PlaceAt(symbol, 1, 5, 5, "ball1").ShowFrame();
    test::RecordingHost host;
    Player player(&host);
    // Stops the test if loading fails, as the trace would then say nothing.
    ASSERT_TRUE(player.Load(movie.Build()));
    // Ball's line comes first: the child was constructed before the document's constructor went on
    // to its own traces, and it is the document's one child.
    EXPECT_EQ(host.traces, (Lines{"ball ball1", "children 1", "first [object Ball]"}));
}

TEST(Avm2PlayerClasses, FsCommandReachesTheHostAsActionScript2sDoes) {
    test::RecordingHost host;
    Play(host, [](vt::AbcWriter& w, vt::Code& c) {
        // Names the function in its exact package instead of through the set of namespaces that
        // Flash builds.
        auto fscommand = w.QName(w.Namespace(0x16, "flash.system"), "fscommand");
        c.Op(kFindPropStrict).U30(fscommand);
        Str(w, c, "fullscreen");
        Str(w, c, "true");
        c.Op(kCallPropVoid).U30(fscommand).U30(2);
        c.Op(kFindPropStrict).U30(fscommand);
        // Gives the command without its second argument, which the function must accept.
        Str(w, c, "quit");
        c.Op(kCallPropVoid).U30(fscommand).U30(1);
    });
    // The calls are recorded as pairs in the host's commands, apart from its traces, in the order
    // made; a command sent with one argument still arrives as a pair.
    EXPECT_EQ(host.commands, (std::vector<std::pair<std::string, std::string>>{{"fullscreen", "true"}, {"quit", ""}}));
}

}  // namespace
}  // namespace vorlane::swf::avm2
