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

// Holds the functions and constants scripts use without naming an object, the table that links
// them and the built-in classes to their names, and the percent-encoding used by escape and by
// LoadVars. OpenGlobal gives the table to the global object, and calls then arrive with their
// arguments in a NativeCall. The timer functions share p.intervals: StartTimer adds an entry with
// its due time and number, and ClearTimer removes entries by that number. Trace and FsCommand pass
// their text on to the host.
std::string UrlEncode(const std::string& in) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: where char is signed, one above 127 would be negative and index
    // outside hex. Text is encoded byte by byte, so a space becomes %20 and a two-byte UTF-8
    // character two groups.
    for (unsigned char c : in) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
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

    // parseInt(text, radix): a radix other than 2 to 36 gives NaN. Without one, "0x" at the very start reads
    // hexadecimal and a leading zero with nothing but octal digits octal; the prefix is passed over with any
    // radix, and spaces after it and before the sign are skipped.
    static Value ParseInt(Avm1Machine& p, NativeCall& call) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // No argument at all gives undefined, not the NaN that text without digits gives.
        if (call.args.empty()) return Value::Undefined();
        const std::string s = call.Text(0);
        // 0 stands for a radix not given, until the text or the default of 10 settles it.
        int radix = 0;
        if (call.args.size() > 1) {
            const double r = call.Number(1);
            // Negated so that a NaN radix fails as well. A fraction is cut off afterwards, so 36.9
            // passes as 36.
            if (!(r >= 2 && r < 37)) return Value::Number(nan);
            radix = static_cast<int>(r);
        }
        std::size_t i = 0;
        bool negative = false;
        auto isHexPrefix = [&](std::size_t at) { return at + 1 < s.size() && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X'); };
        // The prefix is skipped even under another radix: "0x10" reads 16 with none given, but 10
        // with radix 10.
        if (isHexPrefix(0)) {
            i = 2;
            if (radix == 0) radix = 16;
        } else if (!s.empty() && (s[0] == '+' || s[0] == '-') && isHexPrefix(1)) {
            // A sign before the prefix: the reference reads on from the x, and drops the sign.
            i = 2;
        } else if (radix == 0) {
            // j steps over a sign for this test only; i stays at 0, so the sign is still read
            // below. The whole rest of the text must be octal digits: "-017" gives -15, while
            // "018" and "012px" are read as decimal 18 and 12. A lone "0" is left to decimal.
            std::size_t j = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
            bool octal = j + 1 < s.size() && s[j] == '0';
            for (std::size_t k = j; k < s.size() && octal; ++k) octal = s[k] >= '0' && s[k] <= '7';
            if (octal) radix = 8;
        }
        // A signed prefix without a radix also ends up here, with i on the x. As x is no decimal
        // digit, "-0x1F" gives NaN.
        if (radix == 0) radix = 10;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
        // This comes after the prefix has been passed, so "0x-5" gives -5. The increment steps
        // over a plus as well.
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        // A double, so a long run of digits loses precision instead of overflowing an integer.
        double v = 0;
        std::size_t digits = 0;
        for (; i < s.size(); ++i, ++digits) {
            const char c = s[i];
            // Letters count from 10 to 35, and 99 is above any radix, so other characters end the
            // number: "12px" gives 12, and "19" in radix 8 gives 1.
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
            if (d >= radix) break;
            v = v * radix + d;
        }
        if (digits == 0) return Value::Number(nan);
        return Value::Number(negative ? -v : v);
    }

    // parseFloat: the decimal number the text begins with (after spaces); NaN when it begins with none.
    static Value ParseFloat(Avm1Machine& p, NativeCall& call) {
        const std::string s = call.Text(0);
        // The extent of the number is found by hand because strtod accepts more than is wanted
        // here, such as hexadecimal and "inf". "0x1F" therefore gives 0 and "Infinity" gives NaN.
        std::size_t i = 0;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
        std::size_t j = i;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        // Counts digits on both sides of the point, so ".5" and "5." are numbers and "." alone is
        // not.
        std::size_t digits = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++digits;
        if (j < s.size() && s[j] == '.') {
            ++j;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++digits;
        }
        if (digits == 0) return Value::Number(std::numeric_limits<double>::quiet_NaN());
        if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
            // k looks ahead, and j moves only if the exponent has a digit: "1.5e3x" gives 1500,
            // while "3e+" gives 3.
            std::size_t k = j + 1;
            if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
            if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
                while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
                j = k;
            }
        }
        return Value::Number(std::strtod(s.substr(i, j - i).c_str(), nullptr));
    }

    // With no argument both read NaN, whatever undefined converts to in the movie's format.
    static Value IsNaN(Avm1Machine& p, NativeCall& call) { return Value::Bool(call.args.empty() || std::isnan(call.Number(0))); }
    static Value IsFinite(Avm1Machine& p, NativeCall& call) {
        return Value::Bool(!call.args.empty() && std::isfinite(call.Number(0)));
    }
    static Value Escape(Avm1Machine& p, NativeCall& call) { return Value::String(UrlEncode(call.Text(0))); }
    static Value Unescape(Avm1Machine& p, NativeCall& call) { return Value::String(UrlDecodeText(call.Text(0))); }
    static Value GetTimer(Avm1Machine& p, NativeCall& call) { return Value::Number(p.stage.clockMs); }
    // ASSetPropFlags(object, names, set, clear): the names a comma-separated list, an array, or null for every
    // property the object has; each one's flags lose those cleared, then gain those set. A built-in member is
    // made first, so that it can be flagged.
    static Value AsSetPropFlags(Avm1Machine& p, NativeCall& call) {
        Object* o = call.Arg(0).IsObject() ? call.args[0].object : nullptr;
        // Clips are left untouched, as is a first argument that is not an object.
        if (!o || o->kind == Object::kClip) return Value::Undefined();
        // Flags are 16 bits wide, so higher bits of both masks are dropped. Without a fourth
        // argument nothing is cleared.
        const std::uint16_t set = static_cast<std::uint16_t>(ToUint32(call.Number(2)));
        const std::uint16_t clear = call.args.size() > 3 ? static_cast<std::uint16_t>(ToUint32(call.Number(3))) : 0;
        // Because setting comes last, a bit in both masks ends up set: flags 5 with clear 7 and
        // set 1 become 1.
        auto apply = [&](PropertySlot& slot) { slot.flags = static_cast<std::uint16_t>((slot.flags & ~clear) | set); };
        const Value& names = call.Arg(1);
        if (names.type == Value::kNull) {
            Value unused;
            // OwnProperty is called for its effect, not its value: it puts the member into
            // o->properties, so this has to come before the loop over them. Accessors are kept in
            // a separate map and need their own pass.
            for (const BuiltIn& member : o->builtIns) p.OwnProperty(o, member.name, unused);
            for (auto& [name, slot] : o->properties) apply(slot);
            for (auto& [name, accessor] : o->accessors) accessor.flags = static_cast<std::uint16_t>((accessor.flags & ~clear) | set);
            return Value::Undefined();
        }
        std::vector<std::string> list;
        if (names.IsObject() && names.object->kind == Object::kArray) {
            for (const Value& v : names.object->elements) list.push_back(p.Text(v));
        } else {
            const std::string text = call.Text(1);
            std::size_t start = 0;
            // Names are not trimmed, so "a, b" yields "a" and " b". The <= lets a trailing comma,
            // or an empty text, yield an empty name, and the limit bounds the list for a very long
            // text.
            while (start <= text.size() && list.size() < p.stage.limits.maxArrayLength) {
                const std::size_t comma = text.find(',', start);
                list.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        for (const std::string& name : list) {
            Value unused;
            auto it = o->properties.find(name);
            // The search is repeated because the first iterator was the end and does not point at
            // the member just made. Names the object lacks are passed over.
            if (it == o->properties.end() && p.OwnProperty(o, name, unused)) it = o->properties.find(name);
            if (it != o->properties.end()) apply(it->second);
            auto accessor = o->accessors.find(name);
            if (accessor != o->accessors.end())
                accessor->second.flags = static_cast<std::uint16_t>((accessor->second.flags & ~clear) | set);
        }
        return Value::Undefined();
    }

    static Value FsCommand(Avm1Machine& p, NativeCall& call) {
        p.stage.host->FsCommand(call.Text(0), call.Text(1));
        return Value::Undefined();
    }

    // setInterval(function, period, args...) or setInterval(object, method name, period, args...).
    static Value StartTimer(Avm1Machine& p, NativeCall& call, bool once) {
        // At the limit no timer is started, and the script gets undefined in place of a number.
        if (p.intervals.size() >= p.stage.limits.maxIntervals) return Value::Undefined();
        Interval i;
        // The index of the period, with the arguments for the call following it. In setInterval(o,
        // "tick", 50, 7) it becomes 2, so the period is 50 and the passed arguments are just 7.
        std::size_t next = 1;
        if (call.Arg(0).IsObject() && call.Arg(0).object->kind != Object::kFunction) {
            i.self = call.args[0];
            i.method = call.Text(1);
            next = 2;
        } else {
            i.function = call.Arg(0);
        }
        double period = call.Number(next);
        // A period that is NaN or infinite becomes 1000, and anything below 1, negative numbers
        // included, becomes 1, so the due time always lies ahead of the clock.
        i.period = std::isfinite(period) ? std::max(period, 1.0) : 1000.0;
        i.due = p.stage.clockMs + i.period;
        for (std::size_t k = next + 1; k < call.args.size(); ++k) i.args.push_back(call.args[k]);
        // Numbers only count up here and are not taken back by ClearTimer, so an old number does
        // not come to mean a newer timer.
        i.id = p.nextInterval++;
        // The mark shares the field with the method name, so code that reads method has to take
        // off this first byte before using the name. For a timer on a function the field holds the
        // mark alone.
        if (once) i.method = "\x01" + i.method;  // runs once
        p.intervals.push_back(std::move(i));
        // i has been moved from, so the number is read from the stored entry.
        return Value::Number(p.intervals.back().id);
    }
    static Value SetInterval(Avm1Machine& p, NativeCall& call) { return StartTimer(p, call, false); }
    static Value SetTimeout(Avm1Machine& p, NativeCall& call) { return StartTimer(p, call, true); }

    // clearInterval and clearTimeout: the timers share their numbers.
    static Value ClearTimer(Avm1Machine& p, NativeCall& call) {
        double which = call.Number(0);
        // A number that matches no timer, or NaN, removes nothing and is no error.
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
        BuiltIn::Made("flash", MakeFlash, 8),  // the flash package came with format 8
        BuiltIn::Made("ContextMenu", MakeContextMenu),
        BuiltIn::Made("ContextMenuItem", MakeContextMenuItem),
        BuiltIn::Made("AsBroadcaster", MakeAsBroadcaster),
        BuiltIn::Made("Error", MakeError),
        BuiltIn::Made("XML", MakeXml),
        BuiltIn::Made("XMLNode", MakeXmlNode),
        BuiltIn::Made("SharedObject", MakeSharedObject),
        BuiltIn::Made("LocalConnection", MakeLocalConnection),
        BuiltIn::Made("Accessibility", MakeAccessibility),
        BuiltIn::Made("Camera", MakeCamera),
        BuiltIn::Made("Microphone", MakeMicrophone),
        BuiltIn::Made("PrintJob", MakePrintJob),
        BuiltIn::Made("XMLSocket", MakeXmlSocket),
        BuiltIn::Made("Button", MakeButton),
        BuiltIn::Made("MovieClipLoader", MakeMovieClipLoader),
        BuiltIn::Made("NetConnection", MakeNetConnection, 6),
        BuiltIn::Made("NetStream", MakeNetStream, 6),
        BuiltIn::Made("Video", MakeVideo, 6),
    });
};

// Only hands over the table; none of the objects in it is made at this point.
void Avm1Machine::Libraries::OpenGlobal(Avm1Machine& p) { p.global->builtIns = GlobalLibrary::kMembers; }

}  // namespace vorlane::swf
