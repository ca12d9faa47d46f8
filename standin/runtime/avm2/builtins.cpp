// The top-level classes and functions: Object, Function, Class, Boolean,
// Number, int, uint, String, Array, Math, Namespace, Error and its
// subclasses, trace, isNaN, isFinite, parseInt, parseFloat, and the display
// classes a document class extends (they hold no display object yet).
// Methods live on the prototypes, as the language's dynamic methods do;
// accessors (length) are traits.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>

#include "runtime/avm2/lib_language.h"
#include "runtime/avm2/machine.h"
#include "runtime/avm2/player.h"
#include "runtime/avm2/regexp.h"

namespace vorlane::swf::avm2 {

// Decodes UTF-8 into UTF-16 units, the indexing that the String methods below work in. A lead byte
// of 0xF0, 0xE0 or 0xC0 and up announces three, two or one following bytes; other bytes stand
// alone. Surrogate halves that FromUnits wrote as three bytes each come back as the same units, so
// two halves joined in a string read as a pair again.
std::u16string ToUnits(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0) extra = 0;
        // A sequence that would run past the end of the string is not followed: its lead byte
        // becomes one unit by itself, so the loop below cannot read beyond s.
        if (i + static_cast<std::size_t>(extra) >= s.size() + (extra ? 0 : 1)) extra = 0;
        if (extra) {
            // The mask keeps the payload bits of the lead byte, 0x1F, 0x0F or 0x07 for one, two or
            // three extra bytes. For E2 82 AC, extra is 2, cp starts as 2, then becomes 0x82 and
            // finally 0x20AC.
            cp = c & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        }
        i += 1 + static_cast<std::size_t>(extra);
        if (cp >= 0x10000) {
            // Code points above 0xFFFF take two units. For 0x1F600 the remainder is 0xF600, whose
            // top ten bits give 0xD83D and low ten bits 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// The inverse of ToUnits. A high surrogate is combined with the low one right after it into a
// four-byte sequence; a lone half falls through to the three-byte form. That lets charAt or split
// return half of a pair without losing its value.
std::string FromUnits(const std::u16string& u) {
    std::string out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        std::uint32_t cp = u[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00u);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | cp >> 6));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | cp >> 12));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | cp >> 18));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

using Args = std::vector<Value>;
// Stands in for an argument that was not passed. Arg returns a reference to it, so it has to
// outlive every call.
const Value kUndefined;

// Lets a native read any argument position without checking the count. Once Arg(a, i) is seen to
// be something other than undefined, the argument must exist, which is why the natives then index
// a[i] directly.
const Value& Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : kUndefined; }
double NaN() { return std::numeric_limits<double>::quiet_NaN(); }

// ECMA-262's ToInteger: relative positions in strings and arrays.
double Integer(Machine& m, const Value& v) {
    // NaN becomes 0 and fractions are cut toward zero, but infinities pass through unchanged.
    // Callers therefore compare or clamp the result before casting it to an integer type.
    double d = m.ToNumber(v);
    if (std::isnan(d)) return 0;
    return std::trunc(d);
}

// Turns a relative position into an index from 0 to len, counting negative values from the end.
// With len 5, -2 gives 3, -9 gives 0 and 9 gives 5. The argument must not be NaN, which Integer
// already rules out; infinities land on one of the two ends.
std::size_t Clamp(double rel, std::size_t len) {
    if (rel < 0) return static_cast<std::size_t>(std::max(0.0, static_cast<double>(len) + rel));
    return static_cast<std::size_t>(std::min(rel, static_cast<double>(len)));
}

// Returns undefined and touches nothing. It serves as the initializer of classes with no
// per-instance setup and as the body of functions that do nothing.
Value NoInit(Machine&, Value&, Args&) { return {}; }

// --- Object ---
Value ObjectInit(Machine&, Value&, Args&) { return {}; }
// Object(x) hands x back as it is, primitives included; only a missing, null or undefined argument
// produces a new plain object.
Value ObjectCall(Machine& m, Value&, Args& a) {
    if (a.empty() || a[0].IsNullish()) return Value::Of(m.NewObject(Object::kPlain, m.objectClass));
    return a[0];
}
Value ObjectToString(Machine& m, Value& self, Args&) {
    if (self.kind == Value::kObject) {
        // The order of these tests matters: class objects, functions and the global object are
        // recognised before the general klass test, which would otherwise name them after the
        // class they are instances of.
        if (self.o->classOf) return Value::String("[class " + self.o->classOf->shortName + "]");
        if (self.o->kind == Object::kFunction) return Value::String("[object Function]");
        if (self.o->kind == Object::kGlobal) return Value::String("[object global]");
        if (self.o->klass && self.o->klass != m.objectClass) return Value::String("[object " + self.o->klass->shortName + "]");
        return Value::String("[object Object]");
    }
    if (self.IsNullish()) return Value::String("[object null]");
    Klass* k = m.ClassOf(self);
    return Value::String("[object " + (k ? k->shortName : std::string("Object")) + "]");
}
Value ObjectValueOf(Machine&, Value& self, Args&) { return self; }
// Looks for the name among array indices, then dynamic properties, then declared slots. Methods
// and accessors are bindings of another kind and do not count. Among primitives only a string
// answers true, and only for "length".
Value HasOwnProperty(Machine& m, Value& self, Args& a) {
    Name n = m.PublicName(m.ToString(Arg(a, 0)));
    if (self.kind != Value::kObject) return Value::Bool(self.kind == Value::kString && n.name == "length");
    Object* o = self.o;
    if (o->kind == Object::kArray) {
        char* end = nullptr;
        unsigned long i = std::strtoul(n.name.c_str(), &end, 10);
        // The whole name has to parse as a number: "3" is an index when there are at least four
        // elements, while "3x" leaves end pointing at the x and goes on as an ordinary name.
        if (!n.name.empty() && *end == 0 && i < o->elements.size()) return Value::Bool(true);
    }
    if (o->FindDynamic(n.name)) return Value::Bool(true);
    Binding* b = m.FindBinding(o, n);
    return Value::Bool(b && b->kind == Binding::kSlot);
}
// True for existing array indices and dynamic properties. Declared slots are left out, unlike in
// HasOwnProperty, because no binding is consulted.
Value PropertyIsEnumerable(Machine& m, Value& self, Args& a) {
    if (self.kind != Value::kObject) return Value::Bool(false);
    std::string n = m.ToString(Arg(a, 0));
    if (self.o->kind == Object::kArray) {
        char* end = nullptr;
        unsigned long i = std::strtoul(n.c_str(), &end, 10);
        if (!n.empty() && *end == 0 && i < self.o->elements.size()) return Value::Bool(true);
    }
    return Value::Bool(self.o->FindDynamic(n) != nullptr);
}
Value IsPrototypeOf(Machine&, Value& self, Args& a) {
    const Value& v = Arg(a, 0);
    if (self.kind != Value::kObject || v.kind != Value::kObject) return Value::Bool(false);
    // The walk starts at the argument's prototype and not at the argument, so an object is not
    // reported as its own prototype.
    for (Object* p = v.o->proto; p; p = p->proto)
        if (p == self.o) return Value::Bool(true);
    return Value::Bool(false);
}

// --- Function ---
Value FunctionCallMethod(Machine& m, Value& self, Args& a) {
    Value thisArg = Arg(a, 0);
    // With no arguments at all, begin() + 1 would step past the end, hence the size test.
    Args rest(a.size() > 1 ? a.begin() + 1 : a.end(), a.end());
    return m.Call(self, thisArg, rest);
}
Value FunctionApply(Machine& m, Value& self, Args& a) {
    Value thisArg = Arg(a, 0);
    Args rest;
    const Value& list = Arg(a, 1);
    // The elements are copied, so the callee works on its own argument list and cannot alter the
    // caller's array through it. Null or undefined means a call with no arguments; any other
    // non-array is a TypeError.
    if (list.kind == Value::kObject && list.o->kind == Object::kArray) rest = list.o->elements;
    else if (!list.IsNullish()) m.ThrowError("TypeError", 1116, "second argument to Function.prototype.apply must be an array.");
    return m.Call(self, thisArg, rest);
}
// A compiled function answers with the parameter count of its method record. A native has no such
// record, so its count is looked up in nativeLengths by the native itself, and names registered
// with one native share the value. Anything not found there reports 0.
Value FunctionLength(Machine& m, Value& self, Args&) {
    if (self.kind == Value::kObject && self.o->method.abc)
        return Value::Number(static_cast<double>(self.o->method.abc->file.methods[self.o->method.index].paramTypes.size()));
    if (self.kind == Value::kObject && self.o->method.native) {
        auto it = m.nativeLengths.find(self.o->method.native);
        if (it != m.nativeLengths.end()) return Value::Number(it->second);
    }
    return Value::Number(0);
}

// new Function(): code cannot be compiled at run time, so it is a function that does nothing.
// A function prints the same whatever its source was.
Value FunctionToString(Machine&, Value&, Args&) { return Value::String("function Function() {}"); }

// Function() and new Function() make a function that does nothing; the reference compiles no
// source at run time, so a body given as text is refused.
Value NewEmptyFunction(Machine& m, Value&, Args& a) {
    if (!a.empty()) m.ThrowError("EvalError", 1066, "The form function('function body') is not supported.");
    Object* f = m.NewNative(NoInit);
    // The new function and its prototype object refer to each other, through "prototype" on one
    // side and "constructor" on the other.
    Object* proto = m.NewObject(Object::kPlain, m.objectClass);
    proto->SetDynamic("constructor", Value::Of(f));
    f->SetDynamic("prototype", Value::Of(proto));
    return Value::Of(f);
}

// --- Boolean ---
Value BooleanCall(Machine& m, Value&, Args& a) { return Value::Bool(m.ToBoolean(Arg(a, 0))); }
// Accepts a primitive or a boxed Boolean, and Boolean.prototype itself, which reads as false.
// Other receivers raise a TypeError, and v.b is read afterwards on the assumption that ThrowError
// does not return.
Value BooleanToString(Machine& m, Value& self, Args&) {
    Value v = self.kind == Value::kObject && self.o->kind == Object::kBoxed ? self.o->primitive : self;
    if (v.kind != Value::kBool) {
        if (self.kind == Value::kObject && self.o->classOf == nullptr && self.o == m.booleanClass->prototype) return Value::String("false");
        m.ThrowError("TypeError", 1004, "Method Boolean.prototype.toString was invoked on an incompatible object.");
    }
    return Value::String(v.b ? "true" : "false");
}
Value BooleanValueOf(Machine& m, Value& self, Args&) {
    Value v = self.kind == Value::kObject && self.o->kind == Object::kBoxed ? self.o->primitive : self;
    if (v.kind != Value::kBool) {
        if (self.kind == Value::kObject && self.o == m.booleanClass->prototype) return Value::Bool(false);
        m.ThrowError("TypeError", 1004, "Method Boolean.prototype.valueOf was invoked on an incompatible object.");
    }
    return v;
}

// --- Number, int, uint ---
double ThisNumber(Machine& m, const Value& self, const char* method) {
    Value v = self.kind == Value::kObject && self.o->kind == Object::kBoxed ? self.o->primitive : self;
    if (v.kind == Value::kObject && v.o == m.numberClass->prototype) return 0;
    if (v.kind != Value::kNumber)
        m.ThrowError("TypeError", 1004, std::string("Method Number.prototype.") + method + " was invoked on an incompatible object.");
    return v.n;
}
Value NumberCall(Machine& m, Value&, Args& a) { return Value::Number(a.empty() ? 0 : m.ToNumber(a[0])); }
Value IntCall(Machine& m, Value&, Args& a) { return Value::Number(a.empty() ? 0 : Machine::ToInt32(m.ToNumber(a[0]))); }
Value UintCall(Machine& m, Value&, Args& a) { return Value::Number(a.empty() ? 0 : Machine::ToUint32(m.ToNumber(a[0]))); }
Value NumberToStringMethod(Machine& m, Value& self, Args& a) {
    double d = ThisNumber(m, self, "toString");
    double radix = Arg(a, 0).kind == Value::kUndefined ? 10 : m.ToNumber(a[0]);
    // NaN needs its own test because it fails both comparisons. A fractional radix within the
    // range passes and is truncated below, so 2.5 acts as 2.
    if (radix < 2 || radix > 36 || std::isnan(radix))
        m.ThrowError("RangeError", 1003, "The radix argument must be between 2 and 36; got " + Machine::NumberToString(radix) + ".");
    return Value::String(Machine::NumberToString(d, static_cast<int>(radix)));
}
Value NumberValueOf(Machine& m, Value& self, Args&) { return Value::Number(ThisNumber(m, self, "valueOf")); }
// Formats with a fixed count of decimals from 0 to 20. NaN, the infinities and magnitudes of 1e21
// and up use the ordinary number text instead, which also keeps the printed digits well inside the
// 80-byte buffer.
Value NumberToFixed(Machine& m, Value& self, Args& a) {
    double d = ThisNumber(m, self, "toFixed");
    double digits = Integer(m, Arg(a, 0));
    if (digits < 0 || digits > 20) m.ThrowError("RangeError", 1002, "The precision argument must be between 0 and 20; got " + Machine::NumberToString(digits) + ".");
    if (std::isnan(d) || std::isinf(d) || std::fabs(d) >= 1e21) return Value::String(Machine::NumberToString(d));
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(digits), d);
    std::string s = buf;
    // Drops the sign of a result that rounded to zero. For -0.001 with two digits the text is
    // "-0.00"; the four characters after the minus are all zeros or points, so "0.00" is returned.
    if (s[0] == '-' && std::strspn(s.c_str() + 1, "0.") == s.size() - 1) s.erase(0, 1);
    return Value::String(s);
}
Value NumberToExponential(Machine& m, Value& self, Args& a) {
    double d = ThisNumber(m, self, "toExponential");
    double digits = Integer(m, Arg(a, 0));
    if (digits < 0 || digits > 20) m.ThrowError("RangeError", 1002, "The precision argument must be between 0 and 20; got " + Machine::NumberToString(digits) + ".");
    if (std::isnan(d) || std::isinf(d)) return Value::String(Machine::NumberToString(d));
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.*e", static_cast<int>(digits), d);
    std::string s = buf;
    // printf pads the exponent to at least two digits, which the language does not do, so it is
    // parsed and written again: 123456 with two digits prints as "1.23e+05" and leaves as
    // "1.23e+5".
    auto e = s.find('e');
    std::string mant = s.substr(0, e);
    int exp = std::atoi(s.c_str() + e + 1);
    return Value::String(mant + "e" + (exp < 0 ? "-" : "+") + std::to_string(std::abs(exp)));
}
// Rounds to p significant digits, then picks the notation from the exponent of the rounded value:
// scientific below -6 or when the exponent reaches p, fixed otherwise. For 123.456 and p 4 the
// exponent is 2, leaving 4 - 1 - 2 = 1 decimal and "123.5".
Value NumberToPrecision(Machine& m, Value& self, Args& a) {
    double d = ThisNumber(m, self, "toPrecision");
    if (Arg(a, 0).kind == Value::kUndefined) return Value::String(Machine::NumberToString(d));
    double p = Integer(m, Arg(a, 0));
    if (p < 1 || p > 21) m.ThrowError("RangeError", 1002, "The precision argument must be between 1 and 21; got " + Machine::NumberToString(p) + ".");
    if (std::isnan(d) || std::isinf(d)) return Value::String(Machine::NumberToString(d));
    int precision = static_cast<int>(p);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, d);
    // The exponent is taken from the rounded text and not from d, because rounding can raise it.
    // 99.9 with p 2 prints as "1.0e+02", so the exponent is 2, no longer below p, and the result
    // is "1.0e+2".
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    if (d == 0) exp = 0;
    if (exp < -6 || exp >= precision) {
        std::string s = buf;
        auto e = s.find('e');
        return Value::String(s.substr(0, e) + "e" + (exp < 0 ? "-" : "+") + std::to_string(std::abs(exp)));
    }
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, precision - 1 - exp), d);
    return Value::String(buf);
}

// --- String ---
std::string ThisString(Machine& m, const Value& self) {
    if (self.kind == Value::kObject && self.o->kind == Object::kBoxed) return m.ToString(self.o->primitive);
    if (self.kind == Value::kObject && self.o == m.stringClass->prototype) return "";
    return m.ToString(self);
}
Value StringCall(Machine& m, Value&, Args& a) { return Value::String(a.empty() ? "" : m.ToString(a[0])); }
// Counts UTF-16 units, not bytes or code points, so a character outside the 16-bit range counts as
// two. The whole string is decoded on each read, which makes the cost grow with its length.
Value StringLength(Machine& m, Value& self, Args&) { return Value::Number(static_cast<double>(ToUnits(ThisString(m, self)).size())); }
Value StringToString(Machine& m, Value& self, Args&) {
    // Stricter than ThisString: only a string, a boxed string or String.prototype may be the
    // receiver, and nothing is converted. valueOf uses this function too.
    const bool string = self.kind == Value::kString ||
                        (self.kind == Value::kObject && ((self.o->kind == Object::kBoxed && self.o->primitive.kind == Value::kString) ||
                                                         self.o == m.stringClass->prototype));
    if (!string) m.ThrowError("TypeError", 1004, "Method String.prototype.toString was invoked on an incompatible object.");
    return Value::String(ThisString(m, self));
}
Value CharAt(Machine& m, Value& self, Args& a) {
    auto u = ToUnits(ThisString(m, self));
    double i = Integer(m, Arg(a, 0));
    // The range is tested while the index is still a double, so infinite or huge positions are
    // rejected before the cast. An index outside the string gives the empty string here and NaN in
    // CharCodeAt.
    if (i < 0 || i >= static_cast<double>(u.size())) return Value::String("");
    return Value::String(FromUnits(u.substr(static_cast<std::size_t>(i), 1)));
}
Value CharCodeAt(Machine& m, Value& self, Args& a) {
    auto u = ToUnits(ThisString(m, self));
    double i = Integer(m, Arg(a, 0));
    if (i < 0 || i >= static_cast<double>(u.size())) return Value::Number(NaN());
    return Value::Number(u[static_cast<std::size_t>(i)]);
}
Value IndexOf(Machine& m, Value& self, Args& a) {
    auto u = ToUnits(ThisString(m, self));
    auto needle = ToUnits(m.ToString(Arg(a, 0)));
    // The max with 0 keeps a negative start from being counted from the end, which Clamp would do
    // otherwise; here it just means the beginning. A start past the end is pulled back to the
    // length, where only an empty needle can still match.
    std::size_t from = Clamp(std::max(0.0, Integer(m, Arg(a, 1))), u.size());
    auto at = u.find(needle, from);
    return Value::Number(at == std::u16string::npos ? -1 : static_cast<double>(at));
}
Value LastIndexOf(Machine& m, Value& self, Args& a) {
    auto u = ToUnits(ThisString(m, self));
    auto needle = ToUnits(m.ToString(Arg(a, 0)));
    // A missing or NaN position means searching from the end. Infinity expresses that, and the min
    // below brings it down to the length before the cast.
    double pos = Arg(a, 1).kind == Value::kUndefined ? INFINITY : m.ToNumber(a[1]);
    if (std::isnan(pos)) pos = INFINITY;
    // rfind returns the last match that starts at or before this position: in "abcabc", looking
    // for "c" from 4 finds index 2.
    std::size_t from = pos < 0 ? 0 : static_cast<std::size_t>(std::min(pos, static_cast<double>(u.size())));
    auto at = u.rfind(needle, from);
    return Value::Number(at == std::u16string::npos ? -1 : static_cast<double>(at));
}
// Takes a start and a length. A negative start counts from the end: for "hello", -3 and 2 start at
// index 2 and give "ll". Clamp keeps start within the string, as u16string's substr throws for a
// larger one, and a length that reaches past the end is cut off there.
Value Substr(Machine& m, Value& self, Args& a) {
    auto u = ToUnits(ThisString(m, self));
    std::size_t start = Clamp(Integer(m, Arg(a, 0)), u.size());
    double len = Arg(a, 1).kind == Value::kUndefined ? static_cast<double>(u.size()) : Integer(m, a[1]);
    if (len <= 0) return Value::String("");
    return Value::String(FromUnits(u.substr(start, static_cast<std::size_t>(std::min(len, static_cast<double>(u.size()))))));
}
// Takes two positions, where negative ones mean 0 and a reversed pair is swapped. "hello" with 4
// and 1 becomes the range 1 to 4, "ell".
Value Substring(Machine& m, Value& self, Args& a) {
    auto u = ToUnits(ThisString(m, self));
    double len = static_cast<double>(u.size());
    double s = std::clamp(Integer(m, Arg(a, 0)), 0.0, len);
    double e = Arg(a, 1).kind == Value::kUndefined ? len : std::clamp(Integer(m, a[1]), 0.0, len);
    if (s > e) std::swap(s, e);
    return Value::String(FromUnits(u.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s))));
}
// Takes two positions that may both count from the end, and does not swap them: for "hello", -3
// and -1 become 2 and 4, giving "ll", while a range that is empty or reversed gives the empty
// string.
Value StringSlice(Machine& m, Value& self, Args& a) {
    auto u = ToUnits(ThisString(m, self));
    std::size_t s = Clamp(Integer(m, Arg(a, 0)), u.size());
    std::size_t e = Arg(a, 1).kind == Value::kUndefined ? u.size() : Clamp(Integer(m, a[1]), u.size());
    if (e <= s) return Value::String("");
    return Value::String(FromUnits(u.substr(s, e - s)));
}
Value ToUpper(Machine& m, Value& self, Args&) {
    auto u = ToUnits(ThisString(m, self));
    // The mapping goes unit by unit, so the length never changes, and a letter whose upper-case
    // form takes several characters cannot expand.
    for (char16_t& c : u) c = re::UpperUnit(c);
    return Value::String(FromUnits(u));
}
Value ToLower(Machine& m, Value& self, Args&) {
    auto u = ToUnits(ThisString(m, self));
    for (char16_t& c : u) c = re::LowerUnit(c);
    return Value::String(FromUnits(u));
}
Value StringConcat(Machine& m, Value& self, Args& a) {
    std::string s = ThisString(m, self);
    for (auto& v : a) s += m.ToString(v);
    m.CheckString(s);
    return Value::String(s);
}
// Cuts the text at each separator into a new array of at most limit pieces. No separator gives the
// whole text as one piece, even with a limit of 0; an empty one gives one piece per UTF-16 unit,
// so an empty text then yields an empty array.
Value Split(Machine& m, Value& self, Args& a) {
    auto u = ToUnits(ThisString(m, self));
    std::vector<Value> out;
    double limit = Arg(a, 1).kind == Value::kUndefined ? 4294967295.0 : static_cast<double>(Machine::ToUint32(m.ToNumber(a[1])));
    if (Arg(a, 0).kind == Value::kUndefined) {
        out.push_back(Value::String(FromUnits(u)));
    } else {
        auto sep = ToUnits(m.ToString(a[0]));
        if (sep.empty()) {
            for (std::size_t i = 0; i < u.size() && out.size() < limit; ++i) out.push_back(Value::String(FromUnits(u.substr(i, 1))));
        } else {
            std::size_t from = 0;
            for (;;) {
                if (out.size() >= limit) break;
                auto at = u.find(sep, from);
                if (at == std::u16string::npos) {
                    // The rest after the last separator is a piece even when it is empty: "a,b,"
                    // gives "a", "b" and "", and an empty text split at "," gives one empty
                    // string.
                    out.push_back(Value::String(FromUnits(u.substr(from))));
                    break;
                }
                out.push_back(Value::String(FromUnits(u.substr(from, at - from))));
                from = at + sep.size();
                m.Step();
            }
        }
    }
    return Value::Of(m.NewArray(std::move(out)));
}
// Replaces only the first occurrence of the pattern's text. The search runs on the UTF-8 bytes, so
// at is a byte offset and is used as such for cutting. Replacement text goes in literally, with no
// special meaning for dollar signs.
Value Replace(Machine& m, Value& self, Args& a) {
    std::string s = ThisString(m, self);
    std::string pattern = m.ToString(Arg(a, 0));
    auto at = s.find(pattern);
    if (at == std::string::npos) return Value::String(s);
    std::string with;
    if (Arg(a, 1).kind == Value::kObject && a[1].o->kind == Object::kFunction) {
        // The callback receives the match, its position and the whole string. The position has to
        // be in UTF-16 units as in the other String methods: in "é-x" the x is at byte 3 but at
        // unit 2, so the text before it is decoded and counted.
        Args args{Value::String(pattern), Value::Number(static_cast<double>(ToUnits(s.substr(0, at)).size())), Value::String(s)};
        with = m.ToString(m.Call(a[1], Value::Null(), args));
    } else {
        with = m.ToString(Arg(a, 1));
    }
    return Value::String(s.substr(0, at) + with + s.substr(at + pattern.size()));
}
Value FromCharCode(Machine& m, Value&, Args& a) {
    std::u16string u;
    // Only the low 16 bits count, so 0x10041 gives "A". Codes are collected as units first so that
    // the two halves of a pair passed side by side become one character in FromUnits.
    for (auto& v : a) u.push_back(static_cast<char16_t>(Machine::ToUint32(m.ToNumber(v)) & 0xFFFF));
    return Value::String(FromUnits(u));
}
Value LocaleCompare(Machine& m, Value& self, Args& a) {
    std::string x = ThisString(m, self), y = m.ToString(Arg(a, 0));
    // Compares the UTF-8 bytes, which for well-formed text is code point order. No locale rules or
    // case folding take part, and the result is exactly -1, 0 or 1.
    return Value::Number(x < y ? -1 : x > y ? 1 : 0);
}

// --- Array ---
Object* ThisArray(Machine& m, const Value& self) {
    if (self.kind != Value::kObject || self.o->kind != Object::kArray)
        m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert " + m.ClassNameOf(self) + " to Array.");
    return self.o;
}
Value ArrayInit(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    // A single number is a length and not an element: new Array(3) holds three undefined values,
    // while new Array("3") holds one string.
    if (a.size() == 1 && a[0].kind == Value::kNumber) {
        double n = a[0].n;
        // NaN is caught by the middle test, since it is unequal to itself. A length the language
        // does not allow raises a RangeError object, while one that is merely above the stage's
        // limit leaves through the C++ type Ended; this is checked before memory is reserved.
        if (n < 0 || n != std::trunc(n) || n > 4294967295.0)
            m.ThrowError("RangeError", 1005, "Array index is not a positive integer (" + Machine::NumberToString(n) + ").");
        if (n > static_cast<double>(m.stage.limits.maxArrayLength)) throw Ended{"array length"};
        o->elements.assign(static_cast<std::size_t>(n), Value{});
    } else {
        o->elements = a;
    }
    return {};
}
// Takes a length and a fixed flag. Unlike in ArrayInit, the first argument is converted to a
// number whatever it is, so it is a length every time. The flag is stored after the elements exist
// and from then on guards the natives that change the length.
Value VectorInit(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    double n = a.empty() ? 0 : m.ToNumber(a[0]);
    if (n < 0 || n != std::trunc(n) || n > 4294967295.0)
        m.ThrowError("RangeError", 1005, "Array index is not a positive integer (" + Machine::NumberToString(n) + ").");
    if (n > static_cast<double>(m.stage.limits.maxArrayLength)) throw Ended{"array length"};
    o->elements.assign(static_cast<std::size_t>(n), Value{});
    o->fixedLength = a.size() > 1 && m.ToBoolean(a[1]);
    return {};
}
Value VectorFixed(Machine& m, Value& self, Args&) { return Value::Bool(ThisArray(m, self)->fixedLength); }
Value VectorSetFixed(Machine& m, Value& self, Args& a) {
    ThisArray(m, self)->fixedLength = !a.empty() && m.ToBoolean(a[0]);
    return {};
}
// Methods that change a length refuse on a fixed Vector.
void CheckResizable(Machine& m, Object* o) {
    // The flag comes from VectorInit and VectorSetFixed. Callers run this check before they look
    // at contents or arguments, so pop on an empty fixed Vector still throws, and a refused call
    // leaves the elements as they were.
    if (o->fixedLength) m.ThrowError("RangeError", 1126, "Cannot change the length of a fixed Vector.");
}
// Array(...) without new builds an empty array and passes it through ArrayInit, so both forms
// treat their arguments alike.
Value ArrayCall(Machine& m, Value&, Args& a) {
    Value arr = Value::Of(m.NewArray());
    ArrayInit(m, arr, a);
    return arr;
}
Value ArrayLength(Machine& m, Value& self, Args&) { return Value::Number(static_cast<double>(ThisArray(m, self)->elements.size())); }
Value ArraySetLength(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    CheckResizable(m, o);
    double n = m.ToNumber(Arg(a, 0));
    if (n < 0 || n != std::trunc(n) || n > 4294967295.0)
        m.ThrowError("RangeError", 1005, "Array index is not a positive integer (" + Machine::NumberToString(n) + ").");
    if (n > static_cast<double>(m.stage.limits.maxArrayLength)) throw Ended{"array length"};
    // Shrinking drops the elements past the new length; growing fills the added places with
    // undefined.
    o->elements.resize(static_cast<std::size_t>(n));
    return {};
}
// Null and undefined elements leave their place empty, so 1, null, 3 joins to "1,,3". CheckString
// runs after each element, on the growing text, and not only on the finished one.
std::string Join(Machine& m, Object* o, const std::string& sep) {
    std::string s;
    for (std::size_t i = 0; i < o->elements.size(); ++i) {
        if (i) s += sep;
        const Value& v = o->elements[i];
        if (!v.IsNullish()) s += m.ToString(v);
        m.CheckString(s);
        m.Step();
    }
    return s;
}
Value ArrayJoin(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    return Value::String(Join(m, o, Arg(a, 0).kind == Value::kUndefined ? "," : m.ToString(a[0])));
}
Value ArrayToString(Machine& m, Value& self, Args&) {
    // Array.prototype is answered before ThisArray is asked, so turning the prototype into a
    // string gives an empty text and does not depend on its kind.
    if (self.kind == Value::kObject && self.o == m.arrayClass->prototype) return Value::String("");
    return Value::String(Join(m, ThisArray(m, self), ","));
}
Value Push(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    CheckResizable(m, o);
    // Checked for all the arguments together before any is added, so hitting the limit does not
    // leave some of them behind. Filling the array exactly to the limit is allowed.
    if (o->elements.size() + a.size() > m.stage.limits.maxArrayLength) throw Ended{"array length"};
    for (auto& v : a) o->elements.push_back(v);
    return Value::Number(static_cast<double>(o->elements.size()));
}
Value Pop(Machine& m, Value& self, Args&) {
    Object* o = ThisArray(m, self);
    CheckResizable(m, o);
    if (o->elements.empty()) return {};
    Value v = o->elements.back();
    o->elements.pop_back();
    return v;
}
// Removes the first element by moving all the others down, so the cost grows with the length,
// while Pop takes constant time. An empty array gives undefined.
Value Shift(Machine& m, Value& self, Args&) {
    Object* o = ThisArray(m, self);
    CheckResizable(m, o);
    if (o->elements.empty()) return {};
    Value v = o->elements.front();
    o->elements.erase(o->elements.begin());
    return v;
}
Value Unshift(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    CheckResizable(m, o);
    if (o->elements.size() + a.size() > m.stage.limits.maxArrayLength) throw Ended{"array length"};
    // Inserting the arguments as one range keeps their order: unshifting 1, 2 onto an array
    // holding 3 gives 1, 2, 3.
    o->elements.insert(o->elements.begin(), a.begin(), a.end());
    return Value::Number(static_cast<double>(o->elements.size()));
}
Value Reverse(Machine& m, Value& self, Args&) {
    Object* o = ThisArray(m, self);
    // Works in place and returns the receiver. The length stays the same, so fixed Vectors are
    // allowed; the same holds for Sort.
    std::reverse(o->elements.begin(), o->elements.end());
    return self;
}
// Starts from a copy, so neither the receiver nor the arguments change. Array arguments, Vectors
// included, are opened by one level only: concatenating [2, [3]] and 4 onto [1] gives [1, 2, [3],
// 4].
Value ArrayConcat(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    std::vector<Value> out = o->elements;
    for (auto& v : a) {
        if (v.kind == Value::kObject && v.o->kind == Object::kArray) out.insert(out.end(), v.o->elements.begin(), v.o->elements.end());
        else out.push_back(v);
        if (out.size() > m.stage.limits.maxArrayLength) throw Ended{"array length"};
    }
    return Value::Of(m.NewArray(std::move(out)));
}
// Copies the range into a new array, with the same position rules as StringSlice. An empty or
// reversed range gives an empty array, and the elements are copied as values, so objects in them
// are shared.
Value ArraySlice(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    std::size_t len = o->elements.size();
    std::size_t s = Clamp(Integer(m, Arg(a, 0)), len);
    std::size_t e = Arg(a, 1).kind == Value::kUndefined ? len : Clamp(Integer(m, a[1]), len);
    std::vector<Value> out;
    if (e > s) out.assign(o->elements.begin() + static_cast<std::ptrdiff_t>(s), o->elements.begin() + static_cast<std::ptrdiff_t>(e));
    return Value::Of(m.NewArray(std::move(out)));
}
// Removes count elements from s, puts any further arguments in their place and returns the removed
// ones as a new array. On [1, 2, 3, 4] with 1, 2, 9, s is 1 and count 2, so [2, 3] is returned and
// [1, 9, 4] remains. Without arguments it changes nothing and returns undefined.
Value Splice(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    CheckResizable(m, o);
    if (a.empty()) return {};
    std::size_t len = o->elements.size();
    std::size_t s = Clamp(Integer(m, Arg(a, 0)), len);
    double countArg = a.size() < 2 ? static_cast<double>(len - s) : Integer(m, a[1]);
    // The count is held between 0 and what remains after s, so a negative, oversized or infinite
    // count cannot push the iterators below past the end. If it is omitted, everything from s on
    // is removed.
    std::size_t count = static_cast<std::size_t>(std::clamp(countArg, 0.0, static_cast<double>(len - s)));
    // The removed elements have to be copied out before the erase, which destroys them.
    std::vector<Value> removed(o->elements.begin() + static_cast<std::ptrdiff_t>(s),
                               o->elements.begin() + static_cast<std::ptrdiff_t>(s + count));
    o->elements.erase(o->elements.begin() + static_cast<std::ptrdiff_t>(s), o->elements.begin() + static_cast<std::ptrdiff_t>(s + count));
    if (a.size() > 2) {
        if (o->elements.size() + a.size() > m.stage.limits.maxArrayLength) throw Ended{"array length"};
        o->elements.insert(o->elements.begin() + static_cast<std::ptrdiff_t>(s), a.begin() + 2, a.end());
    }
    return Value::Of(m.NewArray(std::move(removed)));
}
Value ArrayIndexOf(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    // A negative start counts from the end, unlike in the String version. The search compares with
    // StrictEquals, so 1 does not match "1".
    std::size_t from = Clamp(Integer(m, Arg(a, 1)), o->elements.size());
    for (std::size_t i = from; i < o->elements.size(); ++i)
        if (m.StrictEquals(o->elements[i], Arg(a, 0))) return Value::Number(static_cast<double>(i));
    return Value::Number(-1);
}
Value ArrayLastIndexOf(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    // With no elements, size() - 1 would wrap around to a huge unsigned value, so this case leaves
    // first.
    if (o->elements.empty()) return Value::Number(-1);
    double from = Arg(a, 1).kind == Value::kUndefined ? static_cast<double>(o->elements.size() - 1) : Integer(m, a[1]);
    if (from < 0) from += static_cast<double>(o->elements.size());
    if (from < 0) return Value::Number(-1);
    // The index begins one too high and is lowered inside the test, so the loop visits index 0 and
    // then stops without an unsigned value going below zero. With five elements and a start of -2,
    // from becomes 3 and indices 3, 2, 1, 0 are checked.
    for (std::size_t i = static_cast<std::size_t>(std::min(from, static_cast<double>(o->elements.size() - 1))) + 1; i-- > 0;)
        if (m.StrictEquals(o->elements[i], Arg(a, 0))) return Value::Number(static_cast<double>(i));
    return Value::Number(-1);
}
// forEach, map, filter, some, every: the callback gets the element, its index and the array.
template <int kKind>
Value Iterate(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    const Value& fn = Arg(a, 0);
    Value thisArg = Arg(a, 1);
    std::vector<Value> out;
    // The callback can change the array, so the size is read again on each pass: elements appended
    // during the walk are visited too.
    for (std::size_t i = 0; i < o->elements.size(); ++i) {
        Args args{o->elements[i], Value::Number(static_cast<double>(i)), self};
        Value r = m.Call(fn, thisArg, args);
        // kKind picks the behaviour, as bound when the Array methods are registered: 0 forEach, 1
        // map, 2 filter, 3 some, 4 every. The last two stop as soon as the answer is known, so
        // later elements do not reach the callback.
        if (kKind == 1) out.push_back(r);
        if (kKind == 2 && m.ToBoolean(r)) out.push_back(o->elements[i]);
        if (kKind == 3 && m.ToBoolean(r)) return Value::Bool(true);
        if (kKind == 4 && !m.ToBoolean(r)) return Value::Bool(false);
    }
    if (kKind == 1 || kKind == 2) return Value::Of(m.NewArray(std::move(out)));
    // When the walk ends without a decision, some is false and every is true, which is also the
    // answer for an empty array.
    if (kKind == 3) return Value::Bool(false);
    if (kKind == 4) return Value::Bool(true);
    return {};
}
// Sorts a copy with a stable sort and then puts it in place of the elements. The first argument is
// either a comparison function, with options as the second, or the options themselves. With
// neither, elements compare as text, so 10 comes before 9.
Value Sort(Machine& m, Value& self, Args& a) {
    Object* o = ThisArray(m, self);
    const Value& fn = Arg(a, 0);
    const bool custom = fn.kind == Value::kObject && fn.o->kind == Object::kFunction;
    int options = custom ? (a.size() > 1 ? Machine::ToInt32(m.ToNumber(a[1])) : 0)
                         : (fn.kind == Value::kNumber ? Machine::ToInt32(fn.n) : 0);
    // The bits are those of the constants registered on Array: CASEINSENSITIVE 1, DESCENDING 2 and
    // NUMERIC 16. They add up, so 18 means numeric and descending.
    const bool caseless = options & 1, descending = options & 2, numeric = options & 16;
    auto less = [&](const Value& x, const Value& y) -> bool {
        m.Step();
        // Undefined values sort behind all others and never reach the comparison function or a
        // conversion. Two undefined values compare as not less, which the strict ordering required
        // by stable_sort depends on.
        if (x.kind == Value::kUndefined) return false;
        if (y.kind == Value::kUndefined) return true;
        if (custom) {
            Args args{x, y};
            // A negative answer means x goes first. Zero, positive and NaN answers all count as
            // not less, and the stable sort keeps such elements in their earlier order.
            return m.ToNumber(m.Call(fn, Value::Null(), args)) < 0;
        }
        if (numeric) return m.ToNumber(x) < m.ToNumber(y);
        std::string sx = m.ToString(x), sy = m.ToString(y);
        if (caseless) {
            // tolower is undefined for negative values other than EOF, and char may be signed, so
            // each byte goes through unsigned char first.
            for (char& ch : sx) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (char& ch : sy) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        // Compares UTF-16 units, not UTF-8 bytes, and the two orders differ: U+1F600 begins with
        // unit 0xD83D and sorts before U+FF01, although its first byte 0xF0 is greater than 0xEF.
        return ToUnits(sx) < ToUnits(sy);
    };
    // The comparison function may read or change the array while the sort runs, which would pull
    // the storage from under the iterators if the elements were sorted in place. If it throws, the
    // array also keeps its former order.
    std::vector<Value> sorted = o->elements;
    std::stable_sort(sorted.begin(), sorted.end(), less);
    if (descending) std::reverse(sorted.begin(), sorted.end());
    o->elements = std::move(sorted);
    return self;
}

// --- Math ---
template <double (*F)(double)>
Value MathOne(Machine& m, Value&, Args& a) { return Value::Number(F(m.ToNumber(Arg(a, 0)))); }
// Halves go toward positive infinity, as the language requires: 2.5 gives 3 and -2.5 gives -2,
// where std::round would give -3.
double RoundHalfUp(double d) { return std::floor(d + 0.5); }
// With no arguments the result is negative infinity, the starting value. The first NaN decides the
// result and ends the loop, so arguments after it are not converted.
Value MathMax(Machine& m, Value&, Args& a) {
    double r = -INFINITY;
    for (auto& v : a) {
        double d = m.ToNumber(v);
        if (std::isnan(d)) return Value::Number(NaN());
        // 0 and -0 compare as equal, so the sign is examined separately to let 0 win over -0;
        // MathMin does the reverse.
        if (d > r || (d == 0 && r == 0 && !std::signbit(d))) r = d;
    }
    return Value::Number(r);
}
Value MathMin(Machine& m, Value&, Args& a) {
    double r = INFINITY;
    for (auto& v : a) {
        double d = m.ToNumber(v);
        if (std::isnan(d)) return Value::Number(NaN());
        if (d < r || (d == 0 && r == 0 && std::signbit(d))) r = d;
    }
    return Value::Number(r);
}
Value MathPow(Machine& m, Value&, Args& a) {
    double x = m.ToNumber(Arg(a, 0)), y = m.ToNumber(Arg(a, 1));
    // C's pow returns 1 for a base of 1 with a NaN exponent, and for a base of 1 or -1 with an
    // infinite one. The language asks for NaN in both cases, so they are answered before pow is
    // called.
    if (std::isnan(y)) return Value::Number(NaN());
    if (std::fabs(x) == 1 && std::isinf(y)) return Value::Number(NaN());
    return Value::Number(std::pow(x, y));
}
Value MathAtan2(Machine& m, Value&, Args& a) { return Value::Number(std::atan2(m.ToNumber(Arg(a, 0)), m.ToNumber(Arg(a, 1)))); }
Value MathRandom(Machine& m, Value&, Args&) {
    // The state is one per process, shared by every Machine, and starts from a constant, so each
    // run of the program goes through the same sequence.
    static std::uint64_t state = 0x9E3779B97F4A7C15ull;
    (void)m;
    // An xorshift generator: a nonzero state stays nonzero, and a zero one would stay zero for
    // good, so the starting value must not be 0.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 53 bits divided by 2 to the power 53 give a double from 0 up to but not including 1,
    // with each step exactly representable.
    return Value::Number(static_cast<double>(state >> 11) / 9007199254740992.0);
}

// --- Error ---
Value ErrorInit(Machine& m, Value& self, Args& a) {
    if (self.kind != Value::kObject) return {};
    self.o->SetDynamic("message", Value::String(Arg(a, 0).kind == Value::kUndefined ? "" : m.ToString(a[0])));
    self.o->SetDynamic("errorID", Value::Number(a.size() > 1 ? Machine::ToInt32(m.ToNumber(a[1])) : 0));
    return {};
}
Value ErrorToString(Machine& m, Value& self, Args&) {
    // Both are read as ordinary properties, so a value set by a subclass or by script is honoured.
    // An empty or missing message leaves the name alone, without the colon.
    Value name = m.GetProperty(self, m.PublicName("name"));
    Value message = m.GetProperty(self, m.PublicName("message"));
    std::string n = m.ToString(name), msg = message.IsNullish() ? "" : m.ToString(message);
    return Value::String(msg.empty() ? n : n + ": " + msg);
}
Value GetStackTrace(Machine&, Value&, Args&) { return Value::Null(); }

// --- Namespace ---
Value NamespaceConstruct(Machine& m, Value&, Args& a) {
    Object* ns = m.NewObject(Object::kNamespace, m.namespaceClass);
    const Value& uri = a.size() > 1 ? a[1] : Arg(a, 0);
    if (a.size() > 1) {
        ns->nsPrefix = a[0].kind == Value::kUndefined ? "" : m.ToString(a[0]);
        // Records whether a prefix was given, because an empty nsPrefix alone cannot tell an
        // explicit empty prefix from none. NamespacePrefix relies on the difference.
        ns->nsPrefixSet = a[0].kind != Value::kUndefined;
    }
    // A Namespace passed as the uri contributes its own uri directly, an undefined one counts as
    // empty, and other values are converted to text.
    ns->primitive = Value::String(uri.kind == Value::kUndefined ? "" :
                                  uri.kind == Value::kObject && uri.o->kind == Object::kNamespace ? uri.o->primitive.s : m.ToString(uri));
    // The namespace with the empty uri may not carry a prefix, so Namespace("p", "") is a
    // TypeError.
    if (ns->primitive.s.empty() && !ns->nsPrefix.empty())
        m.ThrowError("TypeError", 1098, "Illegal prefix " + ns->nsPrefix + " for no namespace.");
    return Value::Of(ns);
}
// Also registered as toString and valueOf, so a Namespace used as text or as a value yields its
// uri. A receiver of another kind gives the empty string and no error.
Value NamespaceUri(Machine& m, Value& self, Args&) {
    if (self.kind != Value::kObject || self.o->kind != Object::kNamespace) return Value::String("");
    (void)m;
    return self.o->primitive;
}
Value NamespacePrefix(Machine&, Value& self, Args&) {
    if (self.kind != Value::kObject || self.o->kind != Object::kNamespace) return {};
    // The empty uri has the empty prefix no matter how the object was made. Otherwise a namespace
    // built without a prefix, such as from a uri alone, answers undefined, and one built with an
    // explicit empty prefix answers "".
    if (self.o->primitive.s.empty()) return Value::String("");
    if (self.o->nsPrefix.empty() && !self.o->nsPrefixSet) return {};
    return Value::String(self.o->nsPrefix);
}

// --- globals ---
Value TraceFn(Machine& m, Value&, Args& a) {
    std::string s;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i) s += ' ';
        s += m.ToString(a[i]);
    }
    m.Trace(s);
    return {};
}
Value IsNaNFn(Machine& m, Value&, Args& a) { return Value::Bool(std::isnan(m.ToNumber(Arg(a, 0)))); }
Value IsFiniteFn(Machine& m, Value&, Args& a) { return Value::Bool(std::isfinite(m.ToNumber(Arg(a, 0)))); }
// Reads leading blanks, a sign, an optional 0x and then as many digits as the radix allows,
// ignoring the rest: "12px" gives 12. The sign comes before the 0x, so "-0x1F" gives -31.
Value ParseIntFn(Machine& m, Value&, Args& a) {
    std::string s = m.ToString(Arg(a, 0));
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= 9 && s[i] <= 13))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int radix = Machine::ToInt32(m.ToNumber(Arg(a, 1)));
    // A radix of 0, which a missing argument also becomes, means decimal unless the text begins
    // with 0x. A leading zero does not select octal, so "08" is 8. An explicit 16 also accepts the
    // 0x.
    if (radix == 0) {
        radix = 10;
        if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            radix = 16;
            i += 2;
        }
    } else if (radix == 16 && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
    }
    if (radix < 2 || radix > 36) return Value::Number(NaN());
    double r = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        // Letters continue after the digits, so "z" is 35 and is valid only in radix 36. The 99 is
        // above any permitted radix and ends the number at every other character.
        int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'z' ? ch - 'a' + 10 : 99;
        if (d >= radix) break;
        // Accumulated in a double, so long inputs lose precision or reach infinity instead of
        // overflowing an integer.
        r = r * radix + d;
        any = true;
    }
    // At least one digit is required, so "", "-" and "0x" give NaN and not 0.
    if (!any) return Value::Number(NaN());
    return Value::Number(neg ? -r : r);
}
// Finds the end of the decimal number by hand and passes only that part to strtod, which would
// otherwise also accept hexadecimal text and spellings such as "inf" and "nan".
Value ParseFloatFn(Machine& m, Value&, Args& a) {
    std::string s = m.ToString(Arg(a, 0));
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= 9 && s[i] <= 13))) ++i;
    std::string t = s.substr(i);
    std::size_t sign = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    // Only the start has to match, in exactly this case, so text after the word is ignored just as
    // it is after digits.
    if (t.compare(sign, 8, "Infinity") == 0) return Value::Number(t[0] == '-' ? -INFINITY : INFINITY);
    // The longest prefix that is a decimal number.
    std::size_t j = sign;
    bool digits = false;
    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j, digits = true;
    if (j < t.size() && t[j] == '.') {
        ++j;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j, digits = true;
    }
    // Digits may stand on either side of the point, so "5." and ".5" are numbers, but a point or a
    // sign alone is NaN.
    if (!digits) return Value::Number(NaN());
    if (j < t.size() && (t[j] == 'e' || t[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        // The exponent is taken only when it has a digit of its own; otherwise j stays before the
        // e, so "3e+" reads as 3.
        if (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) {
            while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) ++k;
            j = k;
        }
    }
    return Value::Number(std::strtod(t.substr(0, j).c_str(), nullptr));
}

// flash.utils: a value's class by its qualified name ("int", "flash.display::Sprite"), a class's by itself.
Klass* ClassForName(Machine& m, const Value& v) {
    if (v.kind == Value::kObject && v.o->classOf) return v.o->classOf;
    return m.ClassOf(v);
}
// Null and undefined have no class and get fixed names. A class object is named after itself and
// not after Class, because ClassForName checks classOf first.
Value QualifiedClassName(Machine& m, Value&, Args& a) {
    const Value& v = Arg(a, 0);
    if (v.kind == Value::kNull) return Value::String("null");
    if (v.kind == Value::kUndefined) return Value::String("void");
    Klass* k = ClassForName(m, v);
    return Value::String(k ? k->name : "Object");
}
Value QualifiedSuperclassName(Machine& m, Value&, Args& a) {
    const Value& v = Arg(a, 0);
    if (v.IsNullish()) return Value::Null();
    Klass* k = ClassForName(m, v);
    if (k == m.intClass || k == m.uintClass) k = m.numberClass;
    if (!k || !k->super) return Value::Null();
    return Value::String(k->super->name);
}

}  // namespace

// Creates a built-in class and publishes it. The Machine owns the Klass through klasses, and its
// class object becomes a constant slot on builtinGlobal, so that object needs its traits and slots
// before the first call. The base must already be built, since its traits are copied.
Klass* Machine::NativeClass(const std::string& package, const std::string& name, Klass* base, Native native, NativeFn init,
                            bool sealed) {
    klasses.push_back(std::make_unique<Klass>());
    Klass* k = klasses.back().get();
    k->shortName = name;
    k->name = package.empty() ? name : package + "::" + name;
    k->ns = Ns{0x16, package, 0};
    k->super = base;
    k->sealed = sealed;
    k->native = native;
    k->init.native = init;
    if (base) {
        // A copy made at this moment: accessors or trait methods added to the base later do not
        // reach the subclass. A base must therefore be given its traits before classes are derived
        // from it, while prototype methods are not part of this copy.
        k->instanceTraits = base->instanceTraits;
        k->slotDefaults = base->slotDefaults;
        k->slotTypeClass = base->slotTypeClass;
    }
    // Slot 0 is kept empty and real slots begin at 1. The two slot vectors are then held to the
    // same size, since both are indexed by slot.
    if (k->slotDefaults.empty()) k->slotDefaults.resize(1);
    k->slotTypeClass.resize(k->slotDefaults.size());
    Object* classObject = MakeClassObjects(k, base);
    SetClassPrototype(classObject, k->prototype);
    k->scope = std::make_shared<const std::vector<Scope>>(std::vector<Scope>{{builtinGlobal, false}, {classObject, false}});
    Binding& b = builtinGlobal->traits->Add(name, k->ns);
    b.kind = Binding::kSlot;
    b.isConst = true;
    // The index is the size before the push, so the value has to be appended right after it is
    // taken.
    b.slot = static_cast<std::uint32_t>(builtinGlobal->slots.size());
    builtinGlobal->slots.push_back(Value::Of(classObject));
    // The lookup key joins package and name with a dot, while k->name uses two colons:
    // "flash.errors.IOError" here, "flash.errors::IOError" there.
    builtins[package.empty() ? name : package + "." + name] = k;
    return k;
}

// Instance methods become dynamic function objects on the prototype, so script can replace them
// and Vector can copy them from Array. Static methods become bindings in the traits of the class
// object.
void Machine::NativeMethod(Klass* k, const std::string& name, NativeFn fn, bool isStatic) {
    if (isStatic) {
        // Compiled code names a built-in class's static methods in the AS3 namespace too.
        for (const Ns& ns : {Ns{}, Ns{0x08, "http://adobe.com/AS3/2006/builtin", 0}}) {
            Binding& b = k->classObject->traits->Add(name, ns);
            b.kind = Binding::kMethod;
            b.method.native = fn;
        }
        return;
    }
    k->prototype->SetDynamic(name, Value::Of(NewNative(fn)));
}

// Adds a method to the instance traits and not to the prototype, recording k as its declarer. As
// with accessors, classes already derived from k do not receive it.
void Machine::NativeTraitMethod(Klass* k, const std::string& name, NativeFn fn) {
    Binding& b = k->instanceTraits.Add(name, Ns{});
    b.kind = Binding::kMethod;
    b.method.native = fn;
    b.declarer = k;
}

// Fills only the getter half of an accessor. NativeSetter fills the other half under the same name
// and namespace, so Add has to return the binding that is already there; a fresh one would lose
// the first half. An accessor with only a getter has no setter native.
void Machine::NativeGetter(Klass* k, const std::string& name, NativeFn fn, bool isStatic) {
    Binding& b = isStatic ? k->classObject->traits->Add(name, Ns{}) : k->instanceTraits.Add(name, Ns{});
    b.kind = Binding::kAccessor;
    b.getter.native = fn;
}

void Machine::NativeSetter(Klass* k, const std::string& name, NativeFn fn, bool isStatic) {
    Binding& b = isStatic ? k->classObject->traits->Add(name, Ns{}) : k->instanceTraits.Add(name, Ns{});
    b.kind = Binding::kAccessor;
    b.setter.native = fn;
}

void Machine::NativeConstant(Klass* k, const std::string& name, Value v) {
    Binding& b = k->classObject->traits->Add(name, Ns{});
    b.kind = Binding::kSlot;
    b.isConst = true;
    Object* c = k->classObject;
    // Keeps slot 0 empty as in NativeClass, so the first constant gets slot 1. The index must be
    // taken after this resize and before the push.
    if (c->slots.empty()) c->slots.resize(1);
    b.slot = static_cast<std::uint32_t>(c->slots.size());
    c->slots.push_back(std::move(v));
}

void Machine::NativeGlobalFunction(const std::string& name, NativeFn fn) {
    Binding& b = builtinGlobal->traits->Add(name, Ns{});
    b.kind = Binding::kMethod;
    b.method.native = fn;
}

// Builds the global object and the core classes, then the other libraries and the global
// functions. The order carries the setup: Object, Class and Function depend on each other and are
// patched once all exist, and each class has to follow its base.
void InstallLibrary(Machine& m) {
    // There is no class to give it yet, so it is made without one and receives its prototype
    // further down. ownTraits owns the traits and the object holds only a plain pointer.
    m.builtinGlobal = m.NewObject(Object::kGlobal, nullptr);
    m.ownTraits.push_back(std::make_unique<Traits>());
    m.builtinGlobal->traits = m.ownTraits.back().get();
    m.builtinGlobal->slots.resize(1);

    // Object first, with Class after it: every class object is an instance of Class.
    m.objectClass = m.functionClass = m.classClass = m.arrayClass = m.stringClass = m.numberClass = m.intClass =
        m.uintClass = m.booleanClass = m.errorClass = m.namespaceClass = m.mathClass = nullptr;
    Klass* object = m.objectClass = m.NativeClass("", "Object", nullptr, Native::kObject, ObjectInit, false);
    Klass* klass = m.classClass = m.NativeClass("", "Class", object, Native::kClass, NoInit);
    // Object's class object was made while there was no Class, and Class's while its own pointer
    // was still null, so both get their class and prototype by hand. Class objects made after this
    // do not need it.
    object->classObject->klass = klass;
    object->classObject->proto = klass->prototype;
    klass->classObject->klass = klass;
    klass->classObject->proto = klass->prototype;
    m.builtinGlobal->proto = object->prototype;
    object->call = ObjectCall;
    // toLocaleString shares the native of toString. These functions are created before Function
    // exists and are completed once it does.
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"toString", ObjectToString}, {"toLocaleString", ObjectToString},
                            {"valueOf", ObjectValueOf}, {"hasOwnProperty", HasOwnProperty},
                            {"propertyIsEnumerable", PropertyIsEnumerable}, {"isPrototypeOf", IsPrototypeOf}})
        m.NativeMethod(object, name, fn);

    Klass* function = m.functionClass = m.NativeClass("", "Function", object, Native::kFunction, NoInit, false);
    // The same native serves Function() and new Function(), so both refuse source text and both
    // return a new empty function.
    function->construct = function->call = NewEmptyFunction;
    // Function.prototype is itself a function, one that does nothing.
    function->prototype->kind = Object::kFunction;
    function->prototype->klass = function;
    function->prototype->method.native = NoInit;
    m.NativeMethod(function, "toString", FunctionToString);
    m.NativeMethod(function, "call", FunctionCallMethod);
    m.NativeMethod(function, "apply", FunctionApply);
    m.NativeGetter(function, "length", FunctionLength);
    // The objects made before Function existed are functions too.
    for (Object* o : {object->prototype}) {
        // Object's methods were made while m.functionClass was still null. Without this they would
        // lack the Function class and its prototype, and so could not reach call and apply.
        // Natives added after Function was assigned need no such step.
        for (auto& [n, v] : o->dynamic)
            if (v.kind == Value::kObject && v.o->kind == Object::kFunction) {
                v.o->klass = function;
                v.o->proto = function->prototype;
            }
    }

    Klass* boolean = m.booleanClass = m.NativeClass("", "Boolean", object, Native::kBoolean, NoInit);
    boolean->call = BooleanCall;
    // Using the conversion as the constructor means new Boolean(x) gives the plain primitive and
    // no wrapper object. Number, int, uint and String are set up in the same way.
    boolean->construct = BooleanCall;
    m.NativeMethod(boolean, "toString", BooleanToString);
    m.NativeMethod(boolean, "valueOf", BooleanValueOf);

    Klass* number = m.numberClass = m.NativeClass("", "Number", object, Native::kNumber, NoInit);
    Klass* intK = m.intClass = m.NativeClass("", "int", object, Native::kNumber, NoInit);
    Klass* uintK = m.uintClass = m.NativeClass("", "uint", object, Native::kNumber, NoInit);
    number->call = number->construct = NumberCall;
    intK->call = intK->construct = IntCall;
    uintK->call = uintK->construct = UintCall;
    // The three numeric classes share their methods, since all their values are of the one kind
    // kNumber and hold a double. They differ in how a call converts its argument and in their
    // constants.
    for (Klass* k : {number, intK, uintK}) {
        m.NativeMethod(k, "toString", NumberToStringMethod);
        m.NativeMethod(k, "valueOf", NumberValueOf);
        m.NativeMethod(k, "toFixed", NumberToFixed);
        m.NativeMethod(k, "toExponential", NumberToExponential);
        m.NativeMethod(k, "toPrecision", NumberToPrecision);
    }
    m.NativeConstant(number, "MAX_VALUE", Value::Number(std::numeric_limits<double>::max()));
    // The language's MIN_VALUE is the smallest positive value, a denormal. numeric_limits' min()
    // would give the smallest normal one, which is much larger.
    m.NativeConstant(number, "MIN_VALUE", Value::Number(std::numeric_limits<double>::denorm_min()));
    m.NativeConstant(number, "NaN", Value::Number(NaN()));
    m.NativeConstant(number, "POSITIVE_INFINITY", Value::Number(INFINITY));
    m.NativeConstant(number, "NEGATIVE_INFINITY", Value::Number(-INFINITY));
    m.NativeConstant(intK, "MAX_VALUE", Value::Number(2147483647.0));
    m.NativeConstant(intK, "MIN_VALUE", Value::Number(-2147483648.0));
    m.NativeConstant(uintK, "MAX_VALUE", Value::Number(4294967295.0));
    m.NativeConstant(uintK, "MIN_VALUE", Value::Number(0));

    Klass* string = m.stringClass = m.NativeClass("", "String", object, Native::kString, NoInit);
    string->call = string->construct = StringCall;
    m.NativeGetter(string, "length", StringLength);
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"toString", StringToString}, {"valueOf", StringToString}, {"charAt", CharAt},
                            {"charCodeAt", CharCodeAt}, {"indexOf", IndexOf}, {"lastIndexOf", LastIndexOf},
                            {"substr", Substr}, {"substring", Substring}, {"slice", StringSlice},
                            {"toUpperCase", ToUpper}, {"toLowerCase", ToLower}, {"toLocaleUpperCase", ToUpper},
                            {"toLocaleLowerCase", ToLower}, {"concat", StringConcat}, {"split", Split},
                            {"replace", Replace}, {"localeCompare", LocaleCompare}})
        m.NativeMethod(string, name, fn);
    // Static, so it lives on the String class object and is not found on string values.
    m.NativeMethod(string, "fromCharCode", FromCharCode, true);

    Klass* array = m.arrayClass = m.NativeClass("", "Array", object, Native::kArray, ArrayInit, false);
    array->call = ArrayCall;
    m.NativeGetter(array, "length", ArrayLength);
    m.NativeSetter(array, "length", ArraySetLength);
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"join", ArrayJoin}, {"toString", ArrayToString}, {"toLocaleString", ArrayToString},
                            {"push", Push}, {"pop", Pop}, {"shift", Shift}, {"unshift", Unshift},
                            {"reverse", Reverse}, {"concat", ArrayConcat}, {"slice", ArraySlice}, {"splice", Splice},
                            {"indexOf", ArrayIndexOf}, {"lastIndexOf", ArrayLastIndexOf}, {"forEach", Iterate<0>},
                            {"map", Iterate<1>}, {"filter", Iterate<2>}, {"some", Iterate<3>}, {"every", Iterate<4>},
                            {"sort", Sort}})
        m.NativeMethod(array, name, fn);
    // Vector.<T>: one class for every element type here, an array that is typed by what code coerces.
    Klass* vector = m.NativeClass("__AS3__.vec", "Vector", object, Native::kArray, VectorInit, false);
    m.NativeGetter(vector, "length", ArrayLength);
    m.NativeSetter(vector, "length", ArraySetLength);
    m.NativeGetter(vector, "fixed", VectorFixed);
    m.NativeSetter(vector, "fixed", VectorSetFixed);
    // Vector derives from Object and not from Array, so it takes the Array methods by sharing the
    // same function objects. This has to come after they are installed above. constructor is
    // skipped so that Vector.prototype keeps pointing to Vector.
    for (auto& [name, v] : array->prototype->dynamic)
        if (name != "constructor") vector->prototype->SetDynamic(name, v);
    for (auto [name, v] : {std::pair{"CASEINSENSITIVE", 1}, {"DESCENDING", 2}, {"UNIQUESORT", 4},
                           {"RETURNINDEXEDARRAY", 8}, {"NUMERIC", 16}})
        m.NativeConstant(array, name, Value::Number(v));

    Klass* math = m.mathClass = m.NativeClass("", "Math", object, Native::kObject, NoInit);
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"abs", MathOne<std::fabs>}, {"floor", MathOne<std::floor>},
                            {"ceil", MathOne<std::ceil>}, {"round", MathOne<RoundHalfUp>}, {"sqrt", MathOne<std::sqrt>},
                            {"sin", MathOne<std::sin>}, {"cos", MathOne<std::cos>}, {"tan", MathOne<std::tan>},
                            {"asin", MathOne<std::asin>}, {"acos", MathOne<std::acos>}, {"atan", MathOne<std::atan>},
                            {"exp", MathOne<std::exp>}, {"log", MathOne<std::log>}})
        m.NativeMethod(math, name, fn, true);
    // max, min, pow, atan2 and random are listed apart because they do not have the one-number
    // shape that MathOne wraps.
    m.NativeMethod(math, "max", MathMax, true);
    m.NativeMethod(math, "min", MathMin, true);
    m.NativeMethod(math, "pow", MathPow, true);
    m.NativeMethod(math, "atan2", MathAtan2, true);
    m.NativeMethod(math, "random", MathRandom, true);
    for (auto [name, v] : {std::pair{"PI", std::numbers::pi}, {"E", std::numbers::e}, {"LN2", std::numbers::ln2},
                           {"LN10", std::numbers::ln10}, {"LOG2E", std::numbers::log2e}, {"LOG10E", std::numbers::log10e},
                           {"SQRT2", std::numbers::sqrt2}, {"SQRT1_2", std::numbers::sqrt2 / 2}})
        m.NativeConstant(math, name, Value::Number(v));

    Klass* ns = m.namespaceClass = m.NativeClass("", "Namespace", object, Native::kNamespace, NoInit);
    // The constructor and the plain call share one native, which makes its own object, so both
    // forms produce a Namespace.
    ns->construct = NamespaceConstruct;
    ns->call = NamespaceConstruct;
    m.NativeGetter(ns, "uri", NamespaceUri);
    m.NativeGetter(ns, "prefix", NamespacePrefix);
    m.NativeMethod(ns, "toString", NamespaceUri);
    m.NativeMethod(ns, "valueOf", NamespaceUri);

    Klass* error = m.errorClass = m.NativeClass("", "Error", object, Native::kError, ErrorInit, false);
    // Defaults for instances that have no such property of their own. Subclasses reach them
    // through the prototype chain, so the empty message need not be repeated for each one.
    error->prototype->SetDynamic("name", Value::String("Error"));
    error->prototype->SetDynamic("message", Value::String(""));
    m.NativeMethod(error, "toString", ErrorToString);
    m.NativeMethod(error, "getStackTrace", GetStackTrace);
    for (const char* name : {"TypeError", "ReferenceError", "RangeError", "ArgumentError", "SyntaxError", "EvalError",
                             "URIError", "VerifyError", "SecurityError", "DefinitionError", "UninitializedError"}) {
        Klass* k = m.NativeClass("", name, error, Native::kError, ErrorInit, false);
        // Sets the name that ErrorToString prints, so a RangeError reads "RangeError: ..." though
        // it shares its initializer and toString with Error.
        k->prototype->SetDynamic("name", Value::String(name));
    }
    // These keep Error's name: their messages read "Error: Error #2030: ...".
    for (const char* name : {"IOError", "EOFError", "IllegalOperationError"})
        m.NativeClass("flash.errors", name, error, Native::kError, ErrorInit, false);

    // By this point every core class pointer that was cleared at the start of the function has
    // been set, so these installers can derive from those classes or create values of them.
    InstallEvents(m);
    InstallGeom(m);
    InstallDisplay(m);
    InstallText(m);
    InstallSystem(m);
    InstallNetSystem(m);
    InstallSound(m);

    InstallDate(m);
    InstallXml(m);

    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"getQualifiedClassName", QualifiedClassName},
                            {"getQualifiedSuperclassName", QualifiedSuperclassName}}) {
        // Bound here and not through NativeGlobalFunction because that one always uses the default
        // namespace, while these two names belong to the flash.utils package.
        Binding& b = m.builtinGlobal->traits->Add(name, Ns{0x16, "flash.utils", 0});
        b.kind = Binding::kMethod;
        b.method.native = fn;
    }

    m.NativeGlobalFunction("trace", TraceFn);
    m.NativeGlobalFunction("isNaN", IsNaNFn);
    m.NativeGlobalFunction("isFinite", IsFiniteFn);
    m.NativeGlobalFunction("parseInt", ParseIntFn);
    m.NativeGlobalFunction("parseFloat", ParseFloatFn);
    // Constant slots on the global object, so script can read these names but they are marked as
    // not assignable. The slot index is again the size just before the value is appended.
    for (auto [name, v] : {std::pair<const char*, Value>{"NaN", Value::Number(NaN())}, {"Infinity", Value::Number(INFINITY)}, {"undefined", Value{}}}) {
        Binding& b = m.builtinGlobal->traits->Add(name, Ns{});
        b.kind = Binding::kSlot;
        b.isConst = true;
        b.slot = static_cast<std::uint32_t>(m.builtinGlobal->slots.size());
        m.builtinGlobal->slots.push_back(v);
    }
    InstallLanguage(m);
}

}  // namespace vorlane::swf::avm2
