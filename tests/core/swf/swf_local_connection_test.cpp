// LocalConnection between connections of one player: channels taken once,
// calls delivered when the frame ends, the sender told of each.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;
using A = vt::Actions;

namespace {

A S(const std::string& s) { return A().Push(V::Str(s)); }
A Var(const std::string& name) { return A().Get(name); }
// Arguments go on the stack last first, so the first one ends up nearest the count; then come the
// count, the object and the method name, the order CallMethod pops them in reverse. For send with
// "localhost:ch", "hit", 1, 2 the pushes are 2, 1, "hit", "localhost:ch", 4.
A Call(const A& object, const std::string& method, const std::vector<A>& args = {}) {
    A a;
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Append(*it);
    return a.Push(V::Int(static_cast<int>(args.size()))).Append(object).Push(V::Str(method)).CallMethod();
}
// The name has to lie under the value, so it is pushed before the value's own actions run.
A SetVar(const std::string& name, const A& value) { return A().Push(V::Str(name)).Append(value).SetVariable(); }
A SetMem(const A& object, const std::string& name, const A& value) {
    return A().Append(object).Push(V::Str(name)).Append(value).SetMember();
}
// The zero is the argument count, which NewObject finds just below the class name.
A Connection() { return A().Push({V::Int(0), V::Str("LocalConnection")}).NewObject(); }
// log += text
A Log(const A& text) { return SetVar("log", A().Get("log").Append(text).Add2().Push(V::Str(";")).Add2()); }

TEST(SwfLocalConnection, ChannelsAreTakenOnceAndCallsArriveWhenTheFrameEnds) {
    // r receives, c competes with it for channels and s sends. The log starts as an empty string
    // because both handlers append to it. In hit, the string comes first, so Add2 joins the
    // numbers as text: 1 and 2 give "hit12", not a sum.
    A setup = A(SetVar("log", S("")))
                  .Append(SetVar("r", Connection()))
                  .Append(SetVar("c", Connection()))
                  .Append(SetVar("s", Connection()))
                  .Append(SetMem(Var("s"), "onStatus", A().DefineFunction("", {"info"}, Log(A().Get("info").Push(V::Str("level")).GetMember()))))
                  .Append(SetMem(Var("r"), "hit", A().DefineFunction("", {"a", "b"}, Log(A().Push(V::Str("hit")).Get("a").Add2().Get("b").Add2()))));
    // The rows run in order within one frame and depend on each other: the first leaves r holding
    // "ch", which the next two refusals and the first send rely on. The log row comes last, after
    // both accepted sends.
    const struct Row {
        const char* name;
        A value;
        const char* expected;
    } rows[] = {
        {"a free channel is taken", Call(Var("r"), "connect", {S("ch")}), "true"},
        {"a taken channel is refused, in any case", Call(Var("c"), "connect", {S("CH")}), "false"},
        {"a connected connection cannot take a second", Call(Var("r"), "connect", {S("other")}), "false"},
        {"a name with a domain cannot be connected", Call(Var("c"), "connect", {S("localhost:x")}), "false"},
        {"a call to a held channel is sent", Call(Var("s"), "send", {S("localhost:ch"), S("hit"), A().Push(V::Int(1)), A().Push(V::Int(2))}), "true"},
        {"a call to nobody is sent too", Call(Var("s"), "send", {S("nobody"), S("hit")}), "true"},
        {"a reserved method is refused", Call(Var("s"), "send", {S("ch"), S("close")}), "false"},
        {"an empty channel is refused", Call(Var("s"), "send", {S(""), S("hit")}), "false"},
        {"the domain", Call(Var("s"), "domain"), "localhost"},
        {"nothing arrives before the frame ends", Var("log"), ""},
    };
    vt::Movie m(20, 20);
    A frame = setup;
    // Each row's value becomes the argument of its own command, r0, r1 and so on, so the host
    // records the result as text.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        frame.Push(V::Str("FSCommand:r" + std::to_string(i))).Append(rows[i].value).GetUrl2(false);
    m.Do(frame).ShowFrame();
    m.ShowFrame();  // the calls arrive at the end of a tick, before the frame that reports them
    m.Do(A().Push(V::Str("FSCommand:log")).Get("log").GetUrl2(false).Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    player->Tick();
    player->Tick();
    std::map<std::string, std::string> got;
    // Results are looked up by command name, so a row is matched by its index and not by its place
    // in the host's list.
    for (const auto& [command, args] : host.commands) got[command] = args;
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(got["r" + std::to_string(i)], rows[i].expected) << rows[i].name;
    // In the order sent: the sender hears first, then the receiver's method runs; nobody's gives an error.
    EXPECT_EQ(got["log"], "status;hit12;error;");
}

}  // namespace
