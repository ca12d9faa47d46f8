// flash.utils' functions that find definitions by name: getDefinitionByName,
// and the class-name functions also under the avmplus package, which movies
// may import them from.
#include "runtime/avm2/lib_language.h"
#include "runtime/avm2/machine.h"

namespace vorlane::swf::avm2 {
namespace {

using Args = std::vector<Value>;

// "flash.display.Sprite", "flash.display::Sprite" or "escape": a class or function by its full name.
Value DefinitionByName(Machine& m, Value&, Args& a) {
    std::string qualified = a.empty() || a[0].IsNullish() ? "null" : m.ToString(a[0]);
    std::string pkg, name = qualified;
    if (auto colon = qualified.rfind("::"); colon != std::string::npos) {
        pkg = qualified.substr(0, colon);
        name = qualified.substr(colon + 2);
    } else if (auto dot = qualified.rfind('.'); dot != std::string::npos) {
        pkg = qualified.substr(0, dot);
        name = qualified.substr(dot + 1);
    }
    Name n;
    n.name = name;
    n.nss.push_back(Ns{0x16, pkg, 0});
    Object* holder = m.FindProperty(n, {}, nullptr, false);
    if (holder && m.HasProperty(Value::Of(holder), n)) return m.GetProperty(Value::Of(holder), n);
    m.ThrowError("ReferenceError", 1065, "Variable " + qualified + " is not defined.");
}

}  // namespace

void InstallUtils(Machine& m) {
    Traits& global = *m.builtinGlobal->traits;
    {
        Binding& b = global.Add("getDefinitionByName", Ns{0x16, "flash.utils", 0});
        b.kind = Binding::kMethod;
        b.method.native = DefinitionByName;
    }
    for (const char* name : {"getQualifiedClassName", "getQualifiedSuperclassName", "getDefinitionByName", "describeType"}) {
        Name n;
        n.name = name;
        n.nss.push_back(Ns{0x16, "flash.utils", 0});
        Binding* from = global.Find(n);
        if (!from) continue;
        Binding copy = *from;
        global.Add(name, Ns{0x16, "avmplus", 0}) = copy;
    }
}

}  // namespace vorlane::swf::avm2
