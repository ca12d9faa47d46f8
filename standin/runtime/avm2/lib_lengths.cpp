// The length (declared parameters) the reference gives its built-in functions,
// found by where they are installed: a prototype's method, a class's static
// method or a global function.
#include "runtime/avm2/lib_language.h"
#include "runtime/avm2/machine.h"

namespace vorlane::swf::avm2 {

namespace {

// One row gives the same length to several functions of one owner; Find turns each name into a
// native function, and InstallNativeLengths records the length under that pointer.
struct Length {
    const char* owner;  // a class, or "" for a global function
    // Chooses between the class object's traits and its prototype; not read when owner is "",
    // since Find deals with globals first.
    bool isStatic;
    const char* names;  // space separated
    int length;
};

// Optional parameters count; a rest parameter does not (concat, push, fromCharCode are 0).
const Length kLengths[] = {
    {"String", false, "charAt charCodeAt localeCompare match search", 1},
    {"String", false, "indexOf lastIndexOf replace slice split substr substring", 2},
    {"Array", false, "join", 1},
    {"Array", false, "indexOf lastIndexOf every filter forEach map some slice", 2},
    {"Object", false, "hasOwnProperty propertyIsEnumerable isPrototypeOf", 1},
    {"Function", false, "call", 1},
    {"Function", false, "apply", 2},
    {"Number", false, "toString toFixed toExponential toPrecision", 1},
    {"Math", true, "abs acos asin atan ceil cos exp floor log round sin sqrt tan", 1},
    {"Math", true, "atan2 max min pow", 2},
    {"Number", true, "abs acos asin atan ceil cos exp floor log round sin sqrt tan", 1},
    {"Number", true, "atan2 max min pow", 2},
    {"Date", false, "setTime setMilliseconds setUTCMilliseconds setDate setUTCDate", 1},
    {"Date", false, "setSeconds setUTCSeconds setMonth setUTCMonth", 2},
    {"Date", false, "setMinutes setUTCMinutes setFullYear setUTCFullYear", 3},
    {"Date", false, "setHours setUTCHours", 4},
    {"Date", true, "parse", 1},
    {"Date", true, "UTC", 7},
    {"RegExp", false, "exec test", 1},
    {"JSON", true, "parse", 2},
    {"JSON", true, "stringify", 3},
    {"", true, "isNaN isFinite parseFloat escape unescape encodeURI encodeURIComponent decodeURI decodeURIComponent", 1},
    {"", true, "parseInt", 2},
};

// Gives nullptr for a name that is not installed or is bound as something other than a method, and
// the caller then skips that name.
NativeFn Find(Machine& m, const Length& l, const std::string& name) {
    if (!*l.owner) {
        Binding* b = m.builtinGlobal->traits->Find(m.PublicName(name));
        return b && b->kind == Binding::kMethod ? b->method.native : nullptr;
    }
    auto it = m.builtins.find(l.owner);
    if (it == m.builtins.end()) return nullptr;
    Klass* k = it->second;
    if (l.isStatic) {
        Binding* b = k->classObject->traits->Find(m.PublicName(name));
        return b && b->kind == Binding::kMethod ? b->method.native : nullptr;
    }
    // A prototype's methods are dynamic properties holding function objects, so the native pointer
    // comes from the object found, not from a trait binding.
    Value* v = k->prototype->FindDynamic(name);
    return v && v->kind == Value::kObject ? v->o->method.native : nullptr;
}

}  // namespace

// Find sees only what is already installed, so this must run after the installers of the functions
// named here. Lengths are keyed by function pointer: names that share a native share one entry,
// and the last row written wins. Number's copies of Math's methods carry the same pointers, so the
// rows for the two must agree.
void InstallNativeLengths(Machine& m) {
    // A class's own length: what its constructor declares.
    for (auto [cls, length] : {std::pair<const char*, int>{"Object", 1}, {"String", 1}, {"Boolean", 1}, {"Number", 1},
                               {"int", 1}, {"uint", 1}, {"Array", 1}, {"Function", 1}, {"Date", 7}, {"Error", 1}})
        if (auto it = m.builtins.find(cls); it != m.builtins.end()) m.NativeConstant(it->second, "length", Value::Number(length));
    for (const Length& l : kLengths) {
        std::string names = l.names;
        std::size_t at = 0;
        while (at < names.size()) {
            std::size_t end = names.find(' ', at);
            // The last name has no space after it: in "exec test" the second search finds none,
            // end becomes 9, and at = 10 ends the loop.
            if (end == std::string::npos) end = names.size();
            if (NativeFn fn = Find(m, l, names.substr(at, end - at))) m.nativeLengths[fn] = l.length;
            at = end + 1;
        }
    }
}

}  // namespace vorlane::swf::avm2
