// The settings description parser. It reads `name = value` lines over the
// default record, checks every value against its field's type and size, and
// collects the movie and the further items. Nothing is half-applied: the
// caller uses the result only when no error was found.

#include "pack/rules/description.h"

#include "core/items/item_rules.h"
#include "core/player/player_choice.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>

namespace vorlane::pack {
namespace {

using settings::Field;
using settings::FieldType;
using settings::SettingsRecord;

// The stored form of the word "none": ParseColour produces it and FormatColour turns it back. Its
// top byte is not zero, so no #RRGGBB value can collide with it.
constexpr std::uint32_t kNoKeyColour = 0x1FFFFFFF;

// Returns a view into the caller's buffer, so nothing is copied. Counting '\r' as blank is what
// makes lines ending in CR LF read the same as lines ending in LF.
std::string_view Trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Changes ASCII letters only and does not depend on the locale; bytes above 0x7F, such as those of
// UTF-8 text, pass through unchanged.
std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// Splits at the separator into at most maxParts trimmed parts; the last part
// keeps any further separators.
std::vector<std::string_view> Split(std::string_view text, char separator, std::size_t maxParts) {
  // The result has at least one part, even for empty text, so a caller for whom empty means "no
  // elements" must test that first. With maxParts 3, "a | b | c | d" gives "a", "b" and "c | d".
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < maxParts) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) break;
    parts.push_back(Trim(text.substr(0, at)));
    text.remove_prefix(at + 1);
  }
  parts.push_back(Trim(text));
  return parts;
}

std::optional<std::int64_t> ParseBoolean(std::string_view text) {
  const std::string word = Lower(text);
  if (word == "true" || word == "yes" || word == "on") return 1;
  if (word == "false" || word == "no" || word == "off") return 0;
  return std::nullopt;
}

// Decimal with an optional sign, 0x hexadecimal, or a boolean word.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  // Words come first, so true, yes and on work wherever a number is read and give 1. The digits
  // "1" and "0" are not words and go on to the number code below.
  if (auto boolean = ParseBoolean(text)) return boolean;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The sign is already gone here, so "-0x10" gives -16. A bare "0x" is too short for this branch;
  // it is read as decimal, stops at the x and is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // More digits than any 32-bit value needs is an error, not an overflow.
  if (text.empty() || text.size() > 10) return std::nullopt;
  // Ten digits are at most 40 bits even in hexadecimal, so neither the cast to a signed type nor
  // the negation can overflow. Whether the number fits its field is left to the callers.
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The end check refuses anything after the digits, so "12px" is an error and not 12.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const auto signedValue = static_cast<std::int64_t>(value);
  return negative ? -signedValue : signedValue;
}

// A quoted text with escapes, or the bare rest of the line.
bool ParseText(std::string_view text, std::string& out, std::string& error) {
  out.clear();
  // Without an opening quote a backslash is an ordinary character: the bare value a\new keeps its
  // backslash, while "a\new" in quotes gets a line feed. Blanks at either end survive only inside
  // quotes, because the line was trimmed before.
  if (text.empty() || text.front() != '"') {
    out.assign(text);
    return true;
  }
  std::size_t i = 1;
  for (; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    // A backslash as the last character leaves i at text.size(), so the check after the loop
    // reports the missing closing quote.
    if (++i == text.size()) break;
    switch (text[i]) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case 'x': {
        unsigned value = 0;
        const char* first = text.data() + i + 1;
        // The end is clamped to the text, so a short escape never reads past it. The test below
        // then wants exactly two digits, both consumed: \x41 gives 'A', while \x4 at the end and
        // \x4g are refused.
        const char* last = text.data() + std::min(text.size(), i + 3);
        const auto [end, ec] = std::from_chars(first, last, value, 16);
        if (ec != std::errc() || end != last || last - first != 2) {
          error = "\\x needs two hexadecimal digits";
          return false;
        }
        if (value == 0) {
          error = "a text cannot hold a zero byte";
          return false;
        }
        out.push_back(static_cast<char>(value));
        // Skips the two digits; the loop's own ++i then steps past the second one.
        i += 2;
        break;
      }
      default:
        error = std::string("unknown escape \\") + text[i];
        return false;
    }
  }
  if (i >= text.size()) {
    error = "the text has no closing quote";
    return false;
  }
  if (!Trim(text.substr(i + 1)).empty()) {
    error = "unexpected characters after the closing quote";
    return false;
  }
  return true;
}

// The two installer questions are format texts with one integer: allow
// nothing else, so a text can never make the engine read a missing argument.
bool CheckIntegerFormat(std::string_view text, std::string& error) {
  // A text with no conversion at all passes. The letter must follow the percent sign directly, so
  // "%5d", "%s" and a percent sign at the very end are refused, while "100%% of %d" is accepted
  // and counts one conversion.
  int conversions = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    if (i + 1 < text.size() && (text[i + 1] == 'd' || text[i + 1] == 'i' || text[i + 1] == 'u')) {
      ++i;
      ++conversions;
      continue;
    }
    error = "only one %d (and %% for a percent sign) may appear in this text";
    return false;
  }
  if (conversions > 1) {
    error = "this text takes one integer: use %d at most once";
    return false;
  }
  return true;
}

// A tag or plug-in file is a path relative to the working folder; it must
// not leave it.
bool CheckRelativePath(std::string_view path, std::string& error) {
  // The error text is only the end of a sentence; Plugin and Item put the subject in front of it.
  // An empty path passes, which Item needs because an empty tag stands for the root.
  if (!path.empty() && (path.front() == '\\' || path.front() == '/')) {
    error = "must be a relative path";
    return false;
  }
  if (path.find(':') != std::string_view::npos) {
    error = "must not name a drive or contain ':'";
    return false;
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    // Only a whole component counts, so "a/../b" is refused and "a..b" is not.
    if (path.substr(start, end - start) == "..") {
      error = "must not contain \"..\"";
      return false;
    }
    start = end + 1;
  }
  return true;
}

// A path ending in a separator gives an empty result, which FillItem then refuses as naming no
// file.
std::string_view LastComponent(std::string_view path) {
  const std::size_t at = path.find_last_of("\\/");
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

// The stored colour has red in its lowest byte, so 0x0000FF is written "#FF0000". The top byte is
// not shown; FormatColour calls this only when it is zero.
std::string HexColour(std::uint32_t colour) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return buffer;
}

std::optional<std::uint32_t> ParseColour(std::string_view text) {
  if (Lower(text) == "none") return kNoKeyColour;
  if (!text.empty() && text.front() == '#') {
    text.remove_prefix(1);
    std::uint32_t rgb = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
    // Exactly six digits are required after the #; the short three-digit form is refused.
    if (text.size() != 6 || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Swaps red and blue into the stored order: "#102030" is read as 0x102030 and stored as
    // 0x302010. HexColour does the reverse.
    return (rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  }
  // A plain number is the stored value itself, with no swap, so 255 is red. This is the form
  // FormatColour falls back to when the top byte is in use.
  const auto value = ParseInteger(text);
  if (!value || *value < 0 || *value > 0xFFFFFFFFLL) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

// The position in these arrays is the stored value: the index for a pitch, the bit number for a
// style. Reordering or inserting a name would change what existing descriptions mean.
constexpr std::array<std::string_view, 3> kPitchNames = {"default", "variable", "fixed"};
constexpr std::array<std::string_view, 4> kStyleNames = {"bold", "italic", "underline", "strikeout"};

std::optional<std::int64_t> ParsePitch(std::string_view text) {
  const std::string word = Lower(text);
  for (std::size_t i = 0; i < kPitchNames.size(); ++i) {
    if (word == kPitchNames[i]) return static_cast<std::int64_t>(i);
  }
  return ParseInteger(text);
}

std::optional<std::int64_t> ParseStyle(std::string_view text) {
  // A number is taken as the whole style byte. Otherwise each word sets its bit, so "bold,
  // underline" gives 1 + 4 = 5. Empty pieces between separators are skipped, and one unknown word
  // refuses the whole value.
  if (auto number = ParseInteger(text)) return number;
  const std::string words = Lower(text);
  if (words == "none" || words == "regular") return 0;
  std::int64_t style = 0;
  std::size_t start = 0;
  while (start < words.size()) {
    std::size_t end = words.find_first_of(" ,+", start);
    if (end == std::string::npos) end = words.size();
    const std::string_view word = std::string_view(words).substr(start, end - start);
    if (!word.empty()) {
      const auto found = std::find(kStyleNames.begin(), kStyleNames.end(), word);
      if (found == kStyleNames.end()) return std::nullopt;
      style |= std::int64_t{1} << (found - kStyleNames.begin());
    }
    start = end + 1;
  }
  return style;
}

std::string StyleText(std::uint8_t style) {
  std::string text;
  for (std::size_t i = 0; i < kStyleNames.size(); ++i) {
    if ((style >> i) & 1) {
      if (!text.empty()) text += ' ';
      text += kStyleNames[i];
    }
  }
  // A bit without a name cannot be written as a word, so the whole byte is written as a number: 5
  // gives "bold underline", but 17 gives "17". ParseStyle reads both forms back.
  if (style >> kStyleNames.size()) return std::to_string(style);
  return text.empty() ? "none" : text;
}

// The offsets count from the start of the font block, and FontValue and FieldLines add the field's
// own offset. The offset also serves as the part's identity: pitch and style share the type Byte
// and are told apart by it alone.
constexpr FontPart kFontParts[] = {
    {"colour", settings::font::kColour, FieldType::Colour},
    {"height", settings::font::kHeight, FieldType::Int32},
    {"face", settings::font::kFaceName, FieldType::Text},
    {"pitch", settings::font::kPitch, FieldType::Byte},
    {"points", settings::font::kPoints, FieldType::Int32},
    {"style", settings::font::kStyle, FieldType::Byte},
};

const FontPart* FindFontPart(std::string_view name) {
  for (const FontPart& part : kFontParts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

// The count row that travels with an int32 list, if the list has one.
const Field* CountFieldOf(const Field& list) {
  if (list.type != FieldType::Int32List) return nullptr;
  return settings::FindField(std::string(list.name) + "_count");
}

// Parses one text into one Description. Ordinary values go into the record as their lines are
// read, while plug-ins and raw bytes are collected and written in Finish. Errors are gathered and
// parsing goes on, so one run can report several. The object holds references only; the
// description and the error list must outlive it.
class Parser {
 public:
  Parser(Description& out, std::vector<DescriptionError>& errors) : out_(out), errors_(errors) {}

  void Run(std::string_view text) {
    if (text.size() > kMaxDescriptionSize) {
      Error(0, "the description is larger than " + std::to_string(kMaxDescriptionSize) + " bytes");
      return;
    }
    // A byte order mark would otherwise become part of the first line and spoil its name or its #
    // sign.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 0;
    // Reading stops once the list holds kMaxErrors entries, and entries the caller already had in
    // the list count too. The checks in Finish are then skipped, as the text was not read to its
    // end.
    while (!text.empty() && errors_.size() < kMaxErrors) {
      const std::size_t end = text.find('\n');
      const std::string_view line = text.substr(0, end);
      // The last line may lack a line feed; the rest of the text is then consumed, which ends the
      // loop.
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      line_ = ++number;
      Line(line);
    }
    if (errors_.size() < kMaxErrors) Finish();
  }

 private:
  void Error(int line, std::string message) {
    if (errors_.size() < kMaxErrors) errors_.push_back({line, std::move(message)});
  }
  void Error(std::string message) { Error(line_, std::move(message)); }

  void Line(std::string_view line) {
    if (line.find('\0') != std::string_view::npos) return Error("the line contains a zero byte");
    line = Trim(line);
    // Only a # that starts the line makes a comment. Later in the line it belongs to the value,
    // which is what lets "key_colour = #102030" work.
    if (line.empty() || line.front() == '#') return;
    // The first = divides the line, so a value may contain further ones.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Error("expected name = value");
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (name.empty()) return Error("a name is missing before '='");
    if (name == "movie") return Movie(value);
    if (name == "item") return Item(value);
    if (name == "icon") return Icon(value);
    if (name == "player") return Player(value);
    if (name == "player_library") return PlayerLibrary(value);
    if (name.starts_with("version.")) return Version(name, value);

    const std::size_t dot = name.find('.');
    const std::string_view fieldName = name.substr(0, dot);
    const std::string_view partName = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    const Field* field = settings::FindField(fieldName);
    if (field == nullptr) return Error("unknown field \"" + std::string(fieldName) + "\"");
    // Raw comes before the type checks below because it is allowed for every kind of field,
    // reserved rows included.
    if (partName == "raw") return Raw(*field, value);
    // Catches an ordinary line after a raw one; Raw catches the opposite order. Without both, the
    // raw bytes would silently replace the other value in Finish.
    if (rawLines_.contains(field->offset)) {
      return Error(std::string(fieldName) + " is already set raw on line " + std::to_string(rawLines_[field->offset]));
    }
    if (dot != std::string_view::npos && field->type != FieldType::FontBlock) {
      return Error(std::string(fieldName) + " is not a font and has no part \"" + std::string(partName) + "\"");
    }
    // Handled before Once because plugin_list may be repeated, each line adding an entry.
    if (field->type == FieldType::Bytes) return Plugin(*field, value);
    // The full name is recorded, part included, so two different parts of one font do not clash.
    if (!Once(name)) return;
    if (field->type == FieldType::FontBlock) return FontValue(*field, partName, value);
    Value(*field, value);
  }

  // A field (or font part) may be named once.
  bool Once(std::string_view name) {
    // emplace leaves an existing entry alone, so the message names the first line. The name is
    // recorded before its value is checked, so a field whose first value was refused still cannot
    // be given again.
    const auto [it, inserted] = seen_.emplace(std::string(name), line_);
    if (!inserted) {
      Error(std::string(name) + " is already set on line " + std::to_string(it->second));
      return false;
    }
    return true;
  }

  // Both bounds are inclusive. An empty result means the error has already been reported, so
  // callers just leave the field as it was.
  std::optional<std::int64_t> Integer(std::string_view name, std::string_view value, std::int64_t low,
                                      std::int64_t high) {
    const auto number = ParseInteger(value);
    if (!number) {
      Error(std::string(name) + ": \"" + std::string(value) + "\" is not a number");
      return std::nullopt;
    }
    if (*number < low || *number > high) {
      Error(std::string(name) + ": " + std::to_string(*number) + " is outside " + std::to_string(low) + " to " +
            std::to_string(high));
      return std::nullopt;
    }
    return number;
  }

  std::optional<std::int32_t> Int32(std::string_view name, std::string_view value) {
    // Hexadecimal up to 0xFFFFFFFF gives the same 32 bits as its negative decimal.
    const bool hex = value.find("0x") != std::string_view::npos || value.find("0X") != std::string_view::npos;
    // 0xFFFFFFFF is read as 4294967295 and the casts below make it -1. The same number in decimal
    // is refused, because there the limit is INT32_MAX.
    const auto number = Integer(name, value, INT32_MIN, hex ? 0xFFFFFFFFLL : INT32_MAX);
    if (!number) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*number));
  }

  bool Text(std::string_view name, std::string_view value, std::uint32_t size, std::string& text) {
    std::string error;
    if (!ParseText(value, text, error)) {
      Error(std::string(name) + ": " + error);
      return false;
    }
    // One byte stays zero, so every reader finds the end inside the field.
    if (text.size() > size - 1) {
      Error(std::string(name) + ": the text is " + std::to_string(text.size()) + " bytes long; the field holds at most " +
            std::to_string(size - 1));
      return false;
    }
    return true;
  }

  void Value(const Field& field, std::string_view value) {
    SettingsRecord& record = out_.record;
    const std::string name(field.name);
    // An empty value has a meaning only for a text, which becomes empty, and for a list, which
    // loses all its elements.
    if (value.empty() && field.type != FieldType::Text && field.type != FieldType::Int32List &&
        field.type != FieldType::ByteList) {
      return Error(name + ": a value is missing");
    }
    switch (field.type) {
      case FieldType::Flag:
      case FieldType::Byte:
        if (auto number = Integer(name, value, 0, 255)) record.SetByte(field.offset, static_cast<std::uint8_t>(*number));
        return;
      case FieldType::Policy: {
        const std::string word = Lower(value);
        // Off and on need no case of their own: ParseInteger already turns them into 0 and 1.
        // FormatValue writes the same three words back.
        if (word == "user") return record.SetInt32(field.offset, 2);
        if (auto number = Int32(name, value)) record.SetInt32(field.offset, *number);
        return;
      }
      case FieldType::Int32:
        // The count is written together with its list, so setting it separately could make the two
        // disagree. The 6 cuts "_count" off the name for the message.
        if (IsListCount(field)) {
          return Error(name + " is set by the list " + name.substr(0, name.size() - 6));
        }
        [[fallthrough]];
      case FieldType::Switch:
        if (auto number = Int32(name, value)) record.SetInt32(field.offset, *number);
        return;
      case FieldType::Colour:
        if (auto colour = ParseColour(value)) return record.SetColour(field.offset, *colour);
        return Error(name + ": \"" + std::string(value) + "\" is not a colour (#RRGGBB or none)");
      case FieldType::Text: {
        std::string text;
        if (!Text(name, value, field.size, text)) return;
        if (field.name == "installer_question" || field.name == "install_page_question") {
          std::string error;
          if (!CheckIntegerFormat(text, error)) return Error(name + ": " + error);
        }
        return record.SetText(field.offset, text);
      }
      case FieldType::Int32List:
      case FieldType::ByteList: {
        const bool bytes = field.type == FieldType::ByteList;
        const std::size_t capacity = bytes ? field.size : field.size / 4;
        std::vector<std::int32_t> values;
        // Split would return one empty part for an empty value, which would then fail as a number.
        // An empty element inside a list, as in "1,,2", does fail that way.
        if (!value.empty()) {
          for (std::string_view element : Split(value, ',', SIZE_MAX)) {
            auto number = bytes ? Integer(name, element, 0, 255) : std::optional<std::int64_t>(Int32(name, element));
            // Nothing has been written yet, so a bad element leaves the whole list at its former
            // values.
            if (!number) return;
            values.push_back(static_cast<std::int32_t>(*number));
          }
        }
        if (values.size() > capacity) {
          return Error(name + ": " + std::to_string(values.size()) + " values given; the list holds at most " +
                       std::to_string(capacity));
        }
        // Runs over the full capacity and not just the given values, so that default elements
        // beyond a shorter list are cleared. If the default is 38, 40, 37, 39 and the line gives
        // 13, the result is 13 followed by zeros.
        for (std::size_t i = 0; i < capacity; ++i) {
          const std::int32_t element = i < values.size() ? values[i] : 0;
          if (bytes) {
            record.SetByte(field.offset + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(element));
          } else {
            record.SetInt32(field.offset + static_cast<std::uint32_t>(i * 4), element);
          }
        }
        // The count is the number of values written on the line, zeros included: "38, 40, 0"
        // stores 3, although the last element looks the same as unused space.
        if (const Field* count = CountFieldOf(field)) {
          record.SetInt32(count->offset, static_cast<std::int32_t>(values.size()));
        }
        return;
      }
      case FieldType::Reserved:
        return Error(name + " is reserved and cannot be set");
      // Line sends these two types to FontValue and Plugin, so they do not arrive here.
      case FieldType::FontBlock:
      case FieldType::Bytes:
        return;
    }
  }

  void FontValue(const Field& field, std::string_view partName, std::string_view value) {
    const std::string name(field.name);
    const FontPart* part = FindFontPart(partName);
    if (part == nullptr) {
      return Error(name + " is a font: name a part, " + name + ".colour, .height, .face, .pitch, .points or .style");
    }
    const std::string fullName = name + "." + std::string(part->name);
    const std::uint32_t offset = field.offset + part->offset;
    SettingsRecord& record = out_.record;
    // Only the face may be empty; the other parts are numbers or words and need a value.
    if (value.empty() && part->type != FieldType::Text) return Error(fullName + ": a value is missing");
    if (part->type == FieldType::Colour) {
      if (auto colour = ParseColour(value)) return record.SetColour(offset, *colour);
      return Error(fullName + ": \"" + std::string(value) + "\" is not a colour (#RRGGBB)");
    }
    if (part->type == FieldType::Int32) {
      if (auto number = Int32(fullName, value)) record.SetInt32(offset, *number);
      return;
    }
    if (part->type == FieldType::Text) {
      std::string text;
      if (Text(fullName, value, settings::font::kFaceNameSize, text)) {
        record.SetTextOf(offset, settings::font::kFaceNameSize, text);
      }
      return;
    }
    // The remaining parts are both single bytes with different words, so the offset picks the
    // parser. The range test after it matters because a plain number may be used for either, and
    // 256 would otherwise be stored as 0.
    const bool pitch = part->offset == settings::font::kPitch;
    const auto number = pitch ? ParsePitch(value) : ParseStyle(value);
    if (!number || *number < 0 || *number > 255) {
      return Error(fullName + ": \"" + std::string(value) + "\" is not " +
                   (pitch ? "default, variable, fixed or a number" : "a style (bold italic underline strikeout)"));
    }
    record.SetByte(offset, static_cast<std::uint8_t>(*number));
  }

  // name.raw = hexadecimal bytes: the field's bytes exactly, any row (reserved
  // rows and list counts too), the rest of the field zero. It is how a
  // described program keeps values the other forms cannot write.
  void Raw(const Field& field, std::string_view value) {
    const std::string name = std::string(field.name) + ".raw";
    // Refuses raw after any ordinary form of the same field. The prefix test finds font parts such
    // as "name.face", and also an earlier "name.raw", so a repeated raw line is reported here
    // already.
    for (const auto& [seenName, seenLine] : seen_) {
      if (seenName == field.name || seenName.starts_with(std::string(field.name) + ".")) {
        return Error(name + ": " + seenName + " is already set on line " + std::to_string(seenLine));
      }
    }
    // Plug-in lines are not recorded in seen_, so they need a check of their own.
    if (field.type == FieldType::Bytes && pluginLine_ != 0) {
      return Error(name + ": plugin_list is already set on line " + std::to_string(pluginLine_));
    }
    if (!Once(name)) return;
    // An empty value is allowed and means that the whole field is zero. That is also how RawBytes
    // writes such a field, since it leaves trailing zeros out.
    if (value.size() % 2 != 0) return Error(name + ": the bytes must be pairs of hexadecimal digits");
    if (value.size() / 2 > field.size) {
      return Error(name + ": " + std::to_string(value.size() / 2) + " bytes given; the field has " +
                   std::to_string(field.size));
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < value.size(); i += 2) {
      unsigned byte = 0;
      const auto [end, ec] = std::from_chars(value.data() + i, value.data() + i + 2, byte, 16);
      if (ec != std::errc() || end != value.data() + i + 2) {
        return Error(name + ": \"" + std::string(value.substr(i, 2)) + "\" is not a hexadecimal byte");
      }
      bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    // From here on Line refuses the ordinary forms of this field. The bytes themselves wait in
    // raw_ until Finish.
    rawLines_[field.offset] = line_;
    raw_.push_back({&field, std::move(bytes)});
  }

  // plugin_list = name | library file [| parameters]; each line adds a plug-in.
  void Plugin(const Field& field, std::string_view value) {
    // Set before the entry is checked, so that a raw line after a refused plug-in line is still
    // reported as a conflict.
    if (pluginLine_ == 0) pluginLine_ = line_;
    // With at most three parts, any further | stays in the parameters.
    const auto parts = Split(value, '|', 3);
    if (parts.size() < 2) return Error("plugin_list: expected name | library file [| parameters]");
    const std::string_view pluginName = parts[0];
    const std::string_view file = parts[1];
    const std::string_view parameters = parts.size() > 2 ? parts[2] : std::string_view();
    auto hasSeparator = [](std::string_view text) { return text.find_first_of("\n\v") != std::string_view::npos; };
    // The stored list uses a vertical tab to end the name and a line feed to end the entry, so
    // either one inside the text would shift the borders.
    if (hasSeparator(pluginName) || hasSeparator(parameters)) {
      return Error("plugin_list: names and parameters cannot hold line feeds or vertical tabs");
    }
    if (file.empty()) return Error("plugin_list: the library file is missing");
    // The first blank after the file name starts the parameters in the stored entry, so a blank in
    // the name would cut it short.
    if (file.find_first_of(" \t\n\v") != std::string_view::npos) {
      return Error("plugin_list: the library file name cannot contain blanks");
    }
    std::string error;
    if (!CheckRelativePath(file, error)) return Error("plugin_list: the library file " + error);
    // "clock | clock.dll | 24h" becomes "clock\vclock.dll 24h\n", 20 bytes. The blank is written
    // even when there are no parameters.
    std::string entry;
    entry.append(pluginName).push_back('\v');
    entry.append(file).push_back(' ');
    entry.append(parameters).push_back('\n');
    if (plugins_.size() + entry.size() > field.size) {
      return Error("plugin_list: the plug-in list is full (" + std::to_string(field.size) + " bytes)");
    }
    plugins_.insert(plugins_.end(), entry.begin(), entry.end());
    pluginField_ = &field;
  }

  void Player(std::string_view value) {
    if (!Once("player")) return;
    // The order is stored in normalised form, not as typed. An empty result means that the value
    // is none of the known orders.
    const auto order = player::NormalisedPlayerOrder(value);
    if (!order) {
      return Error("player: \"" + std::string(value) +
                   "\" is not system, built-in, \"system, then built-in\" or \"built-in, then system\"");
    }
    out_.playerOrder = *order;
    out_.playerLine = line_;
  }

  void PlayerLibrary(std::string_view value) {
    if (!Once("player_library")) return;
    if (value.empty()) return Error("player_library: the library file is missing");
    out_.playerLibrary.assign(value);
    out_.playerLibraryLine = line_;
  }

  void Icon(std::string_view value) {
    if (!Once("icon")) return;
    if (value.empty()) return Error("icon: the icon file is missing");
    out_.iconPath.assign(value);
    out_.iconLine = line_;
  }

  void Version(std::string_view name, std::string_view value) {
    // Drops the eight characters of "version.", which Line has already checked.
    const std::string_view part = name.substr(8);
    const auto keys = VersionKeys();
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const VersionKey& k) { return k.name == part; });
    if (found == keys.end()) {
      std::string known;
      for (const VersionKey& k : keys) known += (known.empty() ? "version." : ", version.") + std::string(k.name);
      return Error("unknown version detail \"" + std::string(name) + "\"; known are " + known);
    }
    if (!Once(name)) return;
    std::string text;
    std::string error;
    if (!ParseText(value, text, error)) return Error(std::string(name) + ": " + error);
    constexpr std::size_t kMaxVersionText = 1024;
    if (text.size() > kMaxVersionText) {
      return Error(std::string(name) + ": at most " + std::to_string(kMaxVersionText) + " bytes");
    }
    const bool file = part == "file_version";
    if (file || part == "product_version") {
      std::uint16_t numbers[4];
      if (!pe::ParseVersionNumber(text, numbers)) {
        return Error(std::string(name) + ": \"" + text + "\" is not a version number (1 to 4 numbers of 0 to 65535, " +
                     "such as 1.2.3.4)");
      }
      std::copy(std::begin(numbers), std::end(numbers), file ? out_.version.fileVersion : out_.version.productVersion);
      if (file && !seen_.contains("version.product_version")) {
        std::copy(std::begin(numbers), std::end(numbers), out_.version.productVersion);
      }
    }
    // The string keeps the text as typed, even for version numbers, whose parsed form is stored
    // separately above. It is filed under the resource key, such as "ProductName", not under the
    // description's own name.
    out_.version.strings.emplace_back(std::string(found->key), text);
    // Remembers the first accepted version line, not the latest.
    if (!out_.hasVersion) out_.versionLine = line_;
    out_.hasVersion = true;
  }

  void Movie(std::string_view value) {
    if (!Once("movie")) return;
    if (value.empty()) return Error("movie: the movie file is missing");
    PackItem item;
    // The whole value is the path; unlike an item line it is not split at |. The tag is fixed and
    // there is no folder.
    if (!FillItem(kMovieTag, value, {}, item)) return;
    out_.hasMovie = true;
    out_.movie = std::move(item);
  }

  // item = tag | file [| folder]
  void Item(std::string_view value) {
    const auto parts = Split(value, '|', 3);
    // The tag may be empty, but the file may not.
    if (parts.size() < 2 || parts[1].empty()) return Error("item: expected tag | file [| folder]");
    const std::string_view tag = parts[0];
    // These two tags are kept from item lines so that an item cannot stand beside the packer's own
    // entry under the same tag.
    if (tag == kSettingsTag || tag == kMovieTag) {
      return Error("item: the tag \"" + std::string(tag) + "\" is the packer's own; use movie = for the movie");
    }
    if (tag == items::kTagBuiltInPlayer) {
      return Error("item: the tag \"" + std::string(tag) + "\" is the packer's own; use player = for the built-in player");
    }
    // Satellite tags ("QUORV.SATELLITE:TOOL.EXE") name a tool, not a folder;
    // every other tag becomes a folder inside the working folder.
    std::string error;
    if (!tag.starts_with("QUORV.") && !CheckRelativePath(tag, error)) {
      return Error("item: the tag \"" + std::string(tag) + "\" " + error);
    }
    PackItem item;
    if (!FillItem(tag, parts[1], parts.size() > 2 ? parts[2] : std::string_view(), item)) return;
    out_.items.push_back(std::move(item));
  }

  // Fills the item for both Movie and Item. On failure it has reported the error and may leave the
  // item partly filled, so the callers drop it.
  bool FillItem(std::string_view tag, std::string_view path, std::string_view folder, PackItem& item) {
    item.line = line_;
    item.tag.assign(tag);
    item.sourcePath.assign(path);
    // Only the last component is stored as the name: "data/one.txt" is read from that path but
    // packed as "one.txt".
    item.fileName.assign(LastComponent(path));
    item.directory.assign(folder);
    // Brings the folder to one form, with backslashes and a closing one: "a/b" becomes "a\b\". An
    // empty folder stays empty, and one ending in a colon gets nothing added.
    std::replace(item.directory.begin(), item.directory.end(), '/', '\\');
    if (!item.directory.empty() && item.directory.back() != '\\' && item.directory.back() != ':') {
      item.directory.push_back('\\');
    }
    if (item.fileName.empty() || item.fileName == "." || item.fileName == "..") {
      Error("\"" + item.sourcePath + "\" does not name a file");
      return false;
    }
    constexpr std::size_t kMaxHeaderText = 255;
    // Measured after the closing backslash was added, so a folder typed with 255 characters and no
    // separator at its end is already too long.
    if (item.fileName.size() > kMaxHeaderText || item.tag.size() > kMaxHeaderText ||
        item.directory.size() > kMaxHeaderText) {
      Error("the file name, tag and folder of an item are each at most 255 characters");
      return false;
    }
    return true;
  }

  // Holds the checks that need the whole text, because lines may come in any order: player may
  // follow player_library, and password_number may follow password_required.
  void Finish() {
    if (!out_.hasMovie) Error(0, "the description names no movie (movie = file.swf)");
    if (!out_.playerLibrary.empty() && !player::OrderUsesBuiltIn(out_.playerOrder)) {
      Error(out_.playerLibraryLine, "player_library needs player = built-in (or an order with built-in)");
    }
    // A required password without its number would lock everyone out.
    const auto required = seen_.find("password_required");
    // The value is read from the record, so "password_required = false" asks for no number.
    if (required != seen_.end() && out_.record.Switch(settings::FindField("password_required")->offset) &&
        seen_.find("password_number") == seen_.end()) {
      Error(required->second, "password_required needs password_number (see pack password <text>)");
    }
    // The field pointer is set only by an accepted plug-in line; without one the record keeps its
    // default list.
    if (pluginField_ != nullptr) {
      out_.record.SetBytes(pluginField_->offset, pluginField_->size, plugins_);
    }
    // Last, so a raw list count stays what it says whatever its list wrote.
    for (const auto& [field, bytes] : raw_) out_.record.SetBytes(field->offset, field->size, bytes);
  }

  Description& out_;
  std::vector<DescriptionError>& errors_;
  // Name to line of first use, for fields, font parts, raw forms and the special names such as
  // "movie". std::less<> permits lookups with a literal or a view without building a string.
  std::map<std::string, int, std::less<>> seen_;
  std::vector<std::uint8_t> plugins_;
  const Field* pluginField_ = nullptr;
  // Zero means that no plug-in line was met, which works because lines are counted from 1.
  int pluginLine_ = 0;
  std::map<std::uint32_t, int> rawLines_;  // field offset -> line
  std::vector<std::pair<const Field*, std::vector<std::uint8_t>>> raw_;
  int line_ = 0;
};

// What a new packed program has when its description names nothing: it
// plays and loops, centred on the first monitor, with the engine's menu
// items captioned and the Setup dialog readable.
constexpr std::string_view kDefaults = R"(
start_playing = true
loop = true
key_colour = none
start_quality = 3, 3
policy_desktop_icon = user
policy_tray_icon = user
policy_sound = user
policy_background_audio = user
policy_mouse_interaction = user
policy_keyboard_interaction = user
policy_display_right = user
policy_always_on_top = user
windows_startup_allowed = 1
show_close_item = 1
show_minimize_item = 1
show_maximize_item = 0
show_setup_item = 1
show_always_on_top_item = 1
show_sound_item = 1
show_midi_item = 0
show_windows_startup_item = 0
caption_close_item = Close
caption_setup_item = Setup...
caption_minimize_item = Minimize
caption_restore_item = Restore
caption_maximize_item = Maximize
caption_always_on_top_item = Always on top
caption_sound_item = Sound
caption_midi_item = Background music
caption_windows_startup_item = Run on Windows startup
default_mouse_interaction = 1
default_keyboard_interaction = 1
monitor_number = 1
horizontal_placement = 2
vertical_placement = 2
setup_caption = Setup
setup_header = Choose how this program behaves.
setup_label_mouse = Mouse reaches the movie
setup_label_display_right = Player's right-click menu
setup_label_midi_mute = Mute background music
setup_label_tray = Sit in the system tray
setup_label_keyboard = Keyboard reaches the movie
setup_label_sound_mute = Mute sound
setup_label_desktop_icon = Icon on the desktop
setup_label_always_on_top = Always on top
setup_label_windows_startup = Run on Windows startup
setup_separator_colour = #A0A0A0
setup_background_colour = #F0F0F0
setup_width = 360
setup_height = 260
password_caption = Enter password
password_prompt = Password:
wrong_password_message = Wrong password.
wait_window_message = Please wait...
installer_question = "This program needs the Flash player, version %d or later. Install the player that comes with it now?"
install_page_question = "This program needs the Flash player, version %d or later. Open the installation page now?"
joystick1_direction_keys = 38, 40, 37, 39
)";

// Runs the parser directly on a fresh Description. It must not go through ParseDescription, which
// starts from DefaultRecord and would so re-enter the initialisation that is calling this
// function.
SettingsRecord BuildDefaults() {
  Description description;
  std::vector<DescriptionError> errors;
  Parser(description, errors).Run(kDefaults);
  // The built-in defaults name no movie; any other error is caught by the tests.
  SettingsRecord record = description.record;
  const settings::Font labelFont{0, -11, "MS Sans Serif", 0, 8, 0};
  // The fonts are set in code, after the text was parsed. Every font field gets the label font;
  // the Setup header also gets style 1, which is the bit for bold.
  for (const Field& field : settings::Layout()) {
    if (field.type != FieldType::FontBlock) continue;
    settings::Font font = labelFont;
    if (field.name == "font_setup_header") font.style = 1;
    record.SetFont(field.offset, font);
  }
  return record;
}

// For display: trailing zeros are left out and an empty list shows as "-". It does not consult the
// list's count row, so a counted zero at the end is not shown here.
std::string FormatInt32List(const SettingsRecord& record, const Field& field) {
  const bool bytes = field.type == FieldType::ByteList;
  const std::size_t capacity = bytes ? field.size : field.size / 4;
  std::size_t used = capacity;
  auto element = [&](std::size_t i) -> std::int64_t {
    return bytes ? record.ListByte(field.offset, i) : record.ListInt32(field.offset, i);
  };
  while (used > 0 && element(used - 1) == 0) --used;
  if (used == 0) return "-";
  std::string text;
  for (std::size_t i = 0; i < used; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(element(i));
  }
  return text;
}

std::string FormatColour(std::uint32_t colour) {
  if (colour == kNoKeyColour) return "none";
  // #RRGGBB has no room for a top byte, so such a colour is written in decimal, as 16777216 for
  // 0x01000000. ParseColour reads it back unchanged.
  if ((colour >> 24) == 0) return HexColour(colour);
  return std::to_string(colour);
}

// Single values come out in a form the parser accepts. The "-" and "(set)" of the other types only
// inform a reader, so a description must not be written from them.
std::string FormatValue(const SettingsRecord& record, const Field& field) {
  switch (field.type) {
    case FieldType::Flag: {
      const std::uint8_t value = record.Byte(field.offset);
      return value == 0 ? "false" : value == 1 ? "true" : std::to_string(value);
    }
    case FieldType::Byte: return std::to_string(record.Byte(field.offset));
    case FieldType::Int32:
    case FieldType::Switch: return std::to_string(record.Int32(field.offset));
    case FieldType::Policy: {
      const std::int32_t value = record.Policy(field.offset);
      return value == 0 ? "off" : value == 1 ? "on" : value == 2 ? "user" : std::to_string(value);
    }
    case FieldType::Colour: return FormatColour(record.Colour(field.offset));
    case FieldType::Text: return QuoteText(record.Text(field.offset));
    case FieldType::Int32List:
    case FieldType::ByteList: return FormatInt32List(record, field);
    case FieldType::Bytes: {
      const auto bytes = record.FieldBytes(field.offset);
      return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }) ? "-" : "(set)";
    }
    case FieldType::FontBlock:
    case FieldType::Reserved: return "-";
  }
  return "-";
}

}  // namespace

std::span<const VersionKey> VersionKeys() noexcept {
  // Static, so the returned span stays valid. The order here is also the order of the help lines
  // and of the lines DescribeVersion writes.
  static constexpr VersionKey kKeys[] = {
      {"product_name", "ProductName", "the product's name"},
      {"company", "CompanyName", "the maker's name"},
      {"description", "FileDescription", "what the program is, as the file manager shows it"},
      {"file_version", "FileVersion", "the file's version, one to four numbers of 0 to 65535"},
      {"product_version", "ProductVersion", "the product's version, as file_version; defaults to it"},
      {"copyright", "LegalCopyright", "the copyright notice"},
      {"comments", "Comments", "any further remark"},
  };
  return kKeys;
}

std::vector<DescriptionLine> DescriptionLines() {
  std::string parts;
  for (const FontPart& part : kFontParts) {
    // The address comparison recognises the last part, giving "colour, height, face, pitch, points
    // or style".
    if (!parts.empty()) parts += &part == &kFontParts[std::size(kFontParts) - 1] ? " or " : ", ";
    parts += part.name;
  }
  std::vector<DescriptionLine> lines = {
      {"# comment", "a comment (whole lines only); blank lines are ignored too", "# a comment"},
      {"movie = file.swf", "the movie, required once; stored as the item \"Main Flash Movie\"", "movie = movie.swf"},
      {"<field> = value",
       "a settings field pack fields lists: text, flag, integer, colour, policy, list",
       "caption = Example"},
      {"<font field>.<part> = value", "one part of a font field: " + parts, "font_setup_header.face = Tahoma"},
      {"<field>.raw = hexadecimal bytes",
       "a field's bytes exactly (reserved rows, list counts too); no other form with it",
       "reserved_4515.raw = 01"},
      {"item = tag | file [| folder]",
       "a further file, extracted into the folder its tag names (empty: the root); repeatable",
       "item = data | data/one.txt"},
      {"plugin_list = name | library [| parameters]",
       "a plug-in library the program loads at start, in list order; repeatable",
       "plugin_list = clock | clock.dll | 24h"},
      {"icon = file.ico", "the program's icon (\"MAINICON\"): an .ico file of up to 255 images", "icon = program.ico"},
  };
  for (const VersionKey& key : VersionKeys()) {
    const bool number = key.name.ends_with("_version");
    lines.push_back({"version." + std::string(key.name) + (number ? " = 1.2.3.4" : " = text"),
                     "version details: " + std::string(key.meaning),
                     "version." + std::string(key.name) + (number ? " = 1.4.0.2" : " = Example")});
  }
  lines.push_back({"player = system | built-in | system, then built-in | built-in, then system",
                   "the player: the installed control (the default), ours packed in, or one then the other",
                   "player = built-in, then system"});
  lines.push_back({"player_library = file",
                   "the built-in player's library (default Flash.ocx beside the engine); player names built-in",
                   "player_library = Flash.ocx"});
  return lines;
}

// The suffix alone is not enough: the name without it must be an int32 list. Any other integer
// whose name ends in "_count" stays an ordinary field that can be set.
bool IsListCount(const Field& field) {
  constexpr std::string_view kSuffix = "_count";
  if (!field.name.ends_with(kSuffix)) return false;
  const Field* list = settings::FindField(field.name.substr(0, field.name.size() - kSuffix.size()));
  return list != nullptr && list->type == FieldType::Int32List;
}

std::span<const FontPart> FontParts() noexcept { return kFontParts; }

// The part is chosen by its offset in the block. Style is the default case, so a part added to
// kFontParts needs its own case here or it would print the style.
std::string FontPartText(const settings::Font& font, std::uint32_t partOffset) {
  switch (partOffset) {
    case settings::font::kColour: return FormatColour(font.colour);
    case settings::font::kHeight: return std::to_string(font.height);
    case settings::font::kFaceName: return QuoteText(font.faceName);
    case settings::font::kPitch:
      return font.pitch < kPitchNames.size() ? std::string(kPitchNames[font.pitch]) : std::to_string(font.pitch);
    case settings::font::kPoints: return std::to_string(font.points);
    default: return StyleText(font.style);
  }
}

std::string FieldValueText(const SettingsRecord& record, const Field& field) { return FormatValue(record, field); }

std::string FormatError(const DescriptionError& error) {
  if (error.line == 0) return error.message;
  return "line " + std::to_string(error.line) + ": " + error.message;
}

std::string_view DefaultsText() noexcept { return kDefaults; }

// Built on first use and then shared. The static local makes that happen once even with several
// threads, and the reference stays valid while the program runs.
const SettingsRecord& DefaultRecord() {
  static const SettingsRecord defaults = BuildDefaults();
  return defaults;
}

bool ParseDescription(std::string_view text, Description& out, std::vector<DescriptionError>& errors) {
  // Errors are appended to the caller's list, so success means that this run added none, not that
  // the list is empty.
  const std::size_t before = errors.size();
  // Whatever the caller had in out is discarded, so that nothing from an earlier parse remains.
  out = Description{};
  out.record = DefaultRecord();
  Parser(out, errors).Run(text);
  return errors.size() == before;
}

// Looks at the movie and all items without stopping at the first problem, so one run names every
// bad file. Relative paths are taken from baseDir, not from the current folder.
bool CheckItemFiles(const Description& description, const std::filesystem::path& baseDir,
                    std::vector<DescriptionError>& errors) {
  const std::size_t before = errors.size();
  auto check = [&](const PackItem& item) {
    const std::filesystem::path path = std::filesystem::path(item.sourcePath).is_absolute()
                                           ? std::filesystem::path(item.sourcePath)
                                           : baseDir / item.sourcePath;
    std::error_code ec;
    // The error_code forms do not throw, so a path that cannot be examined becomes an entry in the
    // list. The second query only chooses the wording, telling a folder from a missing path.
    if (!std::filesystem::is_regular_file(path, ec)) {
      const bool exists = std::filesystem::exists(path, ec);
      errors.push_back({item.line, (exists ? "not a file: \"" : "no such file: \"") + path.string() + "\""});
      return;
    }
    // Opening the file finds one that exists but may not be read.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) errors.push_back({item.line, "cannot read \"" + path.string() + "\""});
  };
  if (description.hasMovie) check(description.movie);
  for (const PackItem& item : description.items) check(item);
  return errors.size() == before;
}

std::vector<FieldLine> FieldLines() {
  const SettingsRecord& defaults = DefaultRecord();
  std::vector<FieldLine> lines;
  for (const Field& field : settings::Layout()) {
    if (field.type != FieldType::FontBlock) {
      lines.push_back({std::string(field.name), field.offset, field.size, std::string(settings::TypeName(field.type)),
                       FormatValue(defaults, field)});
      continue;
    }
    const settings::Font font = defaults.FontAt(field.offset);
    for (const FontPart& part : kFontParts) {
      // The table of parts holds no sizes, so they follow from the type: the face has its fixed
      // length, a byte is 1, and colours and integers are 4.
      const std::uint32_t size = part.type == FieldType::Text ? settings::font::kFaceNameSize
                                 : part.type == FieldType::Byte ? 1
                                                                : 4;
      lines.push_back({std::string(field.name) + "." + std::string(part.name), field.offset + part.offset, size,
                       std::string(settings::TypeName(part.type)), FontPartText(font, part.offset)});
    }
  }
  return lines;
}

// Writes text so that ParseText gives it back. The quotes are added even for plain text, since
// they protect blanks at the ends from being trimmed.
std::string QuoteText(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // As a signed char, a byte above 0x7F would be negative and pass the test for control
    // characters below. Unsigned, it is copied as it is, so UTF-8 text stays readable.
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default:
        if (code < 0x20 || code == 0x7F) {
          char buffer[8];
          // Two digits in each case, as ParseText demands: byte 7 becomes \x07.
          std::snprintf(buffer, sizeof buffer, "\\x%02X", code);
          quoted += buffer;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

}  // namespace vorlane::pack
