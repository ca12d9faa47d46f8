// The frame's order for an ActionScript 3 movie, flash.utils' timers (Timer, setTimeout,
// setInterval, getTimer) on the movie's clock, and flash.system.fscommand to the host.
#include <algorithm>
#include <cmath>

#include "runtime/avm2/player.h"

namespace vorlane::swf::avm2 {

namespace {

using Args = std::vector<Value>;
const Value kNone;
const Value& Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : kNone; }

// The reference runs no timer more often than this.
constexpr double kShortestDelay = 1;

// The one way into the timer list, for Timer objects and plain functions alike. The period is
// raised to the shortest delay before the due time is worked out: at clock 1000 a period of 0
// becomes 1 and falls due at 1001. The id it returns is how the timer is found later, since
// positions in the list shift.
std::uint64_t StartTimer(Machine& m, PlayerTimer t) {
    if (m.player->timers.size() >= m.stage.limits.maxArrayLength) m.ThrowError("Error", 1000, "The system is out of memory.");
    t.id = m.player->nextTimer++;
    t.period = std::max(t.period, kShortestDelay);
    t.due = m.stage.clockMs + t.period;
    m.player->timers.push_back(std::move(t));
    return m.player->timers.back().id;
}

// An id that is not in the list removes nothing, so stopping a timer that has already run out is
// harmless.
void StopTimer(Machine& m, std::uint64_t id) {
    std::erase_if(m.player->timers, [&](const PlayerTimer& t) { return t.id == id; });
}

// setTimeout and setInterval differ only in Repeat, which decides whether RunPlayerTimers keeps
// the entry after its turn. No owner is set, and that is how Fire tells these from Timer objects.
template <bool Repeat>
Value SetTimer(Machine& m, Value&, Args& a) {
    const Value& fn = Arg(a, 0);
    if (fn.kind != Value::kObject || fn.o->kind != Object::kFunction)
        m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert " + m.ToString(fn) + " to Function.");
    PlayerTimer t;
    t.fn = fn;
    t.period = a.size() > 1 ? m.ToNumber(a[1]) : 0;
    // NaN and infinity become 0 here, and StartTimer then raises 0 and negative periods to the
    // shortest delay.
    if (!std::isfinite(t.period)) t.period = 0;
    t.repeat = Repeat;
    // What follows the function and the delay is handed to the function at each call: (f, 100,
    // "a", 7) keeps "a" and 7. The minimum keeps the start within the list when only the function
    // was passed.
    t.args.assign(a.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(a.size())), a.end());
    return Value::Number(static_cast<double>(StartTimer(m, std::move(t))));
}

Value ClearTimer(Machine& m, Value&, Args& a) {
    double id = m.ToNumber(Arg(a, 0));
    // The comparison is false for NaN and for negative numbers, so neither reaches the conversion
    // to an unsigned id. A fraction is cut off, so 3.7 clears timer 3.
    if (id >= 1) StopTimer(m, static_cast<std::uint64_t>(id));
    return {};
}

// This is the same clock the timers' due times are measured on, rounded down to a whole
// millisecond.
Value GetTimer(Machine& m, Value&, Args&) { return Value::Number(std::floor(m.stage.clockMs)); }

Value FsCommandFn(Machine& m, Value&, Args& a) {
    // Without a host the command is dropped. A missing or null second argument reaches the host as
    // an empty string.
    if (m.stage.host) m.stage.host->FsCommand(m.ToString(Arg(a, 0)), a.size() > 1 && !a[1].IsNullish() ? m.ToString(a[1]) : "");
    return {};
}

// A definition by its qualified name ("flash.display.Sprite", "flash.display::Sprite", "Test").
bool FindDefinition(Machine& m, const std::string& qualified, Value& out) {
    std::string pkg, name = qualified;
    // The double colon is looked for before the dot because a name may hold both: splitting
    // "flash.display::Sprite" at its last dot would leave "display::Sprite" as the name. A name
    // with neither belongs to the unnamed package.
    if (auto colon = qualified.rfind("::"); colon != std::string::npos) {
        pkg = qualified.substr(0, colon);
        name = qualified.substr(colon + 2);
    } else if (auto dot = qualified.rfind('.'); dot != std::string::npos) {
        pkg = qualified.substr(0, dot);
        name = qualified.substr(dot + 1);
    }
    // A name that ends in its separator, such as "flash.display.", has nothing left to look up.
    if (name.empty()) return false;
    Name n;
    n.name = name;
    n.nss.push_back(Ns{0x16, pkg, 0});
    Object* holder = m.FindProperty(n, {}, nullptr, false);
    if (!holder) return false;
    out = m.GetProperty(Value::Of(holder), n);
    // A property that exists but holds null or undefined counts as not found.
    return !out.IsNullish();
}
// Serves both the global function and ApplicationDomain.getDefinition, so the two raise the same
// errors. HasDefinition makes the same search but answers false where this throws.
Value GetDefinitionByName(Machine& m, Value&, Args& a) {
    if (Arg(a, 0).IsNullish()) m.ThrowError("TypeError", 2007, "Parameter name must be non-null.");
    const std::string name = m.ToString(Arg(a, 0));
    Value found;
    if (!FindDefinition(m, name, found)) m.ThrowError("ReferenceError", 1065, "Variable " + name + " is not defined.");
    return found;
}
Value HasDefinition(Machine& m, Value&, Args& a) {
    Value found;
    return Value::Bool(!Arg(a, 0).IsNullish() && FindDefinition(m, m.ToString(Arg(a, 0)), found));
}
Value CurrentDomain(Machine& m, Value&, Args&) {
    PlayerState& p = *m.player;
    // The object is made on the first read and kept in the player, so scripts that compare two
    // reads of currentDomain see one object.
    if (!p.applicationDomain) p.applicationDomain = m.NewObject(Object::kPlain, m.FindClass("flash.system.ApplicationDomain"));
    return Value::Of(p.applicationDomain);
}

// --- Timer ---

TimerState& StateOf(Machine& m, const Value& self) {
    if (self.kind != Value::kObject || !self.o->klass || !self.o->klass->IsSubclassOf(m.player->timerClass))
        m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert value to flash.utils.Timer.");
    // The state is created with its defaults the first time a Timer is touched, which is normally
    // in TimerInit.
    return m.player->timerObjects[self.o];
}

void CheckDelay(Machine& m, double delay) {
    // Written as a negation so that NaN fails too, while infinity is caught by the second test. A
    // delay of 0 is accepted here and raised only in the running entry's period.
    if (!(delay >= 0) || !std::isfinite(delay))
        m.ThrowError("RangeError", 2066, "The Timer delay specified is out of range.");
}

Value TimerInit(Machine& m, Value& self, Args& a) {
    TimerState& s = StateOf(m, self);
    s.delay = m.ToNumber(Arg(a, 0));
    CheckDelay(m, s.delay);
    // A repeat count of 0, also the value when the argument is left out, means no limit, since
    // Fire and TimerSetRepeat compare the count only when it is above 0.
    s.repeatCount = a.size() > 1 ? Machine::ToInt32(m.ToNumber(a[1])) : 0;
    return {};
}
Value TimerStart(Machine& m, Value& self, Args&) {
    TimerState& s = StateOf(m, self);
    // The running field holds the id of the live list entry, or 0. Starting a running timer does
    // nothing, which keeps one entry per Timer.
    if (s.running) return {};
    PlayerTimer t;
    t.owner = self.o;
    t.period = s.delay;
    // The entry repeats even when repeatCount is set, because the limit is kept in the Timer's
    // state and Fire ends the timer when it is reached.
    t.repeat = true;
    const std::uint64_t id = StartTimer(m, std::move(t));
    m.player->timerObjects[self.o].running = id;
    return {};
}
Value TimerStop(Machine& m, Value& self, Args&) {
    TimerState& s = StateOf(m, self);
    // Removing the entry also cancels a tick that is due in this same frame but has not had its
    // turn. The count is left alone, so a later start goes on from it; reset is what clears it.
    if (s.running) StopTimer(m, s.running);
    m.player->timerObjects[self.o].running = 0;
    return {};
}
Value TimerReset(Machine& m, Value& self, Args& a) {
    TimerStop(m, self, a);
    m.player->timerObjects[self.o].currentCount = 0;
    return {};
}
Value TimerRunning(Machine& m, Value& self, Args&) { return Value::Bool(StateOf(m, self).running != 0); }
Value TimerCount(Machine& m, Value& self, Args&) { return Value::Number(StateOf(m, self).currentCount); }
Value TimerDelay(Machine& m, Value& self, Args&) { return Value::Number(StateOf(m, self).delay); }
Value TimerSetDelay(Machine& m, Value& self, Args& a) {
    const double delay = m.ToNumber(Arg(a, 0));
    // The check comes before the state is changed, so a rejected delay leaves the old one in
    // force.
    CheckDelay(m, delay);
    TimerState& s = StateOf(m, self);
    s.delay = delay;
    if (s.running) {
        // A running timer starts its count again from now.
        for (auto& t : m.player->timers)
            if (t.id == s.running) {
                // Only the live entry gets the raised period. The state keeps what the script
                // asked for, so a delay set to 0 still reads back as 0.
                t.period = std::max(delay, kShortestDelay);
                t.due = m.stage.clockMs + t.period;
            }
    }
    return {};
}
Value TimerRepeat(Machine& m, Value& self, Args&) { return Value::Number(StateOf(m, self).repeatCount); }
Value TimerSetRepeat(Machine& m, Value& self, Args& a) {
    TimerState& s = StateOf(m, self);
    s.repeatCount = Machine::ToInt32(m.ToNumber(Arg(a, 0)));
    // Lowering the limit to a count already reached stops the timer at once, without a
    // timerComplete: with 5 ticks done, setting 3 stops it, while setting 0 lifts the limit and it
    // runs on.
    if (s.running && s.repeatCount > 0 && s.currentCount >= s.repeatCount) {
        StopTimer(m, s.running);
        s.running = 0;
    }
    return {};
}

// One timer's turn: a Timer counts and tells its listeners, a function is called.
void Fire(Machine& m, PlayerTimer t) {
    // The timer is received by value, so the function and its arguments outlive a call that clears
    // this very timer.
    if (!t.owner) {
        RunGuarded(m, [&] { m.Call(t.fn, Value::Null(), t.args); });
        return;
    }
    Object* timer = t.owner;
    TimerState& s = m.player->timerObjects[timer];
    // The count goes up before the event, so a listener already reads the new number. With a
    // repeatCount of 3, the third tick makes it 3 and is the last.
    ++s.currentCount;
    const bool last = s.repeatCount > 0 && s.currentCount >= s.repeatCount;
    // The last tick's listeners still see it running; it stops before its completion is told.
    RunGuarded(m, [&] { Dispatch(m, timer, NewEvent(m, m.player->timerEventClass, "timer")); });
    if (!last) return;
    // The state is fetched again because the listeners have run script in the meantime. One of
    // them may have stopped the timer, in which case running is already 0.
    TimerState& after = m.player->timerObjects[timer];
    if (after.running) StopTimer(m, after.running);
    after.running = 0;
    RunGuarded(m, [&] { Dispatch(m, timer, NewEvent(m, m.player->timerEventClass, "timerComplete")); });
}

}  // namespace

void RunPlayerTimers(Machine& m) {
    // The ones due now, in the order they fall due; each at most once a frame.
    std::vector<PlayerTimer> due;
    // Copies are collected, not references, because the calls below may add or remove timers and
    // so move the entries of the list.
    for (auto& t : m.player->timers)
        if (t.due <= m.stage.clockMs) due.push_back(t);
    // The sort is stable, so timers due at the same moment run in the order they stand in the
    // list.
    std::stable_sort(due.begin(), due.end(), [](const PlayerTimer& a, const PlayerTimer& b) { return a.due < b.due; });
    for (auto& t : due) {
        // Each one is looked up again by id just before its turn, since an earlier callback may
        // have shifted or removed it.
        auto it = std::find_if(m.player->timers.begin(), m.player->timers.end(), [&](const PlayerTimer& x) { return x.id == t.id; });
        if (it == m.player->timers.end()) continue;  // a timer before it stopped it
        if (t.repeat) {
            // The next time is counted from the last due time, so a late frame does not make the
            // timer drift, but it is never set in the past. Due at 100 with the clock at 140, a
            // period of 50 gives 150, while a period of 10 gives 140 and the missed ticks are
            // dropped. It is set before Fire so that a delay changed by a listener stands.
            it->due = std::max(it->due + it->period, m.stage.clockMs);
        } else {
            // A one-time timer leaves the list before its function runs, and the call goes on with
            // the copy.
            m.player->timers.erase(it);
        }
        Fire(m, t);
    }
}

void RenderIfInvalidated(Machine& m) {
    if (!m.player->invalidated) return;
    // The flag is cleared before the broadcast, so a render listener that invalidates again asks
    // for another render and its request is not lost.
    m.player->invalidated = false;
    Broadcast(m, "render");
}

// At load: the first frame's blocks, the document's construction, then its frame's events and script.
void Machine::RunEnteredFrames() {
    // RunFrameBlocks may build the document. Comparing the flag before and after tells whether
    // this pass did, and only then are frameConstructed and exitFrame sent around the scripts.
    const bool before = documentBuilt;
    RunFrameBlocks();
    if (documentBuilt && !before) {
        Broadcast(*this, "frameConstructed");
        RunClipFrameScripts(*this);
        Broadcast(*this, "exitFrame");
    } else {
        RunClipFrameScripts(*this);
    }
    MarkFramesShown(*this);
    RenderIfInvalidated(*this);
}

// Each later frame, after the timelines moved: enterFrame, the new clips made, frameConstructed,
// the frame scripts, exitFrame, then the timers that are due.
void Machine::RunTimers() {
    // Until the document exists there is no enterFrame, but timers already run. Render is checked
    // once more after them because their callbacks may invalidate the stage.
    if (!documentBuilt) {
        RunEnteredFrames();
        RunPlayerTimers(*this);
        RenderIfInvalidated(*this);
        return;
    }
    // The timelines moved at the tick's start: what they removed leaves first, what they placed is made after enterFrame.
    player->holdFrames = true;
    SyncTimeline(*this, false);
    player->holdFrames = false;
    Broadcast(*this, "enterFrame");
    RunFrameBlocks();
    SyncTimeline(*this, true);
    Broadcast(*this, "frameConstructed");
    RunClipFrameScripts(*this);
    Broadcast(*this, "exitFrame");
    MarkFramesShown(*this);
    RunPlayerTimers(*this);
    // Coming last, this answers with one render whatever the frame's scripts, events and timers
    // invalidated.
    RenderIfInvalidated(*this);
}

void InstallSystem(Machine& m) {
    PlayerState& p = *m.player;
    Klass* dispatcher = m.FindClass("flash.events.EventDispatcher");
    // The class is also stored in the player because StateOf checks each object against it.
    Klass* timer = p.timerClass = m.NativeClass("flash.utils", "Timer", dispatcher, Native::kNone, TimerInit);
    m.NativeTraitMethod(timer, "start", TimerStart);
    m.NativeTraitMethod(timer, "stop", TimerStop);
    m.NativeTraitMethod(timer, "reset", TimerReset);
    m.NativeGetter(timer, "running", TimerRunning);
    m.NativeGetter(timer, "currentCount", TimerCount);
    m.NativeGetter(timer, "delay", TimerDelay);
    m.NativeSetter(timer, "delay", TimerSetDelay);
    m.NativeGetter(timer, "repeatCount", TimerRepeat);
    m.NativeSetter(timer, "repeatCount", TimerSetRepeat);

    // Adds a native function to the built-in global object under its package, so scripts reach it
    // as a package-level function and not as a method of a class.
    auto global = [&](const char* package, const char* name, NativeFn fn) {
        Binding& b = m.builtinGlobal->traits->Add(name, Ns{0x16, package, 0});
        b.kind = Binding::kMethod;
        b.method.native = fn;
    };
    global("flash.utils", "setTimeout", SetTimer<false>);
    global("flash.utils", "setInterval", SetTimer<true>);
    global("flash.utils", "clearTimeout", ClearTimer);
    global("flash.utils", "clearInterval", ClearTimer);
    global("flash.utils", "getTimer", GetTimer);
    global("flash.system", "fscommand", FsCommandFn);
    global("flash.utils", "getDefinitionByName", GetDefinitionByName);
    // One domain holds every definition of the movie.
    Klass* domain = m.NativeClass("flash.system", "ApplicationDomain", m.objectClass, Native::kNone, [](Machine&, Value&, Args&) { return Value{}; });
    m.NativeGetter(domain, "currentDomain", CurrentDomain, true);
    m.NativeTraitMethod(domain, "hasDefinition", HasDefinition);
    m.NativeTraitMethod(domain, "getDefinition", GetDefinitionByName);
}

}  // namespace vorlane::swf::avm2
