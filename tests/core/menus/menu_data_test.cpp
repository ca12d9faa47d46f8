/*
 * Feeds hand-filled settings records to the menu code and checks what comes back: the table of
 * engine items, their visibility and captions, the hidden-item list and the user's custom lines.
 * Values go into a record by offset, and the functions under test read them back from the same
 * bytes, so no menu is ever created. Custom line identifiers are 41000 plus the line's index in
 * the text, and listing and lookup both depend on that numbering.
 */
#include "core/menus/menu_data.h"

#include <gtest/gtest.h>

#include "core/settings/offsets.h"

namespace vorlane::menus {
namespace {

namespace s = vorlane::settings;

// The rows are in menu order, so reordering the engine table fails here even when each entry is
// still right. The numbers are byte offsets into the settings record and identifiers that must
// stay fixed.
TEST(MenuData, EngineItemsCarryTheirSlotsCodesAndPlayerIds) {
  struct Row {
    EngineItem item;
    std::uint32_t switchOffset;
    std::uint32_t captionOffset;
    std::int32_t code;
    std::int32_t playerId;
  };
  const Row rows[] = {
      {EngineItem::Setup, 4608, 32392, 143, 40007},
      {EngineItem::AlwaysOnTop, 33292, 32905, 135, 40012},
      {EngineItem::Sound, 33296, 33033, 136, 40013},
      {EngineItem::Midi, 33300, 33161, 138, 40015},
      {EngineItem::WindowsStartup, 33432, 33304, 137, 40014},
      {EngineItem::Minimize, 4596, 32520, 142, 40008},
      {EngineItem::MaximizeRestore, 4600, 32776, 144, 40009},
      {EngineItem::Close, 4592, 32264, 141, 40006},
  };
  // Stops the test on a size mismatch, because the loop indexes EngineItems() by row.
  ASSERT_EQ(EngineItems().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    const EngineItemInfo& info = EngineItems()[i];
    EXPECT_EQ(info.item, rows[i].item) << "menu order";
    // Compares addresses: InfoOf must return a reference to the table's own entry, not to a copy.
    EXPECT_EQ(&InfoOf(rows[i].item), &info);
    EXPECT_EQ(info.switchOffset, rows[i].switchOffset);
    EXPECT_EQ(info.captionOffset, rows[i].captionOffset);
    EXPECT_EQ(info.engineCode, rows[i].code);
    EXPECT_EQ(EngineCodeForPlayerMenuId(rows[i].playerId), rows[i].code);
  }
  // The restore caption has its own slot, 128 bytes after Minimize's 32520 and 128 before
  // Maximize's 32776.
  EXPECT_EQ(InfoOf(EngineItem::MaximizeRestore).restoreCaptionOffset, 32648u);
  // Covers the neighbours of the known range, the gap at 40010 and 40011, the first custom line,
  // zero and the submenu identifier -2.
  for (std::int32_t id : {40005, 40010, 40011, 40016, 41000, 0, -2}) EXPECT_EQ(EngineCodeForPlayerMenuId(id), std::nullopt) << id;
}

// The two menus read the same switch differently: the main menu tests for exactly 1, the player
// menu for non-zero. A value of 2 or -1 therefore shows the item in the player menu alone.
TEST(MenuData, MainMenuWantsExactlyOnePlayerMenuAnyNonZero) {
  struct Row {
    std::int32_t value;
    bool main;
    bool player;
  };
  for (const Row& row : {Row{0, false, false}, Row{1, true, true}, Row{2, false, true}, Row{-1, false, true}}) {
    // A new record for each row leaves every other switch at its initial value, so
    // AnyShownInPlayerMenu depends on Sound alone.
    settings::SettingsRecord record;
    record.SetInt32(s::kShowSoundItem, row.value);
    EXPECT_EQ(VisibilitySwitch(record, EngineItem::Sound), row.value);
    EXPECT_EQ(ShownInMainMenu(record, EngineItem::Sound), row.main) << row.value;
    EXPECT_EQ(ShownInPlayerMenu(record, EngineItem::Sound), row.player) << row.value;
    EXPECT_EQ(AnyShownInPlayerMenu(record), row.player) << row.value;
  }
}

TEST(MenuData, CaptionsStopAt127CharactersAndMaximizeTakesRestoreWhenMaximised) {
  settings::SettingsRecord record;
  const std::string full(128, 'x');
  record.SetText(s::kCaptionSetupItem, full);
  record.SetText(s::kCaptionMaximizeItem, "Max");
  record.SetText(s::kCaptionRestoreItem, "Back");
  record.SetText(s::kCaptionCloseItem, "Quit & go\tnow");
  EXPECT_EQ(Caption(record, EngineItem::Setup), std::string(127, 'x'));
  EXPECT_EQ(Caption(record, EngineItem::MaximizeRestore, false), "Max");
  EXPECT_EQ(Caption(record, EngineItem::MaximizeRestore, true), "Back");
  // Also shows that the ampersand and the tab come back unchanged; the caption is not escaped or
  // cut at the tab.
  EXPECT_EQ(Caption(record, EngineItem::Close, true), "Quit & go\tnow") << "only Maximize has a second slot";
  EXPECT_EQ(Caption(record, EngineItem::Sound), "");
}

// The count is clamped to 0 through 50: 51 and 100000 both give 50 entries, and -1 gives none.
TEST(MenuData, HiddenItemsReadTheFirstCountEntriesOnly) {
  struct Row {
    std::int32_t count;
    std::size_t expected;
  };
  for (const Row& row : {Row{0, 0}, Row{3, 3}, Row{50, 50}, Row{51, 50}, Row{100000, 50}, Row{-1, 0}}) {
    SCOPED_TRACE(row.count);
    settings::SettingsRecord record;
    // Fills all the slots with 20000 to 20049 whatever the count, so just the count can keep a
    // later entry out.
    for (std::size_t i = 0; i < kHiddenItemsCapacity; ++i)
      record.SetInt32(s::kHiddenItems + static_cast<std::uint32_t>(4 * i), 20000 + static_cast<std::int32_t>(i));
    // The shortcut list right behind must never count as hidden.
    record.SetInt32(s::kEnabledShortcutsCount, 777);
    record.SetInt32(s::kHiddenItemsCount, row.count);
    const HiddenItems hidden(record);
    EXPECT_EQ(hidden.Ids().size(), row.expected);
    EXPECT_EQ(hidden.Contains(20000), row.expected > 0);
    EXPECT_EQ(hidden.Contains(20002), row.expected > 2);
    EXPECT_EQ(hidden.Contains(20049), row.expected == 50);
    EXPECT_FALSE(hidden.Contains(777));
  }
  settings::SettingsRecord record;
  record.SetInt32(s::kHiddenItemsCount, 2);
  record.SetInt32(s::kHiddenItems, 20042);
  record.SetInt32(s::kHiddenItems + 4, kSubmenuId);
  record.SetInt32(s::kHiddenItems + 8, 20030);
  const HiddenItems hidden(record);
  EXPECT_TRUE(hidden.Contains(20042));
  EXPECT_TRUE(hidden.Contains(-2));
  EXPECT_FALSE(hidden.Contains(20030)) << "the third entry is past the count";
  // A default-constructed list is empty; zero must not match as if it were an unused slot.
  EXPECT_FALSE(HiddenItems().Contains(0));
}

// CR LF counts as one break, while LF CR counts as two. A break ends its line and opens no new one
// at the end of the text, so "A\n" is one line. In "A\r\r\nB" the first CR ends A, the CR LF ends
// an empty line, and B follows.
TEST(MenuData, LinesSplitAtEveryKindOfBreak) {
  using Lines = std::vector<std::string>;
  struct Row {
    std::string_view text;
    Lines lines;
  };
  const Row rows[] = {
      {"", {}},
      {"A", {"A"}},
      {"A\n", {"A"}},
      {"A\r\n", {"A"}},
      {"A\r", {"A"}},
      {"\n", {""}},
      {"A\r\nB\nC\rD", {"A", "B", "C", "D"}},
      {"A\n\rB", {"A", "", "B"}},
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\n\n", {"A", ""}},
      {"\r\n\r\nA", {"", "", "A"}},
  };
  for (const Row& row : rows) EXPECT_EQ(SplitMenuLines(row.text), row.lines) << '"' << row.text << '"';
}

// Flattens each entry to its identifier plus "sep" or the caption, so a failed comparison prints
// readable text.
std::vector<std::string> Listed(const std::vector<CustomLineEntry>& entries) {
  std::vector<std::string> out;
  for (const CustomLineEntry& entry : entries)
    out.push_back(std::to_string(entry.id) + (entry.separator ? " sep" : " " + entry.caption));
  return out;
}

// A line is dropped when it equals the one directly before it, but it still uses up its number. In
// the first row, indexes 1 and 3 are repeats, which leaves 41000, 41002 and 41004. An empty line
// and "-" both mean a separator and count as repeats of each other.
TEST(MenuData, CustomLinesSkipRepeatsAndNumberEveryLine) {
  using Lines = std::vector<std::string>;
  struct Row {
    std::string_view text;
    std::string_view previous;
    Lines listed;
  };
  const Row rows[] = {
      {"A\nA\n\n\nB", "", {"41000 A", "41002 sep", "41004 B"}},
      // A leading empty line right after a separator adds no second one.
      {"\nA", "-", {"41001 A"}},
      {"\nA", "", {"41000 sep", "41001 A"}},
      {"-\n\nX", "", {"41000 sep", "41002 X"}},
      // Case-sensitive: a and A are different lines.
      {"a\nA\na", "", {"41000 a", "41001 A", "41002 a"}},
      {"A\nB\nA", "", {"41000 A", "41001 B", "41002 A"}},
      {"", "", {}},
      {"Open & save\tCtrl+S", "", {"41000 Open & save\tCtrl+S"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    settings::SettingsRecord record;
    record.SetText(s::kCustomMenuLines, row.text);
    EXPECT_EQ(Listed(CustomLineEntries(record, row.previous)), row.listed);
  }
}

// Lookup goes by line index and ignores the repeat rule: the second "Two" at index 4 still answers
// to 41004, although a listing would skip it. Identifiers below 41000 or past the last line give
// no caption.
TEST(MenuData, ChosenIdentifierGivesItsLineUnlessItIsASeparator) {
  settings::SettingsRecord record;
  record.SetText(s::kCustomMenuLines, "One\r\n\r\n-\r\nTwo\r\nTwo");
  struct Row {
    std::uint32_t id;
    std::optional<std::string> caption;
  };
  const Row rows[] = {
      {41000, "One"}, {41001, std::nullopt}, {41002, std::nullopt}, {41003, "Two"},
      {41004, "Two"}, {41005, std::nullopt}, {40999, std::nullopt}, {0, std::nullopt},
      {0xFFFFFFFFu, std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(CustomLineCaption(record, row.id), row.caption) << row.id;
}

TEST(MenuData, AFullFieldWithoutTerminatorStaysInsideTheField) {
  settings::SettingsRecord record;
  // 1,024 bytes of "a\n" pairs fill the field up to its end, with no zero byte.
  std::string text;
  while (text.size() < 1024) text += "a\n";
  record.SetText(s::kCustomMenuLines, text);
  // The byte after the field belongs to the next one and must not be read.
  record.SetByte(s::kCustomMenuLines + 1024, 'Z');
  const std::vector<std::string> lines = CustomMenuLines(record);
  ASSERT_EQ(lines.size(), 512u);
  EXPECT_EQ(lines.back(), "a");
  const std::vector<CustomLineEntry> entries = CustomLineEntries(record);
  ASSERT_EQ(entries.size(), 1u) << "every repeat of a is skipped";
  // The last index is 511, so 41511 is the highest identifier that resolves, even though the
  // listing holds one entry.
  EXPECT_EQ(CustomLineCaption(record, 41511), "a");
  EXPECT_EQ(CustomLineCaption(record, 41512), std::nullopt);
}

}  // namespace
}  // namespace vorlane::menus
