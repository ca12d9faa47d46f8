// JSON: parse (the strict grammar, with a reviver) and stringify (with a
// replacer function or property list, spacing and toJSON). A class instance
// gives its public variables and getters before its dynamic properties.
// Nesting is bounded, so deep input ends with an error instead of the stack.
#include <algorithm>
#include <cmath>

#include "runtime/avm2/lib_language.h"
#include "runtime/avm2/machine.h"

namespace vorlane::swf::avm2 {
namespace {

using Args = std::vector<Value>;
// Arg hands out a reference, so the value for a missing argument has to outlive the call; a shared
// constant does, where a temporary would dangle.
const Value kNone;
const Value& Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : kNone; }
// One bound for three recursions: parsing, reviving and writing. Each tests with >, so a depth of
// 2000 still passes and 2001 ends in an error.
constexpr int kMaxNesting = 2000;

// Since this does not return, callers can use it as a plain statement and go on as if the test
// before it had held.
[[noreturn]] void ParseError(Machine& m) { m.ThrowError("SyntaxError", 1132, "Invalid JSON parse input."); }

// A property that may not be there, even on a sealed object.
Value Lookup(Machine& m, const Value& v, const std::string& name) {
    Name n = m.PublicName(name);
    if (!m.HasProperty(v, n)) return {};
    return m.GetProperty(v, n);
}

// Classes count as callable beside functions. The object pointer is read only once the kind says
// there is one.
bool IsCallable(const Value& v) { return v.kind == Value::kObject && (v.o->kind == Object::kFunction || v.o->kind == Object::kClass); }

// Recursive descent over UTF-16 units with one shared cursor, i. Each method starts at the cursor
// and leaves it just past what it took; errors leave by exception, so nothing winds the cursor
// back.
class Parser {
public:
    Parser(Machine& m, std::u16string text) : m(m), s(std::move(text)) {}

    // The text must hold exactly one value. "1 2" parses the 1, then fails because the cursor is
    // not at the end.
    Value Document() {
        Value v = ParseValue(0);
        Space();
        if (i != s.size()) ParseError(m);
        return v;
    }

private:
    Machine& m;
    std::u16string s;
    std::size_t i = 0;

    void Space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    // Matches a prefix only, and moves the cursor only on a match. For "truex" it accepts the word
    // and leaves the x for the caller to reject. The comparison is cut at the end of the text, so
    // "tr" simply does not match.
    bool Word(const char16_t* w) {
        std::size_t n = std::char_traits<char16_t>::length(w);
        if (s.compare(i, n, w) != 0) return false;
        i += n;
        return true;
    }
    Value ParseValue(int depth) {
        // Tested before any work, so that deep nesting such as a long run of "[" fails here while
        // the native stack still has room.
        if (depth > kMaxNesting) ParseError(m);
        m.Step();
        Space();
        if (i >= s.size()) ParseError(m);
        char16_t c = s[i];
        if (c == '{') {
            ++i;
            Object* o = m.NewObject(Object::kPlain, m.objectClass);
            Space();
            // The empty object is settled before the loop, because the loop demands a key on every
            // turn. That is also why {"a":1,} fails: after the comma a quote must follow.
            if (i < s.size() && s[i] == '}') { ++i; return Value::Of(o); }
            for (;;) {
                Space();
                if (i >= s.size() || s[i] != '"') ParseError(m);
                std::string key = FromUnits(String());
                Space();
                if (i >= s.size() || s[i] != ':') ParseError(m);
                ++i;
                o->SetDynamic(key, ParseValue(depth + 1));
                Space();
                if (i < s.size() && s[i] == ',') { ++i; continue; }
                if (i < s.size() && s[i] == '}') { ++i; return Value::Of(o); }
                ParseError(m);
            }
        }
        if (c == '[') {
            ++i;
            std::vector<Value> items;
            Space();
            // As with objects, emptiness is settled first; in [1,] the bracket after the comma is
            // taken for a value and fails in Number.
            if (i < s.size() && s[i] == ']') { ++i; return Value::Of(m.NewArray()); }
            for (;;) {
                items.push_back(ParseValue(depth + 1));
                // Checked after each item, so a huge array stops one item past the limit instead
                // of being collected whole. It ends with Ended and not with the syntax error,
                // since the text is not at fault.
                if (items.size() > m.stage.limits.maxArrayLength) throw Ended{"array length"};
                Space();
                if (i < s.size() && s[i] == ',') { ++i; continue; }
                if (i < s.size() && s[i] == ']') { ++i; return Value::Of(m.NewArray(std::move(items))); }
                ParseError(m);
            }
        }
        if (c == '"') {
            std::string str = FromUnits(String());
            m.CheckString(str);
            return Value::String(std::move(str));
        }
        if (Word(u"true")) return Value::Bool(true);
        if (Word(u"false")) return Value::Bool(false);
        if (Word(u"null")) return Value::Null();
        // Number is the fallback, so any character that starts no value ends in its error.
        return Number();
    }
    std::u16string String() {
        ++i;  // the quote
        std::u16string out;
        for (;;) {
            if (i >= s.size()) ParseError(m);
            char16_t c = s[i++];
            if (c == '"') return out;
            // Control characters must come escaped: a raw line break or tab inside a string is an
            // error.
            if (c < 0x20) ParseError(m);
            if (c != '\\') { out.push_back(c); continue; }
            if (i >= s.size()) ParseError(m);
            char16_t e = s[i++];
            switch (e) {
            case '"': case '\\': case '/': out.push_back(e); break;
            case 'b': out.push_back(8); break;
            case 'f': out.push_back(12); break;
            case 'n': out.push_back(10); break;
            case 'r': out.push_back(13); break;
            case 't': out.push_back(9); break;
            case 'u': {
                // With four units known to be there, the loop below can read without bounds
                // checks.
                if (i + 4 > s.size()) ParseError(m);
                int v = 0;
                for (int k = 0; k < 4; ++k) {
                    char16_t h = s[i++];
                    int d = (h >= '0' && h <= '9') ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : -1;
                    if (d < 0) ParseError(m);
                    // Builds the unit from the high digit down: for 0041 v goes 0, 0, 4, then 4 *
                    // 16 + 1 = 65, the letter A.
                    v = v * 16 + d;
                }
                out.push_back(static_cast<char16_t>(v));
                break;
            }
            default: ParseError(m);
            }
        }
    }
    // Checks the grammar by hand and leaves only the conversion to strtod, which by itself would
    // also take forms JSON forbids, such as "0x10", "inf" or ".5".
    Value Number() {
        const std::size_t from = i;
        auto digits = [&] {
            std::size_t at = i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
            return i > at;
        };
        if (i < s.size() && s[i] == '-') ++i;
        // A leading zero stands alone. "012" gives 0 here and leaves "12", which the caller
        // rejects.
        if (i < s.size() && s[i] == '0') ++i;
        else if (!digits()) ParseError(m);
        if (i < s.size() && s[i] == '.') {
            ++i;
            if (!digits()) ParseError(m);
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            if (!digits()) ParseError(m);
        }
        // Only ASCII characters got this far, so narrowing the units to char loses nothing.
        std::string text(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(i));
        return Value::Number(std::strtod(text.c_str(), nullptr));
    }
};

// The reviver sees every value after its members, from the deepest out; undefined removes it.
Value Revive(Machine& m, const Value& reviver, Object* holder, const std::string& key, int depth) {
    // The reviver can hang new or even cyclic values below a holder that is still being walked, so
    // the parser's own bound does not cover this recursion.
    if (depth > kMaxNesting) ParseError(m);
    Value v = m.GetProperty(Value::Of(holder), m.PublicName(key));
    if (v.kind == Value::kObject && v.o->kind == Object::kArray) {
        // The reviver may resize the array while it is walked, so the size is read anew on each
        // turn and again before the write. An undefined result is stored in its place, which keeps
        // the later indexes as they were.
        for (std::size_t k = 0; k < v.o->elements.size(); ++k) {
            Value r = Revive(m, reviver, v.o, std::to_string(k), depth + 1);
            if (k < v.o->elements.size()) v.o->elements[k] = r;
        }
    } else if (v.kind == Value::kObject && v.o->kind == Object::kPlain) {
        // The names are copied first, because the loop below and the reviver both change the
        // dynamic properties, which would upset a direct walk over them.
        std::vector<std::string> keys;
        for (auto& [k, ignored] : v.o->dynamic) keys.push_back(k);
        for (auto& k : keys) {
            Value r = Revive(m, reviver, v.o, k, depth + 1);
            if (r.kind == Value::kUndefined) v.o->DeleteDynamic(k);
            else v.o->SetDynamic(k, r);
        }
    }
    Args args{Value::String(key), v};
    return m.Call(reviver, Value::Of(holder), args);
}

Value JsonParse(Machine& m, Value&, Args& a) {
    std::string text = m.ToString(Arg(a, 0));
    Parser p(m, ToUnits(text));
    Value v = p.Document();
    // Past this test a second argument is known to exist, so a[1] can be indexed directly.
    if (!IsCallable(Arg(a, 1))) return v;
    // The top value needs a holder and a key like any other, so it is put under the empty name of
    // a fresh object. What the reviver returns for it is the result of the whole parse.
    Object* root = m.NewObject(Object::kPlain, m.objectClass);
    root->SetDynamic("", v);
    return Revive(m, a[1], root, "", 0);
}

std::string Quote(const std::string& utf8) {
    std::string out = "\"";
    for (char16_t c : ToUnits(utf8)) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case 8: out += "\\b"; break;
        case 12: out += "\\f"; break;
        case 10: out += "\\n"; break;
        case 13: out += "\\r"; break;
        case 9: out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                out += FromUnits(std::u16string(1, c));
            }
        }
    }
    // Surrogate pairs went through one unit at a time: join them again.
    return FromUnits(ToUnits(out)) + "\"";
}

// Writes one value tree by mutual recursion: Write picks the form, and WriteArray and WriteObject
// call it back for their members. The stack holds the containers now open and indent the spacing
// of the innermost one; both must be back as they were when Write returns normally.
class Writer {
public:
    Writer(Machine& m, Value replacer, std::string gap) : m(m), replacer(std::move(replacer)), gap(std::move(gap)) {
        // The parameter of the same name has been moved from, hence this->. A replacer that is
        // neither an array nor callable has no effect.
        if (this->replacer.kind == Value::kObject && this->replacer.o->kind == Object::kArray) {
            for (auto& v : this->replacer.o->elements) {
                if (v.kind == Value::kString || v.kind == Value::kNumber ||
                    (v.kind == Value::kObject && v.o->kind == Object::kBoxed)) {
                    std::string k = m.ToString(v);
                    // Repeats are dropped so no member is written twice: ["a", 1, "a", true] gives
                    // the names a and 1, the boolean being passed over.
                    if (std::find(list.begin(), list.end(), k) == list.end()) list.push_back(k);
                }
            }
            // Kept apart from the list itself, because an empty list is still a list: it lets no
            // member through, and objects come out as {}.
            hasList = true;
        }
    }
    // False when the value gives nothing (undefined, a function): the member is left out.
    bool Write(Object* holder, const std::string& key, Value v, std::string& out) {
        m.Step();
        // The order matters: toJSON runs first, the replacer sees its result, and unboxing comes
        // last so that a boxed value from either is written as its primitive.
        if (v.kind == Value::kObject && v.o->kind != Object::kFunction && v.o->kind != Object::kClass) {
            Value toJson = Lookup(m, v, "toJSON");
            if (IsCallable(toJson)) {
                Args args{Value::String(key)};
                v = m.Call(toJson, v, args);
            }
        }
        if (IsCallable(replacer)) {
            Args args{Value::String(key), v};
            v = m.Call(replacer, holder ? Value::Of(holder) : Value::Null(), args);
        }
        if (v.kind == Value::kObject && v.o->kind == Object::kBoxed) v = v.o->primitive;
        switch (v.kind) {
        case Value::kUndefined: return false;
        case Value::kNull: out += "null"; return true;
        case Value::kBool: out += v.b ? "true" : "false"; return true;
        // JSON has no form for NaN or the infinities, so they become null.
        case Value::kNumber: out += std::isfinite(v.n) ? m.ToString(v) : "null"; return true;
        case Value::kString: out += Quote(v.s); return true;
        case Value::kObject: break;
        }
        if (v.o->kind == Object::kFunction || v.o->kind == Object::kClass) return false;
        // Only open containers are on the stack, so an object that appears twice side by side is
        // written twice; one that contains itself is the error.
        if (std::find(stack.begin(), stack.end(), v.o) != stack.end())
            m.ThrowError("TypeError", 1129, "Cyclic structure cannot be converted to JSON string.");
        // Also ends a toJSON or replacer that keeps returning fresh nested objects, which the
        // cycle test cannot catch.
        if (stack.size() > kMaxNesting) m.ThrowError("Error", 1023, "Stack overflow occurred.");
        stack.push_back(v.o);
        const std::string outer = indent;
        indent += gap;
        if (v.o->kind == Object::kArray) {
            WriteArray(v.o, out);
        } else {
            WriteObject(v.o, out);
        }
        indent = outer;
        stack.pop_back();
        // Tested as each container closes, so growth is noticed at inner levels before the whole
        // text is joined.
        if (out.size() > m.stage.limits.maxStringLength) throw Ended{"string length"};
        return true;
    }

private:
    Machine& m;
    Value replacer;
    std::string gap, indent;
    std::vector<std::string> list;
    bool hasList = false;
    std::vector<Object*> stack;

    // With no members or no gap the line break is left out, so empty containers stay [] and {}.
    void Open(std::string& out, char c, bool any) {
        out += c;
        if (any && !gap.empty()) out += "\n" + indent;
    }
    void Separate(std::string& out) { out += gap.empty() ? "," : ",\n" + indent; }
    void Close(std::string& out, char c, bool any, const std::string& outer) {
        if (any && !gap.empty()) out += "\n" + outer;
        out += c;
    }

    void WriteArray(Object* a, std::string& out) {
        // Write has just added one gap to indent, so cutting one off gives the closing bracket's
        // indentation: with a gap of 2 and an indent of 4, it is 2.
        const std::string outer = indent.substr(0, indent.size() - gap.size());
        Open(out, '[', !a->elements.empty());
        for (std::size_t k = 0; k < a->elements.size(); ++k) {
            if (k) Separate(out);
            // A copy, because Write can run script that changes the array under a reference.
            Value item = a->elements[k];
            // Write adds nothing to out when it returns false, so null can take the item's place
            // and the later items keep their positions.
            if (!Write(a, std::to_string(k), item, out)) out += "null";
        }
        Close(out, ']', !a->elements.empty(), outer);
    }

    // The names an object gives: its class's public variables and getters, then its own properties.
    std::vector<std::string> Keys(Object* o) {
        // A property list replaces the object's own names altogether, and its order is the order
        // of output.
        if (hasList) return list;
        std::vector<std::string> keys;
        if (o->klass && o->klass->abc) {
            std::vector<std::pair<std::uint32_t, std::string>> slots;
            std::vector<std::string> getters;
            for (auto& [name, entries] : o->klass->instanceTraits.byName)
                for (auto& [ns, b] : entries) {
                    if (!ns.Public()) continue;
                    // The slot number is paired in front of the name so that the sort below orders
                    // variables by slot. Accessors without a getter are passed over, as there is
                    // nothing to read.
                    if (b.kind == Binding::kSlot) slots.emplace_back(b.slot, name);
                    else if (b.kind == Binding::kAccessor && b.getter.Valid()) getters.push_back(name);
                }
            std::sort(slots.begin(), slots.end());
            std::sort(getters.begin(), getters.end());
            for (auto& [ignored, name] : slots) keys.push_back(name);
            keys.insert(keys.end(), getters.begin(), getters.end());
        }
        for (auto& [k, ignored] : o->dynamic) keys.push_back(k);
        return keys;
    }

    void WriteObject(Object* o, std::string& out) {
        const std::string outer = indent.substr(0, indent.size() - gap.size());
        std::string body;
        bool any = false;
        for (const std::string& k : Keys(o)) {
            Value v = Lookup(m, Value::Of(o), k);
            // The member is built apart, key included, so that it can be dropped whole when its
            // value gives nothing. The comma waits for a member that is kept: {a: undefined, b: 1}
            // gives {"b":1}.
            std::string member = Quote(k) + (gap.empty() ? ":" : ": ");
            if (!Write(o, k, v, member)) continue;
            if (any) Separate(body);
            body += member;
            any = true;
        }
        // The body is finished first because the opening needs to know whether any member was
        // kept.
        Open(out, '{', any);
        out += body;
        Close(out, '}', any, outer);
    }
};

Value JsonStringify(Machine& m, Value&, Args& a) {
    std::string gap;
    Value space = Arg(a, 2);
    if (space.kind == Value::kObject && space.o->kind == Object::kBoxed) space = space.o->primitive;
    if (space.kind == Value::kNumber) {
        // The count is rounded down and held to 0 to 10: 3.7 gives 3, 25 gives 10, -1 gives 0. NaN
        // passes through the clamp, so it is turned to 0 before the cast, which is undefined for
        // it.
        double n = std::clamp(std::floor(m.ToNumber(space)), 0.0, 10.0);
        gap.assign(static_cast<std::size_t>(std::isnan(n) ? 0 : n), ' ');
    } else if (space.kind == Value::kString) {
        auto u = ToUnits(space.s);
        // A string serves as the gap as it stands, cut to its first ten UTF-16 units.
        gap = FromUnits(u.substr(0, 10));
    }
    Writer w(m, Arg(a, 1), gap);
    // As in parse, a wrapper object gives the replacer a holder for the top value, under the empty
    // name.
    Object* root = m.NewObject(Object::kPlain, m.objectClass);
    root->SetDynamic("", Arg(a, 0));
    std::string out;
    if (!w.Write(root, "", Arg(a, 0), out)) return {};
    return Value::String(out);
}

Value JsonNotAConstructor(Machine& m, Value&, Args&) {
    m.ThrowError("ArgumentError", 2012, "JSON class cannot be instantiated.");
}

}  // namespace

// Version 13 itself passes the test, and with no movie present the class is installed.
void InstallJson(Machine& m) {
    // The class came with the player of version 13 movies; older movies do not see it.
    if (const MovieDef* movie = m.stage.Movie(); movie && movie->version < 13) return;
    Klass* k = m.NativeClass("", "JSON", m.objectClass, Native::kObject, nullptr);
    k->construct = JsonNotAConstructor;
    m.NativeMethod(k, "parse", JsonParse, true);
    m.NativeMethod(k, "stringify", JsonStringify, true);
}

}  // namespace vorlane::swf::avm2
