// The mouse for ActionScript 3: what is under the pointer hears mouseMove, mouseDown and mouseUp,
// a press and release on the same object a click, and a change of what is under it mouseOut and
// mouseOver (each naming the other as its relatedObject). All bubble from the target; a target
// is the deepest interactive object under the pointer, the stage when there is none.
#include <cmath>

#include "runtime/avm2/player.h"

namespace vorlane::swf::avm2 {

namespace {

constexpr double kTwips = 20;

// The pointer is kept in whole twips; what the matrices' arithmetic leaves beside a twip is noise.
double Snapped(double v) {
    const double t = std::round(v * kTwips);
    return std::fabs(v * kTwips - t) < 1e-6 ? t / kTwips : v;
}

bool Kept(Machine& m, Object* o, const char* name) {
    bool on = true;
    RunGuarded(m, [&] { on = m.ToBoolean(m.GetProperty(Value::Of(o), m.PublicName(name))); });
    return on;
}

// What the pointer's events go to for the object drawn under it: the nearest interactive object
// taking mouse events, or the outermost container keeping its children's to itself.
Object* TargetFor(Machine& m, Object* hit) {
    PlayerState& p = *m.player;
    Klass* interactive = m.FindClass("flash.display.InteractiveObject");
    Object* target = nullptr;
    int guard = 0;
    for (Object* o = hit; o && o != p.stage && guard++ < 1024; o = ParentOf(m, o)) {
        if (!target && interactive && o->klass && o->klass->IsSubclassOf(interactive) && Kept(m, o, "mouseEnabled")) target = o;
        if (target && o != target && NodeOf(m, o)->container && !Kept(m, o, "mouseChildren")) target = o;
    }
    return target ? target : p.stage;
}

void Send(Machine& m, Object* target, const char* type, double sx, double sy, Object* related) {
    Klass* k = m.FindClass("flash.events.MouseEvent");
    if (!target || !k) return;
    RunGuarded(m, [&] {
        Object* e = NewEvent(m, k, type, true);
        if (!e) return;
        double lx = sx, ly = sy;
        if (target != m.player->stage) StageToLocal(m, target, lx, ly);
        lx = Snapped(lx);
        ly = Snapped(ly);
        auto& fields = m.player->events[e].fields;
        fields["stageX"] = Value::Number(sx);
        fields["stageY"] = Value::Number(sy);
        fields["localX"] = Value::Number(lx);
        fields["localY"] = Value::Number(ly);
        fields["buttonDown"] = Value::Bool(m.player->pointerPressed != nullptr);
        fields["relatedObject"] = related ? Value::Of(related) : Value::Null();
        Dispatch(m, target, e);
    });
}

}  // namespace

void Machine::MouseEvent(std::uint32_t event, const char*) {
    PlayerState* p = player.get();
    if (!p || !p->stage) return;
    std::optional<Point> at = stage.PointerIn(nullptr);
    if (!at) return;
    const double sx = std::round(at->x) / kTwips, sy = std::round(at->y) / kTwips;
    Object* hit = ObjectAtPoint(*this, p->stage, sx, sy);
    Object* target = TargetFor(*this, hit);
    if (target != p->pointerOver) {
        Object* old = p->pointerOver;
        p->pointerOver = target;
        if (old && OnStage(*this, old)) Send(*this, old, "mouseOut", sx, sy, target);
        Send(*this, target, "mouseOver", sx, sy, old);
    }
    if (event == ClipAction::kMouseMove) {
        Send(*this, target, "mouseMove", sx, sy, nullptr);
    } else if (event == ClipAction::kMouseDown) {
        p->pointerPressed = target;
        Send(*this, target, "mouseDown", sx, sy, nullptr);
    } else if (event == ClipAction::kMouseUp) {
        Object* pressed = p->pointerPressed;
        p->pointerPressed = nullptr;
        Send(*this, target, "mouseUp", sx, sy, nullptr);
        if (pressed == target) Send(*this, target, "click", sx, sy, nullptr);
    }
}

}  // namespace vorlane::swf::avm2
