// Getters and setters (addProperty) on a clip, reached as the clip's
// variables, and the depth at which nested getters stop.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;
using A = vt::Actions;

namespace {

// this.addProperty(name, getter, setter), on the main timeline
A AddProperty(const std::string& name, const A& getter, const A& setter) {
    // Arguments go on the stack last to first, so the setter lies deepest, then the getter, then
    // the name on top with the count 3. CallMethod leaves a result, which Pop drops so that the
    // next snippet starts with a level stack.
    return A().Append(setter).Append(getter).Push({V::Str(name), V::Int(3)}).Get("this").Push(V::Str("addProperty")).CallMethod().Pop();
}
A Fun(const std::vector<std::string>& params, const A& body) { return A().DefineFunction("", params, body); }
// The value is worked out when this snippet runs, so a report placed between two assignments
// records the state at that point.
A Report(const std::string& name, const A& value) { return A().Push(V::Str("FSCommand:" + name)).Append(value).GetUrl2(false); }

// Runs the script on the first frame and returns what it reported, keyed by command name. A failed
// load gives an empty map, so the callers' comparisons with non-empty text fail.
std::map<std::string, std::string> Play(const A& script) {
    vt::Movie m(20, 20);
    m.Do(A(script).Stop()).ShowFrame();
    RecordingHost host;
    // Room for 65 nested getters in a build whose checks make each call's native frame large.
    PlayerLimits limits;
    limits.maxScriptStackBytes = 4u << 20;
    Player player(&host, limits);
    std::map<std::string, std::string> got;
    const auto bytes = m.Build(false);
    if (!player.Load(bytes)) return got;
    // Nothing advances the player: the commands are read straight after Load. A name reported
    // twice keeps its last value.
    for (const auto& [command, args] : host.commands) got[command] = args;
    return got;
}

TEST(SwfClipAccessors, AClipsGetterAndSetterAreItsVariable) {
    // getter: return "got:" + stored;  setter: stored = "set:" + x
    A getter = Fun({}, A().Push(V::Str("got:")).Get("stored").Add2().Return());
    // Sets "stored" without declaring it local, so the value outlives the call and both the getter
    // and the timeline can read it.
    A setter = Fun({"x"}, A().Push(V::Str("stored")).Push(V::Str("set:")).Get("x").Add2().SetVariable());
    auto got = Play(A(AddProperty("prop", getter, setter))
                       .Push({V::Str("prop"), V::Int(1)}).Op(0x3C)  // var prop = 1 (DefineLocal) on the timeline
                       .Append(Report("after_define", A().Get("prop")))
                       .Push({V::Str("prop"), V::Int(2)}).SetVariable()
                       .Append(Report("after_set", A().Get("prop")))
                       .Append(Report("stored", A().Get("stored"))));
    EXPECT_EQ(got["after_define"], "got:set:1");
    EXPECT_EQ(got["after_set"], "got:set:2");
    EXPECT_EQ(got["stored"], "set:2");
}

TEST(SwfClipAccessors, APrototypesSetterTakesANewVariableButNotOneTheClipHas) {
    // MovieClip.prototype.addProperty("viaProto", getter, setter); the clip already has "mine".
    A setter = Fun({"x"}, A().Push(V::Str("heard")).Get("heard").Push(V::Str("+")).Add2().Get("x").Add2().SetVariable());
    A add = A().Append(setter).Append(Fun({}, A().Push(V::Str("proto-get")).Return()))
                .Push({V::Str("viaProto"), V::Int(3)}).Get("MovieClip").Push(V::Str("prototype")).GetMember()
                .Push(V::Str("addProperty")).CallMethod().Pop();
    // The same pair under a name the clip has held since before the accessor was added.
    A add2 = A().Append(setter).Append(Fun({}, A().Push(V::Str("proto-get")).Return()))
                 .Push({V::Str("mine"), V::Int(3)}).Get("MovieClip").Push(V::Str("prototype")).GetMember()
                 .Push(V::Str("addProperty")).CallMethod().Pop();
    auto got = Play(A().Push({V::Str("heard"), V::Str("")}).SetVariable()
                        .Push({V::Str("mine"), V::Str("own")}).SetVariable()
                        .Append(add).Append(add2)
                        .Push({V::Str("viaProto"), V::Int(7)}).Op(0x3C)
                        .Push({V::Str("mine"), V::Int(8)}).Op(0x3C)
                        .Append(Report("heard", A().Get("heard")))
                        .Append(Report("viaProto", A().Get("viaProto")))
                        .Append(Report("mine", A().Get("mine"))));
    // The setter appends "+" and its argument on each call, so a call for "mine" as well would
    // have left "+7+8".
    EXPECT_EQ(got["heard"], "+7");
    EXPECT_EQ(got["viaProto"], "proto-get");
    EXPECT_EQ(got["mine"], "8");
}

TEST(SwfClipAccessors, NestedGettersStopAt65AndTheScriptGoesOn) {
    // getter: count++; return variable;  (reads itself)
    A getter = Fun({}, A().Push(V::Str("count")).Get("count").Op(0x50).SetVariable().Get("variable").Return());
    // The third argument is null where a setter would go. Op 0x44 is typeof, so "read" reports the
    // type's name and not the value.
    auto got = Play(A().Push({V::Str("count"), V::Int(0)}).SetVariable()
                       .Append(AddProperty("variable", getter, A().Push(V::Null())))
                       .Append(Report("read", A().Get("variable").Op(0x44)))
                       .Append(Report("count", A().Get("count"))));
    EXPECT_EQ(got["read"], "undefined");
    // Each getter body adds one before it reads the variable again, so the count is the number of
    // bodies that ran: the 65th body's own read starts no other, and undefined passes back through
    // them all.
    EXPECT_EQ(got["count"], "65");
}

}  // namespace
