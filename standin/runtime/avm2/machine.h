// The ActionScript 3 machine: it reads a movie's DoABC blocks (abc.h), runs
// their scripts with the interpreter (interpreter.cpp), keeps objects in a
// heap of its own that is swept between ticks (heap.cpp), and provides the
// top-level classes the language defines (builtins.cpp). It serves one stage
// through the ScriptMachine interface and shares nothing with the
// ActionScript 1/2 machine. Every run is held to the stage's PlayerLimits:
// steps, operand stack, call depth, objects and string length; a script that
// passes one is ended, as the reference ends a script that runs too long.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/avm2/abc.h"
#include "runtime/display/stage.h"

namespace vorlane::swf::avm2 {

struct Object;
struct Klass;
struct PlayerState;
class Machine;
struct XmlData;
struct XmlState;

struct Value {
    enum Kind : std::uint8_t { kUndefined, kNull, kBool, kNumber, kString, kObject };
    Kind kind = kUndefined;
    bool b = false;
    double n = 0;
    std::string s;
    Object* o = nullptr;

    static Value Null() { Value v; v.kind = kNull; return v; }
    static Value Bool(bool x) { Value v; v.kind = kBool; v.b = x; return v; }
    static Value Number(double x) { Value v; v.kind = kNumber; v.n = x; return v; }
    static Value String(std::string x) { Value v; v.kind = kString; v.s = std::move(x); return v; }
    static Value Of(Object* x) { if (!x) return Null(); Value v; v.kind = kObject; v.o = x; return v; }
    bool IsNullish() const { return kind == kUndefined || kind == kNull; }
};

// A namespace as the machine compares them: private ones by identity, the others by kind and URI.
struct Ns {
    std::uint8_t kind = 0x16;
    std::string uri;
    std::uint32_t privateId = 0;
    int Group() const {
        switch (kind) {
        case 0x08: case 0x16: return 1;
        case 0x17: return 2;
        case 0x18: return 3;
        case 0x19: return 4;
        case 0x1A: return 5;
        default: return 6;
        }
    }
    bool operator==(const Ns& o) const {
        if (Group() != o.Group()) return false;
        if (Group() == 6) return privateId == o.privateId;
        return uri == o.uri;
    }
    bool Public() const { return Group() == 1 && uri.empty(); }
    // The namespace compilers give the built-in classes' methods when the receiver's type is known.
    bool As3() const { return Group() == 1 && uri == "http://adobe.com/AS3/2006/builtin"; }
};

// A name being looked up: a name (empty with anyName) in any of its namespaces.
struct Name {
    std::string name;
    std::vector<Ns> nss;
    bool anyName = false, anyNs = false, attribute = false;
    Object* key = nullptr;  // a runtime name that was an object: a Dictionary's key by identity
    // Public, or AS3: the built-in methods of that namespace are their prototypes' methods here.
    bool HasPublic() const {
        if (anyNs) return true;
        for (auto& ns : nss) if (ns.Public() || ns.As3()) return true;
        return false;
    }
    bool Matches(const Ns& ns) const {
        if (anyNs) return true;
        for (auto& n : nss) if (n == ns) return true;
        return false;
    }
};

// One ABC block as loaded: the file and what the machine made of its pools.
struct LoadedAbc {
    AbcFile file;
    std::vector<Ns> namespaces;  // by pool index
    std::vector<Klass*> classes;  // by class index, once newclass made them
    std::vector<Object*> scriptGlobals;
    std::vector<std::uint8_t> scriptState;  // 0 not run, 1 running, 2 done
};

using NativeFn = Value (*)(Machine& m, Value& self, std::vector<Value>& args);

// A method: code of a block, or native.
struct MethodRef {
    LoadedAbc* abc = nullptr;
    std::uint32_t index = 0;
    NativeFn native = nullptr;
    bool Valid() const { return abc || native; }
};

struct Scope {
    Object* object = nullptr;
    bool with = false;
};
using ScopeChain = std::shared_ptr<const std::vector<Scope>>;

struct Binding {
    enum Kind : std::uint8_t { kSlot, kMethod, kAccessor } kind = kSlot;
    std::uint32_t slot = 0;  // kSlot: index into the object's slots
    bool isConst = false;
    MethodRef method, getter, setter;
    Klass* declarer = nullptr;  // the class a method belongs to (super calls start above it)
    ScopeChain scope;           // what its methods run in
};

struct Traits {
    std::unordered_map<std::string, std::vector<std::pair<Ns, Binding>>> byName;
    Binding* Find(const Name& name);
    Binding& Add(const std::string& name, const Ns& ns);
};

// What a native class builds its instances as.
enum class Native : std::uint8_t { kNone, kObject, kArray, kError, kFunction, kBoolean, kNumber, kString, kClass, kNamespace, kBytes, kDictionary };

struct Klass {
    std::string name;  // as the reference prints it: "Test", "flash.display:MovieClip"
    std::string shortName;
    Ns ns;
    Klass* super = nullptr;
    std::vector<Klass*> interfaces;
    bool sealed = false, isInterface = false;
    Native native = Native::kNone;
    Traits instanceTraits;
    std::vector<Value> slotDefaults;  // instance slots (0 unused)
    std::vector<std::uint32_t> slotTypes;  // multiname of each slot's type in abc (0: any)
    std::vector<Klass*> slotTypeClass;
    LoadedAbc* abc = nullptr;
    int index = -1;        // class index in abc
    MethodRef init;        // the instance initialiser
    NativeFn construct = nullptr;  // native classes called with new, no iinit
    NativeFn call = nullptr;       // the class called as a function (a conversion)
    Object* classObject = nullptr;
    Object* prototype = nullptr;
    ScopeChain scope;      // instance methods' scope (the class object last)
    Ns protectedNs;
    bool IsSubclassOf(const Klass* other) const;
};

struct Object {
    enum Kind : std::uint8_t { kPlain, kFunction, kClass, kArray, kActivation, kGlobal, kCatch, kNamespace, kBoxed, kXml, kXmlList };
    Kind kind = kPlain;
    Klass* klass = nullptr;  // the instance's class (null: a plain object of no class, as activations)
    Object* proto = nullptr;
    Traits* traits = nullptr;  // activations, catch scopes, globals and class objects: their own traits
    std::vector<Value> slots;
    std::vector<std::pair<std::string, Value>> dynamic;  // public dynamic properties in the order set
    std::unordered_map<std::string, std::size_t> dynamicIndex;
    std::vector<Value> elements;  // arrays
    bool fixedLength = false;     // a Vector whose length may not change
    // Functions: a method with its scope; a method closure keeps its receiver.
    MethodRef method;
    ScopeChain scope;
    Value boundThis;
    bool bound = false;
    Klass* ownerClass = nullptr;  // methods of a class
    Klass* classOf = nullptr;     // class objects: the class
    Value primitive;              // boxed values and namespaces (the URI as a string)
    std::string nsPrefix;
    bool nsPrefixSet = false;  // a namespace whose prefix is known, even when empty
    std::shared_ptr<XmlData> xml;  // XML nodes, lists and QNames (e4x.h)
    bool marked = false;

    Value* FindDynamic(const std::string& name) {
        auto it = dynamicIndex.find(name);
        return it == dynamicIndex.end() ? nullptr : &dynamic[it->second].second;
    }
    void SetDynamic(const std::string& name, Value v);
    bool DeleteDynamic(const std::string& name);
};

// A script's exception: the value thrown.
struct Thrown {
    Value value;
};
// A budget ran out: the script ends and no handler of the script sees it.
struct Ended {
    std::string why;
};

class Machine : public ScriptMachine {
public:
    explicit Machine(Stage& stage);
    ~Machine() override;

    // Runs the DoABC blocks of the main timeline's frames entered so far that have not run.
    void RunEnteredFrames();

    void Reset() override;
    void InstanceCreated(Instance& inst) override;
    void InstanceRenamed(Instance&) override {}
    void ForgetVariables(Instance&) override {}
    void RunActions(Instance&, std::span<const std::uint8_t>, int) override {}
    void ConstructPlaced(Instance&) override {}
    void CallClipHandler(Instance&, const char*, Instance*) override {}
    bool HasClipHandler(const Instance&, const char*) const override { return false; }
    void ClipEvent(Instance&, std::uint32_t, int) override {}
    void BroadcastClipEvent(std::uint32_t, const char*, int) override {}
    void MouseEvent(std::uint32_t event, const char* handler) override;  // player_mouse.cpp
    bool KeyEvent(int) override { return false; }
    void FocusChanged(Instance*, Instance*) override {}
    bool KeyDown(int keyCode) override;  // player_keyboard.cpp
    void KeyUp(int keyCode) override;
    void RunTimers() override;
    void SoundsEnded(const std::vector<std::uint64_t>& tokens) override;  // player_sound.cpp
    void EndOfTick() override;
    bool ReadVariable(Instance&, const std::string&, std::string&) override { return false; }
    void WriteVariable(Instance&, const std::string&, const std::string&) override {}
    void VariablesLoaded(Instance&, const std::string&) override {}
    void TellLoader(std::uint64_t, const LoadNotice&) override {}
    void ForgetLoader(std::uint64_t) override {}

    // Loads and runs one block as a frame does; false when it is damaged.
    bool RunBlock(const AbcBlock& block);
    std::size_t ObjectCount() const { return heap.size(); }

    // --- for the interpreter and the libraries ---
    Stage& stage;
    Object* NewObject(Object::Kind kind = Object::kPlain, Klass* klass = nullptr);
    Object* NewArray(std::vector<Value> elements = {});
    Object* NewFunction(MethodRef method, ScopeChain scope);
    Object* NewNative(NativeFn fn);
    Value NewError(const char* className, int id, const std::string& message);
    [[noreturn]] void ThrowError(const char* className, int id, const std::string& message);

    std::string ToString(const Value& v);
    double ToNumber(const Value& v);
    bool ToBoolean(const Value& v) const;
    Value ToPrimitive(const Value& v, bool preferString = false);
    Object* ToObject(const Value& v);  // throws for null and undefined
    static std::int32_t ToInt32(double d);
    static std::uint32_t ToUint32(double d) { return static_cast<std::uint32_t>(ToInt32(d)); }
    static std::string NumberToString(double d, int radix = 10);
    std::string TypeOf(const Value& v);
    std::string ClassNameOf(const Value& v);  // for messages: "Number", "Test", "flash.display:Sprite"
    Klass* ClassOf(const Value& v);
    bool StrictEquals(const Value& a, const Value& b);
    bool LooseEquals(const Value& a, const Value& b);
    // a < b: 1 true, 0 false, -1 undefined (NaN)
    int LessThan(const Value& a, const Value& b);
    bool IsType(const Value& v, Klass* k);
    Value Coerce(const Value& v, Klass* k);  // the `coerce` of a typed slot or parameter

    Value GetProperty(const Value& object, const Name& name);
    void SetProperty(const Value& object, const Name& name, const Value& value, bool init = false);
    bool HasProperty(const Value& object, const Name& name);
    bool DeleteProperty(const Value& object, const Name& name);
    Value CallProperty(const Value& object, const Name& name, std::vector<Value>& args, bool lex = false);
    Value Call(const Value& fn, Value self, std::vector<Value>& args);
    Value Construct(const Value& fn, std::vector<Value>& args);
    Value Invoke(const MethodRef& m, ScopeChain scope, Value self, std::vector<Value>& args, Klass* owner = nullptr);
    Object* FindProperty(const Name& name, const std::vector<Scope>& local, const ScopeChain& outer, bool strict);
    Value GetLex(const Name& name, const std::vector<Scope>& local, const ScopeChain& outer);
    Klass* FindClass(const std::string& qualified);
    Value& Slot(Object* o, std::uint32_t id);
    Name PublicName(const std::string& s);
    // The instance's binding for a name (its class's traits), or the object's own traits.
    Binding* FindBinding(Object* o, const Name& name, Klass** from = nullptr);
    Value CallBinding(Object* o, Binding& b, std::vector<Value>& args);
    Value ReadBinding(Object* o, Binding& b);
    void Trace(const std::string& text);
    void Step(std::size_t n = 1);
    void CheckString(const std::string& s);

    void SetClassPrototype(Object* classObject, Object* proto);
    // A class's object and its prototype (inheriting the base's), linked both ways.
    Object* MakeClassObjects(Klass* k, Klass* base);
    // An error no handler caught, in the log as the player writes it.
    void ReportUncaught(const Value& error);
    Klass* NewClassFromAbc(LoadedAbc& abc, std::uint32_t index, Klass* base, const std::vector<Scope>& scope);
    void InitScript(LoadedAbc& abc, std::uint32_t index);
    Value DefaultValue(LoadedAbc& abc, std::uint8_t kind, std::uint32_t index);
    // What a slot of that type holds before it is set; found by name, so no script runs to find it.
    Value TypeDefault(LoadedAbc& abc, std::uint32_t typeName);
    Klass* ResolveType(LoadedAbc& abc, std::uint32_t multiname);
    Name ResolveName(LoadedAbc& abc, std::uint32_t multiname);

    // Built-in classes by their qualified name ("Object", "flash.display.MovieClip").
    Klass* NativeClass(const std::string& package, const std::string& name, Klass* base, Native native, NativeFn init,
                       bool sealed = true);
    void NativeMethod(Klass* k, const std::string& name, NativeFn fn, bool isStatic = false);
    // A method that is a trait of the class's instances (the display classes' methods), not a prototype's.
    void NativeTraitMethod(Klass* k, const std::string& name, NativeFn fn);
    void NativeGetter(Klass* k, const std::string& name, NativeFn fn, bool isStatic = false);
    void NativeSetter(Klass* k, const std::string& name, NativeFn fn, bool isStatic = false);
    void NativeConstant(Klass* k, const std::string& name, Value v);
    void NativeGlobalFunction(const std::string& name, NativeFn fn);
    std::map<std::string, Klass*> builtins;
    std::unordered_map<NativeFn, int> nativeLengths;  // Function.length of built-in functions with parameters
    struct NativeArity {
        int min = 0, max = 0;  // max < 0: any number
        std::string name;      // for the message: "Math$/sqrt"
    };
    std::unordered_map<NativeFn, NativeArity> nativeArity;  // built-ins that check their argument count
    Klass *objectClass = nullptr, *functionClass = nullptr, *classClass = nullptr, *arrayClass = nullptr,
          *stringClass = nullptr, *numberClass = nullptr, *intClass = nullptr, *uintClass = nullptr,
          *booleanClass = nullptr, *errorClass = nullptr, *namespaceClass = nullptr, *mathClass = nullptr;
    Object* builtinGlobal = nullptr;
    std::shared_ptr<XmlState> xmlState;  // E4X settings and classes (lib_xml.cpp)
    std::vector<std::unique_ptr<Klass>> klasses;
    std::vector<std::unique_ptr<Traits>> ownTraits;
    std::vector<std::unique_ptr<LoadedAbc>> blocks;
    std::size_t stepsThisRun = 0;
    int depth = 0;
    std::uintptr_t stackBase = 0;  // where the outermost call of a run began
    std::uint32_t nextPrivateId = 1;
    Instance* root = nullptr;
    int framesRun = 0;  // main timeline frames whose blocks ran
    bool documentBuilt = false;
    // addFrameScript's functions, by the clip that registered them and frame (0-based); the main
    // timeline's document object runs its own as its frames are entered.
    std::map<Object*, std::map<int, Value>> frameScripts;
    Object* documentObject = nullptr;
    int frameScriptRun = -1;  // the last frame whose script ran
    void RunFrameScript();
    // The player's classes (player.h): their state, what the sweep keeps of it, the frame's events.
    std::shared_ptr<PlayerState> player;
    void MarkPlayer(Object* o, std::vector<Object*>& work);  // o null: the roots
    void SweepPlayer();
    void RunFrameBlocks();  // the entered frames' DoABC and SymbolClass

private:
    void BuildDocumentClass(const std::string& name);
    void Collect();
public:
    void MarkValue(const Value& v, std::vector<Object*>& work);
private:
    std::vector<std::unique_ptr<Object>> heap;
    std::size_t heapAfterSweep = 0;
};

// Runs a method body: locals hold the receiver and the arguments, already checked and coerced.
Value RunBody(Machine& m, LoadedAbc& abc, const AbcBody& body, std::vector<Value>& locals, const ScopeChain& outer,
              Klass* owner);
// Strings are held as UTF-8; the language counts and indexes them in UTF-16 units.
std::u16string ToUnits(const std::string& s);
std::string FromUnits(const std::u16string& units);

// Installs the top-level classes and functions (builtins.cpp).
void InstallLibrary(Machine& m);
void InstallDate(Machine& m);  // builtins_date.cpp
void InstallXml(Machine& m);   // lib_xml.cpp

}  // namespace vorlane::swf::avm2
