// The ActionScript 3 machine on small programs written with the ABC writer:
// values, conversions and operators as the language reference defines them,
// exceptions and their handlers, the class model, and the budgets that end a
// runaway or damaged script without harm to the player.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/swf/swf_test_host.h"
#include "runtime/avm2/machine.h"
#include "support/abc_writer.h"

namespace vorlane::swf::avm2 {
namespace {

namespace vt = vorlane::testing;
using Emit = std::function<void(vt::AbcWriter&, vt::Code&)>;

// Assembles small ABC programs opcode by opcode, loads each into a fresh player and compares what
// the recording host traced. Emitters are closures that append code to a shared writer and code
// buffer; they compose by stack order, so a value emitter leaves one entry for the next emitter or
// for trace. RunScript runs a plain initialiser, Catching wraps one in a handler, and the larger
// tests build methods, classes and scripts by hand. Loading runs the initialiser, which is why
// traces are read right after Load.
enum Op : std::uint8_t {
    kThrow = 0x03, kJump = 0x10, kIfFalse = 0x12, kLabel = 0x09, kPushNull = 0x20, kPushByte = 0x24,
    kPushNaN = 0x28, kPop = 0x29, kDup = 0x2A, kSwap = 0x2B, kPushString = 0x2C, kPushInt = 0x2D,
    kPushDouble = 0x2F, kPushScope = 0x30, kNewFunction = 0x40, kCall = 0x41, kCallProperty = 0x46,
    kReturnVoid = 0x47, kReturnValue = 0x48, kConstructSuper = 0x49, kConstructProp = 0x4A, kCallPropVoid = 0x4F,
    kNewArray = 0x56, kNewClass = 0x58, kFindPropStrict = 0x5D, kFindProperty = 0x5E, kGetLex = 0x60,
    kSetProperty = 0x61, kGetLocal = 0x62, kSetLocal = 0x63, kGetGlobalScope = 0x64, kGetScopeObject = 0x65,
    kGetProperty = 0x66, kInitProperty = 0x68, kConvertI = 0x73, kConvertU = 0x74, kConvertD = 0x75, kPopScope = 0x1D,
    kHasNext2 = 0x32, kNextValue = 0x23, kIsTypeLate = 0xB3, kTypeOf = 0x95, kAdd = 0xA0, kMultiply = 0xA2,
    kDivide = 0xA3, kModulo = 0xA4, kRShift = 0xA6, kURShift = 0xA7, kLessThan = 0xAD, kAddI = 0xC5,
    kGetLocal0 = 0xD0, kGetLocal1 = 0xD1, kSetLocal1 = 0xD5,
};

// Runs a script whose initialiser is the code emitted; returns the trace log.
std::vector<std::string> RunScript(const Emit& emit, std::vector<vt::AbcExceptionSpec> handlers = {},
                             PlayerLimits limits = {}, double zoneMinutes = 0) {
    vt::AbcWriter w;
    vt::Code c;
    // Local 0 is the script's global object; with it on the scope stack, the emitted code can find
    // names such as trace. These two opcodes take one byte each, so handler offsets passed in must
    // count them.
    c.Op(kGetLocal0).Op(kPushScope);
    emit(w, c);
    c.Op(kReturnVoid);
    auto m = w.Method(0);
    w.Body(m, c.Bytes(), 8, std::move(handlers));
    w.Script(m);
    // The player keeps a pointer to the host, so the host is declared first and destroyed last.
    // The zone is set before loading, since the script runs during Load.
    test::RecordingHost host;
    host.zoneMinutes = zoneMinutes;
    Player player(&host, limits);
    // Load is expected to succeed even when the script itself is cut short, as the budget tests
    // rely on.
    EXPECT_TRUE(player.Load(vt::As3Movie(w.Build())));
    return host.traces;
}

// trace(<the value the code leaves on the stack>)
void Trace(vt::AbcWriter& w, vt::Code& c, const Emit& value) {
    // The receiver must lie beneath the argument, so trace is looked up before the value is
    // pushed. The emitter has to leave exactly one entry, because the call takes one argument.
    c.Op(kFindPropStrict).U30(w.AnyName("trace"));
    value(w, c);
    c.Op(kCallPropVoid).U30(w.AnyName("trace")).U30(1);
}

// The machine extends the sign of this operand, so it covers -128 to 127: Byte(-1) is stored as
// 0xFF and still pushes -1. Larger integers need Int, which goes through the constant pool.
Emit Byte(int v) { return [v](vt::AbcWriter&, vt::Code& c) { c.Op(kPushByte).U8(static_cast<std::uint8_t>(v)); }; }
Emit Int(std::int32_t v) { return [v](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushInt).U30(w.Int(v)); }; }
Emit Num(double v) { return [v](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushDouble).U30(w.Double(v)); }; }
Emit Str(std::string s) { return [s](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushString).U30(w.String(s)); }; }
// Emits a and then b, so for a binary operator a is the left operand: Then(Then(Byte(-7),
// Byte(2)), Ops({kModulo})) computes -7 % 2.
Emit Then(Emit a, Emit b) { return [a, b](vt::AbcWriter& w, vt::Code& c) { a(w, c), b(w, c); }; }
// Suits only opcodes without operands, since nothing but the opcode bytes is written.
Emit Ops(std::vector<std::uint8_t> ops) {
    return [ops](vt::AbcWriter&, vt::Code& c) {
        for (auto op : ops) c.Op(op);
    };
}
// Expects the receiver on the stack already, pushes the arguments above it and leaves the result,
// so it is normally the second half of a Then.
Emit Method(std::string name, std::vector<Emit> args) {
    return [name, args](vt::AbcWriter& w, vt::Code& c) {
        for (auto& a : args) a(w, c);
        c.Op(kCallProperty).U30(w.AnyName(name)).U30(static_cast<std::uint32_t>(args.size()));
    };
}
// Unlike Method, this finds its own receiver by searching the scopes, so it needs nothing on the
// stack beforehand.
Emit Global(std::string name, std::vector<Emit> args) {
    return [name, args](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kFindPropStrict).U30(w.AnyName(name));
        for (auto& a : args) a(w, c);
        c.Op(kCallProperty).U30(w.AnyName(name)).U30(static_cast<std::uint32_t>(args.size()));
    };
}

struct Case {
    const char* what;
    Emit value;
    const char* expected;
};

TEST(Avm2Machine, ValuesOperatorsAndConversions) {
    // Some results worked out: 2147483647 + 1 stays a Number with add but wraps to -2147483648
    // with add_i. In 32 bits -16 is 0xFFFFFFF0, so shifting it right by 28 with zero fill leaves
    // 15. The accented letter is one UTF-16 unit and the emoji a surrogate pair, giving length 3.
    // The largest Number, 1.7976931348623157e308, is cut after 15 digits to end in 231, where
    // rounding would give 232.
    const Case cases[] = {
        {"int + int", Then(Then(Byte(2), Byte(3)), Ops({kAdd})), "5"},
        {"add_i wraps", Then(Then(Int(2147483647), Byte(1)), Ops({kAddI})), "-2147483648"},
        {"add does not wrap", Then(Then(Int(2147483647), Byte(1)), Ops({kAdd})), "2147483648"},
        {"convert_u of -1", Then(Byte(-1), Ops({kConvertU})), "4294967295"},
        {"convert_i of a spaced string", Then(Str(" 42 "), Ops({kConvertI})), "42"},
        {"convert_d of a hexadecimal string", Then(Str("0x1F"), Ops({kConvertD})), "31"},
        {"convert_d of a negative hexadecimal string", Then(Str(" -0x1F"), Ops({kConvertD})), "-31"},
        {"convert_d of a hexadecimal string with a bad digit", Then(Str("-0x1G"), Ops({kConvertD})), "NaN"},
        {"binary fractions", Then(Then(Num(0.1), Num(0.2)), Ops({kAdd})), "0.30000000000000004"},
        {"large numbers in exponent form", Num(1e21), "1e+21"},
        {"large numbers keep 15 digits, cut", Num(1.7976931348623157e308), "1.79769313486231e+308"},
        {"negative ones too", Num(-5.0382092584196585e263), "-5.03820925841965e+263"},
        {"small numbers keep every digit", Num(1.2315987654321988e-8), "1.2315987654321988e-8"},
        {"the largest plain form", Num(123456789012345680000.0), "123456789012345680000"},
        {"small numbers in exponent form", Num(1.5e-7), "1.5e-7"},
        {"small numbers in plain form", Num(0.000001), "0.000001"},
        {"division by zero", Then(Then(Byte(1), Byte(0)), Ops({kDivide})), "Infinity"},
        {"string + number", Then(Then(Str("a"), Byte(1)), Ops({kAdd})), "a1"},
        {"typeof null", Ops({kPushNull, kTypeOf}), "object"},
        {"NaN compares false", Then(Ops({kPushNaN}), Then(Byte(1), Ops({kLessThan}))), "false"},
        {"strings compare by code", Then(Then(Str("10"), Str("9")), Ops({kLessThan})), "true"},
        {"modulo keeps the dividend's sign", Then(Then(Byte(-7), Byte(2)), Ops({kModulo})), "-1"},
        {"rshift keeps the sign", Then(Then(Byte(-16), Byte(2)), Ops({kRShift})), "-4"},
        {"urshift fills with zeros", Then(Then(Byte(-16), Byte(28)), Ops({kURShift})), "15"},
        {"toFixed", Then(Num(3.14159), Method("toFixed", {Byte(2)})), "3.14"},
        {"toString with a radix", Then(Int(255), Method("toString", {Byte(16)})), "ff"},
        {"toPrecision", Then(Num(123.456), Method("toPrecision", {Byte(4)})), "123.5"},
        {"toExponential", Then(Num(12345), Method("toExponential", {Byte(2)})), "1.23e+4"},
        {"a string's length",
         [](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushString).U30(w.String("abc")).Op(kGetProperty).U30(w.AnyName("length")); },
         "3"},
        {"length counts UTF-16 units",
         [](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushString).U30(w.String("\xC3\xA9\xF0\x9F\x98\x80")).Op(kGetProperty).U30(w.AnyName("length")); },
         "3"},
        {"substr", Then(Str("hello"), Method("substr", {Byte(1), Byte(3)})), "ell"},
        {"an array joined", Then(Then(Then(Then(Byte(1), Byte(2)), Byte(3)), [](vt::AbcWriter&, vt::Code& c) { c.Op(kNewArray).U30(3); }), Method("join", {Str("-")})), "1-2-3"},
        {"parseInt of hexadecimal", Global("parseInt", {Str("0x1F")}), "31"},
        {"parseFloat of a prefix", Global("parseFloat", {Str("3.5px")}), "3.5"},
        {"isNaN of a word", Global("isNaN", {Str("abc")}), "true"},
        {"Math.max",
         [](vt::AbcWriter& w, vt::Code& c) {
             // The lookup leaves the Math object on the stack as the receiver that Method expects.
             c.Op(kGetLex).U30(w.AnyName("Math"));
             Method("max", {Byte(1), Byte(5), Byte(3)})(w, c);
         },
         "5"},
        {"an int is a Number",
         [](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushByte).U8(3).Op(kGetLex).U30(w.AnyName("Number")).Op(kIsTypeLate); },
         "true"},
        {"a fraction is not an int",
         [](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushDouble).U30(w.Double(0.5)).Op(kGetLex).U30(w.AnyName("int")).Op(kIsTypeLate); },
         "false"},
    };
    for (const auto& k : cases) {
        // A new script and player for each case keeps a failure in one from disturbing the next.
        auto traces = RunScript([&](vt::AbcWriter& w, vt::Code& c) { Trace(w, c, k.value); });
        EXPECT_EQ(traces, std::vector<std::string>{k.expected}) << k.what;
    }
}

// new Date(args...)
Emit NewDate(std::vector<Emit> args) {
    // Date is looked up first so that it lies beneath the arguments; constructing consumes both
    // and leaves the new object, ready to be the receiver of a Method.
    return [args](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kFindPropStrict).U30(w.AnyName("Date"));
        for (auto& a : args) a(w, c);
        c.Op(kConstructProp).U30(w.AnyName("Date")).U30(static_cast<std::uint32_t>(args.size()));
    };
}
Emit DateStatic(std::string name, std::vector<Emit> args) {
    return [name, args](vt::AbcWriter& w, vt::Code& c) {
        // A static call has the class object itself as its receiver, so no Date is constructed.
        c.Op(kGetLex).U30(w.AnyName("Date"));
        Method(name, args)(w, c);
    };
}

TEST(Avm2Machine, DatesInTheHostsTimeZone) {
    // The zone is 345 minutes east of universal time, or 5 hours 45. Local 04:05:06 on 3 February
    // is therefore 22:20:06 on the 2nd, which is 981152406000 ms. getTimezoneOffset has the
    // opposite sign, being what must be added to local time to reach universal time.
    const Case cases[] = {
        {"the epoch's year", Then(NewDate({Byte(0)}), Method("getUTCFullYear", {})), "1970"},
        {"fields in local time",
         Then(NewDate({Int(2001), Byte(1), Byte(3), Byte(4), Byte(5), Byte(6)}), Method("toString", {})),
         "Sat Feb 3 04:05:06 GMT+0545 2001"},
        {"the same instant in universal time",
         Then(NewDate({Int(2001), Byte(1), Byte(3), Byte(4), Byte(5), Byte(6)}), Method("toUTCString", {})),
         "Fri Feb 2 22:20:06 2001 UTC"},
        {"the zone's offset", Then(NewDate({Byte(0)}), Method("getTimezoneOffset", {})), "-345"},
        {"Date.UTC", DateStatic("UTC", {Int(2000), Byte(0), Byte(1)}), "946684800000"},
        {"a weekday", Then(NewDate({Num(946684800000.0)}), Method("getUTCDay", {})), "6"},
        {"parse reads what toString writes", DateStatic("parse", {Str("Sat Feb 3 04:05:06 GMT+0545 2001")}), "981152406000"},
        {"parse without a zone is local", DateStatic("parse", {Str("Feb 3 2001 04:05:06")}), "981152406000"},
        {"parse refuses words it does not know", DateStatic("parse", {Str("someday")}), "NaN"},
        {"an invalid date", Then(NewDate({Ops({kPushNaN})}), Method("toString", {})), "Invalid Date"},
        {"two-digit years are 1900s", Then(NewDate({Byte(99), Byte(0)}), Method("getFullYear", {})), "1999"},
        {"months roll into years",
         [](vt::AbcWriter& w, vt::Code& c) {
             // The date is duplicated because setMonth consumes its receiver and returns a number,
             // which is popped; the copy left behind refers to the same changed object. Month 13
             // of 2000 is February 2001, and day 31 there runs three days past the 28th, to 3
             // March.
             NewDate({Int(2000), Byte(0), Byte(31)})(w, c);
             c.Op(kDup);
             Method("setMonth", {Byte(13)})(w, c);
             c.Op(kPop);
             Method("toDateString", {})(w, c);
         },
         "Sat Mar 3 2001"},
    };
    for (const auto& k : cases) {
        auto traces = RunScript([&](vt::AbcWriter& w, vt::Code& c) { Trace(w, c, k.value); }, {}, {}, 345);
        EXPECT_EQ(traces, std::vector<std::string>{k.expected}) << k.what;
    }
}

// try { <code> } catch (e) { trace(String(e)) }
std::vector<std::string> Catching(const Emit& body) {
    vt::AbcWriter w;
    vt::Code c;
    c.Op(kGetLocal0).Op(kPushScope);
    // The protected range covers the body alone, so an error raised inside the handler is not
    // caught by it again.
    std::uint32_t from = c.Offset();
    body(w, c);
    std::uint32_t to = c.Offset();
    // Without this jump, a body that ends normally would fall into the handler with no exception
    // on the stack. As it is, such a body traces nothing and the result is empty.
    c.Jump(kJump, "end");
    std::uint32_t target = c.Offset();
    // Entering a handler clears the operand and scope stacks and pushes the exception, so the
    // global object must be pushed as a scope again before trace can be found. The lookup puts the
    // receiver above the exception, and the swap puts the two in the order a call needs.
    c.Op(kGetLocal0).Op(kPushScope).Op(kFindPropStrict).U30(w.AnyName("trace")).Op(kSwap);
    c.Op(kCallPropVoid).U30(w.AnyName("trace")).U30(1);
    c.Label("end");
    c.Op(kReturnVoid);
    auto m = w.Method(0);
    w.Body(m, c.Bytes(), 8, {{from, to, target, 0, 0}});
    w.Script(m);
    test::RecordingHost host;
    Player player(&host);
    EXPECT_TRUE(player.Load(vt::As3Movie(w.Build())));
    return host.traces;
}

TEST(Avm2Machine, ExceptionsReachTheirHandlers) {
    // Script errors and damaged code come through the same handler. The last case writes its jump
    // by hand because a label could not point outside the code: the offset 0x40 is 64 bytes, far
    // beyond the few that follow.
    const Case cases[] = {
        {"a thrown string", Then(Str("boom"), Ops({kThrow})), "boom"},
        {"a property of null",
         [](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushNull).Op(kGetProperty).U30(w.AnyName("x")).Op(kPop); },
         "TypeError: Error #1009: Cannot access a property or method of a null object reference."},
        {"a name no scope defines",
         [](vt::AbcWriter& w, vt::Code& c) { c.Op(kFindPropStrict).U30(w.AnyName("nothing")).Op(kPop); },
         "ReferenceError: Error #1065: Variable nothing is not defined."},
        {"calling what is no function",
         [](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushByte).U8(1); Method("nope", {})(w, c); c.Op(kPop); },
         "TypeError: Error #1006: nope is not a function."},
        {"a new Error's message",
         [](vt::AbcWriter& w, vt::Code& c) {
             c.Op(kFindPropStrict).U30(w.AnyName("RangeError")).Op(kPushString).U30(w.String("out"));
             c.Op(kConstructProp).U30(w.AnyName("RangeError")).U30(1).Op(kThrow);
         },
         "RangeError: out"},
        {"an array that holds itself, joined",
         [](vt::AbcWriter& w, vt::Code& c) {
             // Three references to one array are on the stack: push takes two, as receiver and
             // argument, and the third remains for join. Joining then has to visit the array
             // inside itself without end.
             c.Op(kNewArray).U30(0).Op(kDup).Op(kDup).Op(kCallPropVoid).U30(w.AnyName("push")).U30(1);
             Method("join", {})(w, c);
             c.Op(kPop);
         },
         "Error: Error #1023: Stack overflow occurred."},
        {"Error called as a function",
         [](vt::AbcWriter& w, vt::Code& c) { Global("TypeError", {Str("called")})(w, c); c.Op(kThrow); },
         "TypeError: called"},
        {"a fixed Vector's length",
         [](vt::AbcWriter& w, vt::Code& c) {
             auto vector = w.QName(w.Namespace(0x16, "__AS3__.vec"), "Vector");
             // The arguments are length 2 and fixed = true, so a push, which would make the length
             // 3, has to be refused.
             c.Op(kFindPropStrict).U30(vector).Op(kPushByte).U8(2).Op(0x26);  // pushtrue
             c.Op(kConstructProp).U30(vector).U30(2).Op(kPushByte).U8(1);
             c.Op(kCallPropVoid).U30(w.AnyName("push")).U30(1);
         },
         "RangeError: Error #1126: Cannot change the length of a fixed Vector."},
        {"an opcode the machine does not know", Ops({0xFF}), "VerifyError: Error #1011: Method contained illegal opcode."},
        {"a pop from an empty stack", Ops({kPop}), "VerifyError: Error #1024: Stack underflow occurred."},
        {"a jump past the code",
         [](vt::AbcWriter&, vt::Code& c) { c.Op(kJump).U8(0x40).U8(0).U8(0); },
         "VerifyError: Error #1011: Method contained illegal opcode."},
    };
    for (const auto& k : cases) EXPECT_EQ(Catching(k.value), std::vector<std::string>{k.expected}) << k.what;
}

// class Point { var x:int = 5; function twice() { return x * 2 } function get half() { return x / 2 } }
TEST(Avm2Machine, ClassesWithSlotsMethodsAndAccessors) {
    vt::AbcWriter w;
    auto pointName = w.PublicName("Point");
    auto objectName = w.PublicName("Object");
    auto intName = w.PublicName("int");
    auto x = w.AnyName("x");
    // Starts a method body with the usual scope setup and then the given opcodes, which must have
    // no operands. Callers append the rest, including the return.
    auto simple = [&](std::vector<std::uint8_t> tail) {
        vt::Code c;
        c.Op(kGetLocal0).Op(kPushScope);
        for (auto op : tail) c.Op(op);
        return c;
    };
    auto iinit = w.Method(0), cinit = w.Method(0), twice = w.Method(0), half = w.Method(0), script = w.Method(0);
    vt::Code init = simple({kGetLocal0});
    // The object pushed by simple is consumed by the superclass constructor call, so it is pushed
    // again as the target for x = 5.
    init.Op(kConstructSuper).U30(0).Op(kGetLocal0).Op(kPushByte).U8(5).Op(kInitProperty).U30(x).Op(kReturnVoid);
    w.Body(iinit, init.Bytes());
    w.Body(cinit, simple({kReturnVoid}).Bytes());
    // The object left by simple is the receiver of the property read: 5 * 2 gives the traced 10,
    // and the getter below gives 5 / 2 = 2.5.
    vt::Code t = simple({kGetLocal0});
    t.Op(kGetProperty).U30(x).Op(kPushByte).U8(2).Op(kMultiply).Op(kReturnValue);
    w.Body(twice, t.Bytes());
    vt::Code h = simple({kGetLocal0});
    h.Op(kGetProperty).U30(x).Op(kPushByte).U8(2).Op(kDivide).Op(kReturnValue);
    w.Body(half, h.Bytes());
    // The flag 0x01 seals the class, which the refused write to y depends on, and naming int as
    // the type of x makes later writes to it convert.
    w.Class(pointName, objectName, 0x01, iinit, cinit,
            {{w.PublicName("x"), 0, 0, intName}, {w.PublicName("twice"), 1, 0, 0, 0, 0, twice},
             {w.PublicName("half"), 2, 0, 0, 0, 0, half}});

    vt::Code s;
    // The global object stays at the bottom of the stack as the target of the final property
    // write. Object is pushed twice: once as a scope that the new class captures, and once as the
    // base class that newclass consumes. The extra scope is popped afterwards to restore the
    // earlier scope chain.
    s.Op(kGetLocal0).Op(kPushScope).Op(kGetScopeObject).U8(0).Op(kGetLex).U30(objectName).Op(kPushScope);
    s.Op(kGetLex).U30(objectName).Op(kNewClass).U30(0).Op(kPopScope).Op(kInitProperty).U30(pointName);
    s.Op(kFindPropStrict).U30(pointName).Op(kConstructProp).U30(pointName).U30(0).Op(kSetLocal1);
    // Trace looks up its function first, then pushes the Point from local 1, so the emitter passed
    // in only has to turn that object into the value to show.
    auto traceLocal = [&](const Emit& e) { Trace(w, s, Then(Ops({kGetLocal1}), e)); };
    traceLocal(Method("twice", {}));
    traceLocal([&](vt::AbcWriter&, vt::Code& c) { c.Op(kGetProperty).U30(w.AnyName("half")); });
    traceLocal([&](vt::AbcWriter&, vt::Code& c) { c.Op(kGetLex).U30(pointName).Op(kIsTypeLate); });
    // A typed slot coerces what it is given: "7.9" becomes the int 7.
    s.Op(kGetLocal1).Op(kPushString).U30(w.String("7.9")).Op(kSetProperty).U30(x);
    traceLocal([&](vt::AbcWriter&, vt::Code& c) { c.Op(kGetProperty).U30(x); });
    traceLocal(Ops({kTypeOf}));
    traceLocal(Method("toString", {}));
    // The class is sealed: a new property is refused.
    std::uint32_t from = s.Offset();
    // Only this write is inside the protected range, so an error from an earlier step would not be
    // mistaken for the expected refusal.
    s.Op(kGetLocal1).Op(kPushByte).U8(1).Op(kSetProperty).U30(w.AnyName("y"));
    std::uint32_t to = s.Offset();
    // Keeps a write that succeeds from running on into the handler; the last expected line would
    // then be missing.
    s.Op(kReturnVoid);
    std::uint32_t target = s.Offset();
    s.Op(kGetLocal0).Op(kPushScope).Op(kFindPropStrict).U30(w.AnyName("trace")).Op(kSwap);
    s.Op(kCallPropVoid).U30(w.AnyName("trace")).U30(1).Op(kReturnVoid);
    w.Body(script, s.Bytes(), 4, {{from, to, target, 0, 0}});
    // The script declares a class trait for Point, which is the property that the initialiser
    // fills in after newclass.
    w.Script(script, {{pointName, 4, 1, 0, 0, 0, 0}});

    test::RecordingHost host;
    Player player(&host);
    ASSERT_TRUE(player.Load(vt::As3Movie(w.Build())));
    EXPECT_EQ(host.traces, (std::vector<std::string>{"10", "2.5", "true", "7", "object", "[object Point]",
                                                     "ReferenceError: Error #1056: Cannot create property y on Point."}));
}

TEST(Avm2Machine, ForInVisitsEachElement) {
    // var sum = 0; for each (var v in [4, 5, 6]) sum += v; trace(sum)
    auto traces = RunScript([](vt::AbcWriter& w, vt::Code& c) {
        // Local 2 holds the array, local 3 the iteration index, which starts at 0, and local 1 the
        // running sum.
        c.Op(kPushByte).U8(4).Op(kPushByte).U8(5).Op(kPushByte).U8(6).Op(kNewArray).U30(3).Op(kSetLocal).U30(2);
        c.Op(kPushByte).U8(0).Op(kSetLocal).U30(3);
        c.Op(kPushByte).U8(0).Op(kSetLocal1);
        // The test comes before the first pass, so the body runs only once hasnext2 has found an
        // element and moved the index on to it.
        c.Jump(kJump, "test");
        c.Label("body");
        // The sum is pushed beneath the object and index; nextvalue replaces those two with the
        // element, and add joins it to the sum: 0, 4, 9, 15.
        c.Op(kGetLocal1).Op(kGetLocal).U30(2).Op(kGetLocal).U30(3).Op(kNextValue).Op(kAdd).Op(kSetLocal1);
        c.Label("test");
        // This updates the object and index locals in place and pushes whether an element was
        // found; the branch with opcode 0x11 goes back to the body when it was.
        c.Op(kHasNext2).U30(2).U30(3);
        c.Jump(0x11, "body");
        Trace(w, c, Ops({kGetLocal1}));
    });
    EXPECT_EQ(traces, std::vector<std::string>{"15"});
}

TEST(Avm2Machine, BudgetsEndRunawayScripts) {
    // Both limits are small so that the endless programs stop quickly, yet leave room for the
    // first trace and for the handler after the recursion.
    PlayerLimits small;
    small.maxStepsPerRun = 1000;
    small.maxCallDepth = 20;
    // An endless loop: what ran before it stays, the player goes on.
    auto loop = RunScript(
        [](vt::AbcWriter& w, vt::Code& c) {
            Trace(w, c, Str("before"));
            c.Label("top");
            c.Jump(kJump, "top");
        },
        {}, small);
    EXPECT_EQ(loop, std::vector<std::string>{"before"});

    // Endless recursion: f() { f() } ends with a catchable stack overflow.
    vt::AbcWriter w;
    auto f = w.Method(0), script = w.Method(0);
    auto fName = w.AnyName("f");
    vt::Code fc;
    // Each level runs four opcodes before calling itself again, so 20 levels are reached after
    // about 80 opcodes, and the depth limit ends the recursion before the limit of 1000 steps
    // does.
    fc.Op(kGetLocal0).Op(kPushScope).Op(kFindPropStrict).U30(fName).Op(kCallPropVoid).U30(fName).U30(0).Op(kReturnVoid);
    w.Body(f, fc.Bytes());
    vt::Code s;
    // The plain lookup is needed here: f does not exist yet, and findpropstrict would throw, while
    // findproperty falls back to the global object, on which f is then created.
    s.Op(kGetLocal0).Op(kPushScope).Op(kFindProperty).U30(fName).Op(kNewFunction).U30(f).Op(kSetProperty).U30(fName);
    // The range covers the outermost call to f. The functions below it have no handlers, so the
    // overflow unwinds through them to this one.
    std::uint32_t from = s.Offset();
    s.Op(kFindPropStrict).U30(fName).Op(kCallPropVoid).U30(fName).U30(0);
    std::uint32_t to = s.Offset();
    s.Op(kReturnVoid);
    std::uint32_t target = s.Offset();
    s.Op(kGetLocal0).Op(kPushScope).Op(kFindPropStrict).U30(w.AnyName("trace")).Op(kSwap);
    s.Op(kCallPropVoid).U30(w.AnyName("trace")).U30(1).Op(kReturnVoid);
    w.Body(script, s.Bytes(), 4, {{from, to, target, 0, 0}});
    w.Script(script);
    test::RecordingHost host;
    Player player(&host, small);
    ASSERT_TRUE(player.Load(vt::As3Movie(w.Build())));
    EXPECT_EQ(host.traces, std::vector<std::string>{"Error: Error #1023: Stack overflow occurred."});

    // Objects: a loop making arrays stops at the heap's limit.
    PlayerLimits fewObjects;
    // The limit has to leave room for whatever objects the player itself creates as well as for
    // the arrays of the loop.
    fewObjects.maxObjects = 400;
    auto heap = RunScript(
        [](vt::AbcWriter& w, vt::Code& c) {
            c.Label("top");
            // The array is popped at once, so the operand stack does not grow from pass to pass
            // and cannot be what ends the loop.
            c.Op(kNewArray).U30(0).Op(kPop);
            c.Jump(kJump, "top");
            // This follows an unconditional jump, so it would show only if execution ran on past
            // the loop instead of ending.
            Trace(w, c, Str("never"));
        },
        {}, fewObjects);
    EXPECT_TRUE(heap.empty());
}

TEST(Avm2Machine, DamagedBlocksRunNothing) {
    // A script that would trace, in a block whose one slot is numbered past its traits.
    vt::AbcWriter w;
    auto m = w.Method(0);
    vt::Code c;
    c.Op(kGetLocal0).Op(kPushScope);
    Trace(w, c, Str("ran"));
    c.Op(kReturnVoid);
    w.Body(m, c.Bytes());
    // The block has one trait, x, but gives it slot number 2. The movie itself must still load,
    // with the block's code left unrun.
    w.Script(m, {{w.PublicName("x"), 0, 2}});
    test::RecordingHost host;
    Player player(&host);
    ASSERT_TRUE(player.Load(vt::As3Movie(w.Build())));
    // A frame is advanced as well, so that code merely postponed past Load would be noticed too.
    player.Tick();
    EXPECT_TRUE(host.traces.empty());
}

TEST(Avm2Machine, LazyBlocksRunTheDocumentClassScript) {
    // Two scripts: the first defines the document class and traces; the last (the entry) traces too.
    // A lazy block runs only what the document class needs.
    vt::AbcWriter w;
    auto doc = w.QName(w.Public(), "Doc");
    auto sprite = w.QName(w.Namespace(0x16, "flash.display"), "Sprite");
    auto iinit = w.Method(0), cinit = w.Method(0), first = w.Method(0), last = w.Method(0);
    vt::Code ic;
    // The object is pushed once as a scope and once more as the receiver of the superclass
    // constructor; "constructed" is traced only after that call has returned.
    ic.Op(kGetLocal0).Op(kPushScope).Op(kGetLocal0).Op(kConstructSuper).U30(0);
    Trace(w, ic, Str("constructed"));
    ic.Op(kReturnVoid);
    w.Body(iinit, ic.Bytes());
    vt::Code cc;
    cc.Op(kReturnVoid);
    w.Body(cinit, cc.Bytes());
    vt::Code fc;
    // The scope object is the target for storing the finished class, and Sprite is the base that
    // newclass consumes. "first" is traced after the store, so it marks the point where Doc is
    // defined.
    fc.Op(kGetLocal0).Op(kPushScope).Op(kGetScopeObject).U8(0).Op(kGetLex).U30(sprite).Op(kNewClass).U30(0);
    fc.Op(kInitProperty).U30(doc);
    Trace(w, fc, Str("first"));
    fc.Op(kReturnVoid);
    w.Body(first, fc.Bytes());
    vt::Code lc;
    lc.Op(kGetLocal0).Op(kPushScope);
    Trace(w, lc, Str("last"));
    lc.Op(kReturnVoid);
    w.Body(last, lc.Bytes());
    w.Class(doc, sprite, 0, iinit, cinit);
    // The class trait ties the name Doc to the first script, so looking up the document class is
    // what leads to that script. The second script is added last, which makes it the entry.
    w.Script(first, {{doc, 4, 1, 0, 0, 0, 0}});
    w.Script(last);
    // With flags 0 the entry script runs at once, then the document class is sought, which runs
    // the first script, and then it is constructed. With flags 1 the block is lazy and "last" must
    // not appear, because Doc does not need that script.
    for (std::uint32_t flags : {0u, 1u}) {
        test::RecordingHost host;
        Player player(&host);
        ASSERT_TRUE(player.Load(vt::As3Movie(w.Build(), flags, "Doc")));
        if (flags)
            EXPECT_EQ(host.traces, (std::vector<std::string>{"first", "constructed"}));
        else
            EXPECT_EQ(host.traces, (std::vector<std::string>{"last", "first", "constructed"}));
    }
}

}  // namespace
}  // namespace vorlane::swf::avm2

namespace vorlane::swf::avm2 {
namespace {

// The script only sets up its scope and returns, so a trace seen here could come only from setting
// the variable or from the tick that follows.
TEST(Avm2Machine, TheHostsVariablesAreNotAnActionScript3MoviesToGive) {
    vt::AbcWriter w;
    auto m = w.Method(0);
    vt::Code c;
    c.Op(kGetLocal0).Op(kPushScope).Op(kReturnVoid);
    w.Body(m, c.Bytes());
    w.Script(m);
    test::RecordingHost host;
    Player player(&host);
    ASSERT_TRUE(player.Load(vt::As3Movie(w.Build())));
    player.SetVariable("a", "1");
    // The value just set must not be readable: the answer is an empty optional rather than "1" or
    // empty text.
    EXPECT_EQ(player.GetVariable("a"), std::nullopt);
    player.Tick();
    EXPECT_TRUE(host.traces.empty());
}

}  // namespace
}  // namespace vorlane::swf::avm2
