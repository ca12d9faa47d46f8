// Number's static copies of Math: the functions (Number.sqrt, Number.max, ...)
// and the constants (Number.PI, Number.E, ...), as the reference's Number has them.
#include "runtime/avm2/lib_language.h"
#include "runtime/avm2/machine.h"

namespace vorlane::swf::avm2 {

void InstallNumberStatics(Machine& m) {
    if (!m.mathClass || !m.numberClass) return;
    Object* from = m.mathClass->classObject;
    Object* to = m.numberClass->classObject;
    for (auto& [name, entries] : from->traits->byName)
        for (auto& [ns, b] : entries) {
            Binding& copy = to->traits->Add(name, ns);
            if (copy.kind == Binding::kSlot && copy.slot) continue;  // Number's own (MAX_VALUE, NaN, ...)
            copy = b;
            if (b.kind == Binding::kSlot) {
                if (to->slots.empty()) to->slots.resize(1);
                copy.slot = static_cast<std::uint32_t>(to->slots.size());
                to->slots.push_back(from->slots[b.slot]);
            }
        }
}

}  // namespace vorlane::swf::avm2
