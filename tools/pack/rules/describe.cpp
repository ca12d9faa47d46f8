// Writing a record back as description lines. Each field is first written
// in its readable form; the lines are then parsed again and every field
// whose bytes come back different is written raw instead, so the result is
// exact by construction rather than by the formatter being perfect.

#include "pack/rules/describe.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace vorlane::pack {
namespace {

using settings::Field;
using settings::FieldType;
using settings::SettingsRecord;

bool SameBytes(const SettingsRecord& a, const SettingsRecord& b, const Field& field) {
  const auto x = a.Bytes().subspan(field.offset, field.size);
  const auto y = b.Bytes().subspan(field.offset, field.size);
  return std::equal(x.begin(), x.end(), y.begin());
}

// A list as long as its count says (when the count is sensible) or up to
// its last non-zero element, so the parser writes the same count back.
std::string List(const SettingsRecord& record, const Field& field) {
  const bool bytes = field.type == FieldType::ByteList;
  const std::size_t capacity = bytes ? field.size : field.size / 4;
  auto element = [&](std::size_t i) -> std::int64_t {
    return bytes ? record.ListByte(field.offset, i) : record.ListInt32(field.offset, i);
  };
  std::size_t used = capacity;
  while (used > 0 && element(used - 1) == 0) --used;
  if (!bytes) {
    const std::string countName = std::string(field.name) + "_count";
    if (const Field* count = settings::FindField(countName)) {
      const std::int32_t declared = record.Int32(count->offset);
      if (declared >= 0 && static_cast<std::size_t>(declared) <= capacity) used = std::max<std::size_t>(used, declared);
    }
  }
  std::string text;
  for (std::size_t i = 0; i < used; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(element(i));
  }
  return text;
}

void FontLines(const SettingsRecord& record, const Field& field, std::vector<std::string>& lines) {
  const settings::Font font = record.FontAt(field.offset);
  const settings::Font base = DefaultRecord().FontAt(field.offset);
  for (const FontPart& part : FontParts()) {
    const std::string text = FontPartText(font, part.offset);
    if (text != FontPartText(base, part.offset)) {
      lines.push_back(std::string(field.name) + "." + std::string(part.name) + " = " + text);
    }
  }
}

// The plug-in list as the parser writes it: "name\vfile parameters\n" per
// entry, then zeros. Anything else is left to the raw form.
void PluginLines(const SettingsRecord& record, const Field& field, std::vector<std::string>& lines) {
  const auto bytes = record.FieldBytes(field.offset);
  std::string text(bytes.begin(), bytes.end());
  text.resize(text.find_last_not_of('\0') == std::string::npos ? 0 : text.find_last_not_of('\0') + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(start, end - start);
    const std::size_t tab = entry.find('\v');
    const std::string name = entry.substr(0, tab == std::string::npos ? 0 : tab);
    const std::string rest = tab == std::string::npos ? entry : entry.substr(tab + 1);
    const std::size_t blank = rest.find(' ');
    const std::string file = rest.substr(0, blank);
    const std::string parameters = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
    lines.push_back("plugin_list = " + name + " | " + file + (parameters.empty() ? "" : " | " + parameters));
    start = end + 1;
  }
}

void ReadableLines(const SettingsRecord& record, const Field& field, std::vector<std::string>& lines) {
  const std::string name(field.name);
  switch (field.type) {
    case FieldType::Flag:
    case FieldType::Byte:
    case FieldType::Int32:
    case FieldType::Switch:
    case FieldType::Policy:
    case FieldType::Colour:
    case FieldType::Text: lines.push_back(name + " = " + FieldValueText(record, field)); return;
    case FieldType::Int32List:
    case FieldType::ByteList: lines.push_back(name + " = " + List(record, field)); return;
    case FieldType::FontBlock: FontLines(record, field, lines); return;
    case FieldType::Bytes: PluginLines(record, field, lines); return;
    case FieldType::Reserved: return;  // only raw
  }
}

std::string RawLine(const SettingsRecord& record, const Field& field) {
  return std::string(field.name) + ".raw = " + RawBytes(record.Bytes().subspan(field.offset, field.size));
}

}  // namespace

std::string RawBytes(std::span<const std::uint8_t> bytes) {
  std::size_t used = bytes.size();
  while (used > 0 && bytes[used - 1] == 0) --used;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(used * 2);
  for (std::size_t i = 0; i < used; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

std::vector<std::string> DescribeRecord(const SettingsRecord& record) {
  const SettingsRecord& defaults = DefaultRecord();
  const auto layout = settings::Layout();
  std::set<std::uint32_t> raw;  // offsets of fields written raw

  // The password check of the parser wants the number beside the switch.
  const Field* required = settings::FindField("password_required");
  const Field* number = settings::FindField("password_number");
  const bool keepNumber = record.Switch(required->offset);

  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> lines;
    std::vector<const Field*> owner;  // the field each line belongs to
    for (const Field& field : layout) {
      const bool differs = !SameBytes(record, defaults, field) || (keepNumber && &field == number);
      // A field equal to its default still needs a line when another line
      // (a list setting its count) would change it.
      if (!differs && !raw.contains(field.offset)) continue;
      const std::size_t before = lines.size();
      if (raw.contains(field.offset) || field.type == FieldType::Reserved) {
        lines.push_back(RawLine(record, field));
      } else if (!IsListCount(field)) {
        ReadableLines(record, field, lines);
      }
      owner.insert(owner.end(), lines.size() - before, &field);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    text += "movie = m.swf\n";
    Description parsed;
    std::vector<DescriptionError> errors;
    (void)ParseDescription(text, parsed, errors);
    bool changed = false;
    for (const DescriptionError& error : errors) {
      if (error.line >= 1 && static_cast<std::size_t>(error.line) <= owner.size()) {
        changed |= raw.insert(owner[error.line - 1]->offset).second;
      }
    }
    if (errors.empty()) {
      for (const Field& field : layout) {
        if (!SameBytes(parsed.record, record, field)) changed |= raw.insert(field.offset).second;
      }
    }
    if (!changed && errors.empty()) return lines;
  }
  // Every field raw is exact whatever the readable forms do.
  std::vector<std::string> lines;
  for (const Field& field : layout) {
    if (!SameBytes(record, defaults, field)) lines.push_back(RawLine(record, field));
  }
  return lines;
}

std::string DescriptionPath(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

std::vector<std::string> DescribeVersion(const pe::VersionDetails& details) {
  std::vector<std::string> lines;
  for (const VersionKey& key : VersionKeys()) {
    for (const auto& [name, value] : details.strings) {
      if (name == key.key) {
        lines.push_back("version." + std::string(key.name) + " = " + QuoteText(value));
        break;
      }
    }
  }
  return lines;
}

std::string DescribeProgram(const SettingsRecord& record, std::string_view comment, const std::string& moviePath,
                            const std::vector<DescribedItem>& items, const std::vector<std::string>& authoring) {
  std::string text;
  std::size_t start = 0;
  while (start < comment.size()) {
    std::size_t end = comment.find('\n', start);
    if (end == std::string_view::npos) end = comment.size();
    text += "# " + std::string(comment.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  text += "\nmovie = " + DescriptionPath(moviePath) + "\n\n";
  for (const std::string& line : DescribeRecord(record)) text += line + "\n";
  if (!authoring.empty()) text += "\n";
  for (const std::string& line : authoring) text += line + "\n";
  if (!items.empty()) text += "\n";
  for (const DescribedItem& item : items) {
    text += "item = " + item.tag + " | " + DescriptionPath(item.sourcePath);
    if (!item.directory.empty()) text += " | " + item.directory;
    text += "\n";
  }
  return text;
}

}  // namespace vorlane::pack
