// The Sound object's transform, volume and pan as scripts read them back, its target found by path at
// each call, its duration, and a channel transform crossing the channels in the mix.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

using A = vt::Actions;
using V = vt::Value;

// Arguments are pushed from last to first, so the first one ends up on top of them, then the
// count, the object and the method name that CallMethod takes off first. The result stays on the
// stack: a caller must pop it or store it, or later actions find it in their way.
A& Call(A& a, const std::string& object, const std::string& method, std::vector<V> args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Push(*it);
    return a.Push(V::Int(static_cast<int>(args.size()))).Get(object).Push(V::Str(method)).CallMethod();
}

// name = object.method()
A& Keep(A& a, const std::string& name, const std::string& object, const std::string& method) {
    // SetVariable wants the value on top and the name beneath, so the name has to go in before the
    // call is even set up.
    a.Push(V::Str(name));
    return Call(a, object, method, {}).SetVariable();
}

// name = typeof object.method()
A& KeepType(A& a, const std::string& name, const std::string& object, const std::string& method) {
    // Typeof turns the result into text before it is stored, so a call that gives nothing can be
    // checked as the string "undefined".
    a.Push(V::Str(name));
    return Call(a, object, method, {}).Op(0x44).SetVariable();
}

// t = {ll: .., lr: .., rr: .., rl: ..}; s.setTransform(t)
A& SetTransform(A& a, double ll, double lr, double rr, double rl) {
    // The name t is pushed first and waits under everything else. Building the object uses up the
    // count of 4 and its four name and value pairs, which leaves the name and the object for
    // SetVariable.
    a.Push(V::Str("t")).Push({V::Str("ll"), V::Num(ll), V::Str("lr"), V::Num(lr), V::Str("rr"), V::Num(rr), V::Str("rl"),
                              V::Num(rl), V::Int(4)})
        .Op(0x43).SetVariable();
    // The argument is a variable's value, not a constant, so the call is laid out by hand in the
    // order Call uses: argument, count, object, method name.
    a.Get("t");
    a.Push(V::Int(1)).Get("s").Push(V::Str("setTransform")).CallMethod().Pop();
    return a;
}

TEST(SwfSoundObject, VolumePanAndTransformReadBackAsTheReferenceKeepsThem) {
    struct Case {
        const char* what;
        std::function<void(A&)> set;
        // Expected values are text, since GetVariable is compared as text.
        const char *volume, *pan, *ll, *lr, *rr, *rl;
    };
    // Pan is worked out from the transform: with ll at 10 it reads 100 - 10 = 90, and with ll at
    // -100 it reads 0, the sign being dropped. Out of range, volume and transform differ: 3e9 as a
    // volume becomes the lowest int, while as ll it wraps to 3e9 - 4294967296 = -1294967296, whose
    // pan is 100 - 1294967296 = -1294967196.
    const std::vector<Case> cases = {
        {"untouched", [](A&) {}, "100", "0", "100", "0", "100", "0"},
        {"setPan(50)", [](A& a) { Call(a, "s", "setPan", {V::Int(50)}).Pop(); }, "100", "50", "50", "0", "100", "0"},
        {"setPan(-50)", [](A& a) { Call(a, "s", "setPan", {V::Int(-50)}).Pop(); }, "100", "-50", "100", "0", "50", "0"},
        {"setPan(200.2): the far side negative", [](A& a) { Call(a, "s", "setPan", {V::Num(200.2)}).Pop(); }, "100", "0",
         "-100", "0", "100", "0"},
        {"setVolume(50.5)", [](A& a) { Call(a, "s", "setVolume", {V::Num(50.5)}).Pop(); }, "50", "0", "100", "0", "100", "0"},
        {"setVolume()", [](A& a) { Call(a, "s", "setVolume", {}).Pop(); }, "0", "0", "100", "0", "100", "0"},
        {"setVolume(3000000000)", [](A& a) { Call(a, "s", "setVolume", {V::Num(3e9)}).Pop(); }, "-2147483648", "0", "100",
         "0", "100", "0"},
        {"setTransform", [](A& a) { SetTransform(a, 10, 20, 30, 40); }, "100", "90", "10", "20", "30", "40"},
        {"setTransform wraps", [](A& a) { SetTransform(a, 3e9, 0, 100, 0); }, "100", "-1294967196", "-1294967296", "0",
         "100", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vt::Movie m(10, 10);
        A a;
        // Variable name, argument count 0 and class name, in that order, make s = new Sound() with
        // no target.
        a.Push({V::Str("s"), V::Int(0), V::Str("Sound")}).NewObject().SetVariable();
        c.set(a);
        Keep(a, "volume", "s", "getVolume");
        Keep(a, "pan", "s", "getPan");
        Keep(a, "got", "s", "getTransform");
        a.Stop();
        m.Do(a).ShowFrame();
        RecordingHost host;
        auto player = LoadPlayer(m, &host);
        ASSERT_TRUE(player);
        EXPECT_EQ(player->GetVariable("volume"), c.volume);
        EXPECT_EQ(player->GetVariable("pan"), c.pan);
        // The dotted path reads a member of the object that getTransform returned and the script
        // stored in got.
        EXPECT_EQ(player->GetVariable("got.ll"), c.ll);
        EXPECT_EQ(player->GetVariable("got.lr"), c.lr);
        EXPECT_EQ(player->GetVariable("got.rr"), c.rr);
        EXPECT_EQ(player->GetVariable("got.rl"), c.rl);
    }
}

TEST(SwfSoundObject, ATargetNamedByPathIsLookedForAtEachCall) {
    vt::Movie m(10, 10);
    A a;
    // s = new Sound("mc"): no clip yet, so no volume.
    a.Push({V::Str("s"), V::Str("mc"), V::Int(1), V::Str("Sound")}).NewObject().SetVariable();
    KeepType(a, "before", "s", "getVolume");
    // Depth 1 is pushed before the name "mc" because arguments go in last to first; the 2 is their
    // count.
    a.Push({V::Int(1), V::Str("mc"), V::Int(2)}).Get("_root").Push(V::Str("createEmptyMovieClip")).CallMethod().Pop();
    // The same s is used without being made again, so this works only if its path is resolved now
    // and not when it was constructed.
    Call(a, "s", "setVolume", {V::Int(30)}).Pop();
    Keep(a, "made", "s", "getVolume");
    // u = new Sound(mc): the clip itself; once it is gone, nothing answers.
    a.Push({V::Str("u")}).Get("mc").Push({V::Int(1), V::Str("Sound")}).NewObject().SetVariable();
    Keep(a, "same", "u", "getVolume");
    // Both ways of naming the target must fail after this: the path held by s and the clip
    // reference held by u.
    a.Push(V::Int(0)).Get("mc").Push(V::Str("removeMovieClip")).CallMethod().Pop();
    KeepType(a, "gone", "s", "getVolume");
    KeepType(a, "goneToo", "u", "getVolume");
    KeepType(a, "global", "s", "getDuration");
    a.Stop();
    m.Do(a).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("before"), "undefined");
    EXPECT_EQ(player->GetVariable("made"), "30");
    EXPECT_EQ(player->GetVariable("same"), "30") << "one clip, one transform";
    EXPECT_EQ(player->GetVariable("gone"), "undefined");
    EXPECT_EQ(player->GetVariable("goneToo"), "undefined");
    EXPECT_EQ(player->GetVariable("global"), "undefined") << "no sound attached";
}

TEST(SwfSoundObject, DurationAndTheTransformInTheMix) {
    // A quarter second of a steady level in the left channel only.
    std::vector<std::int16_t> samples;
    // Each step adds a left and a right value, so this makes 11025 stereo frames; at 44100 a
    // second that is 0.25 s, the 250 milliseconds expected below.
    for (int i = 0; i < 11025; ++i) samples.insert(samples.end(), {8000, 0});
    vt::Movie m(10, 10);
    auto tone = m.DefineSound({.samples = samples, .rateIndex = 3, .stereo = true});
    m.Export(tone, "tone");
    A a;
    a.Push({V::Str("s"), V::Int(0), V::Str("Sound")}).NewObject().SetVariable();
    Call(a, "s", "attachSound", {V::Str("tone")}).Pop();
    Keep(a, "duration", "s", "getDuration");
    // The duration is read as a plain member too, and must agree with the getDuration call.
    a.Push(V::Str("property")).Get("s").Push(V::Str("duration")).GetMember().SetVariable();
    // Half of the left input to the left speaker, all of it to the right.
    SetTransform(a, 50, 0, 100, 100);
    Call(a, "s", "start", {}).Pop();
    a.Stop();
    m.Do(a).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("duration"), "250");
    EXPECT_EQ(player->GetVariable("property"), "250");
    // Room for 1000 stereo frames, left and right values alternating.
    std::vector<std::int16_t> out(2 * 1000, 0);
    player->MixSound(out);
    // Frame 500 lies well inside the tone. Left is 8000 * 50% = 4000; right is its own silent
    // input plus 8000 * 100% from the left = 8000. The margin of 2 allows for rounding.
    EXPECT_NEAR(out[2 * 500], 4000, 2);
    EXPECT_NEAR(out[2 * 500 + 1], 8000, 2);
}

}  // namespace
