// Clips as the action machine sees them: variables and paths, the numbered
// properties, frames by number or label, and what the stage asks of the machine.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "runtime/avm1/machine.h"
#include "runtime/avm1/natives.h"
#include "runtime/units.h"

namespace vorlane::swf {

namespace {


// The order is the contract: each value is the property number passed to GetProp and SetProp, and
// also the position of its name in kPropertyNames. An entry moved or added here must move in that
// table too. kPropertyCount has to stay last, since it sizes the table and ends the name search.
enum PropertyIndex {
    kX = 0, kY, kXScale, kYScale, kCurrentFrame, kTotalFrames, kAlpha, kVisible, kWidth, kHeight, kRotation,
    kTarget, kFramesLoaded, kName, kDropTarget, kUrl, kHighQuality, kFocusRect, kSoundBufTime, kQuality, kXMouse,
    kYMouse, kPropertyCount
};

const char* const kPropertyNames[kPropertyCount] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible", "_width", "_height",
    "_rotation", "_target", "_framesloaded", "_name", "_droptarget", "_url", "_highquality", "_focusrect",
    "_soundbuftime", "_quality", "_xmouse", "_ymouse"};

// Returns the property's number, or -1 when the name is none. The letter case is ignored, so "_X"
// and "_x" both give 0. FindVar and SetVar call this on every variable name they split, which is
// why the cheap test of the first character comes before the search.
int PropertyByName(const std::string& name) {
    if (name.size() < 2 || name[0] != '_') return -1;  // every property name starts so
    for (int i = 0; i < kPropertyCount; ++i)
        if (EqualsNoCase(name, kPropertyNames[i])) return i;
    return -1;
}

}  // namespace

int PropertyIndexOf(const std::string& name) { return PropertyByName(name); }

// Each '+' becomes a space and each '%' with two hex digits becomes one byte, so "%41+b" gives "A
// b". A '%' without two hex digits after it is kept as it stands: "100%" and "%4" come out
// unchanged.
std::string UrlDecodeText(const std::string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
            // Both characters were checked as hex digits above, so std::stoi has a number to read
            // and cannot throw here. The extra two steps of i pass over those digits.
            out.push_back(static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The text is cut at '&' and '=' before anything is decoded, so an encoded %26 or %3D stays inside
// its name or value. For "a=1&b&=x&c=1=2" the callback gets a with "1", b with an empty value and
// c with "1=2"; the pair without a name is skipped.
void ForEachUrlVariable(const std::string& text, const std::function<void(std::string, std::string)>& each) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(start, end - start);
        start = end + 1;
        std::size_t eq = pair.find('=');
        std::string name = UrlDecodeText(pair.substr(0, eq));
        if (name.empty()) continue;
        each(std::move(name), eq == std::string::npos ? std::string() : UrlDecodeText(pair.substr(eq + 1)));
    }
}

bool StartsWithNoCaseText(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

namespace {



// The length of one axis of a matrix, which is its scale whatever the rotation: a = 0, b = 2 still
// gives 2. It is never negative, so a mirrored axis reads as a positive scale.
double Scale(double p, double q) { return std::sqrt(p * p + q * q); }

// A number as an integer in [low, high]; NaN gives low.
long long Clamped(double v, long long low, long long high) {
    // std::clamp would hand a NaN through, and casting that to an integer is undefined. Clamping
    // before the cast keeps infinities and huge numbers within range for the same reason.
    if (std::isnan(v)) return low;
    return static_cast<long long>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace

// The stage outlives its machine, so shared objects are written while the host is still there.
Avm1Machine::~Avm1Machine() { Libraries::FlushSharedObjects(*this); }

// ---- What the stage asks of the machine ----

void Avm1Machine::Reset() {
    // With the loaders gone, a notice for a load queued earlier finds no entry in TellLoader and
    // is dropped. The token counter is not set back here, so a late token cannot match a loader
    // registered after the reset.
    startedSounds.clear();
    loaders.clear();
    variableBytes = 0;
    for (auto& r : registers) r = Value::Undefined();
    sharedStack.clear();
    // This has to come before DropGlobals, so that shared objects are written while the script
    // world they belong to is still in place.
    Libraries::FlushSharedObjects(*this);
    DropGlobals();
}

void Avm1Machine::InstanceCreated(Instance& inst) {
    auto slot = std::make_unique<ClipScript>();
    slot->variables = NewVarMap();
    inst.script = std::move(slot);
}

// Gives back the bytes StoreVariable charged for each entry, the name's length plus the text's.
// The total is unsigned, so std::min stops it at zero instead of letting it wrap to a huge number,
// which would make StoreVariable turn down new variables.
void Avm1Machine::ForgetVariables(Instance& inst) {
    for (const auto& [name, value] : Vars(inst)) variableBytes -= std::min(variableBytes, name.size() + value.text.size());
    Vars(inst).clear();
}

void Avm1Machine::CallClipHandler(Instance& clip, const char* name, Instance* argument) {
    std::vector<Value> args;
    if (argument) args.push_back(ClipValue(*argument));
    CallHandler(clip, name, std::move(args));
}

void Avm1Machine::MouseEvent(std::uint32_t event, const char* handler) {
    NotifyListeners(mouseObject, handler);
    BroadcastClipEvent(event, handler);
}

// A press and release in one call. The answer is taken from the press, before the release handlers
// run and can change the listener list.
bool Avm1Machine::KeyEvent(int keyCode) {
    const bool listening = KeyDown(keyCode);
    KeyUp(keyCode);
    return listening;
}

// Works with serials instead of the pointers, because a handler may remove either clip. Each step
// looks its clip up again: one that is gone gets no call, and is passed to the others as null. The
// old clip hears first, then the new one, then the listeners of Selection.
void Avm1Machine::FocusChanged(Instance* old, Instance* now) {
    const std::uint64_t oldSerial = old ? old->serial : 0, nowSerial = now ? now->serial : 0;
    auto value = [&](std::uint64_t serial) {
        Instance* inst = stage.Lookup(serial);
        return inst ? ClipValue(*inst) : Value::Null();
    };
    if (Instance* o = stage.Lookup(oldSerial)) CallHandler(*o, "onKillFocus", {value(nowSerial)});
    if (Instance* n = stage.Lookup(nowSerial)) CallHandler(*n, "onSetFocus", {value(oldSerial)});
    if (!global) return;
    auto selection = global->properties.find("Selection");  // made only once a script named it
    if (selection != global->properties.end() && selection->second.IsObject())
        NotifyListeners(selection->second.object, "onSetFocus", {value(oldSerial), value(nowSerial)});
}

// Tells the caller whether a script listens for keys, meaning that the key object's _listeners
// list has an entry. Clips with key events of their own do not count. The answer is settled before
// any handler runs, since a handler may add or remove listeners.
bool Avm1Machine::KeyDown(int keyCode) {
    bool listening = false;
    if (keyObject) {
        auto listeners = keyObject->properties.find("_listeners");
        listening = listeners != keyObject->properties.end() && listeners->second.IsObject() &&
                    !listeners->second.object->elements.empty();
    }
    NotifyListeners(keyObject, "onKeyDown");
    BroadcastClipEvent(ClipAction::kKeyDown, nullptr);
    // Unlike the key-down broadcast, this one carries the key code, so that clips can be picked by
    // the key they wait for.
    BroadcastClipEvent(ClipAction::kKeyPress, nullptr, keyCode);
    return listening;
}

void Avm1Machine::KeyUp(int) {
    NotifyListeners(keyObject, "onKeyUp");
    BroadcastClipEvent(ClipAction::kKeyUp, nullptr);
}

void Avm1Machine::SoundsEnded(const std::vector<std::uint64_t>& tokens) {
    for (std::uint64_t token : tokens) {
        auto it = startedSounds.find(token);
        if (it == startedSounds.end()) continue;
        // The object is copied out and its entry erased before the handler is called. The handler
        // may start another sound and so change the map, which could leave the iterator invalid,
        // and the same end must not be reported twice.
        Value self = Value::Of(it->second);
        startedSounds.erase(it);
        std::vector<Value> args;
        BeginScript();
        CallMember(self, "onSoundComplete", args, 0);
        BeginScript();
    }
    // Voices stopped before their end report nothing: their objects are let go.
    std::erase_if(startedSounds, [&](const auto& entry) { return !stage.mixer.HasToken(entry.first); });
}

void Avm1Machine::EndOfTick() {
    Libraries::DeliverLocalCalls(*this);
    // The heap is swept once it has more than doubled since the last sweep, with 1024 objects of
    // slack so that small movies are not swept constantly. If 5000 objects survived, the next
    // sweep comes above 11024. Reaching maxObjects forces one whatever the growth.
    if (global && (heap.size() > heapAfterLastSweep * 2 + 1024 || heap.size() >= stage.limits.maxObjects)) {
        CollectGarbage();
        heapAfterLastSweep = heap.size();
    }
}

// On false, text is left as the caller had it. On true it holds the value converted by the rules
// of the movie's version.
bool Avm1Machine::ReadVariable(Instance& scope, const std::string& name, std::string& text) {
    Value v;
    if (!FindVar(&scope, name, v)) return false;
    text = v.ToString(stage.movie->version);
    return true;
}

void Avm1Machine::WriteVariable(Instance& scope, const std::string& name, const std::string& text) {
    SetVar(&scope, name, Value::String(text));
}

void Avm1Machine::VariablesLoaded(Instance& target, const std::string& text) {
    // Loaded names go straight to StoreVariable, not through SetVar. They are taken whole, so
    // "a.b=1" makes a variable called "a.b" instead of reaching into a clip, and no property or
    // setter is touched.
    ForEachUrlVariable(text, [&](std::string name, std::string value) { StoreVariable(target, name, Value::String(std::move(value))); });
}

// Runs the class a script registered for a placed clip. The character id gives an export name in
// the parent's dictionary, and the global "__class_" plus that name holds the constructor. A clip
// without a parent, an export name or a registered function is left as it is.
void Avm1Machine::ConstructPlaced(Instance& inst) {
    if (!inst.parent) return;
    const MovieDef& dictionary = stage.DictOf(inst.parent);
    auto name = dictionary.exportNames.find(inst.characterId);
    if (name == dictionary.exportNames.end()) return;
    EnsureGlobals();
    Value registered;
    if (!OwnProperty(global, "__class_" + name->second, registered) || !registered.IsObject() ||
        registered.object->kind != Object::kFunction)
        return;
    Object* object = ClipObject(inst);
    if (!object) return;
    // The prototype is put in place before the constructor is called, so the constructor can
    // already use the class's methods on the clip.
    Value proto = GetMember(registered, "prototype");
    if (proto.IsObject()) object->proto = proto.object;
    MadeByClass(object, registered);
    std::vector<Value> none;
    BeginScript();
    CallValue(registered, Value::Of(object), none, 0);
    BeginScript();
}

void Avm1Machine::MadeByClass(Object* clip, const Value& registered) {
    // Hidden from for-in, as new hides them; before format 7 constructor is the object's own too.
    for (const char* name : {"constructor", "__constructor__"}) {
        // The first letter tells the two names apart: "constructor" is skipped from version 7 on,
        // while "__constructor__" starts with an underscore and is set in every version.
        if (name[0] == 'c' && stage.movie->version >= 7) continue;
        PropertySlot& slot = clip->properties[name];
        slot = registered;
        slot.flags = kDontEnum;
    }
}

// Cuts a name into the clip it points at and the variable within it. "a/b:c" gives clip a/b and
// variable c; "a.b.c" gives clip a.b and variable c. A colon wins over dots, and a dot does not
// split a name that has a slash. False means the path led to no clip. The variable may come back
// empty, as with "a:", so callers that write must check it.
bool Avm1Machine::SplitVariable(Instance* context, const std::string& name, Instance*& target, std::string& variable) const {
    std::size_t colon = name.rfind(':');
    std::size_t dot = name.rfind('.');
    if (colon != std::string::npos) {
        target = stage.ResolveTarget(context, name.substr(0, colon));
        variable = name.substr(colon + 1);
    } else if (dot != std::string::npos && name.find('/') == std::string::npos) {
        target = stage.ResolveTarget(context, name.substr(0, dot));
        variable = name.substr(dot + 1);
    } else {
        target = context;
        variable = name;
    }
    return target != nullptr;
}

// Looks a name up in a fixed order, and the first match hides later ones: slash path, special clip
// names, numbered properties, text field properties, the clip's variables, child clips, clips
// waiting to unload, then the clip's object and its prototypes. A variable therefore hides a child
// clip of the same name. The result may run script, since getters are called.
bool Avm1Machine::FindVar(Instance* context, const std::string& name, Value& out) {
    Instance* target = nullptr;
    std::string variable;
    if (!context) return false;
    if (name.find('/') != std::string::npos && name.find(':') == std::string::npos) {
        // A bare slash path names a clip.
        Instance* clip = stage.ResolveTarget(context, name);
        if (!clip) return false;
        out = ClipValue(*clip);
        return true;
    }
    if (!SplitVariable(context, name, target, variable)) return false;
    if (EqualsNoCase(variable, "_root") || stage.LevelNumber(variable) >= 0 || EqualsNoCase(variable, "_parent") ||
        EqualsNoCase(variable, "this")) {
        Instance* clip = stage.ResolveTarget(target, variable);
        if (!clip) return false;
        out = ClipValue(*clip);
        return true;
    }
    int property = PropertyByName(variable);
    if (property >= 0) {
        out = GetProp(*target, property);
        // A property name ends the search even when it has no value here: "_soundbuftime" gives
        // undefined in GetProp, so it counts as not found and no variable of that name is tried.
        return out.type != Value::kUndefined;
    }
    if (target->field && GetFieldProperty(*target, variable, out)) return true;
    auto it = Vars(*target).find(variable);
    if (it != Vars(*target).end()) {
        out = it->second;
        return true;
    }
    for (auto& [depth, child] : target->children)
        if (!child->name.empty() && stage.SameName(child->name, variable)) {
            out = ClipValue(*child);
            return true;
        }
    // A removed clip waiting for its unload events is still found by its name until they ran.
    for (const auto& gone : stage.unloaded)
        if (gone->parent == target && !gone->name.empty() && stage.SameName(gone->name, variable)) {
            out = ClipValue(*gone);
            return true;
        }
    // A clip's variables are its object's members: what its prototypes hold (MovieClip's methods, a
    // registered class's) is found from its scope too.
    // The clip's own getters (addProperty on the clip) come first.
    Object* object = ClipObject(*target);
    if (object && !object->accessors.empty())
        if (auto accessor = object->accessors.find(variable); accessor != object->accessors.end()) {
            out = CallGetter(accessor->second.first, Value::Of(object), object);
            return true;
        }
    // Then what the object holds itself: the constructor a registered class made it with.
    int guard = 0;
    // The limit of 256 steps ends the walk if scripts have linked prototypes into a ring. A getter
    // found on a prototype still runs with the clip's object as its this; p only tells where it
    // was found.
    for (Object* p = object; p && guard < 256; p = p->proto, ++guard) {
        if (OwnProperty(p, variable, out)) return true;
        if (auto accessor = p->accessors.find(variable); accessor != p->accessors.end()) {
            out = CallGetter(accessor->second.first, Value::Of(object), p);
            return true;
        }
    }
    return false;
}

Value Avm1Machine::ClipValue(Instance& inst) {
    // Shapes, static text and bitmaps have no object of their own: scripts reaching one get its clip.
    if (inst.parent && inst.character && inst.character->kind != Character::kSprite &&
        inst.character->kind != Character::kButton && inst.character->kind != Character::kEditText &&
        inst.character->kind != Character::kVideo)
        return ClipValue(*inst.parent);
    // A clip for which no object can be had is represented by its path as text.
    Object* o = ClipObject(inst);
    return o ? Value::Of(o) : Value::String(stage.TargetPath(inst, false));
}

Value Avm1Machine::GetVar(Instance* context, const std::string& name) {
    Value v;
    return FindVar(context, name, v) ? v : Value::Undefined();
}

// Writes go to the first taker: a numbered property, a text field's property, a setter, then a
// plain variable. An empty variable name or a path that leads nowhere drops the value.
void Avm1Machine::SetVar(Instance* context, const std::string& name, const Value& value) {
    Instance* target = nullptr;
    std::string variable;
    if (!context || !SplitVariable(context, name, target, variable) || variable.empty()) return;
    int property = PropertyByName(variable);
    if (property >= 0) {
        SetProp(*target, property, value);
        return;
    }
    if (target->field && SetFieldProperty(*target, variable, value)) return;
    // A setter (addProperty on the clip or on its prototypes) takes the value instead, unless the clip has a
    // variable of that name already.
    if (!Vars(*target).count(variable)) {
        Object* object = ScriptOf(*target).object;
        int guard = 0;
        // The prototypes are scanned for any accessor first, so that a clip without a script
        // object is given one only when a setter might apply. With no object yet, the scan starts
        // at clipProto, the prototype shared by clips.
        bool anySetter = object && !object->accessors.empty();
        for (Object* p = object ? object->proto : clipProto; p && !anySetter && guard < 256; p = p->proto, ++guard)
            anySetter = !p->accessors.empty();
        if (anySetter && !object) object = ClipObject(*target);
        if (anySetter && object && SetThroughAccessor(object, nullptr, Value::Of(object), variable, value)) return;
    }
    StoreVariable(*target, variable, value);
}

// Keeps variableBytes equal to the name and text lengths it has charged. Replacing score = "10" (7
// bytes) by "1500" (9 bytes) adds 2. Text that is too long is cut before it is counted. A write
// that would pass maxVariableBytes is dropped without notice, and the old value stays.
void Avm1Machine::StoreVariable(Instance& inst, const std::string& name, Value value) {
    if (value.type == Value::kString && value.text.size() > stage.limits.maxStringLength)
        value.text.resize(stage.limits.maxStringLength);
    auto it = Vars(inst).find(name);
    std::size_t old = it == Vars(inst).end() ? 0 : it->first.size() + it->second.text.size();
    std::size_t added = name.size() + value.text.size();
    if (variableBytes - old + added > stage.limits.maxVariableBytes) return;
    variableBytes = variableBytes - old + added;
    if (it == Vars(inst).end()) {
        Vars(inst).emplace(name, std::move(value));
    } else {
        it->second = std::move(value);
    }
}

void Avm1Machine::SetVariable(const std::string& name, const std::string& value) {
    if (!stage.root) return;
    SetVar(stage.root.get(), name, Value::String(value));
}

std::optional<std::string> Avm1Machine::GetVariable(const std::string& name) {
    if (!stage.root) return std::nullopt;
    Value v;
    // The whole name is tried first, so a dotted path through clips is resolved as such before the
    // dots are read as object members.
    if (FindVar(stage.root.get(), name, v)) return v.ToString(stage.movie->version);
    // obj.member.member: a variable holding an object, then its members.
    std::size_t dot = name.find('.');
    if (dot == std::string::npos || name.find('/') != std::string::npos || name.find(':') != std::string::npos ||
        !FindVar(stage.root.get(), name.substr(0, dot), v))
        return std::nullopt;
    stage.StartRun();  // a getter may run
    BeginScript();
    // For "obj.pos.x", dot starts at 3 and next is 7, which reads "pos"; then dot is 7 and no
    // further dot follows, so "x" is read to the end and the loop stops. A step that meets
    // something other than an object gives no value.
    while (dot != std::string::npos) {
        if (!v.IsObject()) return std::nullopt;
        std::size_t next = name.find('.', dot + 1);
        v = GetMember(v, name.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1));
        dot = next;
    }
    if (v.type == Value::kUndefined) return std::nullopt;
    return v.ToString(stage.movie->version);
}

// Converts the stage's units into those scripts see: twips to pixels, scale and alpha factors to
// percent, radians to degrees, and frames counted from 0 to frames counted from 1. An index
// without a case gives undefined.
Value Avm1Machine::GetProp(Instance& inst, int index) const {
    const Matrix& m = inst.matrix;
    switch (index) {
    case kX: return Value::Number(m.tx / kTwipsPerPixel);
    case kY: return Value::Number(m.ty / kTwipsPerPixel);
    case kXScale: return Value::Number(Scale(m.a, m.b) * 100);
    case kYScale: return Value::Number(Scale(m.c, m.d) * 100);
    case kCurrentFrame: return Value::Number(inst.timeline ? inst.frame + 1 : 1);
    case kTotalFrames:
    case kFramesLoaded: return Value::Number(inst.timeline ? static_cast<double>(inst.timeline->frames.size()) : 1);
    case kAlpha: return Value::Number(inst.colorTransform.mul[3] * 100);
    case kVisible: return Value::Bool(inst.visible);
    case kWidth:
    case kHeight: {
        Bounds b = stage.InstanceBounds(inst);
        if (b.Empty()) return Value::Number(0);
        return Value::Number((index == kWidth ? b.xMax - b.xMin : b.yMax - b.yMin) / kTwipsPerPixel);
    }
    case kRotation: return Value::Number(std::atan2(m.b, m.a) * 180 / std::numbers::pi);
    case kTarget: return Value::String(stage.TargetPath(inst, true));
    case kName: return Value::String(inst.name);
    case kDropTarget: return Value::String(inst.dropTarget);
    case kQuality: return Value::String("HIGH");
    case kUrl: return Value::String(stage.UrlOf(inst));
    case kHighQuality: return Value::Number(1);
    case kFocusRect: {
        // Before version 6, and on a top clip, it is the movie's (1 or 0); a clip's own is null until set.
        const int version = stage.movie->version;
        if (version < 6) return Value::Number(stage.focusRect ? 1 : 0);
        if (!inst.parent) return Value::Bool(stage.focusRect);
        return inst.focusRect ? Value::Bool(*inst.focusRect) : Value::Null();
    }
    case kXMouse:
    case kYMouse: {
        // The last mouse position, in the clip's own coordinates.
        Viewport vp = stage.viewportSet ? stage.lastViewport : Viewport{0, 0, stage.WidthPixels(), stage.HeightPixels()};
        Matrix toDevice = stage.ViewMatrix(vp);
        // The chain is gathered from the clip upwards and then multiplied in reverse, outermost
        // first, so toDevice takes the clip's own coordinates to the screen. Its inverse takes the
        // mouse back the other way. The top clip's matrix is not part of the chain, because the
        // loop stops at the clip without a parent.
        std::vector<const Instance*> chain;
        for (const Instance* i = &inst; i && i->parent; i = i->parent) chain.push_back(i);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) toDevice = toDevice * (*it)->matrix;
        Matrix inverse;
        // A clip scaled to zero has no inverse; the answer is then 0.
        if (!toDevice.Invert(inverse)) return Value::Number(0);
        Point p = inverse.Apply(Point{stage.lastMouseX, stage.lastMouseY});
        return Value::Number(std::round((index == kXMouse ? p.x : p.y) / kTwipsPerPixel));
    }
    default: return Value::Undefined();
    }
}

// The reverse of GetProp's conversions. A number that is NaN or infinite leaves the matrix and
// alpha untouched, as it would otherwise spoil every later calculation with them. Properties
// without a case, such as _currentframe or _url, ignore the write.
void Avm1Machine::SetProp(Instance& inst, int index, const Value& value) {
    const int version = stage.movie->version;
    double v = value.ToNumber(version);
    Matrix& m = inst.matrix;
    auto finite = [&] { return std::isfinite(v); };
    switch (index) {
    case kX:
        if (finite()) m.tx = v * kTwipsPerPixel;
        break;
    case kY:
        if (finite()) m.ty = v * kTwipsPerPixel;
        break;
    case kXScale: {
        double current = Scale(m.a, m.b);
        if (!finite()) break;
        // An axis of length zero has no direction to stretch and would mean dividing by zero, so
        // the scale is set along the plain x axis. Otherwise both parts are multiplied alike,
        // which keeps the rotation: from a = 2, setting 50 multiplies by 0.25 and gives 0.5.
        if (current == 0) {
            m.a = v / 100;
        } else {
            m.a *= v / 100 / current;
            m.b *= v / 100 / current;
        }
        break;
    }
    case kYScale: {
        double current = Scale(m.c, m.d);
        if (!finite()) break;
        if (current == 0) {
            m.d = v / 100;
        } else {
            m.c *= v / 100 / current;
            m.d *= v / 100 / current;
        }
        break;
    }
    case kAlpha:
        if (finite()) inst.colorTransform.mul[3] = v / 100;
        break;
    case kVisible: inst.visible = value.ToBool(version); break;
    case kWidth:
    case kHeight: {
        if (inst.field) {
            // A text field's box changes size; its text is laid out again in it, unscaled.
            if (!finite() || v < 0) break;
            Bounds& box = inst.field->def.bounds;
            double scale = index == kWidth ? Scale(m.a, m.b) : Scale(m.c, m.d);
            if (scale <= 0) break;
            (index == kWidth ? box.xMax : box.yMax) = (index == kWidth ? box.xMin : box.yMin) + v * kTwipsPerPixel / scale;
            break;
        }
        Bounds b = stage.InstanceBounds(inst);
        if (!finite() || b.Empty() || v < 0) break;
        double size = index == kWidth ? b.xMax - b.xMin : b.yMax - b.yMin;
        if (size <= 0) break;
        // The size is changed by scaling the matrix by wanted over current: 50 pixels set to 100
        // gives a factor of 2. That is why an empty or zero size was turned away above.
        double factor = v * kTwipsPerPixel / size;
        if (index == kWidth) {
            m.a *= factor;
            m.b *= factor;
        } else {
            m.c *= factor;
            m.d *= factor;
        }
        break;
    }
    case kRotation: {
        if (!finite()) break;
        // Both scales are read before any cell is written, because the new cells are built from
        // them. The angle replaces the old one and is not added to it.
        double sx = Scale(m.a, m.b), sy = Scale(m.c, m.d), r = v * std::numbers::pi / 180;
        m.a = sx * std::cos(r);
        m.b = sx * std::sin(r);
        m.c = -sy * std::sin(r);
        m.d = sy * std::cos(r);
        break;
    }
    case kName:
        inst.name = value.ToString(version);
        RefreshClipPaths(inst);
        break;
    case kFocusRect: {
        const bool unset = value.type == Value::kNull || value.type == Value::kUndefined;
        if (version < 6 || !inst.parent) {
            // The movie's: null and undefined leave it; an object turns it off; a number is on unless 0 (NaN is on).
            if (unset) break;
            stage.focusRect = value.IsObject() ? false : !(v == 0);
            break;
        }
        if (unset)
            inst.focusRect.reset();
        else
            inst.focusRect = value.ToBool(version);
        break;
    }
    default: break;
    }
}

// The token may belong to a loader that has been dropped, and then nothing is told. The error text
// is passed only when there is one, so the number of arguments varies with the notice.
void Avm1Machine::TellLoader(std::uint64_t loader, const LoadNotice& notice) {
    auto it = loaders.find(loader);
    if (it == loaders.end()) return;
    // Told through the loader's own broadcastMessage (which a script may replace): the event's name, then its arguments.
    std::vector<Value> args{Value::String(notice.event), notice.target ? ClipValue(*notice.target) : Value::Undefined()};
    for (double n : notice.numbers) args.push_back(Value::Number(n));
    if (!notice.error.empty()) args.push_back(Value::String(notice.error));
    BeginScript();
    CallMember(Value::Of(it->second), "broadcastMessage", args, 0);
    BeginScript();
}

// Token 0 goes to the stage when no loader object waits for the load. Otherwise the object is kept
// under a fresh token, by which TellLoader finds it later. If the stage refuses the load, the
// entry is removed again so that it does not hold the object.
void Avm1Machine::QueueMovieLoad(const std::string& url, Instance* target, int level, Value loader) {
    std::uint64_t token = 0;
    if (loader.IsObject()) {
        token = nextLoader++;
        loaders[token] = loader.object;
    }
    if (!stage.QueueMovieLoad(url, target, level, token)) loaders.erase(token);
}

void Avm1Machine::GotoIn(Instance& inst, const Value& frame, bool play, int sceneBias) {
    if (!inst.timeline) return;
    Instance* target = &inst;
    int index = -1;
    // Anything but a number names a label by its text: undefined and false find frames labelled so.
    if (frame.type != Value::kNumber) {
        std::string text = frame.type == Value::kString ? frame.text : Text(frame);
        std::size_t colon = text.rfind(':');
        if (colon != std::string::npos) {
            target = stage.ResolveTarget(&inst, text.substr(0, colon));
            text = text.substr(colon + 1);
            if (!target || !target->timeline) return;
        }
        // A label wins over a number in text. Only when "4" is no label is it read as frame 4,
        // index 3.
        if (auto label = target->timeline->FindLabel(text)) {
            index = static_cast<int>(*label);
        } else {
            double n = Value::String(text).ToNumber(stage.movie->version);
            if (!std::isfinite(n)) return;
            index = static_cast<int>(Clamped(n, 0, 1000000)) - 1;
        }
        // The bias is added only to an index that is already valid; text such as "0" gives -1 and
        // must not be lifted onto a real frame.
        if (index >= 0) index += sceneBias;
    } else {
        // A frame number wraps as a 32-bit integer (so does the index one below it); one with a fraction names no frame.
        double n = frame.ToNumber(stage.movie->version);
        if (!std::isfinite(n) || n != std::trunc(n)) return;
        // The subtraction is done unsigned because it may wrap, which is undefined for signed
        // integers. 4294967297 becomes 1 and so index 0; 0 becomes -1 and is ignored; -2147483648
        // wraps to 2147483647, is capped below, and ends on the last frame.
        const std::int32_t wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(ToInt32(n)) - 1u);
        if (wrapped < 0) return;
        index = static_cast<int>(std::min<std::int32_t>(wrapped, 1000000));
    }
    if (index < 0) return;
    // A frame past the last shows the last, without running its scripts.
    const int total = static_cast<int>(target->timeline->frames.size());
    // In a clip of 10 frames, index 14 enters frame index 9 with scripts off, while index 9 itself
    // enters with them on.
    stage.EnterFrame(*target, std::min(index, total - 1), index < total);
    target->playing = play;
}

// The clip's own variable decides alone: one that holds something other than a function hides a
// class method of that name. The prototype walk stops at clipProto, so the built-in clip methods
// do not count as handlers, and after 256 steps in case the chain is a ring.
bool Avm1Machine::HasClipHandler(const Instance& inst, const char* name) const {
    auto isFunction = [](const Value& v) { return v.IsObject() && v.object->kind == Object::kFunction; };
    if (auto it = Vars(inst).find(name); it != Vars(inst).end()) return isFunction(it->second);
    // A class's method (the clip's prototype is not MovieClip's own).
    int guard = 0;
    for (const Object* p = ScriptOf(inst).object ? ScriptOf(inst).object->proto : nullptr; p && p != clipProto && guard < 256; p = p->proto, ++guard)
        if (auto it = p->properties.find(name); it != p->properties.end()) return isFunction(it->second);
    return false;
}

}  // namespace vorlane::swf
