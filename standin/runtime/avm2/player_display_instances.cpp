// The stage's instances of display objects a script made. A new Sprite, Shape or MovieClip gets an
// instance of its own at once (held off the list until it is added), so that what it draws, where it
// stands and what it holds are the stage's like a timeline clip's: drawn, hit-tested and stepped.
// A container's script children stand above its timeline's depths, in the order of its child list.
#include <algorithm>
#include <memory>

#include "runtime/avm2/player.h"

namespace vorlane::swf::avm2 {

namespace {

// The stage's own children stand on the main timeline's instance, above any clip's script depths.
constexpr std::int32_t kStageChildDepth = 1 << 30;

Instance& Holder(Machine& m) {
    PlayerState& p = *m.player;
    if (!p.holder) {
        p.holder = std::make_unique<Instance>();
        p.holder->nesting = 0;
    }
    return *p.holder;
}

// Its own and its children's nesting, counted from the parent it now has.
void Renest(Instance& inst, int nesting) {
    inst.nesting = inst.parent ? inst.parent->nesting + 1 : 0;
    if (nesting > 256) return;
    for (auto& [depth, child] : inst.children)
        if (child) Renest(*child, nesting + 1);
}

// Takes the instance out of its parent's children, without the unload a removal would bring.
std::unique_ptr<Instance> Detach(Instance& inst) {
    if (!inst.parent) return nullptr;
    auto& list = inst.parent->children;
    auto it = list.find(inst.depth);
    if (it == list.end() || it->second.get() != &inst) {
        it = std::find_if(list.begin(), list.end(), [&](auto& e) { return e.second.get() == &inst; });
        if (it == list.end()) return nullptr;
    }
    std::unique_ptr<Instance> owned = std::move(it->second);
    list.erase(it);
    return owned;
}

void Attach(Instance& parent, std::int32_t depth, std::unique_ptr<Instance> inst) {
    inst->parent = &parent;
    inst->depth = depth;
    Renest(*inst, 0);
    parent.children[depth] = std::move(inst);
}

// Whether its parent's timeline still holds it where it placed it.
bool TimelineHeld(const DisplayNode& cn, const Instance& inst, const Instance& host) {
    return !cn.scriptMoved && inst.parent == &host && !inst.dynamic;
}

}  // namespace

void GiveOwnInstance(Machine& m, Object* o, DisplayNode& n) {
    PlayerState& p = *m.player;
    if (n.instance || !o->klass || (p.textFieldClass && o->klass->IsSubclassOf(p.textFieldClass))) return;
    const bool drawable = (p.spriteClass && o->klass->IsSubclassOf(p.spriteClass)) ||
                          (p.shapeClass && o->klass->IsSubclassOf(p.shapeClass));
    if (!drawable || !m.stage.emptySprite) return;
    Instance& holder = Holder(m);
    PlaceTag place;
    Instance* inst = m.stage.CreateInstance(&holder, 0, p.nextHeldDepth++, place, m.stage.emptySprite.get());
    if (!inst) return;  // out of instances: it stays a node of its own, undrawn
    inst->dynamic = true;
    n.instance = inst->serial;
    p.byInstance[inst->serial] = o;
}

void ReleaseToHolder(Machine& m, DisplayNode& n) {
    Instance* inst = InstanceOf(m, n);
    if (!inst || inst == m.root || !inst->parent || inst->parent == m.player->holder.get() || inst->removed) return;
    if (auto owned = Detach(*inst)) {
        owned->dynamic = true;  // the timeline it came from no longer has it
        Attach(Holder(m), m.player->nextHeldDepth++, std::move(owned));
    }
}

void LayOutScriptChildren(Machine& m, Object* container) {
    DisplayNode* pn = NodeOf(m, container);
    if (!pn) return;
    Instance* host = pn->isStage ? m.root : InstanceOf(m, *pn);
    if (!host) return;
    const std::int32_t base = pn->isStage ? kStageChildDepth : kScriptDepthStart;
    std::vector<std::unique_ptr<Instance>> moving;
    for (Object* c : pn->children) {
        DisplayNode* cn = NodeOf(m, c);
        Instance* inst = cn ? InstanceOf(m, *cn) : nullptr;
        if (!inst || inst == host || inst->removed || TimelineHeld(*cn, *inst, *host)) continue;
        // An ancestor of the host cannot go under it (the list refuses such cycles; this keeps the stage's tree a tree).
        bool cycle = false;
        for (Instance* up = host; up && !cycle; up = up->parent) cycle = up == inst;
        if (cycle) continue;
        if (auto owned = Detach(*inst)) {
            owned->dynamic = true;
            moving.push_back(std::move(owned));
        }
    }
    std::int32_t depth = base;
    for (auto& owned : moving) {
        while (host->children.count(depth)) ++depth;
        Attach(*host, depth++, std::move(owned));
    }
}

bool HeldByScriptOnly(Machine& m, std::uint64_t serial) {
    Instance* inst = m.stage.Lookup(serial);
    Instance* holder = m.player->holder.get();
    if (!inst || !holder) return false;
    int guard = 0;
    while (inst->parent && inst->parent != holder && guard++ < 1024) inst = inst->parent;
    return inst->parent == holder && inst->character == m.stage.emptySprite.get();
}

void ReleaseUnreachedInstances(Machine& m) {
    PlayerState& p = *m.player;
    if (!p.holder) return;
    std::vector<Instance*> gone;
    for (auto& [o, n] : p.nodes) {
        if (o->marked || !n.instance) continue;
        Instance* inst = m.stage.Lookup(n.instance);
        if (inst && inst->parent == p.holder.get() && inst->character == m.stage.emptySprite.get()) gone.push_back(inst);
    }
    for (Instance* inst : gone) {
        std::unique_ptr<Instance> owned = Detach(*inst);
        if (owned) m.stage.Release(*owned);
    }
    if (!gone.empty()) std::erase_if(p.byInstance, [&](auto& e) { return !m.stage.Lookup(e.first); });
}

}  // namespace vorlane::swf::avm2
