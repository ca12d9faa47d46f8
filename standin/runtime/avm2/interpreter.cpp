// The interpreter: one method body's code, opcode by opcode. Every operand is
// read through a bounded cursor and every jump is checked against the code's
// length, so damaged code ends with a VerifyError instead of running wild.
#include <cmath>
#include <limits>

#include "runtime/avm2/e4x.h"
#include "runtime/avm2/lib_language.h"
#include "runtime/avm2/machine.h"

namespace vorlane::swf::avm2 {
namespace {

// Runs the bytecode of one method body on an operand stack, a scope stack and the caller's locals.
// Cursor holds the read position: opcodes and operands come through U8, U30 and S24, and branches
// move it through Jump. RunBody's lambdas share that cursor and both stacks, so their order within
// an opcode matters: arguments lie above a name's runtime parts, and those lie above the object.
// The inner loop dispatches opcodes until a return or the end of the code, and the outer loop
// starts it again once a thrown value has found a handler in this body.
struct Cursor {
    const std::vector<std::uint8_t>& code;
    std::size_t pc = 0;
    Machine& m;
    // Marked noreturn because callers index into a table right after a failed range check would
    // have called it.
    [[noreturn]] void Bad() { m.ThrowError("VerifyError", 1011, "Method contained illegal opcode."); }
    std::uint8_t U8() {
        if (pc >= code.size()) Bad();
        return code[pc++];
    }
    std::uint32_t U30() {
        std::uint32_t v = 0;
        // Seven bits per byte, lowest group first, and a clear top bit ends the number: E5 8E 26
        // gives 624485. A fifth byte ends it regardless, and its bits beyond 32 fall off the
        // unsigned shift.
        for (int i = 0; i < 5; ++i) {
            std::uint8_t b = U8();
            v |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        return v;
    }
    std::int32_t S24() {
        std::uint32_t v = U8();
        v |= static_cast<std::uint32_t>(U8()) << 8;
        v |= static_cast<std::uint32_t>(U8()) << 16;
        // Bit 23 is the sign and is spread over the top byte: FE FF FF reads as 0xFFFFFE and
        // becomes -2.
        if (v & 0x800000) v |= 0xFF000000u;
        return static_cast<std::int32_t>(v);
    }
    void Jump(std::size_t base, std::int32_t offset) {
        // The sum is made in 64 bits so that it cannot wrap before the range test.
        std::int64_t to = static_cast<std::int64_t>(base) + offset;
        // A target equal to the code's length is allowed; the dispatch loop treats that position
        // as the end of the method.
        if (to < 0 || to > static_cast<std::int64_t>(code.size())) Bad();
        pc = static_cast<std::size_t>(to);
    }
};

}  // namespace

// locals is the caller's vector, changed in place and not resized here. outer may be null, and so
// may owner, the class whose super the super opcodes use. Running off the end returns a default
// Value, just as returnvoid does.
Value RunBody(Machine& m, LoadedAbc& abc, const AbcBody& body, std::vector<Value>& locals, const ScopeChain& outer,
              Klass* owner) {
    const AbcFile& file = abc.file;
    std::vector<Value> stack;
    std::vector<Scope> scopes;
    Cursor c{body.code, 0, m};
    const std::size_t maxStack = m.stage.limits.maxStack;
    // The scope stack is held to the same limit as the operand stack.
    const std::uint32_t maxScope = static_cast<std::uint32_t>(m.stage.limits.maxStack);

    auto pop = [&]() -> Value {
        if (stack.empty()) m.ThrowError("VerifyError", 1024, "Stack underflow occurred.");
        Value v = std::move(stack.back());
        stack.pop_back();
        return v;
    };
    auto push = [&](Value v) {
        // Running out of room throws Ended, not one of the VerifyErrors that malformed code gets.
        if (stack.size() >= maxStack) throw Ended{"stack"};
        stack.push_back(std::move(v));
    };
    auto popArgs = [&](std::uint32_t n) {
        // Must come before the iterator arithmetic below, which would otherwise reach in front of
        // the stack for a count taken from the code.
        if (n > stack.size()) m.ThrowError("VerifyError", 1024, "Stack underflow occurred.");
        // Arguments keep the order in which they were pushed: with 1, 2, 3 on the stack and n = 2
        // the result is 2, 3 and 1 remains.
        std::vector<Value> args(std::make_move_iterator(stack.end() - n), std::make_move_iterator(stack.end()));
        stack.resize(stack.size() - n);
        return args;
    };
    // Returns a reference, so opcodes such as setlocal and inclocal write straight into the
    // register.
    auto local = [&](std::uint32_t i) -> Value& {
        if (i >= locals.size()) m.ThrowError("VerifyError", 1025, "An invalid register " + std::to_string(i) + " was accessed.");
        return locals[i];
    };
    auto multiname = [&](std::uint32_t i) -> const AbcMultiname& {
        // Index 0 is refused along with indexes past the pool, so opcodes that take a name need a
        // real entry.
        if (i == 0 || i >= file.multinames.size()) c.Bad();
        return file.multinames[i];
    };
    // A name from the pool, with its runtime parts popped (name first on top, then namespace).
    auto name = [&](std::uint32_t i, Value* object = nullptr) -> Name {
        const AbcMultiname& mn = multiname(i);
        // Fills in what the pool knows; the runtime parts popped below then replace the missing
        // pieces.
        Name n = m.ResolveName(abc, i);
        if (mn.RuntimeName()) {
            Value v = pop();
            std::string uri;
            bool anyNs = false;
            // A namespace object used as a name contributes its string. Otherwise a QName supplies
            // both name and namespace, and whatever remains is converted to a string.
            if (v.kind == Value::kObject && v.o->kind == Object::kNamespace) n.name = v.o->primitive.s;
            else if (XmlQNameParts(v, uri, n.name, anyNs)) n.nss = {Ns{0x08, uri, 0}}, n.anyNs = anyNs;
            else n.name = m.ToString(v);
            // Keeps the object itself beside its text, so that a lookup can go by identity and not
            // just by string. The in opcode sets key in the same way.
            if (v.kind == Value::kObject && v.o->kind != Object::kNamespace) n.key = v.o;
            n.anyName = false;
        }
        if (mn.RuntimeNamespace()) {
            Value ns = pop();
            // The runtime namespace replaces whatever set the pool entry or a QName gave, so the
            // lookup is limited to this one.
            n.nss.clear();
            n.anyNs = false;
            n.nss.push_back(Ns{0x08, ns.kind == Value::kObject ? ns.o->primitive.s : m.ToString(ns), 0});
        }
        // The object lies beneath the runtime parts, so it can be popped only now. Opcodes that
        // have no object on the stack pass no pointer.
        if (object) *object = pop();
        return n;
    };
    auto numbers = [&](auto op) {
        // The right operand was pushed last and so comes off first; the other two-operand helpers
        // pop in the same order.
        Value b = pop(), a = pop();
        push(Value::Number(op(m.ToNumber(a), m.ToNumber(b))));
    };
    auto ints = [&](auto op) {
        Value b = pop(), a = pop();
        push(Value::Number(op(Machine::ToInt32(m.ToNumber(a)), Machine::ToInt32(m.ToNumber(b)))));
    };
    auto branch = [&](bool take) {
        // The offset is read even when the branch is not taken, because the cursor has to get past
        // it. A taken jump counts from the byte after the offset.
        std::int32_t off = c.S24();
        if (take) c.Jump(c.pc, off);
    };
    auto compare = [&](int op) {  // 0 <, 1 <=, 2 >, 3 >=
        // Builds four comparisons on LessThan: a <= b is asked as "b < a is 0". Since the tests
        // want exactly 1 or exactly 0, another result makes all four false.
        Value b = pop(), a = pop();
        int r;
        switch (op) {
        case 0: r = m.LessThan(a, b); return r == 1;
        case 1: r = m.LessThan(b, a); return r == 0;
        case 2: r = m.LessThan(b, a); return r == 1;
        default: r = m.LessThan(a, b); return r == 0;
        }
    };
    auto scopeChain = [&]() {
        // A closure gets a snapshot of the outer chain followed by this body's scopes. Later
        // pushes and pops here do not change it, but the scope objects themselves are shared.
        auto chain = std::make_shared<std::vector<Scope>>();
        if (outer) *chain = *outer;
        chain->insert(chain->end(), scopes.begin(), scopes.end());
        return ScopeChain(chain);
    };
    auto globalObject = [&]() -> Object* {
        // The global object is the outermost scope. Code that runs without an outer chain has it
        // at the bottom of its own scope stack.
        if (outer && !outer->empty()) return outer->front().object;
        if (!scopes.empty()) return scopes.front().object;
        return m.builtinGlobal;
    };
    auto add = [&](const Value& a, const Value& b) -> Value {
        // Two numbers take this short way, which gives the same sum as the general path without
        // its conversions.
        if (a.kind == Value::kNumber && b.kind == Value::kNumber) return Value::Number(a.n + b.n);
        if (IsXmlValue(a) && IsXmlValue(b)) return XmlConcat(m, a, b);
        // Both sides become primitives before the choice between joining and adding: "1" + 2 gives
        // "12", while true + 1 gives 2.
        Value pa = m.ToPrimitive(a), pb = m.ToPrimitive(b);
        if (pa.kind == Value::kString || pb.kind == Value::kString) {
            std::string s = m.ToString(pa);
            s += m.ToString(pb);
            m.CheckString(s);
            return Value::String(std::move(s));
        }
        return Value::Number(m.ToNumber(pa) + m.ToNumber(pb));
    };
    auto superClass = [&]() -> Klass* {
        // Serves getsuper, setsuper and the callsuper pair. constructsuper does not use it,
        // because there a missing super is not an error.
        if (!owner || !owner->super) m.ThrowError("ReferenceError", 1070, "Method not found on super.");
        return owner->super;
    };

    // Each pass of this outer loop enters the try block anew, which happens after a handler has
    // been set up in the catch part below.
    for (;;) {
        std::size_t start = c.pc;
        try {
            for (;;) {
                // Remembers where the opcode begins. The handler search compares this address with
                // the ranges, and lookupswitch measures its offsets from it.
                start = c.pc;
                if (c.pc >= body.code.size()) return {};
                // Counted for every opcode, so a loop in the bytecode also uses up steps.
                m.Step();
                const std::uint8_t op = c.U8();
                switch (op) {
                case 0x01: case 0x02: case 0x09: break;  // bkpt, nop, label
                // These opcodes do nothing here, but their operands must be consumed or the next
                // read would take them for opcodes.
                case 0xEF: c.U8(); c.U30(); c.U8(); c.U30(); break;  // debug
                case 0xF0: case 0xF1: c.U30(); break;  // debugline, debugfile
                // Leaves through the catch below, so a handler in this same body can take the
                // value.
                case 0x03: throw Thrown{pop()};
                case 0x04: {  // getsuper
                    Value obj;
                    Name n = name(c.U30(), &obj);
                    Klass* s = superClass();
                    // The search begins at the parent of the class that owns the method, not at
                    // the object's own class, so an override further down is passed over. The
                    // binding is then applied to the object itself.
                    Binding* b = s->instanceTraits.Find(n);
                    if (!b || obj.kind != Value::kObject) m.ThrowError("ReferenceError", 1069, "Property " + n.name + " not found on " + s->name + " and there is no default value.");
                    push(m.ReadBinding(obj.o, *b));
                    break;
                }
                case 0x05: {  // setsuper
                    // The value lies on top of the name's runtime parts and the object, so it has
                    // to be popped before name runs.
                    Value v = pop();
                    Value obj;
                    Name n = name(c.U30(), &obj);
                    Klass* s = superClass();
                    Binding* b = s->instanceTraits.Find(n);
                    if (!b || obj.kind != Value::kObject) {
                        // Without an inherited binding this becomes an ordinary property write on
                        // the object.
                        m.SetProperty(obj, n, v);
                    } else if (b->kind == Binding::kAccessor && b->setter.Valid()) {
                        std::vector<Value> args{v};
                        m.Invoke(b->setter, b->scope, obj, args, b->declarer);
                    } else if (b->kind == Binding::kSlot) {
                        m.Slot(obj.o, b->slot) = v;
                    } else {
                        // Reached for methods and also for accessors that have no setter.
                        m.ThrowError("ReferenceError", 1037, "Cannot assign to a method " + n.name + ".");
                    }
                    break;
                }
                case 0x06: {  // dxns
                    std::uint32_t i = c.U30();
                    if (i >= file.strings.size()) c.Bad();
                    XmlSetDefaultNamespace(m, Value::String(file.strings[i]));
                    break;
                }
                case 0x07: XmlSetDefaultNamespace(m, pop()); break;  // dxnslate
                case 0x08: local(c.U30()) = Value{}; break;  // kill
                // The four negated branches are not the opposite comparisons. When LessThan gives
                // neither 0 nor 1, compare is false, so ifnlt jumps while the plain "not less"
                // branch at 0x18 does not.
                case 0x0C: branch(!compare(0)); break;  // ifnlt
                case 0x0D: branch(!compare(1)); break;  // ifnle
                case 0x0E: branch(!compare(2)); break;  // ifngt
                case 0x0F: branch(!compare(3)); break;  // ifnge
                case 0x10: branch(true); break;
                case 0x11: branch(m.ToBoolean(pop())); break;
                case 0x12: branch(!m.ToBoolean(pop())); break;
                case 0x13: { Value b = pop(), a = pop(); branch(m.LooseEquals(a, b)); break; }
                case 0x14: { Value b = pop(), a = pop(); branch(!m.LooseEquals(a, b)); break; }
                case 0x15: branch(compare(0)); break;
                case 0x16: branch(compare(1)); break;
                case 0x17: branch(compare(2)); break;
                case 0x18: branch(compare(3)); break;
                case 0x19: { Value b = pop(), a = pop(); branch(m.StrictEquals(a, b)); break; }
                case 0x1A: { Value b = pop(), a = pop(); branch(!m.StrictEquals(a, b)); break; }
                case 0x1B: {  // lookupswitch
                    std::int32_t def = c.S24();
                    std::uint32_t count = c.U30();
                    // Refuses absurd counts before the loop; each offset takes three bytes, so a
                    // real table is shorter than the code.
                    if (count > body.code.size()) c.Bad();
                    std::int32_t index = Machine::ToInt32(m.ToNumber(pop()));
                    std::int32_t target = def;
                    // The count is the highest case number, so count + 1 offsets follow. With
                    // count 2, index 1 takes the second offset, while -1 or 5 leaves the default.
                    for (std::uint32_t i = 0; i <= count; ++i) {
                        std::int32_t off = c.S24();
                        if (static_cast<std::int64_t>(i) == index) target = off;
                    }
                    // Unlike the other branches, the offsets count from the opcode's own address.
                    c.Jump(start, target);
                    break;
                }
                case 0x1C: {  // pushwith
                    Value v = pop();
                    if (v.IsNullish()) m.ThrowError("TypeError", 1009, "Cannot access a property or method of a null object reference.");
                    if (scopes.size() >= maxScope) throw Ended{"scope"};
                    // The true flag marks a with scope and is the one difference from pushscope at
                    // 0x30.
                    scopes.push_back({m.ToObject(v), true});
                    break;
                }
                case 0x1D:
                    // Only scopes pushed by this body can be popped; the outer chain is out of
                    // reach.
                    if (scopes.empty()) m.ThrowError("VerifyError", 1031, "Scope stack underflow occurred.");
                    scopes.pop_back();
                    break;
                case 0x1E: case 0x23: {  // nextname, nextvalue
                    Value index = pop(), obj = pop();
                    // Iteration indexes start at 1, as hasnext hands them out, and 0 means no
                    // item. With 0.0 as the first argument, max also turns NaN into 0.
                    std::size_t i = static_cast<std::size_t>(std::max(0.0, m.ToNumber(index)));
                    Value out;
                    if (IsXmlValue(obj) && i > 0) {
                        out = op == 0x1E ? Value::String(std::to_string(i - 1)) : XmlIterValue(m, obj.o, i - 1);
                    } else if (obj.kind == Value::kObject && i > 0) {
                        Object* o = obj.o;
                        std::size_t k = i - 1;
                        if (o->kind == Object::kArray && k < o->elements.size()) {
                            out = op == 0x1E ? Value::String(std::to_string(k)) : o->elements[k];
                        } else {
                            // Elements come first, then dynamic properties, then dictionary
                            // entries. In an array of two elements and one dynamic property, index
                            // 3 gives k = 2, and taking off the two elements leaves dynamic entry
                            // 0.
                            if (o->kind == Object::kArray) k -= o->elements.size();
                            if (k < o->dynamic.size())
                                out = op == 0x1E ? DictionaryKeyName(o, o->dynamic[k].first) : o->dynamic[k].second;
                            else if (k - o->dynamic.size() < DictionaryKeys(o))
                                out = o->elements[2 * (k - o->dynamic.size()) + (op == 0x1E ? 0 : 1)];
                        }
                    }
                    // An index past the end pushes the default Value and does not throw.
                    push(out);
                    break;
                }
                case 0x1F: {  // hasnext
                    Value index = pop(), obj = pop();
                    double i = m.ToNumber(index);
                    // The total has to cover the same sequence that nextname and nextvalue walk,
                    // or a loop would stop early or run past the last item.
                    double total = 0;
                    if (IsXmlValue(obj)) total = static_cast<double>(XmlIterCount(obj.o));
                    else if (obj.kind == Value::kObject)
                        total = static_cast<double>(obj.o->dynamic.size() + (obj.o->kind == Object::kArray ? obj.o->elements.size() : 0) +
                                                DictionaryKeys(obj.o));
                    // Returns the index of the next item, or 0 at the end. With three items, 0
                    // gives 1, 2 gives 3 and 3 gives 0.
                    push(Value::Number(i < total ? i + 1 : 0));
                    break;
                }
                case 0x32: {  // hasnext2
                    std::uint32_t objReg = c.U30(), indexReg = c.U30();
                    // Both are references into locals: the opcode moves the loop on by changing
                    // the registers and pushes just a flag.
                    Value& obj = local(objReg);
                    Value& index = local(indexReg);
                    double i = m.ToNumber(index);
                    double total = 0;
                    if (IsXmlValue(obj)) total = static_cast<double>(XmlIterCount(obj.o));
                    else if (obj.kind == Value::kObject)
                        total = static_cast<double>(obj.o->dynamic.size() + (obj.o->kind == Object::kArray ? obj.o->elements.size() : 0) +
                                                DictionaryKeys(obj.o));
                    if (i < total) {
                        index = Value::Number(i + 1);
                        push(Value::Bool(true));
                    } else {
                        // At the end both registers are reset, so the object is no longer held and
                        // the index can serve another loop.
                        index = Value::Number(0);
                        obj = Value::Null();
                        push(Value::Bool(false));
                    }
                    break;
                }
                case 0x20: push(Value::Null()); break;
                case 0x21: push(Value{}); break;
                // The operand is signed: the byte FF pushes -1.
                case 0x24: push(Value::Number(static_cast<std::int8_t>(c.U8()))); break;
                // The operand comes as a U30 and is cut to 16 signed bits, so 0xFFFF pushes -1.
                case 0x25: push(Value::Number(static_cast<std::int16_t>(c.U30()))); break;
                case 0x26: push(Value::Bool(true)); break;
                case 0x27: push(Value::Bool(false)); break;
                case 0x28: push(Value::Number(std::numeric_limits<double>::quiet_NaN())); break;
                case 0x29: pop(); break;
                case 0x2A: { Value v = pop(); push(v); push(v); break; }
                case 0x2B: { Value b = pop(), a = pop(); push(b); push(a); break; }
                case 0x2C: {
                    std::uint32_t i = c.U30();
                    if (i >= file.strings.size()) c.Bad();
                    push(Value::String(file.strings[i]));
                    break;
                }
                case 0x2D: {
                    std::uint32_t i = c.U30();
                    if (i >= file.ints.size()) c.Bad();
                    push(Value::Number(file.ints[i]));
                    break;
                }
                case 0x2E: {
                    std::uint32_t i = c.U30();
                    if (i >= file.uints.size()) c.Bad();
                    push(Value::Number(file.uints[i]));
                    break;
                }
                case 0x2F: {
                    std::uint32_t i = c.U30();
                    if (i >= file.doubles.size()) c.Bad();
                    push(Value::Number(file.doubles[i]));
                    break;
                }
                case 0x30: {
                    Value v = pop();
                    if (v.IsNullish()) m.ThrowError("TypeError", 1009, "Cannot access a property or method of a null object reference.");
                    if (scopes.size() >= maxScope) throw Ended{"scope"};
                    scopes.push_back({m.ToObject(v), false});
                    break;
                }
                case 0x31: {
                    std::uint32_t i = c.U30();
                    if (i == 0 || i >= abc.namespaces.size()) c.Bad();
                    push(m.DefaultValue(abc, 0x08, i));
                    break;
                }
                case 0x40: {  // newfunction
                    std::uint32_t i = c.U30();
                    if (i >= file.methods.size()) c.Bad();
                    // The function takes a snapshot of the current scopes, which is how a closure
                    // sees the variables around it.
                    push(Value::Of(m.NewFunction({&abc, i, nullptr}, scopeChain())));
                    break;
                }
                case 0x41: {  // call
                    std::uint32_t n = c.U30();
                    auto args = popArgs(n);
                    // From the bottom the stack holds function, receiver, arguments, so the
                    // receiver comes off before the function.
                    Value self = pop(), fn = pop();
                    push(m.Call(fn, self, args));
                    break;
                }
                case 0x42: {  // construct
                    std::uint32_t n = c.U30();
                    auto args = popArgs(n);
                    Value fn = pop();
                    push(m.Construct(fn, args));
                    break;
                }
                case 0x43: case 0x44: {  // callmethod, callstatic: by dispatch id, which this machine does not lay out
                    c.U30();
                    c.U30();
                    m.ThrowError("VerifyError", 1051, "Illegal early binding access.");
                }
                case 0x45: case 0x4E: {  // callsuper, callsupervoid
                    std::uint32_t index = c.U30(), n = c.U30();
                    // The arguments lie above the name's runtime parts. They must be taken off
                    // before name pops, or it would read an argument as a name.
                    auto args = popArgs(n);
                    Value obj;
                    Name nm = name(index, &obj);
                    Klass* s = superClass();
                    Binding* b = s->instanceTraits.Find(nm);
                    if (!b || obj.kind != Value::kObject) m.ThrowError("ReferenceError", 1070, "Method " + nm.name + " not found on " + s->name);
                    Value r = m.CallBinding(obj.o, *b, args);
                    // The call is the same for both opcodes; the void form drops the result so the
                    // stack stays balanced.
                    if (op == 0x45) push(r);
                    break;
                }
                case 0x46: case 0x4C: case 0x4F: {  // callproperty, callproplex, callpropvoid
                    std::uint32_t index = c.U30(), n = c.U30();
                    auto args = popArgs(n);
                    Value obj;
                    Name nm = name(index, &obj);
                    // The last argument tells CallProperty that this is callproplex.
                    Value r = m.CallProperty(obj, nm, args, op == 0x4C);
                    if (op != 0x4F) push(r);
                    break;
                }
                case 0x47: return {};
                case 0x48: return pop();
                case 0x49: {  // constructsuper
                    std::uint32_t n = c.U30();
                    auto args = popArgs(n);
                    Value obj = pop();
                    Klass* s = owner ? owner->super : nullptr;
                    // The parent's initializer runs on the same object, with the parent's own
                    // scope. If there is no parent class, the operands have been popped and
                    // nothing else happens.
                    if (s) m.Invoke(s->init, s->scope, obj, args, s);
                    break;
                }
                case 0x4A: {  // constructprop
                    std::uint32_t index = c.U30(), n = c.U30();
                    auto args = popArgs(n);
                    Value obj;
                    Name nm = name(index, &obj);
                    // The property is read first and its value then constructed, so something
                    // other than an object is reported as a non-constructor.
                    Value fn = m.GetProperty(obj, nm);
                    if (fn.kind != Value::kObject) m.ThrowError("TypeError", 1007, "Instantiation attempted on a non-constructor.");
                    push(m.Construct(fn, args));
                    break;
                }
                case 0x53: {  // applytype: Vector.<T> is its base class here
                    std::uint32_t n = c.U30();
                    // Drops the type arguments and leaves the generic class beneath them on the
                    // stack as the result.
                    popArgs(n);
                    break;
                }
                case 0x55: {  // newobject
                    std::uint32_t n = c.U30();
                    // The test is done in size_t because n * 2 in 32 bits can wrap: n = 0x80000000
                    // would ask popArgs for 0 values and then index far past them.
                    if (static_cast<std::size_t>(n) * 2 > stack.size()) m.ThrowError("VerifyError", 1024, "Stack underflow occurred.");
                    auto pairs = popArgs(n * 2);
                    Object* o = m.NewObject(Object::kPlain, m.objectClass);
                    // Pairs were pushed key first, so even entries are keys, converted to strings,
                    // and odd entries are values.
                    for (std::uint32_t i = 0; i < n; ++i) o->SetDynamic(m.ToString(pairs[2 * i]), pairs[2 * i + 1]);
                    push(Value::Of(o));
                    break;
                }
                case 0x56: {  // newarray
                    std::uint32_t n = c.U30();
                    push(Value::Of(m.NewArray(popArgs(n))));
                    break;
                }
                case 0x57: {  // newactivation
                    Object* a = m.NewObject(Object::kActivation, nullptr);
                    // The activation holds a plain pointer to its traits, and ownTraits owns them.
                    // Growth of that vector moves the unique_ptrs but not the Traits they point
                    // to.
                    m.ownTraits.push_back(std::make_unique<Traits>());
                    a->traits = m.ownTraits.back().get();
                    for (auto& t : body.traits) {
                        const auto& mn = file.multinames[t.name];
                        Binding& b = a->traits->Add(file.strings[mn.name], abc.namespaces[mn.ns]);
                        // A trait without a slot id gets the next free index, starting at 1: on an
                        // empty object the first takes slot 1, the next slot 2.
                        std::uint32_t id = t.slotId ? t.slotId : static_cast<std::uint32_t>(std::max<std::size_t>(a->slots.size(), 1));
                        // The id can come straight from the file, so it is capped before the
                        // resize that would allocate that many slots.
                        if (id > m.stage.limits.maxArrayLength) throw Ended{"slots"};
                        if (id >= a->slots.size()) a->slots.resize(id + 1);
                        b.kind = Binding::kSlot;
                        b.slot = id;
                        b.isConst = t.kind == AbcTrait::kConst;
                        // Slots get their declared initial value, or the default of their declared
                        // type when there is none.
                        a->slots[id] = t.valueIndex ? m.DefaultValue(abc, t.valueKind, t.valueIndex)
                                                    : m.TypeDefault(abc, t.typeName);
                    }
                    push(Value::Of(a));
                    break;
                }
                case 0x58: {  // newclass
                    std::uint32_t i = c.U30();
                    if (i >= file.classes.size()) c.Bad();
                    Value base = pop();
                    // A base that is not a class object, null included, leaves the new class
                    // without a parent.
                    Klass* b = base.kind == Value::kObject && base.o->classOf ? base.o->classOf : nullptr;
                    // The class receives a copy of the scopes in force now, outer ones first, in
                    // the order scopeChain uses.
                    auto chain = outer ? *outer : std::vector<Scope>{};
                    chain.insert(chain.end(), scopes.begin(), scopes.end());
                    Klass* k = m.NewClassFromAbc(abc, i, b, chain);
                    push(Value::Of(k->classObject));
                    break;
                }
                case 0x59: {  // getdescendants
                    Value obj;
                    Name n = name(c.U30(), &obj);
                    push(XmlDescendants(m, obj, n));
                    break;
                }
                case 0x5A: {  // newcatch
                    std::uint32_t i = c.U30();
                    if (i >= body.exceptions.size()) c.Bad();
                    Object* s = m.NewObject(Object::kCatch, nullptr);
                    m.ownTraits.push_back(std::make_unique<Traits>());
                    s->traits = m.ownTraits.back().get();
                    // Slot 1 is for the caught value's variable, which makes two entries with the
                    // unused slot 0.
                    s->slots.resize(2);
                    const auto& e = body.exceptions[i];
                    // A varName of 0 means the handler has no named variable. The scope is then
                    // still pushed, just without a binding.
                    if (e.varName && file.multinames[e.varName].kind == AbcMultiname::kQName) {
                        const auto& mn = file.multinames[e.varName];
                        Binding& b = s->traits->Add(file.strings[mn.name], abc.namespaces[mn.ns]);
                        b.slot = 1;
                    }
                    push(Value::Of(s));
                    break;
                }
                case 0x5D: case 0x5E: {  // findpropstrict, findproperty
                    // No object pointer is passed, since these opcodes search the scopes and have
                    // no object on the stack.
                    Name n = name(c.U30());
                    push(Value::Of(m.FindProperty(n, scopes, outer, op == 0x5D)));
                    break;
                }
                case 0x60: {  // getlex
                    std::uint32_t i = c.U30();
                    // getlex has a fixed name by definition. ResolveName alone would leave runtime
                    // parts unpopped on the stack, so such names are refused.
                    if (multiname(i).RuntimeName() || multiname(i).RuntimeNamespace()) c.Bad();
                    push(m.GetLex(m.ResolveName(abc, i), scopes, outer));
                    break;
                }
                case 0x61: case 0x68: {  // setproperty, initproperty
                    Value v = pop();
                    Value obj;
                    Name n = name(c.U30(), &obj);
                    // The last argument is true for initproperty, the opcode for initializing
                    // writes.
                    m.SetProperty(obj, n, v, op == 0x68);
                    break;
                }
                case 0x62: push(local(c.U30())); break;
                case 0x63: local(c.U30()) = pop(); break;
                case 0x64: push(Value::Of(globalObject())); break;
                case 0x65: {  // getscopeobject
                    std::uint8_t i = c.U8();
                    // The index counts from the bottom of this body's own scopes; the outer chain
                    // is not included.
                    if (i >= scopes.size()) m.ThrowError("VerifyError", 1019, "Getscopeobject " + std::to_string(i) + " is out of bounds.");
                    push(Value::Of(scopes[i].object));
                    break;
                }
                case 0x66: {  // getproperty
                    Value obj;
                    Name n = name(c.U30(), &obj);
                    push(m.GetProperty(obj, n));
                    break;
                }
                case 0x6A: {  // deleteproperty
                    Value obj;
                    Name n = name(c.U30(), &obj);
                    push(Value::Bool(m.DeleteProperty(obj, n)));
                    break;
                }
                case 0x6C: {  // getslot
                    std::uint32_t i = c.U30();
                    Value obj = pop();
                    push(m.Slot(m.ToObject(obj), i));
                    break;
                }
                case 0x6D: {  // setslot
                    std::uint32_t i = c.U30();
                    Value v = pop(), obj = pop();
                    Object* o = m.ToObject(obj);
                    Value& slot = m.Slot(o, i);
                    // A declared slot type is known just for plain instances whose class lists one
                    // for this index. In other cases type stays null.
                    Klass* type = o->klass && o->kind == Object::kPlain && i < o->klass->slotTypeClass.size() ? o->klass->slotTypeClass[i] : nullptr;
                    slot = m.Coerce(v, type);
                    break;
                }
                case 0x6E: push(m.Slot(globalObject(), c.U30())); break;
                case 0x6F: m.Slot(globalObject(), c.U30()) = pop(); break;
                case 0x70: push(Value::String(m.ToString(pop()))); break;  // convert_s
                case 0x71: push(Value::String(XmlEscapeElement(m, pop()))); break;
                case 0x72: push(Value::String(XmlEscapeAttribute(m, pop()))); break;
                // The convert and coerce forms of int, uint, Number and Boolean do the same work,
                // so each pair shares a case.
                case 0x73: case 0x83: push(Value::Number(Machine::ToInt32(m.ToNumber(pop())))); break;
                case 0x74: case 0x88: push(Value::Number(Machine::ToUint32(m.ToNumber(pop())))); break;
                case 0x75: case 0x84: push(Value::Number(m.ToNumber(pop()))); break;
                case 0x76: case 0x81: push(Value::Bool(m.ToBoolean(pop()))); break;
                case 0x77: {  // convert_o
                    Value v = pop();
                    // Null and undefined throw here, while coerce_o further down passes null and
                    // turns undefined into null.
                    if (v.IsNullish()) m.ThrowError("TypeError", 1009, "Cannot access a property or method of a null object reference.");
                    push(v);
                    break;
                }
                case 0x78:  // checkfilter
                    // The value is inspected in place and stays on the stack, so the underflow
                    // test inside pop is not available.
                    if (stack.empty()) m.ThrowError("VerifyError", 1024, "Stack underflow occurred.");
                    XmlCheckFilter(m, stack.back());
                    break;
                case 0x80: {  // coerce
                    std::uint32_t i = c.U30();
                    // Called just for its range check; the result is not needed, as ResolveType
                    // takes the index.
                    multiname(i);
                    push(m.Coerce(pop(), m.ResolveType(abc, i)));
                    break;
                }
                // Nothing to do, because stack values already carry their own kind and can hold
                // any type.
                case 0x82: break;  // coerce_a
                case 0x85: {  // coerce_s
                    Value v = pop();
                    // Null and undefined become null here, whereas convert_s passes them through
                    // ToString like other values.
                    push(v.IsNullish() ? Value::Null() : Value::String(m.ToString(v)));
                    break;
                }
                case 0x86: {  // astype
                    std::uint32_t i = c.U30();
                    multiname(i);
                    Value v = pop();
                    // A value of the wrong type gives null and does not throw.
                    push(m.IsType(v, m.ResolveType(abc, i)) ? v : Value::Null());
                    break;
                }
                case 0x87: {  // astypelate
                    // The class was pushed after the value, so it comes off first.
                    Value t = pop(), v = pop();
                    if (t.kind != Value::kObject || !t.o->classOf) m.ThrowError("TypeError", 1041, "The right-hand side of operator must be a class.");
                    push(m.IsType(v, t.o->classOf) ? v : Value::Null());
                    break;
                }
                case 0x89: {  // coerce_o
                    Value v = pop();
                    push(v.kind == Value::kUndefined ? Value::Null() : v);
                    break;
                }
                case 0x90: push(Value::Number(-m.ToNumber(pop()))); break;
                case 0x91: push(Value::Number(m.ToNumber(pop()) + 1)); break;
                // Changes the register in place and leaves the operand stack alone. The register
                // also ends up as a number if it held something else.
                case 0x92: { Value& r = local(c.U30()); r = Value::Number(m.ToNumber(r) + 1); break; }
                case 0x93: push(Value::Number(m.ToNumber(pop()) - 1)); break;
                case 0x94: { Value& r = local(c.U30()); r = Value::Number(m.ToNumber(r) - 1); break; }
                case 0x95: push(Value::String(m.TypeOf(pop()))); break;
                case 0x96: push(Value::Bool(!m.ToBoolean(pop()))); break;
                case 0x97: push(Value::Number(~Machine::ToInt32(m.ToNumber(pop())))); break;
                case 0xA0: { Value b = pop(), a = pop(); push(add(a, b)); break; }
                case 0xA1: numbers([](double a, double b) { return a - b; }); break;
                case 0xA2: numbers([](double a, double b) { return a * b; }); break;
                case 0xA3: numbers([](double a, double b) { return a / b; }); break;
                // The result of fmod takes the sign of the dividend, as the language's % does: -5
                // % 3 gives -2.
                case 0xA4: numbers([](double a, double b) { return std::fmod(a, b); }); break;
                // The shift count uses its low five bits, so 1 << 33 gives 2. Shifting as unsigned
                // avoids undefined behavior for negative operands.
                case 0xA5: ints([](std::int32_t a, std::int32_t b) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (b & 31)); }); break;
                case 0xA6: ints([](std::int32_t a, std::int32_t b) { return a >> (b & 31); }); break;
                case 0xA7: {
                    Value b = pop(), a = pop();
                    // Does not go through ints, because both the operand and the result are
                    // unsigned: -1 >>> 28 gives 15 and -1 >>> 0 gives 4294967295.
                    push(Value::Number(Machine::ToUint32(m.ToNumber(a)) >> (Machine::ToUint32(m.ToNumber(b)) & 31)));
                    break;
                }
                case 0xA8: ints([](std::int32_t a, std::int32_t b) { return a & b; }); break;
                case 0xA9: ints([](std::int32_t a, std::int32_t b) { return a | b; }); break;
                case 0xAA: ints([](std::int32_t a, std::int32_t b) { return a ^ b; }); break;
                case 0xAB: { Value b = pop(), a = pop(); push(Value::Bool(m.LooseEquals(a, b))); break; }
                case 0xAC: { Value b = pop(), a = pop(); push(Value::Bool(m.StrictEquals(a, b))); break; }
                case 0xAD: push(Value::Bool(compare(0))); break;
                case 0xAE: push(Value::Bool(compare(1))); break;
                case 0xAF: push(Value::Bool(compare(2))); break;
                case 0xB0: push(Value::Bool(compare(3))); break;
                case 0xB1: {  // instanceof
                    Value t = pop(), v = pop();
                    bool r = false;
                    if (t.kind != Value::kObject || (t.o->kind != Object::kFunction && t.o->kind != Object::kClass))
                        m.ThrowError("TypeError", 1040, "The right-hand side of instanceof must be a class or function.");
                    // A primitive's chain starts at its class's prototype, as a boxed value's does.
                    Object* first = nullptr;
                    if (v.kind == Value::kObject) first = v.o->proto;
                    else if (!v.IsNullish())
                        if (Klass* k = m.ClassOf(v)) first = k->prototype;
                    // Null and undefined have no chain, so they give false without reading the
                    // prototype property.
                    if (first) {
                        Value proto = m.GetProperty(t, m.PublicName("prototype"));
                        // The walk starts at the value's prototype, not at the value, so a
                        // prototype object is not by itself an instance of its own class. A
                        // prototype property that is not an object gives false.
                        for (Object* p = first; p && proto.kind == Value::kObject; p = p->proto)
                            if (p == proto.o) r = true;
                    }
                    push(Value::Bool(r));
                    break;
                }
                case 0xB2: {  // istype
                    std::uint32_t i = c.U30();
                    multiname(i);
                    push(Value::Bool(m.IsType(pop(), m.ResolveType(abc, i))));
                    break;
                }
                case 0xB3: {  // istypelate
                    Value t = pop(), v = pop();
                    if (t.kind != Value::kObject || !t.o->classOf) m.ThrowError("TypeError", 1041, "The right-hand side of operator must be a class.");
                    push(Value::Bool(m.IsType(v, t.o->classOf)));
                    break;
                }
                case 0xB4: {  // in
                    // Here the object was pushed last and the name lies beneath it, the reverse of
                    // the property opcodes.
                    Value obj = pop(), n = pop();
                    if (obj.IsNullish()) m.ThrowError("TypeError", 1009, "Cannot access a property or method of a null object reference.");
                    Name key = m.PublicName(m.ToString(n));
                    if (n.kind == Value::kObject) key.key = n.o;
                    push(Value::Bool(m.HasProperty(obj, key)));
                    break;
                }
                // Adds as a double and then wraps to 32 bits: 2147483647 becomes -2147483648.
                case 0xC0: push(Value::Number(Machine::ToInt32(m.ToNumber(pop()) + 1))); break;
                case 0xC1: push(Value::Number(Machine::ToInt32(m.ToNumber(pop()) - 1))); break;
                case 0xC2: { Value& r = local(c.U30()); r = Value::Number(Machine::ToInt32(m.ToNumber(r) + 1)); break; }
                case 0xC3: { Value& r = local(c.U30()); r = Value::Number(Machine::ToInt32(m.ToNumber(r) - 1)); break; }
                case 0xC4: push(Value::Number(Machine::ToInt32(-m.ToNumber(pop())))); break;
                // Unsigned arithmetic gives the wraparound that int needs without signed overflow,
                // which C++ leaves undefined.
                case 0xC5: ints([](std::int32_t a, std::int32_t b) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)); }); break;
                case 0xC6: ints([](std::int32_t a, std::int32_t b) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)); }); break;
                // Multiplying in 32 bits keeps the low bits exact, which a double could lose for
                // large factors: 65537 * 65537 gives 131073.
                case 0xC7: ints([](std::int32_t a, std::int32_t b) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b)); }); break;
                // The register number is part of the opcode, so 0xD2 reads register 2. local still
                // checks it, since a method may have fewer registers.
                case 0xD0: case 0xD1: case 0xD2: case 0xD3: push(local(op - 0xD0u)); break;
                case 0xD4: case 0xD5: case 0xD6: case 0xD7: local(op - 0xD4u) = pop(); break;
                default: c.Bad();
                }
            }
        } catch (Thrown& thrown) {
            // The first handler whose range holds the faulting opcode and whose type the value has.
            const AbcException* handler = nullptr;
            for (auto& e : body.exceptions) {
                // The range includes from and excludes to. The first matching entry wins, so the
                // order of the exception table matters when ranges nest.
                if (start < e.from || start >= e.to) continue;
                // A type of 0 means the handler takes every value.
                Klass* type = e.type ? m.ResolveType(abc, e.type) : nullptr;
                if (e.type && !m.IsType(thrown.value, type)) continue;
                handler = &e;
                break;
            }
            // Passes the same exception on to whoever called this body.
            if (!handler) throw;
            // A handler starts with just the thrown value on the operand stack and no scopes, so
            // its code has to push again those it needs. The locals keep the values they had at
            // the throw.
            stack.clear();
            scopes.clear();
            stack.push_back(thrown.value);
            // The target does not go through Jump; if it lies past the code, the length test at
            // the top of the inner loop ends the method.
            c.pc = handler->target;
        }
    }
}

}  // namespace vorlane::swf::avm2
