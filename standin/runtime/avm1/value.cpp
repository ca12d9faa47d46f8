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
    if (n == 0) return "0";
    char buffer[40];
    if (std::fabs(n) < 1e15 && n == std::floor(n)) {
        std::snprintf(buffer, sizeof buffer, "%.0f", n);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.15g", n);
    }
    return buffer;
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
    case kString: {
        std::size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string::npos) return version >= 7 ? std::numeric_limits<double>::quiet_NaN() : 0;
        const char* begin = text.c_str() + start;
        char* end = nullptr;
        double v = std::strtod(begin, &end);
        while (end && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) ++end;
        if (end == begin || (end && *end != 0)) return std::numeric_limits<double>::quiet_NaN();
        return v;
    }
    }
    return 0;
}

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
            for (std::size_t i = 0; i < object->elements.size(); ++i) {
                if (i) out += ',';
                const Value& e = object->elements[i];
                // Nested arrays are written out once; deeper ones would go round in circles.
                if (e.IsObject() && e.object->kind == Object::kArray) {
                    out += "[array]";
                } else if (e.type != kUndefined) {
                    out += e.ToString(version);
                }
                if (out.size() > (1u << 20)) break;
            }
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
