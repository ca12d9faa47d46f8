// SharedObject: SharedObject.getLocal(name) gives the same object for a name
// for as long as the movie plays; nothing is written to disk.
#include "runtime/avm1/natives.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::SharedObjectLibrary {
    static Value GetLocal(Avm1Machine& p, NativeCall& call) {
        std::string name = call.Text(0);
        if (name.empty() || !p.sharedObjectProto) return Value::Null();
        Value store = p.sharedObjectProto->properties["__store"];
        if (!store.IsObject()) return Value::Null();
        Value& kept = store.object->properties[name];
        if (kept.IsObject()) return kept;
        Object* shared = p.NewObject(Object::kPlain, p.sharedObjectProto);
        Object* data = p.NewObject(Object::kPlain, p.objectProto);
        if (!shared || !data) return Value::Null();
        shared->properties["data"] = Value::Of(data);
        kept = Value::Of(shared);
        return kept;
    }

    // Kept in memory already: flushing succeeds.
    static Value Flush(Avm1Machine& p, NativeCall& call) { return Value::Bool(call.SelfObject() != nullptr); }

    static Value Clear(Avm1Machine& p, NativeCall& call) {
        if (Object* self = call.SelfObject())
            if (Object* data = p.NewObject(Object::kPlain, p.objectProto)) self->properties["data"] = Value::Of(data);
        return Value::Undefined();
    }

    // The characters of the data's names and values.
    static Value GetSize(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Number(0);
        Value data = self->properties["data"];
        std::size_t size = 0;
        for (const std::string& name : p.EnumerableNames(data)) size += name.size() + p.Text(p.GetMember(data, name)).size();
        return Value::Number(static_cast<double>(size));
    }

    // SharedObject is a function as the reference's is; new SharedObject() an object of its class, stored nowhere.
    static Value Construct(Avm1Machine& p, NativeCall& call) { return Value::Of(p.NewObject(Object::kPlain, p.sharedObjectProto)); }

    static constexpr auto kStatics = Members({{"getLocal", GetLocal}});
    static constexpr auto kPrototype = Members({{"flush", Flush}, {"clear", Clear}, {"getSize", GetSize}});
};

// Made with XML (lib_xml.cpp), which makes the prototype.
void Avm1Machine::Libraries::OpenSharedObject(Avm1Machine& p) {
    Object* shared = p.NewNative(SharedObjectLibrary::Construct);
    if (!shared) return;
    p.global->properties["SharedObject"] = Value::Of(shared);
    shared->properties["prototype"] = Value::Of(p.sharedObjectProto);
    shared->builtIns = SharedObjectLibrary::kStatics;
    p.sharedObjectProto->builtIns = SharedObjectLibrary::kPrototype;
    if (Object* store = p.NewObject(Object::kPlain, nullptr)) p.sharedObjectProto->properties["__store"] = Value::Of(store);
}

Object* Avm1Machine::Libraries::MakeSharedObject(Avm1Machine& p) {
    if (!p.xmlProto) OpenXml(p);
    return GlobalObject(p, "SharedObject");
}

}  // namespace vorlane::swf
