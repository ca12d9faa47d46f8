// Menu entries turned into native menus under Wine and read back: items,
// separators, submenus, check marks, disabled states and identifiers survive
// the trip; captions are cut to what the menu shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/menus/menu_builder.h"
#include "core/settings/offsets.h"
#include "desktop/native_menu.h"

namespace vorlane::desktop {
namespace {

namespace s = vorlane::settings;

TEST(NativeMenu, AFullMainMenuReadsBackAsBuilt) {
  settings::SettingsRecord record;
  record.SetText(s::kCustomMenuLines, "Help\n\nAbout & more\tF1");
  record.SetInt32(s::kShowSetupItem, 1);
  record.SetText(s::kCaptionSetupItem, "Setup...");
  record.SetInt32(s::kShowSoundItem, 1);
  record.SetText(s::kCaptionSoundItem, "Sound");
  prefs::Preferences prefs;
  prefs.DisplayRight = 1;
  const std::vector<commands::CustomItem> runtime{{"Open", true}, {std::string(400, 'L'), false}};
  menus::MainMenuInput input(record, prefs);
  input.player.quality = "Medium";
  input.player.loop = true;
  input.runtimeItems = runtime;
  input.setupDialogVisible = true;
  const std::vector<menus::MenuEntry> entries = menus::BuildMainMenu(input).entries;

  const framework::Menu menu = BuildNativeMenu(entries);
  ASSERT_TRUE(menu);
  std::vector<menus::MenuEntry> expected = entries;
  for (menus::MenuEntry& entry : expected) entry.caption = std::string(menus::ShownCaption(entry.caption));
  EXPECT_EQ(menus::DescribeMenu(ReadNativeMenu(menu.Get())), menus::DescribeMenu(expected));
  EXPECT_EQ(ReadNativeMenu(menu.Get())[14].caption, std::string(255, 'L'));
}

}  // namespace
}  // namespace vorlane::desktop
