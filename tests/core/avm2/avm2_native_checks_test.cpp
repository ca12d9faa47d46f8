// The checks the built-in functions make of how they are used: the argument
// count of the functions that declare their parameters, assignments to the
// built-in classes' methods named in the AS3 namespace, and Function(), which
// compiles no source, with its prototype, a function that does nothing.
#include <gtest/gtest.h>

#include "core/avm2/avm2_script.h"

namespace vorlane::swf::avm2 {
namespace {

constexpr const char* kAs3 = "http://adobe.com/AS3/2006/builtin";

// The last line a script traced: an uncaught error ends it.
std::string LastTrace(const std::vector<Emit>& values) {
    auto traces = Traces(values);
    return traces.empty() ? "" : traces.back();
}

TEST(Avm2NativeChecks, MathFunctionsCountTheirArguments) {
    struct Case {
        Emit value;
        const char* expected;
    } cases[] = {
        {Call(Lex("Math"), "sqrt", {}), "ArgumentError: Error #1063: Argument count mismatch on Math$/sqrt(). Expected 1, got 0."},
        {Call(Lex("Math"), "floor", {Num(1.5), Num(2)}), "ArgumentError: Error #1063: Argument count mismatch on Math$/floor(). Expected 1, got 2."},
        {Call(Lex("Math"), "pow", {Num(2)}), "ArgumentError: Error #1063: Argument count mismatch on Math$/pow(). Expected 2, got 1."},
        {Call(Lex("Math"), "random", {Num(1)}), "ArgumentError: Error #1063: Argument count mismatch on Math$/random(). Expected 0, got 1."},
        // Number's copies check as Math's do.
        {Call(Lex("Number"), "acos", {}), "ArgumentError: Error #1063: Argument count mismatch on Math$/acos(). Expected 1, got 0."},
        // Within the count they run, and max and min take any number.
        {Call(Lex("Math"), "pow", {Num(2), Num(10)}), "1024"},
        {Call(Lex("Math"), "max", {Num(1), Num(7), Num(3)}), "7"},
        {Call(Lex("Math"), "min", {}), "Infinity"},
    };
    for (const auto& k : cases) EXPECT_EQ(LastTrace({k.value}), k.expected);
}

// receiver.AS3::name = value, then the value read back by its public name.
Emit SetAs3(Emit receiver, std::string name, Emit value) {
    return [receiver, name, value](vt::AbcWriter& w, vt::Code& c) {
        receiver(w, c);
        c.Op(0x2A).Op(kSetLocal1);  // dup: keep the receiver for the read
        value(w, c);
        c.Op(0x61).U30(w.Multiname(name, w.NsSet({w.Namespace(0x16, ""), w.Namespace(0x08, kAs3)})));
        c.Op(kGetLocal1).Op(kGetProperty).U30(w.AnyName(name));
    };
}

Emit New(const char* cls, std::vector<Emit> args) {
    return [cls, args](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kFindPropStrict).U30(w.AnyName(cls));
        for (auto& a : args) a(w, c);
        c.Op(kConstructProp).U30(w.AnyName(cls)).U30(static_cast<std::uint32_t>(args.size()));
    };
}

TEST(Avm2NativeChecks, AssigningToABuiltinMethodIsRefused) {
    struct Case {
        Emit value;
        const char* expected;
    } cases[] = {
        {SetAs3(Num(4.5), "toString", Str("x")), "ReferenceError: Error #1037: Cannot assign to a method toString on Number."},
        {SetAs3(New("Boolean", {}), "valueOf", Str("x")), "ReferenceError: Error #1037: Cannot assign to a method valueOf on Boolean."},
        {SetAs3(New("Date", {Num(0)}), "valueOf", Str("x")), "ReferenceError: Error #1037: Cannot assign to a method valueOf on Date."},
        {SetAs3(Str("s"), "charAt", Str("x")), "ReferenceError: Error #1037: Cannot assign to a method charAt on String."},
        {SetAs3(Num(4), "toString", Str("x")), "ReferenceError: Error #1037: Cannot assign to a method toString on int."},
        // A name the class has no method of is a property it cannot create.
        {SetAs3(Num(4.5), "colour", Str("x")), "ReferenceError: Error #1056: Cannot create property colour on Number."},
        // A dynamic class's instance takes the property.
        {SetAs3(New("Array", {}), "valueOf", Str("mine")), "mine"},
        {SetAs3(New("Object", {}), "toString", Str("mine")), "mine"},
    };
    for (const auto& k : cases) EXPECT_EQ(LastTrace({k.value}), k.expected);
}

// value, then an op with no operands
Emit After(Emit value, std::vector<std::uint8_t> ops) {
    return [value, ops](vt::AbcWriter& w, vt::Code& c) {
        value(w, c);
        for (auto op : ops) c.Op(op);
    };
}

TEST(Avm2NativeChecks, FunctionMakesOnlyEmptyFunctions) {
    constexpr std::uint8_t kConstruct0[] = {0x42, 0x00}, kTypeOf = 0x95, kCall0[] = {0x20, 0x41, 0x00};
    struct Case {
        const char* what;
        Emit value;
        const char* expected;
    } cases[] = {
        {"a body as text is refused", Global("Function", {Str("return 1")}),
         "EvalError: Error #1066: The form function('function body') is not supported."},
        {"new Function with a body too", New("Function", {Str("a"), Str("return a")}),
         "EvalError: Error #1066: The form function('function body') is not supported."},
        {"an empty function returns nothing", After(Global("Function", {}), {kCall0[0], kCall0[1], kCall0[2]}), "undefined"},
        {"it has a prototype", Get(Global("Function", {}), "prototype"), "[object Object]"},
        {"and constructs objects", After(New("Function", {}), {kConstruct0[0], kConstruct0[1], kTypeOf}), "object"},
        {"a built-in method does not construct", After(Get(Lex("Math"), "sin"), {kConstruct0[0], kConstruct0[1]}),
         "TypeError: Error #1007: Instantiation attempted on a non-constructor."},
    };
    for (const auto& k : cases) EXPECT_EQ(LastTrace({k.value}), k.expected) << k.what;
}

TEST(Avm2NativeChecks, FunctionPrototypeIsAFunction) {
    constexpr std::uint8_t kTypeOf = 0x95, kCall0[] = {0x20, 0x41, 0x00};
    Emit proto = Get(Lex("Function"), "prototype");
    struct Case {
        const char* what;
        Emit value;
        const char* expected;
    } cases[] = {
        {"typeof", After(proto, {kTypeOf}), "function"},
        {"it prints as functions do", Call(proto, "toString", {}), "function Function() {}"},
        {"calling it gives undefined", After(proto, {kCall0[0], kCall0[1], kCall0[2]}), "undefined"},
        {"it has a length", Get(proto, "length"), "0"},
        {"Object's toString names functions",
         Call(Get(Get(Lex("Object"), "prototype"), "toString"), "call", {Lex("parseInt")}), "[object Function]"},
    };
    for (const auto& k : cases) EXPECT_EQ(LastTrace({k.value}), k.expected) << k.what;
}

}  // namespace
}  // namespace vorlane::swf::avm2
