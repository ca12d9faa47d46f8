// What built-in functions report as their length (optional parameters
// count, a rest parameter does not), and Number's copies of Math.
#include <gtest/gtest.h>

#include "core/avm2/avm2_script.h"

namespace vorlane::swf::avm2 {
namespace {

// Checks, as traced text, the length that built-in functions report and a few members read from
// Number. A case pairs an emitted expression with the text expected of it; the helper below
// reaches a method through its class's prototype, while static functions are read from the class
// itself.
Emit ProtoMethod(const char* cls, const char* name) { return Get(Get(Lex(cls), "prototype"), name); }

TEST(Avm2BuiltinLengths, FunctionsReportTheirParameters) {
    struct Case {
        const char* what;
        Emit value;
        const char* expected;
    } cases[] = {
        {"String.prototype.split", Get(ProtoMethod("String", "split"), "length"), "2"},
        {"String.prototype.indexOf counts the optional start", Get(ProtoMethod("String", "indexOf"), "length"), "2"},
        {"String.prototype.concat takes a rest", Get(ProtoMethod("String", "concat"), "length"), "0"},
        {"Math.max", Get(Get(Lex("Math"), "max"), "length"), "2"},
        {"Number.sqrt", Get(Get(Lex("Number"), "sqrt"), "length"), "1"},
        {"Date.UTC", Get(Get(Lex("Date"), "UTC"), "length"), "7"},
        {"parseInt", Get(Lex("parseInt"), "length"), "2"},
        {"Number.sqrt works", Call(Lex("Number"), "sqrt", {Num(16)}), "4"},
        {"Number.PI", Get(Lex("Number"), "PI"), "3.141592653589793"},
        {"Number keeps its own constants", Get(Lex("Number"), "NEGATIVE_INFINITY"), "-Infinity"},
    };
    // Each case goes to Traces alone with one value, so exactly one line must come back; a case
    // that traces nothing or twice fails under its label.
    for (const auto& k : cases) EXPECT_EQ(Traces({k.value}), std::vector<std::string>{k.expected}) << k.what;
}

}  // namespace
}  // namespace vorlane::swf::avm2
