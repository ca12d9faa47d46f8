// escape / unescape, encodeURI / decodeURI and their Component forms, and
// flash.utils' escapeMultiByte / unescapeMultiByte. The functions take a
// String parameter: called with none they see "undefined", given undefined
// they see null (so "null"), as a typed parameter is coerced.
#include <cstdio>

#include "runtime/avm2/lib_language.h"
#include "runtime/avm2/machine.h"

namespace vorlane::swf::avm2 {
namespace {

using Args = std::vector<Value>;

std::u16string Input(Machine& m, const Args& a) {
    if (a.empty()) return u"undefined";
    if (a[0].IsNullish()) return u"null";
    return ToUnits(m.ToString(a[0]));
}

Value Result(Machine& m, const std::u16string& u) {
    std::string s = FromUnits(u);
    m.CheckString(s);
    return Value::String(std::move(s));
}

// Writes only the low eight bits of v, always as two upper-case digits: 10 becomes "%0A". Callers
// pass single bytes.
void Hex2(std::u16string& out, unsigned v) {
    static const char* kDigits = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(static_cast<char16_t>(kDigits[(v >> 4) & 15]));
    out.push_back(static_cast<char16_t>(kDigits[v & 15]));
}

// Accepts digits of either case; -1 marks anything else, since 0 is a valid value.
int HexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// The value of n hex digits at u[i], or -1.
int HexAt(const std::u16string& u, std::size_t i, int n) {
    // Too few units left counts as a malformed number, so callers can ask at any position without
    // testing the length first.
    if (i + static_cast<std::size_t>(n) > u.size()) return -1;
    int v = 0;
    for (int k = 0; k < n; ++k) {
        int d = HexValue(u[i + static_cast<std::size_t>(k)]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

bool Alnum(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
// The kept set is shared by Escape and EscapeMultiByte, so a change here alters both.
bool EscapeKeeps(char16_t c) {
    return Alnum(c) || c == '@' || c == '-' || c == '_' || c == '.' || c == '*' || c == '+' || c == '/';
}

// Works on single UTF-16 units without joining surrogate pairs: U+00E9 becomes "%E9", U+20AC
// becomes "%u20AC", and a pair gives two %u forms.
Value Escape(Machine& m, Value&, Args& a) {
    std::u16string out;
    for (char16_t c : Input(m, a)) {
        if (EscapeKeeps(c)) {
            out.push_back(c);
        } else if (c < 0x100) {
            Hex2(out, c);
        } else {
            // A unit is at most FFFF, so the text is six characters and, with its terminator, fits
            // the buffer.
            char buf[8];
            std::snprintf(buf, sizeof buf, "%%u%04X", static_cast<unsigned>(c));
            for (const char* p = buf; *p; ++p) out.push_back(static_cast<char16_t>(*p));
        }
    }
    return Result(m, out);
}

// Raises no error on malformed escapes: the "%" is copied as it stands and the characters after it
// are read as ordinary text, so "%zz" comes back unchanged.
Value Unescape(Machine& m, Value&, Args& a) {
    auto in = Input(m, a);
    std::u16string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%') {
            if (i + 1 < in.size() && in[i + 1] == 'u') {
                int v = HexAt(in, i + 2, 4);
                if (v >= 0) {
                    out.push_back(static_cast<char16_t>(v));
                    // Together with the loop's own increment this passes all six characters of
                    // "%uXXXX"; the shorter form below skips three in the same way.
                    i += 5;
                    continue;
                }
            } else {
                int v = HexAt(in, i + 1, 2);
                if (v >= 0) {
                    out.push_back(static_cast<char16_t>(v));
                    i += 2;
                    continue;
                }
            }
        }
        out.push_back(in[i]);
    }
    return Result(m, out);
}

bool UriMark(char16_t c) {
    return c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
}
// encodeURI leaves these as they are and decodeURI leaves their escapes alone, so the separators
// of a whole URI keep their meaning; the Component forms give them no special treatment.
bool UriReserved(char16_t c) {
    return c == ';' || c == '/' || c == '?' || c == ':' || c == '@' || c == '&' || c == '=' || c == '+' || c == '$' ||
           c == ',' || c == '#';
}

// Everything outside the kept set as UTF-8 in %XX; a lone surrogate is a URIError.
std::u16string Encode(Machine& m, const std::u16string& in, bool component, const char* fn) {
    std::u16string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char16_t c = in[i];
        if (Alnum(c) || UriMark(c) || (!component && UriReserved(c))) {
            out.push_back(c);
            continue;
        }
        std::uint32_t cp = c;
        // A low surrogate met here has no high one before it, because a valid pair is consumed
        // whole further down.
        if (c >= 0xDC00 && c <= 0xDFFF) m.ThrowError("URIError", 1052, std::string("Invalid URI passed to ") + fn + " function.");
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF)
                m.ThrowError("URIError", 1052, std::string("Invalid URI passed to ") + fn + " function.");
            // Joins the pair and steps over its second half: D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((c - 0xD800u) << 10) + (in[++i] - 0xDC00u);
        }
        if (cp < 0x80) {
            Hex2(out, cp);
        } else if (cp < 0x800) {
            // The lead byte carries the top bits and each following byte six more: U+00E9 gives C3
            // and A9, written "%C3%A9". The longer forms below work alike.
            Hex2(out, 0xC0 | cp >> 6), Hex2(out, 0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            Hex2(out, 0xE0 | cp >> 12), Hex2(out, 0x80 | ((cp >> 6) & 0x3F)), Hex2(out, 0x80 | (cp & 0x3F));
        } else {
            Hex2(out, 0xF0 | cp >> 18), Hex2(out, 0x80 | ((cp >> 12) & 0x3F)), Hex2(out, 0x80 | ((cp >> 6) & 0x3F));
            Hex2(out, 0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// %XX sequences as UTF-8; ones that decode to a reserved character stay escaped in decodeURI.
std::u16string Decode(Machine& m, const std::u16string& in, bool component, const char* fn) {
    // The code after each call to bad relies on the exception: a failed HexAt gives -1, which must
    // not go on to be used as a byte.
    auto bad = [&]() { m.ThrowError("URIError", 1052, std::string("Invalid URI passed to ") + fn + " function."); };
    std::u16string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.push_back(in[i]);
            continue;
        }
        // Kept so that a reserved character's escape can be copied exactly as written, down to the
        // case of its digits.
        const std::size_t start = i;
        int b = HexAt(in, i + 1, 2);
        if (b < 0) bad();
        // Leaves i on the escape's last digit, which is where both the loop's increment and the
        // reading of following bytes expect it.
        i += 2;
        if (b < 0x80) {
            char16_t c = static_cast<char16_t>(b);
            // decodeURI leaves "%2F" as it is, while decodeURIComponent turns it into "/". Testing
            // single bytes is enough, as the reserved characters are all ASCII.
            if (!component && UriReserved(c)) out.append(in, start, 3);
            else out.push_back(c);
            continue;
        }
        // The lead byte tells how many bytes follow; a continuation byte in this place, or F8 and
        // above, is an error.
        int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) bad();
        // Keeps the lead byte's payload: the mask is 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes.
        std::uint32_t cp = static_cast<std::uint32_t>(b & (0x3F >> extra));
        for (int k = 0; k < extra; ++k) {
            if (i + 1 >= in.size() || in[i + 1] != '%') bad();
            int n = HexAt(in, i + 2, 2);
            // Each following byte must have the form 10xxxxxx, and its low six bits are appended
            // to cp.
            if (n < 0 || (n & 0xC0) != 0x80) bad();
            cp = cp << 6 | static_cast<std::uint32_t>(n & 0x3F);
            i += 3;
        }
        // The smallest value allowed for each length, which rejects needlessly long forms:
        // "%C0%AF" decodes to 0x2F, below 0x80, and is an error. Surrogates and values above
        // 0x10FFFF are refused as well.
        static const std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) bad();
        // Above the 16-bit range the value is split into two units: 0x1F600 less 0x10000 is
        // 0xF600, giving D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

Value EncodeUri(Machine& m, Value&, Args& a) { return Result(m, Encode(m, Input(m, a), false, "encodeURI")); }
Value EncodeUriComponent(Machine& m, Value&, Args& a) { return Result(m, Encode(m, Input(m, a), true, "encodeURIComponent")); }
Value DecodeUri(Machine& m, Value&, Args& a) { return Result(m, Decode(m, Input(m, a), false, "decodeURI")); }
Value DecodeUriComponent(Machine& m, Value&, Args& a) { return Result(m, Decode(m, Input(m, a), true, "decodeURIComponent")); }

// escapeMultiByte: escape's kept set, everything else as UTF-8 bytes.
Value EscapeMultiByte(Machine& m, Value&, Args& a) {
    auto in = Input(m, a);
    std::u16string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == 0) break;  // the text ends at a NUL
        if (EscapeKeeps(in[i])) {
            out.push_back(in[i]);
            continue;
        }
        // A pair must be converted together, as its halves mean nothing alone. Where Encode raises
        // a URIError for an unpaired surrogate, this function carries on.
        const bool pair = in[i] >= 0xD800 && in[i] <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF;
        const bool lone = !pair && in[i] >= 0xD800 && in[i] <= 0xDFFF;
        std::size_t n = pair ? 2 : 1;
        // A lone surrogate is no character: it goes out as the replacement character.
        std::string bytes = lone ? std::string("\xEF\xBF\xBD") : FromUnits(in.substr(i, n));
        for (unsigned char b : bytes) Hex2(out, b);
        i += n - 1;
    }
    return Result(m, out);
}

// Collects bytes first and converts them from UTF-8 at the end, because one character may span
// several escapes: "%C3%A9" is a single U+00E9.
Value UnescapeMultiByte(Machine& m, Value&, Args& a) {
    auto in = Input(m, a);
    std::string bytes;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%') {
            int v = HexAt(in, i + 1, 2);
            if (v == 0) break;  // the text ends at a NUL
            // A malformed escape gives -1 and falls through, so its "%" is kept as ordinary text.
            if (v > 0) {
                bytes.push_back(static_cast<char>(v));
                i += 2;
                continue;
            }
        }
        bytes += FromUnits(in.substr(i, 1));
    }
    return Result(m, ToUnits(bytes));
}

}  // namespace

void InstallUri(Machine& m) {
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"escape", Escape}, {"unescape", Unescape},
                            {"encodeURI", EncodeUri}, {"encodeURIComponent", EncodeUriComponent},
                            {"decodeURI", DecodeUri}, {"decodeURIComponent", DecodeUriComponent}})
        m.NativeGlobalFunction(name, fn);
    // These two are bound under the flash.utils namespace, so they are added to the global traits
    // by hand instead of through NativeGlobalFunction.
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"escapeMultiByte", EscapeMultiByte},
                            {"unescapeMultiByte", UnescapeMultiByte}}) {
        Binding& b = m.builtinGlobal->traits->Add(name, Ns{0x16, "flash.utils", 0});
        b.kind = Binding::kMethod;
        b.method.native = fn;
    }
}

}  // namespace vorlane::swf::avm2
