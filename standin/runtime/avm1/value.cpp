#include "runtime/avm1/value.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vorlane::swf {

std::string NumberToString(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    if (n == 0) return "0";  // -0 as well
    // 15 significant digits, rounded once; then written plainly or with an exponent as the reference does.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(n));
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Near the largest number, digits rounded up would read back as Infinity: those are cut instead.
    if (exponent == 308 && std::isinf(std::strtod(buffer, nullptr))) {
        std::size_t i = digits.size();
        while (i-- > 0 && digits[i] == '0') digits[i] = '9';
        if (i < digits.size()) --digits[i];
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = n < 0 ? "-" : "";
    if (exponent >= 15 || exponent < -6) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(exponent < 0 ? -exponent : exponent);
    } else if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return out;
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A decimal number at the start of the text (sign, digits, fraction, exponent), read through the C library so
// that it rounds as it should; the length read, 0 when there are no digits.
std::size_t ReadDecimal(std::string_view text, double& out) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    std::string copy(text.substr(0, i));
    out = std::strtod(copy.c_str(), nullptr);
    return i;
}

}  // namespace

double StringToNumber(std::string_view text, int version) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (version < 5) {
        // The format's first scripts read the number the text begins with, and 0 when it begins with none.
        std::size_t start = 0;
        while (start < text.size() && IsSpace(text[start])) ++start;
        double v = 0;
        return ReadDecimal(text.substr(start), v) ? v : 0;
    }
    std::size_t start = 0;
    while (start < text.size() && IsSpace(text[start])) ++start;
    std::string_view rest = text.substr(start);
    if (rest.empty()) return nan;
    // Hexadecimal and octal are read as 32-bit integers (wrapping), then signed.
    auto wrapped = [](std::uint32_t bits, bool negative) {
        const double v = static_cast<std::int32_t>(bits);
        return negative ? -v : v;
    };
    if (version >= 6 && rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        // The sign after the prefix; every other character a hex digit.
        std::size_t i = 2;
        bool negative = false;
        if (rest[i] == '+' || rest[i] == '-') negative = rest[i++] == '-';
        if (i == rest.size()) return nan;
        std::uint32_t bits = 0;
        for (; i < rest.size(); ++i) {
            const int d = HexDigit(rest[i]);
            if (d < 0) return nan;
            bits = bits * 16 + static_cast<std::uint32_t>(d);
        }
        return wrapped(bits, negative);
    }
    if (version >= 6 && start == 0) {
        // A leading zero (after a sign, with no space before) and nothing but octal digits.
        std::size_t i = 0;
        bool negative = false;
        if (rest[0] == '+' || rest[0] == '-') negative = rest[i++] == '-';
        if (i + 1 < rest.size() && rest[i] == '0') {
            bool octal = true;
            for (std::size_t j = i; j < rest.size() && octal; ++j) octal = rest[j] >= '0' && rest[j] <= '7';
            if (octal) {
                std::uint32_t bits = 0;
                for (std::size_t j = i; j < rest.size(); ++j) bits = bits * 8 + static_cast<std::uint32_t>(rest[j] - '0');
                return wrapped(bits, negative);
            }
        }
    }
    double v = 0;
    return ReadDecimal(rest, v) == rest.size() ? v : nan;
}

double Value::ToNumber(int version) const {
    switch (type) {
    case kUndefined:
    case kNull: return version >= 7 ? std::numeric_limits<double>::quiet_NaN() : 0;
    case kBool: return boolean ? 1 : 0;
    case kNumber: return number;
    case kObject:
        if (object && (object->kind == Object::kNumber || object->kind == Object::kString ||
                       object->kind == Object::kBoolean || object->kind == Object::kDate))
            return object->primitive.ToNumber(version);
        return std::numeric_limits<double>::quiet_NaN();
    case kString: return StringToNumber(text, version);
    }
    return 0;
}

namespace {

// An array's elements joined with commas into out, arrays in it joined in turn (a few deep: deeper ones may
// loop), the whole text capped.
void AppendArrayText(const Object& array, int version, int nesting, std::string& out) {
    for (std::size_t i = 0; i < array.elements.size() && out.size() <= (1u << 20); ++i) {
        if (i) out += ',';
        const Value& e = array.elements[i];
        if (e.IsObject() && e.object->kind == Object::kArray) {
            if (nesting < 16) AppendArrayText(*e.object, version, nesting + 1, out);
        } else {
            out += e.ToString(version);
        }
    }
}

}  // namespace

std::string Value::ToString(int version) const {
    switch (type) {
    case kUndefined: return version >= 7 ? "undefined" : "";
    case kNull: return "null";
    case kBool: return boolean ? "true" : "false";
    case kNumber: return NumberToString(number);
    case kString: return text;
    case kObject: {
        if (!object) return "null";
        switch (object->kind) {
        case Object::kClip: return object->clipPath;
        case Object::kFunction: return "[type Function]";
        case Object::kString:
        case Object::kNumber:
        case Object::kBoolean: return object->primitive.ToString(version);
        case Object::kArray: {
            std::string out;
            AppendArrayText(*object, version, 0, out);
            return out;
        }
        default: return "[object Object]";
        }
    }
    }
    return {};
}

bool Value::ToBool(int version) const {
    switch (type) {
    case kUndefined:
    case kNull: return false;
    case kBool: return boolean;
    case kNumber: return number != 0 && !std::isnan(number);
    case kObject: return object != nullptr;
    case kString:
        if (version >= 7) return !text.empty();
        {
            double n = ToNumber(version);
            return n != 0 && !std::isnan(n);
        }
    }
    return false;
}

}  // namespace vorlane::swf
