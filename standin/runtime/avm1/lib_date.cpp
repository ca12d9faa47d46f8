// Date: its constructor (from the host's clock, an instant, or local parts),
// Date.UTC, and the methods of its prototype, each getter and setter in local
// time (the host's zone) and in universal time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/avm1/natives.h"
#include "runtime/civil_days.h"

namespace vorlane::swf {

// Keeps a date as a single number in the object's primitive, milliseconds from the start of 1970
// in universal time, and works out calendar parts only when a method needs them. Getters add the
// zone's offset to that instant and split the sum into days and time of day. Setters split it the
// same way, replace some parts, join them again through ComposeTime and take the offset off in
// FromLocal. NaN stands for an invalid date and passes through the arithmetic. The universal forms
// run the same code with an offset of zero.
struct Avm1Machine::Libraries::DateLibrary {
    // A time from its parts (months past 11 and days past the month's end carry over); NaN when a part is not finite.
    static double ComposeTime(double y, double mo, double d, double h, double mi, double s, double ms) {
        // Tested before the casts below, since converting NaN or infinity to an integer is
        // undefined in C++.
        for (double part : {y, mo, d, h, mi, s, ms})
            if (!std::isfinite(part)) return std::nan("");
        // The clamps on this and the other parts keep the integer casts in range and the final sum
        // finite, however large the script's numbers are.
        mo = std::clamp(mo, -1e6, 1e6);
        long long years = static_cast<long long>(std::clamp(y, -100000.0, 100000.0)) + static_cast<long long>(std::floor(mo / 12));
        // The remainder of a negative month is negative, so 12 is added before the second
        // remainder. Month 14 gives one year more and month 3 (March); month -1 gives one year
        // less and month 12 (December).
        unsigned month = static_cast<unsigned>(static_cast<long long>(mo) % 12 + 12) % 12 + 1;
        // Counting from the first of the month lets the day run over either end: day 0 is the last
        // day of the month before, and 29 February 2001 lands on 1 March.
        double days = static_cast<double>(DaysFromCivil(years, month, 1)) + std::clamp(d, -1e6, 1e6) - 1;
        return ((days * 24 + std::clamp(h, -1e9, 1e9)) * 60 + std::clamp(mi, -1e9, 1e9)) * 60000 + std::clamp(s, -1e12, 1e12) * 1000 +
               std::clamp(ms, -1e15, 1e15);
    }

    // Filled by position in DecomposeTime and in Set's fallback, so the order of the members must
    // stay as it is.
    struct CivilTime {
        double year, month, date, hours, minutes, seconds, milliseconds, day;  // month from 0, day of the week from Sunday
    };

    // Splits a time already shifted to the wanted zone. On false, out is left untouched, so
    // callers must test the result before they read it.
    static bool DecomposeTime(double t, CivilTime& out) {
        // The limit is 100 million days on either side of the epoch, the range ECMAScript gives
        // its dates.
        if (!std::isfinite(t) || std::fabs(t) > 8.64e15) return false;
        long long total = static_cast<long long>(std::floor(t));
        // Rounds towards the earlier day, where plain division would round towards zero. For -1 ms
        // it gives day -1, and inDay becomes 86399999, the last millisecond of 31 December 1969.
        long long days = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
        long long inDay = total - days * 86400000;
        long long y;
        unsigned m, d;
        CivilFromDays(days, y, m, d);
        // Day 0 was a Thursday, which is 4 counted from Sunday. Adding 11 (4 + 7) keeps the sum
        // positive for days before it: day -1 gives 10 % 7 = 3, Wednesday.
        out = {static_cast<double>(y), static_cast<double>(m - 1), static_cast<double>(d), static_cast<double>(inDay / 3600000),
               static_cast<double>(inDay / 60000 % 60), static_cast<double>(inDay / 1000 % 60), static_cast<double>(inDay % 1000),
               static_cast<double>(((days % 7) + 11) % 7)};
        return true;
    }

    // The time a method works in: the host's zone, or universal time for the UTC forms.
    static constexpr bool kLocal = false, kUniversal = true;
    // How far ahead of universal time that zone is at an instant.
    static double OffsetAt(Avm1Machine& p, bool universal, double ms) {
        // An invalid time gets a zero offset without asking the host, so adding or subtracting it
        // leaves NaN as NaN.
        if (universal || !std::isfinite(ms)) return 0.0;
        double minutes = p.stage.host->LocalTimeOffsetMinutes(ms);
        // An answer from the host that is not finite counts as no offset, and the rest is held
        // within a day either way.
        return std::isfinite(minutes) ? std::clamp(minutes, -1440.0, 1440.0) * 60000 : 0.0;
    }
    // A time's parts in that zone to the instant (the zone's offset taken where the result lands).
    static double FromLocal(Avm1Machine& p, bool universal, double localMs) {
        // The inner call guesses the instant with the offset found at the local reading; the outer
        // call takes the offset at that guess. If a zone moves from -300 to -240 minutes at 07:00
        // universal, local 04:00 that day is first guessed as 09:00, where the offset is -240, so
        // the result is 08:00.
        return localMs - OffsetAt(p, universal, localMs - OffsetAt(p, universal, localMs));
    }

    // The parts a year, month, day and time (7 numbers at most) give; two-digit years are of the 1900s.
    static double ComposeFromArguments(NativeCall& call) {
        // The fallback is for an argument left out; one passed as undefined still goes through
        // call.Number.
        auto part = [&](std::size_t i, double fallback) { return i < call.args.size() ? call.Number(i) : fallback; };
        double y = part(0, 1970);
        if (std::isfinite(y) && y >= 0 && y < 100) y += 1900;
        return ComposeTime(y, part(1, 0), part(2, 1), part(3, 0), part(4, 0), part(5, 0), part(6, 0));
    }

    // new Date(), new Date(instant), new Date(year, month[, day, hours, minutes, seconds, ms]) in local time.
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        Object* o = p.NewObject(Object::kDate, p.dateProto);
        if (!o) return Value::Undefined();
        double ms;
        if (call.args.empty()) {
            ms = p.stage.host->NowMilliseconds();
        } else if (call.args.size() == 1) {
            // A lone number is already an instant, so neither the 1900s rule nor the zone's offset
            // applies: new Date(99) is 99 ms after the epoch, not a year.
            ms = call.Number(0);
        } else {
            ms = FromLocal(p, kLocal, ComposeFromArguments(call));
        }
        o->primitive = Value::Number(ms);
        return Value::Of(o);
    }

    // Leaves out FromLocal, so the parts are read as universal time, and returns a number rather
    // than a Date.
    static Value Utc(Avm1Machine& p, NativeCall& call) { return Value::Number(ComposeFromArguments(call)); }

    static Value GetTime(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kDate);
        return self ? Value::Number(self->primitive.number) : Value::Undefined();
    }

    // The values up to kMilliseconds index the parts array in Set. kDay comes last because it
    // follows from the others and has no setter.
    enum Part { kYear, kMonth, kDate, kHours, kMinutes, kSeconds, kMilliseconds, kDay };
    template <Part part, bool universal>
    static Value Get(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kDate);
        if (!self) return Value::Undefined();
        double ms = self->primitive.number;
        if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15) return Value::Number(std::nan(""));
        // From here ms is no longer an instant but the zone's wall clock, written as if it were
        // universal time.
        ms += OffsetAt(p, universal, ms);
        long long total = static_cast<long long>(std::floor(ms));
        long long days = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
        long long inDay = total - days * 86400000;
        long long y;
        unsigned m, d;
        CivilFromDays(days, y, m, d);
        switch (part) {
        case kYear: return Value::Number(static_cast<double>(y));
        // CivilFromDays counts months from 1, scripts from 0.
        case kMonth: return Value::Number(m - 1);
        case kDate: return Value::Number(d);
        case kDay: return Value::Number(static_cast<double>(((days % 7) + 11) % 7));
        case kHours: return Value::Number(static_cast<double>(inDay / 3600000));
        case kMinutes: return Value::Number(static_cast<double>(inDay / 60000 % 60));
        case kSeconds: return Value::Number(static_cast<double>(inDay / 1000 % 60));
        default: return Value::Number(static_cast<double>(inDay % 1000));
        }
    }

    static Value SetTime(Avm1Machine& p, NativeCall& call) {
        // The number is stored as an instant with no offset. On anything but a Date nothing is
        // stored, though the number is still returned.
        if (Object* self = call.SelfOf(Object::kDate)) self->primitive = Value::Number(call.Number(0));
        return Value::Number(call.Number(0));
    }

    // Minutes behind universal time, as the format's players count it.
    static Value GetTimezoneOffset(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kDate);
        if (!self) return Value::Undefined();
        // The sign turns round: a zone 60 minutes ahead gives -60. An invalid date gives zero, not
        // NaN, because OffsetAt does.
        return Value::Number(-OffsetAt(p, kLocal, self->primitive.number) / 60000);
    }

    static Value GetYear(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kDate);
        if (!self) return Value::Undefined();
        CivilTime t;
        const double instant = self->primitive.number;
        const bool valid = DecomposeTime(instant + OffsetAt(p, kLocal, instant), t);
        // Counts from 1900, so 2005 gives 105 and 1899 gives -1.
        return Value::Number(valid ? t.year - 1900 : std::nan(""));
    }

    static Value ToString(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kDate);
        if (!self) return Value::Undefined();
        CivilTime t;
        const double instant = self->primitive.number;
        const double offset = OffsetAt(p, kLocal, instant);
        if (!DecomposeTime(instant + offset, t)) return Value::String("Invalid Date");
        static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        char buffer[80];
        // The sign is printed apart from the digits, so hours and minutes come from the absolute
        // value: -210 minutes prints as GMT-0330.
        const int zone = static_cast<int>(std::lround(offset / 60000));
        std::snprintf(buffer, sizeof buffer, "%s %s %d %02d:%02d:%02d GMT%c%02d%02d %lld", days[static_cast<int>(t.day)],
                      months[static_cast<int>(t.month)], static_cast<int>(t.date), static_cast<int>(t.hours),
                      static_cast<int>(t.minutes), static_cast<int>(t.seconds), zone < 0 ? '-' : '+', std::abs(zone) / 60,
                      std::abs(zone) % 60, static_cast<long long>(t.year));
        return Value::String(buffer);
    }

    // A setter takes its part and, optionally, the smaller ones after it: count parts at most.
    template <Part first, int count, bool universal>
    static Value Set(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kDate);
        if (!self) return Value::Undefined();
        CivilTime t;
        const double instant = self->primitive.number;
        if (!DecomposeTime(instant + OffsetAt(p, universal, instant), t))
            t = {1970, 0, 1, 0, 0, 0, 0, 4};  // setting parts of an invalid date starts from the epoch
        double* parts[] = {&t.year, &t.month, &t.date, &t.hours, &t.minutes, &t.seconds, &t.milliseconds};
        // first + count must not pass 7, the length of parts. Arguments beyond count are ignored,
        // and a year is taken as it is, without the 1900s rule.
        for (int i = 0; i < count && i < static_cast<int>(call.args.size()); ++i) *parts[first + i] = call.Number(static_cast<std::size_t>(i));
        // Parts out of range carry over: setMonth(12) moves to January of the next year. A part
        // that is not finite makes the whole date NaN, and the next setter then starts from the
        // epoch.
        const double ms = FromLocal(p, universal, ComposeTime(t.year, t.month, t.date, t.hours, t.minutes, t.seconds, t.milliseconds));
        self->primitive = Value::Number(ms);
        return Value::Number(ms);
    }

    static constexpr auto kStatics = Members({{"UTC", Utc}});
    // A setter's count runs from its own part to the end of its group: year to date, or hours to
    // milliseconds.
    static constexpr auto kPrototype = Members({
        {"getTime", GetTime},
        {"getFullYear", Get<kYear, kLocal>},
        {"getMonth", Get<kMonth, kLocal>},
        {"getDate", Get<kDate, kLocal>},
        {"getDay", Get<kDay, kLocal>},
        {"getHours", Get<kHours, kLocal>},
        {"getMinutes", Get<kMinutes, kLocal>},
        {"getSeconds", Get<kSeconds, kLocal>},
        {"getMilliseconds", Get<kMilliseconds, kLocal>},
        {"setTime", SetTime},
        {"setFullYear", Set<kYear, 3, kLocal>},
        {"setMonth", Set<kMonth, 2, kLocal>},
        {"setDate", Set<kDate, 1, kLocal>},
        {"setHours", Set<kHours, 4, kLocal>},
        {"setMinutes", Set<kMinutes, 3, kLocal>},
        {"setSeconds", Set<kSeconds, 2, kLocal>},
        {"setMilliseconds", Set<kMilliseconds, 1, kLocal>},
        {"getTimezoneOffset", GetTimezoneOffset},
        {"toString", ToString},
        {"getYear", GetYear},
        {"valueOf", PrimitiveValueOf},
        {"getUTCFullYear", Get<kYear, kUniversal>},
        {"getUTCMonth", Get<kMonth, kUniversal>},
        {"getUTCDate", Get<kDate, kUniversal>},
        {"getUTCDay", Get<kDay, kUniversal>},
        {"getUTCHours", Get<kHours, kUniversal>},
        {"getUTCMinutes", Get<kMinutes, kUniversal>},
        {"getUTCSeconds", Get<kSeconds, kUniversal>},
        {"getUTCMilliseconds", Get<kMilliseconds, kUniversal>},
        {"setUTCFullYear", Set<kYear, 3, kUniversal>},
        {"setUTCMonth", Set<kMonth, 2, kUniversal>},
        {"setUTCDate", Set<kDate, 1, kUniversal>},
        {"setUTCHours", Set<kHours, 4, kUniversal>},
        {"setUTCMinutes", Set<kMinutes, 3, kUniversal>},
        {"setUTCSeconds", Set<kSeconds, 2, kUniversal>},
        {"setUTCMilliseconds", Set<kMilliseconds, 1, kUniversal>},
    });
};

Object* Avm1Machine::Libraries::MakeDate(Avm1Machine& p) {
    Object* date = Class(p, DateLibrary::Construct, p.dateProto, DateLibrary::kPrototype);
    // These belong to the constructor itself, so scripts reach UTC as Date.UTC and not through an
    // instance.
    if (date) date->builtIns = DateLibrary::kStatics;
    return date;
}

}  // namespace vorlane::swf
