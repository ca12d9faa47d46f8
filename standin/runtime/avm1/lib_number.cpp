// Number and Boolean: their constructors (conversions when called as
// functions), Number's constants, and the methods of both prototypes; the
// valueOf that String and Date share with them.
#include <algorithm>
#include <cmath>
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

    // toString(radix): digits in that base for whole numbers; base 10 as any number reads.
    static Value ToString(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        Value v = self ? self->primitive : call.self;
        if (v.type == Value::kNumber && !call.args.empty()) {
            const double radixValue = call.Number(0);
            int radix = std::isfinite(radixValue) ? static_cast<int>(std::clamp(radixValue, 2.0, 36.0)) : 10;
            double n = v.number;
            if (radix != 10 && std::isfinite(n) && std::fabs(n) < 9e15) {
                long long whole = static_cast<long long>(n);
                bool negative = whole < 0;
                unsigned long long u = static_cast<unsigned long long>(negative ? -whole : whole);
                std::string digits;
                do {
                    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[u % static_cast<unsigned>(radix)]);
                    u /= static_cast<unsigned>(radix);
                } while (u);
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
