// The global functions (trace, parseInt, parseFloat, isNaN, isFinite, escape,
// unescape, the intervals and timeouts, getTimer, ASSetPropFlags, fscommand),
// NaN and Infinity, and the built-in objects and classes the global object
// makes when a script first names them.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

std::string UrlEncode(const std::string& in) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : in) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '@' || c == '*' || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

struct Avm1Machine::Libraries::GlobalLibrary {
    static Value Trace(Avm1Machine& p, NativeCall& call) {
        p.stage.host->Trace(call.Text(0));
        return Value::Undefined();
    }

    static Value ParseInt(Avm1Machine& p, NativeCall& call) {
        std::string s = call.Text(0);
        const double radixValue = call.args.size() > 1 ? call.Number(1) : 0;
        int radix = std::isfinite(radixValue) ? static_cast<int>(std::clamp(radixValue, 0.0, 36.0)) : 0;
        std::size_t start = s.find_first_not_of(" \t\r\n");
        if (start == std::string::npos) return Value::Number(std::nan(""));
        const char* begin = s.c_str() + start;
        char* end = nullptr;
        long long v = std::strtoll(begin, &end, radix == 1 ? 10 : radix);
        if (end == begin) return Value::Number(std::nan(""));
        return Value::Number(static_cast<double>(v));
    }

    static Value ParseFloat(Avm1Machine& p, NativeCall& call) {
        std::string s = call.Text(0);
        char* end = nullptr;
        double v = std::strtod(s.c_str(), &end);
        return Value::Number(end == s.c_str() ? std::nan("") : v);
    }

    static Value IsNaN(Avm1Machine& p, NativeCall& call) { return Value::Bool(std::isnan(call.Number(0))); }
    static Value IsFinite(Avm1Machine& p, NativeCall& call) { return Value::Bool(std::isfinite(call.Number(0))); }
    static Value Escape(Avm1Machine& p, NativeCall& call) { return Value::String(UrlEncode(call.Text(0))); }
    static Value Unescape(Avm1Machine& p, NativeCall& call) { return Value::String(UrlDecodeText(call.Text(0))); }
    static Value GetTimer(Avm1Machine& p, NativeCall& call) { return Value::Number(p.stage.clockMs); }
    // Property flags are not kept: every property stays as it is.
    static Value AsSetPropFlags(Avm1Machine& p, NativeCall& call) { return Value::Undefined(); }

    static Value FsCommand(Avm1Machine& p, NativeCall& call) {
        p.stage.host->FsCommand(call.Text(0), call.Text(1));
        return Value::Undefined();
    }

    // setInterval(function, period, args...) or setInterval(object, method name, period, args...).
    static Value StartTimer(Avm1Machine& p, NativeCall& call, bool once) {
        if (p.intervals.size() >= p.stage.limits.maxIntervals) return Value::Undefined();
        Interval i;
        std::size_t next = 1;
        if (call.Arg(0).IsObject() && call.Arg(0).object->kind != Object::kFunction) {
            i.self = call.args[0];
            i.method = call.Text(1);
            next = 2;
        } else {
            i.function = call.Arg(0);
        }
        double period = call.Number(next);
        i.period = std::isfinite(period) ? std::max(period, 1.0) : 1000.0;
        i.due = p.stage.clockMs + i.period;
        for (std::size_t k = next + 1; k < call.args.size(); ++k) i.args.push_back(call.args[k]);
        i.id = p.nextInterval++;
        if (once) i.method = "\x01" + i.method;  // runs once
        p.intervals.push_back(std::move(i));
        return Value::Number(p.intervals.back().id);
    }
    static Value SetInterval(Avm1Machine& p, NativeCall& call) { return StartTimer(p, call, false); }
    static Value SetTimeout(Avm1Machine& p, NativeCall& call) { return StartTimer(p, call, true); }

    // clearInterval and clearTimeout: the timers share their numbers.
    static Value ClearTimer(Avm1Machine& p, NativeCall& call) {
        double which = call.Number(0);
        std::erase_if(p.intervals, [&](const Interval& i) { return i.id == which; });
        return Value::Undefined();
    }

    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();
    static constexpr auto kMembers = Members({
        {"trace", Trace},
        {"parseInt", ParseInt},
        {"parseFloat", ParseFloat},
        {"isNaN", IsNaN},
        {"isFinite", IsFinite},
        {"escape", Escape},
        {"unescape", Unescape},
        {"setInterval", SetInterval},
        {"clearInterval", ClearTimer},
        {"setTimeout", SetTimeout},
        {"clearTimeout", ClearTimer},
        {"getTimer", GetTimer},
        {"ASSetPropFlags", AsSetPropFlags},
        {"fscommand", FsCommand},
        BuiltIn::Number("NaN", kNaN),
        BuiltIn::Number("Infinity", kInfinity),
        BuiltIn::Made("Math", MakeMath),
        BuiltIn::Made("Key", MakeKey),
        BuiltIn::Made("Mouse", MakeMouse),
        BuiltIn::Made("Selection", MakeSelection),
        BuiltIn::Made("Stage", MakeStage),
        BuiltIn::Made("Date", MakeDate),
        BuiltIn::Made("Color", MakeColor),
        BuiltIn::Made("Sound", MakeSound),
        BuiltIn::Made("LoadVars", MakeLoadVars),
        BuiltIn::Made("System", MakeSystem),
        BuiltIn::Made("flash", MakeFlash),
        BuiltIn::Made("ContextMenu", MakeContextMenu),
        BuiltIn::Made("ContextMenuItem", MakeContextMenuItem),
        BuiltIn::Made("AsBroadcaster", MakeAsBroadcaster),
        BuiltIn::Made("XML", MakeXml),
        BuiltIn::Made("XMLNode", MakeXmlNode),
        BuiltIn::Made("SharedObject", MakeSharedObject),
        BuiltIn::Made("MovieClipLoader", MakeMovieClipLoader),
    });
};

void Avm1Machine::Libraries::OpenGlobal(Avm1Machine& p) { p.global->builtIns = GlobalLibrary::kMembers; }

}  // namespace vorlane::swf
