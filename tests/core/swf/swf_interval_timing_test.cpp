// Intervals within frames: a short period comes due as often as the timer's resolution lets it within a
// frame, the first frame included; what an interval's call queues (an attached clip's onLoad) runs
// before the next call.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

using A = vt::Actions;
using V = vt::Value;
using Names = std::vector<std::string>;

A Trace(const A& value) { return A(value).Op(0x26); }
A Str(const std::string& s) { return A().Push(V::Str(s)); }

// setInterval(function () { n = n + 1; }, period)

TEST(SwfIntervalTiming, AShortPeriodRunsAsOftenAsTheResolutionAllowsInEachFrame) {
    struct Case {
        double frameRate;
        int period;
        const char* afterFirstFrame;
        const char* afterSecondFrame;
    };
    const std::vector<Case> cases = {
        {10, 1, "10", "20"},   // 100 ms frames, 10 ms resolution
        {25, 1, "4", "8"},     // 40 ms frames
        {10, 30, "3", "6"},    // due at 30, 60, 90, then 120, 150, 180
        {10, 250, "0", "0"},   // not yet due
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frameRate) + " fps, period " + std::to_string(c.period));
        vt::Movie m(50, 50, c.frameRate);
        // id = setInterval(counter, period)
        m.Do(A().Push(V::Str("id")).Append(A().Set("n", V::Int(0)))
                 .Push(V::Int(c.period))
                 .DefineFunction("", {}, A().Push(V::Str("n")).Get("n").Push(V::Int(1)).Add2().SetVariable())
                 .Push({V::Int(2), V::Str("setInterval")}).CallFunction().SetVariable().Stop())
            .ShowFrame();
        RecordingHost host;
        auto player = LoadPlayer(m, &host);
        ASSERT_TRUE(player);
        EXPECT_EQ(player->GetVariable("n"), c.afterFirstFrame);
        player->Tick();
        EXPECT_EQ(player->GetVariable("n"), c.afterSecondFrame);
    }
}

TEST(SwfIntervalTiming, AClipAttachedInAnIntervalHearsItsLoadBeforeTheNextCall) {
    vt::Movie m(50, 50, 10, 7);
    vt::Sprite empty;
    empty.ShowFrame();
    const std::uint16_t box = m.DefineSprite(empty);
    m.Export(box, "box");
    // function B() {}  B.prototype.onLoad = function () { trace("load " + this._name); }
    // Object.registerClass("box", B);
    A onLoad = Trace(Str("load ").Push(V::Str("this")).GetVariable().Push(V::Str("_name")).GetMember().Add2());
    m.InitAction(box, A().DefineFunction("B", {}, A())
                          .Get("B").Push(V::Str("prototype")).GetMember().Push(V::Str("onLoad"))
                          .DefineFunction("", {}, onLoad).SetMember()
                          .Get("B").Push({V::Str("box"), V::Int(2)}).Get("Object").Push(V::Str("registerClass"))
                          .CallMethod().Pop());
    // n = n + 1; trace("call " + n); if (n == 1) { attachMovie("box", "b", 1); trace("attached"); }
    // if (n == 2) clearInterval(id);
    A call = A().Push(V::Str("n")).Get("n").Push(V::Int(1)).Add2().SetVariable()
                 .Append(Trace(Str("call ").Get("n").Add2()))
                 .Get("n").Push(V::Int(1)).Equals2().Not().If("second")
                 .Push({V::Int(1), V::Str("b"), V::Str("box"), V::Int(3)}).Get("_root").Push(V::Str("attachMovie"))
                 .CallMethod().Pop()
                 .Append(Trace(Str("attached")))
                 .Label("second")
                 .Get("n").Push(V::Int(2)).Equals2().Not().If("end")
                 .Get("id").Push({V::Int(1), V::Str("clearInterval")}).CallFunction().Pop()
                 .Label("end");
    m.Do(A().Set("n", V::Int(0)).Push(V::Str("id")).Push(V::Int(20)).DefineFunction("", {}, call)
             .Push({V::Int(2), V::Str("setInterval")}).CallFunction().SetVariable().Stop())
        .ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    player->Tick();
    EXPECT_EQ(host.traces, (Names{"call 1", "attached", "load b", "call 2"}));
}

}  // namespace
