// The regular expression matcher of the ActionScript 3 machine: the pattern
// syntax of the language (alternatives, groups, look-ahead, classes, greedy
// and lazy quantifiers, back references, named groups) with the flags
// i (ignore case), m (multi-line anchors), s (dot matches line ends) and
// x (spaces and # comments in the pattern are ignored). Patterns compile to a
// small program run by a backtracking machine over UTF-16 units; every step
// is counted, so a pattern that backtracks without end stops at its budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlane::swf::avm2::re {

struct Flags {
    bool ignoreCase = false, multiline = false, dotall = false, extended = false;
};

struct Program;

class Pattern {
public:
    // A pattern that does not compile matches nothing, as the reference's does.
    Pattern(const std::u16string& source, Flags flags);
    ~Pattern();
    bool Valid() const { return program != nullptr; }
    int Groups() const { return groups; }  // capture groups, not counting the whole match
    // Group names by index (empty for an unnamed group); index 0 is the whole match.
    const std::vector<std::u16string>& Names() const { return names; }

    enum class Result { kMatch, kNoMatch, kBudget };
    // Searches input from `start` for the first match. caps gets 2 * (Groups() + 1) entries, the
    // start and end of each group (-1 for a group that took no part). `tick` is called every few
    // hundred steps with the steps taken; returning false abandons the search (kBudget).
    Result Exec(const std::u16string& input, std::size_t start, std::vector<int>& caps,
                const std::function<bool(std::size_t)>& tick) const;
    // The same, only at `start` itself (no search forward).
    Result MatchAt(const std::u16string& input, std::size_t start, std::vector<int>& caps,
                   const std::function<bool(std::size_t)>& tick) const;

private:
    std::unique_ptr<Program> program;
    int groups = 0;
    std::vector<std::u16string> names;
};

// Case folding the matcher and the String methods share: one unit to one unit.
char16_t UpperUnit(char16_t c);
char16_t LowerUnit(char16_t c);

}  // namespace vorlane::swf::avm2::re
