// Error: the class scripts throw and catch. Its prototype names it and gives
// the default message; an error made with a message keeps its own.
#include "runtime/avm1/natives.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::ErrorLibrary {
    // new Error(message): the message its own when one is given. Called on a plain object (super() in a
    // subclass's constructor), that object takes it; called on anything else, a new error.
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kPlain);
        if (!self) self = p.NewObject(Object::kPlain, p.errorProto);
        if (!self) return Value::Undefined();
        if (!call.args.empty() && call.args[0].type != Value::kUndefined) self->properties["message"] = call.args[0];
        return Value::Of(self);
    }

    // Its message, as text.
    static Value ToString(Avm1Machine& p, NativeCall& call) {
        return Value::String(p.Text(p.GetMember(call.self, "message")));
    }

    static constexpr auto kPrototype = Members({
        {"toString", ToString},
        BuiltIn::String("name", "Error"),
        BuiltIn::String("message", "Error"),
    });
};

Object* Avm1Machine::Libraries::MakeError(Avm1Machine& p) {
    return Class(p, ErrorLibrary::Construct, p.errorProto, ErrorLibrary::kPrototype);
}

}  // namespace vorlane::swf
