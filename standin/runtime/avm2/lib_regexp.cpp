// RegExp (source, the flags, lastIndex, exec, test) and the String methods
// that take a pattern: match, replace (with $-replacements or a function),
// search and split. Indices are UTF-16 units, as the language counts them;
// the matcher's steps count against the script's budget.
#include <map>

#include "runtime/avm2/lib_language.h"
#include "runtime/avm2/machine.h"
#include "runtime/avm2/regexp.h"

namespace vorlane::swf::avm2 {
namespace {

using Args = std::vector<Value>;
// An undefined value with a lasting address, so that Arg can return a reference even when the
// argument is missing.
const Value kNone;
// A missing argument and an explicit undefined look the same to callers; one that must tell them
// apart has to check a.size() itself.
const Value& Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : kNone; }

// A RegExp's own state lives in slots no name reaches.
enum : std::uint32_t { kSource = 1, kFlags, kLastIndex, kSlotCount };
// Each flag is its own bit, so a set of them fits in the one number kept in kFlags: "gi" is 1 | 2
// = 3.
enum : int { kGlobal = 1, kIgnoreCase = 2, kMultiline = 4, kDotall = 8, kExtended = 16 };

Klass* RegExpClass(Machine& m) {
    auto it = m.builtins.find("RegExp");
    return it == m.builtins.end() ? nullptr : it->second;
}

// Accepts instances of subclasses too. The slot count is checked here so that callers can index
// kSource, kFlags and kLastIndex without a check of their own.
Object* AsRegExp(Machine& m, const Value& v) {
    Klass* k = RegExpClass(m);
    if (v.kind != Value::kObject || !k || !v.o->klass || !v.o->klass->IsSubclassOf(k) || v.o->slots.size() < kSlotCount)
        return nullptr;
    return v.o;
}

// Callers use the result without testing for null, so they depend on ThrowError leaving by an
// exception.
Object* ThisRegExp(Machine& m, const Value& self) {
    Object* o = AsRegExp(m, self);
    if (!o) m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert " + m.ClassNameOf(self) + " to RegExp.");
    return o;
}

int Flags(Object* re) { return static_cast<int>(re->slots[kFlags].n); }

// Compiled patterns by source and flags; a movie uses few, so a small table does.
const re::Pattern& Compiled(Object* reObj) {
    thread_local std::map<std::pair<std::string, int>, std::unique_ptr<re::Pattern>> cache;
    // The global flag only decides where Exec starts and whether lastIndex moves, not what
    // matches, so /a/ and /a/g share one compiled pattern.
    const int flags = Flags(reObj) & ~kGlobal;
    auto key = std::make_pair(reObj->slots[kSource].s, flags);
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    // The table is emptied whole rather than entry by entry; patterns still in use are compiled
    // again when next asked for.
    if (cache.size() > 256) cache.clear();
    re::Flags f;
    f.ignoreCase = flags & kIgnoreCase;
    f.multiline = flags & kMultiline;
    f.dotall = flags & kDotall;
    f.extended = flags & kExtended;
    // The source is compiled as UTF-16 units, the same form as the text it is matched against.
    auto p = std::make_unique<re::Pattern>(ToUnits(key.first), f);
    return *cache.emplace(key, std::move(p)).first->second;
}

// The callback stops a long match by the exception from Step, not by its return value. It charges
// one step for every 16 of the matcher's, plus one, so even a tiny report costs something: 160
// steps cost 11. It holds m by reference and must not outlive it.
std::function<bool(std::size_t)> Budget(Machine& m) {
    return [&m](std::size_t steps) {
        m.Step(steps / 16 + 1);  // throws when the script's budget is spent
        return true;
    };
}

// Writes the slots without checking that they exist, so o must already have kSlotCount of them;
// RegExpInit tests this, and NewRegExp relies on the class's slot defaults.
void InitRegExp(Machine& m, Object* o, const Value& pattern, const Value& flags) {
    if (Object* from = AsRegExp(m, pattern)) {
        if (flags.kind != Value::kUndefined)
            m.ThrowError("TypeError", 1100, "Cannot supply flags when constructing one RegExp from another.");
        // Only the pattern and its flags are taken over; the new object starts at lastIndex 0
        // wherever the old one had got to.
        o->slots[kSource] = from->slots[kSource];
        o->slots[kFlags] = from->slots[kFlags];
        o->slots[kLastIndex] = Value::Number(0);
        return;
    }
    o->slots[kSource] = Value::String(pattern.kind == Value::kUndefined ? "" : m.ToString(pattern));
    int bits = 0;
    // Letters outside the five known ones are ignored and repeats change nothing: "gzg" gives just
    // kGlobal.
    if (flags.kind != Value::kUndefined)
        for (char c : m.ToString(flags)) {
            switch (c) {
            case 'g': bits |= kGlobal; break;
            case 'i': bits |= kIgnoreCase; break;
            case 'm': bits |= kMultiline; break;
            case 's': bits |= kDotall; break;
            case 'x': bits |= kExtended; break;
            default: break;
            }
        }
    o->slots[kFlags] = Value::Number(bits);
    o->slots[kLastIndex] = Value::Number(0);
}

Value RegExpInit(Machine& m, Value& self, Args& a) {
    if (self.kind == Value::kObject && self.o->slots.size() >= kSlotCount) InitRegExp(m, self.o, Arg(a, 0), Arg(a, 1));
    return {};
}

Object* NewRegExp(Machine& m, const Value& pattern, const Value& flags) {
    Klass* k = RegExpClass(m);
    Object* o = m.NewObject(Object::kPlain, k);
    InitRegExp(m, o, pattern, flags);
    return o;
}

// RegExp(x) called without new hands back x itself when it is a RegExp and no flags are given, so
// both names share one lastIndex. Reading a[0] is in range, since a missing argument would have
// failed AsRegExp.
Value RegExpCall(Machine& m, Value&, Args& a) {
    if (AsRegExp(m, Arg(a, 0)) && Arg(a, 1).kind == Value::kUndefined) return a[0];
    return Value::Of(NewRegExp(m, Arg(a, 0), Arg(a, 1)));
}

// A String method's pattern: a RegExp as it is, anything else made into one.
Object* PatternArg(Machine& m, const Value& v) {
    if (Object* o = AsRegExp(m, v)) return o;
    // The value is turned into text before InitRegExp sees it, so undefined does not become the
    // empty pattern there. With no flags given, the result is never global.
    return NewRegExp(m, Value::String(m.ToString(v)), kNone);
}

// Group g occupies caps[2g] and caps[2g + 1], start and end: with {0, 5, 1, 3}, group 1 is units 1
// and 2. A group that took no part has a negative start and gives undefined, while one that
// matched nothing gives "".
Value Capture(const std::u16string& in, const std::vector<int>& caps, std::size_t group) {
    const int s = caps[2 * group], e = caps[2 * group + 1];
    if (s < 0 || e < s) return {};
    return Value::String(FromUnits(in.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s))));
}

// The array exec returns: the match, its groups (named ones by name too), index and input.
Value MatchArray(Machine& m, const re::Pattern& p, const std::u16string& in, const std::string& input,
                 const std::vector<int>& caps) {
    std::vector<Value> parts;
    for (std::size_t g = 0; g <= static_cast<std::size_t>(p.Groups()); ++g) parts.push_back(Capture(in, caps, g));
    Object* arr = m.NewArray(parts);
    arr->SetDynamic("index", Value::Number(caps[0]));
    arr->SetDynamic("input", Value::String(input));
    const auto& names = p.Names();
    // Group 0 is the whole match and has no name, so names are read from 1; a named group is then
    // reachable both by number and by name.
    for (std::size_t g = 1; g < names.size() && g < parts.size(); ++g)
        if (!names[g].empty()) arr->SetDynamic(FromUnits(names[g]), parts[g]);
    return Value::Of(arr);
}

// exec: from lastIndex when global (and lastIndex moves on), else from the start.
bool Exec(Machine& m, Object* reObj, const std::u16string& in, std::vector<int>& caps) {
    const bool global = Flags(reObj) & kGlobal;
    double last = global ? m.ToNumber(reObj->slots[kLastIndex]) : 0;
    // Written as a negated test so that NaN, which fails every comparison, also falls back to 0
    // along with negative values.
    if (!(last >= 0)) last = 0;
    // A lastIndex equal to the length is still tried, because an empty match can succeed there;
    // one beyond it fails and resets, so the next call starts over.
    if (last > static_cast<double>(in.size())) {
        reObj->slots[kLastIndex] = Value::Number(0);
        return false;
    }
    const re::Pattern& p = Compiled(reObj);
    // Every result other than kMatch counts as a failure and puts lastIndex back to 0, for
    // patterns without the global flag too.
    if (p.Exec(in, static_cast<std::size_t>(last), caps, Budget(m)) != re::Pattern::Result::kMatch) {
        reObj->slots[kLastIndex] = Value::Number(0);
        return false;
    }
    // The next search starts where this match ended: /a/g on "banana" matches at 1 and stores 2,
    // then matches at 3 and stores 4. An empty match leaves lastIndex where it was found, so a
    // loop over Exec must move it on itself, as StringMatch does.
    if (global) reObj->slots[kLastIndex] = Value::Number(caps[1]);
    return true;
}

// Matches through Exec, so calling it repeatedly with a global pattern walks through the text and
// ends with null. A missing or undefined argument is searched as the text "undefined".
Value RegExpExec(Machine& m, Value& self, Args& a) {
    Object* reObj = ThisRegExp(m, self);
    std::string input = m.ToString(Arg(a, 0).kind == Value::kUndefined ? Value::String("undefined") : a[0]);
    auto in = ToUnits(input);
    std::vector<int> caps;
    if (!Exec(m, reObj, in, caps)) return Value::Null();
    return MatchArray(m, Compiled(reObj), in, input, caps);
}

// Moves lastIndex just as exec does: /a/g tested twice on "a" gives true and then false, the
// failure having reset it to 0.
Value RegExpTest(Machine& m, Value& self, Args& a) {
    Object* reObj = ThisRegExp(m, self);
    auto in = ToUnits(m.ToString(Arg(a, 0).kind == Value::kUndefined ? Value::String("undefined") : a[0]));
    std::vector<int> caps;
    return Value::Bool(Exec(m, reObj, in, caps));
}

// A receiver that is no RegExp gets a fixed text instead of the TypeError the getters raise. Flags
// come out in the order g, i, m, s, x, whatever order they were given in.
Value RegExpToString(Machine& m, Value& self, Args&) {
    Object* reObj = AsRegExp(m, self);
    if (!reObj) return Value::String("/(?:)/");
    std::string s = "/" + reObj->slots[kSource].s + "/";
    const int f = Flags(reObj);
    if (f & kGlobal) s += 'g';
    if (f & kIgnoreCase) s += 'i';
    if (f & kMultiline) s += 'm';
    if (f & kDotall) s += 's';
    if (f & kExtended) s += 'x';
    return Value::String(s);
}

// One getter is instantiated per flag bit, and each raises a TypeError through ThisRegExp when the
// receiver is no RegExp.
template <int Bit>
Value FlagGetter(Machine& m, Value& self, Args&) {
    return Value::Bool(Flags(ThisRegExp(m, self)) & Bit);
}
Value SourceGetter(Machine& m, Value& self, Args&) { return ThisRegExp(m, self)->slots[kSource]; }
Value LastIndexGetter(Machine& m, Value& self, Args&) { return ThisRegExp(m, self)->slots[kLastIndex]; }
// Stores a whole 32-bit number, so 2.7 becomes 2. A negative value is kept and reads back as set;
// Exec treats it as 0.
Value LastIndexSetter(Machine& m, Value& self, Args& a) {
    Object* o = ThisRegExp(m, self);
    o->slots[kLastIndex] = Value::Number(static_cast<double>(Machine::ToInt32(m.ToNumber(Arg(a, 0)))));
    return {};
}

std::string ThisString(Machine& m, const Value& self) { return m.ToString(self); }

Value StringMatch(Machine& m, Value& self, Args& a) {
    std::string input = ThisString(m, self);
    auto in = ToUnits(input);
    Object* reObj = PatternArg(m, Arg(a, 0));
    std::vector<int> caps;
    if (!(Flags(reObj) & kGlobal)) {
        if (!Exec(m, reObj, in, caps)) return Value::Null();
        return MatchArray(m, Compiled(reObj), in, input, caps);
    }
    // Starting from 0 makes the result independent of earlier use of the same RegExp. The loop
    // ends on a failed Exec, which leaves lastIndex at 0 again.
    reObj->slots[kLastIndex] = Value::Number(0);
    std::vector<Value> found;
    while (Exec(m, reObj, in, caps)) {
        found.push_back(Capture(in, caps, 0));
        if (caps[1] == caps[0]) reObj->slots[kLastIndex] = Value::Number(caps[1] + 1);
        if (found.size() > m.stage.limits.maxArrayLength) throw Ended{"array length"};
    }
    // Global: the matches, none an empty array rather than null.
    return Value::Of(m.NewArray(std::move(found)));
}

// Runs the compiled pattern directly from 0 instead of going through Exec, so lastIndex is neither
// read nor changed, even for a global pattern.
Value StringSearch(Machine& m, Value& self, Args& a) {
    auto in = ToUnits(ThisString(m, self));
    Object* reObj = PatternArg(m, Arg(a, 0));
    std::vector<int> caps;
    if (Compiled(reObj).Exec(in, 0, caps, Budget(m)) != re::Pattern::Result::kMatch) return Value::Number(-1);
    return Value::Number(caps[0]);
}

// The replacement text for one match: $$, $&, $`, $', $n and $nn expanded.
std::u16string Expand(const std::u16string& with, const std::u16string& in, const std::vector<int>& caps, int groups) {
    std::u16string out;
    for (std::size_t i = 0; i < with.size(); ++i) {
        char16_t c = with[i];
        // A "$" at the very end has nothing to introduce and is copied as it is.
        if (c != '$' || i + 1 >= with.size()) {
            out.push_back(c);
            continue;
        }
        char16_t n = with[i + 1];
        if (n == '$') { out.push_back('$'); ++i; continue; }
        if (n == '&') { out += in.substr(static_cast<std::size_t>(caps[0]), static_cast<std::size_t>(caps[1] - caps[0])); ++i; continue; }
        if (n == '`') { out += in.substr(0, static_cast<std::size_t>(caps[0])); ++i; continue; }
        if (n == '\'') { out += in.substr(static_cast<std::size_t>(caps[1])); ++i; continue; }
        if (n >= '0' && n <= '9') {
            int g = n - '0';
            std::size_t used = 1;
            // Two digits are read as one number only if such a group exists: "$12" is group 12
            // when there are twelve groups, but group 1 followed by "2" when there are three.
            // "$01" means group 1, and "$00" fails the test above 0.
            if (i + 2 < with.size() && with[i + 2] >= '0' && with[i + 2] <= '9' && g * 10 + (with[i + 2] - '0') <= groups &&
                g * 10 + (with[i + 2] - '0') > 0) {
                g = g * 10 + (with[i + 2] - '0');
                used = 2;
            }
            if (g >= 1 && g <= groups) {
                const int s = caps[static_cast<std::size_t>(2 * g)], e = caps[static_cast<std::size_t>(2 * g + 1)];
                // A group that took no part adds nothing, but its reference is still consumed.
                if (s >= 0 && e >= s) out += in.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
                i += used;
                continue;
            }
        }
        // No known form followed, so only the "$" is copied and the next character gets its own
        // turn: "$5" with two groups stays "$5".
        out.push_back(c);
    }
    return out;
}

bool IsFunction(const Value& v) { return v.kind == Value::kObject && (v.o->kind == Object::kFunction); }

// One match's replacement: the function's answer, or the text expanded.
std::u16string Replacement(Machine& m, const Value& with, const std::u16string& withText, const std::u16string& in,
                           const std::string& input, const std::vector<int>& caps, int groups) {
    if (!IsFunction(with)) return Expand(withText, in, caps, groups);
    // The function receives the whole match, then each group, the match's index and the full
    // input. A group that took no part is passed as "" here, where exec's array would hold
    // undefined.
    Args args;
    for (std::size_t g = 0; g <= static_cast<std::size_t>(groups); ++g) {
        Value v = Capture(in, caps, g);
        args.push_back(v.kind == Value::kUndefined ? Value::String("") : v);
    }
    args.push_back(Value::Number(caps[0]));
    args.push_back(Value::String(input));
    return ToUnits(m.ToString(m.Call(with, Value::Null(), args)));
}

Value StringReplace(Machine& m, Value& self, Args& a) {
    std::string input = ThisString(m, self);
    auto in = ToUnits(input);
    const Value& with = Arg(a, 1);
    // The replacement is turned into text once, before the search, so that conversion happens even
    // if nothing matches.
    std::u16string withText = IsFunction(with) ? u"" : ToUnits(m.ToString(with));
    std::u16string out;
    Object* reObj = AsRegExp(m, Arg(a, 0));
    if (!reObj) {
        // A string pattern: its first occurrence, as text.
        auto pattern = ToUnits(m.ToString(Arg(a, 0)));
        auto at = in.find(pattern);
        if (at == std::u16string::npos) return Value::String(input);
        // Made to look like a match without groups, so the $ forms and replacement functions work
        // for plain text as well: "a.b" with "." replaced by "$&$&" becomes "a..b".
        std::vector<int> caps{static_cast<int>(at), static_cast<int>(at + pattern.size())};
        out = in.substr(0, at) + Replacement(m, with, withText, in, input, caps, 0) + in.substr(at + pattern.size());
        std::string s = FromUnits(out);
        m.CheckString(s);
        return Value::String(s);
    }
    const re::Pattern& p = Compiled(reObj);
    const bool global = Flags(reObj) & kGlobal;
    // from is where the next search starts and copied is how much of the input is already in out;
    // they differ after an empty match, which moves from past a unit not yet copied.
    std::size_t from = 0, copied = 0;
    std::vector<int> caps;
    // The end of the text is included so that an empty match there is replaced too.
    while (from <= in.size()) {
        if (p.Exec(in, from, caps, Budget(m)) != re::Pattern::Result::kMatch) break;
        const auto s = static_cast<std::size_t>(caps[0]), e = static_cast<std::size_t>(caps[1]);
        out += in.substr(copied, s - copied);
        out += Replacement(m, with, withText, in, input, caps, p.Groups());
        // Checked on each round, so that many long replacements stop here rather than after the
        // whole result has been built.
        if (out.size() > m.stage.limits.maxStringLength) throw Ended{"string length"};
        copied = e;
        if (!global) break;
        from = e == s ? e + 1 : e;
    }
    if (global) reObj->slots[kLastIndex] = Value::Number(0);
    out += in.substr(std::min(copied, in.size()));
    std::string s = FromUnits(out);
    m.CheckString(s);
    return Value::String(s);
}

Value StringSplit(Machine& m, Value& self, Args& a) {
    auto in = ToUnits(ThisString(m, self));
    std::vector<Value> out;
    // The limit is taken as an unsigned 32-bit number, so -1 becomes 4294967295, the same as
    // giving none.
    const double limit = Arg(a, 1).kind == Value::kUndefined ? 4294967295.0 : static_cast<double>(Machine::ToUint32(m.ToNumber(a[1])));
    auto full = [&] { return static_cast<double>(out.size()) >= limit; };
    auto push = [&](Value v) {
        if (out.size() >= m.stage.limits.maxArrayLength) throw Ended{"array length"};
        out.push_back(std::move(v));
    };
    if (limit == 0) return Value::Of(m.NewArray());
    Object* reObj = AsRegExp(m, Arg(a, 0));
    if (!reObj) {
        // undefined splits on "undefined", as the reference has it; an empty string gives [""].
        auto sep = ToUnits(m.ToString(Arg(a, 0)));
        if (in.empty()) {
            push(Value::String(""));
            return Value::Of(m.NewArray(std::move(out)));
        }
        // Handled apart because find with an empty separator succeeds without advancing, so the
        // loop below would not move on. Each UTF-16 unit becomes one element.
        if (sep.empty()) {
            for (std::size_t i = 0; i < in.size() && !full(); ++i) push(Value::String(FromUnits(in.substr(i, 1))));
            return Value::Of(m.NewArray(std::move(out)));
        }
        std::size_t from = 0;
        while (!full()) {
            auto at = in.find(sep, from);
            if (at == std::u16string::npos) {
                // The rest of the text is always a piece: "a," split on "," leaves from at 2, the
                // length, and so ends with "".
                push(Value::String(FromUnits(in.substr(from))));
                break;
            }
            push(Value::String(FromUnits(in.substr(from, at - from))));
            from = at + sep.size();
            m.Step();
        }
        return Value::Of(m.NewArray(std::move(out)));
    }
    const re::Pattern& p = Compiled(reObj);
    std::vector<int> caps;
    auto budget = Budget(m);
    if (in.empty()) {
        // For empty text the outcome depends on the pattern: one that can match nothing gives an
        // empty array, any other gives [""].
        if (p.MatchAt(in, 0, caps, budget) != re::Pattern::Result::kMatch) push(Value::String(""));
        return Value::Of(m.NewArray(std::move(out)));
    }
    // pos is where the current piece begins and q is the place being tried as its end; q runs
    // ahead until a separator matches there.
    std::size_t pos = 0, q = 0;
    while (q < in.size()) {
        if (p.MatchAt(in, q, caps, budget) != re::Pattern::Result::kMatch) {
            ++q;
            continue;
        }
        const auto e = static_cast<std::size_t>(caps[1]);
        if (e == pos) {
            ++q;
            continue;
        }
        push(Value::String(FromUnits(in.substr(pos, q - pos))));
        if (full()) return Value::Of(m.NewArray(std::move(out)));
        // The separator's groups go into the result between the pieces: "a1b" split on /(\d)/
        // gives "a", "1", "b". They count towards the limit like pieces.
        for (std::size_t g = 1; g <= static_cast<std::size_t>(p.Groups()); ++g) {
            push(Capture(in, caps, g));
            if (full()) return Value::Of(m.NewArray(std::move(out)));
        }
        pos = q = e;
    }
    push(Value::String(FromUnits(in.substr(std::min(pos, in.size())))));
    return Value::Of(m.NewArray(std::move(out)));
}

}  // namespace

// RegExpClass finds the class through m.builtins, and the pattern methods are added to
// m.stringClass, so String must exist before this runs.
void InstallRegExp(Machine& m) {
    Klass* k = m.NativeClass("", "RegExp", m.objectClass, Native::kObject, RegExpInit, false);
    // These defaults give each instance the slots that AsRegExp checks for. Slot 0 is left unused
    // because kSource starts at 1.
    k->slotDefaults.resize(kSlotCount);
    k->slotDefaults[kSource] = Value::String("");
    k->slotDefaults[kFlags] = Value::Number(0);
    k->slotDefaults[kLastIndex] = Value::Number(0);
    k->slotTypeClass.resize(kSlotCount);
    k->call = RegExpCall;
    m.NativeGetter(k, "source", SourceGetter);
    m.NativeGetter(k, "global", FlagGetter<kGlobal>);
    m.NativeGetter(k, "ignoreCase", FlagGetter<kIgnoreCase>);
    m.NativeGetter(k, "multiline", FlagGetter<kMultiline>);
    m.NativeGetter(k, "dotall", FlagGetter<kDotall>);
    m.NativeGetter(k, "extended", FlagGetter<kExtended>);
    m.NativeGetter(k, "lastIndex", LastIndexGetter);
    m.NativeSetter(k, "lastIndex", LastIndexSetter);
    m.NativeMethod(k, "exec", RegExpExec);
    m.NativeMethod(k, "test", RegExpTest);
    m.NativeMethod(k, "toString", RegExpToString);

    Klass* string = m.stringClass;
    m.NativeMethod(string, "match", StringMatch);
    m.NativeMethod(string, "search", StringSearch);
    m.NativeMethod(string, "replace", StringReplace);
    m.NativeMethod(string, "split", StringSplit);
}

}  // namespace vorlane::swf::avm2
