#pragma once
// The settings description: the readable text from which the packer builds
// a packed program's settings record and item list.
//
//   # a comment line (only whole lines; '#' inside a value is part of it)
//   caption = "Vorlane demo"        field names come from the layout table
//   key_colour = #FF00FF            colours as #RRGGBB, or none
//   start_quality = 3, 3            lists: comma-separated
//   font_setup_header.face = Arial  font parts: colour height face pitch points style
//   movie = demo.swf                the movie (tag "Main Flash Movie"), exactly once
//   item = The Audio File | music.mid
//   item = data\levels | levels/one.txt | C:\authoring\levels
//   plugin_list = name | library.dll | parameters   (repeatable)
//
// The grammar in full is in the README ("The packer"). Parsing touches no
// file; CheckItemFiles looks at the files the items name.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pack/rules/pe_resources.h"
#include "core/settings/settings_record.h"

namespace vorlane::pack {

inline constexpr std::string_view kSettingsTag = "Ini information";
inline constexpr std::string_view kMovieTag = "Main Flash Movie";
inline constexpr std::string_view kSettingsFileName = "settings.ini";
inline constexpr std::size_t kMaxDescriptionSize = 1 << 20;

struct PackItem {
  std::string tag;
  std::string sourcePath;  // as written; relative paths are relative to the description's folder
  std::string fileName;    // stored file name: the source path's last component
  std::string directory;   // stored folder text, empty or ending in a backslash
  int line = 0;
};

struct Description {
  settings::SettingsRecord record;
  bool hasMovie = false;
  PackItem movie;
  std::vector<PackItem> items;  // in description order, after the movie
  // The program's own icon (an .ico file; "icon = file") and version details
  // ("version.product_name = ..."); without them the engine's stay.
  std::string iconPath;
  int iconLine = 0;
  bool hasVersion = false;
  pe::VersionDetails version;
  int versionLine = 0;
  // "player = system | built-in | system, then built-in | built-in, then
  // system" (normalised; empty when not named) and the library packed as the
  // built-in player ("player_library = file"; empty: the stand-in beside the engine).
  std::string playerOrder;
  int playerLine = 0;
  std::string playerLibrary;
  int playerLibraryLine = 0;
};

// The description names of the version details and the keys the version
// resource gives them; file_version and product_version are numbers too.
struct VersionKey {
  std::string_view name;  // after "version."
  std::string_view key;
  std::string_view meaning;  // one line, for the packer's help
};
[[nodiscard]] std::span<const VersionKey> VersionKeys() noexcept;

// Every kind of line a description may hold, for the packer's help: its form,
// a one-line meaning, and an example that parses (after a movie line; the
// examples together make one valid description).
struct DescriptionLine {
  std::string form;
  std::string meaning;
  std::string example;
};
[[nodiscard]] std::vector<DescriptionLine> DescriptionLines();

struct DescriptionError {
  int line = 0;  // 0 when the error is about the whole description
  std::string message;
};

// "line 7: unknown field "captoin"", or the message alone for line 0.
[[nodiscard]] std::string FormatError(const DescriptionError& error);

// The record a new packed program has before its description is applied:
// the defaults text applied to a zero record, then the Setup fonts.
[[nodiscard]] const settings::SettingsRecord& DefaultRecord();
[[nodiscard]] std::string_view DefaultsText() noexcept;

// Parses the description over the default record. Returns false, with every
// error found (at most kMaxErrors), when anything is wrong.
inline constexpr std::size_t kMaxErrors = 50;
[[nodiscard]] bool ParseDescription(std::string_view text, Description& out, std::vector<DescriptionError>& errors);

// Every item's file (the movie included) must be a readable regular file;
// relative paths are resolved against baseDir. Appends an error per bad item.
[[nodiscard]] bool CheckItemFiles(const Description& description, const std::filesystem::path& baseDir,
                                  std::vector<DescriptionError>& errors);

// One line of `pack fields`; a font block gives one line per part.
struct FieldLine {
  std::string name;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::string type;
  std::string defaultValue;  // in description syntax; "-" for reserved rows
};
[[nodiscard]] std::vector<FieldLine> FieldLines();

// The parts of a font block as descriptions name them ("font.colour"), in
// the block's order; type is Colour, Int32, Text, or Byte (pitch and style).
struct FontPart {
  std::string_view name;
  std::uint32_t offset;
  settings::FieldType type;
};
[[nodiscard]] std::span<const FontPart> FontParts() noexcept;
// One part of a font in description syntax.
[[nodiscard]] std::string FontPartText(const settings::Font& font, std::uint32_t partOffset);
// A field's value in description syntax, as `pack fields` prints defaults:
// "-" for rows without one (fonts, reserved rows), "(set)" for the plug-in list.
[[nodiscard]] std::string FieldValueText(const settings::SettingsRecord& record, const settings::Field& field);
// The count row an int32 list sets itself (hidden_items_count, ...).
[[nodiscard]] bool IsListCount(const settings::Field& field);

// A text in description syntax: quoted, with escapes where needed.
[[nodiscard]] std::string QuoteText(std::string_view text);

}  // namespace vorlane::pack
