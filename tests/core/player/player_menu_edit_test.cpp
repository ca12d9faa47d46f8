#include "core/player/player_menu_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/menus/menu_data.h"
#include "core/settings/offsets.h"

namespace vorlane::player {
namespace {

namespace s = vorlane::settings;
using Kind = PlayerMenuOperation::Kind;

PlayerMenuItem Item(std::int32_t id) { return {id, false, false}; }
PlayerMenuItem Separator() { return {0, true, false}; }
PlayerMenuItem Submenu() { return {0x1234, false, true}; }

// The player's menu: three zoom items, the quality submenu, play and loop,
// three navigation items and About, with separators between the groups.
std::vector<PlayerMenuItem> PlayerMenu() {
  return {Item(20042), Item(20030), Item(20046), Separator(), Submenu(),   Separator(), Item(20039),
          Item(20043), Separator(), Item(20025), Item(20040), Item(20041), Separator(), Item(20000)};
}

// A record with every engine switch 0, nothing hidden and no custom lines.
settings::SettingsRecord Bare() {
  settings::SettingsRecord record;
  for (const menus::EngineItemInfo& info : menus::EngineItems()) {
    record.SetInt32(info.switchOffset, 0);
    record.SetTextOf(info.captionOffset, 128, "cap" + std::to_string(info.playerMenuId));
  }
  record.SetTextOf(s::kCaptionRestoreItem, 128, "Restore it");
  return record;
}

void Hide(settings::SettingsRecord& record, std::initializer_list<std::int32_t> ids) {
  std::size_t i = 0;
  for (std::int32_t id : ids) record.SetInt32(s::kHiddenItems + 4 * static_cast<std::uint32_t>(i++), id);
  record.SetInt32(s::kHiddenItemsCount, static_cast<std::int32_t>(ids.size()));
}

std::vector<PlayerMenuItem> Edited(std::vector<PlayerMenuItem> items, const settings::SettingsRecord& record,
                                   const EngineMenuState& state = {}) {
  const auto operations = PlanPlayerMenuEdit(items, record, state);
  return ApplyPlayerMenuEdit(std::move(items), operations);
}

TEST(PlayerMenuEdit, NothingToDoLeavesTheMenuAsItIs) {
  EXPECT_TRUE(PlanPlayerMenuEdit(PlayerMenu(), Bare(), {}).empty());
}

TEST(PlayerMenuEdit, SetupAndCloseSwitchesAppendASeparatorAndBothInMenuOrder) {
  settings::SettingsRecord record = Bare();
  record.SetInt32(s::kShowSetupItem, 1);
  record.SetInt32(s::kShowCloseItem, 2);  // any non-zero value shows it here
  const auto operations = PlanPlayerMenuEdit(PlayerMenu(), record, {});
  const std::vector<PlayerMenuOperation> expected = {
      PlayerMenuOperation::Separator(),
      PlayerMenuOperation::Append(40007, "cap40007"),
      PlayerMenuOperation::Append(40006, "cap40006"),
  };
  EXPECT_EQ(operations, expected);
}

TEST(PlayerMenuEdit, HiddenItemsGoWithTheSeparatorsTheyWouldStrand) {
  struct Row {
    const char* what;
    std::initializer_list<std::int32_t> hidden;
    std::vector<PlayerMenuItem> result;
  };
  const Row rows[] = {
      {"the quality submenu", {menus::kSubmenuId},
       {Item(20042), Item(20030), Item(20046), Separator(), Item(20039), Item(20043), Separator(), Item(20025),
        Item(20040), Item(20041), Separator(), Item(20000)}},
      {"the whole first group", {20042, 20030, 20046},
       {Submenu(), Separator(), Item(20039), Item(20043), Separator(), Item(20025), Item(20040), Item(20041),
        Separator(), Item(20000)}},
      {"everything but About", {20042, 20030, 20046, -2, 20039, 20043, 20025, 20040, 20041}, {Item(20000)}},
      {"About, keeping the separator before it", {20000},
       {Item(20042), Item(20030), Item(20046), Separator(), Submenu(), Separator(), Item(20039), Item(20043),
        Separator(), Item(20025), Item(20040), Item(20041), Separator()}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    settings::SettingsRecord record = Bare();
    Hide(record, row.hidden);
    EXPECT_EQ(Edited(PlayerMenu(), record), row.result);
  }
}

TEST(PlayerMenuEdit, ASeparatorLeftAloneIsRemoved) {
  settings::SettingsRecord record = Bare();
  Hide(record, {1, 2});
  EXPECT_TRUE(Edited({Item(1), Item(2), Separator()}, record).empty());
  // Only the hidden-items list counts: identifiers past its count are not hidden.
  record.SetInt32(s::kHiddenItemsCount, 1);
  EXPECT_EQ(Edited({Item(1), Item(2), Separator()}, record), (std::vector{Item(2), Separator()}));
}

TEST(PlayerMenuEdit, CustomLinesFollowOneSeparatorWithTheirLineIdentifiers) {
  struct Row {
    const char* lines;
    std::vector<PlayerMenuItem> menu;
    std::vector<PlayerMenuItem> result;
  };
  const Row rows[] = {
      // A, A, an empty line, an empty line and B give A, a separator and B.
      {"A\r\nA\r\n\r\n\nB", {Item(1)}, {Item(1), Separator(), Item(41000), {41002, true, false}, Item(41004)}},
      // A menu that already ends with a separator gets no second one.
      {"A", {Item(1), Separator()}, {Item(1), Separator(), Item(41000)}},
      // A leading empty line does not make two separators in a row.
      {"\nA\n", {Item(1)}, {Item(1), Separator(), Item(41001)}},
      {"\n\n", {Item(1)}, {Item(1)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lines);
    settings::SettingsRecord record = Bare();
    record.SetText(s::kCustomMenuLines, row.lines);
    EXPECT_EQ(Edited(row.menu, record), row.result);
  }
}

TEST(PlayerMenuEdit, CustomLinesAndEngineItemsShareOneSeparatorBetweenThem) {
  settings::SettingsRecord record = Bare();
  record.SetText(s::kCustomMenuLines, "Line\n-");
  record.SetInt32(s::kShowMinimizeItem, 1);
  EXPECT_EQ(Edited({Item(1)}, record),
            (std::vector{Item(1), Separator(), Item(41000), PlayerMenuItem{41001, true, false}, Item(40008)}));
}

TEST(PlayerMenuEdit, EngineItemsCarryTheirChecksAndTheMaximizeOrRestoreCaption) {
  settings::SettingsRecord record = Bare();
  for (const menus::EngineItemInfo& info : menus::EngineItems()) record.SetInt32(info.switchOffset, 1);
  struct Row {
    EngineMenuState state;
    std::vector<bool> checks;  // in menu order
    const char* maximizeCaption;
  };
  const Row rows[] = {
      {{false, true, true, false, false}, {false, false, true, true, false, false, false, false}, "cap40009"},
      {{true, false, false, true, true}, {false, true, false, false, true, false, false, false}, "Restore it"},
  };
  for (const Row& row : rows) {
    const auto operations = PlanPlayerMenuEdit(std::span<const PlayerMenuItem>(), record, row.state);
    ASSERT_EQ(operations.size(), 9u);
    EXPECT_EQ(operations[0].kind, Kind::AppendSeparator);
    const std::uint32_t ids[] = {40007, 40012, 40013, 40015, 40014, 40008, 40009, 40006};
    for (std::size_t i = 0; i < 8; ++i) {
      SCOPED_TRACE(ids[i]);
      EXPECT_EQ(operations[i + 1].id, ids[i]);
      EXPECT_EQ(operations[i + 1].checked, row.checks[i]);
    }
    EXPECT_EQ(operations[7].caption, row.maximizeCaption);
  }
}

TEST(PlayerMenuEdit, CaptionsHoldAtMost127Characters) {
  settings::SettingsRecord record = Bare();
  record.SetInt32(s::kShowSetupItem, 1);
  std::string full(128, 'x');
  record.SetBytes(s::kCaptionSetupItem, 128,
                  std::span(reinterpret_cast<const std::uint8_t*>(full.data()), full.size()));
  const std::vector<PlayerMenuItem> menu{Item(1)};
  const auto operations = PlanPlayerMenuEdit(menu, record, {});
  ASSERT_EQ(operations.size(), 2u);
  EXPECT_EQ(operations[1].caption, std::string(127, 'x'));
}

}  // namespace
}  // namespace vorlane::player
