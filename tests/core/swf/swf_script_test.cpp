// The script machine as movies made by authoring tools use it: tables of small
// scripts, each leaving one value that the movie reports through fscommand,
// and the clip, event, loading and linkage cases that need a stage.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;
using A = vt::Actions;

namespace {

// ---- Expressions: each pushes one value ----

A S(const std::string& s) { return A().Push(V::Str(s)); }
// A whole number is pushed as an integer and the rest as a floating-point value: N(5) gives
// Int(5), N(-2.5) gives Num(-2.5). The cast is evaluated for every argument, so n has to lie
// within the range of int; a larger number has to be pushed with V::Num directly.
A N(double n) { return n == static_cast<int>(n) ? A().Push(V::Int(static_cast<int>(n))) : A().Push(V::Num(n)); }
// The name is handed on whole, so it can also be a path: Var("c._x") reads a property of the clip
// c, and Var("_root.got") a variable of the main timeline. Like the other expression helpers it
// leaves one value on the stack, which is what lets them nest.
A Var(const std::string& name) { return A().Get(name); }
A B(bool b) { return A().Push(V::Bool(b)); }
// Arguments go on the stack last to first, so that the first one ends up nearest the top, just
// under the count. For the arguments 1 and 2 the pushes are 2, 1 and then the count 2; without
// arguments just the count 0 is pushed. Each argument must leave exactly one value, or the count
// no longer matches the stack.
A PushArgs(const std::vector<A>& args) {
    A a;
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Append(*it);
    return a.Push(V::Int(static_cast<int>(args.size())));
}
// The stack is laid out as arguments, count, object, method name, from the bottom up. The
// arguments are therefore evaluated before the object expression, which matters when one of them
// has a side effect. The call leaves its result behind, so as a statement it has to be wrapped in
// Do.
A Call(const A& object, const std::string& method, const std::vector<A>& args = {}) {
    return PushArgs(args).Append(object).Push(V::Str(method)).CallMethod();
}
// Same layout as Call but without an object: arguments, count, then the function's name on top. A
// function that returns nothing still leaves a value, so statements wrap this in Do too.
A Fn(const std::string& name, const std::vector<A>& args = {}) { return PushArgs(args).Push(V::Str(name)).CallFunction(); }
A New(const std::string& name, const std::vector<A>& args = {}) { return PushArgs(args).Push(V::Str(name)).NewObject(); }
// The member name is pushed as a string even for an array element, so the first element is
// Mem(list, "0").
A Mem(const A& object, const std::string& name) { return A().Append(object).Push(V::Str(name)).GetMember(); }
A TypeOf(const A& v) { return A().Append(v).Op(0x44); }
// The action takes its elements laid out as call arguments are, so PushArgs serves here as well:
// element 0 is pushed last and lies just under the count. ArrayOf({S("x"), S("y")}) thus has "x"
// at index 0.
A ArrayOf(const std::vector<A>& elements) { return PushArgs(elements).Op(0x42); }
// Unlike the arguments of a call, the fields are pushed in the order given, each as a name
// followed by its value, with the number of pairs on top. The values are script code that runs
// when the object is made, so a field can hold a function, a variable's current value or another
// object.
A ObjectOf(const std::vector<std::pair<std::string, A>>& fields) {
    A a;
    for (auto& [name, value] : fields) a.Push(V::Str(name)).Append(value);
    return a.Push(V::Int(static_cast<int>(fields.size()))).Op(0x43);
}
// With no name given, the definition leaves the function itself on the stack as a value, ready to
// be stored by SetVar or SetMem or passed as an argument. DefineFunction with a name is used as a
// statement instead.
A Fun(const std::vector<std::string>& params, const A& body) { return A().DefineFunction("", params, body); }
// The parts as text joined with commas.
A Join(const std::vector<A>& parts) {
    // The sum starts from a string so that Add2 joins text from the first part on: the parts 1 and
    // 2 give "1,2" and not 3. The separator goes in before each part but the first. Parts are
    // evaluated from left to right, and several tests rely on this by giving a later part a side
    // effect that the earlier ones must not see.
    A a = S("");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) a.Push(V::Str(",")).Add2();
        a.Append(parts[i]).Add2();
    }
    return a;
}

// ---- Statements ----

A SetVar(const std::string& name, const A& value) { return A().Push(V::Str(name)).Append(value).SetVariable(); }
// SetMember consumes the object, the name and the value, pushed in that order, so the statement
// leaves the stack as it found it.
A SetMem(const A& object, const std::string& name, const A& value) {
    return A().Append(object).Push(V::Str(name)).Append(value).SetMember();
}
// Drops the one value that an expression leaves. Without the pop, results would pile up on the
// stack and the next action would take a stale one as its operand.
A Do(const A& expression) { return A().Append(expression).Pop(); }

// A count of zero or less gives an empty text. The XML depth test uses it to build 20000 nested
// start tags, 60000 characters, without writing them out.
std::string Repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// An address that begins with FSCommand: is handed to the host as a command instead of being
// opened. What follows the prefix is the command's name, and the second operand, where a window
// name would stand, is its argument. The value must be one expression; it reaches the host as
// text.
A Report(const std::string& name, const A& value) {
    return A().Push(V::Str("FSCommand:" + name)).Append(value).GetUrl2(false);
}

// A command sent more than once keeps its last argument, since later entries overwrite earlier
// ones. A test that cares how often or in which order something was reported has to look at
// host.commands itself, as the test of the init actions does.
std::map<std::string, std::string> Reports(const RecordingHost& host) {
    std::map<std::string, std::string> out;
    for (const auto& [command, args] : host.commands) out[command] = args;
    return out;
}

// The setup is made of statements and must leave the stack balanced; the value must leave exactly
// one value. Results are compared as text, so the number 5 and the string "5" look the same here.
// A case that has to tell them apart reports TypeOf as well.
struct Case {
    const char* name;
    A setup;
    A value;
    const char* expected;
};

// Each case gets a movie, a host and a player of its own, so variables and changed prototypes do
// not leak from one to the next. The version decides the rules for names and for undefined as
// text. The zone is in minutes ahead of universal time, so 60 is an hour east and -300 five hours
// west.
void RunCases(const std::vector<Case>& cases, int version = 6, double zoneMinutes = 0) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::Movie m(20, 20, 12, version);
        // Setup and report form one script in frame 1. Loading the player already runs that frame,
        // which is why no tick follows.
        m.Do(A().Append(c.setup).Append(Report("r", c.value))).ShowFrame();
        RecordingHost host;
        // Set before the player is loaded, because the script that asks for dates runs during the
        // load.
        host.zoneMinutes = zoneMinutes;
        auto player = LoadPlayer(m, &host);
        // ASSERT leaves this function and not the test that called it: when a movie does not load,
        // the remaining cases of this table are skipped, but the caller goes on.
        ASSERT_TRUE(player);
        // If the script ended before its report, the lookup adds an empty entry, so the failure
        // shows up as an ordinary mismatch under the name of the case.
        EXPECT_EQ(Reports(host)["r"], c.expected);
    }
}

// Classes are built here as compiled scripts build them: functions as constructors, methods stored
// on prototypes, and the extends and implements actions linking them. The expected texts come from
// reading members through those links.
TEST(SwfScript, ObjectsPrototypesAndCalls) {
    // function P(v) { this.v = v; }  P.prototype.twice = function () { return this.v * 2; }
    A defineP = A().DefineFunction("P", {"v"}, SetMem(Var("this"), "v", Var("v")))
                    .Append(SetMem(Mem(Var("P"), "prototype"), "twice",
                                   Fun({}, A().Append(Mem(Var("this"), "v")).Push(V::Int(2)).Multiply().Return())));
    // Three classes, each method adding its letter after super's: A <- B <- C.
    auto letterMethod = [](const char* letter, bool callsSuper) {
        // The lowest class starts from plain text, the others from the result of super's method.
        // For a CC instance the calls go down to CA first and the letters are added on the way
        // back: "a", then "ab", then "abc". A super that resolved from the instance and not from
        // the method's own class would find CB's method again and recurse.
        A body = callsSuper ? Call(Var("super"), "name") : S("");
        return Fun({}, A().Append(body).Push(V::Str(letter)).Add2().Return());
    };
    // The extends action takes the subclass and then its superclass, and gives the subclass a
    // fresh prototype object linked to the superclass's. All three links are therefore made before
    // a method is stored; a method put on CB.prototype earlier would be lost with the old
    // prototype.
    A chain = A().DefineFunction("CA", {}, A()).DefineFunction("CB", {}, A()).DefineFunction("CC", {}, A())
                  .Append(Var("CB")).Append(Var("CA")).Op(0x69)
                  .Append(Var("CC")).Append(Var("CB")).Op(0x69)
                  .Append(SetMem(Mem(Var("CA"), "prototype"), "name", letterMethod("a", false)))
                  .Append(SetMem(Mem(Var("CB"), "prototype"), "name", letterMethod("b", true)))
                  .Append(SetMem(Mem(Var("CC"), "prototype"), "name", letterMethod("c", true)));
    // interface I; class K implements I
    A implements = A().DefineFunction("I", {}, A()).DefineFunction("K", {}, A())
                       .Append(Var("I")).Push(V::Int(1)).Append(Var("K")).Op(0x2C)
                       .Append(SetVar("made", New("K")));
    // Append changes its object in place, and a braced list is evaluated from left to right, so
    // once the ns case has appended to defineP, the case after it carries ns too. Order matters
    // when adding cases here. The sums are 7+1+2=10 for call and 7+10+20=37 for apply, both with
    // this.v being 7.
    RunCases({
        {"__proto__ set by hand", SetVar("o", ObjectOf({})).Append(SetMem(Var("o"), "__proto__", ObjectOf({{"k", N(5)}}))),
         Join({Mem(Var("o"), "k"), Call(Var("o"), "hasOwnProperty", {S("k")})}), "5,false"},
        {"new, a prototype method and constructor", defineP,
         Join({Call(New("P", {N(4)}), "twice"), A().Append(Mem(New("P", {N(1)}), "constructor")).Append(Var("P")).Op(0x66)}),
         "8,true"},
        {"NewMethod builds from a member", defineP.Append(SetVar("ns", ObjectOf({{"P", Var("P")}}))),
         Call(PushArgs({N(21)}).Append(Var("ns")).Push(V::Str("P")).Op(0x53), "twice"), "42"},
        {"NewMethod with an empty name builds from the value", defineP,
         Mem(PushArgs({N(3)}).Append(Var("P")).Push(V::Undefined()).Op(0x53), "v"), "3"},
        {"super through two levels", chain, Call(New("CC"), "name"), "abc"},
        {"instanceof, cast and implements", implements,
         Join({A().Append(Var("made")).Append(Var("I")).Op(0x54), A().Append(Var("I")).Append(Var("made")).Op(0x2B).Op(0x44),
               TypeOf(A().Append(Var("I")).Append(ObjectOf({})).Op(0x2B)), A().Append(Var("made")).Append(Var("K")).Op(0x54)}),
         "true,object,null,true"},
        {"Function.call and apply set this", SetVar("o", ObjectOf({{"v", N(7)}})).Append(
             SetVar("f", Fun({"a", "b"}, A().Append(Mem(Var("this"), "v")).Append(Var("a")).Add2().Append(Var("b")).Add2().Return()))),
         Join({Call(Var("f"), "call", {Var("o"), N(1), N(2)}), Call(Var("f"), "apply", {Var("o"), ArrayOf({N(10), N(20)})})}),
         "10,37"},
    });
}

// The same scripts run under format 7, where names that differ in case are different names, and
// under format 6, where they are one. The two tables must be read as a pair.
TEST(SwfScript, NamesTellCaseApartFromFormatSeven) {
    // var player = new Player(): a common pattern that needs the class and the variable kept apart.
    A classAndVariable = A().DefineFunction("Player", {}, SetMem(Var("this"), "ok", S("made")))
                             .Append(SetVar("player", New("Player"))).Append(SetVar("second", New("Player")));
    // Under format 7 the two fields stay separate, so Size is 1, size is 2 and SIZE is missing.
    // The format 6 table builds an object with a single field instead, and finds it under the
    // other spelling.
    A members = SetVar("o", ObjectOf({{"Size", N(1)}, {"size", N(2)}}));
    // A single number given to Array is a length and not an element: this makes two empty slots.
    // They also show a second difference between the formats, since undefined turns into the word
    // "undefined" from 7 on and into no text in 6.
    A emptySlots = SetVar("e", New("Array", {N(2)}));
    // Because player and Player are separate names here, storing the first instance leaves the
    // class in place and the second new still finds it.
    RunCases({
        {"variables", classAndVariable, Join({Mem(Var("second"), "ok"), TypeOf(Var("Player"))}), "made,function"},
        {"members", members, Join({Mem(Var("o"), "Size"), Mem(Var("o"), "size"), TypeOf(Mem(Var("o"), "SIZE"))}), "1,2,undefined"},
        {"empty slots join as undefined", emptySlots, Call(Var("e"), "join"), "undefined,undefined"},
    }, 7);
    // Under format 6 storing the first instance in player overwrites the class, as both are the
    // same variable. Player is then an object and not a function, which is the result this table
    // expects.
    RunCases({
        {"variables", classAndVariable, TypeOf(Var("Player")), "object"},
        {"members", SetVar("o", ObjectOf({{"Size", N(1)}})), Mem(Var("o"), "SIZE"), "1"},
        {"empty slots join empty", emptySlots, Call(Var("e"), "join"), ","},
    }, 6);
}

// A function of this kind declares how many registers it has and which of its implicit values are
// put into them before the body runs. The tests read those values back by register number, so the
// flags, the register count and the numbers in the body have to be changed together.
TEST(SwfScript, Function2RegistersAndItsFlags) {
    // A function2 preloading this (r1), arguments (r2), _root (r3) and _global (r4), its parameter in r5.
    A body = Join({Mem(A().Push(V::Register(1)), "tag"), Mem(A().Push(V::Register(2)), "length"),
                   A().Push(V::Register(3)).Append(Var("_root")).Op(0x66), TypeOf(Mem(A().Push(V::Register(4)), "Math")),
                   A().Push(V::Register(5))})
                 .Return();
    // The preloaded values take registers from 1 upward in a fixed order, so four of them fill 1
    // to 4 and the parameter goes to 5. The count of 6 covers registers 0 to 5. Called as o.f("p",
    // "q"), the function sees o as this, two arguments although it names one, and "p" in register
    // 5.
    A preloading = SetVar("o", ObjectOf({{"tag", S("T")}}))
                       .Append(SetMem(Var("o"), "f", A().DefineFunction2("", 6, 0x0001 | 0x0004 | 0x0040 | 0x0100, {{5, "x"}}, body)));
    // Suppressed arguments and this are not names in the function; a named parameter (register 0) is.
    A suppressing = A().DefineFunction2("g", 2, 0x0002 | 0x0008 | 0x0020, {{0, "named"}},
                                        Join({TypeOf(Var("arguments")), Var("named")}).Return());
    // The registers are the function's own: a recursive call does not see the caller's.
    A recursive = A().DefineFunction2("depth", 3, 0, {{1, "n"}},
                                      A().Push(V::Register(1)).Push(V::Int(0)).Equals2().If("base")
                                          .Push(V::Register(1)).Push(V::Register(1)).Push(V::Int(1)).Subtract()
                                          .Push({V::Int(1), V::Str("depth")}).CallFunction().Add2().Return()
                                          .Label("base").Push(V::Int(0)).Return());
    // In a subclass's method, this (0x01) preloaded into register 1 and super (0x10) after it, into register 2.
    A superInRegister = A().DefineFunction("Base", {}, A()).DefineFunction("Sub", {}, A())
                            .Append(Var("Sub")).Append(Var("Base")).Op(0x69)
                            .Append(SetMem(Mem(Var("Base"), "prototype"), "who", Fun({}, S("base").Return())))
                            .Append(SetMem(Mem(Var("Sub"), "prototype"), "who",
                                           A().DefineFunction2("", 3, 0x0010 | 0x0001, {},
                                                               PushArgs({}).Push(V::Register(2)).Push(V::Str("who")).CallMethod()
                                                                   .Push(V::Str("+")).Add2().Append(Mem(A().Push(V::Register(1)), "tag"))
                                                                   .Add2().Return())))
                            .Append(SetMem(Mem(Var("Sub"), "prototype"), "tag", S("sub")));
    // depth(4) adds 4+3+2+1+0 and gives 10: each level puts its own register 1 on the stack and
    // then calls itself with one less, until the register holds 0. In the first case super.who()
    // returns "base" while this.tag, read from register 1, is found on the subclass's prototype.
    RunCases({
        {"super in a register", superInRegister, Call(New("Sub"), "who"), "base+sub"},
        {"preloads", preloading, Call(Var("o"), "f", {S("p"), S("q")}), "T,2,true,object,p"},
        {"suppressed", suppressing, Fn("g", {S("N")}), "undefined,N"},
        {"own registers per call", recursive, Fn("depth", {N(4)}), "10"},
    });
}

// The thrown value has to leave several calls, pass finally blocks on its way, and end no more
// than the script it came from. The first table covers throws that are caught, the movie after it
// one that is not.
TEST(SwfScript, ExceptionsThroughNestedCallsAndFinally) {
    // inner() throws; middle() calls inner(); the handler around middle() catches.
    A throwing = A().DefineFunction("inner", {}, A().Push(V::Str("deep")).Op(0x2A))
                     .DefineFunction("middle", {}, Do(Fn("inner")).Append(SetVar("_root.after", S("reached"))).Push(V::Int(1)).Return());
    // The catch block runs with the thrown value stored under the name given to Try, here e, and
    // copies it to a variable that the report can read afterwards.
    A handler = SetVar("got", Var("e"));
    // The copy already holds the two function definitions, so they run before the try block that
    // is added behind them. The assignment after the call in middle() must not happen, which is
    // why after is expected to be undefined.
    A nested = throwing;
    nested.Try(Do(Fn("middle")), "e", &handler, nullptr);
    // function f() { try { return "t"; } finally { log = "fin"; } }
    A cleanup = SetVar("_root.log", S("fin"));
    // There is no catch block here, just a finally. The return inside the try block must wait for
    // the cleanup to run and then still give back its own value, so f() yields "t" while log is
    // set to "fin".
    A tryReturn = A().Try(S("t").Return(), "", nullptr, &cleanup);
    A finallyOnReturn = A().DefineFunction("f", {}, tryReturn);
    // A catch that throws again reaches the outer handler; the inner finally still runs.
    A rethrow = A().Push(V::Str("again")).Op(0x2A);
    // This block has to run although the catch block next to it throws in its turn: the second
    // throw leaves the inner try just as the first one would have.
    A innerCleanup = SetVar("_root.innerFinally", S("ran"));
    A innerTry = A().Try(A().Push(V::Str("first")).Op(0x2A), "x", &rethrow, &innerCleanup);
    // The outer handler must receive "again", the value thrown by the inner catch block; "first"
    // was used up when that block began.
    A outerHandler = SetVar("outer", Var("y"));
    A twoLevels = A().Try(innerTry, "y", &outerHandler, nullptr);
    // As a compiler writes a try inside a function2: the caught value in a register.
    auto tryInRegister = [](const A& body, std::uint8_t reg, const A& handler) {
        // Writes the try record by hand, because the Try helper stores the caught value under a
        // name and not in a register. The record holds the flags, the sizes of the three blocks
        // and the register, and the blocks themselves follow it. Each size leaves off the last
        // byte of Build, the end marker, which Append does not copy. A size that is off by one
        // would make the player take part of one block for the next.
        vt::BitWriter w;
        w.U8(0x01 | 0x04);
        w.U16(static_cast<std::uint16_t>(body.Build().size() - 1));
        w.U16(static_cast<std::uint16_t>(handler.Build().size() - 1));
        // There is no finally block, so its size is zero and the code goes straight on after the
        // handler.
        w.U16(0);
        w.U8(reg);
        return A().Raw(0x8F, w.Data()).Append(body).Append(handler);
    };
    // The function has three registers, 0 to 2, so register 2 is the highest one the handler may
    // use. The return stands inside the catch block, so the text also shows that leaving the
    // function from there works.
    A registerCatch = A().DefineFunction2(
        "g", 3, 0x0002 | 0x0008 | 0x0020, {},
        tryInRegister(A().Push(V::Str("x")).Op(0x2A), 2, A().Push(V::Str("caught ")).Push(V::Register(2)).Add2().Return()));
    // Besides the caught value, the cases check what must not happen: the register catch makes no
    // variable, and the statement after the failing call in middle() is not reached.
    RunCases({
        {"caught into a register", registerCatch, Join({Fn("g"), TypeOf(Var("r2"))}), "caught x,undefined"},
        {"through two calls", nested, Join({Var("got"), TypeOf(Var("after"))}), "deep,undefined"},
        {"finally on return", finallyOnReturn, Join({Fn("f"), Var("log")}), "t,fin"},
        {"rethrown from catch", twoLevels, Join({Var("outer"), Var("innerFinally")}), "again,ran"},
    });
    // A throw nobody catches ends its script, not the frame's next one nor the movie.
    vt::Movie m(20, 20);
    // Calling a function that does not exist just gives a value to pop, so the script goes on to
    // the throw. The throw ends it before v becomes "after". The next Do is a script of its own in
    // the same frame and still runs, so it reports "before".
    m.Do(SetVar("v", S("before")).Append(Do(Fn("nothere"))).Push(V::Str("up")).Op(0x2A).Append(SetVar("v", S("after"))))
        .Do(Report("next", Var("v")))
        .ShowFrame();
    m.Do(Report("frame2", S("ran")).Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // The load ran frame 1, and this tick moves on to frame 2, whose report shows that the movie
    // survived the uncaught throw.
    player->Tick();
    EXPECT_EQ(Reports(host)["next"], "before");
    EXPECT_EQ(Reports(host)["frame2"], "ran");
}

// The enumerate actions put a null on the stack and the names above it, so a script takes names
// off until it meets the null. The loop built below follows the code that a for-in statement is
// compiled to.
TEST(SwfScript, EnumerateNamesTheMembers) {
    // for (k in o) s += k, over both enumerate forms; the names come in any order, so they are sorted.
    auto collect = [](const A& pushObject, std::uint8_t op, const std::string& label) {
        // On each round the top value is duplicated and compared with null, which uses up the
        // copy. A name is then duplicated again as the one argument of names.push, and both the
        // call's result and the name are popped, which bares the next name. After the loop the
        // null itself is popped, so the stack ends balanced. The label is a parameter because it
        // also forms the name of the end label.
        return SetVar("names", ArrayOf({})).Append(pushObject).Op(op)
            .Label(label).Op(0x4C).Push(V::Null()).Equals2().If(label + "end")
            .Push(V::Register(0)).Pop()
            .Op(0x4C).Push(V::Int(1)).Get("names").Push(V::Str("push")).CallMethod().Pop().Pop()
            .Jump(label).Label(label + "end").Pop();
    };
    // The fields are deliberately not in alphabetical order; sorting the collected names makes the
    // expected text independent of the order in which the player lists them.
    A object = SetVar("o", ObjectOf({{"b", N(2)}, {"a", N(1)}, {"c", N(3)}}));
    // One form takes the object itself and the other takes the name of a variable as a string,
    // hence Var("o") in the first case and S("o") in the second. The last case links p to o by
    // hand: o's three fields are listed along with p's own, but neither __proto__ nor the built-in
    // methods are.
    RunCases({
        {"Enumerate2 over an object", A().Append(object).Append(collect(Var("o"), 0x55, "l")),
         Call(Call(Var("names"), "sort"), "join"), "a,b,c"},
        {"Enumerate by name", A().Append(object).Append(collect(S("o"), 0x46, "l")), Call(Call(Var("names"), "sort"), "join"), "a,b,c"},
        {"an array's indices", SetVar("arr", ArrayOf({S("x"), S("y")})).Append(collect(Var("arr"), 0x55, "l")),
         Call(Call(Var("names"), "sort"), "join"), "0,1"},
        {"inherited members too, methods not", A().Append(object).Append(SetVar("p", ObjectOf({})))
             .Append(SetMem(Var("p"), "__proto__", Var("o"))).Append(SetMem(Var("p"), "own", N(0))).Append(collect(Var("p"), 0x55, "l")),
         Call(Call(Var("names"), "sort"), "join"), "a,b,c,own"},
    });
}

// A broad table over Array, String, Math, Number and Date. Many cases report both what a method
// returns and what it leaves in the object, since several of these methods change the object while
// others hand back a copy.
TEST(SwfScript, BuiltInObjects) {
    // Read as one word the array is "bAca". splice(1, 2, X, Y, Z) returns the removed "Ac" and
    // leaves "bXYZa"; splice(-1) takes the last element off; slice(-3, -1) covers indices 1 and 2
    // and returns "Ac". The A and the a are equal when case is ignored, so their order in the
    // result shows whether the sort is stable.
    A array = SetVar("a", ArrayOf({S("b"), S("A"), S("c"), S("a")}));
    // Chosen so that text order and number order differ: as strings they sort to 1,10,100,9, as
    // numbers to 1,9,10,100. With an indexed result the array stays as it is and the positions
    // come back: 1 is at index 3, 9 at 1, 10 at 0 and 100 at 2, hence "3-1-0-2".
    A numbers = SetVar("n", ArrayOf({N(10), N(9), N(100), N(1)}));
    // In the string cases substring(5, 0) swaps its ends and gives "Hello". Math.round takes
    // halves upward, so -2.5 becomes -2 and 2.5 becomes 3. Date parts out of range carry over:
    // month 12 of 2000 is January 2001, and 31 January 1999 set to February becomes 3 March, which
    // hour 25 then moves to 1 o'clock on 4 March.
    RunCases({
        {"sort as strings", numbers, Call(Call(Var("n"), "sort"), "join"), "1,10,100,9"},
        {"sort NUMERIC", numbers, Call(Call(Var("n"), "sort", {N(16)}), "join"), "1,9,10,100"},
        {"sort NUMERIC|DESCENDING", numbers, Call(Call(Var("n"), "sort", {N(18)}), "join"), "100,10,9,1"},
        {"sort CASEINSENSITIVE keeps equal ones in order", array, Call(Call(Var("a"), "sort", {N(1)}), "join"), "A,a,b,c"},
        {"sort RETURNINDEXEDARRAY leaves the array", numbers,
         Join({Call(Call(Var("n"), "sort", {N(8 | 16)}), "join", {S("-")}), Call(Var("n"), "join", {S("-")})}), "3-1-0-2,10-9-100-1"},
        {"sort UNIQUESORT refuses duplicates", SetVar("d", ArrayOf({N(2), N(1), N(2)})),
         Join({Call(Var("d"), "sort", {N(4 | 16)}), Call(Var("d"), "join", {S("-")})}), "0,2-1-2"},
        {"sort UNIQUESORT sorts distinct ones", numbers, Call(Call(Var("n"), "sort", {N(4 | 16)}), "join"), "1,9,10,100"},
        {"sort with a compare function", numbers,
         Call(Call(Var("n"), "sort", {Fun({"x", "y"}, A().Append(Var("y")).Append(Var("x")).Subtract().Return())}), "join"),
         "100,10,9,1"},
        {"sortOn a field", SetVar("p", ArrayOf({ObjectOf({{"k", S("z")}}), ObjectOf({{"k", S("m")}})})),
         Join({Mem(Mem(Call(Var("p"), "sortOn", {S("k")}), "0"), "k"), Mem(Mem(Var("p"), "1"), "k")}), "m,z"},
        {"splice removes and inserts", array,
         Join({Call(Call(Var("a"), "splice", {N(1), N(2), S("X"), S("Y"), S("Z")}), "join", {S("")}), Call(Var("a"), "join", {S("")})}),
         "Ac,bXYZa"},
        {"splice from the end", array, Join({Call(Var("a"), "splice", {N(-1)}), Call(Var("a"), "join", {S("")})}), "a,bAc"},
        {"slice with negatives", array, Call(Call(Var("a"), "slice", {N(-3), N(-1)}), "join", {S("")}), "Ac"},
        {"concat flattens one level", array,
         Mem(Call(Var("a"), "concat", {S("x"), ArrayOf({S("y"), ArrayOf({S("z")})})}), "length"), "7"},
        {"join of empty slots", SetVar("e", New("Array", {N(3)})), Call(Var("e"), "join", {S("|")}), "||"},
        {"string methods", SetVar("s", S("Hello, World")),
         Join({Call(Var("s"), "indexOf", {S("o")}), Call(Var("s"), "lastIndexOf", {S("o")}), Call(Var("s"), "charAt", {N(7)}),
               Call(Var("s"), "toUpperCase"), Call(Var("s"), "slice", {N(-5), N(-1)}), Call(Var("s"), "substring", {N(5), N(0)}),
               Call(Var("s"), "charCodeAt", {N(0)}), Mem(Var("s"), "length")}),
         "4,8,W,HELLO, WORLD,Worl,Hello,72,12"},
        {"String.fromCharCode", A(), Call(Var("String"), "fromCharCode", {N(72), N(105)}), "Hi"},
        {"Math", A(),
         Join({Call(Var("Math"), "max", {N(3), N(9), N(4)}), Call(Var("Math"), "min", {N(3), N(-9)}),
               Call(Var("Math"), "pow", {N(2), N(10)}), Call(Var("Math"), "round", {N(-2.5)}), Call(Var("Math"), "round", {N(2.5)}),
               Call(Var("Math"), "floor", {N(-1.5)}), Call(Var("Math"), "abs", {N(-3)}), Call(Var("Math"), "ceil", {N(1.2)})}),
         "9,-9,1024,-2,3,-2,3,2"},
        {"Number", SetVar("x", New("Number", {N(255)})),
         Join({Call(Var("x"), "toString", {N(16)}), Call(Var("x"), "toString", {N(2)}), TypeOf(Var("x")),
               TypeOf(Fn("Number", {S("12")})), Fn("Number", {S("12")}), Mem(Var("Number"), "MAX_VALUE")}),
         "ff,11111111,object,number,12,1.79769313486231e+308"},
        {"Date from parts", SetVar("d", New("Date", {N(2000), N(12), N(31), N(13), N(5)})),
         Join({Call(Var("d"), "getFullYear"), Call(Var("d"), "getMonth"), Call(Var("d"), "getDate"), Call(Var("d"), "getDay"),
               Call(Var("d"), "getHours"), Call(Var("d"), "getMinutes")}),
         "2001,0,31,3,13,5"},
        {"Date setters carry over and a two-digit year is of the 1900s", SetVar("d", New("Date", {N(99), N(0), N(31)}))
             .Append(Do(Call(Var("d"), "setMonth", {N(1)})))  // 31 February: 3 March
             .Append(Do(Call(Var("d"), "setHours", {N(25), N(30)}))),
         Join({Call(Var("d"), "getFullYear"), Call(Var("d"), "getMonth"), Call(Var("d"), "getDate"), Call(Var("d"), "getHours"),
               Call(Var("d"), "getMinutes"), Call(Var("d"), "getYear"), Call(Var("d"), "getUTCDate"), Call(Var("d"), "getTimezoneOffset"),
               Call(Var("d"), "toString")}),
         "1999,2,4,1,30,99,4,0,Thu Mar 4 01:30:00 GMT+0000 1999"},
        {"Date setFullYear and setTime", SetVar("d", New("Date", {N(0)})).Append(Do(Call(Var("d"), "setFullYear", {N(2004), N(1), N(29)}))),
         Join({Call(Var("d"), "getDay"), Call(Var("d"), "setTime", {N(1000)}), Call(Var("d"), "getSeconds")}), "0,1000,1"},
        {"Date from a time", SetVar("d", New("Date", {N(86400000)})),
         Join({Call(Var("d"), "getFullYear"), Call(Var("d"), "getMonth"), Call(Var("d"), "getDate"), Call(Var("d"), "getTime")}),
         "1970,0,2,86400000"},
    });
}

// The host's zone enters twice with opposite signs: it says how many minutes local time is ahead,
// while the script's getTimezoneOffset says how many it is behind. A host at 60 therefore reports
// -60.
TEST(SwfScript, DatesInTheHostsTimeZone) {
    // Half past midnight on 1 January 2000, an hour ahead of universal time, is 23:30 on 31
    // December 1999 there. That is 1800 seconds before the time value 946684800000, hence
    // 946683000000. Hour, day and year all differ between the two readings, so a mix-up of local
    // and universal parts shows at once.
    A newYear = SetVar("d", New("Date", {N(2000), N(0), N(1), N(0), N(30)}));
    // Setting the universal hour to 12 keeps the universal date, 31 December, and the half hour;
    // local time then reads 13:30 on that same day.
    RunCases({
        {"parts are local", newYear,
         Join({Call(Var("d"), "getTime"), Call(Var("d"), "getHours"), Call(Var("d"), "getUTCHours"), Call(Var("d"), "getUTCDate"),
               Call(Var("d"), "getTimezoneOffset"), Call(Var("d"), "toString")}),
         "946683000000,0,23,31,-60,Sat Jan 1 00:30:00 GMT+0100 2000"},
        {"UTC setters", newYear.Append(Do(Call(Var("d"), "setUTCHours", {N(12)}))),
         Join({Call(Var("d"), "getHours"), Call(Var("d"), "getUTCHours"), Call(Var("d"), "getDate")}), "13,12,31"},
    }, 6, 60);
    // Five hours behind, the second day of 1970 begins at 19:00 on 1 January local time. Setting
    // the local hour to 0 goes back to the midnight of 1 January there, which is 05:00 universal
    // time: 5 times 3600000 is 18000000.
    RunCases({
        {"behind universal time", SetVar("d", New("Date", {N(86400000)})),
         Join({Call(Var("d"), "getHours"), Call(Var("d"), "getDate"), Call(Var("d"), "getTimezoneOffset")}), "19,1,300"},
        {"Date.UTC and a local setter", SetVar("d", New("Date", {Call(Var("Date"), "UTC", {N(1970), N(0), N(2)})}))
             .Append(Do(Call(Var("d"), "setHours", {N(0)}))),
         Join({Call(Var("Date"), "UTC", {N(1970), N(0), N(2)}), Call(Var("d"), "getTime")}), "86400000,18000000"},
    }, 6, -300);
}

// Uses the plain Host, whose answer depends on the process's TZ variable. The test changes that
// variable for the whole process and must therefore put it back, or later tests in the same run
// would see a different zone.
TEST(SwfScript, TheDefaultHostTakesTheMachinesTimeZone) {
    const char* before = std::getenv("TZ");
    // The text is copied before the first setenv, because changing the environment may invalidate
    // the pointer getenv returned. After this the pointer serves merely to tell an unset variable
    // from one that was set.
    const std::string saved = before ? before : "";
    Host host;
    // In this notation the number counts the hours to add to reach universal time, so EST5 lies
    // five hours behind it and the offset comes out as -300. No summer time rule is named. tzset
    // makes the C library read the variable again.
    setenv("TZ", "EST5", 1);
    tzset();
    const double est = host.LocalTimeOffsetMinutes(946684800000.0);
    setenv("TZ", "UTC0", 1);
    tzset();
    const double utc = host.LocalTimeOffsetMinutes(946684800000.0);
    // A variable that was not set has to be removed again; leaving it set to empty text would be a
    // different state from the one found.
    if (before) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    // The C library keeps the zone it last read, so restoring the variable is not enough without
    // this call. The expectations follow once everything is back in place.
    tzset();
    EXPECT_EQ(est, -300);
    EXPECT_EQ(utc, 0);
}

// Follows one data file through the two ways a script can receive it: decoded into members with
// onLoad called after, or raw through an onData of its own. A missing file and the text
// conversions are covered by the same script.
TEST(SwfScript, LoadVarsLoadsDecodesAndHandsOverRawData) {
    vt::Movie m(20, 20);
    // Reads the members from this, so the result also shows that the handler is called on the
    // LoadVars object, and after its members were filled in.
    A onLoad = SetVar("_root.result", Join({Var("ok"), Mem(Var("this"), "name"), Mem(Var("this"), "count")}));
    A onData = SetVar("_root.raw", Var("src"));
    A script = SetVar("lv", New("LoadVars"))
                   .Append(SetMem(Var("lv"), "onLoad", Fun({"ok"}, onLoad)))
                   .Append(Do(Call(Var("lv"), "load", {S("data.txt")})))
                   // onData of its own: the text as it came, nothing decoded, no onLoad.
                   .Append(SetVar("raw", New("LoadVars")))
                   .Append(SetMem(Var("raw"), "onData", Fun({"src"}, onData)))
                   .Append(SetMem(Var("raw"), "onLoad", Fun({}, SetVar("_root.rawLoaded", S("yes")))))
                   .Append(Do(Call(Var("raw"), "load", {S("data.txt")})))
                   // A missing file: onLoad(false).
                   .Append(SetVar("missing", New("LoadVars")))
                   .Append(SetMem(Var("missing"), "onLoad", Fun({"ok"}, SetVar("_root.missingOk", Var("ok")))))
                   .Append(Do(Call(Var("missing"), "load", {S("none.txt")})))
                   // decode and toString.
                   .Append(SetVar("d", New("LoadVars")))
                   .Append(Do(Call(Var("d"), "decode", {S("a=1&b=two%20words")})));
    // These reports run inside the script that asked for the loads; the handlers leave their
    // results in variables, which are read from the player further down.
    m.Do(script
             .Append(Report("decoded", Join({Mem(Var("d"), "a"), Mem(Var("d"), "b")})))
             .Append(Report("string", Call(Var("d"), "toString")))
             .Append(Report("rawName", TypeOf(Mem(Var("raw"), "name")))))
        .ShowFrame();
    RecordingHost host;
    // The file has to be there before the player is loaded, since the load is asked for in frame
    // 1. No tick follows, so the handlers have run by the time LoadPlayer returns.
    host.files["data.txt"] = "name=Ann&count=3";
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    auto out = Reports(host);
    EXPECT_EQ(player->GetVariable("result"), "true,Ann,3");
    EXPECT_EQ(player->GetVariable("raw"), "name=Ann&count=3");
    // An onData set by the script takes the place of the built-in one, and it is the built-in one
    // that decodes the text and calls onLoad. Hence neither the name member nor the onLoad mark
    // may exist here.
    EXPECT_EQ(player->GetVariable("rawLoaded"), std::nullopt);
    EXPECT_EQ(out["rawName"], "undefined");
    EXPECT_EQ(player->GetVariable("missingOk"), "false");
    EXPECT_EQ(out["decoded"], "1,two words");
    // Both pairs, each once, encoded again.
    const std::string s = out["string"];
    // The order in which the members are written is left open, so both orders are accepted.
    EXPECT_TRUE(s == "a=1&b=two%20words" || s == "b=two%20words&a=1") << s;
}

// ---- Clips ----

// A movie with a 10x10 blue box symbol exported as "box" and a clip "c" of a three-frame sprite (labelled "two").
struct Stage {
    // Tests add their own tags and scripts to this movie after construction and then load it;
    // frame 1 is still open at that point, because the constructor does not end it.
    vt::Movie m{100, 100};
    std::uint16_t box = 0;
    // The definitions come before what uses them: the rectangle before the sprite that places it,
    // and the sprite before the export record, which holds a count of one, the character number
    // and the linkage name. The box is not placed here, so it appears on the stage when a test
    // attaches or places it.
    Stage() {
        vt::Sprite symbol;
        symbol.Place(m.DefineRect(0, 0, 10, 10, {0, 0, 255}), 1).ShowFrame();
        box = m.DefineSprite(symbol);
        vt::BitWriter exports;
        exports.U16(1);
        exports.U16(box);
        exports.String("box");
        m.RawTag(56, exports.Data());
        vt::Sprite three;
        three.ShowFrame().Label("two").ShowFrame().ShowFrame();
        // The clip c has no drawing, just three frames to move between. It is placed at timeline
        // depth 1, which scripts see as -16383, so it does not collide with clips that tests
        // attach at script depth 1.
        m.PlaceAt(m.DefineSprite(three), 1, 0, 0, "c");
    }
};

// Each case runs against a fresh Stage, and the box's size of 10 by 10 is the base of most
// expected numbers: at a horizontal scale of 200 its width is 20, and setting the width to 25
// makes the scale 250.
TEST(SwfScript, ClipMethods) {
    // Attaches a box to the main timeline under the given name and then moves it through the path
    // of its _x property. Depths within one case must differ, since a second clip at the same
    // depth would replace the first.
    auto attach = [](const std::string& name, int depth, int x) {
        return Do(Call(Var("this"), "attachMovie", {S("box"), S(name), N(depth)})).Append(SetVar(name + "._x", N(x)));
    };
    // An afterTick that is left out stays null and the frame is then not checked. It tells a clip
    // that was stopped from one that plays on, which the report made during the load cannot show.
    struct ClipCase {
        const char* name;
        A setup;
        A value;
        const char* expected;
        const char* afterTick = nullptr;  // c's frame after one more tick
    };
    // Some parts of a Join first run a statement and then push their value; being evaluated left
    // to right, they show the state before and after. In the shape hit test the triangle covers
    // (10,0), (50,0) and (10,40) on the stage, so the point (45,35) is inside its bounds but
    // outside its outline. In the rotation case a box of 30 by 10 turned by 90 degrees measures 10
    // by 30.
    std::vector<ClipCase> cases = {
        {"gotoAndStop by number and label", Do(Call(Var("c"), "gotoAndStop", {N(3)})),
         Join({Var("c._currentframe"), A().Append(Do(Call(Var("c"), "gotoAndStop", {S("two")}))).Append(Var("c._currentframe"))}),
         "3,2", "2"},
        {"gotoAndPlay plays on", Do(Call(Var("c"), "gotoAndPlay", {N(2)})), Var("c._currentframe"), "2", "3"},
        {"duplicate copies the placement, remove takes it away",
         attach("b", 5, 30).Append(Do(Call(Var("b"), "duplicateMovieClip", {S("b2"), N(6)}))),
         Join({Var("b2._x"), TypeOf(Var("b2")),
               A().Append(Do(Call(Var("b2"), "removeMovieClip"))).Append(TypeOf(Var("b2")))}),
         "30,movieclip,undefined"},
        {"a timeline clip is not removed", Do(Call(Var("c"), "removeMovieClip")), TypeOf(Var("c")), "movieclip"},
        {"swapDepths with a clip and a depth", attach("p", 1, 0).Append(attach("q", 2, 0)).Append(Do(Call(Var("p"), "swapDepths", {Var("q")}))),
         Join({Call(Var("p"), "getDepth"), Call(Var("q"), "getDepth"),
               A().Append(Do(Call(Var("q"), "swapDepths", {N(40)}))).Append(Call(Var("q"), "getDepth"))}),
         "2,1,40"},
        {"getNextHighestDepth", Do(Call(Var("this"), "createEmptyMovieClip", {S("e"), N(7)})),
         Join({Call(Var("this"), "getNextHighestDepth"), Call(Var("e"), "getNextHighestDepth")}), "8,0"},
        {"hitTest against another clip", attach("h1", 1, 0).Append(attach("h2", 2, 5)).Append(attach("h3", 3, 50)),
         Join({Call(Var("h1"), "hitTest", {Var("h2")}), Call(Var("h1"), "hitTest", {Var("h3")}),
               Call(Var("h3"), "hitTest", {N(55), N(5), B(true)}), Call(Var("h3"), "hitTest", {N(45), N(5)})}),
         "true,false,true,false"},
        {"hitTest with the shape flag", Do(Call(Var("this"), "createEmptyMovieClip", {S("tri"), N(1)})).Append(SetVar("tri._x", N(10)))
             .Append(Do(Call(Var("tri"), "beginFill", {N(0xFF)}))).Append(Do(Call(Var("tri"), "moveTo", {N(0), N(0)})))
             .Append(Do(Call(Var("tri"), "lineTo", {N(40), N(0)}))).Append(Do(Call(Var("tri"), "lineTo", {N(0), N(40)})))
             .Append(Do(Call(Var("tri"), "endFill"))).Append(attach("sq", 2, 60)).Append(SetVar("sq._xscale", N(200))),
         Join({Call(Var("tri"), "hitTest", {N(15), N(5), B(true)}), Call(Var("tri"), "hitTest", {N(45), N(35), B(true)}),
               Call(Var("tri"), "hitTest", {N(45), N(35), B(false)}), Call(Var("sq"), "hitTest", {N(78), N(5), B(true)}),
               Call(Var("this"), "hitTest", {N(78), N(5), B(true)}), Call(Var("this"), "hitTest", {N(50), N(30), B(true)})}),
         "true,false,true,true,true,false"},
        {"getBounds in another clip's space", attach("g", 1, 20).Append(SetVar("c._x", N(5))),
         Join({Mem(Call(Var("g"), "getBounds", {Var("this")}), "xMin"), Mem(Call(Var("g"), "getBounds", {Var("c")}), "xMin"),
               Mem(Call(Var("g"), "getBounds"), "xMax")}),
         "20,15,10"},
        {"properties", attach("k", 1, 0).Append(SetVar("k._xscale", N(200))).Append(SetVar("k._yscale", N(50)))
             .Append(SetVar("k._y", N(7))).Append(SetVar("k._alpha", N(30))).Append(SetVar("k._visible", B(false))),
         Join({Var("k._width"), Var("k._height"), Var("k._xscale"), Var("k._y"), Var("k._alpha"), Var("k._visible")}),
         "20,5,200,7,30,false"},
        {"rotation turns the bounds", attach("r", 1, 0).Append(SetVar("r._xscale", N(300))).Append(SetVar("r._rotation", N(90))),
         Join({Var("r._rotation"), Var("r._width"), Var("r._height")}), "90,10,30"},
        {"with (clip) sets its properties and its own names, others outside",
         SetVar("c.v", N(1)).Append(Var("c")).With(SetVar("_x", N(33)).Append(SetVar("v", N(2))).Append(SetVar("fresh", N(3)))),
         Join({Var("c._x"), Var("c.v"), Var("fresh"), TypeOf(Var("c.fresh"))}), "33,2,3,undefined"},
        {"getInstanceAtDepth and getSWFVersion", attach("at", 3, 0),
         Join({Mem(Call(Var("this"), "getInstanceAtDepth", {N(3)}), "_name"), TypeOf(Call(Var("this"), "getInstanceAtDepth", {N(4)})),
               Mem(Call(Var("this"), "getInstanceAtDepth", {N(-16383)}), "_name"), Call(Var("at"), "getSWFVersion")}),
         "at,undefined,c,6"},
        {"a method added to MovieClip.prototype", SetMem(Mem(Var("MovieClip"), "prototype"), "half",
                                                       Fun({}, A().Append(Mem(Var("this"), "_x")).Push(V::Int(2)).Divide().Return()))
             .Append(SetVar("c._x", N(30))),
         Call(Var("c"), "half"), "15"},
        {"hasOwnProperty of a clip", SetVar("c.mine", N(1)),
         Join({Call(Var("c"), "hasOwnProperty", {S("mine")}), Call(Var("c"), "hasOwnProperty", {S("other")})}), "true,false"},
        {"a class's getter and setter on an attached clip",
         A().DefineFunction("Sized", {}, A())
             .Append(Do(Call(Mem(Var("Sized"), "prototype"), "addProperty",
                             {S("size"), Fun({}, A().Append(Mem(Var("this"), "stored")).Return()),
                              Fun({"v"}, SetMem(Var("this"), "stored", A().Append(Var("v")).Push(V::Int(2)).Multiply()))})))
             .Append(Do(Call(Var("Object"), "registerClass", {S("box"), Var("Sized")})))
             .Append(attach("z", 1, 0)).Append(SetMem(Var("z"), "size", N(4))),
         Join({Mem(Var("z"), "size"), Var("z.stored")}), "8,8"},
        {"_width sets the scale", attach("w", 1, 0).Append(SetVar("w._width", N(25))), Var("w._xscale"), "250"},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        stage.m.Do(A().Append(c.setup).Append(Report("r", c.value))).ShowFrame();
        RecordingHost host;
        auto player = LoadPlayer(stage.m, &host);
        ASSERT_TRUE(player);
        // The report already arrived during the load; this tick gives c the chance to move on
        // before its frame is read.
        player->Tick();
        EXPECT_EQ(Reports(host)["r"], c.expected);
        if (c.afterTick) EXPECT_EQ(player->GetVariable("c._currentframe"), c.afterTick);
    }
}

// Checks the drawing methods through the pixels they leave. The sample points lie well inside or
// outside the shapes, so that smoothing at the edges does not decide the result.
TEST(SwfScript, TheDrawingMethodsDrawVisibly) {
    vt::Movie m(100, 60);
    // The drawing calls are statements, so their results are dropped; the target is the clip d
    // that the script creates first.
    auto draw = [](const std::string& method, const std::vector<A>& args) { return Do(Call(Var("d"), method, args)); };
    // The gradient's box has the width of the band it fills, 40 by 20 from the origin, so the
    // first colour lies at x=0 and the last at x=40.
    A matrix = ObjectOf({{"matrixType", S("box")}, {"x", N(0)}, {"y", N(0)}, {"w", N(40)}, {"h", N(20)}, {"r", N(0)}});
    A script = Do(Call(Var("this"), "createEmptyMovieClip", {S("d"), N(1)}))
                   // A red-to-blue linear gradient across 0..40 of a band 0..20 high.
                   .Append(draw("beginGradientFill", {S("linear"), ArrayOf({N(0xFF0000), N(0x0000FF)}), ArrayOf({N(100), N(100)}),
                                                      ArrayOf({N(0), N(255)}), matrix}))
                   .Append(draw("moveTo", {N(0), N(0)})).Append(draw("lineTo", {N(40), N(0)}))
                   .Append(draw("lineTo", {N(40), N(20)})).Append(draw("lineTo", {N(0), N(20)})).Append(draw("endFill", {}))
                   // A green curve-bounded fill, and a 4-pixel black line below it.
                   .Append(draw("beginFill", {N(0x00FF00)})).Append(draw("moveTo", {N(50), N(20)}))
                   .Append(draw("curveTo", {N(70), N(-10), N(90), N(20)})).Append(draw("lineTo", {N(50), N(20)})).Append(draw("endFill", {}))
                   .Append(draw("lineStyle", {N(4), N(0x000000), N(100)})).Append(draw("moveTo", {N(0), N(40)}))
                   .Append(draw("lineTo", {N(100), N(40)}))
                   // A second clip drawn, then cleared.
                   .Append(Do(Call(Var("this"), "createEmptyMovieClip", {S("gone"), N(2)})))
                   .Append(Do(Call(Var("gone"), "beginFill", {N(0xFFFF00)}))).Append(Do(Call(Var("gone"), "moveTo", {N(0), N(50)})))
                   .Append(Do(Call(Var("gone"), "lineTo", {N(100), N(50)}))).Append(Do(Call(Var("gone"), "lineTo", {N(100), N(60)})))
                   .Append(Do(Call(Var("gone"), "lineTo", {N(0), N(60)}))).Append(Do(Call(Var("gone"), "endFill")))
                   .Append(Do(Call(Var("gone"), "clear")));
    m.Do(script).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    Image image = RenderMovie(*player);
    // Pixels are 32-bit values with alpha in the top byte, then red, green and blue. A value of 0
    // is a fully transparent pixel, which means nothing was drawn there.
    auto red = [](std::uint32_t p) { return (p >> 16) & 0xFF; };
    auto blue = [](std::uint32_t p) { return p & 0xFF; };
    // At x=2 the gradient has gone about 5 percent of its way and at x=38 about 95 percent, so one
    // colour is near 240 and the other near 13. The limits of 200 and 60 leave room for rounding
    // in the colour ramp.
    EXPECT_GT(red(image.At(2, 10)), 200u);
    EXPECT_LT(blue(image.At(2, 10)), 60u);
    EXPECT_GT(blue(image.At(38, 10)), 200u);
    EXPECT_LT(red(image.At(38, 10)), 60u);
    // The curve runs from (50,20) to (90,20) with its control point at (70,-10). Its top is at
    // x=70, where y is 20/4 - 10/2 + 20/4 = 5, so (70,15) is filled, while (52,2) lies above the
    // whole shape.
    EXPECT_EQ(image.At(70, 15), 0xFF00FF00u);  // under the curve's bulge
    EXPECT_EQ(image.At(52, 2), 0u);            // outside it
    // Centred on y=40 and 4 pixels thick, the line covers 38 to 42; the next point, at 45, must be
    // empty.
    EXPECT_EQ(image.At(50, 40), 0xFF000000u);  // the line
    EXPECT_EQ(image.At(50, 45), 0u);
    EXPECT_EQ(image.At(50, 55), 0u);  // cleared
}

// Both the script's view of a colour change and the drawn result are checked, as either could be
// right without the other. The Color objects are made once from a clip and once from its name.
TEST(SwfScript, ColorSetsTheClipsColours) {
    Stage stage;
    A script = Do(Call(Var("this"), "attachMovie", {S("box"), S("b"), N(1)}))
                   .Append(Do(Call(Var("this"), "attachMovie", {S("box"), S("t"), N(2)}))).Append(SetVar("t._x", N(20)))
                   .Append(SetVar("col", New("Color", {Var("b")}))).Append(Do(Call(Var("col"), "setRGB", {N(0x00FF00)})))
                   .Append(SetVar("tc", New("Color", {S("t")})))
                   // Red from the offset, blue halved.
                   .Append(Do(Call(Var("tc"), "setTransform", {ObjectOf({{"rb", N(255)}, {"ba", N(50)}})})));
    // The colour is reported in base 16 without leading zeros, so 0x00FF00 reads "ff00". The
    // transform's members come back in the units in which they were set, percentages and offsets.
    stage.m.Do(script.Append(Report("r", Join({Call(Call(Var("col"), "getRGB"), "toString", {N(16)}),
                                               Mem(Call(Var("tc"), "getTransform"), "ba"), Mem(Call(Var("tc"), "getTransform"), "rb")}))))
        .ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(stage.m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(Reports(host)["r"], "ff00,50,255");
    Image image = RenderMovie(*player);
    // setRGB replaces the box's blue altogether instead of mixing with it.
    EXPECT_EQ(image.At(5, 5), 0xFF00FF00u);
    const std::uint32_t tinted = image.At(25, 5);
    EXPECT_EQ((tinted >> 16) & 0xFF, 255u);
    // Half of the box's full blue is 127.5, so the check allows for either rounding; red has
    // nothing but its offset of 255.
    EXPECT_NEAR(static_cast<int>(tinted & 0xFF), 128, 2);
}

// The transform is built up in three calls, and each leaves the members it does not mention as
// they were. That is why the alpha offset of 25 from the first call is still there at the end.
TEST(SwfScript, ColorSetTransformTakesOnlyTheObjectsOwnMembers) {
    Stage stage;
    auto transformOf = [](const char* member) { return Mem(Call(Var("col"), "getTransform"), member); };
    // The second call sets the alpha factor to 1, while the offset of -66 is visible merely
    // through Object.prototype and must not be taken. The third sets the green factor from a value
    // that is not a number, which reads back as 0. The report is made after all three.
    A script = Do(Call(Var("this"), "attachMovie", {S("box"), S("b"), N(1)}))
                   .Append(SetVar("col", New("Color", {Var("b")})))
                   .Append(Do(Call(Var("col"), "setTransform", {ObjectOf({{"aa", N(50)}, {"ab", N(25)}})})))
                   // An offset the prototype lends is not the object's: the alpha offset stays.
                   .Append(SetMem(Mem(Var("Object"), "prototype"), "ab", N(-66)))
                   .Append(Do(Call(Var("col"), "setTransform", {ObjectOf({{"aa", N(1)}})})))
                   .Append(Do(Call(Var("col"), "setTransform", {ObjectOf({{"ga", A().Push(V::Str("NaN")).GetVariable()}})})))
                   .Append(SetVar("none", New("Color", {S("")})));
    stage.m.Do(script.Append(Report("r", Join({transformOf("ab"), transformOf("aa"), transformOf("ga"),
                                               Call(Var("none"), "getRGB")}))))
        .ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(stage.m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(Reports(host)["r"], "25,1,0,") << "a member that is not a number counts as none; an empty path names no clip";
    // The picture is not examined; drawing a clip with such a transform just has to run to its
    // end.
    RenderMovie(*player);
}

// ---- Events ----

TEST(SwfScript, ClipButtonHandlersFollowTheMouse) {
    // A drawn clip with handlers of its own, a button instance given handlers by script, and an attached
    // clip whose class has them: each acts as a button.
    Stage stage;
    vt::Movie& m = stage.m;
    // The face is 20 by 20 and the button stands at (60,60), so it answers to the pointer from 60
    // to 80 in both directions.
    const std::uint16_t face = m.DefineRect(0, 0, 20, 20, {0, 255, 0});
    m.PlaceAt(m.DefineButton({{.characterId = face}}, {}), 3, 60, 60, "btn");
    // Builds a handler that adds its word and a space to one log on the main timeline. With a
    // single log for three objects, the expected text also fixes the order of events between them.
    auto log = [](const std::string& what) {
        return Fun({}, SetVar("_root.log", A().Append(Var("_root.log")).Push(V::Str(what + " ")).Add2()));
    };
    A script = SetVar("log", S(""))
                   .Append(Do(Call(Var("this"), "createEmptyMovieClip", {S("b"), N(1)})))
                   .Append(Do(Call(Var("b"), "beginFill", {N(0xFF0000)}))).Append(Do(Call(Var("b"), "moveTo", {N(10), N(10)})))
                   .Append(Do(Call(Var("b"), "lineTo", {N(40), N(10)}))).Append(Do(Call(Var("b"), "lineTo", {N(40), N(40)})))
                   .Append(Do(Call(Var("b"), "lineTo", {N(10), N(40)}))).Append(Do(Call(Var("b"), "endFill")));
    // Append changes script in place, so the loop adds one handler at a time. Each logs the name
    // under which it is stored.
    for (const char* h : {"onRollOver", "onRollOut", "onPress", "onRelease"}) script.Append(SetMem(Var("b"), h, log(h)));
    script.Append(SetMem(Var("btn"), "onRelease", log("button"))).Append(SetMem(Var("btn"), "onRollOver", log("buttonOver")));
    // The class must be registered before the symbol is attached, because the link is made when
    // the clip is created. The clip k has no handler of its own; its onPress comes from the
    // prototype.
    script.DefineFunction("Knob", {}, A())
        .Append(SetMem(Mem(Var("Knob"), "prototype"), "onPress", log("knob")))
        .Append(Do(Call(Var("Object"), "registerClass", {S("box"), Var("Knob")})))
        .Append(Do(Call(Var("this"), "attachMovie", {S("box"), S("k"), N(2)}))).Append(SetVar("k._x", N(80)));
    m.Do(script.Stop()).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    // A viewport as large as the movie makes host coordinates and movie coordinates the same, so
    // the points below can be read directly against the shapes.
    player->SetViewport({0, 0, 100, 100});
    player->MouseMove(80, 80);  // the button's face runs 60..80: just inside
    player->MouseMove(90, 50);
    player->MouseMove(20, 20);
    // The square b covers 10 to 40, so (20,20) is on it. Leaving it for (90,50), where nothing
    // stands, gives its roll-out. Leaving the button logs nothing, as it has no handler for that.
    player->MouseDown(20, 20);
    player->MouseUp(20, 20);
    player->MouseMove(90, 50);
    player->MouseMove(65, 65);
    player->MouseDown(65, 65);
    player->MouseUp(65, 65);
    // The attached box covers 80 to 90 across and 0 to 10 down. It is pressed without a move
    // before it, so the press itself has to find what lies under the pointer.
    player->MouseDown(85, 5);
    player->MouseUp(85, 5);
    EXPECT_EQ(player->GetVariable("log"), "buttonOver onRollOver onPress onRelease onRollOut buttonOver button knob ");
}

TEST(SwfScript, InputBeforeTheFirstDrawingUsesTheViewportSet) {
    // A host that sets the viewport and sends input before it draws (a headless run) sees the movie scaled to it.
    vt::Movie m(100, 100);
    const std::uint16_t face = m.DefineRect(0, 0, 20, 20, {0, 255, 0});
    m.PlaceAt(m.DefineButton({{.characterId = face}}, {}), 1, 60, 60, "btn");
    m.Do(A().Stop()).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    // Twice the movie's size, so the face from 60 to 80 covers 120 to 160 in the viewport. The
    // point (70,70) then falls on (35,35) in the movie, where nothing is, and (140,140) on
    // (70,70), inside the face. Nothing is drawn before this, so the scale cannot come from an
    // earlier drawing.
    player->SetViewport({0, 0, 200, 200});
    EXPECT_FALSE(player->MouseMove(70, 70));  // the face's place at the movie's own scale
    EXPECT_TRUE(player->MouseMove(140, 140));
}

TEST(SwfScript, MouseAndKeyListenersComeAndGo) {
    vt::Movie m(100, 100);
    // The variable's name is pushed first and stays under the value while that is read and
    // increased, so SetVariable finds both in the order it needs.
    A count = [] {
        A a;
        a.Push(V::Str("_root.downs")).Get("_root.downs").Op(0x50).SetVariable();
        return a;
    }();
    A script = SetVar("downs", N(0)).Append(SetVar("keys", N(0)))
                   .Append(SetVar("ml", ObjectOf({}))).Append(SetMem(Var("ml"), "onMouseDown", Fun({}, count)))
                   // Each listener takes itself off after its first call.
                   .Append(SetMem(Var("ml"), "onMouseUp", Fun({}, SetVar("_root.upX", Var("_root._xmouse"))
                                                                  .Append(Do(Call(Var("Mouse"), "removeListener", {Var("this")}))))))
                   .Append(Do(Call(Var("Mouse"), "addListener", {Var("ml")})))
                   .Append(SetVar("kl", ObjectOf({})))
                   .Append(SetMem(Var("kl"), "onKeyUp", Fun({}, SetVar("_root.keys", A().Append(Var("_root.keys")).Op(0x50))
                                                              .Append(Do(Call(Var("Key"), "removeListener", {Var("this")}))))))
                   .Append(Do(Call(Var("Key"), "addListener", {Var("kl")})))
                   .Stop();
    m.Do(script).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    player->SetViewport({0, 0, 100, 100});
    // The pointer is at 30 in the first round and 31 in the second, so upX tells which release was
    // heard. One listener holds both mouse handlers and removes itself on the first release; the
    // second press is therefore not counted either. The removal happens during the call, while the
    // player is going through its listeners.
    for (int i = 0; i < 2; ++i) {
        player->MouseMove(30 + i, 30);
        player->MouseDown(30 + i, 30);
        player->MouseUp(30 + i, 30);
        player->KeyPress('a');
    }
    EXPECT_EQ(player->GetVariable("downs"), "1");
    EXPECT_EQ(player->GetVariable("upX"), "30");
    EXPECT_EQ(player->GetVariable("keys"), "1");
}

TEST(SwfScript, IntervalsOnAnObjectsMethodAndCleared) {
    // At 10 frames a second one tick stands for 100 milliseconds, the same as the interval, so the
    // counts below follow from the number of ticks.
    vt::Movie m(20, 20, 10);
    // setInterval(counter, "bump", 100, 5): counter.bump(5) with this the counter, every frame at 10 frames a second.
    A bump = SetMem(Var("this"), "total", A().Append(Mem(Var("this"), "total")).Append(Var("by")).Add2())
                 .Append(A().Append(Mem(Var("this"), "total")).Push(V::Int(15)).Less2().If("keep"))
                 .Append(Do(Fn("clearInterval", {Var("_root.id")})))
                 .Label("keep");
    // The totals go 5, 10, 15, and on the third call the method clears its own interval, because
    // 15 is no longer less than 15. It finds the number in _root.id, which is stored before the
    // first call can come, as that waits for the time to pass.
    A script = SetVar("counter", ObjectOf({{"total", N(0)}}))
                   .Append(SetMem(Var("counter"), "bump", Fun({"by"}, bump)))
                   .Append(SetVar("id", Fn("setInterval", {Var("counter"), S("bump"), N(100), N(5)})))
                   // A timeout runs once.
                   .Append(SetVar("once", N(0)))
                   .Append(Do(Fn("setTimeout", {Fun({}, SetVar("_root.once", A().Append(Var("_root.once")).Op(0x50))), N(100)})))
                   .Stop();
    m.Do(script).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    // More ticks than either timer needs: an interval that was not cleared would go past 15, and a
    // timeout that repeated would raise once above 1.
    for (int i = 0; i < 10; ++i) player->Tick();
    EXPECT_EQ(player->GetVariable("counter.total"), "15");
    EXPECT_EQ(player->GetVariable("once"), "1");
}

// A class registered for the linked symbol "box" in the symbol's init actions.
vt::Bytes InitActions(std::uint16_t sprite, const A& actions) {
    // The tag's body is the sprite's character number in two bytes and then the code. Build's
    // output goes in whole, including its end marker, since nothing follows the script inside the
    // tag.
    vt::BitWriter w;
    w.U16(sprite);
    vt::Bytes body = w.Data();
    vt::Bytes code = actions.Build();
    body.insert(body.end(), code.begin(), code.end());
    return body;
}

// function Box() { this.made = "yes"; } with area() and an onLoad that logs the clip's name, registered for "box".
A RegisterBox() {
    // Besides defining the class, the script stores it in _global, so that other scripts find Box
    // by its plain name, and counts its own runs in _root.inits. Both counters start out
    // undefined: the increment then yields 1, and under format 6 the first name is added to no
    // text at all.
    return A().DefineFunction("Box", {}, SetMem(Var("this"), "made", S("yes")))
        .Append(SetVar("_global.Box", Var("Box")))
        .Append(SetMem(Mem(Var("Box"), "prototype"), "area",
                       Fun({}, A().Append(Mem(Var("this"), "_width")).Append(Mem(Var("this"), "_height")).Multiply().Return())))
        .Append(SetMem(Mem(Var("Box"), "prototype"), "onLoad",
                       Fun({}, SetVar("_root.loads", A().Append(Var("_root.loads")).Append(Mem(Var("this"), "_name")).Add2()))))
        .Append(Do(Call(Var("Object"), "registerClass", {S("box"), Var("Box")})))
        .Append(SetVar("_root.inits", A().Append(Var("_root.inits")).Op(0x50)));
}

// The log is written from inside the constructor, so the class must already be visible on the clip
// at that moment and not just once the object is finished.
TEST(SwfScript, AClipOfARegisteredClassHasThatClassAsItsConstructor) {
    // Box extends MovieClip; each clip it makes logs whether its __constructor__ is Box, from inside the
    // constructor and from the frame script, whether the timeline placed it or attachMovie made it.
    auto same = [](const A& clip) { return A().Append(Mem(clip, "__constructor__")).Append(Var("Box")).Op(0x66); };
    // Adds "true," or "false," for each clip made. The frame script later adds a bar, which
    // separates the clip the timeline placed from the one attachMovie made.
    A log = SetVar("_root.log", A().Append(Var("_root.log")).Append(same(Var("this"))).Add2().Push(V::Str(",")).Add2());
    // The order matters: the constructor is stored first, then linked to MovieClip, then
    // registered for the symbol. Clips of the symbol made before the registration would not get
    // the class.
    A init = SetVar("_root.log", S("")).Push(V::Str("_global.Box")).Append(Fun({}, log)).SetVariable()
                 .Append(Var("_global.Box")).Append(Var("MovieClip")).Op(0x69)
                 .Append(Do(Call(Var("Object"), "registerClass", {S("box"), Var("Box")})));
    Stage stage;
    stage.m.RawTag(59, InitActions(stage.box, init));
    stage.m.PlaceAt(stage.box, 2, 0, 0, "placed");
    // The log reads "true," when the frame script begins, as the placed clip is built before it;
    // it becomes "true,|" and, once the second clip is attached, "true,|true,". The last part of
    // the report checks that the constructor is Box and not the class it extends.
    A frame = SetVar("log", A().Append(Var("log")).Push(V::Str("|")).Add2())
                  .Append(Do(Call(Var("this"), "attachMovie", {S("box"), S("attached"), N(3)})))
                  .Append(Report("seen", Join({Var("log"), same(Var("placed")), same(Var("attached")),
                                               A().Append(Mem(Var("placed"), "__constructor__")).Append(Var("MovieClip")).Op(0x66)})));
    stage.m.Do(frame.Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(stage.m, &host);
    ASSERT_TRUE(player);
    player->Tick();
    // A single report is expected even after the tick, so the frame script must not have run a
    // second time.
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].second, "true,|true,,true,true,false");
}

TEST(SwfScript, InitActionsRunOnceBeforeTheFirstUseOfALinkedSymbol) {
    Stage stage;
    // The symbol is not on the timeline in this test, so the first thing that needs the class is
    // the attachMovie call in the frame script.
    stage.m.RawTag(59, InitActions(stage.box, RegisterBox()));
    // The fourth argument is an object whose members are copied onto the new clip, so _x is 30
    // without a separate assignment. The area of 100 is the box's 10 by 10 measured through the
    // clip's own width and height.
    A frame = SetVar("b", Call(Var("this"), "attachMovie", {S("box"), S("b"), N(1), ObjectOf({{"_x", N(30)}})}))
                  .Append(Report("attached", Join({Var("inits"), Mem(Var("b"), "made"), Call(Var("b"), "area"), Var("b._x"),
                                                   A().Append(Var("b")).Append(Var("Box")).Op(0x54), Var("loads")})))
                  .Append(SetVar("loads", S("")));
    // Two frames, looping: the init actions do not run again when frame 1 comes round.
    stage.m.Do(frame).ShowFrame().ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(stage.m, &host);
    ASSERT_TRUE(player);
    // Loading shows frame 1; the four ticks show frames 2, 1, 2 and 1. That makes three runs of
    // the script, with the same depth and name attached again on each.
    for (int i = 0; i < 4; ++i) player->Tick();
    ASSERT_EQ(host.commands.size(), 3u);  // frame 1 three times
    // The clip's onLoad comes once the script that attached it is done: the first report has none, the
    // later ones the one that followed the frame before.
    EXPECT_EQ(host.commands[0].second, "1,yes,100,30,true,");
    EXPECT_EQ(host.commands[1].second, "1,yes,100,30,true,b");
    EXPECT_EQ(host.commands[2].second, "1,yes,100,30,true,b");
}

TEST(SwfScript, ALinkedSymbolPlacedOnTheTimelineIsMadeAnInstanceOfItsClass) {
    Stage stage;
    // The placement comes before the init actions among the frame's tags. They still have to take
    // effect first, or the clip would be built without its class.
    stage.m.PlaceAt(stage.box, 2, 0, 0, "placed");
    stage.m.RawTag(59, InitActions(stage.box, RegisterBox()));
    // The frame's own script already sees the constructed instance and its class's methods.
    stage.m.Do(Report("placed", Join({Mem(Var("placed"), "made"), Call(Var("placed"), "area"), Var("loads"),
                                      A().Append(Var("placed")).Append(Var("Box")).Op(0x54)}))
                   .Stop())
        .ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(stage.m, &host);
    ASSERT_TRUE(player);
    // Unlike with an attached clip, onLoad has already run when the frame's script starts, so the
    // log of loads holds the name by then.
    EXPECT_EQ(Reports(host)["placed"], "yes,100,placed,true");
    EXPECT_EQ(player->GetVariable("c.made"), std::nullopt) << "a clip of another symbol is left alone";
}

// A movie to load: a 10x10 red box at (0,0) and a script that marks the clip it plays in.
vt::Bytes Loadable(const std::string& mark) {
    // The script stores two things in whatever clip the movie ends up in: a mark, and the path of
    // its inner clip as text. The path shows where the player put the movie, for example
    // _level1.inside or _level0.holder.inside. The red box at the origin serves the same purpose
    // for the pixel checks.
    vt::Movie child(50, 50);
    child.Place(child.DefineRect(0, 0, 10, 10, {255, 0, 0}), 1);
    vt::Sprite inner;
    inner.ShowFrame();
    child.PlaceAt(child.DefineSprite(inner), 2, 0, 0, "inside");
    child.Do(SetVar("here", S(mark)).Append(SetVar("path", A().Append(Var("inside")).Op(0x4B)))).ShowFrame();
    return child.Build();
}

// Loading replaces what is in the clip, its variables and its drawing, but not the clip itself:
// its name, place and depth on the timeline remain, both after the load and after the unload.
TEST(SwfScript, LoadMovieIntoAClipAndUnloadIt) {
    vt::Movie m(100, 100);
    vt::Sprite empty;
    empty.ShowFrame();
    m.PlaceAt(m.DefineSprite(empty), 1, 40, 0, "holder");
    // loadMovie("child.swf", "holder") as the tools write it: GetURL2 with the target flag; an empty URL unloads.
    m.Do(SetVar("holder.old", S("gone")).Append(S("child.swf")).Append(S("holder")).Raw(0x9A, {0x40}).Stop()).ShowFrame();
    m.Do(A().Append(S("")).Append(S("holder")).Raw(0x9A, {0x40}).Stop()).ShowFrame();
    RecordingHost host;
    auto bytes = Loadable("child");
    // Built from a pair of iterators because the bytes of a movie include zeros, at which a plain
    // C string would end.
    host.files["child.swf"] = std::string(bytes.begin(), bytes.end());
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("holder.here"), std::nullopt) << "loaded between ticks";
    // Movies asked for by a script are put in place on the next tick, not during the script. The
    // checks before and after this line show both sides.
    player->Tick();
    EXPECT_EQ(player->GetVariable("holder.here"), "child");
    EXPECT_EQ(player->GetVariable("holder.path"), "_level0.holder.inside");
    EXPECT_EQ(player->GetVariable("holder.old"), std::nullopt);
    EXPECT_EQ(player->GetVariable("holder._x"), "40");
    Image image = RenderMovie(*player);
    // The loaded box is at 0 to 10 within the clip, and the clip stands at 40, so it covers 40 to
    // 50 on the stage.
    EXPECT_EQ(image.At(45, 5), 0xFFFF0000u);
    EXPECT_EQ(image.At(5, 5), 0u);
    // Frames are counted from 0 here, so this runs the second frame's script, which asks for the
    // unload; the tick after it carries the unload out.
    player->GotoFrame(1, false);
    player->Tick();
    EXPECT_EQ(player->GetVariable("holder._x"), "40") << "the clip stays";
    EXPECT_EQ(player->GetVariable("holder.here"), std::nullopt);
    EXPECT_EQ(RenderMovie(*player).At(45, 5), 0u);
}

TEST(SwfScript, LoadMovieNumIntoLevelsAndLevelZero) {
    vt::Movie m(100, 100);
    // loadMovieNum("child.swf", 1) (GetURL), loadMovieNum(url, 2) (GetURL2 without flags), loadVariablesNum(.., 1).
    m.Do(A().GetUrl("child.swf", "_level1").Append(S("child.swf")).Append(S("_level2")).Raw(0x9A, {0x00}).Stop()).ShowFrame();
    // Two different speeds in one script: the variables for level 1 arrive at once, while the
    // removal of level 2 waits for the next tick.
    m.Do(A().Append(S("vars.txt")).Append(S("_level1")).Raw(0x9A, {0x80}).GetUrl("", "_level2").Stop()).ShowFrame();
    m.Do(A().GetUrl("next.swf", "_level0").Stop()).ShowFrame();
    RecordingHost host;
    auto child = Loadable("level");
    host.files["child.swf"] = std::string(child.begin(), child.end());
    host.files["vars.txt"] = "v=7";
    // The movie that takes over has two frames, so that a player which advanced it in the same
    // tick would be seen to be on frame 1 and not 0. Its size differs from the first movie's as
    // well.
    vt::Movie next(30, 30);
    next.Do(SetVar("fresh", S("yes"))).ShowFrame().ShowFrame();
    auto nextBytes = next.Build();
    host.files["next.swf"] = std::string(nextBytes.begin(), nextBytes.end());
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    player->Tick();
    EXPECT_EQ(player->GetVariable("_level1.here"), "level");
    EXPECT_EQ(player->GetVariable("_level1.path"), "_level1.inside");
    EXPECT_EQ(player->GetVariable("_level2.here"), "level");
    EXPECT_EQ(RenderMovie(*player).At(5, 5), 0xFFFF0000u) << "a level draws over level 0";
    // The variables are read before the tick, which shows that the jump alone ran the script and
    // delivered them.
    player->GotoFrame(1, false);
    EXPECT_EQ(player->GetVariable("_level1.v"), "7");
    player->Tick();
    EXPECT_EQ(player->GetVariable("_level2.here"), std::nullopt) << "unloaded";
    EXPECT_EQ(player->GetVariable("_level1.here"), "level");
    player->GotoFrame(2, false);
    player->Tick();
    EXPECT_EQ(player->GetVariable("fresh"), "yes");
    EXPECT_EQ(player->CurrentFrame(), 0) << "the new movie's first frame is shown first";
    EXPECT_EQ(player->GetVariable("_level1.here"), std::nullopt) << "a new level 0 replaces every level";
    // The stage size now comes from the new movie, 30 and no longer 100.
    EXPECT_EQ(player->WidthPixels(), 30);
}

TEST(SwfScript, XmlParsesIntoNodes) {
    auto parsed = [](const std::string& text) { return SetVar("x", New("XML", {S(text)})); };
    // These fragments are code and not results: each use reads x again at that point of the
    // script, so the same fragment works on whichever document the setup of a case has stored
    // there.
    A first = Mem(Var("x"), "firstChild");
    A element = parsed("<a k='v' n=\"&quot;1&quot;\"><b>hi &amp; bye</b><c/></a>");
    // Builds the tree from single nodes in the order script code would. The text holds a less-than
    // sign, so writing the document out has to turn it into an entity. A later case appends to
    // this script, which changes it in place, so that case must stay the last one to use it.
    A byHand = SetVar("x", New("XML")).Append(SetVar("e", Call(Var("x"), "createElement", {S("item")})))
                   .Append(SetMem(Mem(Var("e"), "attributes"), "id", N(3)))
                   .Append(Do(Call(Var("e"), "appendChild", {Call(Var("x"), "createTextNode", {S("a<b")})})))
                   .Append(Do(Call(Var("x"), "appendChild", {Var("e")})));
    // Makes the document inside the expression and reads its status, so several faulty texts fit
    // into one Join without a variable each.
    auto status = [&](const std::string& text) { return Mem(New("XML", {S(text)}), "status"); };
    // ignoreWhite has to be set before the text is parsed, which rules out passing the text to the
    // constructor for x. The second document keeps the default and holds five children: the white
    // space before, between and after the two elements counts as three text nodes.
    A spaced = SetVar("x", New("XML")).Append(SetMem(Var("x"), "ignoreWhite", B(true)))
                   .Append(Do(Call(Var("x"), "parseXML", {S("<a>\n  <b/>\n  <c/>\n</a>")})))
                   .Append(SetVar("y", New("XML", {S("<a>\n  <b/>\n  <c/>\n</a>")})));
    // Node type 1 is an element and 3 a text; a text has no name and gives null. In the
    // declaration case one child is left, as the declaration is kept apart and the comment is
    // dropped. The errors, in order, are a wrong end tag, a missing one, an end without a start,
    // an open attribute value and an open comment.
    RunCases({
        {"elements, attributes, text and links", element,
         Join({Mem(first, "nodeName"), Mem(Mem(first, "attributes"), "k"), Mem(Mem(first, "attributes"), "n"),
               Mem(Mem(first, "childNodes"), "length"), Mem(Mem(Mem(first, "firstChild"), "firstChild"), "nodeValue"),
               Mem(Mem(first, "lastChild"), "nodeName"), Mem(Mem(Mem(first, "firstChild"), "nextSibling"), "nodeName"),
               Mem(Mem(Mem(first, "lastChild"), "parentNode"), "nodeName"), Mem(first, "nodeType"),
               Mem(Mem(Mem(first, "firstChild"), "firstChild"), "nodeType"), TypeOf(Mem(Mem(Mem(first, "firstChild"), "firstChild"), "nodeName")),
               Mem(Var("x"), "status")}),
         "a,v,\"1\",2,hi & bye,c,c,a,1,3,null,0"},
        {"toString writes it back", element, Call(Var("x"), "toString"), "<a k=\"v\" n=\"&quot;1&quot;\"><b>hi &amp; bye</b><c /></a>"},
        {"ignoreWhite drops the white space between elements", spaced,
         Join({Mem(Mem(Mem(Var("x"), "firstChild"), "childNodes"), "length"), Mem(Mem(Mem(Var("y"), "firstChild"), "childNodes"), "length")}),
         "2,5"},
        {"declaration, comment and CDATA", parsed("<?xml version=\"1.0\"?><!-- note --><r><![CDATA[<raw> & all]]></r>"),
         Join({Mem(Var("x"), "xmlDecl"), Mem(Mem(Var("x"), "childNodes"), "length"), Mem(Mem(first, "firstChild"), "nodeValue")}),
         "<?xml version=\"1.0\"?>,1,<raw> & all"},
        {"a tree built by hand", byHand, Join({Call(Var("x"), "toString"), Call(Var("e"), "hasChildNodes"), Mem(Mem(Var("x"), "firstChild"), "nodeName")}),
         "<item id=\"3\">a&lt;b</item>,true,item"},
        {"a node moved to another parent leaves the first", byHand.Append(SetVar("other", New("XML")))
             .Append(Do(Call(Var("other"), "appendChild", {Var("e")}))),
         Join({Call(Var("x"), "hasChildNodes"), Call(Var("other"), "toString")}), "false,<item id=\"3\">a&lt;b</item>"},
        {"errors", A(), Join({status("<a><b></a>"), status("<a>"), status("</a>"), status("<a k='v>"), status("<!-- open")}),
         "-9,-9,-10,-8,-5"},
        {"nesting past the parser's depth is an error, not a crash", A(), status(Repeat("<a>", 20000)), "-6"},
    });
}

TEST(SwfScript, XmlLoadsThroughTheHostAndSharedObjectsKeepTheirData) {
    vt::Movie m(20, 20);
    A onLoad = SetVar("_root.result", Join({Var("ok"), Mem(Mem(Var("this"), "firstChild"), "nodeName"), Mem(Var("this"), "loaded")}));
    // Frame 1: load a document; keep a value in a shared object. Frame 2: make garbage enough for a sweep.
    // Frame 3: the shared object, asked for again by name, still has it.
    m.Do(SetVar("doc", New("XML")).Append(SetMem(Var("doc"), "onLoad", Fun({"ok"}, onLoad)))
             .Append(Do(Call(Var("doc"), "load", {S("list.xml")})))
             .Append(SetVar("so", Call(Var("SharedObject"), "getLocal", {S("prefs")})))
             .Append(SetMem(Mem(Var("so"), "data"), "score", N(42)))
             .Append(SetVar("flushed", Call(Var("so"), "flush")))
             .Append(SetVar("so", Var("undefined"))))
        .ShowFrame();
    // Each of the 3000 rounds replaces g with a new object, so the one before becomes garbage. The
    // shared object's last script reference was dropped in frame 1, so its data survives a sweep
    // here just if the player itself holds on to it.
    m.Do(SetVar("i", N(0)).Label("junk").Append(SetVar("g", ObjectOf({})))
             .Push({V::Str("i"), V::Str("i")}).GetVariable().Op(0x50).SetVariable()
             .Get("i").Push(V::Int(3000)).Less2().If("junk"))
        .ShowFrame();
    // The second name was not used before, so its object must come back without a score; the two
    // names do not share data.
    m.Do(Report("kept", Join({Mem(Mem(Call(Var("SharedObject"), "getLocal", {S("prefs")}), "data"), "score"),
                              TypeOf(Mem(Mem(Call(Var("SharedObject"), "getLocal", {S("other")}), "data"), "score")), Var("flushed")}))
             .Stop())
        .ShowFrame();
    RecordingHost host;
    host.files["list.xml"] = "<list><item/></list>";
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("result"), "true,list,true");
    // Two ticks bring the movie through the garbage of frame 2 to the report in frame 3. The XML
    // result is checked before them, as it arrived with the load.
    player->Tick();
    player->Tick();
    EXPECT_EQ(Reports(host)["kept"], "42,undefined,true");
}

TEST(SwfScript, GetUrl2FlagByteAsAuthoringToolsWriteIt) {
    // 0x80 load variables, 0x40 into a clip (else a level), the method in the low two bits.
    struct Row {
        // One row is one request: the byte placed in the action, its two operands and where the
        // effect is to be seen. Rows with a variable name expect it to hold a value after a tick;
        // the others expect the address to be opened, written as address, bar, window.
        std::uint8_t flags;
        const char* url;
        const char* window;
        const char* variable;  // what to read after a tick; empty: the URL is opened
        const char* expected;
    } rows[] = {
        {0x00, "page.html", "_blank", "", "page.html|_blank"},
        {0x01, "page.html", "_self", "", "page.html|_self"},
        {0x02, "page.html", "_top", "", "page.html|_top"},
        {0x80, "vars.txt", "_level0", "v", "1"},
        {0x81, "vars.txt", "0", "v", "1"},
        {0xC0, "vars.txt", "c", "c.v", "1"},
        {0xC2, "vars.txt", "_root.c", "c.v", "1"},
        {0x40, "child.swf", "c", "c.here", "flagged"},
        {0x41, "child.swf", "/c", "c.here", "flagged"},
        {0x00, "child.swf", "_level3", "_level3.here", "flagged"},
    };
    auto child = Loadable("flagged");
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "flags " << int(row.flags) << " " << row.window);
        vt::Movie m(20, 20);
        vt::Sprite clip;
        clip.ShowFrame();
        // The clip c exists in each row's movie, including those that do not aim at it, so one
        // loop body serves the whole table. The rows name it as c, as _root.c and as /c, and all
        // three must reach it.
        m.PlaceAt(m.DefineSprite(clip), 1, 0, 0, "c");
        m.Do(A().Append(S(row.url)).Append(S(row.window)).Raw(0x9A, {row.flags}).Stop()).ShowFrame();
        RecordingHost host;
        host.files["vars.txt"] = "v=1";
        host.files["child.swf"] = std::string(child.begin(), child.end());
        auto player = LoadPlayer(m, &host);
        ASSERT_TRUE(player);
        player->Tick();
        // A load must not also open its address, so the list of opened addresses has to be empty
        // in these rows. In the others it must hold exactly the one entry.
        if (*row.variable) {
            EXPECT_EQ(player->GetVariable(row.variable), row.expected);
            EXPECT_TRUE(host.urls.empty());
        } else {
            EXPECT_EQ(host.urls, std::vector<std::string>{row.expected});
        }
    }
}

TEST(SwfScript, AMovieLoadedOverAndOverIsKeptOnceAndItsInitActionsRunEachTime) {
    vt::Movie child(20, 20);
    vt::Sprite symbol;
    symbol.ShowFrame();
    // Inside the holder clip _root still means the main movie's timeline, so the count is kept
    // outside the clip that is replaced and adds up over the loads.
    child.RawTag(59, InitActions(child.DefineSprite(symbol), SetVar("_root.inits", A().Append(Var("_root.inits")).Op(0x50))));
    child.Do(SetVar("here", S("yes"))).ShowFrame();
    auto bytes = child.Build();
    vt::Movie m(20, 20);
    vt::Sprite empty;
    empty.ShowFrame();
    m.PlaceAt(m.DefineSprite(empty), 1, 0, 0, "holder");
    // The mark is set to "no" before each request, so a "yes" after the next tick can only come
    // from the movie just loaded and not from the round before.
    m.Do(SetVar("holder.here", S("no")).Append(S("child.swf")).Append(S("holder")).Raw(0x9A, {0x40}).Stop()).ShowFrame();
    RecordingHost host;
    host.files["child.swf"] = std::string(bytes.begin(), bytes.end());
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // More loads than the player keeps movies: the same file is the movie it already has.
    const int loads = static_cast<int>(PlayerLimits{}.maxLoadedMovies) + 10;
    // Each round completes the load that the previous script asked for, and then runs the script
    // again to ask for the next. The request made in the last round is not carried out any more,
    // so the init actions have run exactly as many times as the loop.
    for (int i = 0; i < loads; ++i) {
        player->Tick();
        ASSERT_EQ(player->GetVariable("holder.here"), "yes") << "load " << i;
        player->GotoFrame(0, false);  // the script again: holder.here = "no", and the load
    }
    EXPECT_EQ(player->GetVariable("inits"), std::to_string(loads));
}

TEST(SwfScript, MovieClipLoaderTellsItsListenersHowTheLoadWent) {
    vt::Movie m(100, 100);
    // Every handler takes the same three parameters, and the event decides which of them is
    // logged. An entry has the form event, colon, text, space.
    auto log = [](const std::string& event, const A& extra) {
        return Fun({"target", "a", "b"}, SetVar("_root.log", A().Append(Var("_root.log")).Push(V::Str(event + ":")).Add2()
                                                               .Append(extra).Add2().Push(V::Str(" ")).Add2()));
    };
    A script = SetVar("log", S("")).Append(Do(Call(Var("this"), "createEmptyMovieClip", {S("holder"), N(1)})))
                   .Append(SetVar("mcl", New("MovieClipLoader")))
                   .Append(SetVar("watcher", ObjectOf({})));
    // Handlers on the loader itself and on a listener; onLoadInit sees what the loaded movie's first frame set.
    for (const char* event : {"onLoadStart", "onLoadComplete", "onLoadError"})
        script.Append(SetMem(Var("watcher"), event, log(event, A().Append(Var("target")).Op(0x4B))));
    // The progress handler logs its second argument, which is expected to be the number of bytes
    // of the file. onLoadInit sits on the loader itself and not on the listener, so both places
    // are covered by one log.
    script.Append(SetMem(Var("watcher"), "onLoadProgress", log("onLoadProgress", A().Append(Var("a")).Op(0x4B))))
        .Append(SetMem(Var("mcl"), "onLoadInit", log("onLoadInit", Mem(Var("target"), "here"))))
        .Append(Do(Call(Var("mcl"), "addListener", {Var("watcher")})))
        .Append(Do(Call(Var("mcl"), "loadClip", {S("child.swf"), Var("holder")})))
        .Append(Do(Call(Var("mcl"), "loadClip", {S("missing.swf"), N(5)})));
    m.Do(script.Stop()).ShowFrame();
    RecordingHost host;
    auto child = Loadable("child");
    host.files["child.swf"] = std::string(child.begin(), child.end());
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // One tick delivers everything. onLoadInit comes last, even after the error of the second
    // request, because it waits for the first frame of the loaded movie; that is also why it can
    // already read the mark that frame sets.
    player->Tick();
    // The loads are handed over in the order asked (the missing file's error with them); onLoadInit once the
    // loaded movie's first frame ran.
    EXPECT_EQ(player->GetVariable("log"), "onLoadStart:_level0.holder onLoadProgress:" + std::to_string(child.size()) +
                                              " onLoadComplete:_level0.holder onLoadError: onLoadInit:child ");
    EXPECT_EQ(player->GetVariable("holder.here"), "child");
}

TEST(SwfScript, ALoadedMovieKeepsItsOwnSymbolsAndLinkageNames) {
    // Both movies use character 1 and 2; the loaded one exports "piece", a green square.
    vt::Movie child(50, 50);
    // The loaded movie numbers its characters from 1 just as the main one does. A player that
    // looked its symbols up in the main movie would draw the red square instead of the green one.
    vt::Sprite piece;
    piece.Place(child.DefineRect(0, 0, 10, 10, {0, 255, 0}), 1).ShowFrame();
    vt::BitWriter exports;
    exports.U16(1);
    exports.U16(child.DefineSprite(piece));
    exports.String("piece");
    child.RawTag(56, exports.Data());
    // Its own script attaches it: in the clip it was loaded into.
    child.Do(Do(Call(Var("this"), "attachMovie", {S("piece"), S("p"), N(1)})).Append(SetVar("p._x", N(20)))).ShowFrame();
    auto bytes = child.Build();
    vt::Movie m(100, 100);
    vt::Sprite red;
    red.Place(m.DefineRect(0, 0, 10, 10, {255, 0, 0}), 1).ShowFrame();
    m.PlaceAt(m.DefineSprite(red), 1, 0, 0, "holder");
    // The load is still waiting when attachMovie is called, and the main movie has no symbol of
    // that name, so nothing is attached and the result's type is undefined.
    m.Do(A().Append(S("child.swf")).Append(S("holder")).Raw(0x9A, {0x40})
             .Append(SetVar("here", TypeOf(Call(Var("this"), "attachMovie", {S("piece"), S("q"), N(5)}))))
             .Stop())
        .ShowFrame();
    RecordingHost host;
    host.files["child.swf"] = std::string(bytes.begin(), bytes.end());
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("here"), "undefined") << "not a linkage name of the main movie";
    player->Tick();
    Image image = RenderMovie(*player);
    EXPECT_EQ(image.At(5, 5), 0u) << "the red square went with the clip's old content";
    // The attached clip was moved to 20, so the green square covers 20 to 30 within the holder,
    // which stands at 0.
    EXPECT_EQ(image.At(25, 5), 0xFF00FF00u);
    EXPECT_EQ(player->GetVariable("holder.p._x"), "20");
}

TEST(SwfScript, MoviesAreReadThroughTheHostsMovieFileAccess) {
    // The host reads movies apart from variable files (it lets them be larger).
    struct MovieHost : RecordingHost {
        // The movie is kept in this map and not in the files of the base class, so the test can
        // tell which of the two ways of reading was used.
        std::map<std::string, std::string> movies;
        std::optional<std::string> ReadMovieFile(const std::string& name) override {
            auto it = movies.find(name);
            // The found text is wrapped in an optional by hand, because the two branches of the
            // conditional need a common type and a plain string has none with nullopt.
            return it == movies.end() ? std::nullopt : std::optional<std::string>(it->second);
        }
    } host;
    auto child = Loadable("via movies");
    host.movies["child.swf"] = std::string(child.begin(), child.end());
    vt::Movie m(20, 20);
    m.Do(A().GetUrl("child.swf", "_level1").Stop()).ShowFrame();
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    player->Tick();
    EXPECT_EQ(player->GetVariable("_level1.here"), "via movies");
    EXPECT_TRUE(host.filesRead.empty());
}

TEST(SwfScript, SetMaskShowsAClipOnlyThroughAnother) {
    // A red 40x40 square masked by a drawn 10x10 square at (20, 20) in another clip moved by (5, 5).
    vt::Movie m(60, 60);
    // The one number x gives both coordinates of the corner, so the squares lie on the diagonal: a
    // start of 20 and a size of 10 cover (20,20) to (30,30) in the clip's own space.
    auto square = [](const std::string& clip, int x, int size, int colour) {
        return Do(Call(Var(clip), "beginFill", {N(colour)})).Append(Do(Call(Var(clip), "moveTo", {N(x), N(x)})))
            .Append(Do(Call(Var(clip), "lineTo", {N(x + size), N(x)}))).Append(Do(Call(Var(clip), "lineTo", {N(x + size), N(x + size)})))
            .Append(Do(Call(Var(clip), "lineTo", {N(x), N(x + size)}))).Append(Do(Call(Var(clip), "endFill")));
    };
    // The mask is drawn in a clip inside another clip that is moved by (5,5), so its place on the
    // stage, 25 to 35, comes out right only if the parent's position is counted in.
    A script = Do(Call(Var("this"), "createEmptyMovieClip", {S("art"), N(1)})).Append(square("art", 0, 40, 0xFF0000))
                   .Append(Do(Call(Var("this"), "createEmptyMovieClip", {S("holder"), N(2)}))).Append(SetVar("holder._x", N(5)))
                   .Append(SetVar("holder._y", N(5)))
                   .Append(Do(Call(Var("holder"), "createEmptyMovieClip", {S("window"), N(1)}))).Append(square("holder.window", 20, 10, 0x00FF00))
                   .Append(SetVar("set", Call(Var("art"), "setMask", {Var("holder.window")})))
                   .Stop();
    m.Do(script).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("set"), "true");
    Image image = RenderMovie(*player);
    // Red and not green: while the clip serves as a mask, its own fill is not drawn. The point
    // (37,30) is inside the 40 by 40 art and inside no mask, so it has to stay empty.
    EXPECT_EQ(image.At(30, 30), 0xFFFF0000u) << "the masked clip, through the mask";
    EXPECT_EQ(image.At(10, 10), 0u) << "outside the mask";
    EXPECT_EQ(image.At(37, 30), 0u) << "the mask runs 25..35";
    // setMask(null): the clip shows whole again, and the mask is drawn again.
    vt::Movie again(60, 60);
    // The first script ends with a stop, which halts the timeline and not the script, so the
    // setMask(null) added behind it still runs.
    again.Do(A().Append(script).Append(Do(Call(Var("art"), "setMask", {A().Push(V::Null())})))).ShowFrame();
    auto unmasked = LoadPlayer(again, nullptr);
    ASSERT_TRUE(unmasked);
    Image whole = RenderMovie(*unmasked);
    EXPECT_EQ(whole.At(10, 10), 0xFFFF0000u);
    // Once it is no mask any more, the green square is drawn as an ordinary clip above the art,
    // because its parent has the higher depth.
    EXPECT_EQ(whole.At(30, 30), 0xFF00FF00u);
}

// Two methods of the same clip with different timing: the variables and their onData arrive once
// the asking script has ended, without a tick, while the movie for level 2 is put in place by the
// tick.
TEST(SwfScript, AClipHearsOfItsLoadedVariablesAndItsGetUrlLoadsLevels) {
    Stage stage;
    A script = SetMem(Var("c"), "onData", Fun({}, SetVar("_root.got", Join({Mem(Var("this"), "v"), Mem(Var("this"), "_name")}))))
                   .Append(Do(Call(Var("c"), "loadVariables", {S("vars.txt")})))
                   .Append(SetVar("before", TypeOf(Var("got"))))  // onData comes after the script that asked
                   .Append(Do(Call(Var("c"), "getURL", {S("child.swf"), S("_level2")})))
                   .Stop();
    stage.m.Do(script).ShowFrame();
    RecordingHost host;
    host.files["vars.txt"] = "v=1";
    auto child = Loadable("by getURL");
    host.files["child.swf"] = std::string(child.begin(), child.end());
    auto player = LoadPlayer(stage.m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("before"), "undefined");
    EXPECT_EQ(player->GetVariable("got"), "1,c");
    player->Tick();
    EXPECT_EQ(player->GetVariable("_level2.here"), "by getURL");
    // The window name is a level, so getURL loads the movie there and nothing may have been handed
    // to the host to open.
    EXPECT_TRUE(host.urls.empty());
}

}  // namespace
