/*
 * Checks how a description text becomes a settings record, a movie and a list of items. The tests
 * run a text through Parse, then read the record back by byte offset, look at the items, or
 * compare errors down to the exact wording. A description must name a movie, so valid texts carry
 * a movie line, and its position shifts the line numbers expected in errors. Later tests feed the
 * default field lines and the help examples back in, so that printed and accepted syntax stay in
 * step. Tests on the source tree skip without VORLANE_SOURCE_DIR.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "pack/rules/description.h"
#include "core/settings/offsets.h"

namespace vorlane::pack {
namespace {

using namespace vorlane::settings;

// Keeps the result flag and the errors of one parse together, so a test can assert on ok and still
// print why it failed.
struct Parsed {
  bool ok = false;
  Description description;
  std::vector<DescriptionError> errors;
};

// ParseDescription fills the description and the error list through references; both start out
// empty here, so nothing carries over from one case to the next.
Parsed Parse(const std::string& text) {
  Parsed parsed;
  parsed.ok = ParseDescription(text, parsed.description, parsed.errors);
  return parsed;
}

// Puts one formatted error on each line, for streaming into a failed assertion. It gives an empty
// text when there are no errors.
std::string AllErrors(const Parsed& parsed) {
  std::string text;
  for (const auto& error : parsed.errors) text += FormatError(error) + "\n";
  return text;
}

TEST(PackDescription, MovieAloneGivesTheDefaults) {
  const Parsed parsed = Parse("movie = movies/demo.swf\n");
  ASSERT_TRUE(parsed.ok) << AllErrors(parsed);
  // This form of std::equal takes its length from the first range only, so it relies on both
  // records having the same size.
  EXPECT_TRUE(std::equal(parsed.description.record.Bytes().begin(), parsed.description.record.Bytes().end(),
                         DefaultRecord().Bytes().begin()));
  // The tag is not in the text: the parser gives the movie this fixed tag, and an item that claims
  // the same tag is refused (see ErrorsNameTheLine).
  EXPECT_EQ(parsed.description.movie.tag, "Main Flash Movie");
  EXPECT_EQ(parsed.description.movie.sourcePath, "movies/demo.swf");
  // The file name is the last part of the source path. The directory is not derived from that
  // path; it stays empty unless a folder is given.
  EXPECT_EQ(parsed.description.movie.fileName, "demo.swf");
  EXPECT_EQ(parsed.description.movie.directory, "");
  EXPECT_EQ(parsed.description.movie.line, 1);
  EXPECT_TRUE(parsed.description.items.empty());
}

TEST(PackDescription, DefaultsAreSensibleForANewProgram) {
  const SettingsRecord& record = DefaultRecord();
  // The same value that "key_colour = none" gives in ScalarValues, so by default no key colour is
  // chosen.
  EXPECT_EQ(record.Colour(kKeyColour), 0x1FFFFFFFu);
  EXPECT_TRUE(record.Flag(kStartPlaying));
  EXPECT_TRUE(record.Flag(kLoop));
  EXPECT_EQ(record.ListInt32(kStartQuality, 0), 3);
  EXPECT_EQ(record.ListInt32(kStartQuality, 1), 3);
  EXPECT_EQ(record.Int32(kShowCloseItem), 1);
  EXPECT_EQ(record.Text(kCaptionCloseItem), "Close");
  // 2 is what the word "user" stands for in a policy field; off is 0 and on is 1.
  EXPECT_EQ(record.Policy(kPolicySound), 2);
  EXPECT_EQ(record.Byte(kDefaultMouseInteraction), 1);
  EXPECT_EQ(record.Int32(kHorizontalPlacement), 2);
  EXPECT_EQ(record.Int32(kPasswordRequired), 0);
  EXPECT_EQ(record.FontAt(kFontSetupHeader).style, 1);
  EXPECT_EQ(record.FontAt(kFontMouseLabel).faceName, "MS Sans Serif");
  EXPECT_EQ(record.Int32(kFolderMode), 0);
  // The built-in defaults are themselves a valid description.
  const Parsed again = Parse(std::string(DefaultsText()) + "\nmovie = m.swf\n");
  // A second movie line would be an error, so success also shows that the defaults text names no
  // movie itself. The line break put before the movie line keeps it apart from the last line of
  // that text.
  ASSERT_TRUE(again.ok) << AllErrors(again);
  EXPECT_TRUE(std::equal(again.description.record.Bytes().begin(), again.description.record.Bytes().end(),
                         record.Bytes().begin()));
}

// One description line with the number it must leave at an offset of the record. The line may hold
// a line break when a field is only accepted together with another.
struct NumberCase {
  std::string line;
  std::uint32_t offset;
  // Chooses the accessor: 1 reads a single byte, anything else reads 32 bits.
  int width;  // 1 or 4 bytes
  std::int64_t expected;
};

TEST(PackDescription, ScalarValues) {
  // Colours written as #RRGGBB are stored with red in the lowest byte: #FF8000 has red FF, green
  // 80 and blue 00, which gives 0x000080FF. A colour written as a 0x number is stored as it
  // stands, without that swap. 0xFFFFFFFF is accepted for a signed field as the bit pattern of -1.
  // The password_required case needs its second line, because the parser refuses that field
  // without password_number.
  const std::vector<NumberCase> cases = {
      {"custom_window_size = true", kCustomWindowSize, 1, 1},
      {"loop = off", kLoop, 1, 0},
      {"start_playing = No", kStartPlaying, 1, 0},
      {"translucent_allowed = 1", kTranslucentAllowed, 1, 1},
      {"default_mute = 255", kDefaultMute, 1, 255},
      {"window_width = 640", kWindowWidth, 4, 640},
      {"horizontal_position = -20", kHorizontalPosition, 4, -20},
      {"movement_mode = 0x3", kMovementMode, 4, 3},
      {"full_screen_mode = 0xFFFFFFFF", kFullScreenMode, 4, -1},
      {"splash_duration = +5", kSplashDuration, 4, 5},
      {"window_height = -2147483648", kWindowHeight, 4, INT32_MIN},
      {"single_instance = yes", kSingleInstance, 4, 1},
      {"policy_tray_icon = off", kPolicyTrayIcon, 4, 0},
      {"policy_sound = on", kPolicySound, 4, 1},
      {"policy_desktop_icon = user", kPolicyDesktopIcon, 4, 2},
      {"policy_always_on_top = 7", kPolicyAlwaysOnTop, 4, 7},
      {"key_colour = #FF8000", kKeyColour, 4, 0x000080FF},
      {"key_colour = none", kKeyColour, 4, 0x1FFFFFFF},
      {"setup_background_colour = #0000ff", kSetupBackgroundColour, 4, 0x00FF0000},
      {"setup_separator_colour = 0x02000010", kSetupSeparatorColour, 4, 0x02000010},
      {"password_number = 472773859", kPasswordNumber, 4, 472773859},
      {"password_required = 1\npassword_number = 472773859", kPasswordRequired, 4, 1},
      {"   dock_top   =   1   ", kDockTop, 4, 1},
  };
  for (const NumberCase& c : cases) {
    const Parsed parsed = Parse(c.line + "\nmovie = m.swf\n");
    ASSERT_TRUE(parsed.ok) << c.line << "\n" << AllErrors(parsed);
    const SettingsRecord& record = parsed.description.record;
    // Colour serves here as a plain unsigned 32-bit read for every 4-byte field. The cast to int32
    // brings the sign back, so stored bytes FF FF FF FF compare as -1.
    const std::int64_t actual =
        c.width == 1 ? record.Byte(c.offset) : static_cast<std::int64_t>(static_cast<std::int32_t>(record.Colour(c.offset)));
    // The expected value goes through the same 32-bit wrap as the stored one, so a case may give
    // it signed or unsigned: 4294967295 and -1 would both end up as -1, while 255 stays 255.
    EXPECT_EQ(actual, static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(c.expected))))
        << c.line;
  }
}

// The expected text is what the record holds after trimming, unquoting and resolving escapes, not
// what the line shows.
struct TextCase {
  std::string line;
  std::uint32_t offset;
  std::string expected;
};

TEST(PackDescription, TextValues) {
  // Text without quotes loses the blanks at its ends; quotes keep them and turn on the escapes,
  // where \xE4 becomes that single byte. Only the first = separates name and value, and a # after
  // a value belongs to the text. An empty value is allowed for a text, though not for a number. %d
  // and %% are checked but stored unchanged.
  const std::vector<TextCase> cases = {
      {"caption = \"Vorlane demo\"", kCaption, "Vorlane demo"},
      {"caption = Vorlane demo   ", kCaption, "Vorlane demo"},
      {"caption = \"  padded  \"", kCaption, "  padded  "},
      {"caption =", kCaption, ""},
      {"custom_menu_lines = \"About\\n\\nVisit \\\"site\\\"\"", kCustomMenuLines, "About\n\nVisit \"site\""},
      {"wait_window_message = \"tab\\there\\\\ \\xE4\"", kWaitWindowMessage, "tab\there\\ \xE4"},
      {"before_show_command = beforeshow=tool.exe # not a comment", kBeforeShowCommand,
       "beforeshow=tool.exe # not a comment"},
      {"installer_question = \"Version %d needed (100%%)\"", kInstallerQuestion, "Version %d needed (100%%)"},
      {"caption_always_on_top_item = On top", kCaptionAlwaysOnTopItem, "On top"},
  };
  for (const TextCase& c : cases) {
    const Parsed parsed = Parse(c.line + "\nmovie = m.swf\n");
    ASSERT_TRUE(parsed.ok) << c.line << "\n" << AllErrors(parsed);
    EXPECT_EQ(parsed.description.record.Text(c.offset), c.expected) << c.line;
  }
}

// The field is 128 bytes wide and must end in a zero byte, so 127 characters are the most it
// takes. Longer text is an error and is not cut short.
TEST(PackDescription, TextMustLeaveItsFieldAZeroByte) {
  // Neither text here ends in a line break, so the last line must count without one.
  EXPECT_TRUE(Parse("caption_close_item = " + std::string(127, 'x') + "\nmovie = m.swf").ok);
  const Parsed parsed = Parse("movie = m.swf\ncaption_close_item = " + std::string(128, 'x'));
  ASSERT_FALSE(parsed.ok);
  ASSERT_EQ(parsed.errors.size(), 1u);
  EXPECT_EQ(FormatError(parsed.errors[0]),
            "line 2: caption_close_item: the text is 128 bytes long; the field holds at most 127");
}

// A list may come with a count field of its own, which the parser fills in; a description cannot
// set that count directly.
TEST(PackDescription, ListsSetTheirCounts) {
  const Parsed parsed = Parse(
      "movie = m.swf\n"
      "hidden_items = 20042, 20030, -2\n"
      "enabled_shortcuts =\n"
      "start_quality = 1\n"
      "joystick2_button_keys = 32, 13, 17, 16\n");
  ASSERT_TRUE(parsed.ok) << AllErrors(parsed);
  const SettingsRecord& record = parsed.description.record;
  EXPECT_EQ(record.Int32(kHiddenItemsCount), 3);
  EXPECT_EQ(record.ListInt32(kHiddenItems, 0), 20042);
  EXPECT_EQ(record.ListInt32(kHiddenItems, 2), -2);
  // The slot after the last given value reads as zero.
  EXPECT_EQ(record.ListInt32(kHiddenItems, 3), 0);
  // For a list, an empty value means no entries, so the count becomes 0. A number field with an
  // empty value is an error instead.
  EXPECT_EQ(record.Int32(kEnabledShortcutsCount), 0);
  EXPECT_EQ(record.ListInt32(kStartQuality, 0), 1);
  // The default quality list is 3, 3. Giving one value replaces the whole list and not just its
  // first slot, so the second slot falls to 0.
  EXPECT_EQ(record.ListInt32(kStartQuality, 1), 0);
  EXPECT_EQ(record.ListByte(kJoystick2ButtonKeys, 3), 16);
}

// Each part of a font is set by a line of its own, and the parts that no line names keep their
// defaults.
TEST(PackDescription, FontParts) {
  const Parsed parsed = Parse(
      "movie = m.swf\n"
      "font_sound_label.face = Arial\n"
      "font_sound_label.colour = #102030\n"
      "font_sound_label.height = -16\n"
      "font_sound_label.points = 12\n"
      "font_sound_label.pitch = fixed\n"
      "font_sound_label.style = bold, underline\n"
      "font_tray_label.style = 9\n"
      "font_midi_label.style = none\n");
  ASSERT_TRUE(parsed.ok) << AllErrors(parsed);
  const SettingsRecord& record = parsed.description.record;
  // The values stand in the order colour, height, face, pitch, points, style. #102030 becomes
  // 0x00302010 because red goes into the lowest byte, fixed pitch is 2, and bold (1) plus
  // underline (4) give 0b101.
  EXPECT_EQ(record.FontAt(kFontSoundLabel), (Font{0x00302010, -16, "Arial", 2, 12, 0b101}));
  // A style can also be given as a number, which is stored as it is.
  EXPECT_EQ(record.FontAt(kFontTrayLabel).style, 9);
  EXPECT_EQ(record.FontAt(kFontTrayLabel).faceName, "MS Sans Serif");
  // The word none clears every style bit.
  EXPECT_EQ(record.FontAt(kFontMidiLabel).style, 0);
}

// Repeated plugin_list lines are not duplicates, as they would be for other fields; each one
// appends an entry to the same field.
TEST(PackDescription, PluginListEntries) {
  const Parsed parsed = Parse(
      "movie = m.swf\n"
      "plugin_list = clock | plugins/Clock.dll | size=2|colour=red\n"
      "plugin_list = bare | bare.dll\n");
  ASSERT_TRUE(parsed.ok) << AllErrors(parsed);
  const auto bytes = parsed.description.record.FieldBytes(kPluginList);
  // An entry is stored as name, vertical tab, library file, blank, parameters, line feed. Only the
  // first two bars separate, so "size=2|colour=red" stays whole. Without parameters the blank is
  // still written, and since that blank ends the library name, a library name with blanks in it is
  // refused.
  const std::string expected = "clock\vplugins/Clock.dll size=2|colour=red\nbare\vbare.dll \n";
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + expected.size()), expected);
  // The byte after the last entry must be zero, so that a reader finds the end of the list.
  EXPECT_EQ(bytes[expected.size()], 0);
}

// An item line reads tag | file | folder, with the folder optional. The items must come out in the
// order of their lines.
TEST(PackDescription, ItemsKeepTagsFoldersAndOrder) {
  const Parsed parsed = Parse(
      "# the movie and its files\n"
      "movie = demo.swf\n"
      "item = The Audio File | sounds/loop.mid\n"
      "item = data\\levels | levels/one.txt | C:/authoring/levels\n"
      "item = | readme.txt |\n"
      "item = QUORV.SATELLITE:VTIMER.EXE | tool/skin.bmp | work\\\n");
  ASSERT_TRUE(parsed.ok) << AllErrors(parsed);
  const auto& items = parsed.description.items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].tag, "The Audio File");
  EXPECT_EQ(items[0].fileName, "loop.mid");
  EXPECT_EQ(items[0].directory, "");
  EXPECT_EQ(items[0].line, 3);
  EXPECT_EQ(items[1].tag, "data\\levels");
  EXPECT_EQ(items[1].sourcePath, "levels/one.txt");
  // A folder gets its slashes turned into backslashes and one added at the end, while the source
  // path keeps the slashes it was written with.
  EXPECT_EQ(items[1].directory, "C:\\authoring\\levels\\");
  // A tag may be empty, but the bar after it is still needed, since an item without any bar is an
  // error.
  EXPECT_EQ(items[2].tag, "");
  EXPECT_EQ(items[2].fileName, "readme.txt");
  // A colon is normally refused in a tag. This exact prefix, capitals included, is the exception.
  EXPECT_EQ(items[3].tag, "QUORV.SATELLITE:VTIMER.EXE");
  // The folder already ends in a backslash, so no second one is added.
  EXPECT_EQ(items[3].directory, "work\\");
}

struct ErrorCase {
  std::string text;
  int line;
  std::string message;
};

TEST(PackDescription, ErrorsNameTheLine) {
  // The texts are compared in full, so a reworded message in the parser needs the same change
  // here. A number may fail in two ways: 2147483648 is read and then found out of range, while
  // 99999999999 is reported as not a number at all. The zero-byte case gives its length, because a
  // plain literal would end at the zero: 14 bytes of movie line, 10 for "caption = ", the a and
  // the zero make 26.
  const std::vector<ErrorCase> cases = {
      {"movie = m.swf\ncaptoin = x", 2, "unknown field \"captoin\""},
      {"movie = m.swf\n\njust words", 3, "expected name = value"},
      {"movie = m.swf\n = 3", 2, "a name is missing before '='"},
      {"movie = m.swf\nloop = maybe", 2, "loop: \"maybe\" is not a number"},
      {"movie = m.swf\nloop = 256", 2, "loop: 256 is outside 0 to 255"},
      {"movie = m.swf\nloop =", 2, "loop: a value is missing"},
      {"movie = m.swf\nwindow_width = 2147483648", 2, "window_width: 2147483648 is outside -2147483648 to 2147483647"},
      {"movie = m.swf\nwindow_width = 99999999999", 2, "window_width: \"99999999999\" is not a number"},
      {"movie = m.swf\nwindow_width = 12px", 2, "window_width: \"12px\" is not a number"},
      {"movie = m.swf\nkey_colour = #12345", 2, "key_colour: \"#12345\" is not a colour (#RRGGBB or none)"},
      {"movie = m.swf\ncaption = \"open", 2, "caption: the text has no closing quote"},
      {"movie = m.swf\ncaption = \"a\" b", 2, "caption: unexpected characters after the closing quote"},
      {"movie = m.swf\ncaption = \"a\\q\"", 2, "caption: unknown escape \\q"},
      {"movie = m.swf\ncaption = \"\\x00\"", 2, "caption: a text cannot hold a zero byte"},
      {"movie = m.swf\ncaption = \"\\x4\"", 2, "caption: \\x needs two hexadecimal digits"},
      {"movie = m.swf\ncaption = a\ncaption = b", 3, "caption is already set on line 2"},
      {"movie = m.swf\nreserved_4515 = 1", 2, "reserved_4515 is reserved and cannot be set"},
      {"movie = m.swf\nhidden_items_count = 2", 2, "hidden_items_count is set by the list hidden_items"},
      {"movie = m.swf\nstart_quality = 1, 2, 3", 2, "start_quality: 3 values given; the list holds at most 2"},
      {"movie = m.swf\njoystick1_button_keys = 1, 300", 2, "joystick1_button_keys: 300 is outside 0 to 255"},
      {"movie = m.swf\nfont_setup_header = Arial", 2,
       "font_setup_header is a font: name a part, font_setup_header.colour, .height, .face, .pitch, .points or .style"},
      {"movie = m.swf\nfont_setup_header.weight = 3", 2,
       "font_setup_header is a font: name a part, font_setup_header.colour, .height, .face, .pitch, .points or .style"},
      {"movie = m.swf\nfont_setup_header.style = heavy", 2,
       "font_setup_header.style: \"heavy\" is not a style (bold italic underline strikeout)"},
      {"movie = m.swf\nfont_setup_header.pitch = wide", 2,
       "font_setup_header.pitch: \"wide\" is not default, variable, fixed or a number"},
      {"movie = m.swf\ncaption.face = x", 2, "caption is not a font and has no part \"face\""},
      {"movie = m.swf\nplugin_list.name = x | x.dll", 2, "plugin_list is not a font and has no part \"name\""},
      {"movie = m.swf\ninstaller_question = Version %s", 2,
       "installer_question: only one %d (and %% for a percent sign) may appear in this text"},
      {"movie = m.swf\ninstall_page_question = %d and %d", 2,
       "install_page_question: this text takes one integer: use %d at most once"},
      {"caption = x", 0, "the description names no movie (movie = file.swf)"},
      {"movie = m.swf\npassword_required = 1", 2, "password_required needs password_number (see pack password <text>)"},
      {"movie = a.swf\nmovie = b.swf", 2, "movie is already set on line 1"},
      {"movie =", 1, "movie: the movie file is missing"},
      {"movie = movies/", 1, "\"movies/\" does not name a file"},
      {"movie = m.swf\nitem = data", 2, "item: expected tag | file [| folder]"},
      {"movie = m.swf\nitem = Main Flash Movie | x.swf", 2,
       "item: the tag \"Main Flash Movie\" is the packer's own; use movie = for the movie"},
      {"movie = m.swf\nitem = Ini information | x.ini", 2,
       "item: the tag \"Ini information\" is the packer's own; use movie = for the movie"},
      {"movie = m.swf\nitem = ..\\escape | x.txt", 2, "item: the tag \"..\\escape\" must not contain \"..\""},
      {"movie = m.swf\nitem = a/../../b | x.txt", 2, "item: the tag \"a/../../b\" must not contain \"..\""},
      {"movie = m.swf\nitem = \\abs | x.txt", 2, "item: the tag \"\\abs\" must be a relative path"},
      {"movie = m.swf\nitem = C:\\windows | x.txt", 2, "item: the tag \"C:\\windows\" must not name a drive or contain ':'"},
      // Only the exact satellite prefix names a tool; any other tag is a folder.
      {"movie = m.swf\nitem = quorv.satellite:x | x.txt", 2, "item: the tag \"quorv.satellite:x\" must not name a drive or contain ':'"},
      {"movie = m.swf\nitem = ok | x.txt | " + std::string(300, 'f'), 2,
       "the file name, tag and folder of an item are each at most 255 characters"},
      {"movie = m.swf\nplugin_list = clock", 2, "plugin_list: expected name | library file [| parameters]"},
      {"movie = m.swf\nplugin_list = clock | ", 2, "plugin_list: the library file is missing"},
      {"movie = m.swf\nplugin_list = clock | my clock.dll", 2, "plugin_list: the library file name cannot contain blanks"},
      {"movie = m.swf\nplugin_list = clock | ../clock.dll", 2, "plugin_list: the library file must not contain \"..\""},
      {"movie = m.swf\nplugin_list = cl\vock | clock.dll", 2,
       "plugin_list: names and parameters cannot hold line feeds or vertical tabs"},
      {std::string("movie = m.swf\ncaption = a\0b", 26), 2, "the line contains a zero byte"},
  };
  for (const ErrorCase& c : cases) {
    const Parsed parsed = Parse(c.text);
    EXPECT_FALSE(parsed.ok) << c.text;
    // Asserted and not just expected, because the checks below read the first error.
    ASSERT_FALSE(parsed.errors.empty()) << c.text;
    // Only the first error is compared; a text may cause others after it.
    EXPECT_EQ(parsed.errors[0].line, c.line) << c.text;
    EXPECT_EQ(parsed.errors[0].message, c.message) << c.text;
  }
}

TEST(PackDescription, ReportsEveryErrorUpToALimit) {
  std::string text = "movie = m.swf\n";
  for (int i = 0; i < 200; ++i) text += "nope" + std::to_string(i) + " = 1\n";
  const Parsed parsed = Parse(text);
  EXPECT_FALSE(parsed.ok);
  // The parser goes on after an error but stops collecting at kMaxErrors, which must not exceed
  // the 200 bad lines made here.
  ASSERT_EQ(parsed.errors.size(), kMaxErrors);
  EXPECT_EQ(FormatError(parsed.errors[1]), "line 3: unknown field \"nope1\"");
}

TEST(PackDescription, PluginListThatOverflowsIsAnError) {
  std::string text = "movie = m.swf\n";
  const std::string parameters(1000, 'p');
  for (int i = 0; i < 17; ++i) text += "plugin_list = p | p.dll | " + parameters + "\n";
  const Parsed parsed = Parse(text);
  ASSERT_FALSE(parsed.ok);
  EXPECT_EQ(FormatError(parsed.errors[0]), "line 18: plugin_list: the plug-in list is full (16384 bytes)");
}

TEST(PackDescription, CarriageReturnsAndAByteOrderMarkAreAccepted) {
  // The byte order mark must be skipped or it would become part of the name movie, and the
  // carriage returns must go or the caption would read "Hi" plus a carriage return.
  const Parsed parsed = Parse("\xEF\xBB\xBFmovie = m.swf\r\ncaption = Hi\r\n# done\r\n");
  ASSERT_TRUE(parsed.ok) << AllErrors(parsed);
  EXPECT_EQ(parsed.description.record.Text(kCaption), "Hi");
}

TEST(PackDescription, MissingFilesNameTheirLine) {
  const auto dir = std::filesystem::temp_directory_path() / ("vorlane_desc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir / "sub");
  // The unnamed stream closes at the end of this statement, so the file is complete before it is
  // looked for.
  std::ofstream(dir / "demo.swf") << "FWS";
  const Parsed parsed = Parse("movie = demo.swf\nitem = | missing.txt\nitem = x | sub\n");
  // Parsing does not look at the disk, so a description that names a missing file still parses.
  // CheckItemFiles is the separate step that finds it.
  ASSERT_TRUE(parsed.ok) << AllErrors(parsed);
  std::vector<DescriptionError> errors;
  // Relative paths are looked up under the folder passed in, and the check goes on after a
  // failure: the missing file and the folder given as a file are both reported.
  EXPECT_FALSE(CheckItemFiles(parsed.description, dir, errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].line, 2);
  EXPECT_NE(errors[0].message.find("missing.txt"), std::string::npos) << errors[0].message;
  EXPECT_EQ(errors[1].line, 3);
  // rfind with position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(errors[1].message.rfind("not a file: ", 0), 0u) << errors[1].message;
  EXPECT_EQ(errors[0].message.rfind("no such file: ", 0), 0u) << errors[0].message;
  std::vector<DescriptionError> none;
  // An absolute path does not depend on the base folder, so the check passes even with a base that
  // does not exist.
  const Parsed good = Parse("movie = " + (dir / "demo.swf").string() + "\n");
  EXPECT_TRUE(CheckItemFiles(good.description, "/nonexistent", none));
  std::filesystem::remove_all(dir);
}

// `pack fields` prints each default in description syntax: feeding those
// lines back must rebuild the default record exactly.
TEST(PackDescription, FieldLinesRoundTripTheDefaults) {
  const auto lines = FieldLines();
  std::string text = "movie = m.swf\n";
  std::size_t rows = 0;
  for (const FieldLine& line : lines) {
    // A font gives one line for each of its parts, with a dot in the name. A name without a dot
    // therefore stands for one whole field of the layout.
    if (line.name.find('.') == std::string::npos) ++rows;
    // These lines cannot be fed back: a dash is the default shown for reserved fields, and the
    // counts are set by their lists. The parser refuses both.
    if (line.defaultValue == "-" || line.name.ends_with("_count")) continue;
    text += line.name + " = " + line.defaultValue + "\n";
  }
  // Each of the ten fonts is one field in the layout but six lines here (colour, height, face,
  // pitch, points and style), so the total is the layout size less 10 plus 60.
  const std::size_t fonts = 10;
  EXPECT_EQ(rows + fonts, Layout().size());
  EXPECT_EQ(lines.size(), Layout().size() - fonts + fonts * 6);
  const Parsed parsed = Parse(text);
  ASSERT_TRUE(parsed.ok) << AllErrors(parsed);
  EXPECT_TRUE(std::equal(parsed.description.record.Bytes().begin(), parsed.description.record.Bytes().end(),
                         DefaultRecord().Bytes().begin()));
  // A byte with no short escape of its own is written as \x and two digits, which is the form the
  // parser reads.
  EXPECT_EQ(QuoteText("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\x01\"");
}


// Gives an empty string when the variable is not set and also when the file cannot be read; the
// callers skip their test on an empty string.
std::string SourceFile(const std::string& relative) {
  const char* root = std::getenv("VORLANE_SOURCE_DIR");
  if (root == nullptr) return {};
  std::ifstream file(std::filesystem::path(root) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(PackDescription, TheDemoDescriptionIsValidAndItsFilesExist) {
  const std::string text = SourceFile("examples/demo.settings");
  if (text.empty()) GTEST_SKIP() << "VORLANE_SOURCE_DIR is not set";
  const Parsed parsed = Parse(text);
  ASSERT_TRUE(parsed.ok) << AllErrors(parsed);
  std::vector<DescriptionError> errors;
  // The variable is known to be set here, since the test would have been skipped otherwise. The
  // demo's paths are relative to the folder that holds its description.
  EXPECT_TRUE(CheckItemFiles(parsed.description, std::filesystem::path(std::getenv("VORLANE_SOURCE_DIR")) / "examples",
                             errors));
  EXPECT_EQ(parsed.description.record.Text(kCaption), "Vorlane demo");
  EXPECT_EQ(parsed.description.record.Int32(kHorizontalPlacement), 2);
  EXPECT_EQ(parsed.description.record.Int32(kVerticalPlacement), 2);
  EXPECT_EQ(parsed.description.record.Colour(kKeyColour), 0x1FFFFFFFu);
}

// The lines the help lists: together, their examples are one valid
// description, so every name the help gives is one the parser takes.
TEST(PackDescription, TheHelpsLinesParseAndCoverEveryKindOfLine) {
  const auto lines = DescriptionLines();
  std::string text;
  for (const auto& line : lines) {
    EXPECT_FALSE(line.meaning.empty()) << line.form;
    // The help prints each meaning on one indented line, so a line break inside it would spoil the
    // layout.
    EXPECT_EQ(line.meaning.find('\n'), std::string::npos) << line.form;
    // The examples are joined into one text, so they must also fit together: no field may be set
    // twice by two of them.
    text += line.example + "\n";
  }
  const Parsed parsed = Parse(text);
  ASSERT_TRUE(parsed.ok) << AllErrors(parsed) << text;
  EXPECT_EQ(parsed.description.iconPath, "program.ico");
  EXPECT_EQ(parsed.description.playerOrder, "built-in, then system");
  EXPECT_EQ(parsed.description.playerLibrary, "Flash.ocx");
  // Each version key must have an example that sets it, or fewer strings than keys would be found.
  EXPECT_EQ(parsed.description.version.strings.size(), VersionKeys().size());
  EXPECT_EQ(parsed.description.items.size(), 1u);

  // The blank and = after the name keep "player" from matching the form of player_library.
  const auto named = [&lines](const std::string& name) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.form.starts_with(name + " ="); });
  };
  // The names in angle brackets are literal text of the forms, not patterns.
  for (const char* name : {"movie", "item", "plugin_list", "icon", "player", "player_library", "<field>",
                           "<font field>.<part>", "<field>.raw"})
    EXPECT_TRUE(named(name)) << name;
  // The key table drives this check, so a version key added there without a help line fails the
  // test.
  for (const VersionKey& key : VersionKeys()) EXPECT_TRUE(named("version." + std::string(key.name))) << key.name;
}

// The README's example block is a description the parser accepts as it stands.
TEST(PackDescription, TheReadmeExampleParses) {
  const std::string readme = SourceFile("README.md");
  if (readme.empty()) GTEST_SKIP() << "VORLANE_SOURCE_DIR is not set";
  // The search for the example starts from this heading, so changing the heading in the README
  // means changing it here as well.
  const std::size_t section = readme.find("### The settings description");
  ASSERT_NE(section, std::string::npos);
  // This finds a fence of three backticks followed directly by a line break; an opening fence with
  // a language name after it would not match.
  const std::size_t begin = readme.find("```\n", section);
  ASSERT_NE(begin, std::string::npos);
  const std::size_t end = readme.find("```\n", begin + 4);
  ASSERT_NE(end, std::string::npos);
  // The 4 skips the opening fence with its line break. If begin were 100 and end 160, the block
  // would be the 56 characters from 104 on.
  const Parsed parsed = Parse(readme.substr(begin + 4, end - begin - 4));
  ASSERT_TRUE(parsed.ok) << AllErrors(parsed);
  EXPECT_EQ(parsed.description.items.size(), 3u);
  EXPECT_EQ(parsed.description.record.Text(kSetupHeader), "  Kept as written\n");
  EXPECT_EQ(parsed.description.record.Int32(kHiddenItemsCount), 2);
}

}  // namespace
}  // namespace vorlane::pack
