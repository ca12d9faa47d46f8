// How many arguments the built-in functions that declare their parameters
// accept: the reference refuses a call outside that range with an
// ArgumentError (#1063), as it refuses one to a compiled method.
#include "runtime/avm2/lib_language.h"
#include "runtime/avm2/machine.h"

namespace vorlane::swf::avm2 {

namespace {

struct Arity {
    const char* owner;
    const char* names;  // space separated static methods of the class
    int min, max;
};

// Math's functions (and Number's copies of them) take exactly their parameters; max and min
// take any number.
const Arity kArities[] = {
    {"Math", "abs acos asin atan ceil cos exp floor log round sin sqrt tan", 1, 1},
    {"Math", "atan2 pow", 2, 2},
    {"Math", "random", 0, 0},
};

}  // namespace

void InstallNativeArity(Machine& m) {
    for (const Arity& a : kArities) {
        auto it = m.builtins.find(a.owner);
        if (it == m.builtins.end()) continue;
        Klass* k = it->second;
        std::string names = a.names;
        std::size_t at = 0;
        while (at < names.size()) {
            std::size_t end = names.find(' ', at);
            if (end == std::string::npos) end = names.size();
            const std::string name = names.substr(at, end - at);
            Binding* b = k->classObject->traits->Find(m.PublicName(name));
            if (b && b->kind == Binding::kMethod && b->method.native)
                m.nativeArity[b->method.native] = {a.min, a.max, k->name + "$/" + name};
            at = end + 1;
        }
    }
}

}  // namespace vorlane::swf::avm2
