// JSON as scripts use it: parse's strict grammar and its error, stringify's
// quoting, spacing, replacer lists and the error for a cycle, and the class
// hidden from movies older than the player that brought it.
#include <gtest/gtest.h>

#include "core/avm2/avm2_script.h"

namespace vorlane::swf::avm2 {
namespace {

// Builds calls to the script class JSON out of emitted values and compares the traced text of the
// results or errors. Parse and Stringify wrap the two static methods, and Array, Object and Null
// push the arguments that Stringify receives. The grammar tests pass 13 to Traces, the version at
// which the last test expects the class to be visible, while 12 must hide it.
Emit Parse(const std::string& text) { return Call(Lex("JSON"), "parse", {Str(text)}); }
// The arguments are the value, the replacer and the spacing, in that order, so a case that wants
// only spacing passes Null() in the middle.
Emit Stringify(std::vector<Emit> args) { return Call(Lex("JSON"), "stringify", std::move(args)); }
// new Array(items...) or { name: value, ... } from the code that pushes them.
Emit Array(std::vector<Emit> items) {
    return [items](vt::AbcWriter& w, vt::Code& c) {
        for (auto& i : items) i(w, c);
        c.Op(kNewArray).U30(static_cast<std::uint32_t>(items.size()));
    };
}
Emit Object(std::vector<std::pair<std::string, Emit>> members) {
    return [members](vt::AbcWriter& w, vt::Code& c) {
        // Each name is pushed just before its value, and the opcode's operand counts pairs, not
        // stack entries: two members mean four pushes and a count of 2.
        for (auto& [k, v] : members) Str(k)(w, c), v(w, c);
        c.Op(kNewObject).U30(static_cast<std::uint32_t>(members.size()));
    };
}
Emit Null() { return [](vt::AbcWriter&, vt::Code& c) { c.Op(kPushNull); }; }

TEST(Avm2Json, ParseReadsTheGrammar) {
    // Arrays are traced through their own string form, in which null is empty text, so
    // [true,false,null] shows as "true,false,".
    struct Case {
        const char* what;
        Emit value;
        const char* expected;
    } cases[] = {
        {"nested members", Get(Get(Get(Parse(R"( {"a": [1, 2, {"b": "\u0041\n"}]} )"), "a"), "2"), "b"), "A\n"},
        {"numbers", Parse("[-0.5e2, 0, 1E+2]"), "-50,0,100"},
        {"literals", Parse("[true,false,null]"), "true,false,"},
        {"a name with a NUL", Stringify({Parse(R"({"a\u0000b": "\u0000"})")}), R"({"a\u0000b":"\u0000"})"},
        {"members in order", Stringify({Parse(R"({"z":1,"a":2})")}), R"({"z":1,"a":2})"},
    };
    for (const auto& k : cases) EXPECT_EQ(Traces({k.value}, {}, 13), std::vector<std::string>{k.expected}) << k.what;

    // Each text breaks one rule: "01" has a leading zero, "[1,]" a trailing comma, "1 2" text
    // after a complete value, and the quoted tab is a raw control character inside a string.
    for (const char* bad : {"{'a':1}", "[1,]", "01", "\"\t\"", "[1", "tru", "", "{\"a\" 1}", "\"\\x\"", "1 2"})
        EXPECT_EQ(Traces({Parse(bad)}, {}, 13), std::vector<std::string>{"SyntaxError: Error #1132: Invalid JSON parse input."}) << bad;
}

TEST(Avm2Json, StringifyWritesTheGrammar) {
    struct Case {
        const char* what;
        Emit value;
        const char* expected;
    } cases[] = {
        {"members and quoting", Stringify({Object({{"a", Num(1)}, {"b", Array({Str("x\n\"\x01"), Null(), Num(NAN)})}})}),
         R"({"a":1,"b":["x\n\"\u0001",null,null]})"},
        {"spacing", Stringify({Array({Num(1), Object({{"a", Num(2)}}), Array({})}), Null(), Num(2)}),
         "[\n  1,\n  {\n    \"a\": 2\n  },\n  []\n]"},
        {"spacing by a string", Stringify({Array({Num(1)}), Null(), Str("--")}), "[\n--1\n]"},
        {"a replacer list", Stringify({Object({{"a", Num(1)}, {"b", Num(2)}}), Array({Str("b")})}), R"({"b":2})"},
        {"undefined at the top", Stringify({[](vt::AbcWriter&, vt::Code& c) { c.Op(kPushUndefined); }}), "undefined"},
    };
    for (const auto& k : cases) EXPECT_EQ(Traces({k.value}, {}, 13), std::vector<std::string>{k.expected}) << k.what;
}

TEST(Avm2Json, ACycleIsATypeError) {
    // var a = []; a.push(a); JSON.stringify(a)
    Emit cyclic = [](vt::AbcWriter& w, vt::Code& c) {
        // The array is pushed twice, as receiver and as argument of push, and the void call
        // consumes both, so the stack is back where it began before stringify runs.
        c.Op(kNewArray).U30(0).Op(kSetLocal1).Op(kGetLocal1).Op(kGetLocal1);
        c.Op(kCallPropVoid).U30(w.AnyName("push")).U30(1);
        Stringify({[](vt::AbcWriter&, vt::Code& c2) { c2.Op(kGetLocal1); }})(w, c);
    };
    EXPECT_EQ(Traces({cyclic}, {}, 13), std::vector<std::string>{"TypeError: Error #1129: Cyclic structure cannot be converted to JSON string."});
}

TEST(Avm2Json, DeepInputEndsWithAnError) {
    // A parser that recursed once per bracket without a bound could exhaust the native stack here;
    // the test wants the ordinary syntax error, reported once.
    std::string deep(100000, '[');
    auto traces = Traces({Parse(deep)}, {}, 13);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0], "SyntaxError: Error #1132: Invalid JSON parse input.");
}

TEST(Avm2Json, OlderMoviesDoNotSeeIt) {
    EXPECT_EQ(Traces({Lex("JSON")}, {}, 12), std::vector<std::string>{"ReferenceError: Error #1065: Variable JSON is not defined."});
    EXPECT_EQ(Traces({Lex("JSON")}, {}, 13), std::vector<std::string>{"[class JSON]"});
}

}  // namespace
}  // namespace vorlane::swf::avm2
