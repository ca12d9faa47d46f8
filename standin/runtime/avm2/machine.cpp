/*
 * Runs loaded ABC code for a stage: it reads blocks, builds their script globals and classes, and
 * carries the object model, conversions and calls that method bodies need. RunFrameBlocks feeds
 * RunBlock as the root enters frames and then builds the document class, whose per-frame code
 * RunFrameScript runs. A name goes through FindProperty to a holder object and through FindBinding
 * to a Binding, which Slot or Invoke turns into a value. Thrown carries a script error and Ended a
 * spent budget; the entry points catch both, then zero depth and stackBase. Objects belong to heap
 * and link by raw pointers, so Collect must run between scripts.
 */
#include "runtime/avm2/machine.h"
#include "runtime/avm2/lib_language.h"

#include "runtime/avm2/e4x.h"
#include "runtime/avm2/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vorlane::swf::avm2 {

namespace {
// ABC opcodes each do less than an ActionScript 1/2 action (a push, a local, a jump), so a run may take
// this many of them for each step the stage allows an ActionScript 1/2 run.
constexpr std::size_t kOpcodesPerStep = 16;

// Accepts the canonical decimal form alone, so that "7" is an element while "07" and "+7" stay
// ordinary property names. Ten characters at most keep v far from overflowing 64 bits. out is
// written on success only.
bool IsIndex(const std::string& s, std::uint32_t& out) {
    if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // The largest index is 4294967294, which lets a caller compute index + 1 in 32 bits without
    // wrapping to 0.
    if (v >= 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}
}  // namespace

// A Vector's elements live in elements like an Array's; its class tells them apart.
bool IsVectorObject(const Object* o) { return o->klass && o->klass->name == "__AS3__.vec::Vector"; }

// A name that reads as a number ("3", "-1", "1.5"): a Vector's index, in range or not.
bool IsNumberName(const std::string& s) {
    // strtod does the reading, so forms such as "1e3" count as numbers too. It would also skip
    // leading blanks and accept "inf" or "nan"; the tests on the first character and on isfinite
    // turn those away, and comparing end with the full size refuses trailing text such as "3px".
    if (s.empty() || s.size() > 32) return false;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(d) && !std::isspace(static_cast<unsigned char>(s[0]));
}

// The table is keyed by local name, and each name holds a list with one entry per namespace. The
// first entry whose namespace is among the name's candidates wins, so order of declaration settles
// a tie. The pointer leads into that list and can dangle once Add appends another entry under the
// same name.
Binding* Traits::Find(const Name& name) {
    auto it = byName.find(name.name);
    if (it == byName.end()) return nullptr;
    for (auto& [ns, b] : it->second)
        if (name.Matches(ns)) return &b;
    return nullptr;
}

// Find-or-create: a second Add with an equal namespace hands back the existing binding. That is
// how a getter and a setter come to share one entry, and how a subclass's trait replaces the one
// copied from its base.
Binding& Traits::Add(const std::string& name, const Ns& ns) {
    auto& list = byName[name];
    for (auto& [n, b] : list)
        if (n == ns) return b;
    list.emplace_back(ns, Binding{});
    return list.back().second;
}

// dynamic keeps insertion order and dynamicIndex maps each name to its position there; both must
// change together. Overwriting a name leaves its position as it was.
void Object::SetDynamic(const std::string& name, Value v) {
    auto it = dynamicIndex.find(name);
    if (it != dynamicIndex.end()) {
        dynamic[it->second].second = std::move(v);
        return;
    }
    dynamicIndex.emplace(name, dynamic.size());
    dynamic.emplace_back(name, std::move(v));
}

bool Object::DeleteDynamic(const std::string& name) {
    auto it = dynamicIndex.find(name);
    if (it == dynamicIndex.end()) return false;
    dynamic.erase(dynamic.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing shifts each later entry down by one, so the positions are rebuilt from scratch. With
    // a, b, c at 0, 1, 2, deleting b leaves c at 1. The cost grows with the number of properties.
    dynamicIndex.clear();
    for (std::size_t i = 0; i < dynamic.size(); ++i) dynamicIndex[dynamic[i].first] = i;
    return true;
}

// Walks the superclass chain and, at each class on it, the interfaces listed there, recursing
// because an interface can itself extend others. A class counts as a subclass of itself.
bool Klass::IsSubclassOf(const Klass* other) const {
    for (const Klass* k = this; k; k = k->super) {
        if (k == other) return true;
        for (const Klass* i : k->interfaces)
            if (i == other || i->IsSubclassOf(other)) return true;
    }
    return false;
}

Machine::Machine(Stage& s) : stage(s) { Reset(); }
Machine::~Machine() = default;

// Drops the objects, classes and blocks together because they point at one another by raw pointer.
// The library is installed after the fields are cleared, and the sweep baseline is taken last so
// that the library's own objects count as the starting size. frameScriptRun begins at -1, which no
// frame number equals, so a script on frame 0 can run.
void Machine::Reset() {
    heap.clear();
    klasses.clear();
    ownTraits.clear();
    blocks.clear();
    builtins.clear();
    root = nullptr;
    framesRun = 0;
    documentBuilt = false;
    frameScripts.clear();
    documentObject = nullptr;
    frameScriptRun = -1;
    depth = 0;
    stackBase = 0;
    stepsThisRun = 0;
    InstallLibrary(*this);
    heapAfterSweep = heap.size();
}

// The first instance reported becomes the root and stays so until Reset; later ones leave it
// unchanged.
void Machine::InstanceCreated(Instance& inst) {
    if (!root) root = &inst;
}


// Opens a new step budget, which the runs of one tick share. The heap is swept once it has more
// than doubled, plus 1024, since the last sweep: with 5000 survivors, collection starts above
// 11024 objects. The slack keeps a small heap from being swept over and over.
void Machine::EndOfTick() {
    stepsThisRun = 0;
    if (heap.size() > heapAfterSweep * 2 + 1024) Collect();
}

// framesRun counts the frames whose blocks have been run. root->frame is zero-based, hence the +
// 1: a jump from frame 0 to frame 4 makes entered 5 and runs frames 1 to 4 in order. A jump
// backwards runs nothing, so no frame's blocks run twice.
void Machine::RunFrameBlocks() {
    const MovieDef* movie = stage.Movie();
    if (!movie || !root) return;
    const int entered = std::min<int>(root->frame + 1, static_cast<int>(movie->timeline.frames.size()));
    while (framesRun < entered) {
        // The counter moves before the blocks run, so a frame whose code fails is not tried again.
        const Frame& frame = movie->timeline.frames[static_cast<std::size_t>(framesRun++)];
        for (auto& block : frame.abc) RunBlock(*block);
        // This loop follows the blocks because the class named here may be defined by one of them.
        // Id 0 marks the document class, and the first such entry is the one built.
        for (auto& [id, name] : frame.symbolClasses)
            if (id == 0 && !documentBuilt) BuildDocumentClass(name);
    }
}

// Runs the script registered for the root's current frame, once per arrival: while the root stays
// on the frame, later calls return at once.
void Machine::RunFrameScript() {
    if (!documentObject || !root || root->frame == frameScriptRun) return;
    // Recorded before the lookup and the call, so a frame without a script, or with one that
    // throws, is also done with until the root moves to another frame.
    frameScriptRun = root->frame;
    auto owner = frameScripts.find(documentObject);
    if (owner == frameScripts.end()) return;
    auto script = owner->second.find(root->frame);
    if (script == owner->second.end()) return;
    try {
        std::vector<Value> args;
        Call(script->second, Value::Of(documentObject), args);
    } catch (Thrown& t) {
        ReportUncaught(t.value);
    } catch (Ended&) {
        // A budget ran out: the script ends there.
    }
    // Each entry point ends this way. With stackBase at 0, the next outermost Invoke takes its own
    // stack address as the base, which may differ from this one's.
    depth = 0;
    stackBase = 0;
}

// Makes the pair of objects each class needs. The class object gets a trait table of its own for
// the statics, while the prototype links to the base's prototype, or ends the chain when there is
// no base. NewObject copies k->prototype into instances, so this must come before the first
// instance of k is made.
Object* Machine::MakeClassObjects(Klass* k, Klass* base) {
    Object* classObject = NewObject(Object::kClass, classClass);
    classObject->classOf = k;
    ownTraits.push_back(std::make_unique<Traits>());
    classObject->traits = ownTraits.back().get();
    k->classObject = classObject;
    Object* proto = NewObject(Object::kPlain, nullptr);
    proto->proto = base ? base->prototype : nullptr;
    proto->SetDynamic("constructor", Value::Of(classObject));
    k->prototype = proto;
    return classObject;
}

void Machine::ReportUncaught(const Value& error) {
    // Its text through its own toString; one that throws in turn reads as a plain error.
    std::string text;
    try {
        text = ToString(error);
    } catch (...) {
        text = "Error";
    }
    if (stage.host) stage.host->Warning(text);
}

void Machine::Trace(const std::string& text) {
    // NUL characters do not reach the log, as in the reference's.
    if (!stage.host) return;
    if (text.find('\0') == std::string::npos) return stage.host->Trace(text);
    std::string shown = text;
    shown.erase(std::remove(shown.begin(), shown.end(), '\0'), shown.end());
    stage.host->Trace(shown);
}

// Adds to a total that EndOfTick clears, not to one per method. With maxStepsPerRun at 1000, the
// run ends at the 16001st opcode. Ended is a different type from Thrown, so the entry points stop
// the script without reporting an error.
void Machine::Step(std::size_t n) {
    stepsThisRun += n;
    if (stepsThisRun > stage.limits.maxStepsPerRun * kOpcodesPerStep) throw Ended{"steps"};
}

// Measures bytes of the stored text, and ends the run rather than raising a script error.
void Machine::CheckString(const std::string& s) {
    if (s.size() > stage.limits.maxStringLength) throw Ended{"string length"};
}

// Loads one block and makes a global object for each of its scripts before running any of them, so
// that code in one script can find names declared in another. The result says only that the block
// could be read: it is true even when the code inside threw.
bool Machine::RunBlock(const AbcBlock& block) {
    auto loaded = std::make_unique<LoadedAbc>();
    // A damaged block is refused whole and silently, as the reference refuses one before any of it runs.
    if (!ReadAbc(block.bytes, loaded->file)) return false;
    LoadedAbc& abc = *loaded;
    abc.namespaces.resize(abc.file.namespaces.size());
    // Entry 0 is left at its default. Each namespace of kind 0x05 receives a number no other has,
    // so two private namespaces with the same uri, in one block or in two, do not match each
    // other.
    for (std::size_t i = 1; i < abc.file.namespaces.size(); ++i) {
        auto& src = abc.file.namespaces[i];
        abc.namespaces[i].kind = src.kind;
        abc.namespaces[i].uri = abc.file.strings[src.name];
        if (src.kind == 0x05) abc.namespaces[i].privateId = nextPrivateId++;
    }
    abc.classes.assign(abc.file.classes.size(), nullptr);
    abc.scriptState.assign(abc.file.scripts.size(), 0);
    // Registered before any script runs because FindProperty looks through blocks. Moving the
    // unique_ptr leaves the LoadedAbc where it is, so the reference abc stays good.
    blocks.push_back(std::move(loaded));
    try {
        for (std::size_t i = 0; i < abc.file.scripts.size(); ++i) {
            Object* g = NewObject(Object::kGlobal, nullptr);
            g->proto = objectClass->prototype;
            ownTraits.push_back(std::make_unique<Traits>());
            g->traits = ownTraits.back().get();
            abc.scriptGlobals.push_back(g);
            for (auto& t : abc.file.scripts[i].traits) {
                const auto& mn = abc.file.multinames[t.name];
                Binding& b = g->traits->Add(abc.file.strings[mn.name], abc.namespaces[mn.ns]);
                // The scope of a script's own functions is just its global, which Call uses as
                // this when none is given.
                b.scope = std::make_shared<const std::vector<Scope>>(std::vector<Scope>{{g, false}});
                if (t.kind == AbcTrait::kMethod || t.kind == AbcTrait::kGetter || t.kind == AbcTrait::kSetter) {
                    MethodRef ref{&abc, t.index, nullptr};
                    if (t.kind == AbcTrait::kMethod) {
                        b.kind = Binding::kMethod;
                        b.method = ref;
                    } else {
                        b.kind = Binding::kAccessor;
                        (t.kind == AbcTrait::kGetter ? b.getter : b.setter) = ref;
                    }
                    continue;
                }
                // A trait that names a slot gets that number; the others take the next one at the
                // end. Slot 0 is kept unused: in an empty table the first unnumbered trait gets 1,
                // the next gets 2, and after an explicit 5 the next gets 6.
                std::uint32_t id = t.slotId ? t.slotId : static_cast<std::uint32_t>(std::max<std::size_t>(g->slots.size(), 1));
                if (id >= g->slots.size()) g->slots.resize(id + 1);
                b.kind = Binding::kSlot;
                b.slot = id;
                b.isConst = t.kind == AbcTrait::kConst;
                if (t.kind == AbcTrait::kFunction) {
                    g->slots[id] = Value::Of(NewFunction({&abc, t.index, nullptr}, b.scope));
                } else if (t.kind == AbcTrait::kSlot || t.kind == AbcTrait::kConst) {
                    // Traits of the remaining kinds, classes among them, leave the slot undefined
                    // until code fills it. ResolveType treats a name in that state as no type at
                    // all.
                    g->slots[id] = t.valueIndex ? DefaultValue(abc, t.valueKind, t.valueIndex) : TypeDefault(abc, t.typeName);
                }
            }
        }
        // The last script is the block's entry, unless the block asks to be initialised lazily: then each
        // script runs when a name it defines is first looked up (the document class's, for one).
        if (!abc.file.scripts.empty() && !(block.flags & 1))
            InitScript(abc, static_cast<std::uint32_t>(abc.file.scripts.size() - 1));
    } catch (Thrown& t) {
        ReportUncaught(t.value);
    } catch (Ended&) {
        // A budget ran out: the script ends there, as a script that runs too long does.
    }
    depth = 0;
    stackBase = 0;
    return true;
}

// Finds the named class, checks that it descends from Sprite and constructs it on the root. The
// flag is set first, so the attempt is made once even if it fails. A name that resolves to no
// class is passed over without a warning, while a class of the wrong base is reported like any
// uncaught error.
void Machine::BuildDocumentClass(const std::string& name) {
    documentBuilt = true;
    try {
        Klass* k = FindClass(name);
        if (!k) return;
        Klass* sprite = FindClass("flash.display.Sprite");
        if (!sprite || !k->IsSubclassOf(sprite)) {
            ThrowError("TypeError", 2023, "Class " + k->name + "$ must inherit from Sprite to link to the root.");
        }
        documentObject = ConstructDocument(*this, k, *root);
    } catch (Thrown& t) {
        ReportUncaught(t.value);
    } catch (Ended&) {
        // A budget ran out: the script ends there, as a script that runs too long does.
    }
    depth = 0;
    stackBase = 0;
}

// Splits at the last "::" if there is one, otherwise at the last dot: "flash.display.Sprite" gives
// the package "flash.display" and the name "Sprite", and "Main" gives an empty package. The search
// starts at the loaded blocks, so it can initialise a script as a side effect.
Klass* Machine::FindClass(const std::string& qualified) {
    std::string pkg, name = qualified;
    auto dot = qualified.rfind('.');
    auto colon = qualified.rfind("::");
    if (colon != std::string::npos) {
        pkg = qualified.substr(0, colon);
        name = qualified.substr(colon + 2);
    } else if (dot != std::string::npos) {
        pkg = qualified.substr(0, dot);
        name = qualified.substr(dot + 1);
    }
    Name n;
    n.name = name;
    n.nss.push_back(Ns{0x16, pkg, 0});
    Object* holder = FindProperty(n, {}, nullptr, false);
    if (!holder) return nullptr;
    Value v = GetProperty(Value::Of(holder), n);
    // The name may belong to something other than a class, so the value's classOf decides.
    return v.kind == Value::kObject && v.o->classOf ? v.o->classOf : nullptr;
}

// Each script object is created here and owned by heap; the pointer stays good until a collection
// finds the object unreachable. Nothing is collected at this point, even at the limit, because a
// running method's values are not known to Collect.
Object* Machine::NewObject(Object::Kind kind, Klass* klass) {
    if (heap.size() >= stage.limits.maxObjects) throw Ended{"objects"};
    heap.push_back(std::make_unique<Object>());
    Object* o = heap.back().get();
    o->kind = kind;
    o->klass = klass;
    if (klass) {
        o->proto = klass->prototype;
        // A copy of the class's initial values, so traits added to a class after this would have
        // no slot in objects already made.
        o->slots = klass->slotDefaults;
    }
    return o;
}

Object* Machine::NewArray(std::vector<Value> elements) {
    if (elements.size() > stage.limits.maxArrayLength) throw Ended{"array length"};
    Object* a = NewObject(Object::kArray, arrayClass);
    a->elements = std::move(elements);
    return a;
}

// The function and its prototype refer to each other, a cycle the mark and sweep can free where
// reference counts could not. A function costs two objects of the limit, or one when it has no ABC
// method.
Object* Machine::NewFunction(MethodRef method, ScopeChain scope) {
    Object* f = NewObject(Object::kFunction, functionClass);
    f->method = method;
    f->scope = std::move(scope);
    // A function made by code has a prototype of its own for what it constructs.
    if (method.abc) {
        Object* proto = NewObject(Object::kPlain, objectClass);
        proto->SetDynamic("constructor", Value::Of(f));
        f->SetDynamic("prototype", Value::Of(proto));
    }
    return f;
}

// No prototype property is set, and Construct relies on that to refuse natives with new.
Object* Machine::NewNative(NativeFn fn) {
    Object* f = NewObject(Object::kFunction, functionClass);
    f->method.native = fn;
    return f;
}

// An unknown class name falls back to errorClass, so an error value results in either case. With
// id 1009 the message begins "Error #1009: ". The buffer holds the longest int with room to spare.
Value Machine::NewError(const char* className, int id, const std::string& message) {
    Klass* k = nullptr;
    auto it = builtins.find(className);
    k = it != builtins.end() ? it->second : errorClass;
    Object* e = NewObject(Object::kPlain, k);
    char head[32];
    std::snprintf(head, sizeof head, "Error #%d: ", id);
    e->SetDynamic("message", Value::String(head + message));
    e->SetDynamic("errorID", Value::Number(id));
    return Value::Of(e);
}

void Machine::ThrowError(const char* className, int id, const std::string& message) {
    throw Thrown{NewError(className, id, message)};
}

// Wraps modulo 2 to the 32nd and reads the result as signed. 3000000000 becomes -1294967296; for
// -1, fmod gives -1, the addition makes 4294967295, and the last cast brings back -1. NaN and the
// infinities give 0. The range must be reduced first because casting an out-of-range double to an
// integer is undefined in C++.
std::int32_t Machine::ToInt32(double v) {
    if (!std::isfinite(v)) return 0;
    double m = std::fmod(std::trunc(v), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}

std::string Machine::NumberToString(double d, int radix) {
    if (std::isnan(d)) return "NaN";
    // This test catches -0 as well, so it prints without a sign.
    if (d == 0) return "0";
    if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
    if (radix != 10) {
        std::string out;
        bool neg = d < 0;
        // Other bases print the whole part only: -255.9 in base 16 is cut to 255, which yields f
        // and f from the low end and, after the reversal, "-ff". The radix must lie from 2 to 36,
        // the span of the digit table. The largest double needs 1024 binary digits, so the cap of
        // 1100 cuts no such number short.
        double v = std::trunc(std::fabs(d));
        if (v == 0) return "0";
        while (v >= 1 && out.size() < 1100) {
            int digit = static_cast<int>(std::fmod(v, radix));
            out.push_back("0123456789abcdefghijklmnopqrstuvwxyz"[digit]);
            v = std::floor(v / radix);
        }
        if (neg) out.push_back('-');
        std::reverse(out.begin(), out.end());
        return out;
    }
    // The shortest digits that read back as the same number, placed as the language's rules say.
    char buf[40];
    int precision = 1;
    // Tries one significant digit, then two, and stops at the first text that reads back exactly.
    // 0.1 stops at once with "1e-01", and 17 digits are enough for any double, so buf holds an
    // exact form when the loop ends.
    for (; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    std::string text = buf;
    bool neg = text[0] == '-';
    if (neg) text.erase(0, 1);
    auto e = text.find('e');
    int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits.push_back(text[i]);
    // Past the plain form's range the reference keeps 15 significant digits, cut, not rounded
    // (Number.MAX_VALUE prints as 1.79769313486231e+308); small numbers keep them all.
    if (exponent + 1 > 21 && digits.size() > 15) digits.resize(15);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // k is the number of digits and n the place of the decimal point counted from the first digit.
    // 1234.5 has digits 12345 and n = 4, giving "1234.5"; 0.000001 has n = -5, giving five zeros
    // after the point and then the 1.
    const int k = static_cast<int>(digits.size()), n = exponent + 1;
    std::string out;
    if (k <= n && n <= 21) {
        out = digits + std::string(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        // Exponent form starts at n = 22 on the large side and n = -6 on the small: 1e20 prints in
        // full, 1e21 as "1e+21" and 1e-7 as "1e-7".
        out = digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        out += (n - 1 >= 0 ? "e+" : "e-") + std::to_string(std::abs(n - 1));
    }
    return neg ? "-" + out : out;
}

// Asks the object's own methods for a primitive, valueOf first unless text is preferred. The
// result is never an object, which is what lets ToString, ToNumber and LooseEquals recurse on it
// without looping. Calling it can run script and therefore throw.
Value Machine::ToPrimitive(const Value& v, bool preferString) {
    if (v.kind != Value::kObject) return v;
    Object* o = v.o;
    if (o->kind == Object::kBoxed) return o->primitive;
    if (IsXmlValue(v)) return Value::String(XmlToString(*this, o));
    // A Date with no hint is read as text.
    if (o->klass && o->klass->shortName == "Date" && o->klass->native == Native::kObject) preferString = true;
    const char* order[2] = {"valueOf", "toString"};
    if (preferString) std::swap(order[0], order[1]);
    for (const char* name : order) {
        Name n = PublicName(name);
        Value fn = GetProperty(v, n);
        // A property that is missing or not a function is skipped, and one that returns an object
        // is ignored in favour of the next. The error comes when both have failed.
        if (fn.kind == Value::kObject && fn.o->kind == Object::kFunction) {
            std::vector<Value> args;
            Value r = Call(fn, v, args);
            if (r.kind != Value::kObject) return r;
        }
    }
    ThrowError("TypeError", 1050, "Cannot convert " + ClassNameOf(v) + " to primitive.");
}

std::string Machine::ToString(const Value& v) {
    switch (v.kind) {
    case Value::kUndefined: return "undefined";
    case Value::kNull: return "null";
    case Value::kBool: return v.b ? "true" : "false";
    case Value::kNumber: return NumberToString(v.n);
    case Value::kString: return v.s;
    case Value::kObject: return ToString(ToPrimitive(v, true));
    }
    return "";
}

double Machine::ToNumber(const Value& v) {
    switch (v.kind) {
    case Value::kUndefined: return std::numeric_limits<double>::quiet_NaN();
    case Value::kNull: return 0;
    case Value::kBool: return v.b ? 1 : 0;
    case Value::kNumber: return v.n;
    case Value::kString: {
        const std::string& s = v.s;
        std::size_t a = 0, b = s.size();
        auto space = [](unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); };
        while (a < b && space(static_cast<unsigned char>(s[a]))) ++a;
        while (b > a && space(static_cast<unsigned char>(s[b - 1]))) --b;
        // Text that is empty or all white space is 0, not NaN.
        if (a == b) return 0;
        std::string t = s.substr(a, b - a);
        // Hexadecimal, which may be negative ("-0x1F").
        const std::size_t hex = t[0] == '-' ? 1 : 0;
        // At least one digit must follow the prefix, so "0x" alone falls through and becomes NaN.
        // "-0x1F" is read as 1 * 16 + 15 = 31 and then negated. A leading plus is not taken here,
        // which makes "+0x1F" NaN.
        if (t.size() > hex + 2 && t[hex] == '0' && (t[hex + 1] == 'x' || t[hex + 1] == 'X')) {
            double r = 0;
            for (std::size_t i = hex + 2; i < t.size(); ++i) {
                int d = std::isdigit(static_cast<unsigned char>(t[i])) ? t[i] - '0'
                        : (t[i] >= 'a' && t[i] <= 'f') ? t[i] - 'a' + 10
                        : (t[i] >= 'A' && t[i] <= 'F') ? t[i] - 'A' + 10 : -1;
                if (d < 0) return std::numeric_limits<double>::quiet_NaN();
                r = r * 16 + d;
            }
            return hex ? -r : r;
        }
        std::string body = t;
        if (!body.empty() && (body[0] == '+' || body[0] == '-')) body = body.substr(1);
        if (body == "Infinity") return t[0] == '-' ? -INFINITY : INFINITY;
        // strtod alone would accept words such as "nan" and "inf" in any case, so the characters
        // are screened first. The exact spelling "Infinity" has already been handled above.
        for (char c : body)
            if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
                return std::numeric_limits<double>::quiet_NaN();
        char* end = nullptr;
        double r = std::strtod(t.c_str(), &end);
        // Characters that pass the screen can still be out of place: in "1-2" strtod stops after
        // the 1, and the unread rest makes it NaN.
        if (end != t.c_str() + t.size()) return std::numeric_limits<double>::quiet_NaN();
        return r;
    }
    case Value::kObject: return ToNumber(ToPrimitive(v));
    }
    return 0;
}

// Works without calling script, unlike the other conversions. Each object is true, even one that
// boxes false or 0, and so is the string "0"; among strings only the empty one is false.
bool Machine::ToBoolean(const Value& v) const {
    switch (v.kind) {
    case Value::kUndefined:
    case Value::kNull: return false;
    case Value::kBool: return v.b;
    case Value::kNumber: return !(std::isnan(v.n) || v.n == 0);
    case Value::kString: return !v.s.empty();
    case Value::kObject: return true;
    }
    return false;
}

// An object passes through unchanged, while a primitive gets a new box on each call, so a change
// made to that box is not seen by the original value. Null and undefined throw with different
// error numbers.
Object* Machine::ToObject(const Value& v) {
    if (v.kind == Value::kObject) return v.o;
    if (v.kind == Value::kNull) ThrowError("TypeError", 1009, "Cannot access a property or method of a null object reference.");
    if (v.kind == Value::kUndefined) ThrowError("TypeError", 1010, "A term is undefined and has no properties.");
    Klass* k = ClassOf(v);
    Object* o = NewObject(Object::kBoxed, k);
    o->primitive = v;
    return o;
}

// Numbers carry no type of their own, so the class is judged from the value: 3 is int, 3.5,
// 3000000000 and -0 are Number, and uint is never given. Null and undefined have no class and
// return nullptr, which the caller must test.
Klass* Machine::ClassOf(const Value& v) {
    switch (v.kind) {
    case Value::kBool: return booleanClass;
    case Value::kNumber: {
        if (v.n == std::trunc(v.n) && std::fabs(v.n) <= 2147483647.0 && !(v.n == 0 && std::signbit(v.n))) return intClass;
        return numberClass;
    }
    case Value::kString: return stringClass;
    case Value::kObject: return v.o->klass ? v.o->klass : objectClass;
    default: return nullptr;
    }
}

// A box answers as the primitive inside it, and null answers as an object.
std::string Machine::TypeOf(const Value& v) {
    switch (v.kind) {
    case Value::kUndefined: return "undefined";
    case Value::kNull: return "object";
    case Value::kBool: return "boolean";
    case Value::kNumber: return "number";
    case Value::kString: return "string";
    case Value::kObject:
        if (v.o->kind == Object::kFunction) return "function";
        if (v.o->kind == Object::kBoxed) return TypeOf(v.o->primitive);
        if (IsXmlValue(v)) return "xml";
        return "object";
    }
    return "object";
}

// Builds the class names that error messages show. A class object is named after the class with
// "$" appended, which tells the class itself from one of its instances.
std::string Machine::ClassNameOf(const Value& v) {
    if (v.kind == Value::kNull) return "null";
    if (v.kind == Value::kUndefined) return "void";
    if (v.kind == Value::kNumber) return v.n == std::trunc(v.n) && std::fabs(v.n) < 2147483648.0 ? "int" : "Number";
    if (v.kind == Value::kObject && v.o->classOf) return v.o->classOf->name + "$";
    if (v.kind == Value::kObject && v.o->kind == Object::kFunction) return "Function";
    Klass* k = ClassOf(v);
    return k ? k->name : "Object";
}

bool Machine::StrictEquals(const Value& a, const Value& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case Value::kUndefined:
    case Value::kNull: return true;
    case Value::kBool: return a.b == b.b;
    case Value::kNumber: return a.n == b.n;
    case Value::kString: return a.s == b.s;
    case Value::kObject:
        // Two namespace objects are equal when their uris are, since DefaultValue makes a new
        // object for the same namespace each time.
        if (a.o->kind == Object::kNamespace && b.o->kind == Object::kNamespace) return a.o->primitive.s == b.o->primitive.s;
        // Reading a method makes a new closure each time (see ReadBinding), so two reads of o.f
        // are two objects. They compare equal when they share the method and the object they are
        // bound to.
        if (a.o->kind == Object::kFunction && b.o->kind == Object::kFunction && a.o->bound && b.o->bound)
            return a.o->method.abc == b.o->method.abc && a.o->method.index == b.o->method.index &&
                   a.o->method.native == b.o->method.native && StrictEquals(a.o->boundThis, b.o->boundThis);
        return a.o == b.o;
    }
    return false;
}

// Applies the conversions in steps, each bringing the two kinds closer before trying again. true
// == "1" becomes 1 == "1" and then 1 == 1. Null and undefined equal each other and no other
// primitive, so null == 0 is false. XML is asked first because it has rules of its own even when
// both sides are objects.
bool Machine::LooseEquals(const Value& a, const Value& b) {
    if (bool r; (a.kind == Value::kObject || b.kind == Value::kObject) && XmlTryLooseEquals(*this, a, b, r)) return r;
    if (a.kind == b.kind) return StrictEquals(a, b);
    if (a.IsNullish() && b.IsNullish()) return true;
    if (a.IsNullish() || b.IsNullish()) return false;
    if (a.kind == Value::kNumber && b.kind == Value::kString) return a.n == ToNumber(b);
    if (a.kind == Value::kString && b.kind == Value::kNumber) return ToNumber(a) == b.n;
    if (a.kind == Value::kBool) return LooseEquals(Value::Number(a.b ? 1 : 0), b);
    if (b.kind == Value::kBool) return LooseEquals(a, Value::Number(b.b ? 1 : 0));
    if (a.kind == Value::kObject && b.kind != Value::kObject) return LooseEquals(ToPrimitive(a), b);
    if (b.kind == Value::kObject && a.kind != Value::kObject) return LooseEquals(a, ToPrimitive(b));
    return false;
}

// Returns 1 for less, 0 for not less and -1 when either side is NaN. The third answer matters to a
// caller that derives >= by negating <, which would otherwise come out true for NaN. Two strings
// compare byte by byte, so "10" is less than "9", while "10" against the number 9 gives 0.
int Machine::LessThan(const Value& a, const Value& b) {
    Value pa = ToPrimitive(a), pb = ToPrimitive(b);
    if (pa.kind == Value::kString && pb.kind == Value::kString) return pa.s < pb.s ? 1 : 0;
    double x = ToNumber(pa), y = ToNumber(pb);
    if (std::isnan(x) || std::isnan(y)) return -1;
    return x < y ? 1 : 0;
}

// A null class means no type was declared, and accepts everything. Numbers are tested by range and
// not by class: 3 is int, uint and Number at once, 3000000000 is uint but not int, and 2.5 is
// Number only. Null and undefined belong to no class, Object included.
bool Machine::IsType(const Value& v, Klass* k) {
    if (!k) return true;
    if (v.IsNullish()) return false;
    if (k == objectClass) return true;
    if (v.kind == Value::kNumber) {
        if (k == numberClass) return true;
        if (k == intClass) return v.n == std::trunc(v.n) && v.n >= -2147483648.0 && v.n <= 2147483647.0;
        if (k == uintClass) return v.n == std::trunc(v.n) && v.n >= 0 && v.n <= 4294967295.0;
        return false;
    }
    Klass* c = ClassOf(v);
    return c && c->IsSubclassOf(k);
}

// Converts a value for a typed slot, parameter or result. The primitive types come before the
// general null test because null has a meaning for them: 0 for int and Number, false for Boolean,
// though String keeps null. For the other classes undefined becomes null, and a value that does
// not fit throws.
Value Machine::Coerce(const Value& v, Klass* k) {
    if (!k) return v;
    if (k == intClass) return Value::Number(ToInt32(ToNumber(v)));
    if (k == uintClass) return Value::Number(ToUint32(ToNumber(v)));
    if (k == numberClass) return Value::Number(ToNumber(v));
    if (k == booleanClass) return Value::Bool(ToBoolean(v));
    if (k == stringClass) return v.IsNullish() ? Value::Null() : Value::String(ToString(v));
    if (v.IsNullish()) return Value::Null();
    if (Value x; XmlCoerce(*this, v, k, x)) return x;
    if (k == objectClass || IsType(v, k)) return v;
    ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert " + ToString(v) + " to " + k->name + ".");
}

Name Machine::PublicName(const std::string& s) {
    Name n;
    n.name = s;
    n.nss.push_back(Ns{0x16, "", 0});
    return n;
}

// Slot numbers start at 1, so 0 is refused along with anything past the end. The reference holds
// until the slots vector grows.
Value& Machine::Slot(Object* o, std::uint32_t id) {
    if (!o || id == 0 || id >= o->slots.size()) ThrowError("VerifyError", 1026, "Slot " + std::to_string(id) + " exceeds slotCount.");
    return o->slots[id];
}

// The object's own traits are searched first: those of script globals and of class objects, where
// statics live. Next come the instance traits of its class, except for the three scope-like kinds,
// whose names must come from their own tables. from is set only when the class was consulted.
// Dynamic properties are not looked at here.
Binding* Machine::FindBinding(Object* o, const Name& name, Klass** from) {
    if (name.anyName) return nullptr;
    if (o->traits)
        if (Binding* b = o->traits->Find(name)) return b;
    if (o->klass && o->kind != Object::kGlobal && o->kind != Object::kActivation && o->kind != Object::kCatch) {
        if (from) *from = o->klass;
        return o->klass->instanceTraits.Find(name);
    }
    return nullptr;
}

Value Machine::ReadBinding(Object* o, Binding& b) {
    switch (b.kind) {
    case Binding::kSlot: return Slot(o, b.slot);
    case Binding::kMethod: {
        // The closure keeps the object as its this, so a method taken off an object and called
        // elsewhere still acts on it. It takes a heap entry per read, a cost that CallBinding and
        // CallProperty avoid by invoking methods directly.
        Object* f = NewObject(Object::kFunction, functionClass);
        f->method = b.method;
        f->scope = b.scope;
        f->boundThis = Value::Of(o);
        f->bound = true;
        f->ownerClass = b.declarer;
        return Value::Of(f);
    }
    case Binding::kAccessor: {
        if (!b.getter.Valid()) ThrowError("ReferenceError", 1077, "Illegal read of write-only property.");
        std::vector<Value> args;
        return Invoke(b.getter, b.scope, Value::Of(o), args, b.declarer);
    }
    }
    return {};
}

// A method runs without a closure being made. A slot or getter is read first, and the value it
// holds is then called with o as this.
Value Machine::CallBinding(Object* o, Binding& b, std::vector<Value>& args) {
    if (b.kind == Binding::kMethod) return Invoke(b.method, b.scope, Value::Of(o), args, b.declarer);
    Value fn = ReadBinding(o, b);
    return Call(fn, Value::Of(o), args);
}

namespace {
std::string TraitNameForMessage(const Name& n) { return n.name; }

// The value classes declare every method of their prototypes in the AS3 namespace too, as traits
// of their instances: assigning to one by a name in that namespace is assigning to a method.
bool IsBuiltinAs3Method(Machine& m, Klass* k, const Name& name) {
    if (!k || k->abc || name.anyName) return false;
    if (k != m.numberClass && k != m.intClass && k != m.uintClass && k != m.stringClass && k != m.booleanClass &&
        k->name != "Date")
        return false;
    bool as3 = false;
    for (auto& ns : name.nss) as3 = as3 || ns.As3();
    if (!as3) return false;
    // The walk stops short of Object's own prototype, so the functions found there do not count as
    // methods of the value class.
    Object* stop = m.objectClass ? m.objectClass->prototype : nullptr;
    for (Object* p = k->prototype; p && p != stop; p = p->proto)
        if (Value* v = p->FindDynamic(name.name); v && v->kind == Value::kObject && v->o->kind == Object::kFunction)
            return true;
    return false;
}
}  // namespace

// Looks in a fixed order: elements and special containers, then declared traits, then dynamic
// properties, then the prototype chain. A declared name therefore hides a dynamic one. Traits and
// the prototype chain can yield getters or closures, so a read may run script and allocate.
Value Machine::GetProperty(const Value& object, const Name& name) {
    if (object.kind == Value::kNull) ThrowError("TypeError", 1009, "Cannot access a property or method of a null object reference.");
    if (object.kind == Value::kUndefined) ThrowError("TypeError", 1010, "A term is undefined and has no properties.");
    if (object.kind != Value::kObject) {
        if (object.kind == Value::kString && name.HasPublic()) {
            if (name.name == "length") return Value::Number(static_cast<double>(ToUnits(object.s).size()));
        }
        Klass* k = ClassOf(object);
        if (object.kind == Value::kNumber && !IsType(object, intClass)) k = numberClass;
        // A primitive's methods are its class's; int's and uint's are Number's.
        if (k == intClass || k == uintClass) k = numberClass;
        // The primitive itself is passed as this, with no box in between.
        if (Binding* b = k->instanceTraits.Find(name)) {
            if (b->kind == Binding::kAccessor && b->getter.Valid()) {
                std::vector<Value> args;
                return Invoke(b->getter, b->scope, object, args, b->declarer);
            }
            if (b->kind == Binding::kMethod) {
                Object* f = NewObject(Object::kFunction, functionClass);
                f->method = b->method;
                f->boundThis = object;
                f->bound = true;
                return Value::Of(f);
            }
        }
        if (name.HasPublic())
            for (Object* p = k->prototype; p; p = p->proto)
                if (Value* v = p->FindDynamic(name.name)) return *v;
        return {};
    }
    Object* o = object.o;
    if (IsXmlValue(object)) return XmlGetProperty(*this, o, name);
    std::uint32_t index;
    if (o->kind == Object::kArray && name.HasPublic() && IsIndex(name.name, index)) {
        // An index past the end of a plain array is not an error: it goes on as an ordinary name
        // and may still be found on the prototype, or end as undefined.
        if (index < o->elements.size()) return o->elements[index];
    }
    // Indexes in range have already returned, so each number name that reaches this point, such as
    // "-1", "1.5" or the length itself, is out of range for a Vector.
    if (o->kind == Object::kArray && name.HasPublic() && IsVectorObject(o) && IsNumberName(name.name))
        ThrowError("RangeError", 1125, "The index " + name.name + " is out of range " + std::to_string(o->elements.size()) + ".");
    if (o->klass && o->klass->native != Native::kArray && name.HasPublic() && IsIndex(name.name, index)) {
        Value byte;
        if (ByteArrayIndex(*this, o, index, &byte, nullptr)) return byte;
    }
    // Keyed entries are tried before traits, so a key held by a dictionary is not mistaken for a
    // member of the same name. If DictionaryGet finds nothing, the search goes on by name.
    if (name.key) {
        Value found;
        if (DictionaryGet(o, name.key, found)) return found;
    }
    if (Binding* b = FindBinding(o, name)) return ReadBinding(o, *b);
    if (name.HasPublic()) {
        if (Value* v = o->FindDynamic(name.name)) return *v;
        for (Object* p = o->proto; p; p = p->proto)
            if (Value* v = p->FindDynamic(name.name)) return *v;
    }
    // On a sealed class a missing name is an error, on a dynamic one it reads as undefined. Arrays
    // and globals are exempt.
    if (o->klass && o->klass->sealed && o->kind != Object::kArray && o->kind != Object::kGlobal && !name.anyName) {
        ThrowError("ReferenceError", 1069,
                   "Property " + TraitNameForMessage(name) + " not found on " + ClassNameOf(object) + " and there is no default value.");
    }
    return {};
}

// Follows the order of GetProperty, but does not climb the prototype chain: an inherited dynamic
// value is shadowed by a new one on the object itself. Primitives cannot be written to, so for
// them it ends in one of two errors.
void Machine::SetProperty(const Value& object, const Name& name, const Value& value, bool init) {
    if (object.kind == Value::kNull) ThrowError("TypeError", 1009, "Cannot access a property or method of a null object reference.");
    if (object.kind == Value::kUndefined) ThrowError("TypeError", 1010, "A term is undefined and has no properties.");
    if (object.kind != Value::kObject) {
        if (IsBuiltinAs3Method(*this, ClassOf(object), name))
            ThrowError("ReferenceError", 1037, "Cannot assign to a method " + name.name + " on " + ClassNameOf(object) + ".");
        ThrowError("ReferenceError", 1056, "Cannot create property " + name.name + " on " + ClassNameOf(object) + ".");
    }
    Object* o = object.o;
    if (IsXmlValue(object)) return XmlSetProperty(*this, o, name, value);
    std::uint32_t index;
    // A Vector is dense: it is written inside its length, or grown by one at its end unless fixed.
    if (o->kind == Object::kArray && name.HasPublic() && IsVectorObject(o) && IsNumberName(name.name) &&
        !(IsIndex(name.name, index) && (index < o->elements.size() || (index == o->elements.size() && !o->fixedLength))))
        ThrowError("RangeError", 1125, "The index " + name.name + " is out of range " + std::to_string(o->elements.size()) + ".");
    if (o->kind == Object::kArray && name.HasPublic() && IsIndex(name.name, index)) {
        if (index >= o->elements.size()) {
            // A single assignment to a huge index would allocate all the elements below it, so the
            // limit is checked before the resize. The new places in between are undefined.
            if (index >= stage.limits.maxArrayLength) throw Ended{"array length"};
            o->elements.resize(index + 1);
        }
        o->elements[index] = value;
        return;
    }
    if (o->klass && o->klass->native != Native::kArray && name.HasPublic() && IsIndex(name.name, index) &&
        ByteArrayIndex(*this, o, index, nullptr, &value))
        return;
    if (name.key && DictionarySet(o, name.key, value)) return;
    if (Binding* b = FindBinding(o, name)) {
        switch (b->kind) {
        case Binding::kSlot: {
            // init is the exception that lets a constant receive its first value.
            if (b->isConst && !init)
                ThrowError("ReferenceError", 1074,
                           "Illegal write to read-only property " + name.name + " on " + ClassNameOf(object) + ".");
            // The declared type comes from the table that runs parallel to the class's slots.
            // Globals have no such table, so type stays null and Coerce passes the value through.
            Klass* type = nullptr;
            if (o->klass && o->kind != Object::kGlobal && b->slot < o->klass->slotTypeClass.size())
                type = o->klass->slotTypeClass[b->slot];
            // Coerce may call script through toString or valueOf. The right side of an assignment
            // is evaluated first, so the slot reference is taken after that script has finished.
            Slot(o, b->slot) = Coerce(value, type);
            return;
        }
        case Binding::kMethod:
            ThrowError("ReferenceError", 1037, "Cannot assign to a method " + name.name + " on " + ClassNameOf(object) + ".");
        case Binding::kAccessor: {
            if (!b->setter.Valid())
                ThrowError("ReferenceError", 1074,
                           "Illegal write to read-only property " + name.name + " on " + ClassNameOf(object) + ".");
            std::vector<Value> args{value};
            Invoke(b->setter, b->scope, object, args, b->declarer);
            return;
        }
        }
    }
    if (o->kind != Object::kGlobal && IsBuiltinAs3Method(*this, o->klass, name))
        ThrowError("ReferenceError", 1037, "Cannot assign to a method " + name.name + " on " + ClassNameOf(object) + ".");
    // Dynamic properties are stored by bare name, so a name without the public namespace cannot be
    // created as one.
    if ((o->klass && o->klass->sealed && o->kind != Object::kGlobal) || !name.HasPublic() || name.anyName)
        ThrowError("ReferenceError", 1056, "Cannot create property " + name.name + " on " + ClassNameOf(object) + ".");
    // At the limit, existing names can still be overwritten; just new ones end the run.
    if (o->dynamic.size() >= stage.limits.maxArrayLength && !o->FindDynamic(name.name)) throw Ended{"properties"};
    o->SetDynamic(name.name, value);
}

// Answers without running a getter. For an array an index is decided by the length alone, so a
// deleted element inside the length still counts as present.
bool Machine::HasProperty(const Value& object, const Name& name) {
    if (object.kind != Value::kObject) {
        Klass* k = ClassOf(object);
        if (!k) return false;
        if (k->instanceTraits.Find(name)) return true;
        for (Object* p = k->prototype; p; p = p->proto)
            if (p->FindDynamic(name.name)) return true;
        return false;
    }
    Object* o = object.o;
    if (IsXmlValue(object)) return XmlHasProperty(*this, o, name);
    std::uint32_t index;
    if (o->kind == Object::kArray && IsIndex(name.name, index)) return index < o->elements.size();
    if (bool has = false; name.key && DictionaryHas(o, name.key, has)) return has;
    if (FindBinding(o, name)) return true;
    if (!name.HasPublic()) return false;
    for (Object* p = o; p; p = p->proto)
        if (p->FindDynamic(name.name)) return true;
    return false;
}

// Deleting an array element leaves undefined in its place and the length unchanged. Declared
// traits cannot be deleted and give false. A name that was not there gives true, as a successful
// deletion does.
bool Machine::DeleteProperty(const Value& object, const Name& name) {
    if (object.kind != Value::kObject) return object.kind != Value::kNull && object.kind != Value::kUndefined;
    Object* o = object.o;
    if (IsXmlValue(object)) return XmlDeleteProperty(*this, o, name);
    std::uint32_t index;
    if (o->kind == Object::kArray && IsIndex(name.name, index)) {
        if (index < o->elements.size()) o->elements[index] = Value{};
        return true;
    }
    if (name.key && DictionaryDelete(o, name.key)) return true;
    if (FindBinding(o, name)) return false;
    o->DeleteDynamic(name.name);
    return true;
}

// Invokes a declared method directly, which both saves a closure and keeps Invoke's strict
// argument count. A function found in a slot or as a dynamic property goes through Call, which
// pads or cuts the arguments instead.
Value Machine::CallProperty(const Value& object, const Name& name, std::vector<Value>& args, bool lex) {
    if (IsXmlValue(object)) return XmlCallProperty(*this, object.o, name, args);
    if (object.kind == Value::kObject) {
        if (Binding* b = FindBinding(object.o, name)) {
            if (b->kind == Binding::kMethod) return Invoke(b->method, b->scope, object, args, b->declarer);
        }
    }
    Value fn = GetProperty(object, name);
    if (fn.kind != Value::kObject || (fn.o->kind != Object::kFunction && fn.o->kind != Object::kClass)) {
        ThrowError("TypeError", 1006, name.name + " is not a function.");
    }
    // With lex the holder is just a scope where the name was found, not a receiver, so this is
    // passed as null and Call replaces it with the function's outermost scope object.
    return Call(fn, lex ? Value::Null() : object, args);
}

// Calling a class converts its one argument, as in int("7"), unless the class has a call hook or
// descends from the native Error. For functions, a bound this overrides the one given, and a
// missing this becomes the outermost object of the function's scope.
Value Machine::Call(const Value& fn, Value self, std::vector<Value>& args) {
    if (fn.kind != Value::kObject) ThrowError("TypeError", 1006, "value is not a function.");
    Object* f = fn.o;
    if (f->kind == Object::kClass) {
        Klass* k = f->classOf;
        if (k->call) return k->call(*this, self, args);
        // Error(message) makes an error as new Error(message) does.
        for (Klass* c = k; c; c = c->super)
            if (c->native == Native::kError) return Construct(fn, args);
        if (k == mathClass) ThrowError("TypeError", 1075, "Math is not a function.");
        if (args.size() != 1)
            ThrowError("ArgumentError", 1112, "Argument count mismatch on class coercion.  Expected 1, got " +
                                                  std::to_string(args.size()) + ".");
        return Coerce(args[0], k);
    }
    if (f->kind != Object::kFunction) ThrowError("TypeError", 1006, "value is not a function.");
    if (f->bound) self = f->boundThis;
    if (self.IsNullish() && f->scope && !f->scope->empty()) self = Value::Of(f->scope->front().object);
    if (f->method.abc && !f->bound) {
        // A function closure takes what it is given: missing arguments are undefined, extra ones dropped.
        const AbcMethod& method = f->method.abc->file.methods[f->method.index];
        // Optional parameters are the last ones. With three parameters and one optional, required
        // is 2: a call with no arguments is padded to two undefined values, and the third takes
        // its default in Invoke. Bound methods skip this and face the strict count.
        const std::size_t params = method.paramTypes.size();
        const std::size_t required = params - std::min(params, method.optionals.size());
        if (args.size() < required) {
            std::vector<Value> padded = args;
            padded.resize(required);
            return Invoke(f->method, f->scope, self, padded, f->ownerClass);
        }
        if (args.size() > params && !(method.flags & (AbcMethod::kNeedRest | AbcMethod::kNeedArguments))) {
            std::vector<Value> cut(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(params));
            return Invoke(f->method, f->scope, self, cut, f->ownerClass);
        }
    }
    return Invoke(f->method, f->scope, self, args, f->ownerClass);
}

Value Machine::Construct(const Value& fn, std::vector<Value>& args) {
    if (fn.kind != Value::kObject) ThrowError("TypeError", 1007, "Instantiation attempted on a non-constructor.");
    Object* f = fn.o;
    if (f->kind == Object::kClass) {
        Klass* k = f->classOf;
        if (k->isInterface) ThrowError("TypeError", 1007, "Instantiation attempted on a non-constructor.");
        if (k == mathClass) ThrowError("TypeError", 1076, "Math is not a constructor.");
        // A class with its own hook builds its instance entirely there. The hook is looked up on k
        // alone, so a subclass does not take this path through its base.
        if (k->construct) {
            Value self;
            return k->construct(*this, self, args);
        }
        Native native = Native::kObject;
        // The nearest ancestor with a native kind decides the storage, so a subclass of Array gets
        // elements too. The object exists, with its default slots, before the constructor runs,
        // and whatever the constructor returns is dropped.
        for (Klass* c = k; c; c = c->super)
            if (c->native != Native::kNone) {
                native = c->native;
                break;
            }
        Object* o = NewObject(native == Native::kArray ? Object::kArray : Object::kPlain, k);
        Value self = Value::Of(o);
        Invoke(k->init, k->scope, self, args, k);
        return self;
    }
    // Of the natives only Function()'s empty functions construct: they alone have a prototype.
    if (f->kind != Object::kFunction || (f->method.native && !f->FindDynamic("prototype")) || f->bound)
        ThrowError("TypeError", 1007, "Instantiation attempted on a non-constructor.");
    Object* o = NewObject(Object::kPlain, objectClass);
    // The prototype is read at the time of construction because code may have replaced it; a value
    // that is not an object falls back to Object's prototype.
    Value proto = GetProperty(fn, PublicName("prototype"));
    o->proto = proto.kind == Value::kObject ? proto.o : objectClass->prototype;
    Value self = Value::Of(o);
    // Like a call, a construction pads missing arguments with undefined and drops extra ones.
    std::vector<Value> fitted = args;
    if (f->method.abc) {
        const AbcMethod& method = f->method.abc->file.methods[f->method.index];
        const std::size_t params = method.paramTypes.size();
        const std::size_t required = params - std::min(params, method.optionals.size());
        if (fitted.size() < required) fitted.resize(required);
        if (fitted.size() > params && !(method.flags & (AbcMethod::kNeedRest | AbcMethod::kNeedArguments)))
            fitted.resize(params);
    }
    Value r = Invoke(f->method, f->scope, self, fitted, nullptr);
    // A function used as a constructor may return an object of its own, which then takes the place
    // of the new one.
    return r.kind == Value::kObject ? r : self;
}

// Single gate for running a method, native or from a block: it checks depth and argument count,
// lays out the registers, runs the body and coerces the result. It is stricter than Call, since
// too few or too many arguments throw.
Value Machine::Invoke(const MethodRef& m, ScopeChain scope, Value self, std::vector<Value>& args, Klass* owner) {
    // Natives nest too (a toString calling a toString): every call counts, in depth and in native stack.
    char here;
    const auto at = reinterpret_cast<std::uintptr_t>(&here);
    // The address of a local shows how far the native stack has grown since the outermost call.
    // Measuring the distance both ways works whichever direction the stack grows. The overflow is
    // raised as a script error, not as Ended.
    if (!stackBase) stackBase = at;
    const std::uintptr_t used = stackBase > at ? stackBase - at : at - stackBase;
    if (depth >= stage.limits.maxCallDepth || used > stage.limits.maxScriptStackBytes)
        ThrowError("Error", 1023, "Stack overflow occurred.");
    if (m.native) {
        ++depth;
        // The destructor lowers depth when an exception passes through too; a plain decrement
        // after the call would be skipped by Thrown or Ended.
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth};
        if (auto it = nativeArity.find(m.native); it != nativeArity.end()) {
            const NativeArity& a = it->second;
            const int n = static_cast<int>(args.size());
            if (n < a.min || (a.max >= 0 && n > a.max))
                ThrowError("ArgumentError", 1063, "Argument count mismatch on " + a.name + "(). Expected " +
                                                      std::to_string(a.min) + ", got " + std::to_string(n) + ".");
        }
        return m.native(*this, self, args);
    }
    if (!m.abc) return {};
    LoadedAbc& abc = *m.abc;
    const AbcMethod& method = abc.file.methods[m.index];
    if (method.body < 0) ThrowError("VerifyError", 1079, "Native methods are not allowed in loaded code.");
    const AbcBody& body = abc.file.bodies[static_cast<std::size_t>(method.body)];
    const std::size_t params = method.paramTypes.size();
    const std::size_t required = params - std::min(params, method.optionals.size());
    const bool rest = method.flags & AbcMethod::kNeedRest, arguments = method.flags & AbcMethod::kNeedArguments;
    if (args.size() < required || (args.size() > params && !rest && !arguments)) {
        ThrowError("ArgumentError", 1063, "Argument count mismatch on " +
                                              (abc.file.strings[method.name].empty() ? std::string("Function/<anonymous>()")
                                                                                     : abc.file.strings[method.name] + "()") +
                                              ". Expected " + std::to_string(required) + ", got " +
                                              std::to_string(args.size()) + ".");
    }
    // The register count comes from the file: checked before anything is allocated for it.
    const std::size_t registers = std::max<std::size_t>(body.localCount, params + 2);
    if (registers > stage.limits.maxStack) throw Ended{"registers"};
    std::vector<Value> locals(registers);
    locals[0] = self;
    for (std::size_t i = 0; i < params; ++i) {
        Value v;
        if (i < args.size()) {
            v = args[i];
        } else {
            // Defaults belong to the last parameters. With three parameters, required 1 and one
            // argument given, i = 1 takes optionals[0] and i = 2 takes optionals[1]. The count
            // check above ensures that i is not below required here.
            const auto& opt = method.optionals[i - required];
            v = DefaultValue(abc, opt.kind, opt.index);
        }
        // A default is coerced like a passed value. Resolving the type may initialise the script
        // that defines it, so script can run before the body starts.
        locals[i + 1] = Coerce(v, ResolveType(abc, method.paramTypes[i]));
    }
    if (rest || arguments) {
        std::vector<Value> extra;
        // For f(a, ...r) called with 1, 2, 3 the rest array is [2, 3], while an arguments array
        // holds all three. The values are those passed in, before coercion to the parameter types.
        std::size_t from = rest ? params : 0;
        for (std::size_t i = from; i < args.size(); ++i) extra.push_back(args[i]);
        locals[params + 1] = Value::Of(NewArray(std::move(extra)));
    }
    ++depth;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{depth};
    Value r = RunBody(*this, abc, body, locals, scope, owner);
    // Index 0 means no declared type, and void resolves to none, so in both cases the result is
    // returned as it is.
    if (method.returnType) {
        Klass* rt = ResolveType(abc, method.returnType);
        if (rt) r = Coerce(r, rt);
    }
    return r;
}

// kind selects the constant pool that index refers to, and the kinds for true, false and null
// ignore the index. Both numbers come from the file, so an index outside its pool gives undefined
// instead of reading past the end, as does an unknown kind.
Value Machine::DefaultValue(LoadedAbc& abc, std::uint8_t kind, std::uint32_t index) {
    const AbcFile& f = abc.file;
    switch (kind) {
    case 0x03: return index < f.ints.size() ? Value::Number(f.ints[index]) : Value{};
    case 0x04: return index < f.uints.size() ? Value::Number(f.uints[index]) : Value{};
    case 0x06: return index < f.doubles.size() ? Value::Number(f.doubles[index]) : Value{};
    case 0x01: return index < f.strings.size() ? Value::String(f.strings[index]) : Value{};
    case 0x0B: return Value::Bool(true);
    case 0x0A: return Value::Bool(false);
    case 0x0C: return Value::Null();
    case 0x08: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A: case 0x05: {
        if (index >= abc.namespaces.size()) return {};
        Object* ns = NewObject(Object::kNamespace, namespaceClass);
        ns->primitive = Value::String(abc.namespaces[index].uri);
        return Value::Of(ns);
    }
    default: return {};
    }
}

// Gives a slot without an initial value its starting one: 0 for int and uint, NaN for Number,
// false for Boolean, null for other types and undefined for an untyped slot. It judges by the
// public name alone and resolves no class, so it neither runs script nor needs the type to exist
// yet.
Value Machine::TypeDefault(LoadedAbc& abc, std::uint32_t typeName) {
    if (typeName == 0 || typeName >= abc.file.multinames.size()) return {};
    const AbcMultiname& m = abc.file.multinames[typeName];
    if (m.kind != AbcMultiname::kQName || !abc.namespaces[m.ns].Public()) return Value::Null();
    const std::string& n = abc.file.strings[m.name];
    if (n == "int" || n == "uint") return Value::Number(0);
    if (n == "Number") return Value::Number(std::numeric_limits<double>::quiet_NaN());
    if (n == "Boolean") return Value::Bool(false);
    return Value::Null();
}

// Turns a multiname index into a name with its candidate namespaces. Index 0 matches anything. A
// parameterised type is reduced to its base, which drops the parameter.
Name Machine::ResolveName(LoadedAbc& abc, std::uint32_t index) {
    Name n;
    if (index == 0 || index >= abc.file.multinames.size()) {
        n.anyName = n.anyNs = true;
        return n;
    }
    const AbcMultiname& m = abc.file.multinames[index];
    if (m.kind == AbcMultiname::kTypeName) return ResolveName(abc, m.base);
    n.attribute = m.Attribute();
    n.name = abc.file.strings[m.name];
    // A name to be supplied at run time also has string index 0, but it must not count as the
    // wildcard, so it is left empty for the caller to fill in.
    if (m.name == 0 && !m.RuntimeName()) n.anyName = true;
    if (m.kind == AbcMultiname::kQName || m.kind == AbcMultiname::kQNameA) {
        if (m.ns == 0) n.anyNs = true;
        else n.nss.push_back(abc.namespaces[m.ns]);
    } else if (m.nsSet) {
        for (auto ns : abc.file.nsSets[m.nsSet]) n.nss.push_back(abc.namespaces[ns]);
    }
    return n;
}

// A null result means that values pass unchecked: no type was given, it is void, or the class has
// not been created yet. NewClassFromAbc stores the answer for each instance slot, so a slot whose
// type was unknown at that moment stays unchecked.
Klass* Machine::ResolveType(LoadedAbc& abc, std::uint32_t multiname) {
    if (multiname == 0 || multiname >= abc.file.multinames.size()) return nullptr;
    const AbcMultiname& m = abc.file.multinames[multiname];
    if (m.kind == AbcMultiname::kTypeName) return objectClass == nullptr ? nullptr : ResolveType(abc, m.base);
    Name n = ResolveName(abc, multiname);
    if (n.anyName) return nullptr;
    if (n.name == "void") return nullptr;
    Object* holder = FindProperty(n, {}, nullptr, false);
    if (!holder) return nullptr;
    Binding* b = FindBinding(holder, n);
    if (!b || b->kind != Binding::kSlot || b->slot >= holder->slots.size()) return nullptr;
    // The slot is read directly and must hold a class object; going through GetProperty could call
    // a getter.
    const Value& v = holder->slots[b->slot];
    if (v.kind == Value::kObject && v.o->classOf) {
        Klass* k = v.o->classOf;
        // Object as a type admits every value but undefined; that is what an untyped slot does too, nearly.
        return k;
    }
    return nullptr;
}

// Finds the object that holds a name. It searches the running method's scopes from the innermost
// out, then the scopes captured with the function, then the globals of the loaded scripts, and
// last the library. Without strict, a miss returns an outermost scope object, so a non-null result
// is no proof that the name exists there.
Object* Machine::FindProperty(const Name& name, const std::vector<Scope>& local, const ScopeChain& outer, bool strict) {
    auto look = [&](const Scope& s) -> bool {
        if (!s.object) return false;
        // A with scope exposes whatever the object has, inherited and dynamic properties included.
        // Other scopes match declared traits only, and a global also its public dynamic names.
        if (s.with) return HasProperty(Value::Of(s.object), name);
        if (FindBinding(s.object, name)) return true;
        if ((s.object->kind == Object::kGlobal) && name.HasPublic() && s.object->FindDynamic(name.name)) return true;
        return false;
    };
    for (auto it = local.rbegin(); it != local.rend(); ++it)
        if (look(*it)) return it->object;
    if (outer)
        for (auto it = outer->rbegin(); it != outer->rend(); ++it)
            if (look(*it)) return it->object;
    for (auto& block : blocks) {
        for (std::size_t i = 0; i < block->scriptGlobals.size(); ++i) {
            Object* g = block->scriptGlobals[i];
            if (g->traits->Find(name)) {
                // The script that declares the name runs before its global is handed out, since
                // the slot may hold nothing useful until then. This is how blocks marked for lazy
                // initialisation get run.
                InitScript(*block, static_cast<std::uint32_t>(i));
                return g;
            }
        }
    }
    if (FindBinding(builtinGlobal, name)) return builtinGlobal;
    if (name.HasPublic() && builtinGlobal->FindDynamic(name.name)) return builtinGlobal;
    if (strict) ThrowError("ReferenceError", 1065, "Variable " + name.name + " is not defined.");
    // Not found: a new name goes on the global object, the outermost scope.
    if (outer && !outer->empty() && outer->front().object) return outer->front().object;
    if (!local.empty() && local.front().object) return local.front().object;
    return builtinGlobal;
}

Value Machine::GetLex(const Name& name, const std::vector<Scope>& local, const ScopeChain& outer) {
    Object* holder = FindProperty(name, local, outer, true);
    return GetProperty(Value::Of(holder), name);
}

void Machine::InitScript(LoadedAbc& abc, std::uint32_t index) {
    if (index >= abc.scriptState.size() || abc.scriptState[index] != 0) return;
    // State 0 is untouched, 1 running and 2 done. It is set before the call so that two scripts
    // that look up each other's names do not start each other endlessly: the inner lookup sees 1
    // and uses the global as it stands. A script that throws stays at 1 and is not run again.
    abc.scriptState[index] = 1;
    std::vector<Value> args;
    Invoke({&abc, abc.file.scripts[index].init, nullptr}, nullptr, Value::Of(abc.scriptGlobals[index]), args, nullptr);
    abc.scriptState[index] = 2;
}

void Machine::SetClassPrototype(Object* classObject, Object* proto) {
    // A fixed, read-only property: for-in does not list it and delete leaves it.
    Binding& b = classObject->traits->Add("prototype", Ns{});
    b.kind = Binding::kSlot;
    b.isConst = true;
    // Reserves slot 0, which the Slot check refuses, so that the prototype gets 1 or a higher
    // number.
    if (classObject->slots.empty()) classObject->slots.resize(1);
    b.slot = static_cast<std::uint32_t>(classObject->slots.size());
    classObject->slots.push_back(Value::Of(proto));
}

// Builds a class from its description and then runs its static initialiser. The steps depend on
// one another: the scope chain needs the class object, each trait records that chain, and the base
// must be complete because its tables are copied here.
Klass* Machine::NewClassFromAbc(LoadedAbc& abc, std::uint32_t index, Klass* base, const std::vector<Scope>& scope) {
    const AbcInstance& inst = abc.file.instances[index];
    const AbcClass& cls = abc.file.classes[index];
    klasses.push_back(std::make_unique<Klass>());
    Klass* k = klasses.back().get();
    Name qn = ResolveName(abc, inst.name);
    k->shortName = qn.name;
    k->ns = qn.nss.empty() ? Ns{} : qn.nss[0];
    k->name = k->ns.uri.empty() ? qn.name : k->ns.uri + "::" + qn.name;
    k->super = base;
    k->sealed = (inst.flags & AbcInstance::kSealed) != 0;
    k->isInterface = (inst.flags & AbcInstance::kInterface) != 0;
    k->abc = &abc;
    k->index = static_cast<int>(index);
    k->init = {&abc, inst.init, nullptr};
    if (inst.flags & AbcInstance::kProtectedNs) k->protectedNs = abc.namespaces[inst.protectedNs];
    // Interfaces are looked up before the class object joins the chain. Afterwards the chain is
    // frozen and shared by the methods, which find the class's statics through its last entry.
    std::vector<Scope> chain = scope;
    for (auto i : inst.interfaces) {
        Name in = ResolveName(abc, i);
        Object* holder = FindProperty(in, chain, nullptr, false);
        Value v = holder ? GetProperty(Value::Of(holder), in) : Value{};
        if (v.kind == Value::kObject && v.o->classOf) k->interfaces.push_back(v.o->classOf);
    }
    Object* classObject = MakeClassObjects(k, base);
    chain.push_back({classObject, false});
    k->scope = std::make_shared<const std::vector<Scope>>(chain);

    // Inherited traits are copied, not linked, so a lookup needs one table. Inherited slots keep
    // their numbers, which lets code of the base class work on an instance of the subclass.
    if (base) {
        k->instanceTraits = base->instanceTraits;
        k->slotDefaults = base->slotDefaults;
        k->slotTypeClass = base->slotTypeClass;
    }
    if (k->slotDefaults.empty()) k->slotDefaults.resize(1);
    k->slotTypeClass.resize(k->slotDefaults.size());
    auto addTraits = [&](const std::vector<AbcTrait>& traits, Traits& table, bool instance, Object* holder) {
        for (auto& t : traits) {
            const auto& mn = abc.file.multinames[t.name];
            const std::string& tn = abc.file.strings[mn.name];
            const Ns& ns = abc.namespaces[mn.ns];
            Binding& b = table.Add(tn, ns);
            b.declarer = k;
            b.scope = k->scope;
            MethodRef ref{&abc, t.index, nullptr};
            switch (t.kind) {
            case AbcTrait::kMethod:
                b.kind = Binding::kMethod;
                b.method = ref;
                break;
            case AbcTrait::kGetter:
            case AbcTrait::kSetter:
                // Getter and setter arrive as separate traits for one binding. The pair is cleared
                // only if the binding was not an accessor before, so a subclass that overrides the
                // getter alone keeps the inherited setter.
                if (b.kind != Binding::kAccessor) {
                    b.getter = b.setter = {};
                    b.kind = Binding::kAccessor;
                }
                (t.kind == AbcTrait::kGetter ? b.getter : b.setter) = ref;
                break;
            default: {
                Value initial = t.kind == AbcTrait::kFunction ? Value::Of(NewFunction(ref, k->scope))
                                : t.kind == AbcTrait::kClass ? Value{}
                                : t.valueIndex ? DefaultValue(abc, t.valueKind, t.valueIndex)
                                               : TypeDefault(abc, t.typeName);
                b.kind = Binding::kSlot;
                b.isConst = t.kind == AbcTrait::kConst;
                Klass* type = t.kind == AbcTrait::kSlot || t.kind == AbcTrait::kConst ? ResolveType(abc, t.typeName) : nullptr;
                if (instance) {
                    // Instance slots are numbered after the inherited ones, whatever number the
                    // file gives: if the base uses slots 1 and 2, the first new one is 3. The two
                    // vectors must grow together, as the slot number indexes both.
                    b.slot = static_cast<std::uint32_t>(k->slotDefaults.size());
                    k->slotDefaults.push_back(initial);
                    k->slotTypeClass.push_back(type);
                } else {
                    // Static slots keep the number from the file, or take the next one at the end.
                    // The number is limited before the resize because it comes from the file.
                    std::uint32_t id = t.slotId ? t.slotId : static_cast<std::uint32_t>(std::max<std::size_t>(holder->slots.size(), 1));
                    if (id > stage.limits.maxArrayLength) throw Ended{"slots"};
                    if (id >= holder->slots.size()) holder->slots.resize(id + 1);
                    holder->slots[id] = initial;
                    b.slot = id;
                }
            }
            }
        }
    };
    addTraits(inst.traits, k->instanceTraits, true, nullptr);
    addTraits(cls.traits, *classObject->traits, false, classObject);
    // After the static slots, whose numbers the block chose.
    SetClassPrototype(classObject, k->prototype);
    // The class is entered in the block before its static initialiser runs, and that comes last
    // because the code there may already create instances, which need the full trait table and
    // slot defaults.
    abc.classes[index] = k;
    std::vector<Value> args;
    Invoke({&abc, cls.init, nullptr}, k->scope, Value::Of(classObject), args, k);
    return k;
}

// Marks an object at the moment it is queued, so each is queued once and cycles come to an end.
// Using a list instead of recursion keeps a long chain of objects from using up the native stack.
void Machine::MarkValue(const Value& v, std::vector<Object*>& work) {
    if (v.kind == Value::kObject && v.o && !v.o->marked) {
        v.o->marked = true;
        work.push_back(v.o);
    }
}

// Marks what can be reached from the roots and frees the rest. The values in a running method's
// registers are not among the roots, so a call from within a run would free objects still in use;
// EndOfTick is the place for it.
void Machine::Collect() {
    std::vector<Object*> work;
    auto mark = [&](Object* o) { MarkValue(Value::Of(o), work); };
    mark(builtinGlobal);
    for (auto& k : klasses) {
        mark(k->classObject);
        mark(k->prototype);
        for (auto& v : k->slotDefaults) MarkValue(v, work);
        if (k->scope)
            for (auto& s : *k->scope) mark(s.object);
    }
    for (auto& b : blocks)
        for (Object* g : b->scriptGlobals) mark(g);
    mark(documentObject);
    MarkPlayer(nullptr, work);
    for (auto& [owner, scripts] : frameScripts) {
        mark(owner);
        for (auto& [frame, fn] : scripts) MarkValue(fn, work);
    }
    // These tables belong to globals and class objects, and their bindings hold scopes of their
    // own. The objects in those scopes are kept alive as roots, since a method read later will
    // need them.
    for (auto& t : ownTraits)
        for (auto& [name, list] : t->byName)
            for (auto& [ns, b] : list)
                if (b.scope)
                    for (auto& s : *b.scope) mark(s.object);
    while (!work.empty()) {
        Object* o = work.back();
        work.pop_back();
        if (o->proto) mark(o->proto);
        for (auto& v : o->slots) MarkValue(v, work);
        for (auto& [n, v] : o->dynamic) MarkValue(v, work);
        for (auto& v : o->elements) MarkValue(v, work);
        MarkValue(o->boundThis, work);
        MarkValue(o->primitive, work);
        MarkPlayer(o, work);
        if (o->xml) MarkXml(*o->xml, mark);
        if (o->scope)
            for (auto& s : *o->scope) mark(s.object);
        // The klass pointer is a plain link that marking does not follow by itself, so the class
        // object and the prototype are marked explicitly.
        if (o->klass) {
            mark(o->klass->classObject);
            mark(o->klass->prototype);
        }
    }
    // Runs while the marks are still set and the unreachable objects still exist; the loop below
    // clears the former and frees the latter.
    SweepPlayer();
    std::size_t kept = 0;
    // Slides the survivors to the front in their old order. kept never passes the current
    // position, so a move overwrites a dead or emptied entry, or the entry itself, which
    // unique_ptr survives. Of five objects with the second and fourth dead, three remain, and the
    // resize drops the tail. Clearing marked readies each survivor for the next collection.
    for (auto& o : heap) {
        if (o->marked) {
            o->marked = false;
            heap[kept++] = std::move(o);
        }
    }
    heap.resize(kept);
    heapAfterSweep = heap.size();
}

}  // namespace vorlane::swf::avm2
