// ActionScript 1 and 2 values as the reference player computes them: tables of
// small scripts, each tracing one value, with the reference's answer, in the
// format version the behaviour belongs to.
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
// A whole value is pushed as an integer and any other as a double, so N(1) and N(2.5) exercise
// different push forms. The test n == static_cast<int>(n) needs an n within the range of int,
// because converting a larger one is undefined in C++. It also turns -0.0 into integer 0.
A N(double n) { return n == static_cast<int>(n) ? A().Push(V::Int(static_cast<int>(n))) : A().Push(V::Num(n)); }
// Keeps the value a double whatever it is. Use it where N will not do: for -0.0, whose sign an
// integer loses, and for numbers past the range of int such as 1e15 or 4294967297.0.
A D(double n) { return A().Push(V::Num(n)); }
A Undef() { return A().Push(V::Undefined()); }
A Null() { return A().Push(V::Null()); }
A Var(const std::string& name) { return A().Get(name); }
// The calling opcodes pop the count first and then the arguments from the first onward, so they
// are pushed last to first. For {a, b} the stack is b, a, 2 with the count on top. An empty list
// pushes only 0, which the calls still need.
A PushArgs(const std::vector<A>& args) {
    A a;
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Append(*it);
    return a.Push(V::Int(static_cast<int>(args.size())));
}
// Stack order from the bottom: arguments, their count, the object, the method name. The arguments'
// code therefore runs before the object's. An empty method name calls the object itself, which is
// how a constructor further down calls super.
A Call(const A& object, const std::string& method, const std::vector<A>& args = {}) {
    return PushArgs(args).Append(object).Push(V::Str(method)).CallMethod();
}
// The function is found by its name when the call runs, so the definition must already have run in
// the case's setup unless the name is a built-in.
A Fn(const std::string& name, const std::vector<A>& args = {}) { return PushArgs(args).Push(V::Str(name)).CallFunction(); }
A New(const std::string& name, const std::vector<A>& args = {}) { return PushArgs(args).Push(V::Str(name)).NewObject(); }
A Mem(const A& object, const std::string& name) { return A().Append(object).Push(V::Str(name)).GetMember(); }
// Each name goes below its value, and the number of pairs goes on top. The count comes from
// fields.size(), so it matches what was pushed as long as each value's code leaves exactly one
// item on the stack.
A ObjectOf(const std::vector<std::pair<std::string, A>>& fields) {
    A a;
    for (auto& [name, value] : fields) a.Push(V::Str(name)).Append(value);
    return a.Push(V::Int(static_cast<int>(fields.size()))).Op(0x43);
}
A ArrayOfText() { return A().Push(V::Str("a")).Push(V::Int(1)).Op(0x42); }  // ["a"]
// A function defined with an empty name is left on the stack instead of being stored in a
// variable. That makes this an expression, usable as a field of ObjectOf or as the value of
// SetVar.
A Fun(const std::vector<std::string>& params, const A& body) { return A().DefineFunction("", params, body); }
// The value's code becomes the body, so it is evaluated at each call and in that call's scope.
// Returns(Var("this")) gives the object of the call and not the one current at the definition.
A Returns(const A& value) { return Fun({}, A().Append(value).Return()); }
// Operand a is pushed first and b ends on top, so for a subtraction-like or ordering operator the
// result is a op b. The opcode is a parameter because several tests run the same operands through
// the older and the newer form of one operator and expect different answers.
A Binary(const A& a, const A& b, std::uint8_t op) { return A().Append(a).Append(b).Op(op); }

// ---- Statements ----

A SetVar(const std::string& name, const A& value) { return A().Push(V::Str(name)).Append(value).SetVariable(); }
// Like the other statements here it leaves nothing on the stack, so statements can be chained in
// any number before the value of a case is pushed.
A SetMem(const A& object, const std::string& name, const A& value) {
    return A().Append(object).Push(V::Str(name)).Append(value).SetMember();
}
// Runs an expression for its effect alone. Without the Pop its result would stay on the stack and
// lie there for the code that follows, even for the next script of the frame.
A Do(const A& expression) { return A().Append(expression).Pop(); }
// for (name in object) list += name + ",";  then list is traced.
A ForInNames(const A& object) {
    // The names are stacked above a null. Each turn compares a copy of the top with null, so the
    // name itself survives for the concatenation. The two swaps put "list" under its old text and
    // the name: with "c," so far and b next, "c," + "b" + "," is stored. The final Pop takes the
    // null, leaving the stack as it was.
    return SetVar("list", S(""))
        .Append(object)
        .Op(0x55)  // Enumerate2
        .Label("next")
        .Op(0x4C)  // the name, or the null that ends the names
        .Push(V::Null())
        .Equals2()
        .If("done")
        .Push(V::Str("list"))
        .Op(0x4D)  // list below the name
        .Append(Var("list"))
        .Op(0x4D)
        .Add2()
        .Push(V::Str(","))
        .Add2()
        .SetVariable()
        .Jump("next")
        .Label("done")
        .Pop();
}

// One row of a table. An empty setup, written {}, adds no code. The value's code must leave its
// result on top of the stack, since that is what gets traced, and expected is compared with the
// trace character by character.
struct Case {
    const char* name;
    A setup;
    A value;
    const char* expected;  // the reference's trace of the value
};

// Each case gets a movie and a player of its own, so variables, registers and changed prototypes
// do not pass from one row to the next. The version applies to the whole table, so behaviour that
// differs by format needs one call per format.
void RunCases(const std::vector<Case>& cases, int version) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (format " + std::to_string(version) + ")");
        vt::Movie m(20, 20, 12, version);
        // Setup, value and trace form one script in one frame, so the value sees the variables,
        // registers and stack that the setup left.
        m.Do(A().Append(c.setup).Append(c.value).Op(0x26)).ShowFrame();
        // The player is given the host's address, so the host is declared first and is destroyed
        // after the player.
        RecordingHost host;
        auto player = LoadPlayer(m, &host);
        // A failed ASSERT returns from RunCases, which skips the remaining rows of this table, but
        // the calling test still goes on to its next table. A wrong answer uses EXPECT and lets
        // the other rows run.
        ASSERT_TRUE(player);
        // Calling back() on an empty vector is undefined, so a script that traced nothing has to
        // stop here.
        ASSERT_FALSE(host.traces.empty());
        // The value is traced at the end of the script, so the last trace is the one to compare
        // even if the setup traced something itself.
        EXPECT_EQ(host.traces.back(), c.expected);
    }
}

TEST(SwfAvm1Values, FormatFourComparesWithNumbersAndReadsTheNumberATextBeginsWith) {
    // In this format the timeline's comparisons answer 1 or 0, and a text counts as the number it
    // begins with: "300" + "150a" is 300 + 150 = 450, while "0x96" begins with 0 and leaves 300.
    // The last two rows run the same opcodes inside a function, where they give a boolean and
    // Infinity. The rule thus depends on where the code runs as well as on the format.
    RunCases({
        {"equals gives 1", {}, Binary(N(1), N(1), 0x0E), "1"},
        {"equals gives 0", {}, Binary(N(1), N(2), 0x0E), "0"},
        {"less gives 1", {}, Binary(N(1), N(2), 0x0F), "1"},
        {"not gives 0", {}, A().Append(N(1)).Not(), "0"},
        {"and gives 1", {}, Binary(N(1), N(3), 0x10), "1"},
        {"string equals gives 1", {}, Binary(S("a"), S("a"), 0x13), "1"},
        {"text that is no number adds as 0", {}, Binary(S("ab"), S("cd"), 0x0A), "0"},
        {"the number a text begins with", {}, Binary(S("300"), S("150a"), 0x0A), "450"},
        {"no hexadecimal", {}, Binary(S("300"), S("0x96"), 0x0A), "300"},
        {"NaN is a name like any other", {}, Binary(N(0), Var("NaN"), 0x0E), "1"},
        {"the newer equals as well", {}, Binary(N(1), N(1), 0x49), "1"},
        {"division by zero", {}, Binary(N(4), N(0), 0x0D), "#ERROR#"},
        {"but a function's code compares with booleans", A().DefineFunction("f", {}, A().Append(Binary(N(1), N(1), 0x49)).Return()),
         Fn("f"), "true"},
        {"and divides by zero to infinity", A().DefineFunction("f", {}, A().Append(Binary(N(4), N(0), 0x0D)).Return()),
         Fn("f"), "Infinity"},
    }, 4);
}

TEST(SwfAvm1Values, TextReadAsANumberByFormat) {
    // Applies the conversion opcode directly, so no operator's own rules about mixed operands come
    // into play.
    auto ToNumber = [](const char* text) { return A().Append(S(text)).Op(0x4A); };
    // These rows hold in both formats tested below. Whitespace is skipped before the digits but
    // not accepted after them, and a text must be a number in full: "100a" is NaN here, though
    // format 4 would read 100 from it.
    const std::vector<Case> both = {
        {"decimal", {}, ToNumber("12.5"), "12.5"},
        {"exponent", {}, ToNumber("123e-1"), "12.3"},
        {"leading spaces", {}, ToNumber(" \t\r12"), "12"},
        {"trailing spaces", {}, ToNumber("  5  "), "NaN"},
        {"trailing letters", {}, ToNumber("100a"), "NaN"},
        {"empty", {}, ToNumber(""), "NaN"},
        {"only spaces", {}, ToNumber(" "), "NaN"},
        {"no infinity by name", {}, ToNumber("Infinity"), "NaN"},
        {"no inf", {}, ToNumber("-inf"), "NaN"},
    };
    RunCases(both, 5);
    RunCases(both, 7);
    // Before format 6 a leading zero has no meaning, so "010" is ten, and the x in "0x10" makes
    // the whole text NaN.
    RunCases({
        {"no hexadecimal before 6", {}, ToNumber("0x10"), "NaN"},
        {"no octal before 6", {}, ToNumber("010"), "10"},
    }, 5);
    // Prefixed numbers keep their low 32 bits as a signed integer: 0x1999999981ffffff leaves
    // 0x81ffffff, which is 2181038079 - 4294967296 = -2113929217. An octal's minus applies after
    // that wrap, so "-037777777777" is -(-1) = 1. A leading space or a non-octal character makes
    // the text decimal. The sum is 300 + 150 + 8 = 458.
    RunCases({
        {"hexadecimal", {}, ToNumber("0x1F"), "31"},
        {"hexadecimal's sign after the prefix", {}, ToNumber("0x-10"), "-16"},
        {"hexadecimal with a fraction", {}, ToNumber("0x10.5"), "NaN"},
        {"hexadecimal wraps to 32 bits", {}, ToNumber("0x1999999981ffffff"), "-2113929217"},
        {"octal", {}, ToNumber("010"), "8"},
        {"octal with a sign", {}, ToNumber("-010"), "-8"},
        {"octal wraps to 32 bits", {}, ToNumber("037777777777"), "-1"},
        {"octal negated after wrapping", {}, ToNumber("-037777777777"), "1"},
        {"a space before: decimal", {}, ToNumber(" 010"), "10"},
        {"not all octal digits: decimal", {}, ToNumber("010.5"), "10.5"},
        {"in a comparison", {}, Binary(S("0x10"), S("16"), 0x0E), "true"},
        {"two texts compare as texts", {}, Binary(S("0x10"), S("16"), 0x49), "false"},
        {"in a sum", {}, Binary(Binary(S("300"), S("0x96"), 0x0A), S("010"), 0x0A), "458"},
    }, 7);
}

TEST(SwfAvm1Values, NumbersWrittenWithFifteenDigitsAndTheReferencesExponents) {
    // D and not N, so that -0.0 and the values beyond int reach the conversion as doubles.
    auto Text = [](double n) { return A().Append(D(n)).Op(0x4B); };
    // Fifteen significant digits are kept and the exponent has no leading zero, so 1.5e-7 is not
    // written 1.5e-07 as C's printf would. MAX_VALUE is about 1.7976931348623157e308. Rounding it
    // to fifteen digits would give ...232e+308, which is past the largest double and would read
    // back as infinity, so the expected text ends in 231.
    RunCases({
        {"a whole number", {}, Text(123456789012345), "123456789012345"},
        {"1e15 takes an exponent", {}, Text(1e15), "1e+15"},
        {"a large number rounded to 15 digits", {}, Text(1234567890123456789.0), "1.23456789012346e+18"},
        {"a third", {}, Text(1.0 / 3), "0.333333333333333"},
        {"a millionth is written out", {}, Text(0.000001), "0.000001"},
        {"below that an exponent without padding", {}, Text(1.5e-7), "1.5e-7"},
        {"negative zero", {}, Text(-0.0), "0"},
        {"negative", {}, Text(-2.5), "-2.5"},
        {"the largest number reads back", {}, Mem(Var("Number"), "MAX_VALUE"), "1.79769313486231e+308"},
        {"the smallest", {}, Mem(Var("Number"), "MIN_VALUE"), "4.94065645841247e-324"},
        {"infinity", {}, Binary(N(1), N(0), 0x0D), "Infinity"},
        {"minus infinity", {}, Binary(N(-1), N(0), 0x0D), "-Infinity"},
    }, 8);
}

TEST(SwfAvm1Values, OperatorsOnMixedValues) {
    // Neither conversion yields a primitive: valueOf returns another object, and toString has an
    // empty body and so returns undefined. The two cases that use it show what is left then, NaN
    // beside a number and the type text beside a string.
    A valueOfObject = SetVar("o", ObjectOf({{"valueOf", Returns(ObjectOf({}))}, {"toString", Fun({}, A())}}));
    // Each valueOf adds its own letter to log before returning a number, so log records the order
    // in which an operator converts its operands. The cases drop the operator's result and read
    // log only afterwards.
    A order = SetVar("log", S(""))
                  .Append(SetVar("a", ObjectOf({{"valueOf", Fun({}, SetVar("log", Binary(Var("log"), S("a"), 0x47)).Append(N(1)).Return())}})))
                  .Append(SetVar("b", ObjectOf({{"valueOf", Fun({}, SetVar("log", Binary(Var("log"), S("b"), 0x47)).Append(N(2)).Return())}})));
    // Shifts work on 32 bits: -3 is 0xFFFFFFFD, and one unsigned step gives 0x7FFFFFFE =
    // 2147483646. A count of 32 acts as 0. A shift by 0 keeps the signed reading, so -1 stays -1
    // where standard ECMAScript gives 4294967295. The rows for NaN use both equality opcodes,
    // since only the newer one and the strict one hold NaN equal to itself.
    RunCases({
        {"NaN is strictly equal to itself", {}, Binary(Var("NaN"), Var("NaN"), 0x66), "true"},
        {"and equal", {}, Binary(Var("NaN"), Var("NaN"), 0x49), "true"},
        {"an object whose valueOf is NaN equals NaN", SetVar("n", ObjectOf({{"valueOf", Returns(Var("NaN"))}})),
         Binary(Var("n"), Var("NaN"), 0x49), "true"},
        {"but not by the older equals", {}, Binary(Var("NaN"), Var("NaN"), 0x0E), "false"},
        {"a text NaN is no number", {}, Binary(S("NaN"), Var("NaN"), 0x49), "false"},
        {"undefined equals null", {}, Binary(Undef(), Null(), 0x49), "true"},
        {"undefined is no number from 7", {}, Binary(Undef(), N(0), 0x0E), "false"},
        {"unsigned shift by 0 stays 32-bit signed", {}, Binary(N(-1), N(0), 0x65), "-1"},
        {"unsigned shift by 1", {}, Binary(N(-3), N(1), 0x65), "2147483646"},
        {"shift counts modulo 32", {}, Binary(N(3), N(32), 0x65), "3"},
        {"a clip adds as NaN", {}, Binary(Var("_root"), N(1), 0x47), "NaN"},
        {"but joins a string by its path", {}, Binary(S("at "), Var("_root"), 0x47), "at _level0"},
        {"valueOf giving an object: NaN", valueOfObject, Binary(Var("o"), N(1), 0x47), "NaN"},
        {"its toString giving nothing", valueOfObject, Binary(S("x"), Var("o"), 0x47), "x[type Object]"},
        {"an exception from valueOf reaches the catch",
         [] {
             // The throw happens inside a conversion that the addition started, not in a call the
             // script wrote. It has to leave valueOf and the operator before it can reach the
             // handler.
             A thrower = SetVar("o", ObjectOf({{"valueOf", Fun({}, A().Push(V::Str("from valueOf")).Op(0x2A))}}));
             // The assignment to r is completed only if the addition returns, so a throw leaves r
             // for the catch code to set.
             A body = SetVar("r", Binary(Var("o"), N(1), 0x47));
             // Try takes the catch code by address, so it needs a named object. The lambda
             // provides one in the middle of the table.
             A caught = SetVar("r", Binary(S("caught "), Var("e"), 0x47));
             return thrower.Try(body, "e", &caught, nullptr);
         }(),
         Var("r"), "caught from valueOf"},
        {"add converts the second operand first", order, A().Append(Binary(Var("a"), Var("b"), 0x47)).Pop().Append(Var("log")), "ba"},
        {"less converts the first first", order, A().Append(Binary(Var("a"), Var("b"), 0x48)).Pop().Append(Var("log")), "ab"},
        {"an object without a prototype traces as its type", SetVar("bare", ObjectOf({})).Append(SetMem(Var("bare"), "__proto__", Null())),
         Var("bare"), "[type Object]"},
        {"the global object is bare", {}, Var("_global"), "[type Object]"},
        {"and equals undefined, having no primitive", {}, Binary(Var("_global"), Undef(), 0x49), "true"},
    }, 7);
    // The counterpart of the format 7 row above: undefined converts to 0 as a number and to an
    // empty text when joined. Tracing it directly does not go through that conversion and still
    // writes the word.
    RunCases({
        {"undefined is 0 before 7", {}, Binary(Undef(), N(0), 0x0E), "true"},
        {"undefined converts to nothing", {}, Binary(S("<"), Undef(), 0x47), "<"},
        {"but traces by its name", {}, Undef(), "undefined"},
    }, 6);
}

TEST(SwfAvm1Values, GlobalConversionFunctions) {
    auto ParseInt = [](const char* text) { return Fn("parseInt", {S(text)}); };
    // The radix is code and not a C++ number, so a case can pass undefined or a fraction as well
    // as an integer.
    auto ParseIntIn = [](const char* text, A radix) { return Fn("parseInt", {S(text), radix}); };
    // Octal needs a leading zero and nothing but octal digits after it: "-0100" is -64, but
    // "-0100z" falls back to decimal and stops at the z, giving -100. The radix is truncated, so
    // 3.8 reads "11" in base 3 as 4. In base 36 x would be a digit, yet the 0x prefix is still
    // skipped: "100" is 36 * 36 = 1296. Escaping works on UTF-8 bytes, so one accented letter
    // becomes two escapes.
    RunCases({
        {"no argument", {}, Fn("parseInt"), "undefined"},
        {"hexadecimal", {}, ParseInt("0x123"), "291"},
        {"octal", {}, ParseInt("077"), "63"},
        {"octal with a sign", {}, ParseInt("-0100"), "-64"},
        {"not all octal: decimal", {}, ParseInt("-0100z"), "-100"},
        {"a space before: decimal", {}, ParseInt("  077"), "77"},
        {"hexadecimal's sign after the prefix", {}, ParseInt("0x-100"), "-256"},
        {"a sign before the prefix", {}, ParseInt("-0x100"), "NaN"},
        {"letters after the digits", {}, ParseInt("12aaa"), "12"},
        {"two signs", {}, ParseInt("++1"), "NaN"},
        {"radix 2", {}, ParseIntIn("100", N(2)), "4"},
        {"radix 36", {}, ParseIntIn("100", N(36)), "1296"},
        {"the prefix passed over in radix 36", {}, ParseIntIn("0x100", N(36)), "1296"},
        {"a fractional radix", {}, ParseIntIn("11", D(3.8)), "4"},
        {"radix 1", {}, ParseIntIn("100", N(1)), "NaN"},
        {"radix 37", {}, ParseIntIn("100", N(37)), "NaN"},
        {"radix undefined", {}, ParseIntIn("100", Undef()), "NaN"},
        {"more digits than a double holds", {}, ParseInt(("1" + std::string(400, '0')).c_str()), "Infinity"},
        {"parseFloat of a prefix", {}, Fn("parseFloat", {S(" 1.5e3xyz")}), "1500"},
        {"parseFloat of none", {}, Fn("parseFloat", {S("x1")}), "NaN"},
        {"isNaN with no argument", {}, Fn("isNaN"), "true"},
        {"isFinite with no argument", {}, Fn("isFinite"), "false"},
        {"Boolean with no argument", {}, Fn("Boolean"), "undefined"},
        {"Number with no argument", {}, Fn("Number"), "0"},
        {"escape keeps only letters and digits", {}, Fn("escape", {S("a-b_c.d@e*f/g h\xC3\xA9")}),
         "a%2Db%5Fc%2Ed%40e%2Af%2Fg%20h%C3%A9"},
        {"unescape", {}, Fn("unescape", {S("a%2Db%20c")}), "a-b c"},
    }, 8);
}

TEST(SwfAvm1Values, NumberToStringInARadix) {
    auto In = [](A n, A radix) { return Call(n, "toString", {radix}); };
    // The number is truncated toward zero before its digits are taken, so -123.9 in base 16 is
    // -7b. For 4123 in base 36 the digits are 3 * 1296 + 6 * 36 + 19, and 19 is written j. Base 10
    // and a radix outside the valid range skip that path and write the number as usual, with its
    // fraction.
    RunCases({
        {"base 36", {}, In(N(4123), N(36)), "36j"},
        {"base 2", {}, In(N(4123), N(2)), "1000000011011"},
        {"negative", {}, In(N(-255), N(16)), "-ff"},
        {"the fraction dropped", {}, In(D(-123.9), N(16)), "-7b"},
        {"base 10 as the number reads", {}, In(D(-123.1), N(10)), "-123.1"},
        {"a radix out of range", {}, In(N(4123), N(37)), "4123"},
        {"radix 0", {}, In(D(2.5), N(0)), "2.5"},
        {"NaN in base 2, as the reference writes it", {}, In(Var("NaN"), N(2)), "-/0000000000000000000000000000000"},
    }, 8);
}

TEST(SwfAvm1Values, StringMethodsCountUtf16Units) {
    // The character takes two UTF-16 units, so the length is 3 + 2 + 3 = 8, the pair sits at 3 and
    // 4, and the second word starts at 5. The literal is split before the second foo because a
    // hexadecimal escape would otherwise take the f as one more digit.
    A s = S("foo\xF0\x9F\x98\x8B" "foo");  // a character past U+FFFF between two words
    // A negative substr count has the length added: for 11 characters, -4 becomes 7, and 7 units
    // from 3 are "lo worl". With -3 the count is 8, which from 3 reaches the very end, and the
    // answer is empty. Index 4294967297 wraps to 1. In fromCharCode 65616 - 65536 = 80 is P, and
    // the 0 ends the text before 82. U+FF61 is not below U+10002, because the latter's first unit
    // is 0xD800.
    RunCases({
        {"length", {}, Mem(s, "length"), "8"},
        {"charCodeAt of a surrogate", {}, Call(s, "charCodeAt", {N(3)}), "55357"},
        {"charAt after the pair", {}, Call(s, "charAt", {N(5)}), "f"},
        {"indices wrap at 32 bits", {}, Call(s, "charAt", {D(4294967297.0)}), "o"},
        {"substr keeps the pair", {}, Call(s, "substr", {N(3), N(2)}), "\xF0\x9F\x98\x8B"},
        {"substr's negative count", {}, Call(S("hello world"), "substr", {N(3), N(-4)}), "lo worl"},
        {"substr's negative count to the end", {}, Call(S("hello world"), "substr", {N(3), N(-3)}), ""},
        {"substr without arguments", {}, Call(s, "substr"), "undefined"},
        {"indexOf past the end", {}, Call(s, "indexOf", {S(""), N(100)}), "-1"},
        {"split with a limit", {}, Mem(Call(S("a,b,c"), "split", {S(","), N(2)}), "length"), "2"},
        {"split with a limit of 0", {}, Mem(Call(S("a,b,c"), "split", {S(","), N(0)}), "length"), "0"},
        {"split without a separator ignores the limit", {}, Mem(Call(S("a,b,c"), "split", {Undef(), N(0)}), "length"), "1"},
        {"texts compare by UTF-16 units", {}, Binary(S("\xEF\xBD\xA1"), S("\xF0\x90\x80\x82"), 0x48), "false"},
        {"half a pair written alone reads as U+FFFD", {}, Binary(S("\xEF\xBD\xA1"), S("\xED\xA0\x80"), 0x48), "true"},
        {"fromCharCode wraps and stops at 0", {}, Call(Var("String"), "fromCharCode", {N(65616), N(0), N(82)}), "P"},
    }, 8);
    // Each accented letter is two UTF-8 bytes here, so the length is 2 + 1 + 2 = 5. Counted in
    // units, as in later formats, it would be 3.
    RunCases({
        {"bytes before 6", {}, Mem(S("\xC3\xA9t\xC3\xA9"), "length"), "5"},
    }, 5);
}

TEST(SwfAvm1Values, CaseChangesOneUnitToOneByThePlayersTable) {
    // One unit maps to exactly one unit, so a change of case cannot alter the length. That is why
    // sharp s stays as it is and does not become SS, and why both halves of a surrogate pair pass
    // through untouched. Full Unicode case mapping from a library would break several of these
    // rows.
    RunCases({
        {"Latin-1 and Latin Extended-A up", {}, Call(S("\xC3\xA9\xC3\xBF\xC4\x81\xC5\xBF"), "toUpperCase"),  // éÿāſ
         "\xC3\x89\xC5\xB8\xC4\x80S"},
        {"dotted capital I down to a plain i", {}, Call(S("\xC4\xB0"), "toLowerCase"), "i"},
        {"sharp s keeps its length", {}, Call(S("stra\xC3\x9F" "e"), "toUpperCase"), "STRA\xC3\x9F" "E"},
        {"iota subscript to its title form", {}, Call(S("\xE1\xBE\x80"), "toUpperCase"), "\xE1\xBE\x88"},
        {"Greek, Cyrillic and Armenian", {}, Call(S("\xCE\xB1\xD0\xB6\xD5\xA1"), "toUpperCase"), "\xCE\x91\xD0\x96\xD4\xB1"},
        {"Georgian capitals to the everyday letters", {}, Call(S("\xE1\x82\xA0"), "toLowerCase"), "\xE1\x83\x90"},
        {"final sigma pairs with the unit below capital sigma", {}, Call(S("\xCF\x82"), "toUpperCase"), "\xCE\xA2"},
        {"letters newer than the table stay", {}, Call(S("\xC6\x80"), "toUpperCase"), "\xC6\x80"},
        {"a character past U+FFFF stays", {}, Call(S("a\xF0\x9F\x98\x8B"), "toUpperCase"), "A\xF0\x9F\x98\x8B"},
    }, 8);
    RunCases({
        {"bytes before 6 change in ASCII only", {}, Mem(Call(S("\xC3\xA9t"), "toUpperCase"), "length"), "3"},
    }, 5);
}

TEST(SwfAvm1Values, PropertyFlagsAndEnumerationOrder) {
    // The members are set one at a time so that their age is certain: a, then b, then c. Append
    // changes the builder it is called on, so the cases chain onto a copy, A(flagged), and keep
    // this one usable for the rows after them.
    A flagged = [] {
        A a = SetVar("o", ObjectOf({}));
        a.Append(SetMem(Var("o"), "a", N(1))).Append(SetMem(Var("o"), "b", N(2))).Append(SetMem(Var("o"), "c", N(3)));
        return a;
    }();
    // Names are a comma-separated list, and the bits in set are turned on and those in clear
    // turned off. The target is always the variable o, so the setup must have created it. Do drops
    // the call's result.
    auto Flags = [](const char* names, int set, int clear = 0) {
        return Do(Fn("ASSetPropFlags", {Var("o"), S(names), N(set), N(clear)}));
    };
    // The rows show the effect of each bit: 1 hides a property from enumeration, 2 keeps it from
    // deletion, 4 makes it read-only, and 0x1000 makes it unreadable in this format. A null in
    // place of the names applies the bits to all properties. In the isPropertyEnumerable row true
    // adds as 1 and false as 0, so the sum 1 means that exactly one of the two is enumerable.
    RunCases({
        {"the newest first", A(flagged).Append(ForInNames(Var("o"))), Var("list"), "c,b,a,"},
        {"a value set again keeps its place", A(flagged).Append(SetMem(Var("o"), "a", N(9))).Append(ForInNames(Var("o"))),
         Var("list"), "c,b,a,"},
        {"not enumerated", A(flagged).Append(Flags("b", 1)).Append(ForInNames(Var("o"))), Var("list"), "c,a,"},
        {"a list of names", A(flagged).Append(Flags("a,c", 1)).Append(ForInNames(Var("o"))), Var("list"), "b,"},
        {"every property", A(flagged).Append(Do(Fn("ASSetPropFlags", {Var("o"), Null(), N(1)}))).Append(ForInNames(Var("o"))),
         Var("list"), ""},
        {"flags cleared", A(flagged).Append(Flags("b", 1)).Append(Flags("b", 0, 1)).Append(ForInNames(Var("o"))), Var("list"),
         "c,b,a,"},
        {"read-only", A(flagged).Append(Flags("a", 4)).Append(SetMem(Var("o"), "a", N(5))), Mem(Var("o"), "a"), "1"},
        {"undeletable", A(flagged).Append(Flags("a", 2)), A().Append(Var("o")).Push(V::Str("a")).Op(0x3A), "false"},
        {"deletable", flagged, A().Append(Var("o")).Push(V::Str("a")).Op(0x3A), "true"},
        {"hidden from 5 by 0x80, shown in 8", A(flagged).Append(Flags("a", 0x80)), Mem(Var("o"), "a"), "1"},
        {"hidden from 7 by 0x1000", A(flagged).Append(Flags("a", 0x1000)), Mem(Var("o"), "a"), "undefined"},
        {"isPropertyEnumerable", A(flagged).Append(Flags("b", 1)),
         Binary(Call(Var("o"), "isPropertyEnumerable", {S("a")}), Call(Var("o"), "isPropertyEnumerable", {S("b")}), 0x47),
         "1"},
        {"isPrototypeOf", SetVar("p", ObjectOf({})).Append(SetVar("q", ObjectOf({}))).Append(SetMem(Var("q"), "__proto__", Var("p"))),
         Call(Var("p"), "isPrototypeOf", {Var("q")}), "true"},
    }, 7);
    // The same flag leaves the property readable in the format 7 table above, so the bit hides it
    // according to the movie's format.
    RunCases({
        {"hidden from 5 by 0x80", A(flagged).Append(Flags("a", 0x80)), Mem(Var("o"), "a"), "undefined"},
    }, 5);
}

TEST(SwfAvm1Values, ObjectWrapsAPrimitiveAndAFunctionsRegistersPastItsCountAreItsCallers) {
    // Storing to a register leaves the value on the stack as well, so the Pop is what makes this a
    // statement.
    auto Store = [](int reg, const A& value) { return A().Append(value).Raw(0x87, {static_cast<std::uint8_t>(reg)}).Pop(); };
    auto Reg = [](int reg) { return A().Push(V::Register(reg)); };
    // function f() with two registers of its own: r1 its own, r3 the caller's.
    A f = A().DefineFunction2("f", 2, 0, {}, Store(1, N(5)).Append(Store(3, N(9))).Append(Reg(3)).Return());
    // Registers 1 and 3 get known values before the call. The function then writes 5 to register 1
    // and 9 to register 3, and reading both afterwards tells which writes reached the caller: 1 is
    // still 1, while 3 has become 9.
    A caller = A(f).Append(Store(1, N(1))).Append(Store(3, N(3)));
    // The first row joins the type name of Object(5) with the object itself. "object5" shows in
    // one trace that the result is an object and that its primitive value is still 5.
    RunCases({
        {"Object(5) is a Number", {}, A().Append(Fn("Object", {N(5)})).Op(0x44).Append(Fn("Object", {N(5)})).Add2(), "object5"},
        {"new Object('hello')", {}, Call(New("Object", {S("hello")}), "toUpperCase"), "HELLO"},
        {"new Object(true)", {}, Call(New("Object", {A().Push(V::Bool(true))}), "toString"), "true"},
        {"new Object(null) is a plain object", {}, New("Object", {Null()}), "[object Object]"},
        {"the caller's register read and written", caller, Fn("f"), "9"},
        {"the caller's register after the call", A(caller).Append(Do(Fn("f"))), Reg(3), "9"},
        {"the function's own register stays its own", A(caller).Append(Do(Fn("f"))), Reg(1), "1"},
    }, 8);
}

TEST(SwfAvm1Values, ThisAndLocalsInCalls) {
    A returnsThis = SetVar("f", Returns(Var("this")));
    // The comparison is made inside the function and is strict. Tracing this would not be enough,
    // since the global object traces as "[type Object]", as does any object without a prototype.
    A isGlobal = SetVar("g", Returns(Binary(Var("this"), Var("_global"), 0x66)));
    // function t(o) { with (o) { var baz = 4; } return o.baz + "," + baz; }
    A withLocal = A().DefineFunction(
        "t", {"o"},
        A().Append(Var("o"))
            .With(A().Push(V::Str("baz")).Push(V::Int(4)).Op(0x3C))
            .Append(Mem(Var("o"), "baz"))
            .Push(V::Str(","))
            .Add2()
            .Append(Var("baz"))
            .Add2()
            .Return());
    // A var inside a with-block in a function goes to the function's locals and not to the object,
    // hence "undefined,4". Outside functions a path in the name is followed, so /:abc lands on
    // _root. Inside one the whole text "_root.v" is only the name of a local, which is gone after
    // the call, and _root.v stays undefined.
    RunCases({
        {"a function called by name: the clip", returnsThis, Fn("f"), "_level0"},
        {"call with null: the global object", isGlobal, Call(Var("g"), "call", {Null()}), "true"},
        {"apply with undefined: the global object", isGlobal, Call(Var("g"), "apply", {Undef()}), "true"},
        {"call with an object", returnsThis, Mem(Call(Var("f"), "call", {ObjectOf({{"k", N(3)}})}), "k"), "3"},
        {"var in a with-block is the function's", withLocal, Fn("t", {ObjectOf({})}), "undefined,4"},
        {"var with a path sets the variable there", A().Push(V::Str("/:abc")).Push(V::Str("ABC")).Op(0x3C),
         Mem(Var("_root"), "abc"), "ABC"},
        {"but in a function the name is a local's",
         A().DefineFunction("g", {}, A().Push(V::Str("_root.v")).Push(V::Str("1")).Op(0x3C)).Append(Do(Fn("g"))),
         Mem(Var("_root"), "v"), "undefined"},
    }, 8);
}

TEST(SwfAvm1Values, DeletePathsAndWhatStays) {
    A o = SetVar("o", ObjectOf({{"a", N(1)}, {"c", ObjectOf({{"f", N(2)}})}}));
    // This opcode gets only a text and finds the owner by following the path. The other one used
    // in this test, 0x3A, takes the object and the member name as separate items on the stack.
    auto Delete2 = [](const char* path) { return A().Push(V::Str(path)).Op(0x3B); };
    // The answer says whether something was removed, so a missing name gives false. The second row
    // reads the member afterwards, because an answer of true alone would not prove that it is
    // gone.
    RunCases({
        {"a dotted path", o, Delete2("o.a"), "true"},
        {"and the member is gone", A(o).Append(Do(Delete2("o.a"))), Mem(Var("o"), "a"), "undefined"},
        {"colons and dots", o, Delete2("o:c.f"), "true"},
        {"a name not there", o, Delete2("o.zz"), "false"},
        {"a function's prototype stays", A().DefineFunction("F", {}, A()),
         A().Append(Var("F")).Push(V::Str("prototype")).Op(0x3A), "false"},
        {"nothing from a primitive", {}, A().Push(V::Str("text")).Push(V::Str("length")).Op(0x3A), "false"},
    }, 8);
}

TEST(SwfAvm1Values, NewGivesTheObjectItsConstructorByFormat) {
    // The constructor sets one visible member, x. It gives the enumeration row something to list,
    // so that "x," shows the two constructor links exist without being enumerated.
    A made = A().DefineFunction("F", {}, SetMem(Var("this"), "x", N(1))).Append(SetVar("o", New("F")));
    const char* own = "hasOwnProperty";
    RunCases({
        {"constructor its own before 7", made, Call(Var("o"), own, {S("constructor")}), "true"},
        {"a built-in's too", {}, Call(New("Object"), own, {S("constructor")}), "true"},
        {"and __constructor__", made, A().Append(Mem(Var("o"), "__constructor__")).Append(Var("F")).Op(0x66), "true"},
        {"neither enumerated", A(made).Append(ForInNames(Var("o"))), Var("list"), "x,"},
    }, 6);
    // Compare with the format 6 table: constructor is no longer the object's own, but reading it
    // still gives F because the lookup goes on to the prototype. Code that tests for an own
    // constructor therefore behaves differently in the two formats.
    RunCases({
        {"from 7 the prototype's", made, Call(Var("o"), own, {S("constructor")}), "false"},
        {"which names the class", made, A().Append(Mem(Var("o"), "constructor")).Append(Var("F")).Op(0x66), "true"},
        {"__constructor__ still its own", made, Call(Var("o"), own, {S("__constructor__")}), "true"},
    }, 7);
}

TEST(SwfAvm1Values, ObjectLiterals) {
    // The oversized count must not be cut to 32 bits: 4294967297 would become 1, and that single
    // pair would take b and c and leave a on top. Tracing c after the new object is popped shows
    // that none of the three texts was consumed.
    RunCases({
        {"__proto__ in a literal is the prototype", SetVar("a", ObjectOf({{"name", S("foo")}})),
         Mem(ObjectOf({{"__proto__", Var("a")}}), "name"), "foo"},
        {"and no property of its own", SetVar("a", ObjectOf({})),
         Call(ObjectOf({{"__proto__", Var("a")}}), "hasOwnProperty", {S("__proto__")}), "false"},
        {"more pairs than the stack holds take nothing", {},
         A().Push({V::Str("a"), V::Str("b"), V::Str("c"), V::Num(4294967297.0)}).Op(0x43).Pop(), "c"},
    }, 8);
}

TEST(SwfAvm1Values, AddPropertyGettersAndSetters) {
    // The getter returns 10 whatever is stored, so a 10 in a result can only have come through it.
    // In the array case the real length would be 2.
    A ten = SetVar("ten", Returns(N(10)));
    // Leaving out the setter and passing null are different: the first is refused with false, the
    // second makes a read-only property. Such a property otherwise follows the ordinary rules for
    // enumeration, deletion and flags.
    RunCases({
        {"no setter at all: refused", A(ten).Append(SetVar("o", ObjectOf({}))), Call(Var("o"), "addProperty", {S("p"), Var("ten")}), "false"},
        {"a null setter: read-only", A(ten).Append(SetVar("o", ObjectOf({}))), Call(Var("o"), "addProperty", {S("p"), Var("ten"), Null()}), "true"},
        {"enumerated with the properties, newest first", A(ten).Append(SetVar("o", ObjectOf({}))).Append(SetMem(Var("o"), "a", N(1)))
             .Append(Do(Call(Var("o"), "addProperty", {S("v"), Var("ten"), Null()}))).Append(ForInNames(Var("o"))),
         Var("list"), "v,a,"},
        {"deleted", A(ten).Append(SetVar("o", ObjectOf({}))).Append(Do(Call(Var("o"), "addProperty", {S("v"), Var("ten"), Null()})))
             .Append(Do(A().Append(Var("o")).Push(V::Str("v")).Op(0x3A))),
         Mem(Var("o"), "v"), "undefined"},
        {"undeletable by its flags", A(ten).Append(SetVar("o", ObjectOf({}))).Append(Do(Call(Var("o"), "addProperty", {S("v"), Var("ten"), Null()})))
             .Append(Do(Fn("ASSetPropFlags", {Var("o"), S("v"), N(2)}))).Append(Do(A().Append(Var("o")).Push(V::Str("v")).Op(0x3A))),
         Mem(Var("o"), "v"), "10"},
        {"an array's length taken by a getter", A(ten).Append(SetVar("a", New("Array", {N(1), N(2)}))).Append(
             Do(Call(Var("a"), "addProperty", {S("length"), Var("ten"), Null()}))),
         Mem(Var("a"), "length"), "10"},
    }, 8);
}

TEST(SwfAvm1Values, WatchedProperties) {
    // function w(name, old, now, data) { return name + ":" + old + ">" + now + "/" + data; }
    A w = A().DefineFunction("w", {"name", "old", "now", "data"},
                             A().Append(Var("name")).Push(V::Str(":")).Add2().Append(Var("old")).Add2().Push(V::Str(">")).Add2()
                                 .Append(Var("now")).Add2().Push(V::Str("/")).Add2().Append(Var("data")).Add2().Return());
    // The property has the value 1 before the watch is set, so the watcher has an old value to
    // report. Assigning 2 calls w("p", 1, 2, "d"), and its returned text is stored in place of the
    // 2.
    A watched = A(w).Append(SetVar("o", ObjectOf({{"p", N(1)}}))).Append(Do(Call(Var("o"), "watch", {S("p"), Var("w"), S("d")})));
    // function again(name, old, now) { heard++; if (now < 5) o.p = now + 1; return now; }: it sets what it watches.
    A again = A().DefineFunction("again", {"name", "old", "now"},
                                 SetVar("heard", Binary(Var("heard"), N(1), 0x47))
                                     .Append(Binary(Var("now"), N(5), 0x48))
                                     .Not()
                                     .If("enough")
                                     .Append(SetMem(Var("o"), "p", Binary(Var("now"), N(1), 0x47)))
                                     .Label("enough")
                                     .Append(Var("now"))
                                     .Return());
    // The counter and the watch must be in place before the last step, since that assignment of 0
    // starts the chain. Each call may assign now + 1 to the same property and afterwards returns
    // its own now, so the outermost call stores last and p ends as 0.
    A recursive = A(again).Append(SetVar("heard", N(0))).Append(SetVar("o", ObjectOf({})))
                      .Append(Do(Call(Var("o"), "watch", {S("p"), Var("again")}))).Append(SetMem(Var("o"), "p", N(0)));
    RunCases({
        {"watch answers", A(w).Append(SetVar("o", ObjectOf({}))), Call(Var("o"), "watch", {S("p"), Var("w")}), "true"},
        {"not without a function", SetVar("o", ObjectOf({})), Call(Var("o"), "watch", {S("p"), N(3)}), "false"},
        {"the watcher's answer is stored", A(watched).Append(SetMem(Var("o"), "p", N(2))), Mem(Var("o"), "p"), "p:1>2/d"},
        {"unwatch", A(watched).Append(Do(Call(Var("o"), "unwatch", {S("p")}))).Append(SetMem(Var("o"), "p", N(2))),
         Mem(Var("o"), "p"), "2"},
        {"unwatch of nothing watched", SetVar("o", ObjectOf({})), Call(Var("o"), "unwatch", {S("p")}), "false"},
    }, 7);
    // The watcher runs for 0, 1, 2, 3, 4 and 5, and the call for 5 assigns nothing more. That
    // makes heard 6, and the outermost answer leaves p at 0. The two are joined as text, giving
    // "60".
    RunCases({{"from 7 a watcher hears its own assignments", recursive, Binary(Var("heard"), Mem(Var("o"), "p"), 0x21), "60"}}, 7);
    // The nested assignment of 1 is stored without calling the watcher, so heard is 1. The outer
    // call then returns 0 and overwrites that 1, giving "10".
    RunCases({{"before 7 not while it runs", recursive, Binary(Var("heard"), Mem(Var("o"), "p"), 0x21), "10"}}, 6);
}

TEST(SwfAvm1Values, ArrayHoles) {
    // Setting index 4 of a one-element array raises the length to 5 and leaves slots 1 to 3 as
    // holes, which have no value of their own.
    A sparse = SetVar("a", ArrayOfText()).Append(SetMem(Var("a"), "4", S("e")));
    // A hole and a slot holding undefined both read as undefined, so hasOwnProperty and the
    // enumeration are what tell them apart. Index 2 is the middle of five and reverse leaves it in
    // place, so its becoming an own property shows that reversing fills holes as well as moving
    // values.
    RunCases({
        {"holes read as undefined", sparse, Var("a"), "a,undefined,undefined,undefined,e"},
        {"but are not visited", A(sparse).Append(ForInNames(Var("a"))), Var("list"), "4,0,"},
        {"nor own", sparse, Call(Var("a"), "hasOwnProperty", {N(2)}), "false"},
        {"a slot set to undefined is", A(sparse).Append(SetMem(Var("a"), "2", Undef())), Call(Var("a"), "hasOwnProperty", {N(2)}), "true"},
        {"new Array(n) holds only holes", SetVar("a", New("Array", {N(3)})).Append(ForInNames(Var("a"))), Var("list"), ""},
        {"a longer length adds holes", SetVar("a", New("Array", {})).Append(SetMem(Var("a"), "length", N(2))),
         Call(Var("a"), "hasOwnProperty", {N(1)}), "false"},
        {"reverse fills them", A(sparse).Append(Do(Call(Var("a"), "reverse"))), Call(Var("a"), "hasOwnProperty", {N(2)}), "true"},
    }, 7);
}

TEST(SwfAvm1Values, TheFlashPackageFromFormatEight) {
    // The type name is traced and not the object, because the type of an absent variable is simply
    // "undefined" and both formats can be compared in the same way.
    RunCases({{"there", {}, A().Append(Var("flash")).Op(0x44), "object"}}, 8);
    RunCases({{"not yet", {}, A().Append(Var("flash")).Op(0x44), "undefined"}}, 7);
}

TEST(SwfAvm1Values, AsBroadcasterInitializesAnObject) {
    // o = {}; AsBroadcaster.initialize(o); o.addListener(l); o.broadcastMessage("hear", 5): l.hear(5) sets heard.
    A setup = SetVar("o", ObjectOf({}))
                  .Append(Do(Call(Var("AsBroadcaster"), "initialize", {Var("o")})))
                  .Append(SetVar("l", ObjectOf({{"hear", Fun({"v"}, SetVar("heard", Var("v")))}})))
                  .Append(Do(Call(Var("o"), "addListener", {Var("l")})))
                  .Append(Do(Call(Var("o"), "broadcastMessage", {S("hear"), N(5)})));
    // The setup runs in a fixed order: initialize gives o its methods, the listener is added, and
    // only then is the message sent. The listeners array can be read by name although the
    // enumeration of o lists nothing, so what initialize adds is hidden but present.
    RunCases({
        {"a function", {}, A().Append(Var("AsBroadcaster")).Op(0x44), "function"},
        {"its listeners hear the message", setup, Var("heard"), "5"},
        {"one listener listed", setup, Mem(Mem(Var("o"), "_listeners"), "length"), "1"},
        {"nothing enumerated", A(setup).Append(ForInNames(Var("o"))), Var("list"), ""},
        {"SharedObject is a function too", {}, A().Append(Var("SharedObject")).Op(0x44), "function"},
        {"whose getLocal still works", {}, A().Append(Mem(Call(Var("SharedObject"), "getLocal", {S("so")}), "data")).Op(0x44), "object"},
    }, 7);
}

TEST(SwfAvm1Values, WhatAScriptLeavesOnTheStackTheNextFinds) {
    // RunCases builds a single script, so this test makes its own movie with two in one frame. The
    // first only pushes a value and the second only traces, twice.
    vt::Movie m(20, 20, 12, 8);
    m.Do(A().Push(V::Str("left by the first"))).Do(A().Op(0x26).Op(0x26)).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // The whole list is compared and not just the last trace. The first trace takes the value left
    // by the other script, and the second finds the stack empty and gets undefined without
    // stopping the script.
    EXPECT_EQ(host.traces, (std::vector<std::string>{"left by the first", "undefined"}));
}

TEST(SwfAvm1Values, ErrorsCarryTheirMessage) {
    // The body only passes its argument to super, called by way of the empty method name. The link
    // to Error is made after the function is defined and before any case creates an object, since
    // the objects take their prototype chain from it.
    A sub = A().DefineFunction("MyError", {"m"}, Do(Call(Var("super"), "", {Var("m")})))
                .Append(Var("MyError")).Append(Var("Error")).Op(0x69);  // MyError extends Error
    // In the last row the catch code is a static object because the lambda returns its address; an
    // ordinary local would be destroyed before Try could read it. The row reads message from the
    // caught value, which shows that the object itself arrives and not just its text.
    RunCases({
        {"a message", {}, Mem(New("Error", {S("bad")}), "message"), "bad"},
        {"its text is the message", {}, New("Error", {S("bad")}), "bad"},
        {"the default message", {}, New("Error"), "Error"},
        {"its name", {}, Mem(New("Error"), "name"), "Error"},
        {"a class of its own takes the message through super", sub, New("MyError", {S("mine")}), "mine"},
        {"and is an Error", sub, A().Append(New("MyError", {S("mine")})).Append(Var("Error")).Op(0x54), "true"},
        {"thrown and caught", A().Try(A().Append(New("Error", {S("thrown")})).Op(0x2A), "e",
                                      [] { static A c = SetVar("r", Mem(Var("e"), "message")); return &c; }(), nullptr),
         Var("r"), "thrown"},
    }, 7);
}

TEST(SwfAvm1Values, XmlWritesItselfAndKnowsItsNames) {
    A doc = SetVar("x", New("XML", {S("<a:b xmlns:a='urn:a'><c/><d/></a:b>")}));
    // This is code and not a node: it looks up x.firstChild afresh wherever it is used. After
    // parseXML it would find the new document's element, so a case that needs the earlier node
    // saves it in a variable first.
    A first = Mem(Var("x"), "firstChild");
    // Output is normalized: attribute values get double quotes and an empty element is written
    // with a space before the slash. Inserting or appending a node that is already a child changes
    // nothing, not even the order. The childNodes array saved in kids is updated when the node
    // changes, which drops what a script pushed by hand. In the empty prefix row the "[" makes an
    // empty text distinguishable from undefined or null.
    RunCases({
        {"written out", doc, Var("x"), "<a:b xmlns:a=\"urn:a\"><c /><d /></a:b>"},
        {"children joined through their toString", doc, Mem(first, "childNodes"), "<c />,<d />"},
        {"prefix", doc, Mem(first, "prefix"), "a"},
        {"localName", doc, Mem(first, "localName"), "b"},
        {"namespaceURI", doc, Mem(first, "namespaceURI"), "urn:a"},
        {"the namespace of a prefix from a child", doc, Call(Mem(first, "firstChild"), "getNamespaceForPrefix", {S("a")}), "urn:a"},
        {"the prefix of a namespace", doc, Call(first, "getPrefixForNamespace", {S("urn:a")}), "a"},
        {"any name beginning xmlns declares the default", SetVar("y", New("XML", {S("<n xmlnsq='urn:q'/>")})),
         Mem(Mem(Var("y"), "firstChild"), "namespaceURI"), "urn:q"},
        {"the first declaration of a prefix counts", SetVar("y", New("XML", {S("<n xmlns='urn:1' xmlns:='urn:2'/>")})),
         Mem(Mem(Var("y"), "firstChild"), "namespaceURI"), "urn:1"},
        {"the default's prefix is empty", SetVar("y", New("XML", {S("<n xmlns='urn:1'/>")})),
         Binary(S("["), Call(Mem(Var("y"), "firstChild"), "getPrefixForNamespace", {S("urn:1")}), 0x47), "["},
        {"a text node has no prefix", SetVar("t", New("XMLNode", {N(3), S("hi")})), Mem(Var("t"), "prefix"), "null"},
        {"insertBefore", A(doc).Append(Do(Call(first, "insertBefore", {Call(Var("x"), "createElement", {S("e")}), Mem(first, "firstChild")}))),
         first, "<a:b xmlns:a=\"urn:a\"><e /><c /><d /></a:b>"},
        {"insertBefore of a child it has already leaves it in place",
         A(doc).Append(Do(Call(first, "insertBefore", {Mem(first, "lastChild"), Mem(first, "firstChild")}))), first,
         "<a:b xmlns:a=\"urn:a\"><c /><d /></a:b>"},
        {"appending a child it has already leaves it in place", A(doc).Append(Do(Call(first, "appendChild", {Mem(first, "firstChild")}))),
         first, "<a:b xmlns:a=\"urn:a\"><c /><d /></a:b>"},
        {"parsing again leaves the old nodes without a parent",
         A(doc).Append(SetVar("old", first)).Append(Do(Call(Var("x"), "parseXML", {S("<e/>")}))), Mem(Var("old"), "parentNode"), "null"},
        {"idMap lists the elements with an id", SetVar("x", New("XML", {S("<a id='one'><b id='two'/></a>")})),
         Mem(Mem(Mem(Var("x"), "idMap"), "two"), "nodeName"), "b"},
        {"and keeps them when parsing again",
         SetVar("x", New("XML", {S("<a id='one'/>")})).Append(Do(Call(Var("x"), "parseXML", {S("<c id='three'/>")}))),
         Binary(Mem(Mem(Mem(Var("x"), "idMap"), "one"), "nodeName"), Mem(Mem(Mem(Var("x"), "idMap"), "three"), "nodeName"), 0x47), "ac"},
        {"a node pushed on childNodes by hand goes when the node changes",
         A(doc).Append(SetVar("kids", Mem(first, "childNodes"))).Append(Do(Call(Var("kids"), "push", {Call(Var("x"), "createElement", {S("hand")})})))
             .Append(Do(Call(first, "appendChild", {Call(Var("x"), "createElement", {S("e")})}))),
         Var("kids"), "<c />,<d />,<e />"},
        {"a shallow clone", doc, Call(first, "cloneNode", {A().Push(V::Bool(false))}), "<a:b xmlns:a=\"urn:a\" />"},
        {"a deep clone", doc, Call(first, "cloneNode", {A().Push(V::Bool(true))}), "<a:b xmlns:a=\"urn:a\"><c /><d /></a:b>"},
    }, 8);
}

TEST(SwfAvm1Values, ClipsShowTheHandCursorUntilToldNotToFromFormatSix) {
    RunCases({
        {"the default", {}, Mem(Var("_root"), "useHandCursor"), "true"},
        {"set on the clip", SetMem(Var("_root"), "useHandCursor", A().Push(V::Bool(false))), Mem(Var("_root"), "useHandCursor"),
         "false"},
    }, 6);
    RunCases({{"absent before 6", {}, Mem(Var("_root"), "useHandCursor"), "undefined"}}, 5);
}

TEST(SwfAvm1Values, TellTargetFindsAClipByItsPathAndAMissingTargetHasNoProperties) {
    // Two clips of one name, each knowing which it is; tellTarget(clip) traces what x reads in its scope.
    A twoClips = SetVar("a", Call(Var("_root"), "createEmptyMovieClip", {S("c"), N(1)}))
                     .Append(SetMem(Var("a"), "x", S("first")))
                     .Append(SetVar("b", Call(Var("_root"), "createEmptyMovieClip", {S("c"), N(2)})))
                     .Append(SetMem(Var("b"), "x", S("second")));
    // The target is taken from the stack, the value is then read in that clip's scope, and
    // SetTarget("") returns to the script's own clip. That last step comes after the read and
    // leaves the value on the stack for tracing.
    auto told = [](const A& target, const A& value) { return A().Append(target).Op(0x20).Append(value).SetTarget(""); };
    const A name = A().Push(V::Str("")).Push(V::Int(13)).Op(0x22);  // getProperty("", _name)
    // A clip given as target is looked up again by its path, and both clips have the same path, so
    // passing b still reaches the first one placed and reads "first". With a missing target,
    // properties are undefined rather than those of the script's own clip. The last row reads the
    // name after such a target has ended, to check that the original clip is back.
    RunCases({
        {"the first placed of two of that name", twoClips, told(Var("b"), Var("x")), "first"},
        {"a clip found", twoClips, told(S("c"), name), "c"},
        {"no clip of that name", {}, told(S("nothing"), name), "undefined"},
        {"a number names no clip", {}, told(N(4), name), "undefined"},
        {"the script's own clip after it", {}, A().Append(told(S("nothing"), Undef())).Pop().Append(name), ""},
    }, 7);
}

TEST(SwfAvm1Values, AVariableNamedThisHidesTheObjectTheCodeRunsOn) {
    // function f() { this = 1234; return this; }   function g() { return this; }
    A f = A().DefineFunction("f", {}, SetVar("this", N(1234)).Append(Var("this")).Return());
    // Only reads this and never sets it, so a result other than the clip would mean that a
    // variable named this had come in from the timeline or from another call.
    A g = A().DefineFunction("g", {}, A().Append(Var("this")).Return());
    // A variable named this belongs to the scope that set it. The function that assigns 1234 reads
    // 1234 back, yet a later call of g still gets the clip, and the timeline's "test" is not
    // visible inside functions either.
    RunCases({
        {"on the timeline", SetVar("this", S("test")), Var("this"), "test"},
        {"in a function, its own", f, Fn("f"), "1234"},
        {"a function does not see the timeline's", A(g).Append(SetVar("this", S("test"))), Fn("g"), "_level0"},
        {"nor another call's", A(f).Append(g).Append(Do(Fn("f"))), Fn("g"), "_level0"},
        {"until one is set, the clip", {}, Var("this"), "_level0"},
    }, 7);
}

TEST(SwfAvm1Values, VarInAWithOutsideFunctionsKeepsANameTheObjectHasItself) {
    // The var statement is run directly on the timeline. Inside a function the same statement
    // would make a local even if the object had the name, so these rows must not be wrapped in
    // one.
    auto varIn = [](const std::string& object, const std::string& name) {
        return A().Append(Var(object)).With(A().Push(V::Str(name)).Push(V::Int(10)).Op(0x3C));  // with (o) { var name = 10; }
    };
    // m has b of its own; n inherits d from m.
    A objects = SetVar("m", ObjectOf({{"b", N(20)}}))
                    .Append(SetVar("n", ObjectOf({})))
                    .Append(SetMem(Var("n"), "__proto__", Var("m")))
                    .Append(SetMem(Var("m"), "d", N(20)));
    // Only an own property draws the assignment to the object. For d, which n has through m, the
    // timeline's d becomes 10 and m.d keeps 20, so the joined text is "1020". Joining the two
    // values in one trace shows where the 10 went and that the other place was left alone.
    RunCases({
        {"an own name is set on the object", A(objects).Append(varIn("m", "b")), Mem(Var("m"), "b"), "10"},
        {"and the timeline's stays unset", A(objects).Append(varIn("m", "b")), Mem(Var("_root"), "b"), "undefined"},
        {"a name the object lacks is the timeline's", A(objects).Append(varIn("m", "c")), Binary(Var("c"), Mem(Var("m"), "c"), 0x21),
         "10undefined"},
        {"an inherited name is the timeline's", A(objects).Append(varIn("n", "d")), Binary(Var("d"), Mem(Var("m"), "d"), 0x21),
         "1020"},
    }, 7);
}

}  // namespace
