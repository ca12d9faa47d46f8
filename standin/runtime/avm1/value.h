// AVM1 values and objects. Objects live in the player's heap (owned there,
// swept by a mark pass between ticks), so values hold plain pointers to them.
// A movie clip's object stands for the clip by its serial; its variables
// stay in the clip, and it reads as the clip's target path.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/names.h"

namespace vorlane::swf {

struct Object;
struct ScriptBitmap;
namespace video {
class FlvPlayback;
}

struct Value {
    enum Type { kUndefined, kNull, kBool, kNumber, kString, kObject } type = kUndefined;
    double number = 0;
    bool boolean = false;
    std::string text;
    Object* object = nullptr;  // kObject; not owned

    static Value Undefined() { return {}; }
    static Value Null() { return Make(kNull); }
    static Value Bool(bool b) { return Make(kBool, 0, b); }
    static Value Number(double n) { return Make(kNumber, n); }
    static Value String(std::string s) { return Make(kString, 0, false, std::move(s)); }
    static Value Of(Object* o) {
        if (!o) return Null();
        Value v;
        v.type = kObject;
        v.object = o;
        return v;
    }
    static Value Make(Type type, double number = 0, bool boolean = false, std::string text = {}) {
        Value v;
        v.type = type;
        v.number = number;
        v.boolean = boolean;
        v.text = std::move(text);
        return v;
    }

    // An array's slot that was never set (new Array(n), or past the end): it reads as undefined, but a
    // for-in loop passes it by and hasOwnProperty says no.
    static Value Hole() { return Make(kUndefined, 0, true); }
    bool IsHole() const { return type == kUndefined && boolean; }

    bool IsObject() const { return type == kObject && object; }
    double ToNumber(int version) const;
    std::string ToString(int version) const;
    bool ToBool(int version) const;
};

// A number as the reference writes it: 15 significant digits, an exponent from 1e15 up and below 1e-6.
std::string NumberToString(double n);
// Text read as a number by the movie's format: from 5 the whole text must be a number (else NaN), from 6 also
// in hexadecimal (0x, its sign after the prefix) or octal (a leading 0); before 5 the number it begins with.
double StringToNumber(std::string_view text, int version);

// A property's value with what the reference keeps beside it: when it was made (for-in visits the newest
// first) and its ASSetPropFlags flags.
inline std::uint64_t NextPropertyStamp() {
    static thread_local std::uint64_t made = 0;
    return ++made;
}
enum PropertyFlag : std::uint16_t {
    kDontEnum = 0x01,
    kDontDelete = 0x02,
    kReadOnly = 0x04,
    // Hidden from movies of formats before 6, 7, 8, 9 and 10.
    kOnlyFrom6 = 0x80,
    kOnlyFrom7 = 0x400,
    kOnlyFrom8 = 0x1000,
    kOnlyFrom9 = 0x2000,
    kOnlyFrom10 = 0x4000,
};
// Whether flags hide a property from a movie of that format.
inline bool HiddenByVersion(std::uint16_t flags, int version) {
    return ((flags & kOnlyFrom6) && version < 6) || ((flags & kOnlyFrom7) && version < 7) ||
           ((flags & kOnlyFrom8) && version < 8) || ((flags & kOnlyFrom9) && version < 9) ||
           ((flags & kOnlyFrom10) && version < 10);
}
struct PropertySlot : Value {
    std::uint64_t made = NextPropertyStamp();
    std::uint16_t flags = 0;
    PropertySlot() = default;
    PropertySlot(const Value& v) : Value(v) {}
    PropertySlot(Value&& v) : Value(std::move(v)) {}
    // A new value keeps the property's age and flags.
    PropertySlot& operator=(const Value& v) {
        Value::operator=(v);
        return *this;
    }
    PropertySlot& operator=(Value&& v) {
        Value::operator=(std::move(v));
        return *this;
    }
    PropertySlot(const PropertySlot&) = default;
    PropertySlot& operator=(const PropertySlot& v) {
        Value::operator=(v);
        return *this;
    }
};
using PropertyMap = std::map<std::string, PropertySlot, NoCaseLess>;

// A function written in the movie: its body is a span of the movie's own
// bytes, which live as long as the objects do.
struct ScriptFunction {
    std::string name;
    std::span<const std::uint8_t> body;
    std::vector<std::string> params;
    std::vector<std::uint8_t> paramRegisters;  // DefineFunction2: 0 for a named parameter
    bool second = false;                       // DefineFunction2
    std::uint8_t registerCount = 4;
    std::uint16_t flags = 0;                   // DefineFunction2's preload and suppress flags
    std::vector<Object*> scope;                // the closure: scopes the function was defined in
    std::uint64_t clip = 0;                    // the clip it was defined on
    std::shared_ptr<const std::vector<std::string>> constants;
};

class Avm1Machine;
struct NativeCall;
// A function of the player's own: it reaches the player's state, and the call gives its receiver and arguments.
using NativeFunction = Value (*)(Avm1Machine&, NativeCall&);
// One of the built-in objects and classes, made by the player when a script first names it.
using MakeFunction = Object* (*)(Avm1Machine&);

// A member of a built-in object, made when first looked up: a method (its
// function), a constant, or one of the built-in objects and classes. The
// tables are static, so members a movie never names cost nothing.
struct BuiltIn {
    const char* name;
    NativeFunction native = nullptr;       // null for a constant or an object made
    MakeFunction make = nullptr;           // not null: an object the player makes
    Value::Type type = Value::kUndefined;  // the constant's
    double number = 0;
    bool boolean = false;
    const char* text = "";
    int fromVersion = 0;  // movies of earlier formats do not see it

    constexpr BuiltIn(const char* name, NativeFunction native) : name(name), native(native) {}
    static constexpr BuiltIn Made(const char* name, MakeFunction make, int fromVersion = 0) {
        BuiltIn b(name, nullptr);
        b.make = make;
        b.fromVersion = fromVersion;
        return b;
    }
    static constexpr BuiltIn Number(const char* name, double n) {
        BuiltIn b(name, nullptr);
        b.type = Value::kNumber;
        b.number = n;
        return b;
    }
    static constexpr BuiltIn Bool(const char* name, bool v) {
        BuiltIn b(name, nullptr);
        b.type = Value::kBool;
        b.boolean = v;
        return b;
    }
    static constexpr BuiltIn String(const char* name, const char* s) {
        BuiltIn b(name, nullptr);
        b.type = Value::kString;
        b.text = s;
        return b;
    }
    Value Constant() const { return Value::Make(type, number, boolean, text); }
};

struct Object {
    enum Kind {
        kPlain, kArray, kFunction, kClip, kString, kNumber, kBoolean, kDate, kColor, kSound, kLoadVars, kBitmapData,
        // super in a function: proto is where its members are looked up, primitive the this it calls them on,
        // and elements[0] the object from which super() looks up __constructor__.
        kSuper,
    } kind = kPlain;
    PropertyMap properties;
    // addProperty: a getter, a setter, and the property's ASSetPropFlags flags.
    struct Accessor {
        Value first, second;
        std::uint16_t flags = 0;
        std::uint64_t made = NextPropertyStamp();  // for-in's order, as a property's
    };
    std::map<std::string, Accessor, NoCaseLess> accessors;
    std::map<std::string, Accessor, NoCaseLess> watchers;  // watch: the callback (first) and its user data (second)
    std::span<const BuiltIn> builtIns;  // a static table
    Object* proto = nullptr;                    // __proto__; not owned
    std::unique_ptr<ScriptFunction> function;   // kFunction written in the movie
    NativeFunction native = nullptr;            // kFunction built in: its function
    std::vector<Value> elements;                // kArray
    std::uint64_t clip = 0;                     // kClip, kColor, kSound: the clip's serial
    Value primitive;                            // kString, kNumber, kBoolean, kDate
    std::string clipPath;                       // kClip: its target path, kept current by the player; kSound: its clip's
    std::shared_ptr<ScriptBitmap> bitmap;       // kBitmapData: its pixels, shared with the clips it is attached to
    std::shared_ptr<video::FlvPlayback> stream;  // a NetStream: the file it plays (lib_video.cpp)
    bool marked = false;

    bool IsCallable() const { return kind == kFunction; }
};

}  // namespace vorlane::swf
