// SharedObject: SharedObject.getLocal(name[, localPath]) gives one object per
// key for as long as the movie plays, its data read from the host's storage
// the first time; flush() writes it back (as does the end of the movie), in
// the AMF0 form of a .sol file. A host without storage keeps it for the run.
#include <algorithm>

#include "runtime/amf/amf0.h"
#include "runtime/avm1/natives.h"
#include "runtime/shared_object_key.h"

namespace vorlane::swf {

namespace {
// Keeps script data between runs by turning object graphs into AMF0 and back. GetLocal makes a
// key, answers from a hidden store on the class prototype, or else decodes the host's bytes into a
// new object and stores it. Encode goes the other way through AddMembers and ToAmf, which call
// each other for nested objects; flushing, measuring and the final write at the movie's end all
// use it. The store is also the only link from an object back to its key, so it must be set up
// before any of this works.
constexpr int kMaxDepth = 64;  // deeper data is written as null
}

struct Avm1Machine::Libraries::SharedObjectLibrary {
    // Null until OpenSharedObject has placed the store on the prototype; callers have to test for
    // that.
    static Object* Store(Avm1Machine& p) {
        if (!p.sharedObjectProto) return nullptr;
        auto it = p.sharedObjectProto->properties.find("__store");
        return it != p.sharedObjectProto->properties.end() && it->second.IsObject() ? it->second.object : nullptr;
    }

    // The key a shared object was made under; empty for one new SharedObject() made.
    static std::string KeyOf(Avm1Machine& p, const Object* shared) {
        // The key is not kept on the shared object, so the store is searched for the entry that
        // holds this very pointer.
        if (Object* store = Store(p))
            for (const auto& [key, value] : store->properties)
                if (value.IsObject() && value.object == shared) return key;
        return {};
    }

    // The alias Object.registerClass last gave the constructor, for a typed object; empty for none.
    static std::string AliasOf(Avm1Machine& p, const Value& constructor) {
        if (!constructor.IsObject()) return {};
        std::string alias;
        std::uint64_t newest = 0;
        // One constructor may be registered under several names, and the entry with the highest
        // made stamp wins. Dropping the 8 characters of the prefix turns "__class_Ball" into
        // "Ball".
        for (const auto& [name, value] : p.global->properties)
            if (name.rfind("__class_", 0) == 0 && value.IsObject() && value.object == constructor.object &&
                value.made >= newest) {
                newest = value.made;
                alias = name.substr(8);
            }
        return alias;
    }

    // An object's own enumerable values, oldest first; functions and clips are not data.
    static void AddMembers(Avm1Machine& p, Object* o, amf0::Members& out, std::vector<Object*>& seen, int depth) {
        // Pointers to the map's entries are enough here, as encoding only reads the objects and
        // never adds or removes a property.
        std::vector<std::pair<std::uint64_t, const std::pair<const std::string, PropertySlot>*>> slots;
        for (const auto& entry : o->properties) {
            const PropertySlot& slot = entry.second;
            if ((slot.flags & kDontEnum) || HiddenByVersion(slot.flags, p.stage.movie->version)) continue;
            // These names tie an object to its class. ToAmf expresses that tie as an alias, so
            // they are not written as members too.
            if (entry.first == "__proto__" || entry.first == "__constructor__" || entry.first == "constructor") continue;
            slots.emplace_back(slot.made, &entry);
        }
        // The map's own order says nothing about age; the made stamps restore it, so members are
        // written in the order of those stamps.
        std::sort(slots.begin(), slots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [made, entry] : slots) {
            std::optional<amf0::Value> v = ToAmf(p, entry->second, seen, depth + 1);
            if (v) out.emplace_back(entry->first, std::move(*v));
        }
    }

    // Gives nullopt for what must be left out altogether, which is different from writing a null.
    // The list seen has to be the same one for a whole file, because references are positions in
    // it.
    static std::optional<amf0::Value> ToAmf(Avm1Machine& p, const Value& v, std::vector<Object*>& seen, int depth) {
        switch (v.type) {
            case Value::kUndefined: return amf0::Value::Of(amf0::Value::kUndefined);
            case Value::kNull: return amf0::Value::Of(amf0::Value::kNull);
            case Value::kBool: return amf0::Value::Bool(v.boolean);
            case Value::kNumber: return amf0::Value::Number(v.number);
            case Value::kString: return amf0::Value::String(v.text);
            case Value::kObject: break;
        }
        Object* o = v.object;
        if (!o || o->kind == Object::kFunction || o->kind == Object::kClip) return std::nullopt;
        // Members of data itself come in at depth 1, so an object at depth 64 is still written and
        // one at 65 becomes null. Such a null is not added to seen, and the reader adds nothing
        // for it either, so the numbering stays in step.
        if (depth > kMaxDepth) return amf0::Value::Of(amf0::Value::kNull);
        // Dates and wrappers return before the list of seen objects is touched. A Number wrapper
        // around 5 is written as plain 5, and a date held by two members is written twice and read
        // back as two dates.
        switch (o->kind) {
            case Object::kDate: {
                amf0::Value date = amf0::Value::Of(amf0::Value::kDate);
                date.number = o->primitive.number;
                return date;
            }
            case Object::kString: return amf0::Value::String(o->primitive.text);
            case Object::kNumber: return amf0::Value::Number(o->primitive.number);
            case Object::kBoolean: return amf0::Value::Bool(o->primitive.boolean);
            default: break;
        }
        // If data.x and data.y hold the same object, and it is the first one met, x writes it in
        // full and y writes reference 0.
        if (auto at = std::find(seen.begin(), seen.end(), o); at != seen.end())
            return amf0::Value::Reference(static_cast<std::uint32_t>(at - seen.begin()));
        // Added before its members are visited, so an object that contains itself finds its own
        // entry and the recursion ends.
        seen.push_back(o);
        amf0::Value out;
        if (o->kind == Object::kArray) {
            out.type = amf0::Value::kEcmaArray;
            // The length counts holes although they are not written: an array with 1, a hole and 3
            // gives members "0" and "2" and length 3.
            out.length = static_cast<std::uint32_t>(o->elements.size());
            for (std::size_t i = 0; i < o->elements.size(); ++i) {
                if (o->elements[i].IsHole()) continue;
                std::optional<amf0::Value> e = ToAmf(p, o->elements[i], seen, depth + 1);
                if (e) out.members.emplace_back(std::to_string(i), std::move(*e));
            }
        } else {
            // An object new made knows its class by its own constructor names (constructor first: a script may set it).
            Value constructor;
            for (const char* name : {"constructor", "__constructor__"})
                if (auto it = o->properties.find(name); it != o->properties.end() && it->second.IsObject()) {
                    constructor = it->second;
                    break;
                }
            // Without a registered alias the object is written as an ordinary one, and its class
            // is not restored on reading.
            out.text = AliasOf(p, constructor);
            out.type = out.text.empty() ? amf0::Value::kObject : amf0::Value::kTypedObject;
        }
        // For an array this adds its named properties after the numbered elements, in the same
        // member list.
        AddMembers(p, o, out.members, seen, depth);
        return out;
    }

    // Mirror of ToAmf. The list made must grow at the same points as seen did there: once for each
    // array or object, before its contents, and not for dates or simple values.
    static Value FromAmf(Avm1Machine& p, const amf0::Value& v, std::vector<Object*>& made) {
        switch (v.type) {
            case amf0::Value::kNumber: return Value::Number(v.number);
            case amf0::Value::kBoolean: return Value::Bool(v.boolean);
            case amf0::Value::kString: case amf0::Value::kXml: return Value::String(v.text);
            case amf0::Value::kNull: return Value::Null();
            case amf0::Value::kUndefined: return Value::Undefined();
            // A reference carries its position in length. One that points past the objects made so
            // far reads as undefined.
            case amf0::Value::kReference: return v.length < made.size() ? Value::Of(made[v.length]) : Value::Undefined();
            case amf0::Value::kDate: {
                p.GetMember(Value::Of(p.global), "Date");  // makes the class, and its prototype, when not made yet
                Object* date = p.NewObject(Object::kDate, p.dateProto ? p.dateProto : p.objectProto);
                if (date) date->primitive = Value::Number(v.number);
                return Value::Of(date);
            }
            case amf0::Value::kStrictArray: {
                Object* array = p.NewArray();
                // Added before the null test and before the elements, so later references keep
                // their numbers and an element can refer to its own array.
                made.push_back(array);
                if (!array) return Value::Null();
                for (const amf0::Value& e : v.elements) array->elements.push_back(FromAmf(p, e, made));
                return Value::Of(array);
            }
            case amf0::Value::kEcmaArray: case amf0::Value::kObject: case amf0::Value::kTypedObject: break;
        }
        Object* proto = p.objectProto;
        if (v.type == amf0::Value::kTypedObject) {
            // The count comes first because operator[] alone would add an empty entry to the
            // global object for an unknown alias. Only the prototype is taken from the
            // constructor; it is not called.
            Value constructor = p.global->properties.count("__class_" + v.text) ? p.global->properties["__class_" + v.text] : Value();
            Value prototype = constructor.IsObject() ? p.GetMember(constructor, "prototype") : Value();
            if (prototype.IsObject()) proto = prototype.object;
        }
        Object* o = v.type == amf0::Value::kEcmaArray ? p.NewArray() : p.NewObject(Object::kPlain, proto);
        made.push_back(o);
        if (!o) return Value::Null();
        for (const auto& [name, member] : v.members) {
            Value value = FromAmf(p, member, made);
            // Fewer than 8 digits keeps stoul in range and the index at 9999999 or below. Longer
            // or non-numeric names become ordinary properties of the array.
            const bool index = o->kind == Object::kArray && !name.empty() && name.size() < 8 &&
                               std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (index) {
                const std::size_t at = std::stoul(name);
                // Index 12 on an empty array makes 13 slots, of which 0 to 11 stay holes until a
                // member fills them.
                if (at >= o->elements.size()) o->elements.resize(at + 1, Value::Hole());
                o->elements[at] = value;
            } else {
                o->properties[name] = value;
            }
        }
        // Restores holes at the end, which have no member of their own: length 3 with only "0"
        // present grows from 1 slot to 3. A length above the player's limit is ignored.
        if (o->kind == Object::kArray && v.length > o->elements.size() && v.length <= p.stage.limits.maxArrayLength)
            o->elements.resize(v.length, Value::Hole());
        return Value::Of(o);
    }

    // The .sol bytes of the object's data; empty when it holds nothing (its file is removed then).
    static std::string Encode(Avm1Machine& p, Object* shared, const std::string& key) {
        amf0::SolFile file;
        // The name is what follows the last slash. For a key without one, rfind gives npos, and
        // adding 1 wraps to 0, which takes the whole key.
        file.name = key.substr(key.rfind('/') + 1);
        // Data is looked up anew each time, because a script may have put another value there. If
        // it is not an object, nothing is encoded.
        auto it = shared->properties.find("data");
        if (it != shared->properties.end() && it->second.IsObject()) {
            std::vector<Object*> seen;
            AddMembers(p, it->second.object, file.members, seen, 0);
        }
        return file.members.empty() ? std::string() : amf0::WriteSol(file);
    }

    static bool Write(Avm1Machine& p, Object* shared) {
        const std::string key = KeyOf(p, shared);
        // An object without a key, or a host without storage, has nothing to write, and that
        // counts as success.
        if (key.empty() || !p.stage.host->KeepsSharedObjects()) return true;
        return p.stage.host->WriteSharedObject(key, Encode(p, shared, key));
    }

    static Value GetLocal(Avm1Machine& p, NativeCall& call) {
        Object* store = Store(p);
        if (!store || call.Arg(0).type == Value::kUndefined || call.Arg(0).type == Value::kNull) return Value::Null();
        std::optional<std::string> localPath;
        if (call.Arg(1).type != Value::kUndefined && call.Arg(1).type != Value::kNull) localPath = call.Text(1);
        const std::optional<std::string> key = SharedObjectKey(p.stage.movieUrl, call.Text(0), localPath);
        if (!key) return Value::Null();
        // The object already open wins over storage, so callers with the same key share one object
        // and changes not yet flushed are not lost.
        if (auto it = store->properties.find(*key); it != store->properties.end() && it->second.IsObject()) return it->second;
        Object* shared = p.NewObject(Object::kPlain, p.sharedObjectProto);
        Object* data = p.NewObject(Object::kPlain, p.objectProto);
        if (!shared || !data) return Value::Null();
        shared->properties["data"] = Value::Of(data);
        // Damaged or lying bytes read as no data; the next flush replaces them.
        if (p.stage.host->KeepsSharedObjects())
            if (std::optional<std::string> bytes = p.stage.host->ReadSharedObject(*key))
                if (std::optional<amf0::SolFile> file = amf0::ReadSol(*bytes)) {
                    // One list serves all members, since a reference under one name may point to
                    // an object read under an earlier name.
                    std::vector<Object*> made;
                    for (const auto& [name, value] : file->members) data->properties[name] = FromAmf(p, value, made);
                }
        // Stored only once it is complete; if either object could not be made, no entry is left
        // behind.
        store->properties[*key] = Value::Of(shared);
        return Value::Of(shared);
    }

    static Value Flush(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        return Value::Bool(self && Write(p, self));
    }

    // Empties the data and removes what storage holds of it.
    static Value Clear(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Undefined();
        // Data gets a new object instead of being emptied, so a script's own variable for the old
        // one still sees the old values. The shared object stays in the store, and a later flush
        // writes the new data.
        if (Object* data = p.NewObject(Object::kPlain, p.objectProto)) self->properties["data"] = Value::Of(data);
        const std::string key = KeyOf(p, self);
        if (!key.empty() && p.stage.host->KeepsSharedObjects()) p.stage.host->WriteSharedObject(key, {});
        return Value::Undefined();
    }

    // The bytes the data takes in its file (0 for none).
    static Value GetSize(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Number(0);
        // Encodes everything afresh on each call, so it costs as much as a flush without the
        // write.
        return Value::Number(static_cast<double>(Encode(p, self, KeyOf(p, self)).size()));
    }

    // SharedObject is a function as the reference's is; new SharedObject() an object of its class, stored nowhere.
    static Value Construct(Avm1Machine& p, NativeCall& call) { return Value::Of(p.NewObject(Object::kPlain, p.sharedObjectProto)); }

    static constexpr auto kStatics = Members({{"getLocal", GetLocal}});
    static constexpr auto kPrototype = Members({{"flush", Flush}, {"clear", Clear}, {"getSize", GetSize}});
};

// Made with XML (lib_xml.cpp), which makes the prototype.
void Avm1Machine::Libraries::OpenSharedObject(Avm1Machine& p) {
    // Uses sharedObjectProto without testing it, so the prototype must be made first.
    Object* shared = p.NewNative(SharedObjectLibrary::Construct);
    if (!shared) return;
    p.global->properties["SharedObject"] = Value::Of(shared);
    shared->properties["prototype"] = Value::Of(p.sharedObjectProto);
    shared->builtIns = SharedObjectLibrary::kStatics;
    p.sharedObjectProto->builtIns = SharedObjectLibrary::kPrototype;
    if (Object* store = p.NewObject(Object::kPlain, nullptr)) {
        auto& slot = p.sharedObjectProto->properties["__store"];
        slot = Value::Of(store);
        // Hides the store from for-in loops and keeps scripts from deleting it; without it KeyOf
        // finds no key and GetLocal gives null.
        slot.flags = kDontEnum | kDontDelete;
    }
}

Object* Avm1Machine::Libraries::MakeSharedObject(Avm1Machine& p) {
    // A missing xmlProto means XML is not open yet; opening it brings SharedObject along, and the
    // finished class is then taken from the global object.
    if (!p.xmlProto) OpenXml(p);
    return GlobalObject(p, "SharedObject");
}

// The movie ends (or another replaces it): every shared object it opened is written.
void Avm1Machine::Libraries::FlushSharedObjects(Avm1Machine& p) {
    // The movie must still be there, because AddMembers reads its version to decide which
    // properties are visible.
    if (!p.stage.movie || !p.stage.host->KeepsSharedObjects()) return;
    Object* store = SharedObjectLibrary::Store(p);
    if (!store) return;
    // One left empty is not written: its file (one the host could not read, say) stays as it was.
    for (const auto& [key, value] : store->properties)
        if (value.IsObject())
            if (const std::string bytes = SharedObjectLibrary::Encode(p, value.object, key); !bytes.empty())
                p.stage.host->WriteSharedObject(key, bytes);
}

}  // namespace vorlane::swf
