// flash.events: EventDispatcher with its capture, target and bubble phases, Event and the
// subclasses' types and constants, and the broadcast of the frame events.
#include <algorithm>
#include <cmath>

#include "runtime/avm2/player.h"

namespace vorlane::swf::avm2 {

namespace {

using Args = std::vector<Value>;
const Value kNone;
// An argument the script left out reads as the shared default Value, so callers need no bounds
// check of their own. The result is a reference into the list, good only while that list stands
// unchanged.
const Value& Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : kNone; }

// Adding a listener of one of these types also enters the object in the player's broadcast list,
// which is where Broadcast looks for receivers. Other types are heard only through Dispatch.
bool IsBroadcastType(const std::string& type) {
    return type == "enterFrame" || type == "frameConstructed" || type == "exitFrame" || type == "render" ||
           type == "activate" || type == "deactivate";
}

// Two closures of one method on one receiver are one listener.
bool SameFunction(const Value& a, const Value& b) {
    if (a.kind != Value::kObject || b.kind != Value::kObject) return false;
    if (a.o == b.o) return true;
    const Object& x = *a.o;
    const Object& y = *b.o;
    // Unbound functions match only by identity, above. Bound ones match by what they would call:
    // the same method body on the same receiver. So a handler added through one closure can be
    // removed through another.
    return x.kind == Object::kFunction && y.kind == Object::kFunction && x.bound && y.bound &&
           x.method.abc == y.method.abc && x.method.index == y.method.index && x.method.native == y.method.native &&
           x.boundThis.kind == Value::kObject && y.boundThis.kind == Value::kObject && x.boundThis.o == y.boundThis.o;
}

// Finds the dispatch state kept beside an event object, or null when the value is no event. An
// object whose class descends from Event but has no entry yet gets a default one here, so its
// getters work even before EventInit has run.
EventState* StateOf(Machine& m, const Value& self) {
    if (self.kind != Value::kObject) return nullptr;
    auto it = m.player->events.find(self.o);
    if (it != m.player->events.end()) return &it->second;
    if (self.o->klass && self.o->klass->IsSubclassOf(m.player->eventClass)) return &m.player->events[self.o];
    return nullptr;
}

// For natives that cannot go on without a state. The dereference at the end counts on ThrowError
// leaving by exception.
EventState& Need(Machine& m, const Value& self) {
    EventState* s = StateOf(m, self);
    if (!s) m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert value to flash.events.Event.");
    return *s;
}

// Constructor of Event and of each native subclass installed below. It fills only the type and the
// two flags; target, current target and phase are set when the event is sent.
Value EventInit(Machine& m, Value& self, Args& a) {
    EventState& s = Need(m, self);
    s.type = m.ToString(Arg(a, 0));
    s.bubbles = a.size() > 1 && m.ToBoolean(a[1]);
    s.cancelable = a.size() > 2 && m.ToBoolean(a[2]);
    return {};
}

Value EventType(Machine& m, Value& self, Args&) { return Value::String(Need(m, self).type); }
Value EventBubbles(Machine& m, Value& self, Args&) { return Value::Bool(Need(m, self).bubbles); }
Value EventCancelable(Machine& m, Value& self, Args&) { return Value::Bool(Need(m, self).cancelable); }
Value EventTarget(Machine& m, Value& self, Args&) { return Value::Of(Need(m, self).target); }
Value EventCurrentTarget(Machine& m, Value& self, Args&) { return Value::Of(Need(m, self).currentTarget); }
Value EventPhase(Machine& m, Value& self, Args&) { return Value::Number(Need(m, self).phase); }
Value StopPropagation(Machine& m, Value& self, Args&) {
    // Dispatch looks at this flag between objects, so the listeners left on the current object
    // still run.
    Need(m, self).stopped = true;
    return {};
}
Value StopImmediatePropagation(Machine& m, Value& self, Args&) {
    EventState& s = Need(m, self);
    // Both flags are needed: stoppedNow ends the loop over the current object's listeners in
    // CallListeners, and stopped keeps Dispatch from going on to the next object.
    s.stopped = s.stoppedNow = true;
    return {};
}
Value PreventDefault(Machine& m, Value& self, Args&) {
    EventState& s = Need(m, self);
    // An event that is not cancelable ignores the call, so Dispatch still returns true for it.
    if (s.cancelable) s.prevented = true;
    return {};
}
Value IsDefaultPrevented(Machine& m, Value& self, Args&) { return Value::Bool(Need(m, self).prevented); }

// "[Name a="text" b=1]": strings quoted, the rest as they convert.
Value FormatToString(Machine& m, Value& self, Args& a) {
    // Its arguments are Strings: undefined and null both read as "null".
    auto text = [&](const Value& v) { return v.IsNullish() ? std::string("null") : m.ToString(v); };
    std::string out = "[" + text(Arg(a, 0));
    // The first argument is printed as it is; each later one is a property name read from the
    // event itself, so a subclass's getters are used. For a "click" event, the arguments "E",
    // "type", "bubbles" give [E type="click" bubbles=false].
    for (std::size_t i = 1; i < a.size(); ++i) {
        std::string name = text(a[i]);
        Value v = m.GetProperty(self, m.PublicName(name));
        out += " " + name + "=" + (v.kind == Value::kString ? "\"" + v.s + "\"" : m.ToString(v));
    }
    return Value::String(out + "]");
}

// Each native event class prints itself with its own name and fields.
struct Printed {
    // This name and the field names are bare pointers, so they must point at text that outlives
    // the list, as the string literals in InstallEvents do.
    const char* className;
    std::vector<const char*> fields;
};
// One list for the whole process, not one for each Machine; InstallEvents refills it with the same
// rows. Rows are found by position, so their order is part of the contract with EventToString,
// InputField and the printer numbers.
std::vector<Printed>& PrintedClasses() {
    static std::vector<Printed> list;
    return list;
}
// The row is a template argument because the native function receives only the machine, the
// receiver and the arguments, and none of them says which class's toString was installed.
template <int N>
Value EventToString(Machine& m, Value& self, Args&) {
    const Printed& p = PrintedClasses()[N];
    Args args{Value::String(p.className)};
    for (const char* f : {"type", "bubbles", "cancelable", "eventPhase"}) args.push_back(Value::String(f));
    for (const char* f : p.fields) args.push_back(Value::String(f));
    return FormatToString(m, self, args);
}

// The default follows from the field's name: "ctrlKey" ends in "Key" and reads false, while
// "keyCode" does not and reads 0. InstallEvents repeats the same rule for the rows that do not go
// through InputField.
Value FieldDefault(const std::string& f) {
    if (f == "relatedObject") return Value::Null();
    if (f.ends_with("Key") || f == "buttonDown") return Value::Bool(false);
    return Value::Number(0);
}
// Getter for column F of row P. A value stored in the event's fields wins; with none stored, or no
// event state at all, the default is returned and nothing is thrown.
template <int P, int F>
Value InputField(Machine& m, Value& self, Args&) {
    const std::string f = PrintedClasses()[P].fields[F];
    if (EventState* s = StateOf(m, self))
        if (auto it = s->fields.find(f); it != s->fields.end()) return it->second;
    return FieldDefault(f);
}
// Picks at run time among getters that were compiled one for each column. An index past the
// sequence gives null, which is also what an unknown field name leads to, since the search then
// yields the row's size.
template <int P, int... F>
NativeFn InputFieldAt(std::size_t i, std::integer_sequence<int, F...>) {
    static const NativeFn table[] = {InputField<P, F>...};
    return i < sizeof...(F) ? table[i] : nullptr;
}
NativeFn InputFieldGetter(int printer, const char* field) {
    const auto& fields = PrintedClasses()[static_cast<std::size_t>(printer)].fields;
    const std::size_t i = static_cast<std::size_t>(
        std::find_if(fields.begin(), fields.end(), [&](const char* x) { return std::string(x) == field; }) - fields.begin());
    // The lengths 10 and 6 must match the field counts of rows 2 and 3. A field added to a row
    // without raising its number here would get a null getter. Any printer other than 2 is taken
    // as row 3, so callers must pass only these two.
    return printer == 2 ? InputFieldAt<2>(i, std::make_integer_sequence<int, 10>{})
                        : InputFieldAt<3>(i, std::make_integer_sequence<int, 6>{});
}

Value EventClone(Machine& m, Value& self, Args&) {
    EventState& s = Need(m, self);
    Klass* k = self.o->klass;
    // A subclass of the movie's own that has no clone of its own clones as its nearest native class.
    while (k && k->abc) k = k->super;
    // The copy is made through the native constructor and has no target yet, so Dispatch treats it
    // as an event not sent before.
    return Value::Of(NewEvent(m, k ? k : m.player->eventClass, s.type, s.bubbles, s.cancelable));
}

// --- EventDispatcher ---

Value AddEventListener(Machine& m, Value& self, Args& a) {
    if (self.kind != Value::kObject) return {};
    if (Arg(a, 1).IsNullish()) m.ThrowError("TypeError", 2007, "Parameter listener must be non-null.");
    if (Arg(a, 1).kind != Value::kObject || Arg(a, 1).o->kind != Object::kFunction)
        m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert " + m.ToString(Arg(a, 1)) + " to Function.");
    Listener l;
    l.type = m.ToString(Arg(a, 0));
    l.fn = a[1];
    l.capture = a.size() > 2 && m.ToBoolean(a[2]);
    l.priority = a.size() > 3 ? Machine::ToInt32(m.ToNumber(a[3])) : 0;
    l.weak = a.size() > 4 && m.ToBoolean(a[4]);
    auto& list = m.player->listeners[self.o];
    // Type, phase and function make the identity; priority does not. Adding the same handler again
    // with priority 5 after 0 changes nothing, and the entry keeps 0 and its old place in the
    // order.
    for (auto& e : list)
        if (e.type == l.type && e.capture == l.capture && SameFunction(e.fn, l.fn)) return {};
    // Keeps a script from growing one object's list without bound. It comes after the duplicate
    // check, so adding a known listener again to a full list does not throw.
    if (list.size() >= m.stage.limits.maxArrayLength) m.ThrowError("Error", 1000, "The system is out of memory.");
    // The counter is shared by all objects and only rises, which lets CallListeners settle equal
    // priorities by age.
    l.order = m.player->nextOrder++;
    list.push_back(std::move(l));
    // The listener was moved into the list just above, so its type must be read from there and no
    // longer from l.
    if (IsBroadcastType(list.back().type)) {
        auto& b = m.player->broadcast;
        // An object is entered once however many frame listeners it has. Removing a listener does
        // not take it out again, which is why readers of this list also ask HasListener.
        if (std::find(b.begin(), b.end(), self.o) == b.end()) b.push_back(self.o);
    }
    return {};
}

Value RemoveEventListener(Machine& m, Value& self, Args& a) {
    if (self.kind != Value::kObject) return {};
    auto it = m.player->listeners.find(self.o);
    if (it == m.player->listeners.end()) return {};
    const std::string type = m.ToString(Arg(a, 0));
    const bool capture = a.size() > 2 && m.ToBoolean(a[2]);
    // The phase must match too: a listener added with capture true stays unless it is removed with
    // capture true. A null or missing function matches nothing, because SameFunction refuses
    // values that are not objects.
    std::erase_if(it->second, [&](const Listener& l) { return l.type == type && l.capture == capture && SameFunction(l.fn, Arg(a, 1)); });
    return {};
}

Value HasEventListenerFn(Machine& m, Value& self, Args& a) {
    return Value::Bool(self.kind == Value::kObject && HasListener(m, self.o, m.ToString(Arg(a, 0))));
}

// Asks the object and then its ancestors, the same objects a dispatch from here could reach. The
// count bounds the climb should the parent chain be very long or closed on itself.
Value WillTrigger(Machine& m, Value& self, Args& a) {
    if (self.kind != Value::kObject) return Value::Bool(false);
    const std::string type = m.ToString(Arg(a, 0));
    int guard = 0;
    for (Object* o = self.o; o && guard < 10000; o = ParentOf(m, o), ++guard)
        if (HasListener(m, o, type)) return Value::Bool(true);
    return Value::Bool(false);
}

Value DispatchEventFn(Machine& m, Value& self, Args& a) {
    if (self.kind != Value::kObject) return Value::Bool(false);
    const Value& e = Arg(a, 0);
    if (e.IsNullish()) m.ThrowError("TypeError", 2007, "Parameter event must be non-null.");
    // Besides refusing other objects, this makes sure the event has its state and that e.o is
    // valid before Dispatch uses it.
    if (!StateOf(m, e))
        m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert " + m.ToString(e) + " to flash.events.Event.");
    return Value::Bool(Dispatch(m, self.o, e.o));
}

// Calls one object's listeners of a phase; false once propagation stopped at once.
void CallListeners(Machine& m, Object* at, Object* event, bool capture) {
    // Nothing is returned; the caller learns of a stop from the event's stopped flag, which an
    // immediate stop sets as well.
    auto it = m.player->listeners.find(at);
    if (it == m.player->listeners.end()) return;
    EventState& s = m.player->events[event];
    // The calls run over a copy, since a listener may add or remove listeners on this very object.
    // One removed during the round is therefore still called in it, and one added waits for the
    // next event.
    std::vector<Listener> list;
    for (auto& l : it->second)
        if (l.type == s.type && l.capture == capture) list.push_back(l);
    // Higher priority first, then the older one. Priorities 0, 5, 0 added in that order are called
    // second, first, third.
    std::stable_sort(list.begin(), list.end(), [](const Listener& x, const Listener& y) {
        return x.priority != y.priority ? x.priority > y.priority : x.order < y.order;
    });
    for (auto& l : list) {
        // The state is looked up anew around each call, because a listener may create and send
        // other events, which adds entries to the same map.
        m.player->events[event].currentTarget = at;
        Args args{Value::Of(event)};
        m.Call(l.fn, Value::Null(), args);
        if (m.player->events[event].stoppedNow) return;
    }
}

}  // namespace

// Builds the event by running the class's constructor, so its state is filled by EventInit like
// that of an event a script makes. The class must not be null.
Object* NewEvent(Machine& m, Klass* k, const std::string& type, bool bubbles, bool cancelable) {
    Args args{Value::String(type), Value::Bool(bubbles), Value::Bool(cancelable)};
    Value made = m.Construct(Value::Of(k->classObject), args);
    return made.o;
}

// Capture and ordinary listeners both count, so true does not promise that a listener runs in a
// particular phase.
bool HasListener(Machine& m, Object* o, const std::string& type) {
    auto it = m.player->listeners.find(o);
    if (it == m.player->listeners.end()) return false;
    for (auto& l : it->second)
        if (l.type == type) return true;
    return false;
}

// Sends the event down from the outermost ancestor, to the target, and back up if it bubbles. The
// result is false when a listener prevented the default, or when sending an event again yields a
// copy that is not an event.
bool Dispatch(Machine& m, Object* target, Object* event) {
    PlayerState& p = *m.player;
    // The target is set on the first sending and not cleared afterwards, so a target here means
    // the event has been used.
    if (p.events[event].target) {
        // An event already sent is sent again as its copy, when anything is there to hear it.
        const std::string& type = p.events[event].type;
        bool heard = false;
        int guard = 0;
        // Cloning can run the movie's own code, so it is skipped when neither the target nor an
        // ancestor listens for this type. The caller then gets the answer left by the earlier
        // sending.
        for (Object* o = target; o && !heard && guard < 100000; o = ParentOf(m, o), ++guard) heard = HasListener(m, o, type);
        if (!heard) return !p.events[event].prevented;
        Args none;
        // Called as a property so that a clone written by the movie's subclass is used. Such a
        // method may return anything, hence the check that follows.
        Value copy = m.CallProperty(Value::Of(event), m.PublicName("clone"), none);
        if (copy.kind != Value::kObject || !StateOf(m, copy)) return false;
        event = copy.o;
    }
    std::vector<Object*> path;  // the target's ancestors, nearest first
    // The route is fixed before any listener runs, so a listener that moves or removes the target
    // does not change who hears this event.
    for (Object* o = ParentOf(m, target); o && path.size() < 10000; o = ParentOf(m, o)) path.push_back(o);
    {
        EventState& s = p.events[event];
        s.target = target;
        s.stopped = s.stoppedNow = false;
    }
    // A fresh lookup on each use, since listeners can add events to the map between two steps.
    auto state = [&]() -> EventState& { return p.events[event]; };
    ++p.dispatchDepth;
    // Lowers the depth on every way out, including a listener's exception passing through.
    // RunGuarded depends on the count being back at 0 once the outermost dispatch ends.
    struct Leave {
        PlayerState& p;
        ~Leave() { --p.dispatchDepth; }
    } leave{p};
    state().phase = 1;
    // The path runs nearest first, so capture walks it backwards. For a target in B, in A, on the
    // stage, the path is B, A, stage: capture visits stage, A, B and bubbling visits B, A, stage.
    for (auto it = path.rbegin(); it != path.rend() && !state().stopped; ++it) CallListeners(m, *it, event, true);
    if (!state().stopped) {
        // At the target only ordinary listeners are called; its capture listeners hear events
        // aimed at its descendants.
        state().phase = 2;
        CallListeners(m, target, event, false);
    }
    if (state().bubbles) {
        state().phase = 3;
        for (auto it = path.begin(); it != path.end() && !state().stopped; ++it) CallListeners(m, *it, event, false);
    }
    // A script may keep the event after this. It then names no current object, while its target
    // stays and marks it as sent.
    state().currentTarget = nullptr;
    state().phase = 2;
    return !state().prevented;
}

// The boundary between the player and script code. An uncaught script error is reported and a
// spent budget ends quietly, so in both cases the caller carries on; other C++ exceptions pass
// through.
void RunGuarded(Machine& m, const std::function<void()>& body) {
    try {
        body();
    } catch (Thrown& t) {
        m.ReportUncaught(t.value);
    } catch (Ended&) {
        // A budget ran out: the script ends there.
    }
    // An exception can leave the machine's counters where the script stopped, so they are reset
    // here. Within a dispatch they still belong to calls in progress and must be left alone.
    if (m.player->dispatchDepth == 0) {
        m.depth = 0;
        m.stackBase = 0;
    }
}

void DispatchSimple(Machine& m, Object* target, const std::string& type, bool bubbles) {
    // Creating the event is inside the guard too, because its constructor runs through the machine
    // and may throw.
    RunGuarded(m, [&] { Dispatch(m, target, NewEvent(m, m.player->eventClass, type, bubbles)); });
}

void Broadcast(Machine& m, const std::string& type) {
    // Receivers are gathered before the first call, since a listener that registers another object
    // would grow the broadcast list while it is being walked.
    std::vector<Object*> to;
    for (Object* o : m.player->broadcast)
        if (HasListener(m, o, type)) to.push_back(o);
    for (Object* o : to) {
        // One listener's error does not keep the event from the others.
        RunGuarded(m, [&] {
            // Each receiver gets an event of its own, so stopping it or keeping it affects no
            // other receiver. The target is set by hand and CallListeners is called directly, so
            // ancestors do not take part.
            Object* e = NewEvent(m, m.player->eventClass, type);
            EventState& s = m.player->events[e];
            s.target = s.currentTarget = o;
            CallListeners(m, o, e, false);
            m.player->events[e].currentTarget = nullptr;
        });
    }
}

void InstallEvents(Machine& m) {
    // Starts from an empty player state, dropping what the machine held before, so this must come
    // ahead of anything that stores into the player.
    m.player = std::make_shared<PlayerState>();
    PlayerState& p = *m.player;
    Klass* dispatcher = m.NativeClass("flash.events", "EventDispatcher", m.objectClass, Native::kNone, [](Machine&, Value&, Args&) { return Value{}; });
    m.NativeTraitMethod(dispatcher, "addEventListener", AddEventListener);
    m.NativeTraitMethod(dispatcher, "removeEventListener", RemoveEventListener);
    m.NativeTraitMethod(dispatcher, "hasEventListener", HasEventListenerFn);
    m.NativeTraitMethod(dispatcher, "willTrigger", WillTrigger);
    m.NativeTraitMethod(dispatcher, "dispatchEvent", DispatchEventFn);

    // StateOf recognises events by descent from this class, so it must be set before any event is
    // handled.
    Klass* event = p.eventClass = m.NativeClass("flash.events", "Event", m.objectClass, Native::kNone, EventInit);
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"type", EventType}, {"bubbles", EventBubbles},
                            {"cancelable", EventCancelable}, {"target", EventTarget},
                            {"currentTarget", EventCurrentTarget}, {"eventPhase", EventPhase}})
        m.NativeGetter(event, name, fn);
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"stopPropagation", StopPropagation},
                            {"stopImmediatePropagation", StopImmediatePropagation}, {"preventDefault", PreventDefault},
                            {"isDefaultPrevented", IsDefaultPrevented}, {"formatToString", FormatToString},
                            {"clone", EventClone}})
        m.NativeTraitMethod(event, name, fn);
    PrintedClasses().clear();
    // The position of a row is its printer number, used by the printers table, the subs below and
    // the fixed rows 2 and 3 in InputFieldGetter. Inserting a row in the middle shifts them all.
    const std::vector<Printed> printed = {
        {"Event", {}},
        {"TimerEvent", {}},
        {"MouseEvent", {"localX", "localY", "stageX", "stageY", "relatedObject", "ctrlKey", "altKey", "shiftKey", "buttonDown", "delta"}},
        {"KeyboardEvent", {"charCode", "keyCode", "keyLocation", "ctrlKey", "altKey", "shiftKey"}},
        {"FocusEvent", {"relatedObject", "shiftKey", "keyCode"}},
        {"TextEvent", {"text"}},
        {"ProgressEvent", {"bytesLoaded", "bytesTotal"}},
        {"IOErrorEvent", {"text"}},
        {"SecurityErrorEvent", {"text"}},
        {"ErrorEvent", {"text"}},
    };
    PrintedClasses() = printed;
    NativeFn printers[] = {EventToString<0>, EventToString<1>, EventToString<2>, EventToString<3>, EventToString<4>,
                           EventToString<5>, EventToString<6>, EventToString<7>, EventToString<8>, EventToString<9>};
    m.NativeTraitMethod(event, "toString", printers[0]);

    using Constants = std::vector<std::pair<const char*, const char*>>;
    for (auto [name, value] : Constants{
             {"ACTIVATE", "activate"}, {"ADDED", "added"}, {"ADDED_TO_STAGE", "addedToStage"}, {"CANCEL", "cancel"},
             {"CHANGE", "change"}, {"CLOSE", "close"}, {"COMPLETE", "complete"}, {"CONNECT", "connect"},
             {"DEACTIVATE", "deactivate"}, {"ENTER_FRAME", "enterFrame"}, {"EXIT_FRAME", "exitFrame"},
             {"FRAME_CONSTRUCTED", "frameConstructed"}, {"FULLSCREEN", "fullScreen"}, {"ID3", "id3"}, {"INIT", "init"},
             {"MOUSE_LEAVE", "mouseLeave"}, {"OPEN", "open"}, {"REMOVED", "removed"},
             {"REMOVED_FROM_STAGE", "removedFromStage"}, {"RENDER", "render"}, {"RESIZE", "resize"},
             {"SCROLL", "scroll"}, {"SELECT", "select"}, {"SOUND_COMPLETE", "soundComplete"}, {"TAB_CHILDREN_CHANGE", "tabChildrenChange"},
             {"TAB_ENABLED_CHANGE", "tabEnabledChange"}, {"TAB_INDEX_CHANGE", "tabIndexChange"}, {"UNLOAD", "unload"},
             {"FRAME_LABEL", "frameLabel"}, {"CLEAR", "clear"}, {"COPY", "copy"}, {"CUT", "cut"}, {"PASTE", "paste"},
             {"SELECT_ALL", "selectAll"}})
        m.NativeConstant(event, name, Value::String(value));

    // The subclasses: their types, their extra fields read as their defaults until the input gives them.
    struct Sub {
        const char* name;
        int printer;
        Constants constants;
    };
    // TextEvent has to stand before ErrorEvent, which takes it as its base class; in the other
    // order ErrorEvent would fall back to Event.
    const Sub subs[] = {
        {"TimerEvent", 1, {{"TIMER", "timer"}, {"TIMER_COMPLETE", "timerComplete"}}},
        {"MouseEvent", 2, {{"CLICK", "click"}, {"DOUBLE_CLICK", "doubleClick"}, {"MOUSE_DOWN", "mouseDown"},
                           {"MOUSE_MOVE", "mouseMove"}, {"MOUSE_OUT", "mouseOut"}, {"MOUSE_OVER", "mouseOver"},
                           {"MOUSE_UP", "mouseUp"}, {"MOUSE_WHEEL", "mouseWheel"}, {"ROLL_OUT", "rollOut"},
                           {"ROLL_OVER", "rollOver"}, {"MIDDLE_CLICK", "middleClick"}, {"MIDDLE_MOUSE_DOWN", "middleMouseDown"},
                           {"MIDDLE_MOUSE_UP", "middleMouseUp"}, {"RIGHT_CLICK", "rightClick"},
                           {"RIGHT_MOUSE_DOWN", "rightMouseDown"}, {"RIGHT_MOUSE_UP", "rightMouseUp"},
                           {"RELEASE_OUTSIDE", "releaseOutside"}, {"CONTEXT_MENU", "contextMenu"}}},
        {"KeyboardEvent", 3, {{"KEY_DOWN", "keyDown"}, {"KEY_UP", "keyUp"}}},
        {"FocusEvent", 4, {{"FOCUS_IN", "focusIn"}, {"FOCUS_OUT", "focusOut"}, {"KEY_FOCUS_CHANGE", "keyFocusChange"},
                           {"MOUSE_FOCUS_CHANGE", "mouseFocusChange"}}},
        {"TextEvent", 5, {{"LINK", "link"}, {"TEXT_INPUT", "textInput"}}},
        {"ProgressEvent", 6, {{"PROGRESS", "progress"}, {"SOCKET_DATA", "socketData"}}},
        {"ErrorEvent", 9, {{"ERROR", "error"}}},
    };
    Klass* errorEvent = nullptr;
    Klass* textEvent = nullptr;
    for (const Sub& sub : subs) {
        Klass* base = std::string(sub.name) == "ErrorEvent" ? textEvent : event;
        Klass* k = m.NativeClass("flash.events", sub.name, base ? base : event, Native::kNone, EventInit);
        m.NativeTraitMethod(k, "toString", printers[sub.printer]);
        for (auto [name, value] : sub.constants) m.NativeConstant(k, name, Value::String(value));
        for (const char* field : PrintedClasses()[static_cast<std::size_t>(sub.printer)].fields) {
            const std::string f = field;
            NativeFn fn;
            // Only the mouse and keyboard rows read values stored on the event. The fields of the
            // other classes are constant getters, picked by name.
            if (sub.printer == 2 || sub.printer == 3) fn = InputFieldGetter(sub.printer, field);
            else if (f == "relatedObject") fn = [](Machine&, Value&, Args&) { return Value::Null(); };
            else if (f == "text") fn = [](Machine&, Value&, Args&) { return Value::String(""); };
            else if (f.ends_with("Key") || f == "buttonDown") fn = [](Machine&, Value&, Args&) { return Value::Bool(false); };
            else fn = [](Machine&, Value&, Args&) { return Value::Number(0); };
            m.NativeGetter(k, field, fn);
        }
        if (std::string(sub.name) == "TimerEvent") p.timerEventClass = k;
        if (std::string(sub.name) == "TextEvent") textEvent = k;
        if (std::string(sub.name) == "ErrorEvent") errorEvent = k;
    }
    // These two derive from ErrorEvent, so they are made after the loop. They inherit its text
    // getter and need only a toString of their own and their constant.
    for (auto [name, printer, constants] : {std::tuple<const char*, int, Constants>{"IOErrorEvent", 7, {{"IO_ERROR", "ioError"}}},
                                            {"SecurityErrorEvent", 8, {{"SECURITY_ERROR", "securityError"}}}}) {
        Klass* k = m.NativeClass("flash.events", name, errorEvent, Native::kNone, EventInit);
        m.NativeTraitMethod(k, "toString", printers[printer]);
        for (auto [c, v] : constants) m.NativeConstant(k, c, Value::String(v));
    }
    Klass* phase = m.NativeClass("flash.events", "EventPhase", m.objectClass, Native::kNone, [](Machine&, Value&, Args&) { return Value{}; });
    // The same numbers that Dispatch writes into the phase; the two must change together.
    for (auto [name, v] : {std::pair{"CAPTURING_PHASE", 1}, {"AT_TARGET", 2}, {"BUBBLING_PHASE", 3}})
        m.NativeConstant(phase, name, Value::Number(v));
}

// What the machine's sweep must keep, and forgetting what it swept. Display objects on the stage are
// reachable from it; objects listening for the frame events and running timers stay while they do.
void Machine::MarkPlayer(Object* o, std::vector<Object*>& work) {
    if (!player) return;
    PlayerState& p = *player;
    auto mark = [&](Object* x) { MarkValue(Value::Of(x), work); };
    // A null object asks for the roots, the things kept alive by the player itself. A call with an
    // object instead marks what that object leads to.
    if (!o) {
        mark(p.stage);
        mark(p.pointerOver);
        mark(p.pointerPressed);
        for (Object* x : {p.loaderInfo, p.loaderParameters, p.loaderSharedEvents, p.applicationDomain, p.mixerTransform}) mark(x);
        // Only the four frame types make a listening object a root. One that listens just for
        // activate or deactivate must be reachable some other way.
        for (Object* b : p.broadcast)
            if (HasListener(*this, b, "enterFrame") || HasListener(*this, b, "frameConstructed") ||
                HasListener(*this, b, "exitFrame") || HasListener(*this, b, "render"))
                mark(b);
        // Instances whose topmost part hangs in the holder and is a script-made sprite are left
        // out. If they were roots, a sprite the script made and dropped could not be collected.
        for (auto& [serial, obj] : p.byInstance)
            if (!HeldByScriptOnly(*this, serial)) mark(obj);
        for (auto& [token, channel] : p.playingChannels) mark(channel);
        // A pending timer still has to call its function with its arguments, so these and its
        // owner stay while it is listed.
        for (auto& t : p.timers) {
            MarkValue(t.fn, work);
            for (auto& v : t.args) MarkValue(v, work);
            mark(t.owner);
        }
        return;
    }
    if (auto it = p.listeners.find(o); it != p.listeners.end())
        for (auto& l : it->second) MarkValue(l.fn, work);
    if (auto it = p.events.find(o); it != p.events.end()) {
        mark(it->second.target);
        mark(it->second.currentTarget);
        for (auto& [name, v] : it->second.fields) MarkValue(v, work);
    }
    if (auto it = p.nodes.find(o); it != p.nodes.end()) {
        // Parent and children are both marked, so reaching one node of a display tree keeps the
        // whole tree.
        mark(it->second.parent);
        mark(it->second.graphics);
        for (Object* c : it->second.children) mark(c);
        for (auto& [k, v] : it->second.kept) MarkValue(v, work);
    }
    // A script that holds only the graphics object keeps the display object it belongs to.
    if (auto it = p.graphicsOwner.find(o); it != p.graphicsOwner.end()) mark(it->second);
    if (auto it = p.fields.find(o); it != p.fields.end())
        for (auto& [k, v] : it->second) MarkValue(v, work);
}

void Machine::SweepPlayer() {
    if (!player) return;
    PlayerState& p = *player;
    // The filters read the mark through the key pointer, so this must run after marking and before
    // the swept objects are freed.
    std::erase_if(p.listeners, [](auto& e) { return !e.first->marked; });
    std::erase_if(p.events, [](auto& e) { return !e.first->marked; });
    // Must come before the nodes are erased, since it finds the instances to release through the
    // nodes of unmarked objects.
    ReleaseUnreachedInstances(*this);
    std::erase_if(p.nodes, [](auto& e) { return !e.first->marked; });
    std::erase_if(p.geom, [](auto& e) { return !e.first->marked; });
    std::erase_if(p.fields, [](auto& e) { return !e.first->marked; });
    std::erase_if(p.graphicsOwner, [](auto& e) { return !e.first->marked; });
    std::erase_if(p.timerObjects, [](auto& e) { return !e.first->marked; });
    // The list holds bare pointers; one left here would have Broadcast look up an object that is
    // gone.
    std::erase_if(p.broadcast, [](Object* o) { return !o->marked; });
}

}  // namespace vorlane::swf::avm2
