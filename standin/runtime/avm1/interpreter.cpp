// The action machine: SWF 4 to 8 actions over values, objects, functions
// with closures and registers, with-blocks and exceptions.
//
// Every run counts its steps against the player's budgets (per script and per
// tick), calls nest at most maxCallDepth deep (deeper ends the whole script,
// as the format's players do), strings and arrays have caps, and objects live
// in a heap with a ceiling, swept between ticks. So a hostile movie can spin,
// recurse or allocate, and the movie goes on with the next tick.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/avm1/exec_frame.h"
#include "runtime/avm1/natives.h"
#include "runtime/movie/bit_reader.h"

namespace vorlane::swf {

namespace {

bool Contains(const std::string& s, char c) { return s.find(c) != std::string::npos; }

}  // namespace

// ---- Names ----

Value Avm1Machine::LookupName(ExecFrame& f, const std::string& name) {
    Instance* target = stage.Lookup(f.targetClip);
    if (!target) target = stage.Lookup(f.originalClip);
    if (!target) return Value::Undefined();
    if (Contains(name, '/') || Contains(name, ':')) return GetVar(target, name);
    if (EqualsNoCase(name, "this")) {
        // A script may assign a variable of that name: the innermost scope holding one gives it (a function's
        // activation holds its own this), else the object the code runs on.
        for (std::size_t i = f.scope.size(); i-- > 0;) {
            Object* s = f.scope[i];
            if (s == global) break;
            Value v;
            if (s->kind != Object::kClip) {
                if (OwnProperty(s, name, v)) return v;
            } else if (!f.inFunction && i == 1) {
                auto it = Vars(*target).find(name);
                if (it != Vars(*target).end()) return it->second;
            }
        }
        if (f.inFunction) return f.self;
        return Value::Of(ClipObject(*target));
    }
    // Format 4 has no global object (its NaN and Infinity are names like any other), and 5 no name for it.
    const int version = stage.movie->version;
    if (EqualsNoCase(name, "_global") && version >= 6) return Value::Of(global);
    if (Contains(name, '.')) {
        // a.b.c: the first name through the scopes, the rest as members.
        std::size_t dot = name.find('.');
        Value v = LookupName(f, name.substr(0, dot));
        while (dot != std::string::npos) {
            std::size_t next = name.find('.', dot + 1);
            std::string part = name.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
            v = GetMember(v, part);
            dot = next;
        }
        return v;
    }
    for (std::size_t i = f.scope.size(); i-- > 0;) {
        Object* s = f.scope[i];
        if (s == global) break;
        if (s->kind == Object::kClip) {
            // A script's own clip scope follows its current target (tellTarget).
            Instance* inst = (!f.inFunction && i == 1) ? target : stage.Lookup(s->clip);
            if (!inst) continue;
            Value v;
            if (FindVar(inst, name, v)) return v;
            continue;
        }
        Value v;
        for (Object* p = s; p; p = p->proto)
            if (OwnProperty(p, name, v)) return v;
    }
    Value v;
    if (version >= 5 && OwnProperty(global, name, v)) return v;
    return Value::Undefined();
}

void Avm1Machine::AssignName(ExecFrame& f, const std::string& name, const Value& value) {
    Instance* target = stage.Lookup(f.targetClip);
    if (!target) target = stage.Lookup(f.originalClip);
    if (!target) return;
    if (Contains(name, '/') || Contains(name, ':')) {
        SetVar(target, name, value);
        return;
    }
    if (Contains(name, '.')) {
        std::size_t last = name.rfind('.');
        Value owner = LookupName(f, name.substr(0, last));
        if (owner.IsObject()) {
            SetMember(owner, name.substr(last + 1), value);
        } else {
            SetVar(target, name, value);
        }
        return;
    }
    // The innermost activation or with-object that has the name gets it; otherwise the clip.
    for (std::size_t i = f.scope.size(); i-- > 0;) {
        Object* s = f.scope[i];
        if (s == global) break;
        if (s->kind == Object::kClip) {
            if (i <= 1) break;  // the script's own clip
            // with (clip): a property or a name the clip has is set on it.
            Instance* inst = stage.Lookup(s->clip);
            Value existing;
            if (inst && (PropertyIndexOf(name) >= 0 || FindVar(inst, name, existing))) {
                SetVar(inst, name, value);
                return;
            }
            continue;
        }
        if (s->properties.count(name)) {
            s->properties[name] = value;
            return;
        }
    }
    if (f.inFunction) {
        // In a function, an undeclared name lands on the clip the function was defined on.
        for (auto it = f.scope.rbegin(); it != f.scope.rend(); ++it)
            if ((*it)->kind == Object::kClip)
                if (Instance* inst = stage.Lookup((*it)->clip)) {
                    SetVar(inst, name, value);
                    return;
                }
    }
    SetVar(target, name, value);
}

// ---- The interpreter ----

void Avm1Machine::ReportUncaught() {
    const Value pending = thrown;
    throwing = aborted = false;
    thrown = Value::Undefined();
    scriptSteps = 0;
    // Its text through its own toString, as the script would read it; an exception in that one is dropped.
    const std::string text = Text(pending);
    stage.host->Warning("Warning: Uncaught exception, " + text);
}

void Avm1Machine::RunScript(Instance* context, std::span<const std::uint8_t> code, int nesting) {
    if (!context || nesting > 8) return;
    EnsureGlobals();
    ExecFrame f;
    TakeSpareVectors(f);
    f.code = code;
    f.registers.resize(4);
    f.originalClip = f.targetClip = context->serial;
    f.scope.push_back(global);
    if (Object* clip = ClipObject(*context)) f.scope.push_back(clip);
    f.depth = nesting;
    // A frame called from a script (Call) shares its caller's budget.
    if (nesting == 0) BeginScript();
    // The stack is one for all scripts: what one leaves, the next finds.
    f.stack.swap(sharedStack);
    Execute(f, 0, code.size());
    sharedStack.swap(f.stack);
    if (nesting == 0) BeginScript();
    KeepSpareVectors(f);
}

void Avm1Machine::TakeSpareVectors(ExecFrame& f) {
    if (spareFrames.empty()) {
        f.stack.reserve(16);
        return;
    }
    SpareFrame& spare = spareFrames.back();
    f.stack = std::move(spare.stack);
    f.registers = std::move(spare.registers);
    f.scope = std::move(spare.scope);
    spareFrames.pop_back();
}

void Avm1Machine::KeepSpareVectors(ExecFrame& f) {
    if (spareFrames.size() >= 8) return;
    f.stack.clear();
    f.registers.clear();
    f.scope.clear();
    spareFrames.push_back({std::move(f.stack), std::move(f.registers), std::move(f.scope)});
}

// One action record as its handler sees it. When the handler runs, f.pc is already past the record.
struct Avm1Machine::Operation {
    BitReader operands;     // the bytes after the record's header
    Instance& target;       // the clip the actions act on: the script's own, or the one it set as its target
    std::size_t jump = 0;   // where Flow::kJump sends the machine

    Flow JumpTo(std::size_t pc) {
        jump = pc;
        return Flow::kJump;
    }
};

Avm1Machine::Flow Avm1Machine::Execute(ExecFrame& f, std::size_t begin, std::size_t end) {
    using Handler = Flow (Avm1Machine::*)(ExecFrame&, Operation&);
    struct HandlerTable {
        Handler at[256];
    };
    static constexpr HandlerTable kHandlers = [] {
        HandlerTable table{};
        // A code no action has is passed over by its length.
        for (Handler& handler : table.at) handler = &Avm1Machine::OpUnknown;
#define VORLANE_AVM1_HANDLER_ENTRY(code, Name) table.at[code] = &Avm1Machine::Op##Name;
#define VORLANE_AVM1_SAME_HANDLER_ENTRY(code, Name, Handler) table.at[code] = &Avm1Machine::Op##Handler;
        VORLANE_AVM1_OPCODES(VORLANE_AVM1_HANDLER_ENTRY, VORLANE_AVM1_SAME_HANDLER_ENTRY)
#undef VORLANE_AVM1_HANDLER_ENTRY
#undef VORLANE_AVM1_SAME_HANDLER_ENTRY
        return table;
    }();

    // The frame runs until it returns (try and with blocks run in it again, nested).
    struct Running {
        ExecFrame*& running;
        ExecFrame* outer;
        ~Running() { running = outer; }
    } runningNow{running, running};
    running = &f;
    const std::span<const std::uint8_t> code = f.code;
    end = std::min(end, code.size());
    f.pc = std::max(f.pc, begin);
    while (f.pc >= begin && f.pc < end) {
        if (aborted) return Flow::kAbort;
        if (++scriptSteps > stage.limits.maxActionSteps || ++stage.stepsThisRun > stage.limits.maxStepsPerRun ||
            f.stringBytes > stage.limits.maxStringBytesPerScript) {
            aborted = true;
            return Flow::kAbort;
        }
        // The record's header: its code, then for codes with operands their length; all of it within the block.
        const std::uint8_t opcode = code[f.pc];
        if (opcode == kEndOfActions) {
            f.pc = end;
            break;
        }
        std::size_t next = f.pc + 1;
        std::span<const std::uint8_t> operands;
        if (opcode >= kFirstCodeWithOperands) {
            const std::size_t room = end - f.pc;
            std::size_t length = 0;
            if (room >= 3) length = code[f.pc + 1] | static_cast<std::size_t>(code[f.pc + 2]) << 8;
            // A header or operands cut off by the block's end end the block.
            if (room < 3 || length > room - 3) {
                f.pc = end;
                break;
            }
            operands = code.subspan(f.pc + 3, length);
            next = f.pc + 3 + length;
        }
        f.pc = next;
        Instance* t = CurrentTarget(f);
        if (!t) return Flow::kAbort;
        Operation op{BitReader(operands), *t};
        switch (const Flow flow = (this->*kHandlers.at[opcode])(f, op)) {
        case Flow::kNormal:
            // An exception from a call the action made on its way (a valueOf, a getter, a setter) goes on up.
            if (throwing) return Flow::kThrow;
            break;
        case Flow::kJump: f.pc = op.jump; break;
        default: return flow;
        }
    }
    return Flow::kNormal;
}

// ---- What the handlers share ----

void Avm1Machine::Push(ExecFrame& f, Value v) {
    if (v.type == Value::kString) {
        if (v.text.size() > stage.limits.maxStringLength) v.text.resize(stage.limits.maxStringLength);
        f.stringBytes += v.text.size();
    }
    if (f.stack.size() < stage.limits.maxStack) f.stack.push_back(std::move(v));
}

Value* Avm1Machine::RegisterOf(ExecFrame& f, std::uint8_t index) {
    ExecFrame* at = &f;
    for (int guard = 0; at && index >= at->registers.size() && guard < 256; ++guard) at = at->caller;
    return at && index < at->registers.size() ? &at->registers[index] : nullptr;
}

Value Avm1Machine::Pop(ExecFrame& f) {
    if (f.stack.empty()) return Value::Undefined();
    Value v = std::move(f.stack.back());
    f.stack.pop_back();
    return v;
}

std::vector<Value> Avm1Machine::PopArgs(ExecFrame& f) {
    double n = NumberOf(Pop(f));
    std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 65535.0)) : 0;
    std::vector<Value> args;
    for (std::size_t i = 0; i < count && !f.stack.empty(); ++i) args.push_back(Pop(f));
    return args;
}

Instance* Avm1Machine::CurrentTarget(const ExecFrame& f) const {
    Instance* t = stage.Lookup(f.targetClip);
    return t ? t : stage.Lookup(f.originalClip);
}

Instance* Avm1Machine::ClipNamed(Instance& from, const Value& v) {
    Instance* clip = ClipOf(v);
    return clip ? clip : stage.ResolveTarget(&from, Text(v));
}

double Avm1Machine::NumberOf(const Value& v) { return Primitive(v).ToNumber(stage.movie->version); }

bool Avm1Machine::LooseEquals(Value a, Value b) {
    if (a.type == Value::kObject && b.type == Value::kObject) return a.object == b.object;
    if (a.type == Value::kObject) a = Primitive(a);
    if (b.type == Value::kObject) b = Primitive(b);
    if (a.type == b.type) {
        switch (a.type) {
        case Value::kUndefined:
        case Value::kNull: return true;
        case Value::kBool: return a.boolean == b.boolean;
        // Two numbers (an object's valueOf's among them): NaN equals NaN, unlike in the older equals.
        case Value::kNumber: return a.number == b.number || (std::isnan(a.number) && std::isnan(b.number));
        case Value::kString: return a.text == b.text;
        case Value::kObject: return a.object == b.object;
        }
    }
    bool aNothing = a.type == Value::kUndefined || a.type == Value::kNull;
    bool bNothing = b.type == Value::kUndefined || b.type == Value::kNull;
    if (aNothing || bNothing) return aNothing && bNothing;
    // Of different types, as numbers: a text that reads as NaN equals nothing.
    return a.ToNumber(stage.movie->version) == b.ToNumber(stage.movie->version);
}

Value Avm1Machine::LessThan(Value a, Value b) {
    a = Primitive(a);
    b = Primitive(b);
    if (a.type == Value::kString && b.type == Value::kString) return Truth(TextLess(a.text, b.text));
    double x = a.ToNumber(stage.movie->version), y = b.ToNumber(stage.movie->version);
    if (std::isnan(x) || std::isnan(y)) return Value::Undefined();
    return Truth(x < y);
}

// Format 4 scripts' comparisons give 1 or 0; a function's code (which format 4 never had) gives booleans.
Value Avm1Machine::Truth(bool b) const {
    if (stage.movie->version < 5 && !(running && running->inFunction)) return Value::Number(b ? 1 : 0);
    return Value::Bool(b);
}

// Texts compare by their UTF-16 units from format 6 (a character past U+FFFF sorts by its first half), by
// bytes before it.
bool Avm1Machine::TextLess(const std::string& a, const std::string& b) const {
    const int version = stage.movie->version;
    auto ascii = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    if (version < 6 || (ascii(a) && ascii(b))) return a < b;
    return UnitsOf(a, version) < UnitsOf(b, version);
}

Avm1Machine::Flow Avm1Machine::Branch(ExecFrame& f, Operation& op, std::int16_t offset) {
    long long next = static_cast<long long>(f.pc) + offset;
    if (!op.operands.Ok() || next < 0 || next > static_cast<long long>(f.code.size())) return op.JumpTo(f.code.size());
    return op.JumpTo(static_cast<std::size_t>(next));
}

Avm1Machine::Flow Avm1Machine::DefineScriptFunction(ExecFrame& f, Operation& op, bool withRegisters) {
    BitReader& p = op.operands;
    auto sf = std::make_unique<ScriptFunction>();
    sf->name = p.String();
    std::uint16_t params = p.U16();
    sf->second = withRegisters;
    if (sf->second) {
        sf->registerCount = p.U8();
        sf->flags = p.U16();
    }
    for (std::uint16_t i = 0; i < params && p.Ok(); ++i) {
        sf->paramRegisters.push_back(sf->second ? p.U8() : 0);
        sf->params.push_back(p.String());
    }
    std::uint16_t size = p.U16();
    if (!p.Ok()) return Flow::kNormal;  // a damaged record defines nothing, and what follows it runs
    const std::size_t bodyEnd = std::min<std::size_t>(f.pc + size, f.code.size());
    sf->body = f.code.subspan(f.pc, bodyEnd - f.pc);
    sf->scope = f.scope;
    sf->clip = f.originalClip;
    sf->constants = f.constants;
    Object* fn = NewObject(Object::kFunction, functionProto);
    if (!fn) return op.JumpTo(bodyEnd);
    fn->function = std::move(sf);
    Object* proto = NewObject(Object::kPlain, objectProto);
    if (proto) {
        proto->properties["constructor"] = Value::Of(fn);
        fn->properties["prototype"] = Value::Of(proto);
    }
    const std::string& name = fn->function->name;
    if (name.empty()) {
        Push(f, Value::Of(fn));
    } else if (f.inFunction) {
        f.activation->properties[name] = Value::Of(fn);
    } else {
        SetVar(&op.target, name, Value::Of(fn));
    }
    return op.JumpTo(bodyEnd);
}

// ---- The handlers, in the order of their codes ----

Avm1Machine::Flow Avm1Machine::OpUnknown(ExecFrame&, Operation&) { return Flow::kNormal; }

Avm1Machine::Flow Avm1Machine::OpNextFrame(ExecFrame&, Operation& op) {
    GotoIn(op.target, Value::Number(op.target.frame + 2), false);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpPreviousFrame(ExecFrame&, Operation& op) {
    GotoIn(op.target, Value::Number(op.target.frame), false);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpPlay(ExecFrame&, Operation& op) {
    op.target.playing = true;
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpStop(ExecFrame&, Operation& op) {
    op.target.playing = false;
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpToggleQuality(ExecFrame&, Operation&) { return Flow::kNormal; }

Avm1Machine::Flow Avm1Machine::OpStopSounds(ExecFrame&, Operation&) {
    stage.StopAllSounds();
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpAdd(ExecFrame& f, Operation&) {
    Value bv = Pop(f), av = Pop(f);
    const double a = NumberOf(av), b = NumberOf(bv);
    Push(f, Value::Number(a + b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpSubtract(ExecFrame& f, Operation&) {
    Value bv = Pop(f), av = Pop(f);
    const double a = NumberOf(av), b = NumberOf(bv);
    Push(f, Value::Number(a - b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpMultiply(ExecFrame& f, Operation&) {
    Value bv = Pop(f), av = Pop(f);
    const double a = NumberOf(av), b = NumberOf(bv);
    Push(f, Value::Number(a * b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpDivide(ExecFrame& f, Operation&) {
    Value bv = Pop(f), av = Pop(f);
    const double a = NumberOf(av), b = NumberOf(bv);
    if (b == 0 && stage.movie->version < 5 && !f.inFunction) {
        Push(f, Value::String("#ERROR#"));  // a format 4 script's own division by zero
    } else {
        Push(f, Value::Number(a / b));
    }
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpEquals(ExecFrame& f, Operation&) {
    double b = NumberOf(Pop(f)), a = NumberOf(Pop(f));  // the second operand converted first
    Push(f, Truth(a == b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpLess(ExecFrame& f, Operation&) {
    Value bv = Pop(f), av = Pop(f);
    const double a = NumberOf(av), b = NumberOf(bv);
    Push(f, Truth(a < b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpAnd(ExecFrame& f, Operation&) {
    const int version = stage.movie->version;
    bool b = Pop(f).ToBool(version), a = Pop(f).ToBool(version);
    Push(f, Truth(a && b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpOr(ExecFrame& f, Operation&) {
    const int version = stage.movie->version;
    bool b = Pop(f).ToBool(version), a = Pop(f).ToBool(version);
    Push(f, Truth(a || b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpNot(ExecFrame& f, Operation&) {
    Push(f, Truth(!Pop(f).ToBool(stage.movie->version)));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpStringEquals(ExecFrame& f, Operation&) {
    Value bv = Pop(f), av = Pop(f);
    const std::string a = Text(av), b = Text(bv);
    Push(f, Truth(a == b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpStringLength(ExecFrame& f, Operation&) {
    Push(f, Value::Number(static_cast<double>(Text(Pop(f)).size())));
    return Flow::kNormal;
}

// The string, its 1-based index and the count, on the stack in that order.
Avm1Machine::Flow Avm1Machine::OpStringExtract(ExecFrame& f, Operation&) {
    double count = NumberOf(Pop(f)), index = NumberOf(Pop(f));
    std::string s = Text(Pop(f));
    if (!std::isfinite(index) || !std::isfinite(count)) {
        Push(f, Value::String(""));
        return Flow::kNormal;
    }
    long long from = std::max(0LL, static_cast<long long>(std::clamp(index, 0.0, 1e12)) - 1);
    long long n = count < 0 ? static_cast<long long>(s.size()) : static_cast<long long>(std::clamp(count, 0.0, 1e12));
    if (from >= static_cast<long long>(s.size()) || n <= 0) {
        Push(f, Value::String(""));
    } else {
        Push(f, Value::String(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(n))));
    }
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpPop(ExecFrame& f, Operation&) {
    Pop(f);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpToInteger(ExecFrame& f, Operation&) {
    double v = NumberOf(Pop(f));
    Push(f, Value::Number(std::isfinite(v) ? std::trunc(v) : 0));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpGetVariable(ExecFrame& f, Operation&) {
    std::string name = Text(Pop(f));
    Push(f, LookupName(f, name));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpSetVariable(ExecFrame& f, Operation&) {
    Value value = Pop(f);
    std::string name = Text(Pop(f));
    AssignName(f, name, value);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpSetTarget2(ExecFrame& f, Operation&) {
    Value v = Pop(f);
    // A clip is found again by its path: of two clips of one name, the first placed is the target.
    Instance* n = ClipOf(v);
    if (n) n = stage.ResolveTarget(stage.Lookup(f.originalClip), stage.TargetPath(*n, false));
    if (!n && !ClipOf(v)) {
        std::string path = Text(v);
        n = path.empty() ? stage.Lookup(f.originalClip) : stage.ResolveTarget(stage.Lookup(f.originalClip), path);
    }
    f.targetClip = n ? n->serial : f.originalClip;
    f.targetMissing = !n;
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpStringAdd(ExecFrame& f, Operation&) {
    Value bv = Pop(f), av = Pop(f);
    const std::string a = Text(av), b = Text(bv);
    Push(f, Value::String(a + b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpGetProperty(ExecFrame& f, Operation& op) {
    double n = NumberOf(Pop(f));
    int index = std::isfinite(n) ? static_cast<int>(std::clamp(n, -1.0, 100.0)) : -1;
    Value where = Pop(f);
    Instance* inst = f.targetMissing && where.type == Value::kString && where.text.empty() ? nullptr : ClipNamed(op.target, where);
    Push(f, inst && index >= 0 && index < kPropertyCountForScripts ? GetProp(*inst, index) : Value::Undefined());
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpSetProperty(ExecFrame& f, Operation& op) {
    Value value = Pop(f);
    double n = NumberOf(Pop(f));
    int index = std::isfinite(n) ? static_cast<int>(std::clamp(n, -1.0, 100.0)) : -1;
    Value where = Pop(f);
    Instance* inst = ClipNamed(op.target, where);
    if (inst && index >= 0 && index < kPropertyCountForScripts) SetProp(*inst, index, value);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpCloneSprite(ExecFrame& f, Operation& op) {
    double depth = NumberOf(Pop(f));
    std::string name = Text(Pop(f));
    Value source = Pop(f);
    Instance* from = ClipNamed(op.target, source);
    std::vector<Value> args{Value::String(name), Value::Number(depth - 16384)};
    if (from) ClipMethod(kNativeClipDuplicate, from, args, f.depth);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpRemoveSprite(ExecFrame& f, Operation& op) {
    Value v = Pop(f);
    Instance* clip = ClipNamed(op.target, v);
    std::vector<Value> none;
    if (clip) ClipMethod(kNativeClipRemove, clip, none, f.depth);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpTrace(ExecFrame& f, Operation&) {
    // undefined traces as its name in every version, though it converts to "" before 7.
    const Value v = Pop(f);
    stage.host->Trace(v.type == Value::kUndefined ? std::string("undefined") : Text(v));
    return Flow::kNormal;
}

// Takes the lock and target (constraints follow when asked).
Avm1Machine::Flow Avm1Machine::OpStartDrag(ExecFrame& f, Operation&) {
    Value target = Pop(f), lock = Pop(f), constrain = Pop(f);
    std::vector<Value> args{lock};
    if (constrain.ToBool(stage.movie->version)) {
        Value y2 = Pop(f), x2 = Pop(f), y1 = Pop(f), x1 = Pop(f);
        args.insert(args.end(), {x1, y1, x2, y2});
    }
    if (Instance* clip = ClipNamed(*CurrentTarget(f), target)) ClipMethod(kNativeClipStartDrag, clip, args, f.depth);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpEndDrag(ExecFrame&, Operation&) {
    stage.StopDrag();
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpStringLess(ExecFrame& f, Operation&) {
    Value bv = Pop(f), av = Pop(f);
    const std::string a = Text(av), b = Text(bv);
    Push(f, Truth(TextLess(a, b)));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpThrow(ExecFrame& f, Operation&) {
    thrown = Pop(f);
    throwing = true;
    return Flow::kThrow;
}

// The object when it is an instance of the class, else null.
Avm1Machine::Flow Avm1Machine::OpCastOp(ExecFrame& f, Operation&) {
    Value object = Pop(f), constructor = Pop(f);
    Push(f, constructor.IsObject() && InstanceOf(object, constructor.object) ? object : Value::Null());
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpImplementsOp(ExecFrame& f, Operation&) {
    Value constructor = Pop(f);
    std::vector<Value> interfaces = PopArgs(f);
    if (!constructor.IsObject()) return Flow::kNormal;
    Value proto = GetMember(constructor, "prototype");
    if (!proto.IsObject()) return Flow::kNormal;
    Object* list = NewArray(interfaces);
    if (list) proto.object->properties["__interfaces__"] = Value::Of(list);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpRandomNumber(ExecFrame& f, Operation&) {
    double max = NumberOf(Pop(f));
    randomState = randomState * 1103515245u + 12345u;
    double value = (std::isfinite(max) && max >= 1)
                       ? static_cast<double>((randomState >> 8) % static_cast<std::uint32_t>(std::min(max, 4294967295.0)))
                       : 0;
    Push(f, Value::Number(value));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpCharToAscii(ExecFrame& f, Operation&) {
    std::string s = Text(Pop(f));
    Push(f, Value::Number(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpAsciiToChar(ExecFrame& f, Operation&) {
    double codeValue = NumberOf(Pop(f));
    int c = std::isfinite(codeValue) ? static_cast<int>(std::clamp(codeValue, 0.0, 1048576.0)) & 0xFF : 0;
    Push(f, Value::String(c ? std::string(1, static_cast<char>(c)) : std::string()));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpGetTime(ExecFrame& f, Operation&) {
    Push(f, Value::Number(stage.clockMs));
    return Flow::kNormal;
}

// A member deleted from a number, text or boolean: the reference says it no longer makes an object of one.
bool Avm1Machine::DeleteFrom(const Value& owner, const std::string& name) {
    if (owner.type == Value::kNumber || owner.type == Value::kString || owner.type == Value::kBool) {
        stage.host->Warning("Parameters of primitive types are no longer coerced into the required type - Object.");
        return false;
    }
    return DeleteMember(owner, name);
}

Avm1Machine::Flow Avm1Machine::OpDelete(ExecFrame& f, Operation&) {
    std::string name = Text(Pop(f));
    Value owner = Pop(f);
    Push(f, Value::Bool(DeleteFrom(owner, name)));
    return Flow::kNormal;
}

// A name, or a path to a member (a.b.c, a:b): the innermost scope that has the name loses it.
Avm1Machine::Flow Avm1Machine::OpDelete2(ExecFrame& f, Operation&) {
    std::string name = Text(Pop(f));
    const std::size_t split = name.find_last_of(".:");
    if (split != std::string::npos && split > 0 && name[0] != '/') {
        // The owner: its first name through the scopes, the rest as members (dots and colons alike).
        Value owner;
        std::size_t start = 0;
        for (std::size_t at; start <= split; start = at + 1) {
            at = name.find_first_of(".:", start);
            const std::string part = name.substr(start, at - start);
            owner = start == 0 ? LookupName(f, part) : GetMember(owner, part);
        }
        Push(f, Value::Bool(DeleteFrom(owner, name.substr(split + 1))));
        return Flow::kNormal;
    }
    bool done = false;
    for (auto it = f.scope.rbegin(); it != f.scope.rend() && !done; ++it) done = DeleteMember(Value::Of(*it), name);
    Push(f, Value::Bool(done));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpDefineLocal(ExecFrame& f, Operation& op) {
    Value value = Pop(f);
    std::string name = Text(Pop(f));
    // Outside a function a path names a variable elsewhere: it is set there, as an assignment would (in a
    // function the name is a local's, whatever it holds).
    if (!f.inFunction && (Contains(name, '/') || Contains(name, ':') || Contains(name, '.'))) {
        AssignName(f, name, value);
        return Flow::kNormal;
    }
    if (f.inFunction) {
        f.activation->properties[name] = value;
        return Flow::kNormal;
    }
    // Outside a function, an object of an enclosing with that has the name itself keeps it there (one that
    // only inherits it does not); otherwise the name is the timeline's.
    for (std::size_t i = f.scope.size(); i-- > 0;) {
        Object* s = f.scope[i];
        if (s == global || s->kind == Object::kClip) break;
        if (s->properties.count(name) || s->accessors.count(name)) {
            SetMember(Value::Of(s), name, value);
            return Flow::kNormal;
        }
    }
    SetVar(&op.target, name, value);
    return Flow::kNormal;
}

// A function called by name runs with the clip the caller acts on as this.
Avm1Machine::Flow Avm1Machine::OpCallFunction(ExecFrame& f, Operation& op) {
    std::string name = Text(Pop(f));
    std::vector<Value> args = PopArgs(f);
    Value fn = LookupName(f, name);
    if (fn.IsObject() && fn.object->kind == Object::kSuper) {
        Push(f, CallSuper(fn.object, {}, args, f.depth));
        return throwing ? Flow::kThrow : Flow::kNormal;
    }
    Object* self = ClipObject(op.target);
    Push(f, CallValue(fn, self ? Value::Of(self) : Value::Undefined(), args, f.depth));
    return throwing ? Flow::kThrow : Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpReturn(ExecFrame& f, Operation&) {
    f.returned = Pop(f);
    return Flow::kReturn;
}

Avm1Machine::Flow Avm1Machine::OpModulo(ExecFrame& f, Operation&) {
    Value bv = Pop(f), av = Pop(f);
    const double a = NumberOf(av), b = NumberOf(bv);
    Push(f, Value::Number(std::fmod(a, b)));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpNewObject(ExecFrame& f, Operation&) {
    std::string name = Text(Pop(f));
    std::vector<Value> args = PopArgs(f);
    Push(f, Construct(LookupName(f, name), args, f.depth));
    return throwing ? Flow::kThrow : Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpDefineLocal2(ExecFrame& f, Operation& op) {
    std::string name = Text(Pop(f));
    if (f.inFunction) {
        if (!f.activation->properties.count(name)) f.activation->properties[name] = Value::Undefined();
    } else {
        Value existing;
        if (!FindVar(&op.target, name, existing)) SetVar(&op.target, name, Value::Undefined());
    }
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpInitArray(ExecFrame& f, Operation&) {
    std::vector<Value> elements = PopArgs(f);
    Object* a = NewArray(std::move(elements));
    Push(f, a ? Value::Of(a) : Value::Undefined());
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpInitObject(ExecFrame& f, Operation&) {
    double n = NumberOf(Pop(f));
    std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 65535.0)) : 0;
    // More pairs than the stack holds: nothing is taken, and the object is undefined.
    if (!std::isfinite(n) || n < 0 || n * 2 > static_cast<double>(f.stack.size())) {
        Push(f, Value::Undefined());
        return Flow::kNormal;
    }
    Object* o = NewObject(Object::kPlain, objectProto);
    for (std::size_t i = 0; i < count && !f.stack.empty(); ++i) {
        Value value = Pop(f);
        std::string name = Text(Pop(f));
        if (!o) continue;
        if (EqualsNoCase(name, "__proto__")) {
            SetMember(Value::Of(o), name, value);  // the object's prototype, not a property
        } else {
            o->properties[name] = value;
        }
    }
    Push(f, o ? Value::Of(o) : Value::Undefined());
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpTypeOf(ExecFrame& f, Operation&) {
    Value v = Pop(f);
    const char* type = "undefined";
    switch (v.type) {
    case Value::kUndefined: type = "undefined"; break;
    case Value::kNull: type = "null"; break;
    case Value::kBool: type = "boolean"; break;
    case Value::kNumber: type = "number"; break;
    case Value::kString: type = "string"; break;
    case Value::kObject:
        type = v.object->kind == Object::kClip ? "movieclip" : v.object->kind == Object::kFunction ? "function" : "object";
        break;
    }
    Push(f, Value::String(type));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpTargetPath(ExecFrame& f, Operation&) {
    Value v = Pop(f);
    Instance* clip = ClipOf(v);
    Push(f, clip ? Value::String(stage.TargetPath(*clip, false)) : Value::Undefined());
    return Flow::kNormal;
}

// undefined (which a for-in loop's test takes for null), then the names to visit.
void Avm1Machine::PushEnumeration(ExecFrame& f, const Value& v) {
    Push(f, Value::Undefined());
    for (const std::string& name : EnumerableNames(v)) Push(f, Value::String(name));
}

Avm1Machine::Flow Avm1Machine::OpEnumerate(ExecFrame& f, Operation&) {
    Value v = Pop(f);
    v = LookupName(f, Text(v));
    PushEnumeration(f, v);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpAdd2(ExecFrame& f, Operation&) {
    const Value bv = Pop(f), av = Pop(f);
    const Value b = Primitive(bv), a = Primitive(av);  // the second operand converted first
    if (a.type == Value::kString || b.type == Value::kString) {
        // An operand whose valueOf gave an object is read through its own toString.
        const std::string x = Text(a.IsObject() ? av : a);
        const std::string y = Text(b.IsObject() ? bv : b);
        Push(f, Value::String(x + y));
    } else {
        // An operand whose valueOf gave an object is converted once more, as a number.
        const double x = a.IsObject() ? NumberOf(av) : a.ToNumber(stage.movie->version);
        const double y = b.IsObject() ? NumberOf(bv) : b.ToNumber(stage.movie->version);
        Push(f, Value::Number(x + y));
    }
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpLess2(ExecFrame& f, Operation&) {
    Value b = Pop(f), a = Pop(f);
    Push(f, LessThan(a, b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpEquals2(ExecFrame& f, Operation&) {
    Value b = Pop(f), a = Pop(f);
    Push(f, Truth(LooseEquals(a, b)));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpToNumber(ExecFrame& f, Operation&) {
    Push(f, Value::Number(NumberOf(Pop(f))));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpToString(ExecFrame& f, Operation&) {
    Push(f, Value::String(Text(Pop(f))));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpPushDuplicate(ExecFrame& f, Operation&) {
    Value v = f.stack.empty() ? Value::Undefined() : f.stack.back();
    Push(f, v);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpStackSwap(ExecFrame& f, Operation&) {
    if (f.stack.size() >= 2) std::swap(f.stack[f.stack.size() - 1], f.stack[f.stack.size() - 2]);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpGetMember(ExecFrame& f, Operation&) {
    std::string name = Text(Pop(f));
    Value owner = Pop(f);
    Push(f, GetMember(owner, name));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpSetMember(ExecFrame& f, Operation&) {
    Value value = Pop(f);
    std::string name = Text(Pop(f));
    Value owner = Pop(f);
    SetMember(owner, name, value);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpIncrement(ExecFrame& f, Operation&) {
    Push(f, Value::Number(NumberOf(Pop(f)) + 1));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpDecrement(ExecFrame& f, Operation&) {
    Push(f, Value::Number(NumberOf(Pop(f)) - 1));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpCallMethod(ExecFrame& f, Operation&) {
    Value nameValue = Pop(f);
    Value owner = Pop(f);
    std::vector<Value> args = PopArgs(f);
    std::string name = nameValue.type == Value::kUndefined ? std::string() : Text(nameValue);
    // super(...) and super.method(...) run on the this super was made for.
    if (owner.IsObject() && owner.object->kind == Object::kSuper) {
        Push(f, CallSuper(owner.object, name, args, f.depth));
    } else if (name.empty()) {
        Push(f, CallValue(owner, Value::Undefined(), args, f.depth));
    } else {
        Push(f, CallValue(GetMember(owner, name), owner, args, f.depth, HolderOf(owner, name)));
    }
    return throwing ? Flow::kThrow : Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpNewMethod(ExecFrame& f, Operation&) {
    Value nameValue = Pop(f);
    Value owner = Pop(f);
    std::vector<Value> args = PopArgs(f);
    std::string name = nameValue.type == Value::kUndefined ? std::string() : Text(nameValue);
    Push(f, Construct(name.empty() ? owner : GetMember(owner, name), args, f.depth));
    return throwing ? Flow::kThrow : Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpInstanceOf(ExecFrame& f, Operation&) {
    Value constructor = Pop(f), object = Pop(f);
    Push(f, Value::Bool(constructor.IsObject() && InstanceOf(object, constructor.object)));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpEnumerate2(ExecFrame& f, Operation&) {
    Value v = Pop(f);
    PushEnumeration(f, v);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpBitAnd(ExecFrame& f, Operation&) {
    std::int32_t b = ToInt32(NumberOf(Pop(f))), a = ToInt32(NumberOf(Pop(f)));
    Push(f, Value::Number(a & b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpBitOr(ExecFrame& f, Operation&) {
    std::int32_t b = ToInt32(NumberOf(Pop(f))), a = ToInt32(NumberOf(Pop(f)));
    Push(f, Value::Number(a | b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpBitXor(ExecFrame& f, Operation&) {
    std::int32_t b = ToInt32(NumberOf(Pop(f))), a = ToInt32(NumberOf(Pop(f)));
    Push(f, Value::Number(a ^ b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpBitLShift(ExecFrame& f, Operation&) {
    std::uint32_t b = ToUint32(NumberOf(Pop(f))) & 31;
    std::uint32_t a = ToUint32(NumberOf(Pop(f)));
    Push(f, Value::Number(static_cast<std::int32_t>(a << b)));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpBitRShift(ExecFrame& f, Operation&) {
    std::uint32_t b = ToUint32(NumberOf(Pop(f))) & 31;
    std::int32_t a = ToInt32(NumberOf(Pop(f)));
    Push(f, Value::Number(a >> b));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpBitURShift(ExecFrame& f, Operation&) {
    std::uint32_t b = ToUint32(NumberOf(Pop(f))) & 31;
    std::uint32_t a = ToUint32(NumberOf(Pop(f)));
    // The result is kept as a 32-bit integer: a shift by 0 leaves a negative number as it was.
    Push(f, Value::Number(static_cast<std::int32_t>(a >> b)));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpStrictEquals(ExecFrame& f, Operation&) {
    Value b = Pop(f), a = Pop(f);
    const bool same = a.type == b.type && LooseEquals(a, b);
    Push(f, Truth(same));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpGreater(ExecFrame& f, Operation&) {
    Value b = Pop(f), a = Pop(f);
    Push(f, LessThan(b, a));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpStringGreater(ExecFrame& f, Operation&) {
    Value bv = Pop(f), av = Pop(f);
    const std::string a = Text(av), b = Text(bv);
    Push(f, Truth(TextLess(b, a)));
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpExtends(ExecFrame& f, Operation&) {
    Value superclass = Pop(f), subclass = Pop(f);
    if (!subclass.IsObject() || !superclass.IsObject()) return Flow::kNormal;
    Value superProto = GetMember(superclass, "prototype");
    Object* proto = NewObject(Object::kPlain, superProto.IsObject() ? superProto.object : objectProto);
    if (!proto) return Flow::kNormal;
    proto->properties["__constructor__"] = superclass;
    proto->properties["constructor"] = superclass;
    subclass.object->properties["prototype"] = Value::Of(proto);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpGotoFrame(ExecFrame&, Operation& op) {
    GotoIn(op.target, Value::Number(op.operands.U16() + 1.0), false);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpGetURL(ExecFrame&, Operation& op) {
    std::string url = op.operands.String(), window = op.operands.String();
    if (StartsWithNoCaseText(url, "FSCommand:")) {
        stage.host->FsCommand(url.substr(10), window);
    } else if (int level = stage.LevelNumber(window); level >= 0) {
        QueueMovieLoad(url, nullptr, level);  // loadMovieNum, unloadMovieNum with an empty URL
    } else {
        stage.host->OpenUrl(url, window);
    }
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpStoreRegister(ExecFrame& f, Operation& op) {
    std::uint8_t reg = op.operands.U8();
    if (Value* r = RegisterOf(f, reg)) *r = f.stack.empty() ? Value::Undefined() : f.stack.back();
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpConstantPool(ExecFrame& f, Operation& op) {
    BitReader& p = op.operands;
    auto constants = std::make_shared<std::vector<std::string>>();
    std::uint16_t count = p.U16();
    for (std::uint16_t i = 0; i < count && p.Ok() && !p.AtEnd(); ++i) constants->push_back(p.String());
    f.constants = std::move(constants);
    return Flow::kNormal;
}

// The whole movie is always loaded: the frame waited for is there, and nothing is skipped.
Avm1Machine::Flow Avm1Machine::OpWaitForFrame(ExecFrame&, Operation&) { return Flow::kNormal; }

Avm1Machine::Flow Avm1Machine::OpSetTarget(ExecFrame& f, Operation& op) {
    std::string path = op.operands.String();
    Instance* n = path.empty() ? stage.Lookup(f.originalClip) : stage.ResolveTarget(stage.Lookup(f.originalClip), path);
    f.targetClip = n ? n->serial : f.originalClip;
    f.targetMissing = !n;
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpGoToLabel(ExecFrame&, Operation& op) {
    std::string label = op.operands.String();
    Instance& t = op.target;
    if (t.timeline)
        if (auto frame = t.timeline->FindLabel(label)) GotoIn(t, Value::Number(*frame + 1.0), false);
    return Flow::kNormal;
}

// Takes the frame; as with WaitForFrame, it is always there.
Avm1Machine::Flow Avm1Machine::OpWaitForFrame2(ExecFrame& f, Operation&) {
    Pop(f);
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpDefineFunction2(ExecFrame& f, Operation& op) { return DefineScriptFunction(f, op, true); }

// The try block, then the catch block when it threw (the value into a register or a name), then the finally
// block whatever happened.
Avm1Machine::Flow Avm1Machine::OpTry(ExecFrame& f, Operation& op) {
    BitReader& p = op.operands;
    std::uint8_t flags = p.U8();
    std::uint16_t trySize = p.U16(), catchSize = p.U16(), finallySize = p.U16();
    std::string catchName;
    std::uint8_t catchRegister = 0;
    if (flags & 0x04) {
        catchRegister = p.U8();
    } else {
        catchName = p.String();
    }
    if (!p.Ok()) return Flow::kNormal;
    const std::size_t size = f.code.size();
    const std::size_t tryBegin = f.pc, catchBegin = std::min(tryBegin + trySize, size);
    const std::size_t finallyBegin = std::min(catchBegin + catchSize, size);
    const std::size_t after = std::min(finallyBegin + finallySize, size);
    Flow flow = Execute(f, tryBegin, catchBegin);
    std::size_t resume = f.pc >= tryBegin && f.pc <= catchBegin ? after : f.pc;
    if (flow == Flow::kThrow && (flags & 0x01)) {
        Value caught = thrown;
        thrown = Value::Undefined();
        throwing = false;
        if (flags & 0x04) {
            if (Value* r = RegisterOf(f, catchRegister)) *r = caught;
        } else if (f.inFunction) {
            f.activation->properties[catchName] = caught;
        } else {
            SetVar(&op.target, catchName, caught);
        }
        f.pc = catchBegin;
        flow = Execute(f, catchBegin, finallyBegin);
        resume = f.pc >= catchBegin && f.pc <= finallyBegin ? after : f.pc;
    }
    if (flow == Flow::kAbort) return flow;
    if (flags & 0x02) {
        // The finally block runs whatever happened; a throw or return in it wins.
        Value pending = thrown;
        const bool wasThrowing = throwing;
        Value returned = f.returned;
        thrown = Value::Undefined();
        throwing = false;
        f.pc = finallyBegin;
        Flow finallyFlow = Execute(f, finallyBegin, after);
        if (finallyFlow != Flow::kNormal) return finallyFlow;
        if (f.pc < finallyBegin || f.pc > after) resume = f.pc;
        thrown = pending;
        throwing = wasThrowing;
        f.returned = returned;
    }
    if (flow == Flow::kThrow || flow == Flow::kReturn) return flow;
    return op.JumpTo(resume);
}

// The block runs with the object innermost in the scope; then the machine goes on from where the block left it.
Avm1Machine::Flow Avm1Machine::OpWith(ExecFrame& f, Operation& op) {
    std::uint16_t size = op.operands.U16();
    Value scopeObject = Pop(f);
    const std::size_t blockEnd = std::min(f.pc + size, f.code.size());
    if (!scopeObject.IsObject() || f.scope.size() > 64) return op.JumpTo(blockEnd);
    f.scope.push_back(scopeObject.object);
    const std::size_t blockBegin = f.pc;
    Flow flow = Execute(f, blockBegin, blockEnd);
    f.scope.pop_back();
    if (flow != Flow::kNormal) return flow;
    return op.JumpTo(f.pc);
}

Avm1Machine::Flow Avm1Machine::OpPush(ExecFrame& f, Operation& op) {
    BitReader& p = op.operands;
    while (p.Ok() && !p.AtEnd()) {
        std::uint8_t type = p.U8();
        switch (type) {
        case 0: Push(f, Value::String(p.String())); break;
        case 1: Push(f, Value::Number(p.Float())); break;
        case 2: Push(f, Value::Null()); break;
        case 3: Push(f, Value::Undefined()); break;
        case 4: {
            std::uint8_t reg = p.U8();
            const Value* r = RegisterOf(f, reg);
            Push(f, r ? *r : Value::Undefined());
            break;
        }
        case 5: Push(f, Value::Bool(p.U8() != 0)); break;
        case 6: Push(f, Value::Number(p.Double())); break;
        case 7: Push(f, Value::Number(static_cast<std::int32_t>(p.U32()))); break;
        case 8:
        case 9: {
            std::size_t index = type == 8 ? p.U8() : p.U16();
            Push(f, f.constants && index < f.constants->size() ? Value::String((*f.constants)[index]) : Value::Undefined());
            break;
        }
        default: p.Skip(p.Remaining()); break;
        }
    }
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpJump(ExecFrame& f, Operation& op) {
    std::int16_t offset = op.operands.S16();
    return Branch(f, op, offset);
}

Avm1Machine::Flow Avm1Machine::OpGetURL2(ExecFrame& f, Operation& op) {
    // Movies made by authoring tools set 0x80 to load variables and 0x40 to load into a clip,
    // with the HTTP method in the two low bits.
    std::uint8_t flags = op.operands.U8();
    std::string window = Text(Pop(f)), url = Text(Pop(f));
    const bool loadVariables = flags & 0x80, loadTarget = flags & 0x40;
    Instance* t = &op.target;
    if (StartsWithNoCaseText(url, "FSCommand:")) {
        stage.host->FsCommand(url.substr(10), window);
    } else if (loadVariables) {
        // A level number or "_levelN" without the target flag; a clip path with it.
        Instance* into = loadTarget ? stage.ResolveTarget(t, window) : stage.Level(stage.LevelOf(window));
        if (into) stage.LoadVariables(url, into);
    } else if (loadTarget) {
        // loadMovie into a clip (unloadMovie with an empty URL).
        if (Instance* into = stage.ResolveTarget(t, window)) QueueMovieLoad(url, into, -1);
    } else if (int level = stage.LevelNumber(window); level >= 0) {
        QueueMovieLoad(url, nullptr, level);
    } else {
        stage.host->OpenUrl(url, window);
    }
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpDefineFunction(ExecFrame& f, Operation& op) { return DefineScriptFunction(f, op, false); }

Avm1Machine::Flow Avm1Machine::OpIf(ExecFrame& f, Operation& op) {
    std::int16_t offset = op.operands.S16();
    if (!Pop(f).ToBool(stage.movie->version)) return Flow::kNormal;
    return Branch(f, op, offset);
}

// Runs a frame's actions now: the frame's number or label, after "path:" for another clip's.
Avm1Machine::Flow Avm1Machine::OpCall(ExecFrame& f, Operation& op) {
    Value frame = Pop(f);
    Instance* inst = &op.target;
    std::string text = Text(frame);
    std::size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        inst = stage.ResolveTarget(&op.target, text.substr(0, colon));
        text = text.substr(colon + 1);
    }
    if (!inst || !inst->timeline) return Flow::kNormal;
    int index;
    if (auto label = inst->timeline->FindLabel(text)) {
        index = static_cast<int>(*label);
    } else {
        double n = Value::String(text).ToNumber(stage.movie->version);
        if (!std::isfinite(n)) return Flow::kNormal;
        index = static_cast<int>(std::clamp(n, 0.0, 1e6)) - 1;
    }
    stage.CallFrame(*inst, index, f.depth + 1);  // inside the caller's script, on its budget
    return Flow::kNormal;
}

Avm1Machine::Flow Avm1Machine::OpGotoFrame2(ExecFrame& f, Operation& op) {
    std::uint8_t flags = op.operands.U8();
    const int bias = (flags & 0x02) ? op.operands.U16() : 0;
    Value frame = Pop(f);
    if (bias != 0 && frame.type == Value::kNumber) frame = Value::Number(NumberOf(frame) + bias);
    GotoIn(op.target, frame, flags & 0x01, frame.type == Value::kNumber ? 0 : bias);
    return Flow::kNormal;
}

}  // namespace vorlane::swf

