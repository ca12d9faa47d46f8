// String: its constructor (a conversion when called as a function),
// String.fromCharCode, and the methods of its prototype, which act on any
// receiver as the text it reads as.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/avm1/natives.h"
#include "runtime/text/text_layout.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::StringLibrary {
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        Value primitive = Value::String(call.args.empty() ? std::string() : call.Text(0));
        // Called as a function: the conversion. As a constructor (self null): a wrapper object.
        if (call.self.type != Value::kNull) return primitive;
        Object* o = p.NewObject(Object::kString, p.stringProto);
        if (o) o->primitive = primitive;
        return Value::Of(o);
    }

    static Value FromCharCode(Avm1Machine& p, NativeCall& call) {
        std::string out;
        for (std::size_t i = 0; i < call.args.size(); ++i) {
            double c = call.Number(i);
            AppendUtf8(out, static_cast<std::uint32_t>(std::isfinite(c) ? std::clamp(c, 0.0, 65535.0) : 0));
        }
        return Value::String(out);
    }

    // A method of the prototype, on the text its receiver reads as.
    using TextMethod = Value (*)(Avm1Machine&, const std::string&, NativeCall&);
    template <TextMethod method>
    static Value OnText(Avm1Machine& p, NativeCall& call) {
        return method(p, p.Text(call.self), call);
    }

    // An index argument: fallback when it is missing or undefined, 0 for NaN.
    static long long Index(NativeCall& call, std::size_t i, long long fallback) {
        if (i >= call.args.size() || call.args[i].type == Value::kUndefined) return fallback;
        double n = call.Number(i);
        if (std::isnan(n)) return 0;
        return static_cast<long long>(std::clamp(n, -1e12, 1e12));
    }
    static long long Within(const std::string& s, long long v) { return std::clamp<long long>(v, 0, static_cast<long long>(s.size())); }

    static Value CharAt(Avm1Machine& p, const std::string& s, NativeCall& call) {
        long long i = Index(call, 0, 0);
        return Value::String(i >= 0 && i < static_cast<long long>(s.size()) ? s.substr(static_cast<std::size_t>(i), 1) : std::string());
    }

    static Value CharCodeAt(Avm1Machine& p, const std::string& s, NativeCall& call) {
        long long i = Index(call, 0, 0);
        return Value::Number(i >= 0 && i < static_cast<long long>(s.size()) ? static_cast<unsigned char>(s[static_cast<std::size_t>(i)])
                                                                           : std::nan(""));
    }

    static Value IndexOf(Avm1Machine& p, const std::string& s, NativeCall& call) {
        std::size_t found = s.find(call.Text(0), static_cast<std::size_t>(Within(s, Index(call, 1, 0))));
        return Value::Number(found == std::string::npos ? -1 : static_cast<double>(found));
    }

    static Value LastIndexOf(Avm1Machine& p, const std::string& s, NativeCall& call) {
        const long long size = static_cast<long long>(s.size());
        std::size_t found = s.rfind(call.Text(0), static_cast<std::size_t>(Within(s, Index(call, 1, size))));
        return Value::Number(found == std::string::npos ? -1 : static_cast<double>(found));
    }

    // substr(from, count): a negative start counts from the end.
    static Value Substr(Avm1Machine& p, const std::string& s, NativeCall& call) {
        const long long size = static_cast<long long>(s.size());
        long long from = Index(call, 0, 0);
        if (from < 0) from = std::max(0LL, size + from);
        from = Within(s, from);
        long long count = std::clamp<long long>(Index(call, 1, size - from), 0, size - from);
        return Value::String(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count)));
    }

    // substring(a, b): the ends in either order.
    static Value Substring(Avm1Machine& p, const std::string& s, NativeCall& call) {
        long long a = Within(s, Index(call, 0, 0)), b = Within(s, Index(call, 1, static_cast<long long>(s.size())));
        if (a > b) std::swap(a, b);
        return Value::String(s.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
    }

    // slice(a, b): negative ends count from the end.
    static Value Slice(Avm1Machine& p, const std::string& s, NativeCall& call) {
        const long long size = static_cast<long long>(s.size());
        long long a = Index(call, 0, 0), b = Index(call, 1, size);
        if (a < 0) a += size;
        if (b < 0) b += size;
        a = Within(s, a);
        b = Within(s, b);
        return Value::String(a < b ? s.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)) : std::string());
    }

    static Value Split(Avm1Machine& p, const std::string& s, NativeCall& call) {
        std::vector<Value> parts;
        if (call.args.empty() || call.args[0].type == Value::kUndefined) {
            parts.push_back(Value::String(s));
        } else {
            std::string separator = p.Text(call.args[0]);
            if (separator.empty()) {
                for (char c : s) {
                    if (parts.size() >= p.stage.limits.maxArrayLength) break;
                    parts.push_back(Value::String(std::string(1, c)));
                }
            } else {
                std::size_t start = 0;
                while (parts.size() < p.stage.limits.maxArrayLength) {
                    std::size_t at = s.find(separator, start);
                    parts.push_back(Value::String(s.substr(start, at == std::string::npos ? std::string::npos : at - start)));
                    if (at == std::string::npos) break;
                    start = at + separator.size();
                }
            }
        }
        return Value::Of(p.NewArray(std::move(parts)));
    }

    static Value ToUpperCase(Avm1Machine& p, const std::string& s, NativeCall& call) {
        std::string out = s;
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return Value::String(out);
    }

    static Value ToLowerCase(Avm1Machine& p, const std::string& s, NativeCall& call) {
        std::string out = s;
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return Value::String(out);
    }

    static Value Concat(Avm1Machine& p, const std::string& s, NativeCall& call) {
        std::string out = s;
        for (auto& a : call.args) {
            out += p.Text(a);
            if (out.size() > p.stage.limits.maxStringLength) break;
        }
        return Value::String(out);
    }

    static Value ToString(Avm1Machine& p, const std::string& s, NativeCall& call) { return Value::String(s); }

    static constexpr auto kStatics = Members({{"fromCharCode", FromCharCode}});
    static constexpr auto kPrototype = Members({
        {"charAt", OnText<CharAt>},
        {"charCodeAt", OnText<CharCodeAt>},
        {"indexOf", OnText<IndexOf>},
        {"lastIndexOf", OnText<LastIndexOf>},
        {"substr", OnText<Substr>},
        {"substring", OnText<Substring>},
        {"slice", OnText<Slice>},
        {"split", OnText<Split>},
        {"toUpperCase", OnText<ToUpperCase>},
        {"toLowerCase", OnText<ToLowerCase>},
        {"concat", OnText<Concat>},
        {"toString", OnText<ToString>},
        {"valueOf", PrimitiveValueOf},
    });
};

void Avm1Machine::Libraries::OpenString(Avm1Machine& p) {
    if (Object* c = Constructor(p, StringLibrary::Construct, "String", p.stringProto)) c->builtIns = StringLibrary::kStatics;
    p.stringProto->builtIns = StringLibrary::kPrototype;
}

}  // namespace vorlane::swf
