#include "core/menus/menu_builder.h"

#include <gtest/gtest.h>

#include "core/menus/menu_data.h"
#include "core/settings/offsets.h"

namespace vorlane::menus {
namespace {

namespace s = vorlane::settings;

// A record whose engine items all carry captions; switches are set per case.
settings::SettingsRecord CaptionedRecord() {
  settings::SettingsRecord record;
  record.SetText(s::kCaptionSetupItem, "Setup");
  record.SetText(s::kCaptionAlwaysOnTopItem, "On top");
  record.SetText(s::kCaptionSoundItem, "Sound");
  record.SetText(s::kCaptionMidiItem, "Music");
  record.SetText(s::kCaptionWindowsStartupItem, "Startup");
  record.SetText(s::kCaptionMinimizeItem, "Minimize");
  record.SetText(s::kCaptionMaximizeItem, "Maximize");
  record.SetText(s::kCaptionRestoreItem, "Restore");
  record.SetText(s::kCaptionCloseItem, "Close");
  return record;
}

void ShowAllEngineItems(settings::SettingsRecord& record, std::int32_t value = 1) {
  for (const EngineItemInfo& info : EngineItems()) record.SetInt32(info.switchOffset, value);
}

void Hide(settings::SettingsRecord& record, const std::vector<std::int32_t>& ids) {
  std::uint32_t i = 0;
  for (std::int32_t id : ids) record.SetInt32(s::kHiddenItems + 4 * i++, id);
  record.SetInt32(s::kHiddenItemsCount, static_cast<std::int32_t>(ids.size()));
}

prefs::Preferences Prefs(std::int32_t displayRight) {
  prefs::Preferences prefs;
  prefs.DisplayRight = displayRight;
  return prefs;
}

MainMenuInput Input(const settings::SettingsRecord& record, const prefs::Preferences& prefs,
                    const PlayerMenuState& player = {}, std::span<const commands::CustomItem> runtime = {}) {
  MainMenuInput input(record, prefs);
  input.player = player;
  input.runtimeItems = runtime;
  return input;
}

std::string Main(const MainMenuInput& input) { return DescribeMenu(BuildMainMenu(input).entries); }

const std::string kPlayerSection =
    "20042 Zoom In\n"
    "20030 Zoom Out [disabled]\n"
    "20046 100%\n"
    "-\n"
    "0 Quality [submenu]\n"
    "  30001 Low\n"
    "  30002 Medium\n"
    "  30003 High\n"
    "-\n"
    "20039 Play\n"
    "20043 Loop\n"
    "-\n"
    "20025 Rewind\n"
    "20040 Forward\n"
    "20041 Back\n";

TEST(MainMenu, EmptyWithEverythingOff) {
  const settings::SettingsRecord record;
  const prefs::Preferences prefs = Prefs(0);
  const MainMenuPlan plan = BuildMainMenu(Input(record, prefs));
  EXPECT_FALSE(plan.sendKeyInstead);
  EXPECT_TRUE(plan.entries.empty());
}

TEST(MainMenu, SectionsInOrderWithOneSeparatorBetweenEach) {
  settings::SettingsRecord record = CaptionedRecord();
  ShowAllEngineItems(record);
  record.SetText(s::kCustomMenuLines, "Help\r\nAbout");
  const prefs::Preferences prefs = Prefs(1);
  const std::vector<commands::CustomItem> runtime{{"Open", false}, {"Save", true}};
  EXPECT_EQ(Main(Input(record, prefs, {}, runtime)),
            kPlayerSection +
                "-\n50000 Open\n50001 Save [checked]\n"
                "-\n41000 Help\n41001 About\n"
                "-\n143 Setup\n135 On top\n136 Sound [checked]\n138 Music [checked]\n137 Startup\n"
                "142 Minimize\n144 Maximize\n141 Close\n");
}

TEST(MainMenu, SeparatorRulesBetweenSections) {
  struct Row {
    const char* name;
    std::int32_t displayRight;
    std::vector<std::int32_t> hidden;
    std::vector<commands::CustomItem> runtime;
    std::string_view lines;
    bool engine;  // Setup and Close switched on
    std::string expected;
  };
  const std::vector<std::int32_t> allPlayer{20042, 20030, 20046, -2, 20039, 20043, 20025, 20040, 20041};
  const Row rows[] = {
      {"all player items hidden: no separator before the first runtime item", 1, allPlayer, {{"A", false}}, "", false,
       "50000 A\n"},
      {"the duplicate, empty-line and separator rule", 0, {}, {}, "A\nA\n\n\nB", false, "41000 A\n-\n41004 B\n"},
      {"lines starting empty after a section give one separator", 0, {}, {{"R", false}}, "\nX", false,
       "50000 R\n-\n41001 X\n"},
      {"lines starting empty with nothing above give a leading separator", 0, {}, {}, "\nX", false, "-\n41001 X\n"},
      {"engine section right after the player section", 1, {20042, 20030, 20046, -2, 20039, 20043}, {}, "", true,
       "20025 Rewind\n20040 Forward\n20041 Back\n-\n143 Setup\n141 Close\n"},
      {"engine section alone has no separator", 0, {}, {}, "", true, "143 Setup\n141 Close\n"},
      {"only one separator before the engine section", 0, {}, {{"R", false}}, "L", true,
       "50000 R\n-\n41000 L\n-\n143 Setup\n141 Close\n"},
      {"a hidden quality submenu joins groups 1 and 3 with one separator", 1, {-2, 20039, 20043, 20025, 20040, 20041},
       {}, "", false, "20042 Zoom In\n20030 Zoom Out [disabled]\n20046 100%\n"},
      {"groups 1 and 3 only", 1, {-2, 20025, 20040, 20041, 20046}, {}, "", false,
       "20042 Zoom In\n20030 Zoom Out [disabled]\n-\n20039 Play\n20043 Loop\n"},
      {"quality alone", 1, {20042, 20030, 20046, 20039, 20043, 20025, 20040, 20041}, {}, "", false,
       "0 Quality [submenu]\n  30001 Low\n  30002 Medium\n  30003 High\n"},
      {"display right off drops the player section", 0, {}, {{"R", true}}, "", false, "50000 R [checked]\n"},
      {"a runtime item named - is a separator", 0, {}, {{"A", false}, {"-", false}, {"B", false}}, "", false,
       "50000 A\n-\n50002 B\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    settings::SettingsRecord record = CaptionedRecord();
    Hide(record, row.hidden);
    record.SetText(s::kCustomMenuLines, row.lines);
    if (row.engine) {
      record.SetInt32(s::kShowSetupItem, 1);
      record.SetInt32(s::kShowCloseItem, 1);
    }
    const prefs::Preferences prefs = Prefs(row.displayRight);
    EXPECT_EQ(Main(Input(record, prefs, {}, row.runtime)), row.expected);
  }
}

TEST(MainMenu, ZoomDepthAndHundredPercentMark) {
  settings::SettingsRecord record;
  Hide(record, {-2, 20039, 20043, 20025, 20040, 20041});
  const prefs::Preferences prefs = Prefs(1);
  PlayerMenuState player;
  auto zoomGroup = [&] { return Main(Input(record, prefs, player)); };

  EXPECT_EQ(zoomGroup(), "20042 Zoom In\n20030 Zoom Out [disabled]\n20046 100%\n");
  player.zoom.ZoomIn();
  player.zoom.ZoomIn();
  player.zoom.ZoomOut();
  EXPECT_EQ(player.zoom.depth, 1);
  EXPECT_EQ(zoomGroup(), "20042 Zoom In\n20030 Zoom Out\n20046 100%\n") << "in twice, out once: Zoom Out stays enabled";
  player.zoom.Reset();
  EXPECT_EQ(zoomGroup(), "20042 Zoom In\n20030 Zoom Out [disabled]\n20046 100% [checked]\n");
  player.zoom.ZoomOut();
  EXPECT_EQ(player.zoom.depth, -1);
  EXPECT_EQ(zoomGroup(), "20042 Zoom In\n20030 Zoom Out [disabled]\n20046 100%\n") << "below 0 stays disabled, mark cleared";
  player.zoom.ZoomIn();
  player.zoom.ZoomIn();
  EXPECT_EQ(zoomGroup(), "20042 Zoom In\n20030 Zoom Out\n20046 100%\n");
}

TEST(MainMenu, QualityAndLoopChecks) {
  settings::SettingsRecord record;
  Hide(record, {20042, 20030, 20046, 20039, 20025, 20040, 20041});
  const prefs::Preferences prefs = Prefs(1);
  struct Row {
    std::string quality;
    bool loop;
    std::string expected;
  };
  const Row rows[] = {
      {"High", false, "0 Quality [submenu]\n  30001 Low\n  30002 Medium\n  30003 High [checked]\n-\n20043 Loop\n"},
      {"Low", true, "0 Quality [submenu]\n  30001 Low [checked]\n  30002 Medium\n  30003 High\n-\n20043 Loop [checked]\n"},
      {"medium", false, "0 Quality [submenu]\n  30001 Low\n  30002 Medium\n  30003 High\n-\n20043 Loop\n"},
      {"HIGH", false, "0 Quality [submenu]\n  30001 Low\n  30002 Medium\n  30003 High\n-\n20043 Loop\n"},
      {"AutoHigh", false, "0 Quality [submenu]\n  30001 Low\n  30002 Medium\n  30003 High\n-\n20043 Loop\n"},
  };
  for (const Row& row : rows) {
    PlayerMenuState player;
    player.quality = row.quality;
    player.loop = row.loop;
    EXPECT_EQ(Main(Input(record, prefs, player)), row.expected) << row.quality;
  }
}

TEST(MainMenu, EngineItemStatesFollowThePreferencesAndTheWindow) {
  settings::SettingsRecord record = CaptionedRecord();
  ShowAllEngineItems(record);
  struct Row {
    std::int32_t onTop, mute, audioMute, startup;
    bool setupVisible, maximised;
    std::string expected;
  };
  const Row rows[] = {
      {0, 0, 0, 0, false, false,
       "143 Setup\n135 On top\n136 Sound [checked]\n138 Music [checked]\n137 Startup\n142 Minimize\n144 Maximize\n"
       "141 Close\n"},
      {1, 1, 1, 1, true, true,
       "143 Setup [disabled]\n135 On top [checked]\n136 Sound\n138 Music\n137 Startup [checked]\n142 Minimize\n"
       "144 Restore\n141 Close\n"},
  };
  for (const Row& row : rows) {
    prefs::Preferences prefs = Prefs(0);
    prefs.AlwaysOnTop = row.onTop;
    prefs.Mute = row.mute;
    prefs.AudioMute = row.audioMute;
    prefs.WindowsStartup = row.startup;
    MainMenuInput input(record, prefs);
    input.setupDialogVisible = row.setupVisible;
    input.maximised = row.maximised;
    EXPECT_EQ(Main(input), row.expected);
  }
}

TEST(MainMenu, SwitchesOtherThanOneHideEngineItems) {
  settings::SettingsRecord record = CaptionedRecord();
  ShowAllEngineItems(record, 2);
  record.SetInt32(s::kShowCloseItem, 1);
  record.SetInt32(s::kShowSoundItem, -1);
  const prefs::Preferences prefs = Prefs(0);
  EXPECT_EQ(Main(Input(record, prefs)), "141 Close\n");
}

TEST(MainMenu, MenuKeyWithoutVariableSendsTheKeyInsteadOfAMenu) {
  settings::SettingsRecord record = CaptionedRecord();
  ShowAllEngineItems(record);
  const prefs::Preferences prefs = Prefs(1);
  struct Row {
    std::int32_t key;
    std::string_view variable;
    bool sendKey;
  };
  for (const Row& row : {Row{65, "", true}, Row{65, "choice", false}, Row{0, "", false}, Row{-3, "", true}}) {
    MainMenuInput input(record, prefs);
    input.menuKey = row.key;
    input.menuVariable = row.variable;
    const MainMenuPlan plan = BuildMainMenu(input);
    EXPECT_EQ(plan.sendKeyInstead, row.sendKey) << row.key << row.variable;
    EXPECT_EQ(plan.entries.empty(), row.sendKey);
  }
}

TEST(MainMenu, HugeRuntimeListsAreShownBoundedButChosenInFull) {
  settings::SettingsRecord record;
  const prefs::Preferences prefs = Prefs(0);
  std::vector<commands::CustomItem> runtime;
  for (int i = 0; i < 10000; ++i) runtime.push_back({"item " + std::to_string(i), false});
  runtime[3].caption = std::string(65536, 'w') + "&\tend";
  const MainMenuPlan plan = BuildMainMenu(Input(record, prefs, {}, runtime));
  ASSERT_EQ(plan.entries.size(), kMaxRuntimeItemsShown);
  EXPECT_EQ(plan.entries.back().id, kRuntimeItemIdBase + kMaxRuntimeItemsShown - 1);
  EXPECT_LE(plan.entries.back().id, 0xFFFFu) << "identifiers must fit a WM_COMMAND word";
  const MenuEntry* long_entry = FindEntry(plan.entries, kRuntimeItemIdBase + 3);
  ASSERT_NE(long_entry, nullptr);
  EXPECT_EQ(long_entry->caption, runtime[3].caption);
  EXPECT_EQ(ShownCaption(long_entry->caption).size(), kMaxCaptionShown);
  EXPECT_EQ(ShownCaption("a&b\tc"), "a&b\tc");
}

TEST(TrayMenu, EngineItemsThenMinimizeRestoreAndAlwaysClose) {
  struct Row {
    const char* name;
    std::int32_t switches;
    std::int32_t maximizeSwitch;
    bool visible;
    bool maximised;
    std::string expected;
  };
  const Row rows[] = {
      {"all off, visible: Minimize and Close anyway", 0, 0, true, false, "142 Minimize\n141 Close\n"},
      {"all off, hidden: Restore and Close", 0, 0, false, false, "140 Restore\n141 Close\n"},
      {"all on, visible", 1, 1, true, false,
       "143 Setup\n135 On top\n136 Sound [checked]\n138 Music [checked]\n137 Startup\n142 Minimize\n144 Maximize\n"
       "141 Close\n"},
      {"all on, maximised", 1, 1, true, true,
       "143 Setup\n135 On top\n136 Sound [checked]\n138 Music [checked]\n137 Startup\n142 Minimize\n140 Restore\n"
       "141 Close\n"},
      {"all on, hidden", 1, 1, false, false,
       "143 Setup\n135 On top\n136 Sound [checked]\n138 Music [checked]\n137 Startup\n140 Restore\n141 Close\n"},
      {"switches 2: only the maximize switch counts when non-zero", 2, 2, true, false,
       "142 Minimize\n144 Maximize\n141 Close\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    settings::SettingsRecord record = CaptionedRecord();
    ShowAllEngineItems(record, row.switches);
    record.SetInt32(s::kShowMaximizeItem, row.maximizeSwitch);
    const prefs::Preferences prefs = Prefs(0);
    TrayMenuInput input{record, prefs, row.visible, row.maximised};
    const std::vector<MenuEntry> entries = BuildTrayMenu(input);
    EXPECT_EQ(DescribeMenu(entries), row.expected);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().id, 141u);
  }
}

TEST(TrayMenu, SetupStaysEnabledWhileTheDialogIsOpen) {
  // The tray builder takes no dialog state at all: its Setup replaces the dialog.
  settings::SettingsRecord record = CaptionedRecord();
  record.SetInt32(s::kShowSetupItem, 1);
  prefs::Preferences prefs = Prefs(1);
  prefs.AlwaysOnTop = 1;
  const std::vector<MenuEntry> entries = BuildTrayMenu({record, prefs, true, false});
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().id, 143u);
  EXPECT_FALSE(entries.front().Is(kDisabled));
}

TEST(MenuChoice, IdentifiersClassify) {
  struct Row {
    std::uint32_t id;
    ChoiceKind kind;
  };
  const Row rows[] = {
      {135, ChoiceKind::EngineCommand}, {138, ChoiceKind::EngineCommand}, {139, ChoiceKind::None},
      {140, ChoiceKind::EngineCommand}, {144, ChoiceKind::EngineCommand}, {145, ChoiceKind::None},
      {20042, ChoiceKind::ZoomIn},      {20030, ChoiceKind::ZoomOut},     {20046, ChoiceKind::HundredPercent},
      {30001, ChoiceKind::QualityLow},  {30002, ChoiceKind::QualityMedium}, {30003, ChoiceKind::QualityHigh},
      {20039, ChoiceKind::Play},        {20043, ChoiceKind::Loop},        {20025, ChoiceKind::Rewind},
      {20040, ChoiceKind::Forward},     {20041, ChoiceKind::Back},        {41000, ChoiceKind::Notification},
      {50999, ChoiceKind::Notification}, {51000, ChoiceKind::None},       {0, ChoiceKind::None},
  };
  for (const Row& row : rows) EXPECT_EQ(ClassifyChoice(row.id), row.kind) << row.id;
}

TEST(MenuChoice, FindEntryLooksIntoSubmenusAndSkipsSeparators) {
  settings::SettingsRecord record;
  const prefs::Preferences prefs = Prefs(1);
  const MainMenuPlan plan = BuildMainMenu(Input(record, prefs));
  const MenuEntry* medium = FindEntry(plan.entries, kIdQualityMedium);
  ASSERT_NE(medium, nullptr);
  EXPECT_EQ(medium->caption, "Medium");
  EXPECT_EQ(FindEntry(plan.entries, 0), nullptr);
  EXPECT_EQ(FindEntry(plan.entries, 12345), nullptr);
}

TEST(MenuDescription, ControlCharactersAreEscaped) {
  const std::vector<MenuEntry> entries{{7, "a\tb\\c\x01", kChecked | kDisabled, {}}, {0, "-", kSeparator, {}}};
  EXPECT_EQ(DescribeMenu(entries), "7 a\\tb\\\\c\\x01 [checked] [disabled]\n-\n");
}

}  // namespace
}  // namespace vorlane::menus
