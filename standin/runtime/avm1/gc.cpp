// The collector: a mark pass from the machine's roots, then a sweep of the
// heap, only between ticks (when no script's own values are on a stack).
#include <algorithm>

#include "runtime/avm1/machine.h"

namespace vorlane::swf {

void Avm1Machine::Mark(Object* o) {
    // Iterative, so a long prototype or array chain cannot exhaust the stack.
    std::vector<Object*> pending{o};
    while (!pending.empty()) {
        Object* x = pending.back();
        pending.pop_back();
        if (!x || x->marked) continue;
        x->marked = true;
        pending.push_back(x->proto);
        for (auto& [name, v] : x->properties)
            if (v.IsObject()) pending.push_back(v.object);
        for (auto& v : x->elements)
            if (v.IsObject()) pending.push_back(v.object);
        if (x->primitive.IsObject()) pending.push_back(x->primitive.object);
        for (auto* pairs : {&x->accessors, &x->watchers})
            for (auto& [name, pair] : *pairs) {
                if (pair.first.IsObject()) pending.push_back(pair.first.object);
                if (pair.second.IsObject()) pending.push_back(pair.second.object);
            }
        if (x->function)
            for (Object* s : x->function->scope) pending.push_back(s);
    }
}

void Avm1Machine::CollectGarbage() {
    // Only between ticks, when no script runs. The roots: the machine's globals, the clips' objects and
    // variables, the listeners of loads, the timers, a pending exception, the registers, what scripts left on
    // the stack, and the Sound objects whose sounds play.
    for (auto& o : heap) o->marked = false;
    ForEachGlobal([&](Object* o) { Mark(o); });
    for (auto& [serial, inst] : stage.registry) {
        Mark(ScriptOf(*inst).object);
        for (auto& [name, v] : Vars(*inst)) MarkValue(v);
    }
    for (auto& [token, loader] : loaders) Mark(loader);
    for (auto& i : intervals) {
        MarkValue(i.function);
        MarkValue(i.self);
        for (auto& a : i.args) MarkValue(a);
    }
    MarkValue(thrown);
    for (auto& r : registers) MarkValue(r);
    for (auto& v : sharedStack) MarkValue(v);
    for (auto& [token, sound] : startedSounds) Mark(sound);  // until their onSoundComplete
    for (Object* stream : netStreams) Mark(stream);
    // Clip objects of clips that are gone keep no serial that could match a later clip.
    std::erase_if(heap, [](const std::unique_ptr<Object>& o) { return !o->marked; });
}

}  // namespace vorlane::swf
