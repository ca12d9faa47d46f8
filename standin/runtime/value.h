// AVM1 values: the few types the action core uses. Movie clips are referred
// to by their target path text, which is what the path-taking actions accept.
#pragma once

#include <string>

namespace vorlane::swf {

struct Value {
    enum Type { kUndefined, kNull, kBool, kNumber, kString } type = kUndefined;
    double number = 0;
    bool boolean = false;
    std::string text;

    static Value Undefined() { return {}; }
    static Value Null() { return Make(kNull); }
    static Value Bool(bool b) { return Make(kBool, 0, b); }
    static Value Number(double n) { return Make(kNumber, n); }
    static Value String(std::string s) { return Make(kString, 0, false, std::move(s)); }
    static Value Make(Type type, double number = 0, bool boolean = false, std::string text = {}) {
        Value v;
        v.type = type;
        v.number = number;
        v.boolean = boolean;
        v.text = std::move(text);
        return v;
    }

    double ToNumber(int version) const;
    std::string ToString(int version) const;
    bool ToBool(int version) const;
};

std::string NumberToString(double n);

}  // namespace vorlane::swf
