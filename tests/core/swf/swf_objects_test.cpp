// The object machine: classes with extends, super and static members,
// closures and DefineFunction2 registers, with, try/catch/finally, the
// built-in objects, clip methods and events, and the budgets that keep a
// hostile script from hanging or exhausting the player.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;

namespace {

// fscommand(name, <what the block leaves on the stack>)
vt::Actions Report(const std::string& name, const vt::Actions& value) {
    // The command goes on the stack first and the value on top of it, since GetURL2 pops the
    // target before the URL. The value block must therefore leave exactly one item behind; an
    // extra one would be taken as the target and push the command out of place.
    vt::Actions a;
    a.Push(V::Str("FSCommand:" + name)).Append(value).GetUrl2(false);
    return a;
}

// Appends the script as one more frame, loads the movie and returns the last argument string seen
// for each fscommand name. Loading already runs the first frame, so scripts there report with
// ticks left at 0. A caller's movie may already hold placements for that same frame. Reading a
// name that was not reported through operator[] gives an empty string, so a missing report fails a
// comparison with real text.
std::map<std::string, std::string> RunScript(const vt::Actions& script, int ticks = 0, vt::Movie* movie = nullptr) {
    vt::Movie own(20, 20);
    vt::Movie& m = movie ? *movie : own;
    m.Do(script).ShowFrame();
    // The host is declared before the player, so it is destroyed after the player that holds a
    // pointer to it.
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    // A function that returns a value cannot use ASSERT_TRUE, so a failed load is recorded here
    // and the tick loop tests the pointer itself.
    EXPECT_TRUE(player);
    for (int i = 0; player && i < ticks; ++i) player->Tick();
    std::map<std::string, std::string> out;
    for (const auto& [command, args] : host.commands) out[command] = args;
    return out;
}

// Arguments are pushed last to first, then their count, then the object and the method name.
// Calling super with an undefined method name runs the parent constructor, while naming "speak"
// finds the parent's method with this still bound to the Dog.
TEST(SwfObjects, AClassHierarchyWithSuperCallsAndAStaticMember) {
    vt::Actions animal, speak, dog, dogSpeak, a;
    // function Animal(name) { this.name = name; }
    animal.Get("this").Push(V::Str("name")).Get("name").SetMember();
    // Animal.prototype.speak = function () { return this.name + " makes a sound"; }
    speak.Get("this").Push(V::Str("name")).GetMember().Push(V::Str(" makes a sound")).Add2().Return();
    // function Dog(name) { super(name); Animal.count++; }
    dog.Get("name").Push(V::Int(1)).Get("super").Push(V::Undefined()).CallMethod().Pop()
        .Get("Animal").Push(V::Str("count")).Get("Animal").Push(V::Str("count")).GetMember().Op(0x50).SetMember();
    // Dog.prototype.speak = function () { return super.speak() + " and barks"; }
    dogSpeak.Push(V::Int(0)).Get("super").Push(V::Str("speak")).CallMethod().Push(V::Str(" and barks")).Add2().Return();
    // Extends gives Dog a new prototype object, so Dog.prototype.speak has to be set after it or
    // the override would be lost. For the two instances the variable name sits at the bottom of
    // the stack: NewObject consumes "Dog", 1 and "Rex" and leaves the object above "d" for
    // SetVariable.
    a.DefineFunction("Animal", {"name"}, animal)
        .Get("Animal").Push(V::Str("prototype")).GetMember().Push(V::Str("speak")).DefineFunction("", {}, speak).SetMember()
        .Get("Animal").Push(V::Str("count")).Push(V::Int(0)).SetMember()
        .DefineFunction("Dog", {"name"}, dog)
        .Get("Dog").Get("Animal").Op(0x69)  // Dog extends Animal
        .Get("Dog").Push(V::Str("prototype")).GetMember().Push(V::Str("speak")).DefineFunction("", {}, dogSpeak).SetMember()
        .Push({V::Str("d"), V::Str("Rex"), V::Int(1), V::Str("Dog")}).NewObject().SetVariable()
        .Push({V::Str("e"), V::Str("Fido"), V::Int(1), V::Str("Dog")}).NewObject().SetVariable();
    vt::Actions result;
    // The count is 2 because the Dog constructor ran once for Rex and once for Fido. The cast
    // takes the constructor first and the object on top; a failed cast would give null, whose
    // typeof is "null", so "object" shows that the instance came through.
    result.Push(V::Int(0)).Get("d").Push(V::Str("speak")).CallMethod()
        .Push(V::Str("|")).Add2().Get("Animal").Push(V::Str("count")).GetMember().Add2()
        .Push(V::Str("|")).Add2().Get("d").Get("Animal").Op(0x54).Add2()   // instanceof
        .Push(V::Str("|")).Add2().Get("Dog").Get("d").Op(0x2B).Op(0x44).Add2();  // typeof (cast)
    a.Append(Report("result", result));
    auto out = RunScript(a);
    EXPECT_EQ(out["result"], "Rex makes a sound and barks|2|true|object");
}

// The counter's n is a local of a call that has already returned, so it can survive between calls
// only through the scope the inner function captured.
TEST(SwfObjects, ClosuresKeepTheirScopeAndFunction2UsesRegisters) {
    // function counter() { var n = 0; return function () { n++; return n; }; }
    vt::Actions inner, outer, a;
    // The assignment finds n through the captured scope. Were it to create a new variable in the
    // inner call instead, the count would start again on the next call.
    inner.Push(V::Str("n")).Get("n").Op(0x50).SetVariable().Get("n").Return();
    // DefineLocal (0x3C) keeps n in the activation of counter. A plain SetVariable would put it on
    // the timeline, and the last part of the report would no longer be undefined.
    outer.Push({V::Str("n"), V::Int(0)}).Op(0x3C).DefineFunction("", {}, inner).Return();
    // function2 add(r1 = a, r2 = b) { return a + b * 10; } with this preloaded into register 3? (none)
    vt::Actions add;
    // Pushing the registers a, b and then 10 lets Multiply take b and 10 first and Add2 then add
    // a, which gives a + b * 10 without stack swaps.
    add.Push({V::Register(1), V::Register(2), V::Int(10)}).Multiply().Add2().Return();
    a.DefineFunction("counter", {}, outer)
        .Push({V::Str("c"), V::Int(0), V::Str("counter")}).CallFunction().SetVariable()
        .Push(V::Int(0)).Get("c").Push(V::Undefined()).CallMethod().Pop()
        .Push(V::Int(0)).Get("c").Push(V::Undefined()).CallMethod().Pop()
        .DefineFunction2("add", 3, 0x0002 | 0x0008 | 0x0020, {{1, "a"}, {2, "b"}}, add);
    vt::Actions value;
    // CallMethod with an undefined name calls the function value itself. Two calls were made and
    // dropped above, so this third one returns 3. The arguments for add are popped as a = 3 and b
    // = 4, giving 3 + 4 * 10 = 43; swapped registers would give 34.
    value.Push(V::Int(0)).Get("c").Push(V::Undefined()).CallMethod()
        .Push(V::Str(",")).Add2().Push({V::Int(4), V::Int(3), V::Int(2), V::Str("add")}).CallFunction().Add2()
        .Push(V::Str(",")).Add2().Get("n").Op(0x44).Add2();  // n stays inside the closure
    a.Append(Report("closure", value));
    EXPECT_EQ(RunScript(a)["closure"], "3,43,undefined");
}

// The throw happens inside a called function, so it has to unwind out of fail and into the try
// block of its caller before the handler can run.
TEST(SwfObjects, TryCatchFinallyAndThrowThroughCalls) {
    vt::Actions thrower, body, handler, cleanup, a;
    thrower.Push(V::Str("boom")).Op(0x2A);
    // The assignment to "after" follows the failing call in the same block. It must be skipped,
    // which the report checks by reading typeof after as undefined.
    body.Push({V::Int(0), V::Str("fail")}).CallFunction().Pop().Push({V::Str("after"), V::Str("not reached")}).SetVariable();
    // The exception is bound to e for the handler, which copies it to a timeline variable so that
    // the report can read it once the try is over.
    handler.Push(V::Str("caught")).Get("e").SetVariable();
    cleanup.Push({V::Str("cleaned"), V::Str("yes")}).SetVariable();
    a.DefineFunction("fail", {}, thrower).Try(body, "e", &handler, &cleanup);
    vt::Actions value;
    value.Get("caught").Push(V::Str(",")).Add2().Get("cleaned").Add2().Push(V::Str(",")).Add2().Get("after").Op(0x44).Add2();
    a.Append(Report("try", value));
    EXPECT_EQ(RunScript(a)["try"], "boom,yes,undefined");
}

// The comparison at the end covers the whole trace list, so it checks the order of the lines and
// also that neither "quiet" nor "not reached" shows up.
TEST(SwfObjects, AnExceptionNothingCatchesIsLoggedAsTheScriptEnds) {
    // Frame 1 throws a string uncaught; frame 2 catches one (nothing logged), then throws an object that
    // reads as its own toString says; frame 3 traces after.
    vt::Movie m(20, 20);
    // The handler stays empty on purpose: a catch block with no actions still counts as catching.
    vt::Actions first, caught, handler, thrower, third;
    first.Push(V::Str("before")).Op(0x26).Push(V::Str("Oh no!")).Op(0x2A).Push(V::Str("not reached")).Op(0x26);
    caught.Push(V::Str("quiet")).Op(0x2A);
    // o = {}; o.toString = function () { return "from toString"; }; throw o;
    thrower.Push({V::Str("o"), V::Int(0)}).Op(0x43).SetVariable()
        .Get("o").Push(V::Str("toString")).DefineFunction("", {}, vt::Actions().Push(V::Str("from toString")).Return()).SetMember()
        .Get("o").Op(0x2A);
    // The caught and the uncaught throw share one script, so an exception left pending after the
    // first catch would show up as an extra warning or stop the second throw from being made.
    vt::Actions second = vt::Actions().Try(caught, "e", &handler, nullptr).Append(thrower);
    third.Push(V::Str("last")).Op(0x26);
    m.Do(first).ShowFrame();
    m.Do(second).ShowFrame();
    m.Do(third).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // Frame 1 ran while loading, so two ticks bring frames 2 and 3. The "last" trace from frame 3
    // shows that an uncaught exception ends its own script but not the movie.
    player->Tick();
    player->Tick();
    EXPECT_EQ(host.traces, (std::vector<std::string>{"before", "Warning: Uncaught exception, Oh no!",
                                                    "Warning: Uncaught exception, from toString", "last"}));
}

TEST(SwfObjects, WithArraysEnumerationAndBuiltIns) {
    vt::Actions a, inWith;
    // o = {x: 5}; with (o) { x = 7; y = x * 2; }
    a.Push({V::Str("o"), V::Str("x"), V::Int(5), V::Int(1)}).Op(0x43).SetVariable();
    // x exists on o, so the assignment inside the with block changes o.x. y does not, so it lands
    // on the timeline, where the report reads it back as 7 * 2 = 14.
    inWith.Push({V::Str("x"), V::Int(7)}).SetVariable().Push(V::Str("y")).Get("x").Push(V::Int(2)).Multiply().SetVariable();
    a.Get("o").With(inWith);
    // arr = [3, 1, 2]; arr.sort(); arr.push(9)
    a.Push({V::Str("arr"), V::Int(2), V::Int(1), V::Int(3), V::Int(3)}).Op(0x42).SetVariable()
        .Push(V::Int(0)).Get("arr").Push(V::Str("sort")).CallMethod().Pop()
        .Push({V::Int(9), V::Int(1)}).Get("arr").Push(V::Str("push")).CallMethod().Pop();
    vt::Actions value;
    // The array was built as [3, 1, 2], sorted in place and extended, so join gives 1,2,3,9.
    // "Hello".substr(1, 2) is "el", and splitting "a,b,c" at "b" gives the two pieces "a," and
    // ",c". The last two calls go to plain strings, so methods must also work on primitives.
    value.Get("o").Push(V::Str("x")).GetMember()
        .Push(V::Str(",")).Add2().Get("y").Add2()
        .Push(V::Str(",")).Add2().Push(V::Int(0)).Get("arr").Push(V::Str("join")).CallMethod().Add2()  // join() with ","
        .Push(V::Str(",")).Add2().Push({V::Int(16), V::Int(1)}).Get("Math").Push(V::Str("sqrt")).CallMethod().Add2()
        .Push(V::Str(",")).Add2().Push({V::Int(2), V::Int(1), V::Int(2), V::Str("Hello")}).Push(V::Str("substr")).CallMethod().Add2()
        .Push(V::Str(",")).Add2().Push({V::Str("b"), V::Int(1), V::Str("a,b,c")}).Push(V::Str("split")).CallMethod()
        .Push(V::Str("length")).GetMember().Add2()
        .Push(V::Str(",")).Add2().Push({V::Int(255), V::Int(1), V::Str("parseInt")}).CallFunction().Add2();
    a.Append(Report("values", value));
    // for (k in o) count++
    a.Push({V::Str("count"), V::Int(0)}).SetVariable().Get("o").Op(0x55)
        .Label("loop").Op(0x4C).Push(V::Null()).Equals2().If("done")
        .Pop().Push(V::Str("count")).Get("count").Op(0x50).SetVariable().Jump("loop")
        .Label("done").Pop();
    // Enumerate2 leaves a null below the keys, which ends the loop above. Each key is duplicated
    // because Equals2 consumes the copy it compares; the original is popped in the loop body, and
    // the closing null after "done". The count of 1 also shows that the with block did not add y
    // to o.
    a.Append(Report("keys", vt::Actions().Get("count")));
    auto out = RunScript(a);
    EXPECT_EQ(out["values"], "7,14,1,2,3,9,4,el,2,255");
    EXPECT_EQ(out["keys"], "1");
}

// Each script breaks a different limit, and the movie must still reach its fourth frame. A
// regression here may appear as a hang or a crash of the test program instead of a failed
// expectation.
TEST(SwfObjects, HostileScriptsEndWithinTheirBudgetsAndTheMovieRuns) {
    vt::Movie m(20, 20);
    // Frame 1: endless recursion. Frame 2: a billion-element array. Frame 3: an endless loop. Frame 4: still alive.
    vt::Actions recurse, deep, huge, spin;
    // f calls itself with n + 1 and has no condition that ends it, so only the player's limit on
    // calls can stop it.
    recurse.Get("n").Op(0x50).Push(V::Int(1)).Push(V::Str("f")).CallFunction().Return();
    deep.DefineFunction("f", {"n"}, recurse).Push({V::Int(0), V::Int(1), V::Str("f")}).CallFunction().Pop()
        .Append(Report("deep", vt::Actions().Push(V::Str("not reached"))));
    // Both ways of growing an array are tried, the constructor's length and a write to index
    // 999999999. Neither may lift the length above the cap, and the report that follows needs the
    // script to go on running after them.
    huge.Push({V::Str("a"), V::Num(1e9), V::Int(1), V::Str("Array")}).NewObject().SetVariable()
        .Get("a").Push({V::Str("999999999"), V::Int(1)}).SetMember()
        .Append(Report("array", vt::Actions().Get("a").Push(V::Str("length")).GetMember()));
    // The name is pushed twice: GetVariable uses the upper one, and the lower one waits for
    // SetVariable. The jump has no condition, so the loop ends only when the player cuts the
    // script off.
    spin.Label("top").Push({V::Str("x"), V::Str("x")}).GetVariable().Op(0x50).SetVariable().Jump("top");
    m.Do(deep).ShowFrame();
    m.Do(huge).ShowFrame();
    m.Do(spin).ShowFrame();
    m.Do(Report("alive", vt::Actions().Push(V::Str("yes")))).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // Loading runs frame 1 and three ticks bring frames 2 to 4. CurrentFrame counts from zero,
    // hence the 3 expected below.
    for (int i = 0; i < 3; ++i) player->Tick();
    std::map<std::string, std::string> out;
    for (const auto& [command, args] : host.commands) out[command] = args;
    EXPECT_EQ(out.count("deep"), 0u) << "the recursion ends the script";
    // The expected value is taken from the default PlayerLimits, so the test follows a change of
    // that default.
    EXPECT_EQ(out["array"], std::to_string(PlayerLimits{}.maxArrayLength)) << "capped, not a billion";
    EXPECT_EQ(out["alive"], "yes");
    EXPECT_EQ(player->CurrentFrame(), 3);
}

// The load and 20 ticks make 21 script runs, or 6300 throw-away objects, more than five times the
// limit. The run passes only if the sweep returns their room.
TEST(SwfObjects, TheSweepKeepsWhatIsReachableAndFreesTheRest) {
    // Each frame makes 300 throw-away objects and one kept in a variable; the heap holds 1200 at most,
    // the built-in objects included: without the sweep the scripts would run out within a few frames.
    vt::Movie m(10, 10);
    vt::Actions a;
    // Storing the next object in junk drops the last reference to the one before it, which makes
    // that one free to collect. n is set back to 0 at the start, while total is not set here, so
    // it goes on counting across frames. The increment of total comes last and is reached only if
    // the script was not cut short.
    a.Push({V::Str("n"), V::Int(0)}).SetVariable()
        .Label("loop").Push({V::Str("junk"), V::Int(0)}).Op(0x43).SetVariable()
        .Push({V::Str("n"), V::Str("n")}).GetVariable().Op(0x50).SetVariable()
        .Get("n").Push(V::Int(300)).Op(0x48).If("loop")
        .Push({V::Str("kept"), V::Str("v"), V::Str("frame"), V::Int(1)}).Op(0x43).SetVariable()
        .Push(V::Str("total")).Get("total").Op(0x50).SetVariable();
    m.Do(a).ShowFrame().Do(a).ShowFrame();
    PlayerLimits limits;
    limits.maxObjects = 1200;
    // The player is built directly so that it can be given the lowered limit. It needs no host,
    // because the results are read with GetVariable.
    Player player(nullptr, limits);
    ASSERT_TRUE(player.Load(m.Build()));
    for (int i = 0; i < 20; ++i) player.Tick();
    // Every frame's script ran to its end: none ran out of objects for good.
    EXPECT_EQ(player.GetVariable("total"), "21");
    // The object is reachable only through a timeline variable, so this fails if the sweep does
    // not follow such variables.
    EXPECT_EQ(player.GetVariable("kept.v"), "frame");
}

TEST(SwfObjects, ClipMethodsAttachDrawAndReportBounds) {
    vt::Movie m(100, 100);
    vt::Sprite symbol;
    symbol.Place(m.DefineRect(0, 0, 10, 10, {0, 0, 255}), 1).ShowFrame();
    auto symbolId = m.DefineSprite(symbol);
    // An export record holds a count, then the symbol's id and its name. attachMovie looks the
    // symbol up by that name, and the sprite is not placed on the timeline, so whatever is seen of
    // it comes from the script.
    vt::BitWriter exports;
    exports.U16(1);
    exports.U16(symbolId);
    exports.String("box");
    m.RawTag(56, exports.Data());
    // The path has three lineTo calls for four sides: endFill closes the shape from (10,80) back
    // to (10,60).
    vt::Actions a;
    // attachMovie("box", "b1", 5); b1._x = 50
    a.Push({V::Int(5), V::Str("b1"), V::Str("box"), V::Int(3)}).Get("this").Push(V::Str("attachMovie")).CallMethod().Pop()
        .Push({V::Str("b1._x"), V::Int(50)}).SetVariable()
        // createEmptyMovieClip("d", 6): a red square drawn from (10,60) to (30,80)
        .Push({V::Int(6), V::Str("d"), V::Int(2)}).Get("this").Push(V::Str("createEmptyMovieClip")).CallMethod().Pop()
        .Push({V::Int(100), V::Int(0xFF0000), V::Int(2)}).Get("d").Push(V::Str("beginFill")).CallMethod().Pop()
        .Push({V::Int(60), V::Int(10), V::Int(2)}).Get("d").Push(V::Str("moveTo")).CallMethod().Pop()
        .Push({V::Int(60), V::Int(30), V::Int(2)}).Get("d").Push(V::Str("lineTo")).CallMethod().Pop()
        .Push({V::Int(80), V::Int(30), V::Int(2)}).Get("d").Push(V::Str("lineTo")).CallMethod().Pop()
        .Push({V::Int(80), V::Int(10), V::Int(2)}).Get("d").Push(V::Str("lineTo")).CallMethod().Pop()
        .Push(V::Int(0)).Get("d").Push(V::Str("endFill")).CallMethod().Pop();
    vt::Actions value;
    // The symbol is 10 wide and sits at x 50, so its right edge in the main timeline's coordinates
    // is 60. The point (20,70) lies inside the drawn square, and 5 is the depth passed to
    // attachMovie.
    value.Get("this").Push(V::Int(1)).Get("b1").Push(V::Str("getBounds")).CallMethod().Push(V::Str("xMax")).GetMember()
        .Push(V::Str(",")).Add2().Push({V::Int(0), V::Int(70), V::Int(20), V::Int(3)}).Get("d").Push(V::Str("hitTest")).CallMethod().Add2()
        .Push(V::Str(",")).Add2().Push(V::Int(0)).Get("b1").Push(V::Str("getDepth")).CallMethod().Add2();
    a.Append(Report("clips", value));
    m.Do(a).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].second, "60,true,5");
    Image image = RenderMovie(*player);
    EXPECT_EQ(image.At(55, 5), 0xFF0000FFu);   // the attached symbol at x 50
    EXPECT_EQ(image.At(20, 70), 0xFFFF0000u);  // the drawn square
    // x 35 is right of the square's edge at 30, so this pixel must stay untouched and transparent.
    EXPECT_EQ(image.At(35, 70), 0u);
}

// Frame handlers, intervals and key listeners are driven here by Tick and KeyPress alone, at 100
// ms a frame.
TEST(SwfObjects, EnterFrameHandlersListenersAndIntervals) {
    vt::Movie m(40, 40, 10);
    vt::Actions onEnter, onKey, tick, a;
    onEnter.Push({V::Str("frames"), V::Str("frames")}).GetVariable().Op(0x50).SetVariable();
    onKey.Push(V::Str("keyed")).Push(V::Int(0)).Get("Key").Push(V::Str("getCode")).CallMethod().SetVariable();
    // The counter is addressed from _root, so the result does not depend on the scope in which the
    // interval calls the function.
    tick.Push({V::Str("_root.ticks"), V::Str("_root.ticks")}).GetVariable().Op(0x50).SetVariable();
    a.Push({V::Str("frames"), V::Int(0)}).SetVariable().Push({V::Str("ticks"), V::Int(0)}).SetVariable()
        .Get("this").Push(V::Str("onEnterFrame")).DefineFunction("", {}, onEnter).SetMember()
        .Push({V::Str("listener"), V::Int(0)}).Op(0x43).SetVariable()
        .Get("listener").Push(V::Str("onKeyDown")).DefineFunction("", {}, onKey).SetMember()
        .Get("listener").Push(V::Int(1)).Get("Key").Push(V::Str("addListener")).CallMethod().Pop()
        // setInterval(tick, 250): every two and a half frames at 10 frames a second
        .Push(V::Str("id")).Push(V::Int(250)).DefineFunction("", {}, tick).Push({V::Int(2), V::Str("setInterval")}).CallFunction()
        .SetVariable()
        .Stop();
    m.Do(a).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    // The handler is installed while frame 1 loads, and ten ticks then call it ten times. Together
    // they cover 1000 ms, which holds four whole intervals of 250 ms; rounding each interval up to
    // three frames would give only 3.
    for (int i = 0; i < 10; ++i) player->Tick();
    EXPECT_EQ(player->GetVariable("frames"), "10");
    EXPECT_EQ(player->GetVariable("ticks"), "4");  // at 250, 500, 750 and 1000 ms
    // The player takes its own key number, 1, but the script must see the key code 37. The
    // listener runs within KeyPress, as no tick follows before the value is read.
    player->KeyPress(1);  // left
    EXPECT_EQ(player->GetVariable("keyed"), "37");
}

// The clip's origin is at (30,40), so the stage point (50,45) reads as (20,5) inside it, while the
// main timeline sees the x unchanged.
TEST(SwfObjects, MousePositionInTheClipsOwnCoordinates) {
    vt::Movie m(100, 100);
    vt::Sprite inner;
    inner.ShowFrame();
    m.PlaceAt(m.DefineSprite(inner), 1, 30, 40, "c").ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    player->MouseMove(50, 45);
    EXPECT_EQ(player->GetVariable("_xmouse"), "50");
    EXPECT_EQ(player->GetVariable("c._xmouse"), "20");
    EXPECT_EQ(player->GetVariable("c._ymouse"), "5");
}

TEST(SwfObjects, AClipReadsAsItsTargetPathAfterARename) {
    vt::Movie m(20, 20);
    vt::Sprite inner;
    inner.ShowFrame();
    m.PlaceAt(m.DefineSprite(inner), 1, 0, 0, "c");
    vt::Actions a;
    // The clip is placed earlier in the same frame, so c already resolves when this runs.
    // GetVariable replaces the upper name with the clip, and SetVariable stores it under kept.
    a.Push({V::Str("kept"), V::Str("c")}).GetVariable().SetVariable()  // the clip's object, before the rename
        .Push({V::Str("c._name"), V::Str("d")}).SetVariable();
    vt::Actions value;
    value.Get("kept").Op(0x4B).Push(V::Str(",")).Add2().Get("d").Op(0x4B).Add2();
    a.Append(Report("path", value));
    // Both reads must give the new path: the kept reference follows the clip and does not hold the
    // old name as text, and the new name finds the same clip.
    EXPECT_EQ(RunScript(a, 0, &m)["path"], "_level0.d,_level0.d");
}

TEST(SwfObjects, AStandAlonePlayersSystemObjects) {
    vt::Actions value;
    // typeof turns the result of allowDomain into the text "undefined". A ContextMenu made without
    // arguments must still have a customItems array, whose length is 0; a missing array would not
    // read as 0.
    value.Get("System.capabilities.playerType").Push(V::Str(",")).Add2()
        .Get("flash.external.ExternalInterface.available").Add2().Push(V::Str(",")).Add2()
        .Push({V::Str("*"), V::Int(1)}).Get("System.security").Push(V::Str("allowDomain")).CallMethod().Op(0x44).Add2()
        .Push(V::Str(",")).Add2().Push({V::Int(0), V::Str("ContextMenu")}).NewObject().Push(V::Str("customItems")).GetMember()
        .Push(V::Str("length")).GetMember().Add2();
    // The flash package (ExternalInterface's) is there from format 8.
    vt::Movie m(20, 20, 12, 8);
    EXPECT_EQ(RunScript(Report("system", value), 0, &m)["system"], "StandAlone,false,undefined,0");
}

TEST(SwfObjects, AddPropertyGettersAndSetters) {
    // o.addProperty("twice", function () { return this.v * 2; }, function (x) { this.v = x; }); o.twice = 21
    vt::Actions getter, setter, a;
    getter.Get("this").Push(V::Str("v")).GetMember().Push(V::Int(2)).Multiply().Return();
    setter.Get("this").Push(V::Str("v")).Get("x").SetMember();
    // The arguments go on in reverse, setter, getter, then name. The assignment of 21 must come
    // after addProperty, so that it reaches the setter.
    a.Push({V::Str("o"), V::Int(0)}).Op(0x43).SetVariable()
        .DefineFunction("", {"x"}, setter).DefineFunction("", {}, getter).Push({V::Str("twice"), V::Int(3)})
        .Get("o").Push(V::Str("addProperty")).CallMethod().Pop()
        .Get("o").Push({V::Str("twice"), V::Int(21)}).SetMember();
    vt::Actions value;
    value.Get("o").Push(V::Str("twice")).GetMember().Push(V::Str(",")).Add2().Get("o").Push(V::Str("v")).GetMember().Add2();
    a.Append(Report("property", value));
    // The setter stores 21 in v and the getter doubles it to 42. If the assignment had made a
    // plain member instead, twice would read 21 and v would be undefined.
    EXPECT_EQ(RunScript(a)["property"], "42,21");
}

// The flag bytes are written raw, so the test covers exactly these values and not what a helper
// would choose.
TEST(SwfObjects, GetUrl2FlagsAsAuthoringToolsWriteThem) {
    // 0x80 load variables, 0x40 into a clip; 0x01 the GET method alone opens the URL.
    vt::Movie m(10, 10);
    vt::Sprite clip;
    clip.ShowFrame();
    auto id = m.DefineSprite(clip);
    m.PlaceAt(id, 1, 0, 0, "c");
    m.Do(vt::Actions()
             .Push({V::Str("vars.txt"), V::Str("c")}).Raw(0x9A, {0xC0})
             .Push({V::Str("page.html"), V::Str("_blank")}).Raw(0x9A, {0x01}))
        .ShowFrame();
    RecordingHost host;
    // The file must be there before loading, because frame 1 asks for it while the player loads.
    host.files["vars.txt"] = "v=1";
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("c.v"), "1");
    // The list must hold the page alone: vars.txt is loaded into c as variables and must not be
    // opened as a URL too.
    EXPECT_EQ(host.urls, (std::vector<std::string>{"page.html|_blank"}));
}

}  // namespace
