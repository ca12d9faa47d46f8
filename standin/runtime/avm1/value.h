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

    bool IsObject() const { return type == kObject && object; }
    double ToNumber(int version) const;
    std::string ToString(int version) const;
    bool ToBool(int version) const;
};

std::string NumberToString(double n);

using PropertyMap = std::map<std::string, Value, NoCaseLess>;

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

    constexpr BuiltIn(const char* name, NativeFunction native) : name(name), native(native) {}
    static constexpr BuiltIn Made(const char* name, MakeFunction make) {
        BuiltIn b(name, nullptr);
        b.make = make;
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
    } kind = kPlain;
    PropertyMap properties;
    std::map<std::string, std::pair<Value, Value>, NoCaseLess> accessors;  // addProperty: getter, setter
    std::span<const BuiltIn> builtIns;  // a static table
    Object* proto = nullptr;                    // __proto__; not owned
    std::unique_ptr<ScriptFunction> function;   // kFunction written in the movie
    NativeFunction native = nullptr;            // kFunction built in: its function
    std::vector<Value> elements;                // kArray
    std::uint64_t clip = 0;                     // kClip, kColor, kSound: the clip's serial
    Value primitive;                            // kString, kNumber, kBoolean, kDate
    std::string clipPath;                       // kClip: its target path, kept current by the player
    std::shared_ptr<ScriptBitmap> bitmap;       // kBitmapData: its pixels, shared with the clips it is attached to
    bool marked = false;

    bool IsCallable() const { return kind == kFunction; }
};

}  // namespace vorlane::swf
