// super as the reference player runs it: an object bound to the this of the
// function it appears in, reaching the class above.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;
using A = vt::Actions;

namespace {

// The helpers down to Report build action fragments; nothing runs until the movie plays. One that
// stands for a value leaves exactly that on the stack, while SetMem, SetVar and Report leave
// nothing.
A S(const std::string& s) { return A().Push(V::Str(s)); }
A Var(const std::string& name) { return A().Get(name); }
// Pushed last to first, so the first argument ends nearest the top with the count above it: {a, b}
// becomes b, a, 2.
A Args(const std::vector<A>& args) {
    A a;
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Append(*it);
    return a.Push(V::Int(static_cast<int>(args.size())));
}
// The result stays on the stack even when it is not wanted, so a call used as a statement needs a
// Pop, as addProperty gets below.
A Call(const A& object, const std::string& method, const std::vector<A>& args = {}) {
    return Args(args).Append(object).Push(V::Str(method)).CallMethod();
}
// Calls by name with no object pushed, which is the form super() takes in these scripts.
A CallNamed(const std::string& name) { return Args({}).Push(V::Str(name)).CallFunction(); }
A Mem(const A& object, const std::string& name) { return A().Append(object).Push(V::Str(name)).GetMember(); }
A SetMem(const A& object, const std::string& name, const A& value) {
    return A().Append(object).Push(V::Str(name)).Append(value).SetMember();
}
A SetVar(const std::string& name, const A& value) { return A().Push(V::Str(name)).Append(value).SetVariable(); }
// The empty name matters: an unnamed function is left on the stack as a value, for SetMem or
// SetVar to store.
A Fun(const A& body) { return A().DefineFunction("", {}, body); }
A Return(const A& v) { return A(v).Return(); }
A Concat(const A& a, const A& b) { return A(a).Append(b).Add2(); }
A StrictEquals(const A& a, const A& b) { return A(a).Append(b).Op(0x66); }
A TypeOf(const A& v) { return A(v).Op(0x44); }
A Proto(const std::string& cls) { return Mem(Var(cls), "prototype"); }
// The value travels as an FSCommand argument, so the host gets it as text: a boolean arrives as
// "true".
A Report(const std::string& name, const A& value) { return A().Push(V::Str("FSCommand:" + name)).Append(value).GetUrl2(false); }

TEST(SwfSuper, SuperIsBoundToThisAndReachesTheClassAbove) {
    A script;
    // function Base() { this.seen = this.tag; }  Base.prototype.who = function () { return "Base:" + this.tag; };
    script.Append(SetVar("Base", Fun(SetMem(Var("this"), "seen", Mem(Var("this"), "tag")))))
        .Append(SetMem(Proto("Base"), "who", Fun(Return(Concat(S("Base:"), Mem(Var("this"), "tag"))))));
    // function Kid() { this.tag = "kid"; super(); this.above = super.__proto__ === Object.prototype; }  Kid extends Base
    script.Append(SetVar("Kid", Fun(A(SetMem(Var("this"), "tag", S("kid")))
                                        .Append(A(CallNamed("super")).Pop())
                                        .Append(SetMem(Var("this"), "above",
                                                       StrictEquals(Mem(Var("super"), "__proto__"), Proto("Object")))))))
        .Append(A(Var("Kid")).Append(Var("Base")).Op(0x69));
    // Kid.prototype.who = function () { return "Kid>" + super.who(); };
    script.Append(SetMem(Proto("Kid"), "who", Fun(Return(Concat(S("Kid>"), Call(Var("super"), "who"))))));
    // Kid.prototype.addProperty("name", function () { return "get>" + super.who(); }, null);
    script.Append(A(Call(Proto("Kid"), "addProperty",
                         {S("name"), Fun(Return(Concat(S("get>"), Call(Var("super"), "who")))), A().Push(V::Null())}))
                      .Pop());
    // An object's own __constructor__ is not what super() in its method calls.
    script.Append(SetVar("o", A().Push(V::Int(0)).Op(0x43)))
        .Append(SetMem(Var("o"), "__constructor__", Fun(Return(S("own")))))
        .Append(SetMem(Var("o"), "m", Fun(Return(TypeOf(CallNamed("super"))))));
    // Comes after the extends because the constructor runs here: tag is set first, so Base, called
    // on the same this, copies "kid" into seen.
    script.Append(SetVar("k", Args({}).Push(V::Str("Kid")).NewObject()));
    const struct Row {
        const char* name;
        A value;
        const char* expected;
    } rows[] = {
        {"super() by name runs the constructor above on this", Mem(Var("k"), "seen"), "kid"},
        {"super.__proto__ in a constructor is the prototype above's", Mem(Var("k"), "above"), "true"},
        {"super.method() runs the method above on this", Call(Var("k"), "who"), "Kid>Base:kid"},
        {"a getter found on a prototype reaches super", Mem(Var("k"), "name"), "get>Base:kid"},
        {"super() passes by the holder's own __constructor__", Call(Var("o"), "m"), "undefined"},
    };
    vt::Movie m(20, 20);
    A frame = script;
    // Row i reports as "r" and its index, the key the checks look it up by.
    for (std::size_t i = 0; i < std::size(rows); ++i) frame.Append(Report("r" + std::to_string(i), rows[i].value));
    m.Do(frame.Stop()).ShowFrame();
    RecordingHost host;
    // No Tick follows, so the checks rely on loading alone to run the first frame's actions.
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    std::map<std::string, std::string> got;
    for (const auto& [command, args] : host.commands) got[command] = args;
    // A report that did not arrive reads as an empty string, which no row expects, so it fails
    // under its row's name.
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(got["r" + std::to_string(i)], rows[i].expected) << rows[i].name;
}

}  // namespace
