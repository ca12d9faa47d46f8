/*
 * Parses JSON text into a tree of JsonValue by recursive descent. ParseJson clears the error and
 * runs one Reader over the text; Value looks at the first character and hands over to Object,
 * Array, String or Number, and the first two call Value again for what they hold. They all share
 * one position in the text, which only moves back to point an error at the right place. A failure
 * returns false up the whole chain, so the caller gets either the complete tree or nullopt with
 * the first error.
 */
#include "swfplay/json_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace vorlane::swfplay {

// Searches in the order written. A value that is no object has no members and gives null. The
// pointer leads into members, so it lasts only as long as that vector is left unchanged.
const JsonValue* JsonValue::Member(std::string_view name) const {
    for (const JsonMember& m : members)
        if (m.name == name) return &m.value;
    return nullptr;
}

const char* JsonValue::KindName(Kind kind) {
    switch (kind) {
    case Kind::kNull: return "null";
    case Kind::kBool: return "a boolean";
    case Kind::kNumber: return "a number";
    case Kind::kString: return "a string";
    case Kind::kArray: return "an array";
    case Kind::kObject: return "an object";
    }
    // Reached only by a number outside the enum; the switch has a case for each kind.
    return "a value";
}

namespace {

// Writes one code point in one to four bytes, the lead byte first and then six bits per byte.
// U+20AC takes the three-byte branch: E0|2, 80|02, 80|2C, so E2 82 AC. It does not test for
// surrogates; String refuses or joins them before calling.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A cursor for a single parse. Each parsing method starts with at_ on the first character of its
// construct and, on success, leaves it just behind the last one. The text, the error and the
// limits are only referred to, so they must outlive the Reader.
class Reader {
public:
    Reader(std::string_view text, JsonError& error, const JsonLimits& limits)
        : text_(text), error_(error), limits_(limits) {}

    std::optional<JsonValue> Document() {
        if (text_.size() > limits_.maxBytes) {
            error_ = {1, 1, "the file is larger than " + std::to_string(limits_.maxBytes) + " bytes"};
            return std::nullopt;
        }
        // A byte-order mark is what some editors put first.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") Advance(3);
        SkipSpace();
        JsonValue value;
        if (!Value(value, 0)) return std::nullopt;
        SkipSpace();
        if (at_ < text_.size()) {
            Fail("unexpected text after the document");
            return std::nullopt;
        }
        return value;
    }

private:
    bool Fail(const std::string& message) {
        // The first message stays, as it is the one closest to the cause.
        if (error_.message.empty()) error_ = {line_, Column(), message};
        return false;
    }
    // Counts bytes, not characters, from the start of the line, beginning at 1.
    int Column() const { return static_cast<int>(at_ - lineStart_) + 1; }
    void Advance(std::size_t n) { at_ += n; }
    bool More() const { return at_ < text_.size(); }
    char Peek() const { return text_[at_]; }

    // The only place where lines are counted. That is enough, because String refuses a raw line
    // break and no other construct can contain one.
    void SkipSpace() {
        while (More()) {
            const char c = Peek();
            if (c == '\n') {
                ++at_;
                ++line_;
                lineStart_ = at_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else {
                break;
            }
        }
    }

    // Moves on only when the whole word matches. It does not look at what follows: "truex" yields
    // true and leaves the x for the caller to refuse.
    bool Literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        Advance(word.size());
        return true;
    }

    bool Value(JsonValue& out, int depth) {
        // Counts nested values as well as the outermost, so the cap covers the whole document and
        // not one array.
        if (++values_ > limits_.maxValues) return Fail("more than " + std::to_string(limits_.maxValues) + " values");
        if (!More()) return Fail("the text ends where a value should be");
        out.line = line_;
        out.column = Column();
        const char c = Peek();
        if (c == '{' || c == '[') {
            // The outermost container is at depth 0, so a maxDepth of 32 admits 32 containers
            // inside each other and refuses the 33rd. This also bounds the recursion and with it
            // the stack.
            if (depth >= limits_.maxDepth)
                return Fail("nested more than " + std::to_string(limits_.maxDepth) + " deep");
            return c == '{' ? Object(out, depth + 1) : Array(out, depth + 1);
        }
        if (c == '"') {
            out.kind = JsonValue::Kind::kString;
            return String(out.text);
        }
        if (c == '-' || (c >= '0' && c <= '9')) return Number(out);
        if (Literal("true")) {
            out.kind = JsonValue::Kind::kBool;
            out.boolean = true;
            return true;
        }
        if (Literal("false")) {
            out.kind = JsonValue::Kind::kBool;
            return true;
        }
        // The kind is already kNull by default, just as a false boolean needs no assignment above.
        if (Literal("null")) return true;
        return Fail("expected a value");
    }

    bool Array(JsonValue& out, int depth) {
        out.kind = JsonValue::Kind::kArray;
        Advance(1);
        SkipSpace();
        // An empty array is accepted only here. After a comma the loop goes straight to Value, so
        // "[1,]" fails with "expected a value".
        if (More() && Peek() == ']') return Advance(1), true;
        for (;;) {
            JsonValue element;
            if (!Value(element, depth)) return false;
            out.elements.push_back(std::move(element));
            SkipSpace();
            if (!More()) return Fail("the text ends inside an array");
            if (Peek() == ']') return Advance(1), true;
            if (Peek() != ',') return Fail("expected ',' or ']'");
            Advance(1);
            SkipSpace();
        }
    }

    bool Object(JsonValue& out, int depth) {
        out.kind = JsonValue::Kind::kObject;
        Advance(1);
        SkipSpace();
        if (More() && Peek() == '}') return Advance(1), true;
        for (;;) {
            // Also catches a comma before the closing brace, since a name must follow each comma.
            if (!More() || Peek() != '"') return Fail("expected a member name in quotes");
            // Kept because String moves past the name, and an error about a duplicate should point
            // at its opening quote.
            const int nameLine = line_, nameColumn = Column();
            std::string name;
            if (!String(name)) return false;
            if (out.Member(name)) {
                error_ = {nameLine, nameColumn, "\"" + name + "\" is given twice"};
                return false;
            }
            SkipSpace();
            if (!More() || Peek() != ':') return Fail("expected ':'");
            Advance(1);
            SkipSpace();
            JsonValue value;
            if (!Value(value, depth)) return false;
            out.members.push_back({std::move(name), std::move(value)});
            SkipSpace();
            if (!More()) return Fail("the text ends inside an object");
            if (Peek() == '}') return Advance(1), true;
            if (Peek() != ',') return Fail("expected ',' or '}'");
            Advance(1);
            SkipSpace();
        }
    }

    bool Hex4(std::uint32_t& out) {
        // at_ never passes the end of the text, so the subtraction cannot wrap around.
        if (text_.size() - at_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_ + i];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return false;
            out = out * 16 + static_cast<std::uint32_t>(digit);
        }
        Advance(4);
        return true;
    }

    bool String(std::string& out) {
        Advance(1);  // the opening quote
        for (;;) {
            if (!More()) return Fail("the text ends inside a string");
            // Unsigned, because a plain char may be negative for bytes from 0x80 up, and the test
            // for control characters would then refuse UTF-8 text. Such bytes are copied as they
            // stand.
            const auto c = static_cast<unsigned char>(Peek());
            if (c == '"') return Advance(1), true;
            if (c < 0x20) return Fail("a control character inside a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                Advance(1);
                continue;
            }
            Advance(1);
            if (!More()) return Fail("the text ends inside a string");
            const char e = Peek();
            Advance(1);
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t code = 0;
                if (!Hex4(code)) return Fail("\\u needs four hexadecimal digits");
                if (code >= 0xD800 && code < 0xDC00) {
                    std::uint32_t low = 0;
                    if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000)
                        return Fail("a high surrogate without its low half");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    return Fail("a low surrogate without its high half");
                }
                AppendUtf8(out, code);
                break;
            }
            default: at_ -= 2; return Fail(std::string("unknown escape \\") + e);  // at its backslash
            }
        }
    }

    // Checks the JSON grammar itself, because strtod accepts more than JSON allows, such as
    // hexadecimal or "inf".
    bool Number(JsonValue& out) {
        const std::size_t begin = at_;
        auto digits = [&] {
            std::size_t n = 0;
            while (More() && Peek() >= '0' && Peek() <= '9') Advance(1), ++n;
            return n;
        };
        if (Peek() == '-') Advance(1);
        // Nothing but a fraction or an exponent may follow a leading zero. "01" is read as 0, and
        // the 1 left over makes the caller fail.
        if (More() && Peek() == '0') {
            Advance(1);
        } else if (digits() == 0) {
            return Fail("expected a digit");
        }
        if (More() && Peek() == '.') {
            Advance(1);
            if (digits() == 0) return Fail("expected a digit after '.'");
        }
        if (More() && (Peek() == 'e' || Peek() == 'E')) {
            Advance(1);
            if (More() && (Peek() == '+' || Peek() == '-')) Advance(1);
            if (digits() == 0) return Fail("expected a digit in the exponent");
        }
        // strtod needs a terminating null, which a string_view does not promise.
        const std::string literal(text_.substr(begin, at_ - begin));
        out.kind = JsonValue::Kind::kNumber;
        out.number = std::strtod(literal.c_str(), nullptr);
        // A literal such as 1e999 becomes infinity. Going back to its start makes the error name
        // the number and not what comes after it.
        if (!std::isfinite(out.number)) {
            at_ = begin;
            return Fail("a number too large");
        }
        return true;
    }

    std::string_view text_;
    JsonError& error_;
    const JsonLimits& limits_;
    std::size_t at_ = 0, lineStart_ = 0, values_ = 0;
    int line_ = 1;
};

}  // namespace

std::optional<JsonValue> ParseJson(std::string_view text, JsonError& error, const JsonLimits& limits) {
    // Fail keeps a message that is already there, so one left from an earlier parse would hide the
    // new error.
    error = {};
    return Reader(text, error, limits).Document();
}

}  // namespace vorlane::swfplay
