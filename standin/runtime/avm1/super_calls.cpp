// Getters, and calls through super: super.method() finds the method from super's prototype
// and runs it on super's this; super() finds __constructor__ along the chain
// (an addProperty getter of that name counts, __resolve does not) and runs it
// on this too.
#include "runtime/avm1/machine.h"

namespace vorlane::swf {

// Only ordinary objects' members: a clip's (or nothing) above gives undefined.
Value Avm1Machine::SuperMember(Object* super, const std::string& name) {
    if (EqualsNoCase(name, "__proto__"))
        return super->proto && super->proto->kind != Object::kClip && super->proto->proto ? Value::Of(super->proto->proto) : Value::Undefined();
    int guard = 0;
    for (Object* p = super->proto; p && p->kind != Object::kClip && guard < 256; p = p->proto, ++guard) {
        Value own;
        if (OwnProperty(p, name, own)) return own;
        if (auto accessor = p->accessors.find(name); accessor != p->accessors.end()) {
            return CallGetter(accessor->second.first, super->primitive, p);
        }
    }
    return Value::Undefined();
}

Value Avm1Machine::CallGetter(const Value& getter, const Value& self, Object* home) {
    constexpr int kDeepestGetter = 65;
    if (getterNesting >= kDeepestGetter) return Value::Undefined();
    ++getterNesting;
    std::vector<Value> none;
    Value got = CallValue(getter, self, none, 0, home);
    --getterNesting;
    return got;
}

Value Avm1Machine::CallSuper(Object* super, const std::string& name, std::vector<Value>& args, int depth) {
    const Value self = super->primitive;
    if (!name.empty()) {
        if (!super->proto || super->proto->kind == Object::kClip) return Value::Undefined();
        const Value proto = Value::Of(super->proto);
        return CallValue(SuperMember(super, name), self, args, depth, HolderOf(proto, name));
    }
    Object* start = super->elements.empty() || !super->elements[0].IsObject() ? nullptr : super->elements[0].object;
    int guard = 0;
    for (Object* o = start; o && guard < 256; o = o->proto, ++guard) {
        if (auto it = o->properties.find("__constructor__"); it != o->properties.end())
            return CallValue(it->second, self, args, depth);
        if (auto it = o->accessors.find("__constructor__"); it != o->accessors.end()) {
            std::vector<Value> none;
            const Value constructor = CallValue(it->second.first, self, none, depth);
            return CallValue(constructor, self, args, depth);
        }
    }
    return Value::Undefined();
}

}  // namespace vorlane::swf
