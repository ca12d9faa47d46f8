// LoadVars: name=value pairs read from a file (through the host) into an
// object's properties, and written out of them again.
#include "runtime/avm1/natives.h"

namespace vorlane::swf {

// Fills an object's properties from URL-encoded text and writes them back in the same form. Load
// passes to ReadToOnData, which gets the text from the host and calls onData by name; OnData then
// decodes it, sets loaded and calls onLoad, all before load returns. Decode and ToString can also
// be called by scripts on their own.
struct Avm1Machine::Libraries::LoadVarsLibrary {
    static Value Construct(Avm1Machine& p, NativeCall& call) { return Value::Of(p.NewObject(Object::kLoadVars, p.loadVarsProto)); }

    // The text goes to onData, whose built-in form decodes it and calls onLoad; a movie may replace it.
    static Value Load(Avm1Machine& p, NativeCall& call) {
        if (!call.SelfObject()) return Value::Bool(false);
        return ReadToOnData(p, call);
    }

    // onData(text): undefined when the file could not be read.
    static Value OnData(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Undefined();
        const bool arrived = call.Arg(0).type != Value::kUndefined;
        if (arrived) {
            std::vector<Value> source{call.Arg(0)};
            // Decode is called directly, so a decode member that a script has put on the object is
            // not used here.
            NativeCall decode{p, call.self, source, call.depth, call.version};
            Decode(p, decode);
        }
        // Set after decoding, so a variable named loaded in the file cannot stand, and before
        // onLoad, so the handler can read it.
        self->properties["loaded"] = Value::Bool(arrived);
        std::vector<Value> success{Value::Bool(arrived)};
        p.CallMember(call.self, "onLoad", success, call.depth);
        return Value::Undefined();
    }

    static Value Decode(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Undefined();
        ForEachUrlVariable(call.Text(0), [&](std::string name, std::string value) {
            // A repeated name keeps its last value. Once the object is full, values for names it
            // already has are dropped too, as only the count is tested.
            if (self->properties.size() < p.stage.limits.maxArrayLength) self->properties[name] = Value::String(std::move(value));
        });
        return Value::Undefined();
    }

    static Value ToString(Avm1Machine& p, NativeCall& call) {
        std::string out;
        Object* self = call.SelfObject();
        if (!self) return Value::String(out);
        for (auto& [name, value] : self->properties) {
            // loaded is the library's own mark, not data, and objects have no form as a pair.
            if (value.IsObject() || name == "loaded") continue;
            if (!out.empty()) out += '&';
            out += UrlEncode(name) + "=" + UrlEncode(value.ToString(call.version));
        }
        return Value::String(out);
    }

    // Nothing is sent from a stand-alone player.
    static Value Send(Avm1Machine& p, NativeCall& call) { return Value::Bool(false); }

    static constexpr auto kPrototype = Members({
        {"load", Load},
        {"decode", Decode},
        {"toString", ToString},
        {"send", Send},
        {"onData", OnData},
    });
};

Object* Avm1Machine::Libraries::MakeLoadVars(Avm1Machine& p) {
    return Class(p, LoadVarsLibrary::Construct, p.loadVarsProto, LoadVarsLibrary::kPrototype);
}

Value Avm1Machine::Libraries::ReadToOnData(Avm1Machine& p, NativeCall& call) {
    std::optional<std::string> body = p.stage.host->ReadFile(call.Text(0));
    // An overlong file is cut, not refused, so its last pair may be incomplete.
    if (body && body->size() > p.stage.limits.maxVariableFileBytes) body->resize(p.stage.limits.maxVariableFileBytes);
    // An empty file gives an empty string and so counts as arrived; only a failed read gives
    // undefined.
    std::vector<Value> data{body ? Value::String(std::move(*body)) : Value::Undefined()};
    p.CallMember(call.self, "onData", data, call.depth);
    // Tells whether a file name was given, not whether the file could be read.
    return Value::Bool(!call.Text(0).empty());
}

}  // namespace vorlane::swf
