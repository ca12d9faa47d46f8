// The system-key lock's hot keys, section name, shared block and message.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/settings/offsets.h"
#include "core/settings/settings_record.h"
#include "core/window/key_lock_rules.h"

namespace vorlane::window {
namespace {

std::uint32_t Get32(const std::vector<std::uint8_t>& view, std::size_t offset) {
  return view[offset] | view[offset + 1] << 8 | view[offset + 2] << 16 | static_cast<std::uint32_t>(view[offset + 3]) << 24;
}

TEST(KeyLockRules, SwitchesFromTheRecord) {
  settings::SettingsRecord record;
  EXPECT_FALSE(KeyLockSwitchesOf(record).Wanted());
  record.SetInt32(settings::kSuppressScreenCapture, 1);
  EXPECT_FALSE(KeyLockSwitchesOf(record).Wanted()) << "screen capture alone needs no library";
  record.SetInt32(settings::kSuppressScreenSaver, 7);
  EXPECT_TRUE(KeyLockSwitchesOf(record).Wanted());
  EXPECT_FALSE(KeyLockSwitchesOf(record).KeyboardHooks());
  record.SetInt32(settings::kLegacyFullScreenRestore, -1);
  EXPECT_TRUE(KeyLockSwitchesOf(record).KeyboardHooks());
}

TEST(KeyLockRules, HotKeysPerSwitch) {
  struct Case {
    KeyLockSwitches switches;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {{}, {}},
      {{.screenCapture = true}, {-2, -1}},
      {{.taskSwitching = true}, {2, 3, 4, 5}},
      {{.strongLock = true}, {1, 2, 3, 4, 5}},
      {{.screenSaver = true}, {}},
      {{true, true, true, true}, {-2, -1, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    std::vector<int> ids;
    for (const HotKey& key : KeyLockHotKeys(c.switches)) ids.push_back(key.id);
    EXPECT_EQ(ids, c.ids);
  }
  const auto all = KeyLockHotKeys({true, true, true, true});
  EXPECT_EQ(all[0], (HotKey{-2, 0, kKeyPrintScreen}));
  EXPECT_EQ(all[1], (HotKey{-1, kModAlt, kKeyPrintScreen}));
  EXPECT_EQ(all[2], (HotKey{1, kModAlt, kKeyTab}));
  EXPECT_EQ(all[3], (HotKey{2, kModShift | kModAlt, kKeyPrintScreen}));
  EXPECT_EQ(all[4], (HotKey{3, kModShift | kModAlt, kKeyNumLock}));
  EXPECT_EQ(all[5], (HotKey{4, kModControl | kModAlt, 'T'}));
  EXPECT_EQ(all[6], (HotKey{5, kModWin, 'U'}));
}

TEST(KeyLockRules, SharedBlockFieldsAndExitClearing) {
  EXPECT_EQ(KeyLockSectionName("_VRL_RT"), "TalvenorAXRunnerMapping_VRL_RT");
  std::vector<std::uint8_t> view(kKeyLockViewSize, 0xAA);
  view[96] = 1;
  KeyLockBlockValues values{0x11, 0x22, 0x33, 0x44, 0x5566, 0x77, 0x88, {.taskSwitching = false, .screenSaver = true}};
  values.switches.strongLock = true;
  FillKeyLockBlock(view, values);
  const std::pair<std::size_t, std::uint32_t> words[] = {{4, 0x11},    {8, 0x22},   {12, 0x33}, {16, 0x44},
                                                          {32, 0x5566}, {36, 0x44},  {60, 0x5566}, {64, 0x5566},
                                                          {84, 0x77},   {116, 0x88}, {1360, 0x77}};
  for (const auto& [offset, value] : words) EXPECT_EQ(Get32(view, offset), value) << offset;
  const std::pair<std::size_t, std::uint8_t> bytes[] = {{68, 0}, {76, 1}, {77, 0}, {78, 0},     {79, 0},  {80, 0},
                                                         {81, 0}, {82, 1}, {88, 0}, {1153, 1}, {2241, 1}, {2377, 1}};
  for (const auto& [offset, value] : bytes) EXPECT_EQ(view[offset], value) << offset;
  EXPECT_EQ(view[96], 1);
  EXPECT_EQ(view[100], 0xAA) << "fields not listed are not written";

  ClearKeyLockBlockAtExit(view);
  EXPECT_EQ(Get32(view, 32), 0u);
  EXPECT_EQ(Get32(view, 36), 0u);
  for (std::size_t i = 56; i < 70; ++i) EXPECT_EQ(view[i], 0) << i;
  EXPECT_EQ(view[70], 0xAA);
  EXPECT_EQ(Get32(view, 4), 0x11u);

  std::vector<std::uint8_t> shortView(100, 0xAA);
  FillKeyLockBlock(shortView, values);
  ClearKeyLockBlockAtExit(shortView);
  EXPECT_EQ(shortView, std::vector<std::uint8_t>(100, 0xAA));
}

// A block with the two DDE name fields as the lock library may leave them.
std::vector<std::uint8_t> BlockWithNames(std::string_view service, std::string_view topic) {
  std::vector<std::uint8_t> view(kKeyLockViewSize, 0);
  const auto put = [&view](std::size_t offset, std::string_view field) {
    std::copy(field.begin(), field.end(), view.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  put(kBlockDdeService, service);
  put(kBlockDdeTopic, topic);
  return view;
}

TEST(KeyLockRules, DdeNamesAreTheLengthPrefixedFields) {
  struct Case {
    std::string service;  // the field's bytes, length byte first
    std::string topic;
    std::optional<std::pair<std::string, std::string>> names;
  };
  const std::string full(kBlockDdeNameField, 'A');  // no zero anywhere: length 65, then 'A's
  const std::string longest = "\xFF" + std::string(255, 'x');
  const Case cases[] = {
      {"\x03Srv", "\x07Topic_1", std::pair<std::string, std::string>{"Srv", "Topic_1"}},
      {"", "", std::pair<std::string, std::string>{"", ""}},  // nothing written: empty names
      {"\x03SrvGarbage", "\x01T", std::pair<std::string, std::string>{"Srv", "T"}},
      {full, full, std::pair<std::string, std::string>{std::string(65, 'A'), std::string(65, 'A')}},
      {longest, "\x01T", std::pair<std::string, std::string>{std::string(255, 'x'), "T"}},
      {std::string("\x0ASrv\0\0\0\0\0\0\0", 11), "\x01T", std::nullopt},  // a zero within the length
      {"\x01S", std::string("\x02T\0", 3), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto names = ReadKeyLockDdeNames(BlockWithNames(c.service, c.topic));
    ASSERT_EQ(names.has_value(), c.names.has_value()) << c.service;
    if (!names) continue;
    EXPECT_EQ(names->service, c.names->first);
    EXPECT_EQ(names->topic, c.names->second);
  }
  EXPECT_EQ(ReadKeyLockDdeNames(std::vector<std::uint8_t>(kBlockDdeTopic + kBlockDdeNameField - 1, 0)), std::nullopt);
}

TEST(KeyLockRules, NotLoadedMessage) {
  EXPECT_EQ(KeyLockNotLoadedText(true, "Bad format."), "axdll.dll exists but have not loaded: Bad format.");
  EXPECT_EQ(KeyLockNotLoadedText(false, "Not found."), "axdll.dll not loaded: Not found.");
}

}  // namespace
}  // namespace vorlane::window
