// Regular expressions: the matcher on the language reference's own examples
// (alternatives, greedy and lazy counts, groups reset on each pass,
// look-ahead, back references, the flags), its step budget, and the RegExp
// class with the String methods that take patterns, run as scripts.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/avm2/machine.h"
#include "runtime/avm2/regexp.h"
#include "core/avm2/avm2_script.h"

namespace vorlane::swf::avm2 {
namespace {

// Test text is written as byte strings, while the matcher works on 16-bit units, so patterns and
// inputs pass through here and results return through FromUnits.
std::u16string U(const std::string& s) { return ToUnits(s); }

// The whole match and each group, "undefined" for one that took no part; "null" for no match.
std::string Match(const std::string& pattern, const std::string& flags, const std::string& input) {
    // Letters other than these four are dropped without an error, so a mistyped flag in a case
    // simply has no effect.
    re::Flags f;
    for (char c : flags) {
        if (c == 'i') f.ignoreCase = true;
        if (c == 'm') f.multiline = true;
        if (c == 's') f.dotall = true;
        if (c == 'x') f.extended = true;
    }
    re::Pattern p(U(pattern), f);
    if (!p.Valid()) return "invalid";
    std::vector<int> caps;
    auto in = U(input);
    // The search starts at unit 0, and the callback accepts every step report, so these cases run
    // with no step limit of their own.
    auto r = p.Exec(in, 0, caps, [](std::size_t) { return true; });
    // Every result but a match reads as "null", which is why an invalid pattern is told apart
    // earlier.
    if (r != re::Pattern::Result::kMatch) return "null";
    std::string out;
    // caps holds a start and an end for each group, with the whole match as group 0. For a|ab on
    // "abc" it is {0, 1}, which prints "a".
    for (std::size_t g = 0; g < caps.size() / 2; ++g) {
        if (g) out += ",";
        // A negative start marks a group that took no part. A group that matched nothing has equal
        // start and end and prints as an empty string, so "b," and "b,undefined" are different
        // results.
        out += caps[2 * g] < 0 ? "undefined"
                               : FromUnits(in.substr(static_cast<std::size_t>(caps[2 * g]),
                                                     static_cast<std::size_t>(caps[2 * g + 1] - caps[2 * g])));
    }
    return out;
}

// Alternatives are taken in order, not by length: (aa|aabaac|ba|b|c)* on "aabaac" takes "aa", then
// "ba", and stops at "ac", giving "aaba,ba". Groups inside a repeat are cleared on each pass, so
// in the (z) case the last pass, "ac", leaves the (b+)? group undefined although an earlier pass
// had set it. A back reference to an undefined group matches the empty string.
TEST(Avm2RegExp, MatcherFollowsTheLanguageExamples) {
    struct Case {
        const char *pattern, *flags, *input, *expected;
    } cases[] = {
        {"a|ab", "", "abc", "a"},
        {"((a)|(ab))((c)|(bc))", "", "abc", "abc,a,a,undefined,bc,undefined,bc"},
        {"a[a-z]{2,4}", "", "abcdefghi", "abcde"},
        {"a[a-z]{2,4}?", "", "abcdefghi", "abc"},
        {"(aa|aabaac|ba|b|c)*", "", "aabaac", "aaba,ba"},
        {"(z)((a+)?(b+)?(c))*", "", "zaacbbbcac", "zaacbbbcac,z,ac,a,undefined,c"},
        {"(a*)*", "", "b", ",undefined"},
        {"(a*)b\\1+", "", "baaaac", "b,"},
        {"(?=(a+))", "", "baaabac", ",aaa"},
        {"(?=(a+))a*b\\1", "", "baaabac", "aba,a"},
        {"(.*?)a(?!(a+)b\\2c)\\2(.*)", "", "baaabaac", "baaabaac,ba,undefined,abaac"},
        {"ABC", "i", "xabcx", "abc"},
        {"[a-c]+", "i", "ABCD", "ABC"},
        {"\\u00e9", "i", "\xC3\x89", "\xC3\x89"},
        {"^b", "", "a\nb", "null"},
        {"^b", "m", "a\nb", "b"},
        {"a$", "m", "a\nb", "a"},
        {"a.b", "", "a\nb", "null"},
        {"a.b", "s", "a\nb", "a\nb"},
        {"a b # the rest\n c", "x", "abc", "abc"},
        {"[ ]", "x", "a b", " "},
        {"\\bfoo\\b", "", "afoo foo.", "foo"},
        {"\\Boo", "", "foo", "oo"},
        {"\\x41\\u0042\\t", "", "zAB\t", "AB\t"},
        {"[^\\d\\s]+", "", "12 ab3", "ab"},
        {"[\\w-]+", "", "!a-b_c!", "a-b_c"},
        {"\\cJ", "", "a\nb", "\n"},
        {"a{", "", "xa{", "a{"},
        {"a{2}", "", "aaa", "aa"},
        {"a{2,}", "", "aaaa", "aaaa"},
        {"x*?y", "", "xxy", "xxy"},
        {"(?:ab)+", "", "ababc", "abab"},
        {"(?P<word>\\w+) (?P<n>\\d)", "", "go 5", "go 5,go,5"},
        {"[]", "", "a", "null"},
        {"a#(\n\\1", "x", "ab", "a"},  // a group counted in a comment: the reference to it matches nothing
        {"(", "", "a", "invalid"},
        {"a)", "", "a", "invalid"},
        {"a{2,1}", "", "aa", "invalid"},
        {"*a", "", "a", "invalid"},
        {"[b-a]", "", "a", "invalid"},
    };
    for (const auto& k : cases) EXPECT_EQ(Match(k.pattern, k.flags, k.input), k.expected) << "/" << k.pattern << "/" << k.flags;
}

// The pairs cover blocks whose cases lie at different distances: 32 for 0xC0, 1 for 0x100, 80 for
// 0x400 and 48 for 0x531. At 0x139 the capital is the odd unit, whereas at 0x100 it is the even
// one, so a single parity rule would not do.
TEST(Avm2RegExp, CaseFoldingByUnit) {
    struct Case {
        char16_t upper, lower;
    } pairs[] = {{u'A', u'a'}, {0xC0, 0xE0}, {0x178, 0xFF}, {0x100, 0x101}, {0x139, 0x13A}, {0x391, 0x3B1},
                 {0x410, 0x430}, {0x400, 0x450}, {0x460, 0x461}, {0x4C1, 0x4C2}, {0x531, 0x561}, {0x1E00, 0x1E01},
                 {0xFF21, 0xFF41}};
    for (const auto& p : pairs) {
        EXPECT_EQ(re::UpperUnit(p.lower), p.upper) << static_cast<int>(p.lower);
        EXPECT_EQ(re::LowerUnit(p.upper), p.lower) << static_cast<int>(p.upper);
    }
    // Units the reference leaves alone: micro, the multiplication sign, digits.
    for (char16_t c : {char16_t{0xB5}, char16_t{0xD7}, char16_t{0xF7}, char16_t{u'5'}}) {
        // 0xD7 and 0xF7 are 32 apart, just like the letters around them, so a plain range shift
        // over that block would wrongly fold one into the other.
        EXPECT_EQ(re::UpperUnit(c), c);
        EXPECT_EQ(re::LowerUnit(c), c);
    }
    EXPECT_EQ(re::LowerUnit(0x10A0), 0x10D0);  // Georgian capitals fold down
}

TEST(Avm2RegExp, NamedGroupsAreKnownByName) {
    re::Pattern p(U("(?P<year>\\d{4})-(\\d\\d)"), {});
    ASSERT_TRUE(p.Valid());
    // The count leaves out the whole match, but Names() is indexed by group number, so the year is
    // at 1 and the unnamed group at 2. Asserting here stops the test before those lookups if the
    // count is wrong.
    ASSERT_EQ(p.Groups(), 2);
    EXPECT_EQ(FromUnits(p.Names()[1]), "year");
    EXPECT_TRUE(p.Names()[2].empty());
}

TEST(Avm2RegExp, BacktrackingStopsAtTheBudget) {
    // Exponential backtracking: every way of dividing the a's is tried before failing.
    re::Pattern p(U("(a*)*b"), {});
    ASSERT_TRUE(p.Valid());
    // There is no b in the input, so no division of the a's can succeed.
    std::u16string in(40, u'a');
    std::vector<int> caps;
    std::size_t spent = 0;
    // The matcher reports steps in portions, which are summed here. Returning false makes Exec
    // give up with kBudget, and as that happens only once the sum reaches 200000, the total may
    // overshoot but cannot fall short.
    auto r = p.Exec(in, 0, caps, [&](std::size_t steps) {
        spent += steps;
        return spent < 200000;
    });
    EXPECT_EQ(r, re::Pattern::Result::kBudget);
    EXPECT_GE(spent, 200000u);
    // Deep nesting and huge counts do not compile rather than exhaust memory or the stack.
    EXPECT_FALSE(re::Pattern(std::u16string(5000, u'(') + std::u16string(5000, u')'), {}).Valid());
    // Nested counts multiply: 1000 times 1000 asks for a million a's, though each count alone is
    // modest.
    EXPECT_FALSE(re::Pattern(U("(a{1000}){1000}"), {}).Valid());
}

// Each value is an emitter that writes bytecode for one expression, and its traced text is
// compared. An empty match must still move the search on: x* on "ab" matches at 0, 1 and 2, giving
// "-a-b-". In the split case, a group that took no part shows as an empty element, hence "A,,B".
// toString lists flags in a fixed order, whatever order they were given in.
TEST(Avm2RegExp, StringMethodsTakePatterns) {
    struct Case {
        const char* what;
        Emit value;
        const char* expected;
    } cases[] = {
        {"replace all with $&", Call(Str("x-1-22"), "replace", {NewRe("\\d+", "g"), Str("<$&>")}), "x-<1>-<22>"},
        {"replace with groups swapped", Call(Str("John Smith"), "replace", {NewRe("(\\w+)\\s(\\w+)", ""), Str("$2, $1")}), "Smith, John"},
        {"replace with $$ and $` and $'", Call(Str("abc"), "replace", {NewRe("b", ""), Str("[$$|$`|$']")}), "a[$|a|c]c"},
        {"replace a string pattern once, as text", Call(Str("a.a.a"), "replace", {Str("."), Str("-")}), "a-a.a"},
        {"replace empty matches", Call(Str("ab"), "replace", {NewRe("x*", "g"), Str("-")}), "-a-b-"},
        {"search", Call(Str("ab12cd"), "search", {NewRe("\\d", "g")}), "2"},
        {"search of a string made a pattern", Call(Str("a.b"), "search", {Str("\\.")}), "1"},
        {"search that fails", Call(Str("abc"), "search", {NewRe("z", "")}), "-1"},
        {"split on a pattern", Call(Str("a1b22c"), "split", {NewRe("\\d+", "")}), "a,b,c"},
        {"split keeps the groups",
         Call(Str("A<B>bold</B>and<CODE>coded</CODE>"), "split", {NewRe("<(\\/)?([^<>]+)>", "")}),
         "A,,B,bold,/,B,and,,CODE,coded,/,CODE,"},
        {"split on an empty pattern", Call(Str("abc"), "split", {NewRe("", "")}), "a,b,c"},
        {"match global", Call(Str("a1b2c3"), "match", {NewRe("\\d", "g")}), "1,2,3"},
        {"match global with none is empty", Get(Call(Str("abc"), "match", {NewRe("\\d", "g")}), "length"), "0"},
        {"match once gives the groups", Call(Str("key=value"), "match", {NewRe("(\\w+)=(\\w+)", "")}), "key=value,key,value"},
        {"match once gives the index", Get(Call(Str("xxkey=v"), "match", {NewRe("\\w=", "")}), "index"), "4"},
        {"exec of a named group", Get(Call(NewRe("(?P<n>\\d+)", ""), "exec", {Str("ab42")}), "n"), "42"},
        {"exec that fails", Call(NewRe("z", ""), "exec", {Str("abc")}), "null"},
        {"test", Call(NewRe("^a", "i"), "test", {Str("Abc")}), "true"},
        {"toString gives the flags", Call(NewRe("a/b", "xgmis"), "toString", {}), "/a/b/gimsx"},
        {"source", Get(NewRe("a+b", "g"), "source"), "a+b"},
        {"flags", Get(NewRe("a", "s"), "dotall"), "true"},
    };
    // Comparing the whole list also catches a script that traces nothing or traces more than once.
    for (const auto& k : cases) EXPECT_EQ(Traces({k.value}), std::vector<std::string>{k.expected}) << k.what;
}

TEST(Avm2RegExp, GlobalExecMovesLastIndex) {
    // var re = /o/g; re.exec("foo"); re.lastIndex; re.exec("foo"); re.lastIndex; re.exec("foo"); re.lastIndex
    Emit keep = [](vt::AbcWriter& w, vt::Code& c) { NewRe("o", "g")(w, c), c.Op(kSetLocal1); };
    Emit local = [](vt::AbcWriter&, vt::Code& c) { c.Op(kGetLocal1); };
    Emit step = [local](vt::AbcWriter& w, vt::Code& c) {
        Call(local, "exec", {Str("foo")})(w, c);
        // Drops the result of exec, so that lastIndex is the one value left as the argument to
        // trace.
        c.Op(kPop);
        Get(local, "lastIndex")(w, c);
    };
    vt::AbcWriter w;
    vt::Code c;
    // Puts the global object on the scope stack before any name is looked up.
    c.Op(kGetLocal0).Op(kPushScope);
    keep(w, c);
    for (int i = 0; i < 3; ++i) {
        // The receiver has to be pushed before the argument, since the call takes both from the
        // stack in that order.
        c.Op(kFindPropStrict).U30(w.AnyName("trace"));
        step(w, c);
        c.Op(kCallPropVoid).U30(w.AnyName("trace")).U30(1);
    }
    c.Op(kReturnVoid);
    auto m = w.Method(0);
    w.Body(m, c.Bytes(), 4);
    w.Script(m);
    test::RecordingHost host;
    Player player(&host);
    ASSERT_TRUE(player.Load(vt::As3Movie(w.Build())));
    // The first o ends at 2 and the second at 3. The third search starts at 3, fails, and resets
    // lastIndex to 0.
    EXPECT_EQ(host.traces, (std::vector<std::string>{"2", "3", "0"}));
}

TEST(Avm2RegExp, APathologicalPatternEndsTheScript) {
    PlayerLimits small;
    // Matcher steps count towards the script's own limit, so a single search call can use it up.
    small.maxStepsPerRun = 20000;
    std::string as(30, 'a');
    auto traces = Traces({Str("before"), Call(Str(as), "search", {NewRe("(a*)*b", "")}), Str("after")}, small);
    // The trace made before the search is kept, while "after" is missing because running out of
    // steps ends the whole script, not just the call.
    EXPECT_EQ(traces, std::vector<std::string>{"before"});
}

}  // namespace
}  // namespace vorlane::swf::avm2
