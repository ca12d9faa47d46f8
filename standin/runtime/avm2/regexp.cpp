// The matcher: a parser to a tree, the tree to a program of a few
// instructions, and a backtracking machine whose choice points and capture
// changes share one stack, so failing back undoes exactly what was done.
#include "runtime/avm2/regexp.h"

#include <algorithm>
#include <limits>

namespace vorlane::swf::avm2::re {

namespace {
// Runs of case pairs side by side: upper case at the even unit (odd when oddUpper).
struct PairRun {
    char16_t from, to;
    bool oddUpper;
};
// Both ends of a row are inclusive. Each row starts on an upper-case unit and ends on a lower-case
// one, so stepping one unit to the partner stays inside the row.
constexpr PairRun kPairRuns[] = {
    {0x3D8, 0x3EF, false}, {0x460, 0x481, false}, {0x48A, 0x4BF, false}, {0x4C1, 0x4CE, true},
    {0x4D0, 0x52F, false}, {0x1E00, 0x1E95, false}, {0x1EA0, 0x1EFF, false},
};
const PairRun* PairRunOf(char16_t c) {
    for (const auto& r : kPairRuns)
        if (c >= r.from && c <= r.to) return &r;
    return nullptr;
}
}  // namespace

// Maps one unit to one unit, so a letter whose upper case needs two, such as 0xDF, comes back
// unchanged. The compiler folds pattern literals with this function and the matcher folds input
// with it; both sides must go on using the same one or literals stop matching when case is
// ignored.
char16_t UpperUnit(char16_t c) {
    if (const PairRun* r = PairRunOf(c)) {
        // Parity decides the case: 0x461 is odd in an even-upper run, so it is lower and becomes
        // 0x460; 0x4C2 is even in the odd-upper run and becomes 0x4C1.
        const bool isLower = (c % 2 == 1) != r->oddUpper;
        return isLower && c > r->from ? static_cast<char16_t>(c - 1) : c;
    }
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
    // 0xF7 is the division sign, which sits among the letters but has no case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs, upper case even except in two runs where it is odd.
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // These come before the parity rule, which would turn the dotless i (0x131) into 0x130
        // instead of plain I.
        if (c == 0x131 || c == 0x138 || c == 0x149) return c == 0x131 ? 0x49 : c;
        // The long s folds to S; by parity it would wrongly pair with 0x17E.
        if (c == 0x17F) return 0x53;
        if (oddUpper) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 32);
    // Final sigma shares its capital with 0x3C3. Subtracting 32 would land on 0x3A2, which is not
    // a letter, hence its exclusion from the range above.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3AC && c <= 0x3AF) return c == 0x3AC ? 0x386 : static_cast<char16_t>(c - 37);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    if (c >= 0x561 && c <= 0x586) return static_cast<char16_t>(c - 48);
    if (c >= 0x24D0 && c <= 0x24E9) return static_cast<char16_t>(c - 26);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
    return c;
}

// Not an exact inverse of UpperUnit: 0x3A3 goes to 0x3C3 and never to final sigma, and 0x17F stays
// as it is. CharClass::Matches therefore tries both directions.
char16_t LowerUnit(char16_t c) {
    if (const PairRun* r = PairRunOf(c)) {
        const bool isUpper = (c % 2 == 0) != r->oddUpper;
        return isUpper && c < r->to ? static_cast<char16_t>(c + 1) : c;
    }
    if (c >= 0x10A0 && c <= 0x10C5) return static_cast<char16_t>(c + 48);
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    // Has to precede the block below, where the even-is-upper rule would give 0x179.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x130) return 0x69;
        // 0x138 has no capital but is even, so the parity rule would move it to 0x139.
        if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (oddUpper) return (c % 2 == 1) ? static_cast<char16_t>(c + 1) : c;
        return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 32);
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return static_cast<char16_t>(c + 37);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
    if (c >= 0x531 && c <= 0x556) return static_cast<char16_t>(c + 48);
    if (c >= 0x24B6 && c <= 0x24CF) return static_cast<char16_t>(c + 26);
    if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 32);
    return c;
}

namespace {

// Stands for a missing upper bound in a quantifier; it is below every real count, so tests such as
// max < min must rule it out first.
constexpr int kInfinite = -1;
// Tested between additions rather than inside Add, so the code can run slightly past this before
// compiling stops.
constexpr std::size_t kMaxProgram = 1 << 16;  // instructions; a larger pattern does not compile
// Parser and matcher both recurse on the native call stack, one level per nested group or
// look-ahead, and this bounds both.
constexpr int kMaxDepth = 200;                // nesting of groups

bool IsLineEnd(char16_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }
// ASCII only, so an accented letter such as 0xE9 is not a word character for \w, and \b sees a
// boundary between it and a plain letter.
bool IsWord(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsSpace(char16_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680: case 0x180E:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// A class: ranges and the named classes \d \w \s (each maybe negated), the whole maybe negated.
struct CharClass {
    std::vector<std::pair<char16_t, char16_t>> ranges;
    std::vector<std::pair<char, bool>> named;  // 'd', 'w', 's' and whether negated
    bool negated = false;

    // Membership before the outer negation and without folding. With no ranges and no named
    // classes it is false for every unit, so [] matches nothing and [^] matches any unit, line
    // ends included.
    bool Has(char16_t c) const {
        for (auto& [lo, hi] : ranges)
            if (c >= lo && c <= hi) return true;
        for (auto& [k, neg] : named) {
            bool in = k == 'd' ? IsDigit(c) : k == 'w' ? IsWord(c) : IsSpace(c);
            // A negated name inverts only itself: for \D the unit 5 gives in = true and neg =
            // true, so this entry does not accept it, but a later one still may.
            if (in != neg) return true;
        }
        return false;
    }
    bool Matches(char16_t c, bool ignoreCase) const {
        bool in = Has(c);
        // Folding has to come before the negation. For [^a] with case ignored, the input A is
        // found through its lower case, in becomes true, and the negation then rejects it. Folding
        // after the negation would let A through.
        if (!in && ignoreCase) in = Has(UpperUnit(c)) || Has(LowerUnit(c));
        return in != negated;
    }
};

// The kind decides which fields mean something. kGroup, kLook and kRepeat have exactly one kid;
// kSeq may have none, which is how an empty alternative is held, and then it emits no code.
struct Node {
    enum Kind : std::uint8_t { kEmpty, kChar, kAny, kClass, kBol, kEol, kWordB, kNotWordB, kGroup, kLook, kBackref, kAlt, kSeq, kRepeat } kind = kEmpty;
    char16_t c = 0;
    int index = 0;             // kGroup: capture number (0: not capturing); kBackref: group; kClass: class
    bool negate = false;       // kLook: negative
    int min = 0, max = 0;      // kRepeat
    bool greedy = true;
    int firstGroup = 0, lastGroup = 0;  // capture numbers inside (for resets), lastGroup exclusive
    std::vector<Node> kids;
};

}  // namespace

struct Inst {
    enum Op : std::uint8_t { kChar, kAny, kClass, kBol, kEol, kWordB, kNotWordB, kSplit, kJump, kSave, kBackref,
                             kLook, kMatch, kReset, kMark, kProgress } op;
    char16_t c = 0;
    bool flag = false;  // kSplit: prefer y; kLook: negative
    // By op: kSplit has its two targets in x and y, kJump its target in x, kSave a slot in x,
    // kReset the slots from x up to but not including y, kMark and kProgress a loop register in x,
    // kBackref a group in x, kClass a class index in x, and kLook the address after its body in y.
    int x = 0, y = 0;
};

struct Program {
    std::vector<Inst> code;
    std::vector<CharClass> classes;
    Flags flags;
    int slots = 0;  // capture slots, then one register per loop for its progress check
    // Two slots for the whole match and two per group. The compiler counts loop registers from 0
    // in slots, and the matcher finds register r at captureSlots + r, so the working vector needs
    // captureSlots + slots entries.
    int captureSlots = 0;
};

namespace {

class Parser {
public:
    // The class list is the one in the Program, so indices stored in nodes stay valid in the
    // compiled code. The groups are counted before parsing because \2 may stand ahead of the
    // second group, and its meaning depends on how many there are. The source string is held by
    // reference and must outlive the parser.
    Parser(const std::u16string& s, Flags f, std::vector<CharClass>& classes) : src(s), flags(f), classes(classes) {
        CountGroups();
    }
    bool ok = true;
    // Groups opened so far, which also numbers them by their opening parenthesis. totalGroups is
    // the count made in advance.
    int groupCount = 0;
    int totalGroups = 0;
    // Entry 0 belongs to the whole match and stays empty, so the index of a name is its capture
    // number; unnamed groups keep an empty string.
    std::vector<std::u16string> names{u""};

    Node Parse() {
        Node n = Disjunction(0);
        // Disjunction stops only at the end, at a ')' or on an error, so with ok still true
        // anything left over starts with a ')'.
        if (i < src.size()) ok = false;  // a ')' with no '('
        return n;
    }

private:
    const std::u16string& src;
    Flags flags;
    std::vector<CharClass>& classes;
    std::size_t i = 0;

    // Counts '(' not followed by '?', and the named form '(?P<'. In (a)(?:b)(?P<n>c)[(] that makes
    // 2. Extended-mode comments are not skipped here, so the total can be higher than the number
    // of groups Parse creates.
    void CountGroups() {
        bool inClass = false;
        for (std::size_t k = 0; k < src.size(); ++k) {
            char16_t c = src[k];
            // Steps over the escaped unit as well, so \( opens no group and \[ opens no class.
            if (c == '\\') { ++k; continue; }
            if (inClass) { if (c == ']') inClass = false; continue; }
            if (c == '[') inClass = true;
            else if (c == '(' && (k + 1 >= src.size() || src[k + 1] != '?' ||
                                  (k + 2 < src.size() && src[k + 2] == 'P' && k + 3 < src.size() && src[k + 3] == '<')))
                ++totalGroups;
        }
    }
    bool More() const { return i < src.size(); }
    char16_t Peek() const { return src[i]; }
    // Called before each term and again between an atom and its quantifier, so "a +" repeats a in
    // extended mode. ClassNode does not call it: spaces and '#' inside brackets are plain members.
    void SkipExtended() {
        if (!flags.extended) return;
        while (More()) {
            char16_t c = Peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                ++i;
            } else if (c == '#') {
                while (More() && Peek() != '\n') ++i;
            } else {
                break;
            }
        }
    }

    Node Disjunction(int depth) {
        // On an error ok goes false and an empty node comes back. Callers need not clean up, since
        // the tree is dropped once ok is false.
        if (depth > kMaxDepth) { ok = false; return {}; }
        Node alt;
        alt.kind = Node::kAlt;
        alt.kids.push_back(Alternative(depth));
        while (ok && More() && Peek() == '|') {
            ++i;
            alt.kids.push_back(Alternative(depth));
        }
        // A single alternative is returned bare, so kAlt nodes have at least two kids.
        if (alt.kids.size() == 1) return std::move(alt.kids[0]);
        return alt;
    }

    Node Alternative(int depth) {
        Node seq;
        seq.kind = Node::kSeq;
        for (;;) {
            SkipExtended();
            // Leaves the '|' or ')' unread for the caller: Disjunction consumes the bar, and the
            // group branch of Atom checks for its own ')'.
            if (!ok || !More() || Peek() == '|' || Peek() == ')') break;
            seq.kids.push_back(Term(depth));
        }
        return seq;
    }

    static int HexValue(char16_t c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // \x and \u: the digits, or the letter itself when they are not there.
    char16_t HexEscape(char16_t letter, int digits) {
        // Nothing is consumed on this path or on a bad digit, so \x4 followed by g matches the
        // text "x4g", while \x41 reads both digits and gives A.
        if (i + static_cast<std::size_t>(digits) > src.size()) return letter;
        int v = 0;
        for (int k = 0; k < digits; ++k) {
            int h = HexValue(src[i + static_cast<std::size_t>(k)]);
            if (h < 0) return letter;
            v = v * 16 + h;
        }
        i += static_cast<std::size_t>(digits);
        return static_cast<char16_t>(v);
    }
    // A character escape after the backslash (and its letter) was read; -1 when it is a class escape.
    int CharEscape(char16_t e, bool inClass) {
        switch (e) {
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'v': return '\v';
        case 'f': return '\f';
        // A backspace inside a class. Outside one, Atom has already taken \b as a word boundary,
        // so the -1 never reaches its cast to a character.
        case 'b': return inClass ? 0x08 : -1;
        case 'c':
            // The remainder by 32 gives the same control code for either case: \cJ and \cj are
            // both 10. With no letter after it, the escape is a plain c.
            if (More() && ((Peek() >= 'a' && Peek() <= 'z') || (Peek() >= 'A' && Peek() <= 'Z'))) return src[i++] % 32;
            return 'c';
        case 'x': return HexEscape('x', 2);
        case 'u': return HexEscape('u', 4);
        case '0': {
            int v = 0;
            // Takes at most two further octal digits: \012 gives 0, 1, then 1 * 8 + 2 = 10. A bare
            // \0 is the zero unit.
            for (int k = 0; k < 2 && More() && Peek() >= '0' && Peek() <= '7'; ++k) v = v * 8 + (src[i++] - '0');
            return v;
        }
        default: return e;
        }
    }
    int NewClass(CharClass cc) {
        classes.push_back(std::move(cc));
        return static_cast<int>(classes.size() - 1);
    }
    static bool IsClassLetter(char16_t e) { return e == 'd' || e == 'D' || e == 'w' || e == 'W' || e == 's' || e == 'S'; }
    static std::pair<char, bool> NamedClass(char16_t e) {
        char k = static_cast<char>(e == 'D' ? 'd' : e == 'W' ? 'w' : e == 'S' ? 's' : e);
        return {k, e == 'D' || e == 'W' || e == 'S'};
    }

    Node ClassNode() {
        CharClass cc;
        if (More() && Peek() == '^') { cc.negated = true; ++i; }
        for (;;) {
            if (!More()) { ok = false; return {}; }
            char16_t c = src[i++];
            // Tested before anything else, so a ']' right after '[' or '[^' closes an empty class;
            // a literal one has to be escaped.
            if (c == ']') break;
            int lo;
            if (c == '\\') {
                if (!More()) { ok = false; return {}; }
                char16_t e = src[i++];
                if (IsClassLetter(e)) { cc.named.push_back(NamedClass(e)); continue; }
                lo = CharEscape(e, true);
            } else {
                lo = c;
            }
            // A dash makes a range only with something other than ']' after it. In [a-] this fails
            // for a, and the dash is then read as an ordinary member on the next turn.
            if (i + 1 < src.size() && Peek() == '-' && src[i + 1] != ']') {
                std::size_t save = i;
                ++i;
                char16_t d = src[i++];
                int hi;
                if (d == '\\') {
                    if (!More()) { ok = false; return {}; }
                    char16_t e = src[i++];
                    if (IsClassLetter(e)) {
                        // [a-\d]: the dash is itself.
                        cc.ranges.push_back({static_cast<char16_t>(lo), static_cast<char16_t>(lo)});
                        cc.ranges.push_back({'-', '-'});
                        cc.named.push_back(NamedClass(e));
                        continue;
                    }
                    hi = CharEscape(e, true);
                } else {
                    hi = d;
                }
                // A reversed range such as [z-a] rejects the whole pattern; equal ends are
                // allowed.
                if (hi < lo) { ok = false; i = save; return {}; }
                cc.ranges.push_back({static_cast<char16_t>(lo), static_cast<char16_t>(hi)});
                continue;
            }
            cc.ranges.push_back({static_cast<char16_t>(lo), static_cast<char16_t>(lo)});
        }
        Node n;
        n.kind = Node::kClass;
        n.index = NewClass(std::move(cc));
        return n;
    }

    // {n}, {n,} or {n,m} at i; false (i unchanged) when the brace is a plain character.
    bool Braces(int& min, int& max) {
        // Works on its own index k and moves i only on success, so a failed attempt leaves the
        // brace to be read as a character.
        std::size_t k = i + 1;
        auto number = [&](int& out) {
            std::size_t from = k;
            long long v = 0;
            while (k < src.size() && IsDigit(src[k])) {
                // Clamping each step keeps a long run of digits from overflowing; the huge count
                // that results is turned down later by EmitRepeat.
                v = std::min<long long>(v * 10 + (src[k] - '0'), std::numeric_limits<int>::max());
                ++k;
            }
            out = static_cast<int>(v);
            return k > from;
        };
        // A lower bound is required, so {,3} is plain text.
        if (!number(min)) return false;
        max = min;
        if (k < src.size() && src[k] == ',') {
            ++k;
            if (!number(max)) max = kInfinite;
        }
        // min and max may already be overwritten when this fails, as with {3,x}; callers must not
        // use them after false.
        if (k >= src.size() || src[k] != '}') return false;
        i = k + 1;
        return true;
    }

    // Needs at least one unread unit, which Alternative has checked. Returns one unquantified
    // item; the quantifier is left for Term.
    Node Atom(int depth) {
        char16_t c = src[i++];
        Node n;
        switch (c) {
        case '^': n.kind = Node::kBol; return n;
        case '$': n.kind = Node::kEol; return n;
        case '.': n.kind = Node::kAny; return n;
        case '[': return ClassNode();
        // A quantifier with nothing before it is an error. This also catches a second one, as in
        // a**, because Term takes just one and its lazy '?'.
        case '*': case '+': case '?': ok = false; return n;
        case '{': {
            // Braces expects i on the brace itself. If it reads a valid quantifier here there is
            // nothing to repeat and the pattern fails; otherwise i steps forward again and the
            // brace is a literal.
            --i;
            int a, b;
            if (Braces(a, b)) { ok = false; return n; }
            ++i;
            n.kind = Node::kChar;
            n.c = '{';
            return n;
        }
        case '(': {
            int index = 0;
            Node inner;
            if (More() && Peek() == '?') {
                ++i;
                if (!More()) { ok = false; return n; }
                char16_t k = src[i++];
                if (k == ':') {
                } else if (k == '=' || k == '!') {
                    Node look;
                    look.kind = Node::kLook;
                    look.negate = k == '!';
                    // Look-aheads take no number of their own, but groups inside them are numbered
                    // and capture as usual.
                    look.kids.push_back(Disjunction(depth + 1));
                    if (!More() || Peek() != ')') { ok = false; return n; }
                    ++i;
                    return look;
                } else if (k == 'P' && More() && Peek() == '<') {
                    ++i;
                    std::u16string name;
                    while (More() && Peek() != '>') name.push_back(src[i++]);
                    if (!More() || name.empty()) { ok = false; return n; }
                    ++i;
                    // Numbered before the contents are parsed, so an outer group has a lower
                    // number than the groups within it.
                    index = ++groupCount;
                    names.resize(static_cast<std::size_t>(index) + 1);
                    names[static_cast<std::size_t>(index)] = name;
                } else {
                    ok = false;  // look-behind and the rest are not in the language
                    return n;
                }
            } else {
                index = ++groupCount;
                names.resize(static_cast<std::size_t>(index) + 1);
            }
            const int first = groupCount + (index ? 0 : 1);
            inner = Disjunction(depth + 1);
            if (!More() || Peek() != ')') { ok = false; return n; }
            ++i;
            n.kind = Node::kGroup;
            n.index = index;
            n.firstGroup = index ? index : first;
            n.lastGroup = groupCount + 1;
            n.kids.push_back(std::move(inner));
            return n;
        }
        case '\\': {
            if (!More()) { ok = false; return n; }
            char16_t e = src[i++];
            if (e == 'b' || e == 'B') { n.kind = e == 'b' ? Node::kWordB : Node::kNotWordB; return n; }
            if (IsClassLetter(e)) {
                CharClass cc;
                cc.named.push_back(NamedClass(e));
                n.kind = Node::kClass;
                n.index = NewClass(std::move(cc));
                return n;
            }
            // More digits are taken only while the number stays within the groups counted. With 12
            // groups \12 is group 12; with 5 it is group 1 followed by the character 2; with none
            // it falls to the octal case, 1 * 8 + 2 = 10, a newline. \8 and \9 with no such group
            // are the digits themselves.
            if (e >= '1' && e <= '9') {
                std::size_t save = i;
                int v = e - '0';
                while (More() && IsDigit(Peek()) && v * 10 + (Peek() - '0') <= totalGroups) v = v * 10 + (src[i++] - '0');
                if (v <= totalGroups) {
                    n.kind = Node::kBackref;
                    n.index = v;
                    return n;
                }
                i = save;
                if (e <= '7') {
                    // Not a group: an octal character, as far as the digits go.
                    int o = e - '0';
                    for (int k = 0; k < 2 && More() && Peek() >= '0' && Peek() <= '7' && o * 8 + (Peek() - '0') <= 0xFF; ++k)
                        o = o * 8 + (src[i++] - '0');
                    n.kind = Node::kChar;
                    n.c = static_cast<char16_t>(o);
                    return n;
                }
                n.kind = Node::kChar;
                n.c = e;
                return n;
            }
            n.kind = Node::kChar;
            n.c = static_cast<char16_t>(CharEscape(e, false));
            return n;
        }
        default:
            n.kind = Node::kChar;
            n.c = c;
            return n;
        }
    }

    Node Term(int depth) {
        const int groupsBefore = groupCount;
        Node atom = Atom(depth);
        if (!ok) return atom;
        SkipExtended();
        if (!More()) return atom;
        // -2 marks "no quantifier", since 0 is a valid minimum. It is put back when Braces fails,
        // because that may have written to min.
        int min = -2, max = 0;
        char16_t q = Peek();
        if (q == '*') { min = 0; max = kInfinite; ++i; }
        else if (q == '+') { min = 1; max = kInfinite; ++i; }
        else if (q == '?') { min = 0; max = 1; ++i; }
        else if (q == '{') {
            if (!Braces(min, max)) min = -2;
        }
        if (min == -2) return atom;
        if (max != kInfinite && max < min) { ok = false; return atom; }
        Node rep;
        rep.kind = Node::kRepeat;
        rep.min = min;
        rep.max = max;
        // Must follow the quantifier directly; no space is skipped here even in extended mode.
        if (More() && Peek() == '?') { rep.greedy = false; ++i; }
        // The groups opened inside the atom, end exclusive. In (a)(b(c))* the count is 1 before
        // the atom and 3 after it, so the range is 2 to 4 and each pass clears slots 4 to 7.
        rep.firstGroup = groupsBefore + 1;
        rep.lastGroup = groupCount + 1;
        rep.kids.push_back(std::move(atom));
        return rep;
    }
};

// Walks the tree and appends code in matching order. Branch targets that lie ahead are filled in
// afterwards through saved indices; a pointer or reference into the code would not survive the
// vector growing.
class Compiler {
public:
    explicit Compiler(Program& p) : prog(p) {}
    bool ok = true;

    void Emit(const Node& n) {
        if (!ok) return;
        if (prog.code.size() > kMaxProgram) { ok = false; return; }
        switch (n.kind) {
        case Node::kEmpty: return;
        // Folded once here, so the matcher has to fold only the input unit.
        case Node::kChar: Add({Inst::kChar, prog.flags.ignoreCase ? UpperUnit(n.c) : n.c}); return;
        case Node::kAny: Add({Inst::kAny}); return;
        case Node::kClass: { Inst in{Inst::kClass}; in.x = n.index; Add(in); return; }
        case Node::kBol: Add({Inst::kBol}); return;
        case Node::kEol: Add({Inst::kEol}); return;
        case Node::kWordB: Add({Inst::kWordB}); return;
        case Node::kNotWordB: Add({Inst::kNotWordB}); return;
        case Node::kBackref: { Inst in{Inst::kBackref}; in.x = n.index; Add(in); return; }
        case Node::kSeq:
            for (auto& k : n.kids) Emit(k);
            return;
        case Node::kGroup: {
            // Group n owns slots 2n and 2n + 1 for start and end. Slots 0 and 1 are never saved by
            // code; MatchAt fills them in.
            if (n.index) { Inst s{Inst::kSave}; s.x = 2 * n.index; Add(s); }
            Emit(n.kids[0]);
            if (n.index) { Inst s{Inst::kSave}; s.x = 2 * n.index + 1; Add(s); }
            return;
        }
        case Node::kLook: {
            const std::size_t at = Add({Inst::kLook});
            prog.code[at].flag = n.negate;
            Emit(n.kids[0]);
            // Ends the nested run of the look-ahead body. The outer run never executes it, since
            // it continues at y, just past it.
            Add({Inst::kMatch});
            prog.code[at].y = static_cast<int>(prog.code.size());
            return;
        }
        // For a|b the code is: 0 split to 1 or 3, 1 char a, 2 jump 4, 3 char b. The split prefers
        // x, so alternatives are tried from left to right.
        case Node::kAlt: {
            std::vector<std::size_t> jumps;
            for (std::size_t k = 0; k < n.kids.size(); ++k) {
                if (k + 1 < n.kids.size()) {
                    const std::size_t split = Add({Inst::kSplit});
                    prog.code[split].x = static_cast<int>(split + 1);
                    Emit(n.kids[k]);
                    jumps.push_back(Add({Inst::kJump}));
                    prog.code[split].y = static_cast<int>(prog.code.size());
                } else {
                    Emit(n.kids[k]);
                }
            }
            // All the jumps meet after the last alternative, an address known only now.
            for (auto j : jumps) prog.code[j].x = static_cast<int>(prog.code.size());
            return;
        }
        case Node::kRepeat: EmitRepeat(n); return;
        }
    }

private:
    Program& prog;

    std::size_t Add(Inst in) {
        prog.code.push_back(in);
        return prog.code.size() - 1;
    }
    // Each pass of a quantified atom starts with its groups undefined.
    void Reset(const Node& n) {
        if (n.lastGroup > n.firstGroup) {
            Inst r{Inst::kReset};
            r.x = 2 * n.firstGroup;
            r.y = 2 * n.lastGroup;
            Add(r);
        }
    }
    // Split to body (x) or past the loop (y), in the order the quantifier prefers.
    std::size_t Split(bool greedy) {
        const std::size_t s = Add({Inst::kSplit});
        prog.code[s].flag = !greedy;
        prog.code[s].x = static_cast<int>(s + 1);
        return s;
    }
    // Required passes are written out as copies of the body, and what is optional follows as a
    // loop or as further copies. For a* the code is: 0 split to 1 or 5, 1 mark, 2 char a, 3
    // progress, 4 jump 0. Required copies have no progress check, so they may match empty text.
    void EmitRepeat(const Node& n) {
        const Node& body = n.kids[0];
        const int fixed = std::min(n.min, 1000);
        if (n.min > 1000 || (n.max != kInfinite && n.max > 1000 && n.max != n.min)) { ok = false; return; }
        for (int k = 0; k < fixed && ok; ++k) {
            Reset(n);
            Emit(body);
            // Nested counts multiply, as in (?:a{1000}){1000}, so the size is tested after each
            // copy and not just per node.
            if (prog.code.size() > kMaxProgram) ok = false;
        }
        if (n.max == kInfinite) {
            // An optional pass that matches nothing fails, so the loop cannot spin in place.
            const int reg = prog.slots++;
            const std::size_t split = Split(n.greedy);
            Inst mark{Inst::kMark};
            mark.x = reg;
            Add(mark);
            Reset(n);
            Emit(body);
            Inst prog2{Inst::kProgress};
            prog2.x = reg;
            Add(prog2);
            Inst back{Inst::kJump};
            back.x = static_cast<int>(split);
            Add(back);
            prog.code[split].y = static_cast<int>(prog.code.size());
            return;
        }
        std::vector<std::size_t> splits;
        // a{1,3} gives one plain copy and then two optional ones, each behind its own split.
        for (int k = fixed; k < n.max && ok; ++k) {
            const int reg = prog.slots++;
            splits.push_back(Split(n.greedy));
            Inst mark{Inst::kMark};
            mark.x = reg;
            Add(mark);
            Reset(n);
            Emit(body);
            Inst p{Inst::kProgress};
            p.x = reg;
            Add(p);
            if (prog.code.size() > kMaxProgram) ok = false;
        }
        // Declining any optional copy leaves the whole repeat, so every split exits to the same
        // place rather than to the next copy.
        for (auto s : splits) prog.code[s].y = static_cast<int>(prog.code.size());
    }
};

struct Vm {
    const Program& prog;
    const std::u16string& in;
    const std::function<bool(std::size_t)>& tick;
    // Shared with the nested look-ahead runs, so their work counts against the same budget.
    std::size_t steps = 0;
    // Tells a false from Run that means "stopped" from one that means "no match".
    bool outOfBudget = false;

    struct Entry {
        int pc;   // >= 0: a choice point to resume at; -1: an undo of slot `a` to value `b`
        // For a choice point, a is the input position to return to and b is unused.
        int a, b;
    };

    bool Step() {
        // The caller is asked once per 256 instructions and told that many were run; when it
        // returns false the match is abandoned.
        if (++steps % 256 == 0 && !tick(256)) {
            outOfBudget = true;
            return false;
        }
        return true;
    }

    // Positions outside the input count as non-word, so \b holds at position 0 when the first unit
    // is a word character.
    bool WordAt(int p) const { return p >= 0 && p < static_cast<int>(in.size()) && IsWord(in[static_cast<std::size_t>(p)]); }

    // Runs from pc at sp; true with caps set when it reaches kMatch. depth bounds look-ahead nesting.
    bool Run(int pc, int sp, std::vector<int>& caps, int& endSp, int depth) {
        // Local to this run, so when a look-ahead returns, its remaining choice points are gone
        // and it cannot be re-entered to match another way.
        std::vector<Entry> stack;
        const bool icase = prog.flags.ignoreCase;
        const int len = static_cast<int>(in.size());
        // Every capture or register change goes through here, and the old value is pushed before
        // the write. A direct write to caps would survive backtracking.
        auto set = [&](int slot, int v) {
            stack.push_back({-1, slot, caps[static_cast<std::size_t>(slot)]});
            caps[static_cast<std::size_t>(slot)] = v;
        };
        for (;;) {
            if (!Step()) return false;
            const Inst& op = prog.code[static_cast<std::size_t>(pc)];
            bool fail = false;
            switch (op.op) {
            case Inst::kChar:
                if (sp < len && (in[static_cast<std::size_t>(sp)] == op.c || (icase && UpperUnit(in[static_cast<std::size_t>(sp)]) == op.c))) {
                    ++sp;
                    ++pc;
                } else {
                    fail = true;
                }
                break;
            case Inst::kAny:
                if (sp < len && (prog.flags.dotall || !IsLineEnd(in[static_cast<std::size_t>(sp)]))) { ++sp; ++pc; }
                else fail = true;
                break;
            case Inst::kClass:
                if (sp < len && prog.classes[static_cast<std::size_t>(op.x)].Matches(in[static_cast<std::size_t>(sp)], icase)) { ++sp; ++pc; }
                else fail = true;
                break;
            case Inst::kBol:
                // Tests the position in the whole input, not the start of the attempt, so without
                // multiline ^ cannot hold for a search begun later on.
                if (sp == 0 || (prog.flags.multiline && IsLineEnd(in[static_cast<std::size_t>(sp - 1)]))) ++pc;
                else fail = true;
                break;
            case Inst::kEol:
                if (sp == len || (prog.flags.multiline && IsLineEnd(in[static_cast<std::size_t>(sp)]))) ++pc;
                else fail = true;
                break;
            case Inst::kWordB:
            case Inst::kNotWordB: {
                const bool at = WordAt(sp - 1) != WordAt(sp);
                if (at == (op.op == Inst::kWordB)) ++pc;
                else fail = true;
                break;
            }
            case Inst::kSplit: {
                const int first = op.flag ? op.y : op.x, second = op.flag ? op.x : op.y;
                // The second target is saved with the current position; a lazy loop has the flag
                // set, so it leaves first and enters the body only on failure.
                stack.push_back({second, sp, 0});
                pc = first;
                break;
            }
            case Inst::kJump: pc = op.x; break;
            case Inst::kSave: set(op.x, sp); ++pc; break;
            case Inst::kReset:
                for (int s = op.x; s < op.y && s < prog.captureSlots; ++s)
                    if (caps[static_cast<std::size_t>(s)] != -1) set(s, -1);
                ++pc;
                break;
            // Goes through set so that backing into an earlier pass also brings back that pass's
            // start for its progress check.
            case Inst::kMark: set(prog.captureSlots + op.x, sp); ++pc; break;
            case Inst::kProgress:
                // Take (a*)* on "b": the inner loop takes nothing, the position still equals the
                // mark, and this fails. The undo entries clear the group and the outer split
                // leaves the loop, so the match is empty and the group is -1.
                if (caps[static_cast<std::size_t>(prog.captureSlots + op.x)] == sp) fail = true;
                else ++pc;
                break;
            case Inst::kBackref: {
                // A reference past the groups there are (counted in a comment, say) matches nothing.
                if (2 * op.x + 1 >= prog.captureSlots) { ++pc; break; }
                const int s = caps[static_cast<std::size_t>(2 * op.x)], e = caps[static_cast<std::size_t>(2 * op.x + 1)];
                // A group not yet set, or still open as in (a\1), has no usable end; the reference
                // then succeeds and consumes nothing.
                if (s < 0 || e < s) { ++pc; break; }
                const int n = e - s;
                // Checked before comparing, so the loop below never reads past the input.
                if (sp + n > len) { fail = true; break; }
                for (int k = 0; k < n; ++k) {
                    char16_t a = in[static_cast<std::size_t>(s + k)], b = in[static_cast<std::size_t>(sp + k)];
                    if (a != b && !(icase && UpperUnit(a) == UpperUnit(b))) { fail = true; break; }
                }
                if (!fail) { sp += n; ++pc; }
                break;
            }
            case Inst::kLook: {
                if (depth > kMaxDepth) { fail = true; break; }
                std::vector<int> before = caps;
                int dummy = 0;
                // Starts just after kLook and ends at the body's own kMatch. The position reached
                // is dropped: a look-ahead consumes no input.
                const bool matched = Run(pc + 1, sp, caps, dummy, depth + 1);
                // Must come before the result is used, or a negative look-ahead would take running
                // out of budget for "did not match" and succeed.
                if (outOfBudget) return false;
                if (op.flag) {
                    // A negative look-ahead never leaves captures behind, even when its body
                    // matched and the look-ahead therefore fails.
                    caps = before;
                    if (matched) fail = true;
                    else pc = op.y;
                } else if (matched) {
                    // What the look-ahead captured stays, undone only if what follows fails.
                    for (std::size_t s = 0; s < caps.size(); ++s)
                        if (caps[s] != before[s]) stack.push_back({-1, static_cast<int>(s), before[s]});
                    pc = op.y;
                } else {
                    caps = before;
                    fail = true;
                }
                break;
            }
            case Inst::kMatch:
                endSp = sp;
                return true;
            }
            if (!fail) continue;
            // Pops and reverses changes, newest first, down to the nearest choice point. An empty
            // stack means no alternatives are left, and by then the changes this run made are
            // undone.
            for (;;) {
                if (stack.empty()) return false;
                Entry e = stack.back();
                stack.pop_back();
                if (e.pc < 0) {
                    caps[static_cast<std::size_t>(e.a)] = e.b;
                    continue;
                }
                pc = e.pc;
                sp = e.a;
                break;
            }
        }
    }
};

}  // namespace

Pattern::Pattern(const std::u16string& source, Flags flags) {
    auto p = std::make_unique<Program>();
    p->flags = flags;
    Parser parser(source, flags, p->classes);
    Node tree = parser.Parse();
    // On a syntax or size error program is left unset, and MatchAt and Exec then report no match.
    if (!parser.ok) return;
    groups = parser.groupCount;
    names = parser.names;
    names.resize(static_cast<std::size_t>(groups) + 1);
    p->captureSlots = 2 * (groups + 1);
    Compiler c(*p);
    c.Emit(tree);
    if (!c.ok) return;
    // Appended even for an empty pattern, so the code has at least one instruction; Exec relies on
    // this when it reads code[0].
    p->code.push_back({Inst::kMatch});
    program = std::move(p);
}

Pattern::~Pattern() = default;

Pattern::Result Pattern::MatchAt(const std::u16string& input, std::size_t start, std::vector<int>& caps,
                                 const std::function<bool(std::size_t)>& tick) const {
    // Filled first, so captures read -1 whenever the result is not a match, also for a pattern
    // that did not compile.
    caps.assign(static_cast<std::size_t>(2 * (groups + 1)), -1);
    // A start equal to the length is allowed, since an empty match can sit at the very end.
    if (!program || start > input.size()) return Result::kNoMatch;
    Vm vm{*program, input, tick};
    // Captures first, loop registers behind them; only the capture part is copied out below.
    std::vector<int> work(static_cast<std::size_t>(program->captureSlots + program->slots), -1);
    int end = 0;
    if (vm.Run(0, static_cast<int>(start), work, end, 0)) {
        std::copy_n(work.begin(), caps.size(), caps.begin());
        caps[0] = static_cast<int>(start);
        caps[1] = end;
        return Result::kMatch;
    }
    return vm.outOfBudget ? Result::kBudget : Result::kNoMatch;
}

Pattern::Result Pattern::Exec(const std::u16string& input, std::size_t start, std::vector<int>& caps,
                              const std::function<bool(std::size_t)>& tick) const {
    caps.assign(static_cast<std::size_t>(2 * (groups + 1)), -1);
    if (!program) return Result::kNoMatch;
    // A pattern that begins with a plain character skips ahead to where that character is.
    const Inst& first = program->code[0];
    // The first instruction runs before any split, so if it is a character every match must begin
    // with it. With case ignored first.c is already folded, and a plain search would miss the
    // other case.
    const bool literalStart = first.op == Inst::kChar && !program->flags.ignoreCase;
    std::size_t scanned = 0;
    for (std::size_t at = start; at <= input.size(); ++at) {
        if (literalStart) {
            std::size_t next = input.find(first.c, at);
            if (next == std::u16string::npos) break;
            scanned += next - at;
            at = next;
            // Skipped text is charged at one step per 16 units, and only in batches above 4096, so
            // a skip of 4800 units costs 300 steps.
            if (scanned > 4096) {
                if (!tick(scanned / 16)) return Result::kBudget;
                scanned = 0;
            }
        }
        Result r = MatchAt(input, at, caps, tick);
        // Returns on a match and on an exhausted budget alike; only a clear "no match" moves on to
        // the next start, so the leftmost match wins.
        if (r != Result::kNoMatch) return r;
    }
    caps.assign(static_cast<std::size_t>(2 * (groups + 1)), -1);
    return Result::kNoMatch;
}

}  // namespace vorlane::swf::avm2::re
