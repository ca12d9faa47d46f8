// Text field layout: characters into lines inside the field's box, for
// embedded outlines and device fonts alike (only the measures differ).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/movie/movie.h"

namespace vorlane::swf {

using Codes = std::vector<std::uint16_t>;

// UTF-8 to 16-bit code units; a broken sequence counts byte by byte, and
// characters past the 16-bit range become U+FFFD.
Codes DecodeUtf8(const std::string& text);
std::string EncodeUtf8(const Codes& codes);
std::string EncodeUtf8(std::uint16_t code);
// Any code point as UTF-8 (up to four bytes).
void AppendUtf8(std::string& out, std::uint32_t code);
// The text an entity names (its name between & and ;): the five of XML, with
// "nbsp" as well in HTML, and numeric references (up to U+FFFF in HTML text,
// which is laid out in 16-bit units; any code point in XML). Empty when it names none.
std::string EntityText(const std::string& name, bool html);

// An HTML field's text as it reads: tags dropped (line and paragraph ends as
// line breaks), the common entities decoded.
std::string HtmlToPlain(const std::string& html);
// Plain text as HTML that reads back as the same text.
std::string PlainToHtml(const std::string& plain);

struct TextMeasures {
    // Twips a character advances the pen, and the adjustment between a pair.
    std::function<double(std::uint16_t)> advance;
    std::function<double(std::uint16_t, std::uint16_t)> kerning;  // may be empty
    double ascent = 0, descent = 0;  // twips
};

struct LaidOutLine {
    std::size_t begin = 0, end = 0;  // characters [begin, end) of the text; the line break or wrapping space excluded
    double baseline = 0;             // twips, in the field's space
    double top = 0, bottom = 0;      // the line's box
    double left = 0, right = 0;      // the room the line had (margins and indent applied)
    // Pen positions of the line's characters and of the point after the last (end - begin + 1 values).
    std::vector<double> x;
    bool spread = false;  // justified: its spaces widened to fill the room
    double Width() const { return x.empty() ? 0 : x.back() - x.front(); }
};

struct FieldLayout {
    Bounds box;  // the field's bounds, grown or shrunk when it sizes itself to its text
    std::vector<LaidOutLine> lines;  // at least one
    double textWidth = 0, textHeight = 0;  // twips, without the gutters
    double lineHeight = 0;                 // from one baseline to the next
    std::size_t visibleLines = 1;          // lines the box shows whole (at least one)

    // Scrolled: the text moved left by dx and up by whole lines.
    void Scroll(double dx, std::size_t firstLine);

    // The line holding a caret position (0..size of the text).
    std::size_t LineOf(std::size_t caret) const;
    // The pen position of a caret position.
    double CaretX(std::size_t caret) const;
    // The caret position nearest a point in the field's space.
    std::size_t CaretAt(double x, double y) const;
};

// What a field's restrict pattern lets typing enter: characters and ranges ("A-Z 0-9"), those after a
// caret excluded ("^ab"), a backslash taking the next character as it is. A character the pattern refuses
// goes in as its other case when that is allowed; nullopt when neither is. An empty pattern allows nothing.
std::optional<std::uint16_t> RestrictedCharacter(const Codes& pattern, std::uint16_t c);

// The gutter between a field's bounds and its text on every side, twips.
inline constexpr double kTextGutter = 40;
// Lines laid out at most; text past them is not shown (a megabyte of one-character lines stays cheap).
inline constexpr std::size_t kMaxFieldLines = 20000;

// Lays out shown (the characters as displayed) in the field: wrapping at
// spaces when asked, breaking at CR, LF or CR LF, the first line of each
// paragraph indented, lines aligned left, right, centred or justified.
FieldLayout LayoutField(const EditTextDef& field, const Codes& shown, const TextMeasures& measures);

}  // namespace vorlane::swf
