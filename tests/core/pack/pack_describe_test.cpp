// pack describe: a record written back as description lines parses to the
// same bytes, readable where the forms allow and raw where they do not; and
// from outside, describe then build reproduces a program's payload.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "pack/rules/describe.h"
#include "pack/rules/description.h"
#include "core/payload/container.h"
#include "core/settings/settings_record.h"
#include "pack_program_test.h"
#include "support/payload_builder.h"

namespace vorlane::pack {
namespace {

namespace fs = std::filesystem;
using settings::Field;
using settings::FieldType;
using settings::SettingsRecord;

// Ends every line with a newline, the last one included, so more description text can be appended
// directly.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Parses the lines (with a movie, which the parser wants) over the defaults.
SettingsRecord Reparse(const std::vector<std::string>& lines) {
  Description parsed;
  std::vector<DescriptionError> errors;
  // The movie line goes last so that line numbers in an error still match the lines passed in.
  // EXPECT is used because ASSERT needs a function returning void; on failure the partly parsed
  // record is still returned.
  EXPECT_TRUE(ParseDescription(Join(lines) + "movie = m.swf\n", parsed, errors))
      << (errors.empty() ? "" : FormatError(errors.front())) << "\n" << Join(lines);
  return parsed.record;
}

void ExpectSameRecord(const SettingsRecord& got, const SettingsRecord& want) {
  // Compares field by field instead of the whole record at once, so a failure names the field that
  // differs.
  for (const Field& field : settings::Layout()) {
    const auto a = got.Bytes().subspan(field.offset, field.size);
    const auto b = want.Bytes().subspan(field.offset, field.size);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << field.name;
  }
}

std::size_t RawLines(const std::vector<std::string>& lines) {
  return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(".raw = ") != std::string::npos; });
}

// A value of the field's type that differs from the default, in description syntax.
std::string SampleValue(const Field& field, int salt) {
  // The salt makes values differ between fields, so two fields swapped by mistake are noticed, and
  // its parity switches between the spellings a type accepts.
  switch (field.type) {
    case FieldType::Flag: return salt % 2 ? "7" : "true";
    // Stays between 40 and 239, which fits one byte for any non-negative salt.
    case FieldType::Byte: return std::to_string(40 + salt % 200);
    case FieldType::Int32:
    case FieldType::Switch: return std::to_string(-1000 - salt);
    case FieldType::Policy: return salt % 2 ? "off" : "-3";
    // 4278190080 is 0xFF000000. Its top byte is set, which six hexadecimal digits cannot express,
    // so this value needs the decimal form.
    case FieldType::Colour: return salt % 2 ? "#123456" : "4278190080";
    // After C++ unescaping, the text still holds \", \t and \xE9 as description escapes, so both
    // the parser's unescaping and the describer's escaping are exercised.
    case FieldType::Text: return "\"T" + std::to_string(salt) + " \\\"q\\\" \\t\\xE9\"";
    case FieldType::Int32List: return "5, -9";
    case FieldType::ByteList: return "1, 2";
    // Font blocks, byte blocks and reserved fields end here; the caller writes or skips those
    // itself before asking for a sample.
    default: return {};
  }
}

// Builds one description that sets every field with a readable form, parses it, and requires
// describe to return it without a raw line. A new field in the layout joins the test by itself,
// provided its type has a sample value.
TEST(PackDescribe, EveryReadableFieldIsDescribedReadablyAndReadsBack) {
  std::string text = "movie = m.swf\n";
  int salt = 0;
  for (const Field& field : settings::Layout()) {
    // Advances for skipped fields too, so a field's sample depends on its position in the layout.
    ++salt;
    const std::string name(field.name);
    if (field.type == FieldType::FontBlock) {
      // A font block has no single value; each of its parts is set through its own dotted key.
      text += name + ".colour = #0000FF\n" + name + ".height = -19\n" + name + ".face = \"Face " +
              std::to_string(salt) + "\"\n" + name + ".pitch = fixed\n" + name + ".points = 14\n" + name +
              ".style = italic strikeout\n";
      continue;
    }
    if (field.type == FieldType::Bytes) {
      // The key may be repeated: each line adds one plug-in to the same block of bytes.
      text += "plugin_list = calc | calc.dll | mode=1\nplugin_list = two | lib/two.dll\n";
      continue;
    }
    // The parser refuses reserved fields by name, and the count fields get no line of their own
    // because they go with their lists.
    if (field.type == FieldType::Reserved || name.ends_with("_count")) continue;
    // These texts hold a number placeholder and a doubled percent sign, so the readable form is
    // tested with conversions in it. A stray conversion goes raw instead, as the next test shows.
    if (name == "installer_question" || name == "install_page_question") {
      text += name + " = \"Need %d, 100%%\"\n";
      continue;
    }
    text += name + " = " + SampleValue(field, salt) + "\n";
  }
  Description full;
  std::vector<DescriptionError> errors;
  // The message is evaluated just on failure, when there is an error to take from the front of the
  // list.
  ASSERT_TRUE(ParseDescription(text, full, errors)) << FormatError(errors.front());

  const std::vector<std::string> lines = DescribeRecord(full.record);
  EXPECT_EQ(RawLines(lines), 0u) << Join(lines);
  ExpectSameRecord(Reparse(lines), full.record);
  // Describing what was read back gives the same lines.
  EXPECT_EQ(DescribeRecord(Reparse(lines)), lines);
}

// Each case puts one field into a state that its readable form would lose or alter. The field must
// then appear as raw bytes, the record must still read back the same, and the other fields must
// stay readable.
TEST(PackDescribe, ValuesTheReadableFormsCannotHoldAreWrittenRaw) {
  const SettingsRecord& base = DefaultRecord();
  // Dereferences the lookup directly, so the name must exist in the layout.
  auto at = [](std::string_view name) { return settings::FindField(name)->offset; };
  struct Case {
    const char* what;
    const char* rawField;  // the field expected raw
    std::function<void(SettingsRecord&)> change;
  };
  const std::vector<Case> cases = {
      {"bytes after a text's zero", "caption",
       [&](SettingsRecord& r) { r.SetText(at("caption"), "Hi"), r.SetByte(at("caption") + 10, 'x'); }},
      {"a text filling its whole field", "setup_label_mouse",
       [&](SettingsRecord& r) {
         // Writes all 128 bytes one at a time, so that no terminating zero is left in the field.
         for (std::uint32_t i = 0; i < 128; ++i) r.SetByte(at("setup_label_mouse") + i, 'a');
       }},
      {"a reserved row that is not zero", "reserved_6740", [&](SettingsRecord& r) { r.SetByte(at("reserved_6740") + 5, 1); }},
      {"a list count past the list", "hidden_items_count", [&](SettingsRecord& r) { r.SetInt32(at("hidden_items_count"), 99); }},
      {"a negative list count", "hidden_items_count",
       [&](SettingsRecord& r) {
         // The slot is filled as well, so the test also proves that an element survives when the
         // count does not cover it.
         r.SetInt32(at("hidden_items"), 20042);
         r.SetInt32(at("hidden_items_count"), -1);
       }},
      {"a list count below its last element", "hidden_items_count",
       [&](SettingsRecord& r) {
         // Eight bytes in is the third element, while the count of 1 covers the first. A readable
         // list would drop the 7.
         r.SetInt32(at("hidden_items") + 8, 7);
         r.SetInt32(at("hidden_items_count"), 1);
       }},
      {"font padding bytes", "font_setup_header",
       [&](SettingsRecord& r) { r.SetByte(at("font_setup_header") + settings::font::kPitch + 1, 9); }},
      {"a plug-in list the parser would not write", "plugin_list",
       [&](SettingsRecord& r) {
         // Spacing, separators and the missing final newline all have to survive, which rebuilding
         // the block from parsed plug-in entries would not ensure.
         const std::string odd = " spaced \vlib.dll  x\ntail-without-newline";
         r.SetBytes(at("plugin_list"), static_cast<std::uint32_t>(odd.size()),
                    std::span(reinterpret_cast<const std::uint8_t*>(odd.data()), odd.size()));
       }},
      {"an installer question with a stray conversion", "installer_question",
       [&](SettingsRecord& r) { r.SetText(at("installer_question"), "%s %n"); }},
  };
  for (const Case& c : cases) {
    // Starts from a copy of the defaults, so the field changed by the case is the single reason
    // for a raw line.
    SettingsRecord record = base;
    c.change(record);
    const std::vector<std::string> lines = DescribeRecord(record);
    ExpectSameRecord(Reparse(lines), record);
    const std::string raw = std::string(c.rawField) + ".raw = ";
    // Together with the limit of one raw line below, this means exactly one field went raw, and it
    // is the expected one.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(raw); }))
        << c.what << "\n" << Join(lines);
    // Only what needs it goes raw.
    EXPECT_LE(RawLines(lines), 1u) << c.what << "\n" << Join(lines);
  }
}

// Describe has to accept any byte pattern, not just records a user could have written. The first
// 20 rounds change 1 to 20 bytes, which mostly tests stray values among defaults; the later 20
// scatter 49,088 writes over the record.
TEST(PackDescribe, RandomRecordsReadBackExactly) {
  // The fixed seed gives the same records on every run, so a failure can be repeated.
  std::mt19937 random(2026);
  for (int round = 0; round < 40; ++round) {
    SettingsRecord record = DefaultRecord();
    auto bytes = record.MutableBytes();
    // From a few stray bytes to a record of noise.
    const int changes = round < 20 ? 1 + round : 49088;
    // Positions are drawn with repetition, so even a noisy round leaves some defaults in place.
    // The value is drawn before the index, because C++17 evaluates the right side of an assignment
    // first; splitting the statement the other way round would change the records.
    for (int i = 0; i < changes; ++i) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    const std::vector<std::string> lines = DescribeRecord(record);
    ExpectSameRecord(Reparse(lines), record);
  }
}

// Only the switch is changed here. The number has to be written even at zero, so that a reader of
// the description sees which number the switch goes with.
TEST(PackDescribe, PasswordNumberTravelsWithTheSwitchEvenWhenZero) {
  SettingsRecord record = DefaultRecord();
  record.SetInt32(settings::FindField("password_required")->offset, 1);
  const std::vector<std::string> lines = DescribeRecord(record);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "password_number = 0"), lines.end()) << Join(lines);
  ExpectSameRecord(Reparse(lines), record);
}

// Checks the exact wording and line number of the first error. A field may be set either readably
// or raw, and the conflict is reported on whichever line comes second. For a font, a single dotted
// part is enough to conflict with the raw form of the whole block.
TEST(PackDescribe, RawFormErrors) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"caption.raw = 4", "line 1: caption.raw: the bytes must be pairs of hexadecimal digits"},
      {"caption.raw = 4G", "line 1: caption.raw: \"4G\" is not a hexadecimal byte"},
      {"loop.raw = 0101", "line 1: loop.raw: 2 bytes given; the field has 1"},
      {"caption = a\ncaption.raw = 41", "line 2: caption.raw: caption is already set on line 1"},
      {"caption.raw = 41\ncaption = a", "line 2: caption is already set raw on line 1"},
      {"font_setup_header.face = A\nfont_setup_header.raw = 00",
       "line 2: font_setup_header.raw: font_setup_header.face is already set on line 1"},
      {"plugin_list = a | a.dll\nplugin_list.raw = 00", "line 2: plugin_list.raw: plugin_list is already set on line 1"},
      {"reserved_6740 = 1", "line 1: reserved_6740 is reserved and cannot be set"},
  };
  for (const Case& c : cases) {
    Description parsed;
    std::vector<DescriptionError> errors;
    // The movie line follows the case text, so its own lines keep the numbers 1 and 2 and a
    // missing movie cannot be the reason for the failure.
    EXPECT_FALSE(ParseDescription(c.text + "\nmovie = m.swf\n", parsed, errors)) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    EXPECT_EQ(FormatError(errors.front()), c.message);
  }
}

// ---- From outside: the native pack binary named by VORLANE_PACK ----

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // Creates the parent folders first, so callers can name a file in a folder that does not exist
  // yet.
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the pack program is started on the file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// One payload item as stored. The defaulted comparison covers every member, the write time
// included, so a round trip that loses a time fails.
struct ItemRead {
  std::string tag, fileName, directory;
  std::vector<std::uint8_t> data;
  std::uint64_t time = 0;
  bool operator==(const ItemRead&) const = default;
};

// Every item of the main session, read with the engine's reader into memory.
std::vector<ItemRead> ReadItems(const fs::path& program) {
  std::vector<ItemRead> items;
  TOxaExeAppender reader;
  reader.UseCurrentExeOnExtract = false;
  reader.ExeFile = program.string();
  // The reader keeps a plain pointer to the stream after the callback returns, so the streams must
  // live here until Extract is done. Holding them by unique_ptr keeps their addresses fixed while
  // the vector grows.
  std::vector<std::unique_ptr<MemoryStream>> streams;
  // Called once for each item before its data is read: it records the item's names and time and
  // hands over an empty stream to fill.
  reader.OnExtractFile = [&](TOxaExeAppender& sender, std::string&, std::string&, bool&) {
    items.push_back({sender.ItemTag, sender.ItemFileName, sender.ItemDirectory, {}, sender.ItemLastWriteTime});
    streams.push_back(std::make_unique<MemoryStream>());
    sender.ExtractStream = streams.back().get();
  };
  reader.Extract("DurOdavi");
  // The bytes are copied after Extract returns because the streams are still empty inside the
  // callback. Items and streams are added in pairs, so one index fits both.
  for (std::size_t i = 0; i < items.size(); ++i) items[i].data = streams[i]->Bytes();
  return items;
}

// Narrows the base fixture's Pack to an exit code and optional error text, which is all these
// tests check.
class PackDescribeProgram : public PackProgramTest {
 protected:
  // The exit code, and standard error into err when given.
  int Pack(const std::string& arguments, std::string* err = nullptr) {
    // The qualified name is needed: this method hides the base one, and a plain call would refer
    // to itself.
    PackRun run = PackProgramTest::Pack(arguments);
    if (err != nullptr) *err = std::move(run.err);
    return run.code;
  }
};

// A program written by the tests' own payload writer, every field set
// (noise included), items with folders and times, and a session of another
// writer before it.
TEST_F(PackDescribeProgram, DescribeThenBuildGivesTheSamePayload) {
  using vorlane::testing::ItemSpec;
  std::mt19937 random(7);
  SettingsRecord record = DefaultRecord();
  // About one byte in three is replaced by a second random draw and the others keep their
  // defaults, so readable and raw fields are mixed in one record.
  for (auto& byte : record.MutableBytes()) byte = static_cast<std::uint8_t>(random() % 3 ? byte : random());
  const std::vector<std::uint8_t> recordBytes(record.Bytes().begin(), record.Bytes().end());
  // The settings item comes first because the comparison below treats item 0 separately. Two items
  // share the name one.txt but differ in tag and folder, so describe must keep them apart, and one
  // item has no data at all.
  const std::vector<ItemSpec> items = {
      ItemSpec("settings.ini", recordBytes, "Ini information"),
      ItemSpec("movie.swf", vorlane::testing::NoiseBytes(3000, 1), "Main Flash Movie", "", 126444736000000000ULL + 1),
      ItemSpec("music.mid", vorlane::testing::TextBytes(5000, 2), "The Audio File", "", 126444736000000000ULL + 77),
      ItemSpec("one.txt", vorlane::testing::TextBytes(10, 3), "data\\levels", "C:\\authoring\\", 130000000000000000ULL),
      ItemSpec("one.txt", vorlane::testing::TextBytes(200, 4), "", "", 130000000000000001ULL),
      ItemSpec("empty.dat", {}, "QUORV.SATELLITE:TOOL.EXE", "", 130000000000000002ULL),
  };
  vorlane::testing::PayloadBuilder builder(4096);
  builder.Session("Other", {ItemSpec("aside.txt", vorlane::testing::TextBytes(50, 9), "x")});
  builder.Session("DurOdavi", items);
  WriteBytes(dir_ / "prog.exe", builder.Bytes());
  // The builder's first 4,096 bytes are the program part in front of the payload. Using them as
  // the engine gives the rebuilt program the same start.
  WriteBytes(dir_ / "engine.exe", std::vector<std::uint8_t>(builder.Bytes().begin(), builder.Bytes().begin() + 4096));

  std::string err;
  ASSERT_EQ(Pack("describe " + Quote(dir_ / "prog.exe") + " -o " + Quote(dir_ / "d1"), &err), 0) << err;
  // Describe reports the other session on standard error even when it succeeds, and unpacks it
  // under sessions instead of adding it to the description.
  EXPECT_NE(err.find("session \"Other\" (1 items)"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(dir_ / "d1" / "sessions" / "1" / "1" / "aside.txt").size(), 50u);
  ASSERT_EQ(Pack("build " + Quote(dir_ / "d1" / "prog.settings") + " -o " + Quote(dir_ / "again.exe") + " --engine " +
                     Quote(dir_ / "engine.exe"), &err), 0)
      << err << ReadFile(dir_ / "d1" / "prog.settings");

  const std::vector<ItemRead> before = ReadItems(dir_ / "prog.exe");
  const std::vector<ItemRead> after = ReadItems(dir_ / "again.exe");
  // Needed before the loop, which indexes both lists by the size of the first.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].data, before[0].data) << "the settings record";
  // Starts at 1 because the settings item is compared by its data alone, not by its stored time or
  // names.
  for (std::size_t i = 1; i < before.size(); ++i) {
    EXPECT_EQ(after[i], before[i]) << before[i].fileName;
  }
  // describe -> build -> describe is stable.
  ASSERT_EQ(Pack("describe " + Quote(dir_ / "again.exe") + " -o " + Quote(dir_ / "d2"), &err), 0) << err;
  const std::string first = ReadFile(dir_ / "d1" / "prog.settings");
  std::string second = ReadFile(dir_ / "d2" / "again.settings");
  // Only the comment naming the program and the other session differs.
  auto body = [](const std::string& text) { return text.substr(text.find("\nmovie = ")); };
  // Both texts are cut at the movie line before comparing. If that line were missing, substr would
  // throw and the test would fail instead of comparing empty text.
  EXPECT_EQ(body(second), body(first));
}

TEST_F(PackDescribeProgram, TheDemoRoundTripsAndAHandEditedDescriptionNamesItsErrors) {
  // The demo lives in the source tree, which the test program cannot find by itself, so without
  // the variable the test is skipped instead of failing.
  const char* source = std::getenv("VORLANE_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "VORLANE_SOURCE_DIR is not set";
  // A few bytes are enough for an engine here, since the program is built and read but never
  // started.
  WriteBytes(dir_ / "engine.exe", {'M', 'Z', 1, 2, 3});
  WriteBytes(dir_ / "Flash.ocx", {'M', 'Z', 4, 5});  // the demo carries the built-in player
  std::string err;
  const fs::path demo = fs::path(source) / "examples" / "demo.settings";
  ASSERT_EQ(Pack("build " + Quote(demo) + " -o " + Quote(dir_ / "demo.exe") + " --engine " + Quote(dir_ / "engine.exe"),
                 &err),
            0)
      << err;
  ASSERT_EQ(Pack("describe " + Quote(dir_ / "demo.exe") + " -o " + Quote(dir_ / "d"), &err), 0) << err;
  ASSERT_EQ(Pack("build " + Quote(dir_ / "d" / "demo.settings") + " -o " + Quote(dir_ / "again.exe") + " --engine " +
                     Quote(dir_ / "engine.exe"), &err),
            0)
      << err;
  const std::vector<ItemRead> before = ReadItems(dir_ / "demo.exe");
  const std::vector<ItemRead> after = ReadItems(dir_ / "again.exe");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].data, before[0].data) << "the settings record";
  for (std::size_t i = 1; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << before[i].fileName;

  // Edited by hand: a typo and a broken raw line are named with their lines.
  std::string text = ReadFile(dir_ / "d" / "demo.settings");
  // The description ends with a newline, so its count of newlines is also its count of lines; the
  // two appended lines are therefore numbers count + 1 and count + 2.
  const auto lines = std::count(text.begin(), text.end(), '\n');
  text += "captoin = x\nreserved_6740.raw = 0Z\n";
  std::ofstream(dir_ / "d" / "demo.settings", std::ios::binary) << text;
  EXPECT_EQ(Pack("build " + Quote(dir_ / "d" / "demo.settings") + " -o " + Quote(dir_ / "edited.exe") + " --engine " +
                     Quote(dir_ / "engine.exe"), &err),
            1);
  // Both errors must appear in one run, so parsing has to go on after the unknown field.
  EXPECT_NE(err.find("line " + std::to_string(lines + 1) + ": unknown field \"captoin\""), std::string::npos) << err;
  EXPECT_NE(err.find("line " + std::to_string(lines + 2) + ": reserved_6740.raw: \"0Z\" is not a hexadecimal byte"),
            std::string::npos)
      << err;
  // A failed build must not leave an output file behind.
  EXPECT_FALSE(fs::exists(dir_ / "edited.exe"));
}

TEST_F(PackDescribeProgram, TheBuiltInPlayerIsPackedDescribedAndRebuilt) {
  WriteBytes(dir_ / "engine.exe", {'M', 'Z'});
  WriteBytes(dir_ / "movie.swf", vorlane::testing::NoiseBytes(300, 5));
  WriteBytes(dir_ / "lib" / "player.dll", vorlane::testing::NoiseBytes(5000, 6));
  // The order is written with a capital and no space after the comma on purpose; the packer has to
  // accept it and store the normal spelling.
  std::ofstream(dir_ / "p.settings") << "movie = movie.swf\nplayer = System,then built-in\nplayer_library = lib/player.dll\n";
  std::string err;
  ASSERT_EQ(Pack("build " + Quote(dir_ / "p.settings") + " -o " + Quote(dir_ / "p.exe") + " --engine " +
                     Quote(dir_ / "engine.exe"), &err),
            0)
      << err;
  const std::vector<ItemRead> built = ReadItems(dir_ / "p.exe");
  // Settings, movie and player, in that order; the checks below rely on the player being at index
  // 2.
  ASSERT_EQ(built.size(), 3u);
  EXPECT_EQ(built[2].tag, "Vorlane Built-in Player");
  EXPECT_EQ(built[2].fileName, "Flash.ocx");
  // The player item's directory holds the search order instead of a folder, and its file name is
  // Flash.ocx although the library was called player.dll.
  EXPECT_EQ(built[2].directory, "system, then built-in");
  EXPECT_EQ(built[2].data, vorlane::testing::NoiseBytes(5000, 6));

  ASSERT_EQ(Pack("describe " + Quote(dir_ / "p.exe") + " -o " + Quote(dir_ / "d"), &err), 0) << err;
  const std::string text = ReadFile(dir_ / "d" / "p.settings");
  // Describe turns the special item back into the two player lines and unpacks the library under
  // player, so it does not appear as an ordinary item.
  EXPECT_NE(text.find("player = system, then built-in\nplayer_library = player/Flash.ocx\n"), std::string::npos) << text;
  ASSERT_EQ(Pack("build " + Quote(dir_ / "d" / "p.settings") + " -o " + Quote(dir_ / "again.exe") + " --engine " +
                     Quote(dir_ / "engine.exe"), &err),
            0)
      << err;
  const std::vector<ItemRead> again = ReadItems(dir_ / "again.exe");
  ASSERT_EQ(again.size(), built.size());
  // Times are part of the comparison, so describing and rebuilding must preserve the player's and
  // the movie's times.
  for (std::size_t i = 1; i < built.size(); ++i) EXPECT_EQ(again[i], built[i]) << built[i].fileName;

  // Errors: an unknown order, a library without the built-in player, the tag taken by an item,
  // and no library beside the engine.
  struct Case {
    std::string lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"player = builtin\n", "line 2: player: \"builtin\" is not system, built-in"},
      {"player = system\nplayer_library = lib/player.dll\n", "line 3: player_library needs player = built-in"},
      {"item = Vorlane Built-in Player | lib/player.dll\n", "line 2: item: the tag \"Vorlane Built-in Player\" is the packer's own"},
      {"player = built-in\n", "line 2: player: no player library at"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir_ / "bad.settings") << "movie = movie.swf\n" + c.lines;
    EXPECT_EQ(Pack("build " + Quote(dir_ / "bad.settings") + " -o " + Quote(dir_ / "bad.exe") + " --engine " +
                       Quote(dir_ / "engine.exe"), &err),
              1)
        << c.lines;
    // Searches for part of the text because the full message goes on, for example with the path
    // where the library was expected.
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir_ / "bad.exe"));
  }
}

// Each input fails for a different reason, and all of them must exit with 1, name that reason and
// leave the disk as it was.
TEST_F(PackDescribeProgram, BadInputWritesNothing) {
  using vorlane::testing::ItemSpec;
  // The size of a complete settings record; the contents do not matter to these failures.
  const std::vector<std::uint8_t> record(49088, 0);
  vorlane::testing::PayloadBuilder good(1024);
  good.Session("DurOdavi", {ItemSpec("settings.ini", record, "Ini information"),
                            ItemSpec("m.swf", vorlane::testing::NoiseBytes(500, 1), "Main Flash Movie")});
  std::vector<std::uint8_t> damaged = good.Bytes();
  // 1024 is the length of the program part, so the offset counts from the start of the payload.
  // Inverting all eight bits ensures that the byte really changes.
  damaged[1024 + 900] ^= 0xFF;  // inside the settings item's stored data
  WriteBytes(dir_ / "damaged.exe", damaged);
  vorlane::testing::PayloadBuilder noMovie(1024);
  noMovie.Session("DurOdavi", {ItemSpec("settings.ini", record, "Ini information")});
  WriteBytes(dir_ / "nomovie.exe", noMovie.Bytes());
  vorlane::testing::PayloadBuilder pipe(1024);
  // The tag holds the same bar that separates the parts of an item line, so writing it out would
  // give a line that reads back differently.
  pipe.Session("DurOdavi", {ItemSpec("settings.ini", record, "Ini information"),
                            ItemSpec("m.swf", {1, 2}, "Main Flash Movie"), ItemSpec("a.txt", {1}, "a|b")});
  WriteBytes(dir_ / "pipe.exe", pipe.Bytes());
  WriteBytes(dir_ / "plain.exe", std::vector<std::uint8_t>(3000, 'M'));
  // A folder with a file in it, to prove that describe refuses to write into existing content; the
  // file is checked again at the end.
  fs::create_directories(dir_ / "full");
  WriteBytes(dir_ / "full" / "keep.txt", {1});

  struct Case {
    std::string arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"describe " + Quote(dir_ / "damaged.exe") + " -o " + Quote(dir_ / "out"), "on extract from"},
      {"describe " + Quote(dir_ / "plain.exe") + " -o " + Quote(dir_ / "out"), "Session not found on extract from"},
      {"describe " + Quote(dir_ / "nomovie.exe") + " -o " + Quote(dir_ / "out"), "the payload has no movie"},
      {"describe " + Quote(dir_ / "pipe.exe") + " -o " + Quote(dir_ / "out"), "a description cannot hold"},
      {"describe " + Quote(dir_ / "none.exe") + " -o " + Quote(dir_ / "out"), "no such file"},
      {"describe " + Quote(dir_ / "pipe.exe") + " -o " + Quote(dir_ / "full"), "exists and is not an empty folder"},
      {"init " + Quote(dir_ / "plain.exe"), "is not a Flash movie"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(Pack(c.arguments, &err), 1) << c.arguments;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.arguments << "\n" << err;
    // The cases share one output folder, so a folder left by one of them would also make the next
    // fail for the wrong reason.
    EXPECT_FALSE(fs::exists(dir_ / "out")) << c.arguments;
  }
  EXPECT_EQ(ReadFile(dir_ / "full" / "keep.txt").size(), 1u);
  // Looks for temporary files directly in the test folder, where an interrupted write would leave
  // them.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(PackDescribeProgram, InitWritesADescriptionThatBuilds) {
  // FWS, version 8, a 400 x 300 stage, 24 fps, 5 frames.
  std::vector<std::uint8_t> movie = {'F', 'W', 'S', 8, 0, 0, 0, 0};
  // RECT of 15-bit fields: 0, 8000, 0, 6000 twips.
  const std::uint32_t bits = 15;
  std::vector<bool> stream;
  auto put = [&](std::uint32_t value, std::uint32_t count) {
    // Writes the highest bit first, as the format requires. The test before the decrement lets an
    // unsigned counter reach zero without wrapping.
    for (std::uint32_t i = count; i-- > 0;) stream.push_back((value >> i) & 1);
  };
  // Five bits give the field width, then four fields of 15 bits follow: 65 bits in all, padded to
  // 72, which is 9 bytes. At 20 twips to the pixel, 8000 and 6000 are 400 and 300.
  put(bits, 5), put(0, bits), put(8000, bits), put(0, bits), put(6000, bits);
  while (stream.size() % 8) stream.push_back(false);
  for (std::size_t i = 0; i < stream.size(); i += 8) {
    std::uint8_t byte = 0;
    for (std::size_t j = 0; j < 8; ++j) byte = static_cast<std::uint8_t>(byte << 1 | stream[i + j]);
    movie.push_back(byte);
  }
  // The frame rate is an 8.8 fixed-point number with the low byte first, so 0, 24 means 24.00.
  // Then come the frame count 5 and an end tag, each in two bytes.
  for (std::uint8_t b : {0, 24, 5, 0, 0, 0}) movie.push_back(b);
  const std::uint32_t length = static_cast<std::uint32_t>(movie.size());
  // The length can be filled in just now, when all bytes are present: 8 + 9 + 6 = 23, stored low
  // byte first in bytes 4 to 7.
  for (int i = 0; i < 4; ++i) movie[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  WriteBytes(dir_ / "art" / "movie.swf", movie);
  WriteBytes(dir_ / "engine.exe", {'M', 'Z'});

  std::string err;
  // Init does not create the folder for its output, so the same command has to fail here and
  // succeed once the folder exists.
  ASSERT_EQ(Pack("init " + Quote(dir_ / "art" / "movie.swf") + " -o " + Quote(dir_ / "desc" / "movie.settings"), &err),
            1)
      << "a missing folder is an error";
  fs::create_directories(dir_ / "desc");
  ASSERT_EQ(Pack("init " + Quote(dir_ / "art" / "movie.swf") + " -o " + Quote(dir_ / "desc" / "movie.settings"), &err),
            0)
      << err;
  const std::string text = ReadFile(dir_ / "desc" / "movie.settings");
  EXPECT_NE(text.find("version 8, 400 x 300 pixels, 24.00 frames per second, 5 frames"), std::string::npos) << text;
  // The movie path is written relative to the description's folder, not to the folder where the
  // command runs; from desc, the movie is one level up and then in art.
  EXPECT_NE(text.find("movie = ../art/movie.swf"), std::string::npos) << text;
  // Fields left at their defaults are listed as comments, so a user can see them without setting
  // them.
  EXPECT_NE(text.find("# caption = \"\""), std::string::npos) << text;
  // A second init never replaces the first.
  EXPECT_EQ(Pack("init " + Quote(dir_ / "art" / "movie.swf") + " -o " + Quote(dir_ / "desc" / "movie.settings"), &err),
            1);
  EXPECT_EQ(ReadFile(dir_ / "desc" / "movie.settings"), text);
  // As written, it builds.
  ASSERT_EQ(Pack("build " + Quote(dir_ / "desc" / "movie.settings") + " -o " + Quote(dir_ / "m.exe") + " --engine " +
                     Quote(dir_ / "engine.exe"), &err),
            0)
      << err;
}

}  // namespace
}  // namespace vorlane::pack
