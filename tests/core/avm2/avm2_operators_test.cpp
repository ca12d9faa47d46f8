// instanceof: the value's prototype chain against the right side's prototype;
// a primitive's chain starts at its class's prototype.
#include <gtest/gtest.h>

#include "core/avm2/avm2_script.h"

namespace vorlane::swf::avm2 {
namespace {

// Pushes the value first and the type above it, the order the operator needs; the two are replaced
// by one boolean or an error is raised.
Emit InstanceOf(Emit value, Emit type) {
    return [value, type](vt::AbcWriter& w, vt::Code& c) { value(w, c), type(w, c), c.Op(0xB1); };
}
Emit False() { return [](vt::AbcWriter&, vt::Code& c) { c.Op(0x27); }; }
Emit Null() { return [](vt::AbcWriter&, vt::Code& c) { c.Op(kPushNull); }; }
// A plain object with no properties. It serves as a valid left side and, being neither class nor
// function, as a refused right side.
Emit EmptyObject() { return [](vt::AbcWriter&, vt::Code& c) { c.Op(kNewObject).U30(0); }; }

// The last case puts the string "Number" on the right: it must be refused although the left side
// is a primitive and the text names a class.
TEST(Avm2Operators, InstanceofFollowsPrototypes) {
    struct Case {
        const char* what;
        Emit value;
        const char* expected;
    } cases[] = {
        {"a boolean is a Boolean", InstanceOf(False(), Lex("Boolean")), "true"},
        {"and an Object", InstanceOf(False(), Lex("Object")), "true"},
        {"a string is a String", InstanceOf(Str("s"), Lex("String")), "true"},
        {"but no Number", InstanceOf(Str("s"), Lex("Number")), "false"},
        {"a fraction is a Number", InstanceOf(Num(1.5), Lex("Number")), "true"},
        {"null is nothing", InstanceOf(Null(), Lex("Object")), "false"},
        {"an object is an Object", InstanceOf(EmptyObject(), Lex("Object")), "true"},
        {"the right side must be a class or function", InstanceOf(EmptyObject(), EmptyObject()),
         "TypeError: Error #1040: The right-hand side of instanceof must be a class or function."},
        {"even for a primitive", InstanceOf(Num(1), Str("Number")),
         "TypeError: Error #1040: The right-hand side of instanceof must be a class or function."},
    };
    // Compares the whole trace with one line, so a refusal must trace its error and nothing else.
    for (const auto& k : cases) {
        auto traces = Traces({k.value});
        EXPECT_EQ(traces, std::vector<std::string>{k.expected}) << k.what;
    }
}

}  // namespace
}  // namespace vorlane::swf::avm2
