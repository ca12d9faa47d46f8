/*
 * Converts text between UTF-8, simple HTML and 16-bit codes, filters typed characters, and lays
 * out a text field. LayoutField works in stages: it cuts the codes into lines, measures pen
 * positions from each line's start, settles the box, then moves the lines into it by alignment.
 * The FieldLayout methods work on that result, where each line keeps one x per caret position, and
 * Scroll shifts it in place. Carets are indexes into the same codes that were laid out.
 */
#include "runtime/text/text_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vorlane::swf {

// Malformed input never fails: a byte that starts no whole sequence becomes a code of its own
// value, and reading goes on at the next byte.
Codes DecodeUtf8(const std::string& text) {
    Codes codes;
    codes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::uint32_t code = c;
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        bool whole = n > 1 && i + n <= text.size();
        for (std::size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (whole) {
            // The shift leaves the lead byte's payload bits: 5, 4 or 3 for lengths 2, 3 and 4. C3
            // A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
            code = c & (0xFF >> (n + 1));
            for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        } else {
            n = 1;
        }
        // Codes are 16 bits wide, so a character above that range becomes the replacement
        // character and not a surrogate pair.
        codes.push_back(code > 0xFFFF ? 0xFFFD : static_cast<std::uint16_t>(code));
        i += n;
    }
    return codes;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string EncodeUtf8(std::uint16_t code) {
    std::string out;
    AppendUtf8(out, code);
    return out;
}

// Takes the name without "&" and ";" and returns an empty string for one it does not know. The
// entry whose text is a space counts only when html is set.
std::string EntityText(const std::string& name, bool html) {
    static const std::pair<const char*, const char*> named[] = {
        {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    for (const auto& [n, c] : named)
        if (name == n && (html || *c != ' ')) return c;
    if (name.size() < 2 || name[0] != '#') return {};
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits = name.substr(hex ? 2 : 1);
    // Six digits at most also keep the sum below from overflowing 32 bits.
    if (digits.empty() || digits.size() > 6) return {};
    std::uint32_t code = 0;
    for (char d : digits) {
        int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                : hex && std::isxdigit(static_cast<unsigned char>(d)) ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                                                                      : -1;
        if (v < 0) return {};
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
    }
    // The html limit matches the 16-bit codes that field text is decoded into.
    if (code == 0 || code > (html ? 0xFFFFu : 0x10FFFFu)) return {};
    std::string out;
    AppendUtf8(out, code);
    return out;
}

std::string EncodeUtf8(const Codes& codes) {
    std::string out;
    out.reserve(codes.size());
    for (std::uint16_t code : codes) out += EncodeUtf8(code);
    return out;
}

// Tags are dropped, except that a line break or a paragraph's end becomes "\r". Breaks at the very
// end are trimmed, so a closing paragraph tag adds no empty line.
std::string HtmlToPlain(const std::string& text) {
    std::string plain;
    bool inTag = false;
    auto startsWith = [&](std::size_t at, const char* tag) {
        for (std::size_t k = 0; tag[k]; ++k)
            if (at + k >= text.size() || std::tolower(static_cast<unsigned char>(text[at + k])) != tag[k]) return false;
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<') {
            inTag = true;
            // Only the beginning is compared, in either case, so "<BR/>" counts too.
            if (startsWith(i, "<br") || startsWith(i, "</p")) plain.push_back('\r');
        } else if (c == '>') {
            inTag = false;
        } else if (!inTag && c == '&') {
            std::size_t end = text.find(';', i + 1);
            // An "&" with no ";" within 10 characters, or with an unknown name, stays as a plain
            // "&".
            std::string decoded = end != std::string::npos && end - i <= 10 ? EntityText(text.substr(i + 1, end - i - 1), true) : "";
            if (decoded.empty()) {
                plain.push_back(c);
            } else {
                // Decoded text is not scanned again, so "&lt;b&gt;" gives the visible characters
                // "<b>" and no tag.
                plain += decoded;
                i = end;
            }
        } else if (!inTag) {
            plain.push_back(c);
        }
    }
    while (!plain.empty() && plain.back() == '\r') plain.pop_back();
    return plain;
}

// HtmlToPlain undoes this, except that "\n" comes back as "\r" and breaks at the end are lost.
std::string PlainToHtml(const std::string& plain) {
    std::string out;
    for (char c : plain) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r':
        case '\n': out += "<br>"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

namespace {

// Not listed and excluded are kept apart because only the first lets RestrictedCharacter try the
// other case.
enum class Verdict { kAllowed, kNotListed, kExcluded };

// "^" switches between including and excluding, a backslash takes the next character literally,
// and "-" makes a range. An exclusion wins wherever it stands: "A-Z^Q" allows B, excludes Q and
// does not list b. An empty pattern allows nothing.
Verdict PatternVerdict(const Codes& pattern, std::uint16_t c) {
    if (pattern.empty()) return Verdict::kNotListed;
    bool anyIncluded = false, included = false, excluded = false, negate = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        std::uint16_t from = pattern[i];
        if (from == '^') {
            negate = !negate;
            continue;
        }
        if (from == '\\' && i + 1 < pattern.size()) from = pattern[++i];
        std::uint16_t to = from;
        // A range needs a character after the "-", so a "-" at the end of the pattern stands for
        // itself.
        if (i + 2 < pattern.size() && pattern[i + 1] == '-') {
            std::size_t end = i + 2;
            if (pattern[end] == '\\' && end + 1 < pattern.size()) ++end;
            to = pattern[end];
            i = end;
        }
        const bool inside = c >= std::min(from, to) && c <= std::max(from, to);
        if (negate) {
            excluded |= inside;
        } else {
            anyIncluded = true;
            included |= inside;
        }
    }
    if (excluded) return Verdict::kExcluded;
    // A pattern of exclusions alone, such as "^0-9", allows everything else.
    return !anyIncluded || included ? Verdict::kAllowed : Verdict::kNotListed;
}

}  // namespace

std::optional<std::uint16_t> RestrictedCharacter(const Codes& pattern, std::uint16_t c) {
    Verdict verdict = PatternVerdict(pattern, c);
    if (verdict == Verdict::kAllowed) return c;
    if (verdict == Verdict::kExcluded) return std::nullopt;
    // With "A-Z^Q" a typed b comes out as B, while q is refused because Q is excluded. Only ASCII
    // letters have another case here.
    std::uint16_t other = c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (other != c && PatternVerdict(pattern, other) == Verdict::kAllowed) return other;
    return std::nullopt;
}

// Takes the last line that begins at or before the caret. Where a word was broken, one line's end
// is the next one's begin, and the caret goes to the later line.
std::size_t FieldLayout::LineOf(std::size_t caret) const {
    std::size_t found = 0;
    for (std::size_t l = 0; l < lines.size(); ++l)
        if (lines[l].begin <= caret) found = l;
    return found;
}

// Needs at least one line. A caret past the line's end, such as on a dropped break, gets the
// line's last x.
double FieldLayout::CaretX(std::size_t caret) const {
    const LaidOutLine& line = lines[LineOf(caret)];
    std::size_t k = caret > line.begin ? caret - line.begin : 0;
    return line.x[std::min(k, line.x.size() - 1)];
}

// A point above the text picks the first line and one below it the last. Halfway between two
// carets the earlier wins.
std::size_t FieldLayout::CaretAt(double x, double y) const {
    std::size_t l = 0;
    while (l + 1 < lines.size() && y > lines[l].bottom) ++l;
    const LaidOutLine& line = lines[l];
    std::size_t best = 0;
    for (std::size_t k = 1; k < line.x.size(); ++k)
        if (std::fabs(line.x[k] - x) < std::fabs(line.x[best] - x)) best = k;
    return line.begin + best;
}

// Moves relative to where the lines are now, so repeated calls add up. Needs at least one line, or
// size() - 1 would wrap around; firstLine is limited to the last line.
void FieldLayout::Scroll(double dx, std::size_t firstLine) {
    const double dy = static_cast<double>(std::min(firstLine, lines.size() - 1)) * lineHeight;
    for (LaidOutLine& line : lines) {
        for (double& x : line.x) x -= dx;
        line.left -= dx;
        line.right -= dx;
        line.baseline -= dy;
        line.top -= dy;
        line.bottom -= dy;
    }
}

namespace {

// A half-open range of the shown codes. The first line of a paragraph takes the indent, and its
// last is not justified.
struct Piece {
    std::size_t begin, end;
    bool firstOfParagraph, lastOfParagraph;
};

}  // namespace

FieldLayout LayoutField(const EditTextDef& field, const Codes& shown, const TextMeasures& measures) {
    auto kern = [&](std::uint16_t a, std::uint16_t b) { return measures.kerning ? measures.kerning(a, b) : 0.0; };
    const double lineHeight = measures.ascent + measures.descent + field.leading;
    const Bounds& given = field.bounds;
    const bool wrap = field.wordWrap;
    // Measured from the given bounds, as a wrapping field keeps its width even when it sizes
    // itself.
    auto room = [&](bool first) {
        double inner = given.xMax - given.xMin - 2 * kTextGutter - field.leftMargin - field.rightMargin;
        return inner - (first ? field.indent : 0);
    };

    // Lines: paragraphs at the breaks, wrapped at the last space that fits.
    std::vector<Piece> pieces;
    std::size_t paragraph = 0;
    while (pieces.size() < kMaxFieldLines) {
        std::size_t end = paragraph;
        while (end < shown.size() && shown[end] != '\r' && shown[end] != '\n') ++end;
        std::size_t lineStart = paragraph, lastSpace = std::string::npos;
        bool first = true;
        double width = 0;
        for (std::size_t i = paragraph; i < end;) {
            std::uint16_t c = shown[i];
            double advance = measures.advance(c) + (i > lineStart ? kern(shown[i - 1], c) : 0);
            // The i > lineStart test gives each wrapped line at least one character, so a field
            // too narrow for any still moves on. One slot is held back for the paragraph's last
            // line, which keeps the total within kMaxFieldLines.
            if (wrap && i > lineStart && width + advance > room(first) && pieces.size() + 1 < kMaxFieldLines) {
                std::size_t lineEnd = i, next = i;
                // The space at a wrap belongs to neither line; a word longer than the line is cut
                // at i. With room for 4 equal characters, "aa bb" overflows at index 4, ends at
                // the space at 2 and goes on from 3.
                if (c == ' ') {
                    next = i + 1;
                } else if (lastSpace != std::string::npos) {
                    lineEnd = lastSpace;
                    next = lastSpace + 1;
                }
                pieces.push_back({lineStart, lineEnd, first, false});
                first = false;
                // Goes back to the character after the space, so the part of the word already
                // counted is measured again on the new line.
                lineStart = i = next;
                width = 0;
                lastSpace = std::string::npos;
                continue;
            }
            if (c == ' ') lastSpace = i;
            width += advance;
            ++i;
        }
        // Pushed even when empty, so blank paragraphs take a line and text ending in a break gets
        // an empty last line for the caret.
        pieces.push_back({lineStart, end, first, true});
        if (end >= shown.size()) break;
        paragraph = end + 1;
        if (shown[end] == '\r' && paragraph < shown.size() && shown[paragraph] == '\n') ++paragraph;
    }

    // Pen positions from each line's start.
    FieldLayout layout;
    layout.lines.resize(pieces.size());
    for (std::size_t l = 0; l < pieces.size(); ++l) {
        const Piece& p = pieces[l];
        LaidOutLine& line = layout.lines[l];
        line.begin = p.begin;
        line.end = p.end;
        line.x.reserve(p.end - p.begin + 1);
        double pen = 0;
        line.x.push_back(0);
        for (std::size_t i = p.begin; i < p.end; ++i) {
            // Kerning with the next character is added here, so x[k] is where character k begins
            // and the last x is the line's end.
            pen += measures.advance(shown[i]) + (i + 1 < p.end ? kern(shown[i], shown[i + 1]) : 0);
            line.x.push_back(pen);
        }
        layout.textWidth = std::max(layout.textWidth, pen + (p.firstOfParagraph ? field.indent : 0));
    }
    const double n = static_cast<double>(pieces.size());
    // Leading goes between lines only: 3 lines of 12 with leading 2 make 40.
    layout.textHeight = n * (measures.ascent + measures.descent) + (n - 1) * field.leading;

    // A field that sizes itself: its height to its lines, and its width to its text unless it wraps.
    layout.box = given;
    if (field.autoSize) {
        layout.box.yMax = given.yMin + layout.textHeight + 2 * kTextGutter;
        if (!wrap) {
            double width = layout.textWidth + 2 * kTextGutter + field.leftMargin + field.rightMargin;
            // The edge the text is aligned to stays put: right keeps xMax, centre keeps the
            // middle, and left and justify keep xMin.
            if (field.align == EditTextDef::kRight) {
                layout.box.xMin = given.xMax - width;
            } else if (field.align == EditTextDef::kCenter) {
                double middle = (given.xMin + given.xMax) / 2;
                layout.box.xMin = middle - width / 2;
                layout.box.xMax = middle + width / 2;
            } else {
                layout.box.xMax = given.xMin + width;
            }
        }
    }

    layout.lineHeight = lineHeight;
    if (lineHeight > 0) {
        // The last visible row needs no leading below it, so one is added back: 40 units with line
        // height 14 and leading 2 give 42 / 14 = 3 rows, not 2.
        double room = layout.box.yMax - layout.box.yMin - 2 * kTextGutter + field.leading;
        double rows = std::floor(room / lineHeight);
        // Limited before the cast, since converting a double too large for the integer type is
        // undefined.
        layout.visibleLines = rows >= 1 && std::isfinite(rows) ? static_cast<std::size_t>(std::min(rows, 1e6)) : 1;
    }

    // Each line placed in its room.
    const double innerLeft = layout.box.xMin + kTextGutter + field.leftMargin;
    const double innerRight = layout.box.xMax - kTextGutter - field.rightMargin;
    for (std::size_t l = 0; l < pieces.size(); ++l) {
        const Piece& p = pieces[l];
        LaidOutLine& line = layout.lines[l];
        line.left = innerLeft + (p.firstOfParagraph ? field.indent : 0);
        line.right = innerRight;
        line.baseline = layout.box.yMin + kTextGutter + measures.ascent + static_cast<double>(l) * lineHeight;
        line.top = line.baseline - measures.ascent;
        line.bottom = line.baseline + measures.descent;
        // Negative when the text is wider than its room, so right-aligned text then starts left of
        // line.left.
        const double slack = line.right - line.left - line.Width();
        double start = line.left, gap = 0;
        if (field.align == EditTextDef::kRight) start += slack;
        if (field.align == EditTextDef::kCenter) start += slack / 2;
        if (field.align == EditTextDef::kJustify && !p.lastOfParagraph && slack > 0) {
            // A wrapped line spreads its slack over its spaces; a paragraph's last line stays left.
            std::size_t spaces = static_cast<std::size_t>(std::count(shown.begin() + p.begin, shown.begin() + p.end, ' '));
            if (spaces > 0) gap = slack / static_cast<double>(spaces);
            line.spread = spaces > 0;
        }
        double extra = 0;
        // Each space widens what follows it, not its own start: slack 30 over 3 spaces moves the
        // text after the second by 20. The last x has no character, hence the bound.
        for (std::size_t k = 0; k < line.x.size(); ++k) {
            line.x[k] += start + extra;
            if (k < p.end - p.begin && shown[p.begin + k] == ' ') extra += gap;
        }
    }
    return layout;
}

}  // namespace vorlane::swf
