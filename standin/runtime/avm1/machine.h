// The ActionScript 1/2 machine: values and objects in a heap of its own, the
// interpreter (opcodes.h), the collector, and the built-in libraries (one file
// each, natives.h). It runs one stage's movie: the stage calls it through the
// ScriptMachine interface, and it reaches display objects through the stage.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "runtime/avm1/opcodes.h"
#include "runtime/avm1/value.h"
#include "runtime/display/stage.h"

namespace vorlane::swf {

// The clip properties scripts reach by number (_x .. _ymouse) and by name.
inline constexpr int kPropertyCountForScripts = 22;
int PropertyIndexOf(const std::string& name);  // -1 for a name that is no property
bool StartsWithNoCaseText(const std::string& text, const std::string& prefix);
std::string UrlDecodeText(const std::string& in);  // + as space, %XX as the byte
// Each name=value of a&b-joined, URL-encoded text (names that decode empty are skipped).
void ForEachUrlVariable(const std::string& text, const std::function<void(std::string, std::string)>& each);

// A number as the 32-bit integer the bit operations work on (modulo 2^32; NaN and infinities are 0).
inline std::int32_t ToInt32(double v) {
    if (!std::isfinite(v)) return 0;
    double m = std::fmod(std::trunc(v), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}
inline std::uint32_t ToUint32(double v) { return static_cast<std::uint32_t>(ToInt32(v)); }

// The objects the machine itself holds: the global object and the prototypes and objects it makes (all in
// the heap; not owned). Listed once: the collector marks what the list names, and a new movie drops them all.
#define VORLANE_AVM1_GLOBALS(X)                                                                                   \
    X(global) X(objectProto) X(functionProto) X(arrayProto) X(stringProto) X(numberProto) X(booleanProto)        \
    X(clipProto) X(dateProto) X(colorProto) X(soundProto) X(loadVarsProto) X(keyObject) X(mouseObject)           \
    X(stageObject) X(xmlProto) X(xmlNodeProto) X(sharedObjectProto) X(loaderProto) X(textFieldProto)             \
    X(textFormatProto) X(errorProto) X(bitmapDataProto) X(rectangleProto) X(pointProto) X(colorTransformProto)     \
    X(localConnectionProto)

struct Avm1Globals {
#define VORLANE_AVM1_GLOBAL(name) Object* name = nullptr;
    VORLANE_AVM1_GLOBALS(VORLANE_AVM1_GLOBAL)
#undef VORLANE_AVM1_GLOBAL
    template <typename Visit>
    void ForEachGlobal(Visit&& visit) const {
#define VORLANE_AVM1_GLOBAL(name) visit(name);
        VORLANE_AVM1_GLOBALS(VORLANE_AVM1_GLOBAL)
#undef VORLANE_AVM1_GLOBAL
    }
};

// What the machine keeps with each display object: the clip's variables, and its script object.
struct ClipScript final : ScriptSlot {
    using VarMap = std::map<std::string, Value, NoCaseLess>;
    VarMap variables;
    Object* object = nullptr;  // made when first asked for; in the heap
};

class Avm1Machine final : public ScriptMachine, private Avm1Globals {
public:
    explicit Avm1Machine(Stage& stage) : stage(stage) {}  // stage not owned
    ~Avm1Machine() override;
    Avm1Machine(const Avm1Machine&) = delete;
    Avm1Machine& operator=(const Avm1Machine&) = delete;

    // The built-in libraries (natives.h, lib_*.cpp): nested, so their functions reach the machine's
    // state; public, so the interpreter's clip actions can name two of them.
    struct Libraries;

    // The host's variable calls, on the main timeline.
    void SetVariable(const std::string& name, const std::string& value);
    std::optional<std::string> GetVariable(const std::string& name);

    // ---- What the stage asks of the machine ----
    void Reset() override;
    void InstanceCreated(Instance& inst) override;
    void InstanceRenamed(Instance& inst) override { RefreshClipPaths(inst); }
    void ForgetVariables(Instance& inst) override;
    void RunActions(Instance& context, std::span<const std::uint8_t> code, int nesting) override {
        RunScript(&context, code, nesting);
    }
    void ConstructPlaced(Instance& clip) override;
    // A clip becoming an instance of a registered class knows it as a constructor would have made it.
    void MadeByClass(Object* clip, const Value& registered);
    void CallClipHandler(Instance& clip, const char* name, Instance* argument = nullptr) override;
    bool HasClipHandler(const Instance& clip, const char* name) const override;
    void ClipEvent(Instance& clip, std::uint32_t event, int keyCode = 0) override { RunClipEvent(clip, event, keyCode); }
    void BroadcastClipEvent(std::uint32_t event, const char* handler, int keyCode = 0) override;
    void MouseEvent(std::uint32_t event, const char* handler) override;
    bool KeyEvent(int keyCode) override;
    void FocusChanged(Instance* old, Instance* now) override;
    bool KeyDown(int keyCode) override;
    void KeyUp(int keyCode) override;
    void RunTimers() override {
        RunIntervals();
        if (!stage.firstFrameTimers) RunNetStreams();
    }
    void SoundsEnded(const std::vector<std::uint64_t>& tokens) override;
    void EndOfTick() override;
    bool ReadVariable(Instance& scope, const std::string& name, std::string& text) override;
    void WriteVariable(Instance& scope, const std::string& name, const std::string& text) override;
    void VariablesLoaded(Instance& target, const std::string& text) override;
    void TellLoader(std::uint64_t loader, const LoadNotice& notice) override;
    void ForgetLoader(std::uint64_t loader) override { loaders.erase(loader); }

private:
    friend struct NativeCall;  // reads a native's arguments through the machine's conversions
    using VarMap = ClipScript::VarMap;
    // Every display object gets its slot when the stage creates it (InstanceCreated); one made while another
    // machine ran the stage's movie gets one when this machine first reaches it (read only, it has no variables).
    ClipScript& ScriptOf(Instance& inst) {
        if (!inst.script) InstanceCreated(inst);
        return static_cast<ClipScript&>(*inst.script);
    }
    static const ClipScript& ScriptOf(const Instance& inst) {
        static const ClipScript none;
        return inst.script ? static_cast<const ClipScript&>(*inst.script) : none;
    }
    ClipScript::VarMap& Vars(Instance& inst) { return ScriptOf(inst).variables; }
    static const ClipScript::VarMap& Vars(const Instance& inst) { return ScriptOf(inst).variables; }

    Stage& stage;  // not owned: the stage whose movie this machine runs

    void StoreVariable(Instance& inst, const std::string& name, Value value);
    void RunScript(Instance* context, std::span<const std::uint8_t> code, int nesting = 0);
    // A load a script asked for, with the MovieClipLoader told of its progress.
    void QueueMovieLoad(const std::string& url, Instance* target, int level, Value loader = {});
    std::map<std::uint64_t, Object*> loaders;  // by token: the listeners of loads in progress
    std::uint64_t nextLoader = 1;
    // sceneBias: GotoFrame2's frames before the scene, added to a label's frame too.
    void GotoIn(Instance& inst, const Value& frame, bool play, int sceneBias = 0);

    // ---- Objects, calls and the interpreter (interpreter.cpp), the globals (globals_and_events.cpp) ----
    struct ExecFrame;
    struct Operation;  // one action record, as its handler sees it
    // kJump comes only from a handler: the machine goes on at Operation::jump.
    enum class Flow { kNormal, kJump, kReturn, kThrow, kAbort };
    void InitGlobals();
    // The built-in objects are made when a script first needs them: most movies' first frames have none.
    void EnsureGlobals() {
        if (!global) InitGlobals();
    }
    void DropGlobals();
    Object* NewObject(Object::Kind kind, Object* proto);
    Object* NewNative(NativeFunction native, const char* name = nullptr, Object* into = nullptr);
    Object* NewArray(std::vector<Value> elements = {});
    // An object's own property, its built-in members included.
    bool OwnProperty(Object* o, const std::string& name, Value& out);
    Object* ClipObject(Instance& inst);
    void RefreshClipPaths(Instance& inst, int nesting = 0);  // after a rename
    Instance* ClipOf(const Value& v) const;
    Value GetMember(const Value& target, const std::string& name);
    // The setter of a getter-and-setter property (addProperty) of that name, found from `from` along the
    // prototype chain before `stop`, takes the value; false when there is none.
    bool SetThroughAccessor(Object* from, const Object* stop, const Value& target, const std::string& name,
                            const Value& value);
    void SetMember(const Value& target, const std::string& name, const Value& value);
    Value Watched(const Value& target, const std::string& name, const Value& value);  // what a watcher makes of it
    bool DeleteMember(const Value& target, const std::string& name);
    bool DeleteFrom(const Value& owner, const std::string& name);  // DeleteMember, with a warning for a primitive
    // home: the object the function was found on, for super.
    Value CallValue(const Value& function, const Value& self, std::vector<Value>& args, int depth, Object* home = nullptr);
    Object* HolderOf(const Value& owner, const std::string& name);
    // super.name(args) on super's this; an empty name calls the constructor super() names (super_calls.cpp).
    Value CallSuper(Object* super, const std::string& name, std::vector<Value>& args, int depth);
    Value SuperMember(Object* super, const std::string& name);  // super.name, a getter's run on super's this
    Value CallMember(const Value& target, const std::string& name, std::vector<Value>& args, int depth);
    Value Construct(const Value& constructor, std::vector<Value>& args, int depth);
    Flow Execute(ExecFrame& f, std::size_t begin, std::size_t end);
    // The handler of each opcode of opcodes.h (codes that share one name it once); OpUnknown passes over the rest.
#define VORLANE_AVM1_HANDLER(code, Name) Flow Op##Name(ExecFrame& f, Operation& op);
#define VORLANE_AVM1_SAME_HANDLER(code, Name, Handler)
    VORLANE_AVM1_OPCODES(VORLANE_AVM1_HANDLER, VORLANE_AVM1_SAME_HANDLER)
#undef VORLANE_AVM1_HANDLER
#undef VORLANE_AVM1_SAME_HANDLER
    Flow OpUnknown(ExecFrame& f, Operation& op);
    // What the handlers share.
    void Push(ExecFrame& f, Value v);  // a string cut to maxStringLength and counted; nothing past maxStack
    Value Pop(ExecFrame& f);           // undefined from an empty stack
    // A register as the frame sees it: its own, or past its count its caller's; null past every frame's.
    Value* RegisterOf(ExecFrame& f, std::uint8_t index);
    ExecFrame* running = nullptr;  // the frame whose code runs now
    std::vector<Value> PopArgs(ExecFrame& f);  // a count, then up to that many values
    Instance* CurrentTarget(const ExecFrame& f) const;  // the clip the script targets, else its own
    Instance* ClipNamed(Instance& from, const Value& v);  // a clip's object, or a target path from a clip
    double NumberOf(const Value& v);   // through valueOf
    bool LooseEquals(Value a, Value b);
    // A comparison's or logical operator's result: before format 5 a number, 1 or 0.
    Value Truth(bool b) const;
    Value LessThan(Value a, Value b);  // two strings by their text; undefined when either number is NaN
    bool TextLess(const std::string& a, const std::string& b) const;
    void PushEnumeration(ExecFrame& f, const Value& v);
    // Jump and If: the offset counts from the record after; a branch out of the code ends it.
    Flow Branch(ExecFrame& f, Operation& op, std::int16_t offset);
    // DefineFunction and DefineFunction2: the body follows the record, and the machine goes on past it.
    Flow DefineScriptFunction(ExecFrame& f, Operation& op, bool withRegisters);
    // The stack, registers and scope of finished frames are kept for the next: every script and call needs them.
    struct SpareFrame {
        std::vector<Value> stack, registers;
        std::vector<Object*> scope;
    };
    std::vector<SpareFrame> spareFrames;
    void TakeSpareVectors(ExecFrame& f);
    void KeepSpareVectors(ExecFrame& f);
    Value LookupName(ExecFrame& f, const std::string& name);
    void AssignName(ExecFrame& f, const std::string& name, const Value& value);
    std::string Text(const Value& v);  // as a string, through a script's own toString where it has one
    int textNesting = 0;               // built-in toStrings in progress (an array's elements' own)
    int watchNesting = 0;              // watchers in progress (one may set what another watches)
    // A getter (addProperty) run for a read; past 65 nested ones a read gives undefined without running it.
    Value CallGetter(const Value& getter, const Value& self, Object* home);
    int getterNesting = 0;
    Value Primitive(const Value& v);   // valueOf
    bool InstanceOf(const Value& v, Object* constructor);
    std::vector<std::string> EnumerableNames(const Value& v);
    void CollectGarbage();
    void Mark(Object* o);
    void MarkValue(const Value& v) {
        if (v.IsObject()) Mark(v.object);
    }
    void CallHandler(Instance& inst, const char* name, std::vector<Value> args = {});
    void RunClipEvent(Instance& inst, std::uint32_t event, int keyCode = 0);
    void NotifyListeners(Object* broadcaster, const char* method, std::vector<Value> args = {});
    void RunIntervals();
    void RunNetStreams();  // lib_video.cpp
    std::vector<Object*> netStreams;  // NetStreams with a file open: kept alive while they play
    // hitTest with its shape flag: the point (twips, in the space toParent maps from the parent) on what the clip draws.
    bool HitsShape(const ShapeDef& shape, Point local) const;
    bool HitsInstance(const Instance& inst, const Matrix& parentToGlobal, Point global, int nesting) const;
    bool HitsCharacter(const Character& c, const Instance* owner, const Matrix& toGlobal, Point global, int nesting) const;
    // A clip method of the clip library on that clip (the interpreter's CloneSprite and RemoveSprite).
    Value ClipMethod(Value (*method)(Avm1Machine&, Instance&, NativeCall&), Instance* clip, std::vector<Value>& args, int depth);

    bool SplitVariable(Instance* context, const std::string& name, Instance*& target, std::string& variable) const;
    Value GetVar(Instance* context, const std::string& name);
    bool FindVar(Instance* context, const std::string& name, Value& out);
    Value ClipValue(Instance& inst);  // the clip's object (its target path when the heap is full)
    void SetVar(Instance* context, const std::string& name, const Value& value);
    Value GetProp(Instance& inst, int index) const;
    void SetProp(Instance& inst, int index, const Value& value);

    // ---- Text fields as scripts see them ----
    bool GetFieldProperty(Instance& inst, const std::string& name, Value& out);
    // A clip's Flash 8 looks (filters, blendMode, cacheAsBitmap, opaqueBackground), from format 8 on (lib_filters.cpp).
    bool GetLookProperty(Instance& inst, const std::string& name, Value& out);
    bool SetLookProperty(Instance& inst, const std::string& name, const Value& value);
    bool SetFieldProperty(Instance& inst, const std::string& name, const Value& value);
    Value TextFormatOf(Instance& inst);
    void ApplyTextFormat(Instance& inst, const Value& format);

    VarMap NewVarMap() const { return VarMap(NoCaseLess{stage.exactNames}); }

    std::size_t variableBytes = 0;
    std::map<std::uint64_t, Object*> startedSounds;  // by mixer token: the Sound object that started the voice
    std::uint64_t nextSoundToken = 1;
    Value registers[4];
    // The values a frame's script leaves on the stack: the next script (of any clip) finds them there.
    std::vector<Value> sharedStack;
    std::uint32_t randomState = 12345;

    std::vector<std::unique_ptr<Object>> heap;  // every script object
    struct Interval {
        int id = 0;
        Value function, self;
        std::string method;
        double period = 0, due = 0;
        std::vector<Value> args;
    };
    std::vector<Interval> intervals;
    int nextInterval = 1;
    Value thrown;
    bool throwing = false;
    bool aborted = false;
    std::size_t scriptSteps = 0;  // of the script (or event handler) in progress, with the calls it makes
    std::uintptr_t stackBase = 0;  // where the outermost script call began
    void BeginScript() {
        char here;
        stackBase = reinterpret_cast<std::uintptr_t>(&here);
        if (throwing) ReportUncaught();
        aborted = throwing = false;
        thrown = Value::Undefined();
        scriptSteps = 0;
    }  // the script in progress was ended (call depth)
    std::size_t heapAfterLastSweep = 0;
    // Each outermost script begins with BeginScript, and one follows it: an exception the script before
    // left uncaught is reported then, before anything else runs.
    void ReportUncaught();
};

}  // namespace vorlane::swf
