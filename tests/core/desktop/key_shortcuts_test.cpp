#include "core/desktop/key_shortcuts.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/settings/offsets.h"

namespace vorlane::desktop {
namespace {

namespace s = settings;

settings::SettingsRecord Record(std::initializer_list<std::int32_t> enabled, std::int32_t escape = 0,
                                std::int32_t altF4 = 0) {
  settings::SettingsRecord record;
  std::size_t i = 0;
  for (std::int32_t id : enabled) record.SetInt32(s::kEnabledShortcuts + static_cast<std::uint32_t>(4 * i++), id);
  record.SetInt32(s::kEnabledShortcutsCount, static_cast<std::int32_t>(enabled.size()));
  record.SetInt32(s::kEscapeCloses, escape);
  record.SetInt32(s::kIgnoreAltF4, altF4);
  return record;
}

constexpr ShiftState kNone{};
constexpr ShiftState kCtrl{.ctrl = true};
constexpr ShiftState kAlt{.alt = true};

const auto kAllEight = {20039, 20041, 20040, 20034, 20048, 20037, 20007, 20025};

TEST(KeyShortcuts, EveryCtrlShortcutActsWhenEnabled) {
  const settings::SettingsRecord record = Record(kAllEight);
  struct Case {
    std::uint32_t key;
    KeyAction action;
  } cases[] = {
      {vk::kReturn, KeyAction::TogglePlaying}, {vk::kLeft, KeyAction::Back},
      {vk::kRight, KeyAction::Forward},        {'A', KeyAction::ShowWholeMovie},
      {'F', KeyAction::ToggleFullScreen},      {'H', KeyAction::HighQuality},
      {'Q', KeyAction::PostClose},             {'R', KeyAction::Rewind},
      {'B', KeyAction::None},                  {vk::kSpace, KeyAction::None},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyDownAction(c.key, kCtrl, record), c.action) << c.key;
}

TEST(KeyShortcuts, ShiftStateMustBeExactlyCtrl) {
  const settings::SettingsRecord record = Record(kAllEight);
  const ShiftState states[] = {
      kNone,
      {.shift = true, .ctrl = true},
      {.ctrl = true, .alt = true},
      {.ctrl = true, .mouseButton = true},
      {.shift = true},
  };
  for (const ShiftState& state : states) {
    EXPECT_EQ(KeyDownAction('R', state, record), KeyAction::None)
        << state.shift << state.ctrl << state.alt << state.mouseButton;
  }
}

TEST(KeyShortcuts, OnlyTheFirstCountEntriesEnableAShortcut) {
  EXPECT_EQ(KeyDownAction('R', kCtrl, Record({})), KeyAction::None);
  EXPECT_EQ(KeyDownAction('Q', kCtrl, Record({20025})), KeyAction::None);
  EXPECT_EQ(KeyDownAction('R', kCtrl, Record({20025})), KeyAction::Rewind);

  // 20007 stands in the list but past the count.
  settings::SettingsRecord record = Record({20025, 20007});
  record.SetInt32(s::kEnabledShortcutsCount, 1);
  EXPECT_EQ(KeyDownAction('Q', kCtrl, record), KeyAction::None);
  // A negative count enables nothing; a huge one reads no further than the list.
  record.SetInt32(s::kEnabledShortcutsCount, -3);
  EXPECT_EQ(KeyDownAction('R', kCtrl, record), KeyAction::None);
  record.SetInt32(s::kEnabledShortcutsCount, 0x7FFFFFFF);
  EXPECT_EQ(KeyDownAction('Q', kCtrl, record), KeyAction::PostClose);
  // The entry just after the 50-entry list must not count.
  settings::SettingsRecord past;
  past.SetInt32(s::kEnabledShortcutsCount, 51);
  past.SetInt32(s::kEnabledShortcuts + 4 * 50, 20025);
  EXPECT_EQ(KeyDownAction('R', kCtrl, past), KeyAction::None);
}

TEST(KeyShortcuts, EscapeAndAltF4FollowTheirSwitches) {
  struct Case {
    std::int32_t escape, altF4;
    std::uint32_t key;
    ShiftState shift;
    KeyAction action;
  } cases[] = {
      {1, 0, vk::kEscape, kNone, KeyAction::CloseWindow},
      {1, 0, vk::kEscape, kCtrl, KeyAction::CloseWindow},
      {0, 0, vk::kEscape, kNone, KeyAction::None},
      {2, 0, vk::kEscape, kNone, KeyAction::None},
      {0, 1, vk::kF4, kAlt, KeyAction::SuppressKey},
      {0, 1, vk::kF4, {.shift = true, .alt = true}, KeyAction::None},
      {0, 1, vk::kF4, kNone, KeyAction::None},
      {0, 0, vk::kF4, kAlt, KeyAction::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeyDownAction(c.key, c.shift, Record(kAllEight, c.escape, c.altF4)), c.action)
        << c.escape << " " << c.altF4 << " " << c.key;
}

}  // namespace
}  // namespace vorlane::desktop
