// A small JSON reader for the files swfplay takes (its input events). It is
// bounded: the text, the nesting and the number of values are capped, and
// every error names the line and column where reading stopped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::swfplay {

struct JsonMember;

struct JsonValue {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
    bool boolean = false;
    double number = 0;
    std::string text;                                       // a string, UTF-8
    std::vector<JsonValue> elements;                        // an array
    std::vector<JsonMember> members;  // an object, in the order written
    int line = 1, column = 1;                                // where the value starts

    // The member of that name, or null; an object never holds a name twice (the reader refuses it).
    const JsonValue* Member(std::string_view name) const;
    static const char* KindName(Kind kind);
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

struct JsonLimits {
    std::size_t maxBytes = 16u << 20;
    int maxDepth = 32;
    std::size_t maxValues = 1u << 20;
};

struct JsonError {
    int line = 0, column = 0;
    std::string message;
};

std::optional<JsonValue> ParseJson(std::string_view text, JsonError& error, const JsonLimits& limits = {});

}  // namespace vorlane::swfplay
