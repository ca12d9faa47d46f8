/*
 * Parses a strict local timestamp with a required zone into UTC milliseconds and an offset in
 * minutes. ParseClock moves one position through the text with Digits and Expect, checks the
 * ranges, then counts days and subtracts the offset. Text left over at the end makes the whole
 * parse fail.
 */
#include "swfplay/fixed_clock.h"

namespace vorlane::swfplay {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysSinceEpoch(long long year, int month, int day) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    year -= month <= 2;
    // Floors for negative years too, so yearOfEra stays within 0 to 399.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    // Days since 1 March: for 3 February, (153 * 11 + 2) / 5 + 3 - 1 = 339.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 days make 400 years; 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + dayOfEra - 719468;
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Exactly count digits at text[at], as a number.
bool Digits(std::string_view text, std::size_t& at, std::size_t count, int& out) {
    if (text.size() - at < count) return false;
    out = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    at += count;
    return true;
}

bool Expect(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

}  // namespace

std::optional<FixedClock> ParseClock(std::string_view text) {
    std::size_t at = 0;
    int year, month, day, hour, minute, second, millisecond = 0;
    if (!Digits(text, at, 4, year) || !Expect(text, at, '-') || !Digits(text, at, 2, month) ||
        !Expect(text, at, '-') || !Digits(text, at, 2, day) || !Expect(text, at, 'T') || !Digits(text, at, 2, hour) ||
        !Expect(text, at, ':') || !Digits(text, at, 2, minute) || !Expect(text, at, ':') ||
        !Digits(text, at, 2, second))
        return std::nullopt;
    // The fraction is optional, but a dot must be followed by exactly three digits: ".5Z" fails
    // here, and a fourth digit fails at the zone.
    if (at < text.size() && text[at] == '.' && !(++at, Digits(text, at, 3, millisecond))) return std::nullopt;
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] + (month == 2 && IsLeap(year)) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int offset = 0;
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else {
        if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return std::nullopt;
        const int sign = text[at++] == '-' ? -1 : 1;
        int offsetHours, offsetMinutes;
        if (!Digits(text, at, 2, offsetHours) || !Expect(text, at, ':') || !Digits(text, at, 2, offsetMinutes) ||
            offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offset = sign * (offsetHours * 60 + offsetMinutes);
    }
    if (at != text.size()) return std::nullopt;
    // The offset is then taken off: 04:05:06+05:45 is 22:20:06 universal time on the day before.
    const long long localSeconds =
        DaysSinceEpoch(year, month, day) * 86400LL + hour * 3600LL + minute * 60LL + second;
    FixedClock clock;
    clock.offsetMinutes = offset;
    clock.utcMilliseconds = static_cast<double>((localSeconds - offset * 60LL) * 1000LL + millisecond);
    return clock;
}

}  // namespace vorlane::swfplay
