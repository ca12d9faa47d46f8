// Objects in the machine's heap, their members (own, built in, inherited,
// through getters and setters), conversions through a script's own valueOf and
// toString, and calls: script functions with their closures, natives, and
// constructors.
#include <algorithm>
#include <cmath>

#include "runtime/avm1/exec_frame.h"
#include "runtime/avm1/natives.h"

namespace vorlane::swf {

// ---- Objects ----

Object* Avm1Machine::NewObject(Object::Kind kind, Object* proto) {
    // Full: nothing new until the sweep after the tick (a script's own values are not roots the sweep knows).
    if (heap.size() >= stage.limits.maxObjects) return nullptr;
    auto o = std::make_unique<Object>();
    if (stage.exactNames) {
        o->properties = PropertyMap(NoCaseLess{true});
        o->accessors = decltype(o->accessors)(NoCaseLess{true});
    }
    o->kind = kind;
    o->proto = proto;
    heap.push_back(std::move(o));
    return heap.back().get();
}

Object* Avm1Machine::NewNative(NativeFunction native, const char* name, Object* into) {
    Object* f = NewObject(Object::kFunction, functionProto);
    if (!f) return nullptr;
    f->native = native;
    if (name && into) into->properties[name] = Value::Of(f);
    return f;
}

Object* Avm1Machine::NewArray(std::vector<Value> elements) {
    Object* a = NewObject(Object::kArray, arrayProto);
    if (!a) return nullptr;
    if (elements.size() > stage.limits.maxArrayLength) elements.resize(stage.limits.maxArrayLength);
    a->elements = std::move(elements);
    return a;
}

Object* Avm1Machine::ClipObject(Instance& inst) {
    EnsureGlobals();
    if (!ScriptOf(inst).object) {
        ScriptOf(inst).object = NewObject(Object::kClip, inst.field ? textFieldProto : clipProto);
        if (!ScriptOf(inst).object) return nullptr;
        ScriptOf(inst).object->clip = inst.serial;
        // Kept current by renames (RefreshClipPaths); a clip never changes its parent.
        ScriptOf(inst).object->clipPath = stage.TargetPath(inst, false);
    }
    return ScriptOf(inst).object;
}

bool Avm1Machine::OwnProperty(Object* o, const std::string& name, Value& out) {
    auto it = o->properties.find(name);
    if (it != o->properties.end()) {
        out = it->second;
        return true;
    }
    for (const BuiltIn& member : o->builtIns) {
        if (!EqualsNoCase(name, member.name)) continue;
        if (!member.native && !member.make) {
            out = member.Constant();  // nothing to keep: a constant is made again each time
            return true;
        }
        Object* f = member.make ? member.make(*this) : NewObject(Object::kFunction, functionProto);
        if (!f) return false;
        if (member.native) f->native = member.native;
        out = Value::Of(f);
        o->properties[member.name] = out;
        return true;
    }
    return false;
}

void Avm1Machine::RefreshClipPaths(Instance& inst, int nesting) {
    if (nesting > stage.limits.maxNesting) return;
    if (ScriptOf(inst).object) ScriptOf(inst).object->clipPath = stage.TargetPath(inst, false);
    for (auto& [depth, child] : inst.children) RefreshClipPaths(*child, nesting + 1);
}

Instance* Avm1Machine::ClipOf(const Value& v) const {
    if (!v.IsObject() || v.object->kind != Object::kClip) return nullptr;
    return stage.Lookup(v.object->clip);
}


// ---- Members ----

Value Avm1Machine::GetMember(const Value& target, const std::string& name) {
    const int version = stage.movie->version;
    if (!target.IsObject()) {
        // Primitives borrow their wrapper's methods.
        if (target.type == Value::kString && EqualsNoCase(name, "length"))
            return Value::Number(static_cast<double>(target.text.size()));
        Object* proto = target.type == Value::kString ? stringProto
                        : target.type == Value::kNumber ? numberProto
                        : target.type == Value::kBool   ? booleanProto
                                                        : nullptr;
        Value v;
        for (Object* p = proto; p; p = p->proto)
            if (OwnProperty(p, name, v)) return v;
        return Value::Undefined();
    }
    Object* o = target.object;
    if (EqualsNoCase(name, "__proto__")) return o->proto ? Value::Of(o->proto) : Value::Undefined();
    if (o->kind == Object::kArray) {
        if (EqualsNoCase(name, "length")) return Value::Number(static_cast<double>(o->elements.size()));
        char* end = nullptr;
        unsigned long long index = std::strtoull(name.c_str(), &end, 10);
        if (!name.empty() && end && *end == 0 && std::isdigit(static_cast<unsigned char>(name[0])))
            return index < o->elements.size() ? o->elements[index] : Value::Undefined();
    }
    if (o->kind == Object::kString && EqualsNoCase(name, "length"))
        return Value::Number(static_cast<double>(o->primitive.ToString(version).size()));
    if (o->kind == Object::kClip) {
        Instance* inst = stage.Lookup(o->clip);
        if (!inst) return Value::Undefined();
        Value v;
        if (inst->field && GetFieldProperty(*inst, name, v)) return v;
        if (GetLookProperty(*inst, name, v)) return v;
        if (FindVar(inst, name, v)) return v;
    }
    int guard = 0;
    for (Object* p = o; p && guard < 256; p = p->proto, ++guard) {
        Value own;
        if (OwnProperty(p, name, own)) return own;
        if (!p->accessors.empty()) {
            auto accessor = p->accessors.find(name);
            if (accessor != p->accessors.end()) {
                std::vector<Value> none;
                return CallValue(accessor->second.first, target, none, 0);
            }
        }
    }
    return Value::Undefined();
}

bool Avm1Machine::SetThroughAccessor(Object* from, const Object* stop, const Value& target, const std::string& name,
                                const Value& value) {
    int guard = 0;
    for (Object* p = from; p && p != stop && guard < 256; p = p->proto, ++guard) {
        if (p->accessors.empty()) continue;
        auto accessor = p->accessors.find(name);
        if (accessor == p->accessors.end()) continue;
        std::vector<Value> one{value};
        Value setter = accessor->second.second;
        CallValue(setter, target, one, 0);
        return true;
    }
    return false;
}

void Avm1Machine::SetMember(const Value& target, const std::string& name, const Value& value) {
    if (!target.IsObject()) return;
    Object* o = target.object;
    if (EqualsNoCase(name, "__proto__")) {
        // A prototype chain may not loop back to the object.
        Object* p = value.IsObject() ? value.object : nullptr;
        for (Object* q = p; q; q = q->proto)
            if (q == o) return;
        o->proto = p;
        return;
    }
    if (o->kind == Object::kArray) {
        if (EqualsNoCase(name, "length")) {
            double n = value.ToNumber(stage.movie->version);
            if (std::isfinite(n) && n >= 0) o->elements.resize(std::min<std::size_t>(static_cast<std::size_t>(n), stage.limits.maxArrayLength));
            return;
        }
        char* end = nullptr;
        unsigned long long index = std::strtoull(name.c_str(), &end, 10);
        if (!name.empty() && end && *end == 0 && std::isdigit(static_cast<unsigned char>(name[0]))) {
            if (index >= stage.limits.maxArrayLength) return;  // past the cap: not stored
            if (index >= o->elements.size()) o->elements.resize(static_cast<std::size_t>(index) + 1);
            o->elements[static_cast<std::size_t>(index)] = value;
            return;
        }
    }
    if (o->kind == Object::kClip) {
        if (Instance* inst = stage.Lookup(o->clip)) {
            int property = PropertyIndexOf(name);
            if (property >= 0) {
                SetProp(*inst, property, value);
                return;
            }
            if (inst->field && SetFieldProperty(*inst, name, value)) return;
            if (SetLookProperty(*inst, name, value)) return;
            // A class's getter and setter (addProperty on its prototype) take the name.
            if (!SetThroughAccessor(o->proto, clipProto, target, name, value)) StoreVariable(*inst, name, value);
        }
        return;
    }
    // A property added with a getter and setter: the setter takes it.
    if (SetThroughAccessor(o, nullptr, target, name, value)) return;
    if (o->properties.size() >= stage.limits.maxArrayLength && !o->properties.count(name)) return;
    o->properties[name] = value;
}

bool Avm1Machine::DeleteMember(const Value& target, const std::string& name) {
    if (!target.IsObject()) return false;
    Object* o = target.object;
    if (o->kind == Object::kClip) {
        Instance* inst = stage.Lookup(o->clip);
        return inst && Vars(*inst).erase(name) > 0;
    }
    return o->properties.erase(name) > 0;
}

std::vector<std::string> Avm1Machine::EnumerableNames(const Value& v) {
    std::vector<std::string> names;
    if (!v.IsObject()) return names;
    Object* o = v.object;
    if (o->kind == Object::kClip) {
        if (Instance* inst = stage.Lookup(o->clip)) {
            for (auto& [name, value] : Vars(*inst)) names.push_back(name);
            for (auto& [depth, child] : inst->children)
                if (!child->name.empty()) names.push_back(child->name);
        }
        return names;
    }
    for (std::size_t i = 0; i < o->elements.size(); ++i) names.push_back(std::to_string(i));
    // Own properties, then the prototype's; built-in prototypes hold methods, which do not enumerate.
    for (Object* p = o; p && names.size() < stage.limits.maxArrayLength; p = p->proto) {
        if (p == objectProto || p == arrayProto || p == functionProto || p == clipProto || p == stringProto) break;
        for (auto& [name, value] : p->properties)
            if (name != "__constructor__" && name != "constructor" && name != "prototype") names.push_back(name);
    }
    return names;
}

bool Avm1Machine::InstanceOf(const Value& v, Object* constructor) {
    if (!v.IsObject() || !constructor) return false;
    Value proto = GetMember(Value::Of(constructor), "prototype");
    if (!proto.IsObject()) return false;
    int guard = 0;
    for (Object* p = v.object->proto; p && guard < 256; p = p->proto, ++guard) {
        if (p == proto.object) return true;
        // Interfaces a class implements count as well.
        auto it = p->properties.find("__interfaces__");
        if (it != p->properties.end() && it->second.IsObject())
            for (const Value& i : it->second.object->elements)
                if (i.IsObject() && i.object == constructor) return true;
    }
    return false;
}

Value Avm1Machine::Primitive(const Value& v) {
    if (!v.IsObject()) return v;
    Object* o = v.object;
    if (o->kind == Object::kNumber || o->kind == Object::kString || o->kind == Object::kBoolean || o->kind == Object::kDate)
        return o->primitive;
    Value valueOf = GetMember(v, "valueOf");
    if (valueOf.IsObject() && valueOf.object->function) {
        std::vector<Value> none;
        Value r = CallValue(valueOf, v, none, 0);
        if (!r.IsObject()) return r;
    }
    return Value::String(Text(v));
}

std::string Avm1Machine::Text(const Value& v) {
    if (v.IsObject() && v.object->kind != Object::kClip) {
        Value toString = GetMember(v, "toString");
        if (toString.IsObject() && toString.object->function) {
            std::vector<Value> none;
            Value r = CallValue(toString, v, none, 0);
            if (!r.IsObject()) return r.ToString(stage.movie->version);
        } else if (toString.IsObject() && Libraries::GivesGeomText(toString.object->native)) {
            std::vector<Value> none;
            Value r = CallValue(toString, v, none, 0);
            if (r.type == Value::kString) return r.text;
        }
    }
    if (v.IsObject() && v.object->kind == Object::kClip) {
        if (Instance* inst = stage.Lookup(v.object->clip)) return stage.TargetPath(*inst, false);
        return {};
    }
    return v.ToString(stage.movie->version);
}

// ---- Calls ----

Object* Avm1Machine::HolderOf(const Value& owner, const std::string& name) {
    if (!owner.IsObject()) return nullptr;
    int guard = 0;
    Value unused;
    for (Object* p = owner.object; p && guard < 256; p = p->proto, ++guard)
        if (OwnProperty(p, name, unused)) return p;
    return nullptr;
}

Value Avm1Machine::CallValue(const Value& function, const Value& self, std::vector<Value>& args, int depth, Object* home) {
    if (!function.IsObject() || function.object->kind != Object::kFunction || aborted) return Value::Undefined();
    Object* fn = function.object;
    char here;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(&here);
    const std::uintptr_t used = stackBase > at ? stackBase - at : at - stackBase;
    if (depth >= stage.limits.maxCallDepth || (stackBase != 0 && used > stage.limits.maxScriptStackBytes)) {
        aborted = true;  // too deep: the whole script ends
        return Value::Undefined();
    }
    if (fn->native) {
        NativeCall call{*this, self, args, depth + 1, stage.movie->version};
        return fn->native(*this, call);
    }
    if (!fn->function) return Value::Undefined();
    const ScriptFunction& sf = *fn->function;
    ExecFrame f;
    TakeSpareVectors(f);
    f.code = sf.body;
    f.constants = sf.constants;
    f.depth = depth + 1;
    f.inFunction = true;
    f.self = self;
    f.originalClip = f.targetClip = sf.clip;
    if (!stage.Lookup(sf.clip)) f.originalClip = f.targetClip = stage.root->serial;
    f.scope.assign(sf.scope.begin(), sf.scope.end());
    Object* activation = NewObject(Object::kPlain, nullptr);
    if (!activation) return Value::Undefined();
    f.scope.push_back(activation);
    Object* argumentsArray = NewArray(args);
    // super: the class above the one the method was found on, or above the constructor's own.
    Value superValue;
    if (home) {
        auto it = home->properties.find("__constructor__");
        if (it != home->properties.end()) superValue = it->second;
    } else {
        Value proto = GetMember(function, "prototype");
        if (proto.IsObject()) {
            auto it = proto.object->properties.find("__constructor__");
            if (it != proto.object->properties.end()) superValue = it->second;
        }
    }
    f.superClass = superValue.IsObject() ? superValue.object : nullptr;
    f.registers.assign(sf.second ? std::max<std::size_t>(sf.registerCount, 1) : 4, Value::Undefined());
    if (sf.second) {
        // Preloads into registers from 1 in this order: this, arguments, super, _root, _parent, _global.
        std::size_t r = 1;
        const std::uint16_t flags = sf.flags;
        auto preload = [&](std::uint16_t preloadBit, std::uint16_t suppressBit, const char* name, Value v) {
            if (flags & preloadBit) {
                if (r < f.registers.size()) f.registers[r] = v;
                ++r;
            } else if (!(flags & suppressBit) && name) {
                activation->properties[name] = v;
            }
        };
        preload(0x0001, 0x0002, "this", self);
        preload(0x0004, 0x0008, "arguments", Value::Of(argumentsArray));
        preload(0x0010, 0x0020, "super", superValue);
        Instance* clip = stage.Lookup(f.originalClip);
        preload(0x0040, 0, nullptr, Value::Of(ClipObject(*stage.TopOf(clip))));
        preload(0x0080, 0, nullptr, clip && clip->parent ? Value::Of(ClipObject(*clip->parent)) : Value::Undefined());
        preload(0x0100, 0, nullptr, Value::Of(global));
        for (std::size_t i = 0; i < sf.params.size(); ++i) {
            Value arg = i < args.size() ? args[i] : Value::Undefined();
            std::uint8_t reg = i < sf.paramRegisters.size() ? sf.paramRegisters[i] : 0;
            if (reg != 0 && reg < f.registers.size()) {
                f.registers[reg] = arg;
            } else {
                activation->properties[sf.params[i]] = arg;
            }
        }
    } else {
        activation->properties["this"] = self;
        activation->properties["arguments"] = Value::Of(argumentsArray);
        activation->properties["super"] = superValue;
        for (std::size_t i = 0; i < sf.params.size(); ++i)
            activation->properties[sf.params[i]] = i < args.size() ? args[i] : Value::Undefined();
    }
    if (argumentsArray) {
        argumentsArray->properties["callee"] = function;
    }
    Flow flow = Execute(f, 0, f.code.size());
    KeepSpareVectors(f);
    if (flow == Flow::kThrow) {
        // Carried on to the caller's handler by the caller (thrown stays set).
        return Value::Undefined();
    }
    return f.returned;
}

Value Avm1Machine::CallMember(const Value& target, const std::string& name, std::vector<Value>& args, int depth) {
    return CallValue(GetMember(target, name), target, args, depth);
}

Value Avm1Machine::Construct(const Value& constructor, std::vector<Value>& args, int depth) {
    if (!constructor.IsObject() || constructor.object->kind != Object::kFunction) return Value::Undefined();
    Object* ctor = constructor.object;
    if (ctor->native) {
        // Built-in constructors make their own kind of object.
        const Value none = Value::Null();
        NativeCall call{*this, none, args, depth + 1, stage.movie->version};
        Value made = ctor->native(*this, call);
        if (made.IsObject() && made.object->kind != Object::kFunction) return made;
    }
    Value proto = GetMember(constructor, "prototype");
    Object* o = NewObject(Object::kPlain, proto.IsObject() ? proto.object : objectProto);
    if (!o) return Value::Undefined();
    o->properties["__constructor__"] = constructor;
    if (!ctor->native) {
        Value result = CallValue(constructor, Value::Of(o), args, depth);
        if (result.IsObject()) return result;
    }
    return Value::Of(o);
}

}  // namespace vorlane::swf
