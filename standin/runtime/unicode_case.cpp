#include "runtime/unicode_case.h"

#include <cstddef>

namespace vorlane::swf {

namespace {
// Every step-th unit from first to last maps to itself plus delta.
struct CaseRun {
    char16_t first, last;
    int delta, step;
};
#include "runtime/unicode_case_table.inc"

// The runs are in order of their first unit; runs of step 2 may interleave, so all that begin at or before
// the unit are looked at.
template <std::size_t N>
char16_t Map(const CaseRun (&runs)[N], char16_t c) {
    for (const CaseRun& r : runs) {
        if (r.first > c) break;
        if (c <= r.last && (c - r.first) % r.step == 0) return static_cast<char16_t>(c + r.delta);
    }
    return c;
}
}  // namespace

char16_t UpperCaseUnit(char16_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c;
    return Map(kUpperRuns, c);
}

char16_t LowerCaseUnit(char16_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
    return Map(kLowerRuns, c);
}

}  // namespace vorlane::swf
