// AMF0, the binary form of script values that shared-object files (.sol) hold,
// read and written as a tree of values of its own, so either script machine can
// convert its objects to and from it. Reading is bounded: damaged or lying bytes
// give nullopt, never a read past the end or unbounded work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlane::swf::amf0 {

struct Value;
struct Member;
using Members = std::vector<Member>;

struct Value {
    enum Type : std::uint8_t {
        kNumber = 0x00, kBoolean = 0x01, kString = 0x02, kObject = 0x03, kNull = 0x05, kUndefined = 0x06,
        kReference = 0x07, kEcmaArray = 0x08, kStrictArray = 0x0A, kDate = 0x0B, kXml = 0x0F, kTypedObject = 0x10,
    } type = kUndefined;
    double number = 0;         // kNumber; kDate: ms since 1970 UTC
    bool boolean = false;      // kBoolean
    std::string text;          // kString, kXml; kTypedObject: its class name
    Members members;           // kObject, kTypedObject, kEcmaArray
    std::vector<Value> elements;  // kStrictArray
    std::uint32_t length = 0;  // kEcmaArray: its length; kReference: the index of the object referred to
    std::int16_t timeZone = 0; // kDate: minutes, as written (readers ignore it)

    static Value Of(Type type);
    static Value Number(double n);
    static Value Bool(bool b);
    static Value String(std::string s);
    // The index counts objects, typed objects and both kinds of array in the order they begin in the data.
    static Value Reference(std::uint32_t index);
};

struct Member {
    std::string first;  // the name
    Value second;
    Member(std::string name, Value value) : first(std::move(name)), second(std::move(value)) {}
};

inline Value Value::Of(Type type) {
    Value v;
    v.type = type;
    return v;
}
inline Value Value::Number(double n) {
    Value v = Of(kNumber);
    v.number = n;
    return v;
}
inline Value Value::Bool(bool b) {
    Value v = Of(kBoolean);
    v.boolean = b;
    return v;
}
inline Value Value::String(std::string s) {
    Value v = Of(kString);
    v.text = std::move(s);
    return v;
}
inline Value Value::Reference(std::uint32_t index) {
    Value v = Of(kReference);
    v.length = index;
    return v;
}

// What reading accepts: values nested deeper, or more values in all, make the data unreadable.
struct ReadLimits {
    int maxDepth = 64;
    std::size_t maxValues = 1u << 20;
};

// One value from the front of bytes; `used` says how many bytes it took.
std::optional<Value> ReadValue(std::string_view bytes, std::size_t& used, const ReadLimits& limits = {});
// A value's bytes; strings longer than 65535 bytes are written as long strings.
void WriteValue(const Value& value, std::string& out);

// A shared-object file: its name and its data's members, in file order.
struct SolFile {
    std::string name;
    Members members;
};
std::optional<SolFile> ReadSol(std::string_view bytes, const ReadLimits& limits = {});
std::string WriteSol(const SolFile& file);

}  // namespace vorlane::swf::amf0
