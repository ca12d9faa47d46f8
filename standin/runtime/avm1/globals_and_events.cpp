// The built-in objects of the action machine: the globals made first (the
// prototypes of values and clips, whose classes the libraries give), the
// parts the libraries build their objects from, and the clip events
// (onEnterFrame, onClipEvent, the button-like handlers), listeners and
// intervals. The libraries themselves are the lib_*.cpp files.
#include <algorithm>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

void Avm1Machine::DropGlobals() {
    heap.clear();
    intervals.clear();
    netStreams.clear();
    stage.keysDown.clear();
    stage.clockMs = 0;
    throwing = aborted = false;
    thrown = Value::Undefined();
    static_cast<Avm1Globals&>(*this) = {};
    heapAfterLastSweep = 0;
}

void Avm1Machine::InitGlobals() {
    // What the player itself needs: the prototypes of values and clips, and their classes.
    objectProto = NewObject(Object::kPlain, nullptr);
    functionProto = NewObject(Object::kPlain, objectProto);
    global = NewObject(Object::kPlain, nullptr);  // bare, as the reference's: no toString, no valueOf
    arrayProto = NewObject(Object::kPlain, objectProto);
    stringProto = NewObject(Object::kPlain, objectProto);
    numberProto = NewObject(Object::kPlain, objectProto);
    booleanProto = NewObject(Object::kPlain, objectProto);
    clipProto = NewObject(Object::kPlain, objectProto);
    textFieldProto = NewObject(Object::kPlain, objectProto);
    textFormatProto = NewObject(Object::kPlain, objectProto);
    Libraries::OpenObject(*this);
    Libraries::OpenArray(*this);
    Libraries::OpenString(*this);
    Libraries::OpenNumber(*this);
    Libraries::OpenMovieClip(*this);
    Libraries::OpenGlobal(*this);
    // Fields are made by the timeline as well as by scripts: their prototype is there from the start.
    Libraries::OpenTextField(*this);

    heapAfterLastSweep = heap.size();
}

Object* Avm1Machine::Libraries::Plain(Avm1Machine& p, std::span<const BuiltIn> members) {
    Object* o = p.NewObject(Object::kPlain, p.objectProto);
    if (o) o->builtIns = members;
    return o;
}

Object* Avm1Machine::Libraries::Class(Avm1Machine& p, NativeFunction constructor, Object*& proto, std::span<const BuiltIn> protoMembers) {
    Object* prototype = Plain(p, protoMembers);
    Object* c = prototype ? p.NewObject(Object::kFunction, p.functionProto) : nullptr;
    if (!c) return nullptr;
    c->native = constructor;
    c->properties["prototype"] = Value::Of(prototype);
    prototype->properties["constructor"] = Value::Of(c);
    proto = prototype;
    return c;
}

Object* Avm1Machine::Libraries::Constructor(Avm1Machine& p, NativeFunction constructor, const char* name, Object* proto) {
    Object* c = p.NewNative(constructor, name, p.global);
    if (!c) return nullptr;
    c->properties["prototype"] = Value::Of(proto);
    proto->properties["constructor"] = Value::Of(c);
    return c;
}

Object* Avm1Machine::Libraries::GlobalObject(Avm1Machine& p, const char* name) {
    auto it = p.global->properties.find(name);
    return it != p.global->properties.end() && it->second.IsObject() ? it->second.object : nullptr;
}

// ---- Events ----

void Avm1Machine::CallHandler(Instance& inst, const char* name, std::vector<Value> args) {
    Value handler;
    if (!FindVar(&inst, name, handler)) {
        Object* object = ScriptOf(inst).object;
        if (!object || object->proto == clipProto || !object->proto) return;
        handler = GetMember(Value::Of(object), name);
    }
    if (!handler.IsObject() || handler.object->kind != Object::kFunction) return;
    Object* self = ClipObject(inst);
    if (!self) return;
    BeginScript();
    CallValue(handler, Value::Of(self), args, 0);
    BeginScript();
}

void Avm1Machine::RunClipEvent(Instance& inst, std::uint32_t event, int keyCode) {
    for (const ClipAction& action : inst.clipActions) {
        if (!(action.events & event) || !action.actions) continue;
        if (event == ClipAction::kKeyPress && action.keyCode != keyCode) continue;
        if (stage.queue.size() < stage.limits.maxQueuedScripts) stage.queue.push_back({inst.serial, *action.actions});
    }
}

void Avm1Machine::BroadcastClipEvent(std::uint32_t event, const char* handler, int keyCode) {
    std::vector<std::uint64_t> serials;
    for (auto& [serial, inst] : stage.registry)
        if (inst->timeline) serials.push_back(serial);
    for (std::uint64_t serial : serials) {
        Instance* inst = stage.Lookup(serial);
        if (!inst) continue;
        RunClipEvent(*inst, event, keyCode);
        if (handler) CallHandler(*inst, handler);
    }
    stage.RunQueue();
}

void Avm1Machine::NotifyListeners(Object* broadcaster, const char* method, std::vector<Value> args) {
    if (!broadcaster) return;
    auto it = broadcaster->properties.find("_listeners");
    if (it == broadcaster->properties.end() || !it->second.IsObject()) return;
    std::vector<Value> listeners = it->second.object->elements;  // a listener may remove itself
    for (const Value& listener : listeners) {
        BeginScript();
        CallMember(listener, method, args, 0);
        BeginScript();
    }
}

void Avm1Machine::RunIntervals() {
    // A timer comes due at most once per timer resolution (10 ms), so one of a shorter period runs several
    // times in a frame, as many as fit; a bound keeps a slow frame rate from running it without end.
    constexpr double kResolutionMs = 10;
    constexpr int kMostRounds = 100;
    for (int round = 0; round < kMostRounds; ++round) {
        std::vector<int> due;
        for (const Interval& i : intervals)
            if (i.due <= stage.clockMs) due.push_back(i.id);
        if (due.empty()) return;
        for (int id : due) {
            auto it = std::find_if(intervals.begin(), intervals.end(), [&](const Interval& i) { return i.id == id; });
            if (it == intervals.end()) continue;
            Interval copy = *it;
            const bool once = !copy.method.empty() && copy.method[0] == '\x01';
            if (once) {
                intervals.erase(it);
                copy.method.erase(0, 1);
            } else {
                it->due += std::max(it->period, kResolutionMs);
            }
            BeginScript();
            if (copy.method.empty()) {
                CallValue(copy.function, Value::Undefined(), copy.args, 0);
            } else {
                CallMember(copy.self, copy.method, copy.args, 0);
            }
            // What the call queued (an attached clip's onLoad) runs before the next timer.
            stage.RunQueue();
            BeginScript();
        }
    }
    // Far behind (a long pause): catch up once rather than all at once.
    for (Interval& i : intervals) i.due = std::max(i.due, stage.clockMs);
}

}  // namespace vorlane::swf
