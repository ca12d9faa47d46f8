// Number and Boolean: their constructors (conversions when called as
// functions), Number's constants, and the methods of both prototypes; the
// valueOf that String and Date share with them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

Value Avm1Machine::Libraries::PrimitiveValueOf(Avm1Machine& p, NativeCall& call) {
    Object* self = call.SelfObject();
    return self ? self->primitive : call.self;
}

struct Avm1Machine::Libraries::NumberLibrary {
    // Called as a function: the conversion. As a constructor (self null): a wrapper object.
    static Value Wrap(Avm1Machine& p, NativeCall& call, Value primitive, Object::Kind kind, Object* proto) {
        if (call.self.type != Value::kNull) return primitive;
        Object* o = p.NewObject(kind, proto);
        if (o) o->primitive = primitive;
        return Value::Of(o);
    }

    static Value Construct(Avm1Machine& p, NativeCall& call) {
        return Wrap(p, call, Value::Number(call.args.empty() ? 0 : call.Number(0)), Object::kNumber, p.numberProto);
    }

    static Value ConstructBoolean(Avm1Machine& p, NativeCall& call) {
        if (call.args.empty() && call.self.type != Value::kNull) return Value::Undefined();  // Boolean() gives nothing
        return Wrap(p, call, Value::Bool(call.Arg(0).ToBool(call.version)), Object::kBoolean, p.booleanProto);
    }

    // toString(radix): a radix of 2 to 36 but 10 writes the number as a 32-bit integer in that base (one out of that
    // range as the most negative, its digits as the reference computes them, past '0' for negative remainders);
    // any other radix, or none, as the number reads.
    static Value ToString(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        Value v = self ? self->primitive : call.self;
        if (v.type == Value::kNumber && !call.args.empty()) {
            const double r = call.Number(0);
            if (r >= 2 && r < 37 && static_cast<int>(r) != 10) {
                const int radix = static_cast<int>(r);
                const double n = v.number;
                std::int32_t whole = n >= -2147483648.0 && n < 2147483648.0 ? static_cast<std::int32_t>(n) : INT32_MIN;
                const bool negative = whole < 0;
                if (negative) whole = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(whole));
                std::string digits;
                do {
                    const int d = whole % radix;
                    digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
                    whole /= radix;
                } while (whole != 0);
                return Value::String((negative ? "-" : "") + digits);
            }
        }
        return Value::String(v.ToString(call.version));
    }

    static constexpr double kInfinity = std::numeric_limits<double>::infinity();
    static constexpr auto kStatics = Members({
        BuiltIn::Number("MAX_VALUE", std::numeric_limits<double>::max()),
        BuiltIn::Number("MIN_VALUE", std::numeric_limits<double>::denorm_min()),
        BuiltIn::Number("NaN", std::numeric_limits<double>::quiet_NaN()),
        BuiltIn::Number("POSITIVE_INFINITY", kInfinity),
        BuiltIn::Number("NEGATIVE_INFINITY", -kInfinity),
    });
    // Boolean's prototype has the same two.
    static constexpr auto kPrototype = Members({{"toString", ToString}, {"valueOf", PrimitiveValueOf}});
};

void Avm1Machine::Libraries::OpenNumber(Avm1Machine& p) {
    if (Object* c = Constructor(p, NumberLibrary::Construct, "Number", p.numberProto)) c->builtIns = NumberLibrary::kStatics;
    Constructor(p, NumberLibrary::ConstructBoolean, "Boolean", p.booleanProto);
    p.numberProto->builtIns = NumberLibrary::kPrototype;
    p.booleanProto->builtIns = NumberLibrary::kPrototype;
}

}  // namespace vorlane::swf
