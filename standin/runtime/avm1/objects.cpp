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
        o->watchers = decltype(o->watchers)(NoCaseLess{true});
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
        Object* proto = inst.field ? textFieldProto : clipProto;
        if (inst.character && inst.character->kind == Character::kVideo)
            if (Object* video = Libraries::VideoPrototype(*this)) proto = video;
        ScriptOf(inst).object = NewObject(Object::kClip, proto);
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
        if (it->second.flags && HiddenByVersion(it->second.flags, stage.movie->version)) return false;
        out = it->second;
        return true;
    }
    for (const BuiltIn& member : o->builtIns) {
        if (!EqualsNoCase(name, member.name)) continue;
        if (member.fromVersion > stage.movie->version) return false;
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
    if (target.IsObject() && target.object->kind == Object::kSuper) return SuperMember(target.object, name);
    if (!target.IsObject()) {
        // Primitives borrow their wrapper's methods.
        if (target.type == Value::kString && EqualsNoCase(name, "length"))
            return Value::Number(static_cast<double>(UnitCount(target.text, version)));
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
    // An array's length and elements, unless a getter (addProperty) took the name.
    if (o->kind == Object::kArray && (o->accessors.empty() || !o->accessors.count(name))) {
        if (EqualsNoCase(name, "length")) return Value::Number(static_cast<double>(o->elements.size()));
        char* end = nullptr;
        unsigned long long index = std::strtoull(name.c_str(), &end, 10);
        if (!name.empty() && end && *end == 0 && std::isdigit(static_cast<unsigned char>(name[0])))
            return index < o->elements.size() && !o->elements[index].IsHole() ? o->elements[index] : Value::Undefined();
    }
    if (o->kind == Object::kString && EqualsNoCase(name, "length"))
        return Value::Number(static_cast<double>(UnitCount(o->primitive.ToString(version), version)));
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
                return CallGetter(accessor->second.first, target, p);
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
        CallValue(setter, target, one, 0, p);
        return true;
    }
    return false;
}

// A watched property: the watcher hears of the change and gives the value stored (watchers that set the
// property in turn are heard again from format 7, up to 65 deep; before it, not while one runs). Apart from
// SetMember, whose frame setters recurse through.
Value Avm1Machine::Watched(const Value& target, const std::string& name, const Value& value) {
    auto watcher = target.object->watchers.find(name);
    const int deepest = stage.movie->version >= 7 ? 65 : 1;
    if (watcher == target.object->watchers.end() || watchNesting >= deepest) return value;
    const Object::Accessor heard = watcher->second;
    // The old value as stored: a getter is not asked for it.
    auto old = target.object->properties.find(name);
    std::vector<Value> args{Value::String(name), old == target.object->properties.end() ? Value::Undefined() : Value(old->second),
                            value, heard.second};
    ++watchNesting;
    Value stored = CallValue(heard.first, target, args, 0);
    --watchNesting;
    return stored;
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
            if (std::isfinite(n) && n >= 0)
                o->elements.resize(std::min<std::size_t>(static_cast<std::size_t>(n), stage.limits.maxArrayLength), Value::Hole());
            return;
        }
        char* end = nullptr;
        unsigned long long index = std::strtoull(name.c_str(), &end, 10);
        if (!name.empty() && end && *end == 0 && std::isdigit(static_cast<unsigned char>(name[0]))) {
            if (index >= stage.limits.maxArrayLength) return;  // past the cap: not stored
            if (index >= o->elements.size()) o->elements.resize(static_cast<std::size_t>(index) + 1, Value::Hole());
            o->elements[static_cast<std::size_t>(index)] = value.IsHole() ? Value::Undefined() : value;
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
    const Value stored = o->watchers.empty() ? value : Watched(target, name, value);
    // A property added with a getter and setter: the setter takes it.
    if (SetThroughAccessor(o, nullptr, target, name, stored)) return;
    auto it = o->properties.find(name);
    if (it != o->properties.end()) {
        if (!(it->second.flags & kReadOnly)) it->second = stored;
        return;
    }
    if (o->properties.size() >= stage.limits.maxArrayLength) return;
    o->properties.emplace(name, stored);
}

bool Avm1Machine::DeleteMember(const Value& target, const std::string& name) {
    if (!target.IsObject()) return false;
    Object* o = target.object;
    if (o->kind == Object::kClip) {
        Instance* inst = stage.Lookup(o->clip);
        return inst && Vars(*inst).erase(name) > 0;
    }
    // A function's prototype stays, as every built-in one does.
    if (o->kind == Object::kFunction && EqualsNoCase(name, "prototype")) return false;
    if (!o->accessors.empty()) {
        // A getter and setter go together.
        auto accessor = o->accessors.find(name);
        if (accessor != o->accessors.end()) {
            if (accessor->second.flags & kDontDelete) return false;
            o->accessors.erase(accessor);
            return true;
        }
    }
    auto it = o->properties.find(name);
    if (it == o->properties.end() || (it->second.flags & kDontDelete)) return false;
    o->properties.erase(it);
    return true;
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
    for (std::size_t i = 0; i < o->elements.size(); ++i)
        if (!o->elements[i].IsHole()) names.push_back(std::to_string(i));
    const std::size_t elementNames = names.size();
    // Own properties, then the prototype's, each object's oldest first (the loop visits the names from the last
    // pushed); built-in prototypes hold methods, which do not enumerate.
    const int version = stage.movie->version;
    std::vector<std::pair<std::uint64_t, const std::string*>> made;
    int guard = 0;
    for (Object* p = o; p && names.size() < stage.limits.maxArrayLength && guard < 256; p = p->proto, ++guard) {
        if (p == objectProto || p == arrayProto || p == functionProto || p == clipProto || p == stringProto) break;
        made.clear();
        for (auto& [name, slot] : p->properties) {
            if ((slot.flags & kDontEnum) || HiddenByVersion(slot.flags, version)) continue;
            if (name == "__constructor__" || name == "constructor" || name == "prototype" || name == "__proto__") continue;
            made.emplace_back(slot.made, &name);
        }
        for (auto& [name, accessor] : p->accessors)
            if (!(accessor.flags & kDontEnum) && !HiddenByVersion(accessor.flags, version)) made.emplace_back(accessor.made, &name);
        std::sort(made.begin(), made.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        // A prototype's name the object has already is visited once.
        for (auto& [stamp, name] : made)
            if (p == o || std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(*name);
    }
    // Pushed so that the newest of the object's own comes first off the stack.
    std::reverse(names.begin() + static_cast<std::ptrdiff_t>(elementNames), names.end());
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
    // An object's own valueOf, or the one every object inherits (it gives the object back, which then reads as
    // NaN in arithmetic and by its toString among strings); none at all, undefined.
    Value valueOf = GetMember(v, "valueOf");
    if (valueOf.IsObject() && valueOf.object->kind == Object::kFunction) {
        std::vector<Value> none;
        return CallValue(valueOf, v, none, 0);
    }
    // A clip that has left the stage reads as its (empty) path; a bare object (the global one, say) has no
    // primitive.
    return o->kind == Object::kClip ? Value::String(Text(v)) : Value::Undefined();
}

std::string Avm1Machine::Text(const Value& v) {
    if (v.IsObject() && v.object->kind != Object::kClip) {
        Value toString = GetMember(v, "toString");
        if (toString.IsObject() && toString.object->function) {
            std::vector<Value> none;
            Value r = CallValue(toString, v, none, 0);
            // A toString that gives nothing, or an object, leaves the object's type as its text.
            if (r.type == Value::kUndefined || r.IsObject()) return "[type Object]";
            return r.ToString(stage.movie->version);
        } else if (toString.IsObject() && Libraries::GivesGeomText(toString.object->native)) {
            std::vector<Value> none;
            Value r = CallValue(toString, v, none, 0);
            if (r.type == Value::kString) return r.text;
        }
        // A built-in toString of a class of the player's (XML's, an array's join) writes what it knows, its
        // elements through their own; arrays in arrays a few deep, each counted as a step of the script.
        if (toString.IsObject() && toString.object->native &&
            (v.object->kind == Object::kPlain || v.object->kind == Object::kArray) && textNesting < 16 &&
            ++scriptSteps <= stage.limits.maxActionSteps) {
            std::vector<Value> none;
            ++textNesting;
            Value r = CallValue(toString, v, none, 0);
            --textNesting;
            if (r.type == Value::kString) return r.text;
        }
        // An object with no toString at all (a bare one, or one whose prototype was taken away).
        if (!(toString.IsObject() && toString.object->kind == Object::kFunction) && v.object->kind == Object::kPlain)
            return "[type Object]";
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
    // The movie may set a lower limit (ScriptLimits): its levels count the script itself.
    const int movieLimit = stage.movie->scriptRecursionLimit;
    if (depth >= stage.limits.maxCallDepth || (movieLimit > 0 && depth + 1 >= movieLimit) ||
        (stackBase != 0 && used > stage.limits.maxScriptStackBytes)) {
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
    f.caller = running;
    f.originalClip = f.targetClip = sf.clip;
    if (!stage.Lookup(sf.clip)) f.originalClip = f.targetClip = stage.root->serial;
    f.scope.assign(sf.scope.begin(), sf.scope.end());
    Object* activation = NewObject(Object::kPlain, nullptr);
    if (!activation) return Value::Undefined();
    f.scope.push_back(activation);
    f.activation = activation;
    Object* argumentsArray = NewArray(args);
    // super: bound to this. A method found on an object reaches its members and constructor from that object's
    // __proto__; a function called by itself (a constructor) reaches its class's from its prototype, whose
    // __constructor__ is the class it extends and whose __proto__ that class's prototype.
    Value superValue;
    if (Object* super = NewObject(Object::kSuper, nullptr)) {
        Object* start = nullptr;
        if (home) {
            super->proto = start = home->proto;
        } else {
            Value proto = GetMember(function, "prototype");
            if (proto.IsObject()) {
                start = proto.object;
                super->proto = proto.object->proto;
            }
        }
        super->primitive = self;
        super->elements.push_back(Value::Of(start));
        superValue = Value::Of(super);
    }
    f.superClass = superValue.IsObject() ? superValue.object : nullptr;
    f.registers.assign(sf.second ? sf.registerCount : 4, Value::Undefined());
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
    // What new makes knows its constructor by names of its own, not visited by for-in: __constructor__, and
    // before format 7 constructor too (from 7 that one is the prototype's).
    auto madeBy = [&](Object* o) {
        for (const char* name : {"constructor", "__constructor__"}) {
            if (name[0] == 'c' && stage.movie->version >= 7) continue;
            auto [it, added] = o->properties.emplace(name, constructor);
            if (added) it->second.flags = kDontEnum;
        }
    };
    Value proto = GetMember(constructor, "prototype");
    if (ctor->native) {
        // Built-in constructors make their own kind of object.
        const Value none = Value::Null();
        NativeCall call{*this, none, args, depth + 1, stage.movie->version};
        Value made = ctor->native(*this, call);
        if (made.IsObject() && made.object->kind != Object::kFunction) {
            if (proto.IsObject() && made.object->proto == proto.object && made.object->kind != Object::kClip) madeBy(made.object);
            return made;
        }
    }
    Object* o = NewObject(Object::kPlain, proto.IsObject() ? proto.object : objectProto);
    if (!o) return Value::Undefined();
    madeBy(o);
    if (!ctor->native) {
        Value result = CallValue(constructor, Value::Of(o), args, depth);
        if (result.IsObject()) return result;
    }
    return Value::Of(o);
}

}  // namespace vorlane::swf
