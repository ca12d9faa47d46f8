// String: its constructor (a conversion when called as a function),
// String.fromCharCode, and the methods of its prototype, which act on any
// receiver as the text it reads as.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "runtime/avm1/natives.h"
#include "runtime/unicode_case.h"
#include "runtime/text/text_layout.h"

namespace vorlane::swf {

std::u16string UnitsOf(const std::string& text, int version) {
    std::u16string units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n = version < 6 || c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        bool whole = n > 1 && i + n <= text.size();
        for (std::size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        std::uint32_t code = c;
        if (whole) {
            code = c & (0xFF >> (n + 1));
            for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        } else {
            n = 1;  // a broken sequence counts byte by byte
        }
        if (code >= 0xD800 && code < 0xE000) {
            units.push_back(0xFFFD);  // half a pair written on its own is no character
        } else if (code > 0xFFFF) {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        i += n;
    }
    return units;
}

std::size_t UnitCount(const std::string& text, int version) {
    if (version < 6 || std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text.size();
    return UnitsOf(text, version).size();
}

std::string TextOf(const std::u16string& units, int version) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t code = units[i];
        if (version < 6) {
            out.push_back(static_cast<char>(code));
            continue;
        }
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;  // half a pair has no UTF-8 of its own
        }
        AppendUtf8(out, code);
    }
    return out;
}

struct Avm1Machine::Libraries::StringLibrary {
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        Value primitive = Value::String(call.args.empty() ? std::string() : call.Text(0));
        // Called as a function: the conversion. As a constructor (self null): a wrapper object.
        if (call.self.type != Value::kNull) return primitive;
        Object* o = p.NewObject(Object::kString, p.stringProto);
        if (o) o->primitive = primitive;
        return Value::Of(o);
    }

    // Each code as a 16-bit unit (wrapping); a 0 ends the text.
    static Value FromCharCode(Avm1Machine& p, NativeCall& call) {
        Units units;
        for (std::size_t i = 0; i < call.args.size(); ++i) {
            const char16_t c = static_cast<char16_t>(ToUint32(call.Number(i)) & 0xFFFF);
            if (c == 0) break;
            units.push_back(c);
        }
        return Text(units, call.version);
    }

    // A method of the prototype, on the text its receiver reads as, in the units the reference counts: from
    // format 6 UTF-16 code units (a character past U+FFFF is two), before it bytes. Text that is all ASCII
    // (most of it) is worked on as it is, its bytes being its units.
    using Units = std::u16string;
    template <Value (*bytes)(Avm1Machine&, const std::string&, NativeCall&), Value (*units)(Avm1Machine&, const Units&, NativeCall&)>
    static Value OnText(Avm1Machine& p, NativeCall& call) {
        const std::string text = p.Text(call.self);
        if (call.version < 6 || IsAscii(text)) return bytes(p, text, call);
        return units(p, UnitsOf(text, call.version), call);
    }
    static bool IsAscii(const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    // The text of units, and text as units, for either kind.
    static Value Text(const Units& units, int version) { return Value::String(TextOf(units, version)); }
    static Value Text(const std::string& bytes, int) { return Value::String(bytes); }
    static Units As(const Units*, const std::string& text, int version) { return UnitsOf(text, version); }
    static const std::string& As(const std::string*, const std::string& text, int) { return text; }
    template <class Str>
    static auto Arg(NativeCall& call, const std::string& text) -> decltype(As(static_cast<const Str*>(nullptr), text, 0)) {
        return As(static_cast<const Str*>(nullptr), text, call.version);
    }

    // An index argument: fallback when it is missing or undefined, 0 for NaN; a 32-bit integer, as the
    // reference reads it (an infinity as far as it goes).
    static long long Index(NativeCall& call, std::size_t i, long long fallback) {
        if (i >= call.args.size() || call.args[i].type == Value::kUndefined) return fallback;
        double n = call.Number(i);
        if (std::isnan(n)) return 0;
        if (std::isinf(n)) return n > 0 ? INT32_MAX : INT32_MIN;
        return ToInt32(n);
    }
    template <class Str>
    static long long Within(const Str& s, long long v) { return std::clamp<long long>(v, 0, static_cast<long long>(s.size())); }
    template <class Str>
    static Str Part(const Str& s, long long from, long long count) {
        return s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
    }

    template <class Str>
    static Value CharAt(Avm1Machine& p, const Str& s, NativeCall& call) {
        long long i = Index(call, 0, 0);
        return Text(i >= 0 && i < static_cast<long long>(s.size()) ? Part(s, i, 1) : Str(), call.version);
    }

    template <class Str>
    static Value CharCodeAt(Avm1Machine& p, const Str& s, NativeCall& call) {
        long long i = Index(call, 0, 0);
        return Value::Number(i >= 0 && i < static_cast<long long>(s.size()) ? static_cast<double>(static_cast<std::make_unsigned_t<typename Str::value_type>>(s[static_cast<std::size_t>(i)])) : std::nan(""));
    }

    // The methods that need an argument give undefined without one.
    template <class Str>
    static Value IndexOf(Avm1Machine& p, const Str& s, NativeCall& call) {
        if (call.args.empty()) return Value::Undefined();
        const long long from = Index(call, 1, 0);
        if (from > static_cast<long long>(s.size())) return Value::Number(-1);
        std::size_t found = s.find(Arg<Str>(call, call.Text(0)), static_cast<std::size_t>(Within(s, from)));
        return Value::Number(found == Str::npos ? -1 : static_cast<double>(found));
    }

    template <class Str>
    static Value LastIndexOf(Avm1Machine& p, const Str& s, NativeCall& call) {
        if (call.args.empty()) return Value::Undefined();
        const long long size = static_cast<long long>(s.size());
        long long from = Index(call, 1, size);
        if (from < 0) return Value::Number(-1);
        std::size_t found = s.rfind(Arg<Str>(call, call.Text(0)), static_cast<std::size_t>(Within(s, from)));
        return Value::Number(found == Str::npos ? -1 : static_cast<double>(found));
    }

    // substr(from, count): a negative start counts from the end.
    template <class Str>
    static Value Substr(Avm1Machine& p, const Str& s, NativeCall& call) {
        if (call.args.empty()) return Value::Undefined();
        const long long size = static_cast<long long>(s.size());
        long long from = Index(call, 0, 0);
        if (from < 0) from = std::max(0LL, size + from);
        from = Within(s, from);
        long long count = Index(call, 1, size - from);
        if (count < 0) {
            // A negative count counts back from the end, and gives nothing when that reaches the text's end.
            count += size;
            if (from + count >= size) count = 0;
        }
        count = std::clamp<long long>(count, 0, size - from);
        return Text(Part(s, from, count), call.version);
    }

    // substring(a, b): the ends in either order.
    template <class Str>
    static Value Substring(Avm1Machine& p, const Str& s, NativeCall& call) {
        if (call.args.empty()) return Value::Undefined();
        long long a = Within(s, Index(call, 0, 0)), b = Within(s, Index(call, 1, static_cast<long long>(s.size())));
        if (a > b) std::swap(a, b);
        return Text(Part(s, a, b - a), call.version);
    }

    // slice(a, b): negative ends count from the end.
    template <class Str>
    static Value Slice(Avm1Machine& p, const Str& s, NativeCall& call) {
        if (call.args.empty()) return Value::Undefined();
        const long long size = static_cast<long long>(s.size());
        long long a = Index(call, 0, 0), b = Index(call, 1, size);
        if (a < 0) a += size;
        if (b < 0) b += size;
        a = Within(s, a);
        b = Within(s, b);
        return Text(a < b ? Part(s, a, b - a) : Str(), call.version);
    }

    // split(separator, limit): at most limit parts (a limit below 1 gives none); no separator, the whole text.
    template <class Str>
    static Value Split(Avm1Machine& p, const Str& s, NativeCall& call) {
        std::vector<Value> parts;
        std::size_t limit = p.stage.limits.maxArrayLength;
        if (call.args.size() > 1 && call.args[1].type != Value::kUndefined) {
            const long long n = Index(call, 1, 0);
            limit = n < 1 ? 0 : std::min<std::size_t>(limit, static_cast<std::size_t>(n));
        }
        if (call.args.empty() || call.args[0].type == Value::kUndefined) {
            parts.push_back(Text(s, call.version));
        } else if (limit == 0) {
        } else {
            const std::string separatorText = p.Text(call.args[0]);
            const auto separator = Arg<Str>(call, separatorText);
            if (separator.empty()) {
                for (auto c : s) {
                    if (parts.size() >= limit) break;
                    parts.push_back(Text(Str(1, c), call.version));
                }
            } else {
                std::size_t start = 0;
                while (parts.size() < limit) {
                    std::size_t at = s.find(separator, start);
                    parts.push_back(Text(s.substr(start, at == Str::npos ? Str::npos : at - start), call.version));
                    if (at == Str::npos) break;
                    start = at + separator.size();
                }
            }
        }
        return Value::Of(p.NewArray(std::move(parts)));
    }

    // Bytes (format 5 text) change case in ASCII only; units by the player's case table.
    static char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
    static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
    static char16_t Upper(char16_t c) { return UpperCaseUnit(c); }
    static char16_t Lower(char16_t c) { return LowerCaseUnit(c); }

    template <class Str>
    static Value ToUpperCase(Avm1Machine& p, const Str& s, NativeCall& call) {
        Str out = s;
        for (auto& c : out) c = Upper(c);
        return Text(out, call.version);
    }

    template <class Str>
    static Value ToLowerCase(Avm1Machine& p, const Str& s, NativeCall& call) {
        Str out = s;
        for (auto& c : out) c = Lower(c);
        return Text(out, call.version);
    }

    template <class Str>
    static Value Concat(Avm1Machine& p, const Str& units, NativeCall& call) {
        std::string out = Text(units, call.version).text;
        for (auto& a : call.args) {
            out += p.Text(a);
            if (out.size() > p.stage.limits.maxStringLength) break;
        }
        return Value::String(out);
    }

    template <class Str>
    static Value ToString(Avm1Machine& p, const Str& s, NativeCall& call) { return Text(s, call.version); }

    static constexpr auto kStatics = Members({{"fromCharCode", FromCharCode}});
    static constexpr auto kPrototype = Members({
        {"charAt", OnText<CharAt<std::string>, CharAt<Units>>},
        {"charCodeAt", OnText<CharCodeAt<std::string>, CharCodeAt<Units>>},
        {"indexOf", OnText<IndexOf<std::string>, IndexOf<Units>>},
        {"lastIndexOf", OnText<LastIndexOf<std::string>, LastIndexOf<Units>>},
        {"substr", OnText<Substr<std::string>, Substr<Units>>},
        {"substring", OnText<Substring<std::string>, Substring<Units>>},
        {"slice", OnText<Slice<std::string>, Slice<Units>>},
        {"split", OnText<Split<std::string>, Split<Units>>},
        {"toUpperCase", OnText<ToUpperCase<std::string>, ToUpperCase<Units>>},
        {"toLowerCase", OnText<ToLowerCase<std::string>, ToLowerCase<Units>>},
        {"concat", OnText<Concat<std::string>, Concat<Units>>},
        {"toString", OnText<ToString<std::string>, ToString<Units>>},
        {"valueOf", PrimitiveValueOf},
    });
};

void Avm1Machine::Libraries::OpenString(Avm1Machine& p) {
    if (Object* c = Constructor(p, StringLibrary::Construct, "String", p.stringProto)) c->builtIns = StringLibrary::kStatics;
    p.stringProto->builtIns = StringLibrary::kPrototype;
}

}  // namespace vorlane::swf
