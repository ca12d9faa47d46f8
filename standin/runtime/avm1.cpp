// The action machine: SWF 4 to 8 actions over values, objects, functions
// with closures and registers, with-blocks and exceptions.
//
// Every run counts its steps against the player's budgets (per script and per
// tick), calls nest at most maxCallDepth deep (deeper ends the whole script,
// as the format's players do), strings and arrays have caps, and objects live
// in a heap with a ceiling, swept between ticks. So a hostile movie can spin,
// recurse or allocate, and the movie goes on with the next tick.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/avm1_natives.h"
#include "runtime/bit_reader.h"
#include "runtime/player_instance.h"

namespace vorlane::swf {

// The state of one running script or function body. CallValue and RunScript fill it and hand it to
// Execute, which also calls itself on the same frame for the blocks of Try and With, so the
// program counter, stack, registers and scope chain carry over from block to block. Positions in
// pc count from the start of code, not from the start of the block being run.
struct Player::ExecFrame {
    std::span<const std::uint8_t> code;
    std::size_t pc = 0;
    std::vector<Value> stack;
    std::vector<Value> registers;
    // Shared, because a function keeps the pool that was in force where it was defined. Action
    // 0x88 puts a new pool here and leaves the old one unedited, so functions defined earlier
    // still see their own strings.
    std::shared_ptr<const std::vector<std::string>> constants;
    std::vector<Object*> scope;  // outermost (global) first; clips, activations and with-objects after
    // Serials rather than pointers: an action may remove the clip the script runs on, so Execute
    // looks the target up again before it runs each action. SetTarget moves targetClip, while
    // originalClip stays put and is the fallback.
    std::uint64_t originalClip = 0, targetClip = 0;
    Value self;
    Value returned;
    int depth = 0;
    // The bytes of all strings pushed in this frame so far. Popping does not lower it, so a loop
    // that keeps building strings reaches maxStringBytesPerScript even when its stack stays short.
    std::size_t stringBytes = 0;
    // Decides where new names go: to the object at the end of scope when true, to the clip's
    // variables when false.
    bool inFunction = false;
    Object* superClass = nullptr;  // what super names in this function
};

namespace {

bool Contains(const std::string& s, char c) { return s.find(c) != std::string::npos; }

}  // namespace

// ---- Objects ----

Object* Player::NewObject(Object::Kind kind, Object* proto) {
    // Full: nothing new until the sweep after the tick (a script's own values are not roots the sweep knows).
    if (heap.size() >= limits.maxObjects) return nullptr;
    auto o = std::make_unique<Object>();
    // The comparator is part of a map, so both maps are replaced here while still empty. Changing
    // the order once keys are inside would make lookups miss them.
    if (exactNames) {
        o->properties = PropertyMap(NoCaseLess{true});
        o->accessors = decltype(o->accessors)(NoCaseLess{true});
    }
    o->kind = kind;
    o->proto = proto;
    // The heap owns the object, and callers borrow a plain pointer that stays good until
    // CollectGarbage finds the object unmarked. Growing the heap moves the owning pointers, not
    // the objects. Callers have to expect null when the heap is at its ceiling.
    heap.push_back(std::move(o));
    return heap.back().get();
}

Object* Player::NewNative(NativeFunction native, const char* name, Object* into) {
    Object* f = NewObject(Object::kFunction, functionProto);
    if (!f) return nullptr;
    f->native = native;
    // The property is set when both a name and a holder are given; otherwise the caller gets a
    // loose function to place itself.
    if (name && into) into->properties[name] = Value::Of(f);
    return f;
}

Object* Player::NewArray(std::vector<Value> elements) {
    Object* a = NewObject(Object::kArray, arrayProto);
    if (!a) return nullptr;
    // Elements past the cap are dropped from the end without an error.
    if (elements.size() > limits.maxArrayLength) elements.resize(limits.maxArrayLength);
    a->elements = std::move(elements);
    return a;
}

Object* Player::ClipObject(Instance& inst) {
    EnsureGlobals();
    // A clip gets one object, made at the first request and then reused, so two references to the
    // same clip compare equal by pointer. The object stores the clip's serial instead of its
    // address, and ClipOf resolves that anew each time. The result is null when the heap is full.
    if (!inst.object) {
        inst.object = NewObject(Object::kClip, inst.field ? textFieldProto : clipProto);
        if (!inst.object) return nullptr;
        inst.object->clip = inst.serial;
        // Kept current by renames (RefreshClipPaths); a clip never changes its parent.
        inst.object->clipPath = TargetPath(inst, false);
    }
    return inst.object;
}

bool Player::OwnProperty(Object* o, const std::string& name, Value& out) {
    // Looks at this object alone, not its prototypes; callers walk the chain. Stored properties
    // come first, so a value a script has set hides the built-in of that name.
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
        // Built-in functions are made at the first request and then stored as ordinary properties,
        // so a second lookup finds the same object and whatever a script has added to it. With a
        // full heap the member counts as absent.
        Object* f = member.make ? member.make(*this) : NewObject(Object::kFunction, functionProto);
        if (!f) return false;
        if (member.native) f->native = member.native;
        out = Value::Of(f);
        o->properties[member.name] = out;
        return true;
    }
    return false;
}

void Player::RefreshClipPaths(Instance& inst, int nesting) {
    // A new name changes the paths of all clips below it too, hence the walk down, and the nesting
    // limit bounds its recursion. Clips without an object yet are skipped because ClipObject works
    // out the path when it makes one.
    if (nesting > limits.maxNesting) return;
    if (inst.object) inst.object->clipPath = TargetPath(inst, false);
    for (auto& [depth, child] : inst.children) RefreshClipPaths(*child, nesting + 1);
}

Player::Instance* Player::ClipOf(const Value& v) const {
    // Null has two meanings here: the value is no clip, or it refers to a clip that is gone.
    // Callers that then try the value as a path get an empty text for a gone clip, see Text.
    if (!v.IsObject() || v.object->kind != Object::kClip) return nullptr;
    return Lookup(v.object->clip);
}

void Player::Mark(Object* o) {
    // Iterative, so a long prototype or array chain cannot exhaust the stack.
    std::vector<Object*> pending{o};
    while (!pending.empty()) {
        Object* x = pending.back();
        pending.pop_back();
        // The mark is set before the links are followed, which ends cycles: a script function's
        // prototype points back to it through "constructor". Null is accepted, so callers need not
        // test optional pointers.
        if (!x || x->marked) continue;
        x->marked = true;
        pending.push_back(x->proto);
        for (auto& [name, v] : x->properties)
            if (v.IsObject()) pending.push_back(v.object);
        for (auto& v : x->elements)
            if (v.IsObject()) pending.push_back(v.object);
        if (x->primitive.IsObject()) pending.push_back(x->primitive.object);
        // Whatever field of an object can hold another object has to be followed in this loop. A
        // field left out would let the sweep free objects that are still in use.
        for (auto& [name, pair] : x->accessors) {
            if (pair.first.IsObject()) pending.push_back(pair.first.object);
            if (pair.second.IsObject()) pending.push_back(pair.second.object);
        }
        // A closure's scope chain keeps the activations of finished calls alive, since the
        // function can still read their variables.
        if (x->function)
            for (Object* s : x->function->scope) pending.push_back(s);
    }
}

// Clears all marks, marks what the roots reach, then erases the rest of the heap. Pointers to
// objects are plain ones, so a new player field that keeps an object or value between ticks must
// be marked here, or it dangles after the next sweep.
void Player::CollectGarbage() {
    // Only between ticks, when no script runs: the roots are the globals, the clips' variables and the timers.
    for (auto& o : heap) o->marked = false;
    Mark(global);
    // The player uses these objects through its own pointers, so they must survive even if a
    // script removes the global names that led to them.
    for (Object* root : {objectProto, functionProto, arrayProto, stringProto, numberProto, booleanProto, clipProto,
                         dateProto, colorProto, soundProto, loadVarsProto, keyObject, mouseObject, stageObject, xmlProto,
                         xmlNodeProto, sharedObjectProto, loaderProto, textFieldProto, textFormatProto})
        Mark(root);
    for (auto& [serial, inst] : registry) {
        Mark(inst->object);
        for (auto& [name, v] : inst->variables) MarkValue(v);
    }
    for (auto& load : pendingLoads) MarkValue(load.loader);
    // A timer can hold the last reference to its function, its this value or its arguments, for
    // example when a script passes a function it stores nowhere else.
    for (auto& i : intervals) {
        MarkValue(i.function);
        MarkValue(i.self);
        for (auto& a : i.args) MarkValue(a);
    }
    MarkValue(thrown);
    for (auto& r : registers) MarkValue(r);
    for (auto& [token, sound] : startedSounds) Mark(sound);  // until their onSoundComplete
    // Clip objects of clips that are gone keep no serial that could match a later clip.
    std::erase_if(heap, [](const std::unique_ptr<Object>& o) { return !o->marked; });
}

// ---- Members ----

Value Player::GetMember(const Value& target, const std::string& name) {
    // The order of the steps decides which value wins: "__proto__", then array elements and
    // lengths, then a live clip's field properties and variables, and last the prototype chain. A
    // getter on the chain runs script code, so reading a member can have side effects.
    const int version = movie->version;
    if (!target.IsObject()) {
        // Primitives borrow their wrapper's methods.
        if (target.type == Value::kString && EqualsNoCase(name, "length"))
            return Value::Number(static_cast<double>(target.text.size()));
        // Undefined and null have no prototype here, so the loop does not run and reading a member
        // of them gives undefined instead of an error.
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
        // A name counts as an index when it is digits to its end: "12" gives 12, while "12a" stops
        // early and is looked up as a normal name. The test of the first character is needed
        // because strtoull also takes leading blanks and signs, so "-1" would otherwise turn into
        // a huge index. An index past the end gives undefined without asking the prototype.
        unsigned long long index = std::strtoull(name.c_str(), &end, 10);
        if (!name.empty() && end && *end == 0 && std::isdigit(static_cast<unsigned char>(name[0])))
            return index < o->elements.size() ? o->elements[index] : Value::Undefined();
    }
    if (o->kind == Object::kString && EqualsNoCase(name, "length"))
        return Value::Number(static_cast<double>(o->primitive.ToString(version).size()));
    if (o->kind == Object::kClip) {
        // A reference to a removed clip reads as undefined for all names but "__proto__". For a
        // live clip, names not found among its variables go on to the chain below, where the
        // methods of its prototypes are.
        Instance* inst = Lookup(o->clip);
        if (!inst) return Value::Undefined();
        Value v;
        if (inst->field && GetFieldProperty(*inst, name, v)) return v;
        if (FindVar(inst, name, v)) return v;
    }
    // Bounds the walk to 256 objects, whatever shape the chain has.
    int guard = 0;
    for (Object* p = o; p && guard < 256; p = p->proto, ++guard) {
        Value own;
        if (OwnProperty(p, name, own)) return own;
        if (!p->accessors.empty()) {
            auto accessor = p->accessors.find(name);
            if (accessor != p->accessors.end()) {
                std::vector<Value> none;
                // The getter sits on p but runs with target as its this, so a getter on a class
                // prototype reads the instance. The depth starts again at 0, so a getter that
                // reads itself is not caught by the call depth but by CallValue's measure of the
                // machine stack.
                return CallValue(accessor->second.first, target, none, 0);
            }
        }
    }
    return Value::Undefined();
}

bool Player::SetThroughAccessor(Object* from, const Object* stop, const Value& target, const std::string& name,
                                const Value& value) {
    // Searches from the first object up to, but not including, stop; null searches the whole
    // chain. For a clip, SetMember passes clipProto as stop, so class prototypes below it are
    // searched and the built-in one is not.
    int guard = 0;
    for (Object* p = from; p && p != stop && guard < 256; p = p->proto, ++guard) {
        if (p->accessors.empty()) continue;
        auto accessor = p->accessors.find(name);
        if (accessor == p->accessors.end()) continue;
        std::vector<Value> one{value};
        // The copy stays valid if the setter's own script changes the accessor map. The name
        // counts as handled even when the setter is no function: CallValue then does nothing, and
        // the caller stores no plain property over the accessor.
        Value setter = accessor->second.second;
        CallValue(setter, target, one, 0);
        return true;
    }
    return false;
}

void Player::SetMember(const Value& target, const std::string& name, const Value& value) {
    if (!target.IsObject()) return;
    Object* o = target.object;
    if (EqualsNoCase(name, "__proto__")) {
        // A prototype chain may not loop back to the object.
        Object* p = value.IsObject() ? value.object : nullptr;
        // Walks up from the new prototype and drops the assignment if it meets the object itself.
        // After a.__proto__ = b, setting b.__proto__ = a visits a, then b, which is the object, so
        // nothing changes. A value that is no object clears the prototype.
        for (Object* q = p; q; q = q->proto)
            if (q == o) return;
        o->proto = p;
        return;
    }
    if (o->kind == Object::kArray) {
        if (EqualsNoCase(name, "length")) {
            double n = value.ToNumber(movie->version);
            // Setting the length cuts or extends the array, up to the cap. A fraction is cut off,
            // so 2.7 leaves two elements, and negative, infinite or NaN lengths are ignored.
            if (std::isfinite(n) && n >= 0) o->elements.resize(std::min<std::size_t>(static_cast<std::size_t>(n), limits.maxArrayLength));
            return;
        }
        char* end = nullptr;
        unsigned long long index = std::strtoull(name.c_str(), &end, 10);
        if (!name.empty() && end && *end == 0 && std::isdigit(static_cast<unsigned char>(name[0]))) {
            if (index >= limits.maxArrayLength) return;  // past the cap: not stored
            // Writing past the end extends the array to reach the index: index 5 in an array of
            // two makes it six long, with default values between. Checking the cap first keeps one
            // write to a huge index from taking that much memory.
            if (index >= o->elements.size()) o->elements.resize(static_cast<std::size_t>(index) + 1);
            o->elements[static_cast<std::size_t>(index)] = value;
            return;
        }
    }
    if (o->kind == Object::kClip) {
        if (Instance* inst = Lookup(o->clip)) {
            // Built-in clip properties take the name first, then a text field's own properties,
            // then a setter of the clip's class, and what is left becomes a variable of the clip.
            // Writes to a clip that is gone are dropped.
            int property = PropertyIndexOf(name);
            if (property >= 0) {
                SetProp(*inst, property, value);
                return;
            }
            if (inst->field && SetFieldProperty(*inst, name, value)) return;
            // A class's getter and setter (addProperty on its prototype) take the name.
            if (!SetThroughAccessor(o->proto, clipProto, target, name, value)) StoreVariable(*inst, name, value);
        }
        return;
    }
    // A property added with a getter and setter: the setter takes it.
    if (SetThroughAccessor(o, nullptr, target, name, value)) return;
    // At the cap, new names are dropped, but names the object already has can still be changed.
    if (o->properties.size() >= limits.maxArrayLength && !o->properties.count(name)) return;
    o->properties[name] = value;
}

bool Player::DeleteMember(const Value& target, const std::string& name) {
    if (!target.IsObject()) return false;
    Object* o = target.object;
    // The result tells whether something was removed. For clips this covers variables alone, not
    // built-in properties or children; for other objects it covers named properties, so array
    // elements stay as they are.
    if (o->kind == Object::kClip) {
        Instance* inst = Lookup(o->clip);
        return inst && inst->variables.erase(name) > 0;
    }
    return o->properties.erase(name) > 0;
}

std::vector<std::string> Player::EnumerableNames(const Value& v) {
    std::vector<std::string> names;
    if (!v.IsObject()) return names;
    Object* o = v.object;
    if (o->kind == Object::kClip) {
        if (Instance* inst = Lookup(o->clip)) {
            // Variables come first, then child clips. Children without a name are left out, since
            // a script could not reach them through the listed name.
            for (auto& [name, value] : inst->variables) names.push_back(name);
            for (auto& [depth, child] : inst->children)
                if (!child->name.empty()) names.push_back(child->name);
        }
        return names;
    }
    for (std::size_t i = 0; i < o->elements.size(); ++i) names.push_back(std::to_string(i));
    // Own properties, then the prototype's; built-in prototypes hold methods, which do not enumerate.
    for (Object* p = o; p && names.size() < limits.maxArrayLength; p = p->proto) {
        // The walk ends at the first of these built-in prototypes, so nothing above it is listed
        // either. A class prototype between the object and them does contribute its members.
        if (p == objectProto || p == arrayProto || p == functionProto || p == clipProto || p == stringProto) break;
        for (auto& [name, value] : p->properties)
            if (name != "__constructor__" && name != "constructor" && name != "prototype") names.push_back(name);
    }
    return names;
}

bool Player::InstanceOf(const Value& v, Object* constructor) {
    if (!v.IsObject() || !constructor) return false;
    // Read through GetMember and not from the property map, so the prototype of a built-in
    // constructor is found even if it has not been made yet.
    Value proto = GetMember(Value::Of(constructor), "prototype");
    if (!proto.IsObject()) return false;
    int guard = 0;
    // Starts above the object itself: the question is whether the constructor's prototype is among
    // its ancestors.
    for (Object* p = v.object->proto; p && guard < 256; p = p->proto, ++guard) {
        if (p == proto.object) return true;
        // Interfaces a class implements count as well.
        auto it = p->properties.find("__interfaces__");
        // ImplementsOp (0x2C) leaves this list on a class's prototype. It is compared with the
        // constructor itself, not with its prototype, and because the test runs at each level,
        // interfaces of a superclass count too.
        if (it != p->properties.end() && it->second.IsObject())
            for (const Value& i : it->second.object->elements)
                if (i.IsObject() && i.object == constructor) return true;
    }
    return false;
}

Value Player::Primitive(const Value& v) {
    if (!v.IsObject()) return v;
    Object* o = v.object;
    // Wrappers and dates hand over the value they hold without running script code.
    if (o->kind == Object::kNumber || o->kind == Object::kString || o->kind == Object::kBoolean || o->kind == Object::kDate)
        return o->primitive;
    Value valueOf = GetMember(v, "valueOf");
    // Built-in valueOf functions are passed over; a script's own is called. If it returns another
    // object, the text form is used instead, so the result here is never an object. Arithmetic and
    // comparison actions convert through here, so a plain addition can run a script function.
    if (valueOf.IsObject() && valueOf.object->function) {
        std::vector<Value> none;
        Value r = CallValue(valueOf, v, none, 0);
        if (!r.IsObject()) return r;
    }
    return Value::String(Text(v));
}

std::string Player::Text(const Value& v) {
    if (v.IsObject() && v.object->kind != Object::kClip) {
        Value toString = GetMember(v, "toString");
        // A script's own toString wins, provided it returns something other than an object;
        // otherwise the value's standard text is used.
        if (toString.IsObject() && toString.object->function) {
            std::vector<Value> none;
            Value r = CallValue(toString, v, none, 0);
            if (!r.IsObject()) return r.ToString(movie->version);
        }
    }
    if (v.IsObject() && v.object->kind == Object::kClip) {
        // The path is worked out now instead of read from the object. A clip that is gone gives
        // empty text.
        if (Instance* inst = Lookup(v.object->clip)) return TargetPath(*inst, false);
        return {};
    }
    return v.ToString(movie->version);
}

// ---- Calls ----

Object* Player::HolderOf(const Value& owner, const std::string& name) {
    if (!owner.IsObject()) return nullptr;
    // Finds the object on the chain that carries the method itself. CallValue needs it as home to
    // work out super, because the object a method is called on may be several classes below the
    // one that defines it.
    int guard = 0;
    Value unused;
    for (Object* p = owner.object; p && guard < 256; p = p->proto, ++guard)
        if (OwnProperty(p, name, unused)) return p;
    return nullptr;
}

Value Player::CallValue(const Value& function, const Value& self, std::vector<Value>& args, int depth, Object* home) {
    // Calling something that is no function gives undefined and the script goes on. Once a script
    // is aborted, no further call starts, which also stops calls made by built-in functions on its
    // behalf.
    if (!function.IsObject() || function.object->kind != Object::kFunction || aborted) return Value::Undefined();
    Object* fn = function.object;
    char here;
    // The distance between a local variable's address and stackBase estimates how much machine
    // stack is in use, taken in whichever direction the stack grows. This catches recursion that
    // the depth count misses, since getters, setters, valueOf and toString are called with depth
    // 0. A stackBase of 0 turns the check off.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(&here);
    const std::uintptr_t used = stackBase > at ? stackBase - at : at - stackBase;
    if (depth >= limits.maxCallDepth || (stackBase != 0 && used > limits.maxScriptStackBytes)) {
        aborted = true;  // too deep: the whole script ends
        return Value::Undefined();
    }
    if (fn->native) {
        // Built-in functions get the raised depth, so a script function they call back with it
        // still counts against the limit.
        NativeCall call{*this, self, args, depth + 1, movie->version};
        return fn->native(*this, call);
    }
    if (!fn->function) return Value::Undefined();
    const ScriptFunction& sf = *fn->function;
    ExecFrame f;
    TakeSpareVectors(f);
    f.code = sf.body;
    // The pool of the defining code, not the caller's: the body's constant indexes refer to that
    // one.
    f.constants = sf.constants;
    f.depth = depth + 1;
    f.inFunction = true;
    f.self = self;
    f.originalClip = f.targetClip = sf.clip;
    // The clip the function was defined on may be gone by now. The root stands in, because Execute
    // stops when neither clip of a frame can be found.
    if (!Lookup(sf.clip)) f.originalClip = f.targetClip = root->serial;
    f.scope.assign(sf.scope.begin(), sf.scope.end());
    // The activation holds the call's local names. It has no prototype, so a local lookup ends
    // there instead of finding members of the base object. If the heap is full, the body does not
    // run.
    Object* activation = NewObject(Object::kPlain, nullptr);
    if (!activation) return Value::Undefined();
    f.scope.push_back(activation);
    Object* argumentsArray = NewArray(args);
    // super: the class above the one the method was found on, or above the constructor's own.
    Value superValue;
    // Extends stores the superclass as "__constructor__" on the subclass's prototype. With B
    // extending A, a method found on B.prototype gets A as super, even when called on an instance
    // of a class below B. The property is read directly from that one object, because an inherited
    // one would name the super of a class further up.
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
    // The second kind of function states its register count, and at least one is made; other
    // functions get four. Later accesses are checked against this size.
    f.registers.assign(sf.second ? std::max<std::size_t>(sf.registerCount, 1) : 4, Value::Undefined());
    if (sf.second) {
        // Preloads into registers from 1 in this order: this, arguments, super, _root, _parent, _global.
        std::size_t r = 1;
        const std::uint16_t flags = sf.flags;
        auto preload = [&](std::uint16_t preloadBit, std::uint16_t suppressBit, const char* name, Value v) {
            // A preloaded value takes the next register, and r moves on even if there is none, so
            // later values keep their places. With bits 0x0001 and 0x0010, this goes to register 1
            // and super to register 2, while arguments becomes a named variable unless 0x0008 is
            // set. The three without a name are never turned into variables.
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
        Instance* clip = Lookup(f.originalClip);
        preload(0x0040, 0, nullptr, Value::Of(ClipObject(*TopOf(clip))));
        preload(0x0080, 0, nullptr, clip && clip->parent ? Value::Of(ClipObject(*clip->parent)) : Value::Undefined());
        preload(0x0100, 0, nullptr, Value::Of(global));
        for (std::size_t i = 0; i < sf.params.size(); ++i) {
            Value arg = i < args.size() ? args[i] : Value::Undefined();
            // Register 0 means the parameter is passed by name through the activation. Parameters
            // come after the preloads, so one that shares a register with a preload replaces it.
            // Missing arguments are undefined, and extra ones are reachable through arguments.
            std::uint8_t reg = i < sf.paramRegisters.size() ? sf.paramRegisters[i] : 0;
            if (reg != 0 && reg < f.registers.size()) {
                f.registers[reg] = arg;
            } else {
                activation->properties[sf.params[i]] = arg;
            }
        }
    } else {
        // Functions of the first kind get all three as named variables. Parameters are written
        // afterwards, so a parameter with one of these names takes its place.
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

Value Player::CallMember(const Value& target, const std::string& name, std::vector<Value>& args, int depth) {
    return CallValue(GetMember(target, name), target, args, depth);
}

Value Player::Construct(const Value& constructor, std::vector<Value>& args, int depth) {
    if (!constructor.IsObject() || constructor.object->kind != Object::kFunction) return Value::Undefined();
    Object* ctor = constructor.object;
    if (ctor->native) {
        // Built-in constructors make their own kind of object.
        const Value none = Value::Null();
        NativeCall call{*this, none, args, depth + 1, movie->version};
        Value made = ctor->native(*this, call);
        // A result that is no object, or that is a function, is not taken as the new object; a
        // plain object with the constructor's prototype is made below instead.
        if (made.IsObject() && made.object->kind != Object::kFunction) return made;
    }
    Value proto = GetMember(constructor, "prototype");
    Object* o = NewObject(Object::kPlain, proto.IsObject() ? proto.object : objectProto);
    if (!o) return Value::Undefined();
    // Set before the constructor runs, so it can already be read there. A function stored directly
    // on this object sees it as its super, see CallValue.
    o->properties["__constructor__"] = constructor;
    if (!ctor->native) {
        Value result = CallValue(constructor, Value::Of(o), args, depth);
        // A constructor that returns an object replaces the new one. After a throw the call
        // returns undefined, so the half-built object is returned and the caller has to look at
        // throwing.
        if (result.IsObject()) return result;
    }
    return Value::Of(o);
}

// ---- Names ----

Value Player::LookupName(ExecFrame& f, const std::string& name) {
    // Names are tried in this order: slash or colon paths, "this" and "_global", dotted names, the
    // scope chain from the inside out, and last the global object. Nothing found gives undefined.
    Instance* target = Lookup(f.targetClip);
    if (!target) target = Lookup(f.originalClip);
    if (!target) return Value::Undefined();
    if (Contains(name, '/') || Contains(name, ':')) return GetVar(target, name);
    if (EqualsNoCase(name, "this")) {
        if (f.inFunction) return f.self;
        return Value::Of(ClipObject(*target));
    }
    if (EqualsNoCase(name, "_global")) return Value::Of(global);
    if (Contains(name, '.')) {
        // a.b.c: the first name through the scopes, the rest as members.
        std::size_t dot = name.find('.');
        // For "a.b.c", LookupName finds a, then the loop takes the text between one dot and the
        // next: b, then c, and ends when no dot is left. The first part goes through this same
        // method, so "this.x" and "_global.x" work as well.
        Value v = LookupName(f, name.substr(0, dot));
        while (dot != std::string::npos) {
            std::size_t next = name.find('.', dot + 1);
            std::string part = name.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
            v = GetMember(v, part);
            dot = next;
        }
        return v;
    }
    for (std::size_t i = f.scope.size(); i-- > 0;) {
        Object* s = f.scope[i];
        if (s == global) break;
        if (s->kind == Object::kClip) {
            // A script's own clip scope follows its current target (tellTarget).
            Instance* inst = (!f.inFunction && i == 1) ? target : Lookup(s->clip);
            if (!inst) continue;
            Value v;
            if (FindVar(inst, name, v)) return v;
            continue;
        }
        Value v;
        for (Object* p = s; p; p = p->proto)
            if (OwnProperty(p, name, v)) return v;
    }
    Value v;
    if (OwnProperty(global, name, v)) return v;
    return Value::Undefined();
}

void Player::AssignName(ExecFrame& f, const std::string& name, const Value& value) {
    Instance* target = Lookup(f.targetClip);
    if (!target) target = Lookup(f.originalClip);
    if (!target) return;
    if (Contains(name, '/') || Contains(name, ':')) {
        SetVar(target, name, value);
        return;
    }
    if (Contains(name, '.')) {
        std::size_t last = name.rfind('.');
        // For "a.b.c" the owner is "a.b", found as for reading, and c is set on it with all of
        // SetMember's rules, setters included.
        Value owner = LookupName(f, name.substr(0, last));
        if (owner.IsObject()) {
            SetMember(owner, name.substr(last + 1), value);
        } else {
            SetVar(target, name, value);
        }
        return;
    }
    // The innermost activation or with-object that has the name gets it; otherwise the clip.
    for (std::size_t i = f.scope.size(); i-- > 0;) {
        Object* s = f.scope[i];
        if (s == global) break;
        if (s->kind == Object::kClip) {
            // The clip at entry 1 is not asked whether it has the name: it takes names that nobody
            // further in claims, in the steps after this loop.
            if (i <= 1) break;  // the script's own clip
            // with (clip): a property or a name the clip has is set on it.
            Instance* inst = Lookup(s->clip);
            Value existing;
            if (inst && (PropertyIndexOf(name) >= 0 || FindVar(inst, name, existing))) {
                SetVar(inst, name, value);
                return;
            }
            continue;
        }
        // Own stored names alone count here. A name that a with-object merely inherits is
        // therefore not set on it, and the search goes on outwards.
        if (s->properties.count(name)) {
            s->properties[name] = value;
            return;
        }
    }
    if (f.inFunction) {
        // In a function, an undeclared name lands on the clip the function was defined on.
        for (auto it = f.scope.rbegin(); it != f.scope.rend(); ++it)
            if ((*it)->kind == Object::kClip)
                if (Instance* inst = Lookup((*it)->clip)) {
                    SetVar(inst, name, value);
                    return;
                }
    }
    SetVar(target, name, value);
}

// ---- The interpreter ----

void Player::RunScript(Instance* context, std::span<const std::uint8_t> code, int nesting) {
    // Frames can call frames through action 0x9E, and nesting counts that; past 8 the call is
    // ignored.
    if (!context || nesting > 8) return;
    EnsureGlobals();
    ExecFrame f;
    TakeSpareVectors(f);
    f.code = code;
    f.registers.resize(4);
    f.originalClip = f.targetClip = context->serial;
    f.scope.push_back(global);
    // The order matters: name lookup expects the global object at entry 0 and the script's own
    // clip at entry 1.
    if (Object* clip = ClipObject(*context)) f.scope.push_back(clip);
    f.depth = nesting;
    // A frame called from a script (Call) shares its caller's budget.
    if (nesting == 0) BeginScript();
    Execute(f, 0, code.size());
    if (nesting == 0) BeginScript();
    KeepSpareVectors(f);
}

void Player::TakeSpareVectors(ExecFrame& f) {
    // Calls reuse the memory of finished frames instead of allocating three vectors each time.
    // KeepSpareVectors clears them first, and RunScript relies on that, since it appends to scope
    // without emptying it.
    if (spareFrames.empty()) {
        f.stack.reserve(16);
        return;
    }
    SpareFrame& spare = spareFrames.back();
    f.stack = std::move(spare.stack);
    f.registers = std::move(spare.registers);
    f.scope = std::move(spare.scope);
    spareFrames.pop_back();
}

void Player::KeepSpareVectors(ExecFrame& f) {
    // At most eight sets are kept; further ones are freed with their frame.
    if (spareFrames.size() >= 8) return;
    f.stack.clear();
    f.registers.clear();
    f.scope.clear();
    spareFrames.push_back({std::move(f.stack), std::move(f.registers), std::move(f.scope)});
}

Player::Flow Player::Execute(ExecFrame& f, std::size_t begin, std::size_t end) {
    // Runs the actions from begin up to end. A jump out of that range also ends the loop with
    // kNormal and leaves the destination in f.pc, so the enclosing Execute can go on there; that
    // is how a break leaves a Try or With block.
    const int version = movie->version;
    const std::span<const std::uint8_t> code = f.code;
    end = std::min(end, code.size());
    // A string over the length cap is cut, and a value that finds the stack full is dropped
    // without an error.
    auto push = [&](Value v) {
        if (v.type == Value::kString) {
            if (v.text.size() > limits.maxStringLength) v.text.resize(limits.maxStringLength);
            f.stringBytes += v.text.size();
        }
        if (f.stack.size() < limits.maxStack) f.stack.push_back(std::move(v));
    };
    // An empty stack gives undefined, so actions that pop more than was pushed still run.
    auto pop = [&]() {
        if (f.stack.empty()) return Value::Undefined();
        Value v = std::move(f.stack.back());
        f.stack.pop_back();
        return v;
    };
    auto target = [&]() -> Instance* {
        Instance* t = Lookup(f.targetClip);
        return t ? t : Lookup(f.originalClip);
    };
    auto num = [&](const Value& v) { return Primitive(v).ToNumber(version); };
    auto str = [&](const Value& v) { return Text(v); };
    // The count is on top, then the first argument: for f(1, 2) the code pushes 2, 1 and then the
    // count 2, and the list becomes 1, 2. The count is capped at 65535 and the loop stops when the
    // stack is empty, so a false count costs little.
    auto popArgs = [&]() {
        double n = num(pop());
        std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 65535.0)) : 0;
        std::vector<Value> args;
        for (std::size_t i = 0; i < count && !f.stack.empty(); ++i) args.push_back(pop());
        return args;
    };
    // Two objects are equal if they are the same one; an object against a plain value is converted
    // first. Undefined and null equal each other and nothing else. Other mixed types compare as
    // numbers, so true equals 1.
    auto equals2 = [&](Value a, Value b) {
        if (a.type == Value::kObject && b.type == Value::kObject) return a.object == b.object;
        if (a.type == Value::kObject) a = Primitive(a);
        if (b.type == Value::kObject) b = Primitive(b);
        if (a.type == b.type) {
            switch (a.type) {
            case Value::kUndefined:
            case Value::kNull: return true;
            case Value::kBool: return a.boolean == b.boolean;
            case Value::kNumber: return a.number == b.number;
            case Value::kString: return a.text == b.text;
            case Value::kObject: return a.object == b.object;
            }
        }
        bool aNothing = a.type == Value::kUndefined || a.type == Value::kNull;
        bool bNothing = b.type == Value::kUndefined || b.type == Value::kNull;
        if (aNothing || bNothing) return aNothing && bNothing;
        return a.ToNumber(version) == b.ToNumber(version);
    };
    // Two strings compare byte by byte, so "10" is less than "9"; all else compares as numbers. If
    // either number is NaN the answer is undefined, not false, and 0x67 gets "greater" by swapping
    // the operands.
    auto less2 = [&](Value a, Value b) -> Value {
        a = Primitive(a);
        b = Primitive(b);
        if (a.type == Value::kString && b.type == Value::kString) return Value::Bool(a.text < b.text);
        double x = a.ToNumber(version), y = b.ToNumber(version);
        if (std::isnan(x) || std::isnan(y)) return Value::Undefined();
        return Value::Bool(x < y);
    };
    // The payload holds the function's header, while its body follows the action in the code,
    // starting at f.pc. Moving f.pc past the body keeps it from running at its definition. The
    // body is a view into the movie's bytes, not a copy, so those bytes have to outlive the
    // function.
    auto readFunction = [&](BitReader& p, std::uint8_t op) -> Object* {
        auto sf = std::make_unique<ScriptFunction>();
        sf->name = p.String();
        std::uint16_t params = p.U16();
        sf->second = op == 0x8E;
        if (sf->second) {
            sf->registerCount = p.U8();
            sf->flags = p.U16();
        }
        for (std::uint16_t i = 0; i < params && p.Ok(); ++i) {
            sf->paramRegisters.push_back(sf->second ? p.U8() : 0);
            sf->params.push_back(p.String());
        }
        std::uint16_t size = p.U16();
        if (!p.Ok()) return nullptr;
        std::size_t bodyEnd = std::min<std::size_t>(f.pc + size, code.size());
        sf->body = code.subspan(f.pc, bodyEnd - f.pc);
        f.pc = bodyEnd;
        // Copying the scope chain makes the function a closure: it keeps the activations and
        // with-objects around its definition.
        sf->scope = f.scope;
        sf->clip = f.originalClip;
        sf->constants = f.constants;
        Object* fn = NewObject(Object::kFunction, functionProto);
        if (!fn) return nullptr;
        fn->function = std::move(sf);
        // Functions get a fresh prototype object at once, so methods can be added to it and
        // Construct finds it.
        Object* proto = NewObject(Object::kPlain, objectProto);
        if (proto) {
            proto->properties["constructor"] = Value::Of(fn);
            fn->properties["prototype"] = Value::Of(proto);
        }
        return fn;
    };

    f.pc = std::max(f.pc, begin);
    while (f.pc >= begin && f.pc < end) {
        if (aborted) return Flow::kAbort;
        // Both counters belong to the player, so nested blocks and called functions draw on the
        // same budgets. Setting aborted makes the enclosing Execute calls stop as well.
        if (++scriptSteps > limits.maxActionSteps || ++stepsThisRun > limits.maxStepsPerRun ||
            f.stringBytes > limits.maxStringBytesPerScript) {
            aborted = true;
            return Flow::kAbort;
        }
        // The reader ends where the block ends, so an action that would run over the end of its
        // block is treated as damaged and ends the block.
        BitReader r(code.subspan(f.pc, end - f.pc));
        std::uint8_t op = r.U8();
        if (op == 0) {
            f.pc = end;
            break;
        }
        std::span<const std::uint8_t> payload;
        // Codes from 0x80 up carry a 16-bit length and that many bytes; lower codes are a single
        // byte. With a length of 5 the whole action takes 1 + 2 + 5 = 8 bytes.
        if (op >= 0x80) {
            std::uint16_t length = r.U16();
            payload = r.Take(length);
            if (!r.Ok()) {
                f.pc = end;
                break;
            }
        }
        // Moved on before the action runs. Jump offsets, function bodies and the blocks of Try and
        // With all count from the byte after the action, so f.pc must already be there.
        f.pc += r.Position();
        BitReader p(payload);
        Instance* t = target();
        if (!t) return Flow::kAbort;
        switch (op) {
        // GotoIn gets frame numbers counted from 1, while t->frame counts from 0. On the first
        // frame, 0 + 2 names the second; in the next case, frame 3 passes 3, which names the one
        // before it.
        case 0x04: GotoIn(*t, Value::Number(t->frame + 2), false); break;  // NextFrame
        case 0x05: GotoIn(*t, Value::Number(t->frame), false); break;      // PrevFrame
        case 0x06: t->playing = true; break;
        case 0x07: t->playing = false; break;
        case 0x08: break;  // ToggleQuality
        case 0x09: StopAllSounds(); break;
        // The right operand is on top, so b is popped first: pushing 7 and then 2 for 0x0B gives
        // 5. Declaring b before a fixes that order; two pops written as arguments of one call
        // would have none.
        case 0x0A: { double b = num(pop()), a = num(pop()); push(Value::Number(a + b)); break; }
        case 0x0B: { double b = num(pop()), a = num(pop()); push(Value::Number(a - b)); break; }
        case 0x0C: { double b = num(pop()), a = num(pop()); push(Value::Number(a * b)); break; }
        case 0x0D: {
            double b = num(pop()), a = num(pop());
            // Movies before version 5 get this text for a division by zero; later ones get
            // infinity or NaN.
            if (b == 0 && version < 5) {
                push(Value::String("#ERROR#"));
            } else {
                push(Value::Number(a / b));
            }
            break;
        }
        case 0x0E: { double b = num(pop()), a = num(pop()); push(Value::Bool(a == b)); break; }
        case 0x0F: { double b = num(pop()), a = num(pop()); push(Value::Bool(a < b)); break; }
        // Both operands are popped before they are combined, so the stack drops by two even when
        // the first decides the result.
        case 0x10: { bool b = pop().ToBool(version), a = pop().ToBool(version); push(Value::Bool(a && b)); break; }
        case 0x11: { bool b = pop().ToBool(version), a = pop().ToBool(version); push(Value::Bool(a || b)); break; }
        case 0x12: push(Value::Bool(!pop().ToBool(version))); break;
        case 0x13: { std::string b = str(pop()), a = str(pop()); push(Value::Bool(a == b)); break; }
        case 0x14:
        case 0x31: push(Value::Number(static_cast<double>(str(pop()).size()))); break;
        case 0x15:
        case 0x35: {  // StringExtract: string, 1-based index, count
            double count = num(pop()), index = num(pop());
            std::string s = str(pop());
            if (!std::isfinite(index) || !std::isfinite(count)) {
                push(Value::String(""));
                break;
            }
            // The index counts from 1, and 0 is taken as 1: "hello" with index 2 and count 3 gives
            // from = 1 and "ell". A negative count means the rest of the string. The clamps keep
            // the conversions to integers within range.
            long long from = std::max(0LL, static_cast<long long>(std::clamp(index, 0.0, 1e12)) - 1);
            long long n = count < 0 ? static_cast<long long>(s.size()) : static_cast<long long>(std::clamp(count, 0.0, 1e12));
            if (from >= static_cast<long long>(s.size()) || n <= 0) {
                push(Value::String(""));
            } else {
                push(Value::String(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(n))));
            }
            break;
        }
        case 0x17: pop(); break;
        case 0x18: {
            double v = num(pop());
            push(Value::Number(std::isfinite(v) ? std::trunc(v) : 0));
            break;
        }
        case 0x1C: { std::string name = str(pop()); push(LookupName(f, name)); break; }
        case 0x1D: {
            Value value = pop();
            std::string name = str(pop());
            AssignName(f, name, value);
            break;
        }
        case 0x20: {  // SetTarget2
            Value v = pop();
            Instance* n = ClipOf(v);
            if (!n) {
                std::string path = str(v);
                // Paths are resolved from the script's original clip, not from the current target,
                // so one SetTarget does not build on the last. An empty or unknown path goes back
                // to the original clip.
                n = path.empty() ? Lookup(f.originalClip) : ResolveTarget(Lookup(f.originalClip), path);
            }
            f.targetClip = n ? n->serial : f.originalClip;
            break;
        }
        case 0x21: { std::string b = str(pop()), a = str(pop()); push(Value::String(a + b)); break; }
        case 0x22: {
            double n = num(pop());
            // Clamping before the conversion keeps it defined for huge numbers. The range test
            // further down then rejects what is no property, and NaN becomes -1 for the same
            // reason.
            int index = std::isfinite(n) ? static_cast<int>(std::clamp(n, -1.0, 100.0)) : -1;
            Value where = pop();
            Instance* inst = ClipOf(where);
            if (!inst) inst = ResolveTarget(t, str(where));
            push(inst && index >= 0 && index < kPropertyCountForScripts ? GetProp(*inst, index) : Value::Undefined());
            break;
        }
        case 0x23: {
            Value value = pop();
            double n = num(pop());
            int index = std::isfinite(n) ? static_cast<int>(std::clamp(n, -1.0, 100.0)) : -1;
            Value where = pop();
            Instance* inst = ClipOf(where);
            if (!inst) inst = ResolveTarget(t, str(where));
            if (inst && index >= 0 && index < kPropertyCountForScripts) SetProp(*inst, index, value);
            break;
        }
        case 0x24: {  // CloneSprite
            double depth = num(pop());
            std::string name = str(pop());
            Value source = pop();
            Instance* from = ClipOf(source);
            if (!from) from = ResolveTarget(t, str(source));
            // The action's depths are offset by 16384, which is taken off for the clip method:
            // 16385 becomes depth 1.
            std::vector<Value> args{Value::String(name), Value::Number(depth - 16384)};
            if (from) ClipMethod(kNativeClipDuplicate, from, args, f.depth);
            break;
        }
        case 0x25: {  // RemoveSprite
            Value v = pop();
            Instance* clip = ClipOf(v);
            if (!clip) clip = ResolveTarget(t, str(v));
            std::vector<Value> none;
            if (clip) ClipMethod(kNativeClipRemove, clip, none, f.depth);
            break;
        }
        case 0x26: host->Trace(str(pop())); break;
        case 0x27: pop(); pop(); pop(); break;  // StartDrag: lock and target (constraints follow when asked)
        case 0x28: break;                       // EndDrag
        case 0x29: { std::string b = str(pop()), a = str(pop()); push(Value::Bool(a < b)); break; }
        case 0x2A: {  // Throw
            // The value and the flag are separate because undefined can be thrown too. The flag is
            // what callers test, since CallValue returns a plain undefined after a throw.
            thrown = pop();
            throwing = true;
            return Flow::kThrow;
        }
        case 0x2B: {  // CastOp: the object when it is an instance, else null
            // The object is on top here and the constructor below it, the reverse of InstanceOf
            // (0x54).
            Value object = pop(), constructor = pop();
            push(constructor.IsObject() && InstanceOf(object, constructor.object) ? object : Value::Null());
            break;
        }
        case 0x2C: {  // ImplementsOp
            Value constructor = pop();
            std::vector<Value> interfaces = popArgs();
            if (!constructor.IsObject()) break;
            Value proto = GetMember(constructor, "prototype");
            if (!proto.IsObject()) break;
            Object* list = NewArray(interfaces);
            if (list) proto.object->properties["__interfaces__"] = Value::Of(list);
            break;
        }
        case 0x30: {
            double max = num(pop());
            // A linear congruential generator, so the same starting state gives the same numbers.
            // Its lowest bits repeat after short periods, so the low eight are shifted out. A
            // limit of 10 gives 0 to 9; a limit below 1 or not finite gives 0.
            randomState = randomState * 1103515245u + 12345u;
            double value = (std::isfinite(max) && max >= 1)
                               ? static_cast<double>((randomState >> 8) % static_cast<std::uint32_t>(std::min(max, 4294967295.0)))
                               : 0;
            push(Value::Number(value));
            break;
        }
        case 0x32:
        case 0x36: {
            std::string s = str(pop());
            push(Value::Number(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
            break;
        }
        case 0x33:
        case 0x37: {
            double codeValue = num(pop());
            // Only the low byte is kept: 321 becomes 65, the letter A. A byte of zero gives an
            // empty string.
            int c = std::isfinite(codeValue) ? static_cast<int>(std::clamp(codeValue, 0.0, 1048576.0)) & 0xFF : 0;
            push(Value::String(c ? std::string(1, static_cast<char>(c)) : std::string()));
            break;
        }
        case 0x34: push(Value::Number(clockMs)); break;  // GetTime
        case 0x3A: {  // Delete
            std::string name = str(pop());
            Value owner = pop();
            push(Value::Bool(DeleteMember(owner, name)));
            break;
        }
        case 0x3B: {  // Delete2
            std::string name = str(pop());
            bool done = false;
            // Goes from the innermost scope outwards and stops at the first one that had the name,
            // the global object included.
            for (auto it = f.scope.rbegin(); it != f.scope.rend() && !done; ++it)
                done = DeleteMember(Value::Of(*it), name);
            push(Value::Bool(done));
            break;
        }
        case 0x3C: {  // DefineLocal
            Value value = pop();
            std::string name = str(pop());
            if (f.inFunction) {
                // The innermost scope is the call's activation, or the with-object while a With
                // block runs.
                f.scope.back()->properties[name] = value;
            } else {
                SetVar(t, name, value);
            }
            break;
        }
        case 0x3D: {  // CallFunction
            std::string name = str(pop());
            std::vector<Value> args = popArgs();
            Value fn = LookupName(f, name);
            push(CallValue(fn, Value::Undefined(), args, f.depth));
            // CallValue cannot return a flow, so the flag has to be checked after a call. Without
            // this the script would run on past the exception with undefined as the result.
            if (throwing) return Flow::kThrow;
            break;
        }
        case 0x3E: f.returned = pop(); return Flow::kReturn;
        case 0x3F: { double b = num(pop()), a = num(pop()); push(Value::Number(std::fmod(a, b))); break; }
        case 0x40: {  // NewObject
            std::string name = str(pop());
            std::vector<Value> args = popArgs();
            push(Construct(LookupName(f, name), args, f.depth));
            if (throwing) return Flow::kThrow;
            break;
        }
        case 0x41: {  // DefineLocal2
            std::string name = str(pop());
            if (f.inFunction) {
                // Declares without a value, so a name that already exists keeps what it holds.
                if (!f.scope.back()->properties.count(name)) f.scope.back()->properties[name] = Value::Undefined();
            } else {
                Value existing;
                if (!FindVar(t, name, existing)) SetVar(t, name, Value::Undefined());
            }
            break;
        }
        case 0x42: {  // InitArray
            std::vector<Value> elements = popArgs();
            Object* a = NewArray(std::move(elements));
            push(a ? Value::Of(a) : Value::Undefined());
            break;
        }
        case 0x43: {  // InitObject
            double n = num(pop());
            std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 65535.0)) : 0;
            Object* o = NewObject(Object::kPlain, objectProto);
            for (std::size_t i = 0; i < count && !f.stack.empty(); ++i) {
                Value value = pop();
                std::string name = str(pop());
                // The pairs are popped even when no object could be made, so the stack is right
                // for the next action.
                if (o) o->properties[name] = value;
            }
            push(o ? Value::Of(o) : Value::Undefined());
            break;
        }
        case 0x44: {  // TypeOf
            Value v = pop();
            const char* type = "undefined";
            switch (v.type) {
            case Value::kUndefined: type = "undefined"; break;
            case Value::kNull: type = "null"; break;
            case Value::kBool: type = "boolean"; break;
            case Value::kNumber: type = "number"; break;
            case Value::kString: type = "string"; break;
            case Value::kObject:
                type = v.object->kind == Object::kClip ? "movieclip" : v.object->kind == Object::kFunction ? "function" : "object";
                break;
            }
            push(Value::String(type));
            break;
        }
        case 0x45: {  // TargetPath
            Value v = pop();
            Instance* clip = ClipOf(v);
            push(clip ? Value::String(TargetPath(*clip, false)) : Value::Undefined());
            break;
        }
        case 0x46:    // Enumerate
        case 0x55: {  // Enumerate2
            Value v = pop();
            if (op == 0x46) v = LookupName(f, str(v));
            // The null goes below the names and tells the script's loop where to stop. The names
            // come off the stack last to first.
            push(Value::Null());
            for (const std::string& name : EnumerableNames(v)) push(Value::String(name));
            break;
        }
        case 0x47: {
            // Objects become plain values before the choice is made. If either side is then a
            // string, the two are joined, so "1" and 2 give "12"; otherwise they are added as
            // numbers.
            Value b = Primitive(pop()), a = Primitive(pop());
            if (a.type == Value::kString || b.type == Value::kString) {
                push(Value::String(str(a) + str(b)));
            } else {
                push(Value::Number(a.ToNumber(version) + b.ToNumber(version)));
            }
            break;
        }
        case 0x48: { Value b = pop(), a = pop(); push(less2(a, b)); break; }
        case 0x49: { Value b = pop(), a = pop(); push(Value::Bool(equals2(a, b))); break; }
        case 0x4A: push(Value::Number(num(pop()))); break;   // ToNumber
        case 0x4B: push(Value::String(str(pop()))); break;   // ToString
        case 0x4C: { Value v = f.stack.empty() ? Value::Undefined() : f.stack.back(); push(v); break; }
        case 0x4D:
            if (f.stack.size() >= 2) std::swap(f.stack[f.stack.size() - 1], f.stack[f.stack.size() - 2]);
            break;
        case 0x4E: {  // GetMember
            std::string name = str(pop());
            Value owner = pop();
            push(GetMember(owner, name));
            break;
        }
        case 0x4F: {  // SetMember
            Value value = pop();
            std::string name = str(pop());
            Value owner = pop();
            SetMember(owner, name, value);
            break;
        }
        case 0x50: push(Value::Number(num(pop()) + 1)); break;
        case 0x51: push(Value::Number(num(pop()) - 1)); break;
        case 0x52: {  // CallMethod
            Value nameValue = pop();
            Value owner = pop();
            std::vector<Value> args = popArgs();
            // An undefined or empty name means that owner itself is the function to call.
            std::string name = nameValue.type == Value::kUndefined ? std::string() : str(nameValue);
            // super(...) and super.method(...) run on this, starting from the superclass.
            const bool isSuper = f.inFunction && owner.IsObject() && owner.object->kind == Object::kFunction &&
                                 owner.object == f.superClass;
            if (name.empty()) {
                push(CallValue(owner, isSuper ? f.self : Value::Undefined(), args, f.depth));
            } else if (isSuper) {
                Value proto = GetMember(owner, "prototype");
                // The search starts at the superclass's prototype, but the method runs on the
                // current this. HolderOf passes the object that really has the method, so a super
                // call inside it goes up from there. Worked out from this instead, super would
                // name the same class again and the calls would not end.
                push(CallValue(GetMember(proto, name), f.self, args, f.depth, HolderOf(proto, name)));
            } else {
                push(CallValue(GetMember(owner, name), owner, args, f.depth, HolderOf(owner, name)));
            }
            if (throwing) return Flow::kThrow;
            break;
        }
        case 0x53: {  // NewMethod
            Value nameValue = pop();
            Value owner = pop();
            std::vector<Value> args = popArgs();
            std::string name = nameValue.type == Value::kUndefined ? std::string() : str(nameValue);
            push(Construct(name.empty() ? owner : GetMember(owner, name), args, f.depth));
            if (throwing) return Flow::kThrow;
            break;
        }
        case 0x54: {  // InstanceOf
            Value constructor = pop(), object = pop();
            push(Value::Bool(constructor.IsObject() && InstanceOf(object, constructor.object)));
            break;
        }
        case 0x60: { std::int32_t b = ToInt32(num(pop())), a = ToInt32(num(pop())); push(Value::Number(a & b)); break; }
        case 0x61: { std::int32_t b = ToInt32(num(pop())), a = ToInt32(num(pop())); push(Value::Number(a | b)); break; }
        case 0x62: { std::int32_t b = ToInt32(num(pop())), a = ToInt32(num(pop())); push(Value::Number(a ^ b)); break; }
        case 0x63: {
            // The shift count is taken modulo 32, so 33 shifts by 1. Shifting as unsigned and
            // converting afterwards lets bits move into the sign: 1 shifted by 31 gives
            // -2147483648.
            std::uint32_t b = ToUint32(num(pop())) & 31;
            std::uint32_t a = ToUint32(num(pop()));
            push(Value::Number(static_cast<std::int32_t>(a << b)));
            break;
        }
        case 0x64: {
            std::uint32_t b = ToUint32(num(pop())) & 31;
            std::int32_t a = ToInt32(num(pop()));
            // A signed shift that copies the sign, so -8 shifted by 1 gives -4. Action 0x65 shifts
            // zeros in instead: -1 shifted there by 0 gives 4294967295.
            push(Value::Number(a >> b));
            break;
        }
        case 0x65: {
            std::uint32_t b = ToUint32(num(pop())) & 31;
            std::uint32_t a = ToUint32(num(pop()));
            push(Value::Number(a >> b));
            break;
        }
        case 0x66: {
            Value b = pop(), a = pop();
            // The types must match before the values are compared, so no conversion happens: true
            // and 1 are equal under 0x49 but not here.
            push(Value::Bool(a.type == b.type && equals2(a, b)));
            break;
        }
        case 0x67: { Value b = pop(), a = pop(); push(less2(b, a)); break; }
        case 0x68: { std::string b = str(pop()), a = str(pop()); push(Value::Bool(a > b)); break; }
        case 0x69: {  // Extends
            Value superclass = pop(), subclass = pop();
            if (!subclass.IsObject() || !superclass.IsObject()) break;
            Value superProto = GetMember(superclass, "prototype");
            // The subclass gets a new prototype object that inherits from the superclass's. It
            // replaces the old one, so methods put on the subclass's prototype before this action
            // are no longer reached through it. "__constructor__" is what CallValue later reads as
            // super.
            Object* proto = NewObject(Object::kPlain, superProto.IsObject() ? superProto.object : objectProto);
            if (!proto) break;
            proto->properties["__constructor__"] = superclass;
            proto->properties["constructor"] = superclass;
            subclass.object->properties["prototype"] = Value::Of(proto);
            break;
        }
        case 0x81: GotoIn(*t, Value::Number(p.U16() + 1.0), false); break;
        case 0x83: {
            std::string url = p.String(), window = p.String();
            // The prefix is ten characters long, so the command starts at position 10. A window
            // that names a level loads a movie into it, and the rest goes to the host.
            if (StartsWithNoCaseText(url, "FSCommand:")) {
                host->FsCommand(url.substr(10), window);
            } else if (int level = LevelNumber(window); level >= 0) {
                QueueMovieLoad(url, nullptr, level);  // loadMovieNum, unloadMovieNum with an empty URL
            } else {
                host->OpenUrl(url, window);
            }
            break;
        }
        case 0x87: {  // StoreRegister
            std::uint8_t reg = p.U8();
            // The value is copied and stays on the stack. A register the frame does not have is
            // ignored.
            if (reg < f.registers.size()) f.registers[reg] = f.stack.empty() ? Value::Undefined() : f.stack.back();
            break;
        }
        case 0x88: {
            auto constants = std::make_shared<std::vector<std::string>>();
            std::uint16_t count = p.U16();
            for (std::uint16_t i = 0; i < count && p.Ok() && !p.AtEnd(); ++i) constants->push_back(p.String());
            f.constants = std::move(constants);
            break;
        }
        case 0x8A: p.U16(); break;  // WaitForFrame: the whole movie is always loaded
        case 0x8B: {
            std::string path = p.String();
            Instance* n = path.empty() ? Lookup(f.originalClip) : ResolveTarget(Lookup(f.originalClip), path);
            f.targetClip = n ? n->serial : f.originalClip;
            break;
        }
        case 0x8C: {
            std::string label = p.String();
            if (t->timeline)
                if (auto frame = t->timeline->FindLabel(label)) GotoIn(*t, Value::Number(*frame + 1.0), false);
            break;
        }
        case 0x8D: pop(); break;  // WaitForFrame2
        case 0x8E:
        case 0x9B: {  // DefineFunction2 / DefineFunction
            // The new function goes to one of three places: an unnamed one onto the stack as a
            // value, a named one into the innermost scope of a function, or else into the target
            // clip's variables.
            Object* fn = readFunction(p, op);
            if (!fn) break;
            const std::string& name = fn->function->name;
            if (name.empty()) {
                push(Value::Of(fn));
            } else if (f.inFunction) {
                f.scope.back()->properties[name] = Value::Of(fn);
            } else {
                SetVar(t, name, Value::Of(fn));
            }
            break;
        }
        case 0x8F: {  // Try
            // Bit 0x01 means there is a catch block, 0x02 a finally block, and 0x04 that the
            // caught value goes to a register instead of a name.
            std::uint8_t flags = p.U8();
            std::uint16_t trySize = p.U16(), catchSize = p.U16(), finallySize = p.U16();
            std::string catchName;
            std::uint8_t catchRegister = 0;
            if (flags & 0x04) {
                catchRegister = p.U8();
            } else {
                catchName = p.String();
            }
            if (!p.Ok()) break;
            // The blocks follow the action back to back. With sizes 10, 6 and 4 and f.pc at 100,
            // try runs from 100 to 110, catch to 116 and finally to 120, where the script goes on.
            const std::size_t tryBegin = f.pc, catchBegin = std::min(tryBegin + trySize, code.size());
            const std::size_t finallyBegin = std::min(catchBegin + catchSize, code.size());
            const std::size_t after = std::min(finallyBegin + finallySize, code.size());
            Flow flow = Execute(f, tryBegin, catchBegin);
            // A position still within the block, its end included, means it ran through, so the
            // script goes on after all three blocks. Anything else is the destination of a jump
            // out of it and is kept.
            std::size_t resume = f.pc >= tryBegin && f.pc <= catchBegin ? after : f.pc;
            if (flow == Flow::kThrow && (flags & 0x01)) {
                Value caught = thrown;
                // Cleared before the catch block runs, since the first call in it would otherwise
                // look as if it had thrown.
                thrown = Value::Undefined();
                throwing = false;
                if (flags & 0x04) {
                    if (catchRegister < f.registers.size()) f.registers[catchRegister] = caught;
                } else if (f.inFunction) {
                    f.scope.back()->properties[catchName] = caught;
                } else {
                    SetVar(t, catchName, caught);
                }
                f.pc = catchBegin;
                flow = Execute(f, catchBegin, finallyBegin);
                resume = f.pc >= catchBegin && f.pc <= finallyBegin ? after : f.pc;
            }
            // An aborted script ends at once; its finally block does not run.
            if (flow == Flow::kAbort) return flow;
            if (flags & 0x02) {
                // The finally block runs whatever happened; a throw or return in it wins.
                Value pending = thrown;
                const bool wasThrowing = throwing;
                Value returned = f.returned;
                thrown = Value::Undefined();
                throwing = false;
                f.pc = finallyBegin;
                Flow finallyFlow = Execute(f, finallyBegin, after);
                if (finallyFlow != Flow::kNormal) return finallyFlow;
                if (f.pc < finallyBegin || f.pc > after) resume = f.pc;
                // The exception and return value set aside above are put back, so the throw or
                // return that was under way continues after the block.
                thrown = pending;
                throwing = wasThrowing;
                f.returned = returned;
            }
            if (flow == Flow::kThrow || flow == Flow::kReturn) return flow;
            f.pc = resume;
            break;
        }
        case 0x94: {  // With
            std::uint16_t size = p.U16();
            Value scopeObject = pop();
            const std::size_t blockEnd = std::min(f.pc + size, code.size());
            // Without an object to look names up in, the block is skipped, not run. The cap on the
            // scope chain bounds how deep With blocks can nest, since each one is a nested
            // Execute.
            if (!scopeObject.IsObject() || f.scope.size() > 64) {
                f.pc = blockEnd;
                break;
            }
            f.scope.push_back(scopeObject.object);
            const std::size_t blockBegin = f.pc;
            Flow flow = Execute(f, blockBegin, blockEnd);
            // Taken off before the flow is looked at, so a throw or return out of the block leaves
            // the chain as it was. f.pc needs no correction: it is at the block's end or where a
            // jump went.
            f.scope.pop_back();
            if (flow != Flow::kNormal) return flow;
            break;
        }
        case 0x96:
            // One action can push many values, each with a type byte in front.
            while (p.Ok() && !p.AtEnd()) {
                std::uint8_t type = p.U8();
                switch (type) {
                case 0: push(Value::String(p.String())); break;
                case 1: push(Value::Number(p.Float())); break;
                case 2: push(Value::Null()); break;
                case 3: push(Value::Undefined()); break;
                case 4: {
                    std::uint8_t reg = p.U8();
                    push(reg < f.registers.size() ? f.registers[reg] : Value::Undefined());
                    break;
                }
                case 5: push(Value::Bool(p.U8() != 0)); break;
                case 6: push(Value::Number(p.Double())); break;
                case 7: push(Value::Number(static_cast<std::int32_t>(p.U32()))); break;
                case 8:
                case 9: {
                    std::size_t index = type == 8 ? p.U8() : p.U16();
                    // An index past the pool, or no pool at all, pushes undefined, so the number
                    // of pushed values stays right.
                    push(f.constants && index < f.constants->size() ? Value::String((*f.constants)[index]) : Value::Undefined());
                    break;
                }
                // The size of an unknown type cannot be told, so the rest of the payload cannot be
                // split into values and is skipped.
                default: p.Skip(p.Remaining()); break;
                }
            }
            break;
        case 0x99:
        case 0x9D: {
            std::int16_t offset = p.S16();
            // The condition is popped for 0x9D alone, and the jump is taken when it is true.
            if (op == 0x9D && !pop().ToBool(version)) break;
            // Offsets count from the next action and may be negative: a five-byte jump at 40
            // leaves f.pc at 45, so -5 leads back to 40. The destination is checked against the
            // whole code and not the current block, because jumping out of a block is allowed. One
            // outside the code ends the frame.
            long long next = static_cast<long long>(f.pc) + offset;
            if (!p.Ok() || next < 0 || next > static_cast<long long>(code.size())) {
                f.pc = code.size();
                break;
            }
            f.pc = static_cast<std::size_t>(next);
            break;
        }
        case 0x9A: {
            // Movies made by authoring tools set 0x80 to load variables and 0x40 to load into a clip,
            // with the HTTP method in the two low bits.
            std::uint8_t flags = p.U8();
            std::string window = str(pop()), url = str(pop());
            const bool loadVariables = flags & 0x80, loadTarget = flags & 0x40;
            if (StartsWithNoCaseText(url, "FSCommand:")) {
                host->FsCommand(url.substr(10), window);
            } else if (loadVariables) {
                // A level number or "_levelN" without the target flag; a clip path with it.
                Instance* into = loadTarget ? ResolveTarget(t, window) : Level(LevelOf(window));
                if (into) LoadVariables(url, into);
            } else if (loadTarget) {
                // loadMovie into a clip (unloadMovie with an empty URL).
                if (Instance* into = ResolveTarget(t, window)) QueueMovieLoad(url, into, -1);
            } else if (int level = LevelNumber(window); level >= 0) {
                QueueMovieLoad(url, nullptr, level);
            } else {
                host->OpenUrl(url, window);
            }
            break;
        }
        case 0x9E: {  // Call: run a frame's actions now
            Value frame = pop();
            Instance* inst = t;
            std::string text = str(frame);
            // Text such as "path:label" names a frame in another clip, split at the last colon;
            // without a colon the current target is used.
            std::size_t colon = text.rfind(':');
            if (colon != std::string::npos) {
                inst = ResolveTarget(t, text.substr(0, colon));
                text = text.substr(colon + 1);
            }
            if (!inst || !inst->timeline) break;
            int index;
            if (auto label = inst->timeline->FindLabel(text)) {
                index = static_cast<int>(*label);
            } else {
                // Labels are tried before numbers. Numbers count from 1, so "3" runs the frame
                // with index 2.
                double n = Value::String(text).ToNumber(version);
                if (!std::isfinite(n)) break;
                index = static_cast<int>(std::clamp(n, 0.0, 1e6)) - 1;
            }
            CallFrame(*inst, index, f.depth);
            break;
        }
        case 0x9F: {
            std::uint8_t flags = p.U8();
            double bias = (flags & 0x02) ? p.U16() : 0;
            Value frame = pop();
            // The bias is added to frame numbers and not to strings, which may be labels.
            if (bias != 0 && frame.type != Value::kString) frame = Value::Number(num(frame) + bias);
            GotoIn(*t, frame, flags & 0x01);
            break;
        }
        default: break;  // not supported: skipped
        }
    }
    return Flow::kNormal;
}

}  // namespace vorlane::swf
