// flash.utils.Dictionary: a dynamic object whose keys may be objects, kept by
// identity (two objects with the same text are two keys); other keys are its
// ordinary properties by their string. Weak keys are accepted and held
// strongly: an entry lasts while the dictionary does.
#include "runtime/avm2/lib_language.h"
#include "runtime/avm2/machine.h"

namespace vorlane::swf::avm2 {
namespace {

bool IsDictionary(const Object* o) {
    if (!o || o->kind != Object::kPlain) return false;
    for (const Klass* k = o->klass; k; k = k->super)
        if (k->native == Native::kDictionary) return true;
    return false;
}

// The index of key's pair in elements, or npos.
std::size_t Find(const Object* o, const Object* key) {
    for (std::size_t i = 0; i + 1 < o->elements.size(); i += 2)
        if (o->elements[i].o == key) return i;
    return static_cast<std::size_t>(-1);
}

Value Init(Machine&, Value&, std::vector<Value>&) { return {}; }

}  // namespace

bool DictionaryGet(Object* o, Object* key, Value& out) {
    if (!IsDictionary(o)) return false;
    std::size_t i = Find(o, key);
    out = i == static_cast<std::size_t>(-1) ? Value{} : o->elements[i + 1];
    return true;
}

bool DictionarySet(Object* o, Object* key, const Value& value) {
    if (!IsDictionary(o)) return false;
    std::size_t i = Find(o, key);
    if (i == static_cast<std::size_t>(-1)) {
        o->elements.push_back(Value::Of(key));
        o->elements.push_back(value);
    } else {
        o->elements[i + 1] = value;
    }
    return true;
}

bool DictionaryHas(Object* o, Object* key, bool& has) {
    if (!IsDictionary(o)) return false;
    has = Find(o, key) != static_cast<std::size_t>(-1);
    return true;
}

bool DictionaryDelete(Object* o, Object* key) {
    if (!IsDictionary(o)) return false;
    std::size_t i = Find(o, key);
    if (i != static_cast<std::size_t>(-1))
        o->elements.erase(o->elements.begin() + static_cast<std::ptrdiff_t>(i), o->elements.begin() + static_cast<std::ptrdiff_t>(i + 2));
    return true;
}

std::size_t DictionaryKeys(const Object* o) { return IsDictionary(o) ? o->elements.size() / 2 : 0; }

Value DictionaryKeyName(const Object* o, const std::string& name) {
    if (IsDictionary(o) && !name.empty() && name.size() < 10 && name.find_first_not_of("0123456789") == std::string::npos &&
        (name == "0" || name[0] != '0'))
        return Value::Number(std::stod(name));
    return Value::String(name);
}

void InstallDictionary(Machine& m) {
    m.NativeClass("flash.utils", "Dictionary", m.objectClass, Native::kDictionary, Init, false);
}

}  // namespace vorlane::swf::avm2
