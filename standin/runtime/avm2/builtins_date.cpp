// Date: a time value (milliseconds since 1970 UTC, NaN when invalid) with the
// calendar arithmetic of ECMA-262, local time through the host's time zone,
// the reference's text forms ("Sat Feb 3 04:05:06 GMT+0545 2001"), and parse
// for the forms it writes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "runtime/avm2/machine.h"
#include "runtime/civil_days.h"

namespace vorlane::swf::avm2 {
namespace {

using Args = std::vector<Value>;
constexpr double kMsPerDay = 86400000.0;
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Month k starts at offset 3 * k, so every name must stay exactly three letters long and in
// calendar order. Parse compares three characters at that offset; "mar", for example, sits at
// offset 6 and gives month 2.
constexpr char kLowerMonths[] = "janfebmaraprmayjunjulaugsepoctnovdec";

double NaN() { return std::numeric_limits<double>::quiet_NaN(); }

// Floor rather than truncation keeps times before 1970 on the right day: -1 ms belongs to day -1,
// not day 0.
double Day(double t) { return std::floor(t / kMsPerDay); }
double TimeWithinDay(double t) {
    // fmod keeps the sign of its first operand, so -1 gives -1 and is moved up to 86399999, the
    // last millisecond of the previous day.
    double r = std::fmod(t, kMsPerDay);
    return r < 0 ? r + kMsPerDay : r;
}

// Calendar fields of one time value. Month counts from 0, date from 1 and weekday from 0 for
// Sunday, so month and weekday index kMonths and kDays directly. All are doubles, which lets Get
// and Set copy them into arrays beside script numbers.
struct Civil {
    double year = 0, month = 0, date = 0, hours = 0, minutes = 0, seconds = 0, ms = 0, weekday = 0;
};

// Takes a time already shifted to the zone wanted and knows nothing of zones itself. The value
// must not be NaN, because the day is cast to an integer; Format and Get return early on NaN, and
// Set passes 0 instead.
Civil Split(double t) {
    Civil c;
    long long y;
    unsigned m, d;
    const double day = Day(t);
    CivilFromDays(static_cast<long long>(day), y, m, d);
    c.year = static_cast<double>(y);
    c.month = m - 1;
    c.date = d;
    // Day 0 was a Thursday, index 4 in kDays, hence the shift by 4. Negative days need the
    // correction below: day -5 gives -1, which becomes 6, Saturday.
    double w = std::fmod(day + 4, 7);
    c.weekday = w < 0 ? w + 7 : w;
    const double within = TimeWithinDay(t);
    c.hours = std::floor(within / 3600000.0);
    c.minutes = std::fmod(std::floor(within / 60000.0), 60);
    c.seconds = std::fmod(std::floor(within / 1000.0), 60);
    c.ms = std::fmod(within, 1000);
    return c;
}

// Day number of a date whose fields may lie outside their usual ranges. Surplus months carry into
// the year, and the date is added as a plain count of days, so date 0 means the last day of the
// month before.
double MakeDay(double year, double month, double date) {
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) return NaN();
    year = std::trunc(year);
    month = std::trunc(month);
    date = std::trunc(date);
    // Month 14 of 2001 carries one year and leaves month 2, March 2002. Month -1 floors to a carry
    // of -1, and the remainder -1 becomes 11, December of the year before.
    double ym = year + std::floor(month / 12);
    double mn = std::fmod(month, 12);
    if (mn < 0) mn += 12;
    // Bounds the year before it is cast to an integer. The limit is wider than the range TimeClip
    // accepts, which reaches about 274,000 years either side of 1970.
    if (std::fabs(ym) > 400000) return NaN();
    double days = static_cast<double>(DaysFromCivil(static_cast<long long>(ym), static_cast<unsigned>(mn) + 1, 1));
    return days + date - 1;
}

// Fields are summed without range checks, so 90 minutes count as an hour and a half. The result
// may be negative or longer than a day, which works because callers add it to a day number times
// kMsPerDay.
double MakeTime(double h, double m, double s, double ms) {
    if (!std::isfinite(h) || !std::isfinite(m) || !std::isfinite(s) || !std::isfinite(ms)) return NaN();
    return std::trunc(h) * 3600000.0 + std::trunc(m) * 60000.0 + std::trunc(s) * 1000.0 + std::trunc(ms);
}

double TimeClip(double t) {
    // The limit is 100,000,000 days either side of 1970.
    if (!std::isfinite(t) || std::fabs(t) > 8.64e15) return NaN();
    // Adding 0.0 turns a negative zero, such as trunc(-0.5) yields, into plain zero.
    return std::trunc(t) + 0.0;
}

double Offset(Machine& m, double utc) {
    // The offset is positive east of UTC and is looked up by UTC time. Without a host, local time
    // equals UTC.
    return m.stage.host ? m.stage.host->LocalTimeOffsetMinutes(utc) * 60000.0 : 0;
}
double LocalTime(Machine& m, double utc) { return utc + Offset(m, utc); }
// The offset depends on the UTC time, which is not known yet. The inner call reads the local time
// as if it were UTC to get a first estimate, and the outer call asks for the offset at that
// estimate. If the offset goes from -300 to -240 minutes at 07:00 UTC, local 03:30 is first
// estimated as 08:30 UTC, then corrected to 07:30.
double Utc(Machine& m, double local) { return local - Offset(m, local - Offset(m, local)); }

// Gives a reference to the number stored in the object, so Set and SetTime change the date by
// assigning through it. The final return reads self.o, so ThrowError must not come back here.
double& TimeOf(Machine& m, const Value& self) {
    if (self.kind != Value::kObject || self.o->primitive.kind != Value::kNumber || !self.o->klass ||
        self.o->klass->shortName != "Date")
        m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert " + m.ClassNameOf(self) + " to Date.");
    return self.o->primitive.n;
}

std::string Two(double v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", static_cast<int>(v));
    return b;
}

std::string ZoneText(Machine& m, double utc) {
    // The sign is written apart from the magnitude, so the hour and minute digits both come from a
    // positive total: -210 gives 210, then "GMT-0330".
    double minutes = Offset(m, utc) / 60000.0;
    char b[16];
    int total = static_cast<int>(std::lround(std::fabs(minutes)));
    std::snprintf(b, sizeof b, "GMT%c%02d%02d", minutes < 0 ? '-' : '+', total / 60, total % 60);
    return b;
}

std::string YearText(double y) { return Machine::NumberToString(y); }

enum Form { kFull, kDateOnly, kTimeOnly, kLocale, kLocaleDate, kLocaleTime, kUtcForm };

std::string Format(Machine& m, double t, Form form) {
    if (std::isnan(t)) return "Invalid Date";
    // The shift to local time happens once, here; after it, all the forms read the same fields.
    const Civil c = Split(form == kUtcForm ? t : LocalTime(m, t));
    const std::string day = std::string(kDays[static_cast<int>(c.weekday)]) + " " + kMonths[static_cast<int>(c.month)] + " " +
                            Machine::NumberToString(c.date);
    const std::string time = Two(c.hours) + ":" + Two(c.minutes) + ":" + Two(c.seconds);
    // Hours 0 and 12 both show as 12 on the twelve-hour clock: 00:05:00 becomes "12:05:00 AM" and
    // 13:05:00 becomes "1:05:00 PM".
    double h12 = std::fmod(c.hours, 12);
    if (h12 == 0) h12 = 12;
    const std::string localeTime = Machine::NumberToString(h12) + ":" + Two(c.minutes) + ":" + Two(c.seconds) +
                                   (c.hours < 12 ? " AM" : " PM");
    switch (form) {
    // ZoneText gets the original t, not the shifted time, because Offset looks up by UTC.
    case kFull: return day + " " + time + " " + ZoneText(m, t) + " " + YearText(c.year);
    case kDateOnly: return day + " " + YearText(c.year);
    case kTimeOnly: return time + " " + ZoneText(m, t);
    case kLocale: return day + " " + YearText(c.year) + " " + localeTime;
    case kLocaleDate: return day + " " + YearText(c.year);
    case kLocaleTime: return localeTime;
    case kUtcForm: return day + " " + time + " " + YearText(c.year) + " UTC";
    }
    return "";
}

// The forms Format writes, and the common "month day year time zone" orders.
double Parse(Machine& m, const std::string& text) {
    // NaN marks a field not yet seen, and a date lacking any of these three is invalid. The clock
    // fields start at 0, so a date without a time means midnight.
    double year = NaN(), month = NaN(), date = NaN(), h = 0, mi = 0, s = 0;
    bool pm = false, am = false, zoned = false;
    double zone = 0;
    std::size_t i = 0;
    // Bare numbers wait here until the scan ends, because the month name that decides their
    // meaning may come after them, as in "3 Feb 2001".
    std::vector<double> numbers;
    // Every branch either moves i forward or returns, which is what ends the loop.
    while (i < text.size()) {
        char ch = text[i];
        if (std::isalpha(static_cast<unsigned char>(ch))) {
            std::size_t j = i;
            while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
            std::string word = text.substr(i, j - i);
            for (auto& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            i = j;
            if (word == "am") am = true;
            else if (word == "pm") pm = true;
            else if (word == "gmt" || word == "utc" || word == "z") {
                zoned = true;
                // The offset counts as part of the zone only when its sign follows the word
                // directly.
                if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
                    int sign = text[i] == '-' ? -1 : 1;
                    std::size_t k = ++i;
                    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
                    std::string digits = text.substr(k, i - k);
                    if (digits.empty() || digits.size() > 4) return NaN();
                    int v = std::atoi(digits.c_str());
                    // One or two digits are whole hours; three or four are hours and minutes.
                    // "0545" gives 5 * 60 + 45 = 345 minutes, and "02" gives 120.
                    zone = sign * (digits.size() <= 2 ? v * 60 : (v / 100) * 60 + v % 100);
                }
            } else if (word.size() >= 3) {
                // Only the first three letters are compared, so "Feb" and "February" both match.
                bool known = false;
                for (int k = 0; k < 12; ++k)
                    if (std::strncmp(word.c_str(), &kLowerMonths[3 * k], 3) == 0) {
                        month = k;
                        known = true;
                    }
                // A weekday name is accepted but not stored, so it is not checked against the
                // date.
                for (auto d : kDays) {
                    std::string lower = d;
                    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    if (word.compare(0, 3, lower) == 0) known = true;
                }
                if (!known) return NaN();
            } else {
                return NaN();
            }
        } else if (std::isdigit(static_cast<unsigned char>(ch))) {
            std::size_t j = i;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            double v = std::atof(text.substr(i, j - i).c_str());
            // A colon after the digits makes them the hour. Minutes follow, and seconds are
            // optional.
            if (j < text.size() && text[j] == ':') {
                h = v;
                i = j + 1;
                std::size_t k = i;
                while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
                mi = std::atof(text.substr(k, i - k).c_str());
                if (i < text.size() && text[i] == ':') {
                    k = ++i;
                    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
                    s = std::atof(text.substr(k, i - k).c_str());
                }
                continue;
            }
            if (j < text.size() && text[j] == '/') {
                // month/day/year
                std::vector<double> parts{v};
                i = j;
                while (i < text.size() && text[i] == '/') {
                    std::size_t k = ++i;
                    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
                    parts.push_back(std::atof(text.substr(k, i - k).c_str()));
                }
                if (parts.size() != 3) return NaN();
                month = parts[0] - 1;
                date = parts[1];
                year = parts[2];
                continue;
            }
            numbers.push_back(v);
            i = j;
        } else if (ch == '+' || ch == '-') {
            if (!zoned) {
                // An offset with no GMT before it.
                int sign = ch == '-' ? -1 : 1;
                std::size_t k = ++i;
                while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
                std::string digits = text.substr(k, i - k);
                if (digits.empty()) return NaN();
                int v = std::atoi(digits.c_str());
                zone = sign * (digits.size() <= 2 ? v * 60 : (v / 100) * 60 + v % 100);
                zoned = true;
            } else {
                // A second offset is refused. This also rejects hyphenated dates: in "2001-02-03"
                // the "-02" is read as an offset, and the next hyphen ends up here.
                return NaN();
            }
        } else if (ch == ' ' || ch == ',' || ch == '(' || ch == ')' || ch == '\t') {
            ++i;
        } else {
            return NaN();
        }
    }
    // A number up to 31 becomes the date if a month is known and no date is set; otherwise it
    // becomes the year. "Feb 3 2001" and "2001 Feb 3" therefore agree. A number left over after
    // both are filled makes the text invalid.
    for (double v : numbers) {
        if (std::isnan(date) && v <= 31 && !std::isnan(month)) date = v;
        else if (std::isnan(year)) year = v;
        else return NaN();
    }
    if (std::isnan(year) || std::isnan(month) || std::isnan(date)) return NaN();
    // 12 PM stays 12 and 12 AM becomes 0; other PM hours gain 12.
    if (pm && h < 12) h += 12;
    if (am && h == 12) h = 0;
    double t = MakeDay(year, month, date) * kMsPerDay + MakeTime(h, mi, s, 0);
    // t is still the clock time in the text's own zone. For 04:05:06 at GMT+0545, taking off 345
    // minutes gives 22:20:06 UTC on the day before.
    if (zoned) return TimeClip(t - zone * 60000.0);
    return TimeClip(Utc(m, t));
}

// The fallback covers only arguments that were not passed; one passed as undefined still goes
// through ToNumber.
double NumberArg(Machine& m, const Args& a, std::size_t i, double fallback) {
    return i < a.size() ? m.ToNumber(a[i]) : fallback;
}

// The fields new Date(y, m, ...) and Date.UTC take.
double FromFields(Machine& m, const Args& a) {
    // Needs at least one argument, which both callers ensure before the call.
    double y = m.ToNumber(a[0]);
    if (!std::isnan(y)) {
        double yi = std::trunc(y);
        // Years 0 to 99 mean the 1900s, so 85 becomes 1985, while 100 stays the year 100.
        if (yi >= 0 && yi <= 99) y = 1900 + yi;
    }
    // The result is neither clipped nor tied to a zone: DateInit treats it as local time and
    // DateUtc as UTC. The date defaults to 1, not 0, which would be the last day of the previous
    // month.
    return MakeDay(y, NumberArg(m, a, 1, 0), NumberArg(m, a, 2, 1)) * kMsPerDay +
           MakeTime(NumberArg(m, a, 3, 0), NumberArg(m, a, 4, 0), NumberArg(m, a, 5, 0), NumberArg(m, a, 6, 0));
}

Value Now(Machine& m) { return Value::Number(m.stage.host ? std::floor(m.stage.host->NowMilliseconds()) : 0); }

Value DateInit(Machine& m, Value& self, Args& a) {
    if (self.kind != Value::kObject) return {};
    double t;
    if (a.empty()) {
        t = Now(m).n;
    } else if (a.size() == 1) {
        Value v = a[0];
        // Another Date's time is copied as it stands, milliseconds included; the text forms would
        // lose them.
        if (v.kind == Value::kObject && v.o->klass && v.o->klass->shortName == "Date") t = v.o->primitive.n;
        else {
            v = m.ToPrimitive(v);
            t = v.kind == Value::kString ? Parse(m, v.s) : TimeClip(m.ToNumber(v));
        }
    } else {
        t = TimeClip(Utc(m, FromFields(m, a)));
    }
    // Storing a number, even NaN, is what later lets TimeOf accept the object.
    self.o->primitive = Value::Number(t);
    return {};
}

// Date called as a function ignores its arguments and returns the current time as text.
Value DateCall(Machine& m, Value&, Args&) { return Value::String(Format(m, Now(m).n, kFull)); }
Value DateParse(Machine& m, Value&, Args& a) { return Value::Number(a.empty() ? NaN() : Parse(m, m.ToString(a[0]))); }
Value DateUtc(Machine& m, Value&, Args& a) {
    if (a.empty()) return Value::Number(NaN());
    return Value::Number(TimeClip(FromFields(m, a)));
}

// The order is relied on: the values index v in Get and f in Set. kWeekday comes last because f
// has no slot for it, so Set must not be instantiated with it.
enum Field { kYear, kMonth, kDate, kHours, kMinutes, kSeconds, kMs, kWeekday };

template <Field F, bool kUtc>
Value Get(Machine& m, Value& self, Args&) {
    double t = TimeOf(m, self);
    if (std::isnan(t)) return Value::Number(NaN());
    Civil c = Split(kUtc ? t : LocalTime(m, t));
    const double v[] = {c.year, c.month, c.date, c.hours, c.minutes, c.seconds, c.ms, c.weekday};
    return Value::Number(v[F]);
}

// setX(value, ...): the field and the ones after it that the method takes, the others kept.
template <Field F, bool kUtc>
Value Set(Machine& m, Value& self, Args& a) {
    double& t = TimeOf(m, self);
    // On an invalid date only the year setters start afresh, from midnight on 1 January 1970; with
    // the other setters the result stays NaN.
    double base = std::isnan(t) ? (F == kYear ? 0 : NaN()) : (kUtc ? t : LocalTime(m, t));
    Civil c = Split(std::isnan(base) ? 0 : base);
    double f[] = {c.year, c.month, c.date, c.hours, c.minutes, c.seconds, c.ms};
    // Year, month and date form one run of fields, hours to milliseconds another. A setter takes
    // its own field and those after it in the same run: up to three for the year, four for hours,
    // one for the date. Further arguments are ignored.
    const int last = F <= kDate ? kDate : kMs;
    const int count = std::min<int>(static_cast<int>(a.size()), F == kDate ? 1 : F == kMs ? 1 : last - F + 1);
    if (a.empty()) {
        t = NaN();
        return Value::Number(t);
    }
    // Arguments are converted even when the date is invalid, since the NaN base is applied only
    // further down.
    for (int i = 0; i < count; ++i) f[F + i] = m.ToNumber(a[static_cast<std::size_t>(i)]);
    // Fields out of range carry over: setting month 1 on 31 January 2001 asks for 31 February and
    // yields 3 March.
    double local = MakeDay(f[0], f[1], f[2]) * kMsPerDay + MakeTime(f[3], f[4], f[5], f[6]);
    if (std::isnan(base)) local = NaN();
    t = TimeClip(kUtc ? local : Utc(m, local));
    return Value::Number(t);
}

Value GetTime(Machine& m, Value& self, Args&) { return Value::Number(TimeOf(m, self)); }
Value SetTime(Machine& m, Value& self, Args& a) {
    double& t = TimeOf(m, self);
    t = TimeClip(a.empty() ? NaN() : m.ToNumber(a[0]));
    return Value::Number(t);
}
Value TimezoneOffset(Machine& m, Value& self, Args&) {
    double t = TimeOf(m, self);
    if (std::isnan(t)) return Value::Number(NaN());
    // The sign is the reverse of the host's: a zone 345 minutes east of UTC reports -345.
    return Value::Number(-Offset(m, t) / 60000.0);
}
// The form is a template argument so that each text method has the plain native function signature
// and needs no extra state.
template <Form F>
Value Text(Machine& m, Value& self, Args&) { return Value::String(Format(m, TimeOf(m, self), F)); }

}  // namespace

void InstallDate(Machine& m) {
    Klass* date = m.NativeClass("", "Date", m.objectClass, Native::kObject, DateInit, false);
    date->call = DateCall;
    m.NativeMethod(date, "parse", DateParse, true);
    m.NativeMethod(date, "UTC", DateUtc, true);
    // One row per field, pairing the method names and the property name with the functions they
    // share.
    struct Accessor {
        const char* get;
        const char* set;
        const char* property;
        NativeFn getter, setter;
    };
    // Despite its name, the table holds the UTC accessors as well; the second template argument
    // tells them apart.
    const Accessor local[] = {
        {"getFullYear", "setFullYear", "fullYear", Get<kYear, false>, Set<kYear, false>},
        {"getMonth", "setMonth", "month", Get<kMonth, false>, Set<kMonth, false>},
        {"getDate", "setDate", "date", Get<kDate, false>, Set<kDate, false>},
        {"getHours", "setHours", "hours", Get<kHours, false>, Set<kHours, false>},
        {"getMinutes", "setMinutes", "minutes", Get<kMinutes, false>, Set<kMinutes, false>},
        {"getSeconds", "setSeconds", "seconds", Get<kSeconds, false>, Set<kSeconds, false>},
        {"getMilliseconds", "setMilliseconds", "milliseconds", Get<kMs, false>, Set<kMs, false>},
        {"getUTCFullYear", "setUTCFullYear", "fullYearUTC", Get<kYear, true>, Set<kYear, true>},
        {"getUTCMonth", "setUTCMonth", "monthUTC", Get<kMonth, true>, Set<kMonth, true>},
        {"getUTCDate", "setUTCDate", "dateUTC", Get<kDate, true>, Set<kDate, true>},
        {"getUTCHours", "setUTCHours", "hoursUTC", Get<kHours, true>, Set<kHours, true>},
        {"getUTCMinutes", "setUTCMinutes", "minutesUTC", Get<kMinutes, true>, Set<kMinutes, true>},
        {"getUTCSeconds", "setUTCSeconds", "secondsUTC", Get<kSeconds, true>, Set<kSeconds, true>},
        {"getUTCMilliseconds", "setUTCMilliseconds", "millisecondsUTC", Get<kMs, true>, Set<kMs, true>},
    };
    // Methods and properties are bound to the same functions, so getMonth() and the month property
    // cannot differ.
    for (auto& f : local) {
        m.NativeMethod(date, f.get, f.getter);
        m.NativeMethod(date, f.set, f.setter);
        m.NativeGetter(date, f.property, f.getter);
        m.NativeSetter(date, f.property, f.setter);
    }
    // The weekday follows from the date, so it gets readers only and stays out of the table, whose
    // rows need a setter.
    m.NativeMethod(date, "getDay", Get<kWeekday, false>);
    m.NativeMethod(date, "getUTCDay", Get<kWeekday, true>);
    m.NativeGetter(date, "day", Get<kWeekday, false>);
    m.NativeGetter(date, "dayUTC", Get<kWeekday, true>);
    m.NativeMethod(date, "getTime", GetTime);
    m.NativeMethod(date, "valueOf", GetTime);
    m.NativeMethod(date, "setTime", SetTime);
    m.NativeGetter(date, "time", GetTime);
    m.NativeSetter(date, "time", SetTime);
    m.NativeMethod(date, "getTimezoneOffset", TimezoneOffset);
    m.NativeGetter(date, "timezoneOffset", TimezoneOffset);
    m.NativeMethod(date, "toString", Text<kFull>);
    m.NativeMethod(date, "toDateString", Text<kDateOnly>);
    m.NativeMethod(date, "toTimeString", Text<kTimeOnly>);
    m.NativeMethod(date, "toLocaleString", Text<kLocale>);
    m.NativeMethod(date, "toLocaleDateString", Text<kLocaleDate>);
    m.NativeMethod(date, "toLocaleTimeString", Text<kLocaleTime>);
    m.NativeMethod(date, "toUTCString", Text<kUtcForm>);
}

}  // namespace vorlane::swf::avm2
