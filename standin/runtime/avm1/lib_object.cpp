// Object and Function: their constructors, Object.registerClass, the methods
// every object inherits (toString, valueOf, hasOwnProperty, addProperty,
// watch) and those of functions (call, apply).
#include <algorithm>
#include <cstdlib>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

// Implements the natives behind Object and Function: two constructors, registerClass, and the
// method tables for both prototypes. Methods take their receiver from the call and work directly
// on the maps it holds: properties, accessors, watchers, array elements and the built-in table.
// Clips are the exception, since their members are looked up in their variables. registerClass
// keeps its constructors in the global object's properties, where the shared object code finds
// them again. OpenObject connects the tables and needs both prototypes to exist already.
struct Avm1Machine::Libraries::ObjectLibrary {
    // Object(o) is o itself, Object(a number, text or boolean) its wrapper; otherwise a new plain object.
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        // Object(5) gets numberProto, kind kNumber and primitive 5. Undefined, null or no usable
        // argument leaves proto null and ends in the plain object at the bottom.
        const Value& v = call.Arg(0);
        if (v.IsObject()) return v;
        Object* proto = v.type == Value::kNumber ? p.numberProto
                        : v.type == Value::kString ? p.stringProto
                        : v.type == Value::kBool   ? p.booleanProto
                                                   : nullptr;
        if (proto) {
            const Object::Kind kind = v.type == Value::kNumber   ? Object::kNumber
                                      : v.type == Value::kString ? Object::kString
                                                                 : Object::kBoolean;
            Object* o = p.NewObject(kind, proto);
            // NewObject can give null, so the primitive is set only on an object that was really
            // made.
            if (o) o->primitive = v;
            return Value::Of(o);
        }
        return Value::Of(p.NewObject(Object::kPlain, p.objectProto));
    }

    // The arguments are ignored. The result is of kind kPlain, not kFunction, so addProperty and
    // watch refuse it as a callback.
    static Value ConstructFunction(Avm1Machine& p, NativeCall& call) { return Value::Of(p.NewObject(Object::kPlain, p.objectProto)); }

    // Object.registerClass(linkage name, constructor): attached clips of that symbol become instances.
    static Value RegisterClass(Avm1Machine& p, NativeCall& call) {
        // registerClass("Ball", f) stores f as "__class_Ball"; a second call with that name
        // replaces it. AliasOf and FromAmf in lib_sharedobject.cpp search for the same prefix, so
        // it has to change in all three together.
        if (call.Arg(1).IsObject()) p.global->properties["__class_" + call.Text(0)] = call.args[1];
        return Value::Bool(true);
    }

    static Value ToString(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        // A clip is turned to text from the receiver value itself, not from the object found for
        // it.
        if (self && self->kind == Object::kClip) return Value::String(p.Text(call.self));
        return Value::String(self && self->kind == Object::kFunction ? "[type Function]" : "[object Object]");
    }

    static Value ValueOf(Avm1Machine& p, NativeCall& call) { return call.self; }

    static Value HasOwnProperty(Avm1Machine& p, NativeCall& call) {
        // A clip's own members are its variables.
        if (Instance* clip = p.ClipOf(call.self)) return Value::Bool(p.Vars(*clip).count(call.Text(0)) > 0);
        // From here the order decides: array elements, then properties, accessors and the built-in
        // table. The first place that knows the name answers, and the prototype chain is not
        // walked.
        Object* self = call.SelfObject();
        if (!self) return Value::Bool(false);
        const std::string name = call.Text(0);
        if (self->kind == Object::kArray && !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            // Parsing as a double keeps a very long run of digits from overflowing: twenty nines
            // become about 1e20, fail the size test and go on to the named properties. The cast to
            // an index happens only after that test.
            const double index = std::strtod(name.c_str(), nullptr);
            if (index < static_cast<double>(self->elements.size()))
                return Value::Bool(!self->elements[static_cast<std::size_t>(index)].IsHole());
        }
        auto it = self->properties.find(name);
        // A property hidden from this movie version ends the search with false, even if a built-in
        // member has the same name.
        if (it != self->properties.end()) return Value::Bool(!HiddenByVersion(it->second.flags, call.version));
        if (self->accessors.count(name)) return Value::Bool(true);
        // Finds only the object's own table: "toString" is found on Object.prototype, but not on a
        // plain object that merely inherits it.
        for (const BuiltIn& member : self->builtIns)
            if (EqualsNoCase(name, member.name)) return Value::Bool(true);
        return Value::Bool(false);
    }

    // An own property a for-in loop visits.
    static Value IsPropertyEnumerable(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (Instance* clip = p.ClipOf(call.self)) return Value::Bool(p.Vars(*clip).count(call.Text(0)) > 0);
        if (!self) return Value::Bool(false);
        // Accessors are asked before stored values, the reverse of HasOwnProperty. Names found
        // only in the built-in table give false.
        auto accessor = self->accessors.find(call.Text(0));
        if (accessor != self->accessors.end()) return Value::Bool(!(accessor->second.flags & kDontEnum));
        auto it = self->properties.find(call.Text(0));
        return Value::Bool(it != self->properties.end() && !(it->second.flags & kDontEnum) &&
                           !HiddenByVersion(it->second.flags, call.version));
    }

    // Whether the receiver is on the argument's prototype chain.
    static Value IsPrototypeOf(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self || !call.Arg(0).IsObject()) return Value::Bool(false);
        // The walk starts at the argument's prototype, so an object does not count as its own. The
        // limit of 256 links ends it when a chain loops back on itself.
        int guard = 0;
        for (Object* o = call.args[0].object->proto; o && guard < 256; o = o->proto, ++guard)
            if (o == self) return Value::Bool(true);
        return Value::Bool(false);
    }

    // addProperty(name, getter, setter): the setter may be null for a read-only property.
    static Value AddProperty(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        auto& args = call.args;
        // The setter must be there, if only as null.
        if (!self || args.size() < 3 || !args[1].IsObject() || args[1].object->kind != Object::kFunction) return Value::Bool(false);
        std::string name = call.Text(0);
        if (name.empty()) return Value::Bool(false);
        // The stored value must go, because HasOwnProperty looks at properties first and would
        // judge the name by the old value's flags.
        self->properties.erase(name);
        self->accessors[name] = {args[1], call.Arg(2)};
        return Value::Bool(true);
    }

    // watch(name, callback, user data): the callback hears (name, old value, new value, user data) of each
    // assignment and gives the value stored.
    static Value Watch(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self || self->kind == Object::kClip || !call.Arg(1).IsObject() || call.args[1].object->kind != Object::kFunction)
            return Value::Bool(false);
        // There is one watcher for a name: watching it again replaces the callback and its user
        // data.
        self->watchers[call.Text(0)] = {call.args[1], call.Arg(2)};
        return Value::Bool(true);
    }

    static Value Unwatch(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        // True only if a watcher was there to remove.
        return Value::Bool(self && self->watchers.erase(call.Text(0)) > 0);
    }

    // The this of call and apply: undefined or null stands for the global object.
    static Value ThisOf(Avm1Machine& p, const Value& v) {
        return v.type == Value::kUndefined || v.type == Value::kNull ? Value::Of(p.global) : v;
    }

    // f.call(this, args...)
    static Value Call(Avm1Machine& p, NativeCall& call) {
        // With no arguments begin() + 1 would lie past the end, so the range then starts at end()
        // and is empty. f.call(o, 1, 2) passes on 1 and 2.
        std::vector<Value> rest(call.args.size() > 1 ? call.args.begin() + 1 : call.args.end(), call.args.end());
        return p.CallValue(call.self, ThisOf(p, call.Arg(0)), rest, call.depth);
    }

    // f.apply(this, array)
    static Value Apply(Avm1Machine& p, NativeCall& call) {
        std::vector<Value> rest;
        // The elements are copied, so the called function can change the array without disturbing
        // its arguments. Anything but an array means a call with none.
        if (call.Arg(1).IsObject() && call.args[1].object->kind == Object::kArray) rest = call.args[1].object->elements;
        return p.CallValue(call.self, ThisOf(p, call.Arg(0)), rest, call.depth);
    }

    static constexpr auto kStatics = Members({{"registerClass", RegisterClass}});
    static constexpr auto kPrototype = Members({
        {"toString", ToString},
        {"valueOf", ValueOf},
        {"hasOwnProperty", HasOwnProperty},
        {"isPropertyEnumerable", IsPropertyEnumerable},
        {"isPrototypeOf", IsPrototypeOf},
        {"addProperty", AddProperty},
        {"watch", Watch},
        {"unwatch", Unwatch},
    });
    static constexpr auto kFunctionPrototype = Members({{"call", Call}, {"apply", Apply}});
};

// Constructor can give null, and then only the statics are skipped. The prototype tables are set
// regardless, through pointers that are not tested.
void Avm1Machine::Libraries::OpenObject(Avm1Machine& p) {
    if (Object* c = Constructor(p, ObjectLibrary::Construct, "Object", p.objectProto)) c->builtIns = ObjectLibrary::kStatics;
    Constructor(p, ObjectLibrary::ConstructFunction, "Function", p.functionProto);
    p.objectProto->builtIns = ObjectLibrary::kPrototype;
    p.functionProto->builtIns = ObjectLibrary::kFunctionPrototype;
}

}  // namespace vorlane::swf
