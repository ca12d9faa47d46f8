#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/offsets.h"
#include "core/settings/settings_record.h"

namespace vorlane::settings {
namespace {

TEST(SettingsLayout, EveryByteBelongsToExactlyOneRow) {
  std::vector<int> owners(kRecordSize, 0);
  for (const Field& field : Layout()) {
    ASSERT_GT(field.size, 0u) << field.name;
    ASSERT_LE(field.offset + field.size, kRecordSize) << field.name;
    for (std::uint32_t i = field.offset; i < field.offset + field.size; ++i) ++owners[i];
  }
  for (std::size_t i = 0; i < kRecordSize; ++i) ASSERT_EQ(owners[i], 1) << "byte " << i;
}

TEST(SettingsLayout, RowsAreInOffsetOrderWithUniqueNames) {
  std::set<std::string_view> names;
  std::uint32_t next = 0;
  for (const Field& field : Layout()) {
    EXPECT_EQ(field.offset, next) << field.name;
    next = field.offset + field.size;
    EXPECT_TRUE(names.insert(field.name).second) << field.name;
    EXPECT_FALSE(field.description.empty()) << field.name;
    for (char c : field.name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << field.name;
  }
}

TEST(SettingsLayout, TypeSizesAgree) {
  for (const Field& field : Layout()) {
    switch (field.type) {
      case FieldType::Flag:
      case FieldType::Byte: EXPECT_EQ(field.size, 1u) << field.name; break;
      case FieldType::Int32:
      case FieldType::Colour:
      case FieldType::Policy:
      case FieldType::Switch: EXPECT_EQ(field.size, 4u) << field.name; break;
      case FieldType::FontBlock: EXPECT_EQ(field.size, font::kBlockSize) << field.name; break;
      case FieldType::Int32List: EXPECT_EQ(field.size % 4, 0u) << field.name; break;
      case FieldType::Reserved: EXPECT_EQ(field.name, "reserved_" + std::to_string(field.offset)); break;
      default: break;
    }
  }
}

TEST(SettingsLayout, LooksUpByNameAndByAnyByteOfARow) {
  const Field* caption = FindField("caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->offset, 20u);
  EXPECT_EQ(caption->size, 1024u);
  EXPECT_EQ(FindField("no_such_field"), nullptr);
  EXPECT_EQ(FieldAt(20), caption);
  EXPECT_EQ(FieldAt(1043), caption);
  EXPECT_EQ(FieldAt(1044)->name, "setup_caption");
  EXPECT_EQ(FieldAt(0)->name, "custom_window_size");
  EXPECT_EQ(FieldAt(32905)->name, "caption_always_on_top_item");
  EXPECT_EQ(FieldAt(49087)->name, "reserved_49085");
  EXPECT_EQ(FieldAt(49088), nullptr);
  EXPECT_EQ(FieldAt(0xFFFFFFFFu), nullptr);
}

// Each named offset against the row of the same name: they cannot drift apart.
TEST(SettingsOffsets, EachConstantIsItsRowsOffset) {
  const std::vector<std::pair<std::uint32_t, std::string_view>> constants = {
      {kCustomWindowSize, "custom_window_size"},
      {kTranslucentAllowed, "translucent_allowed"},
      {kStartPlaying, "start_playing"},
      {kLoop, "loop"},
      {kWindowWidth, "window_width"},
      {kWindowHeight, "window_height"},
      {kClickToMove, "click_to_move"},
      {kTopmostAtStart, "topmost_at_start"},
      {kForcedFullScreen, "forced_full_screen"},
      {kRectangularMode, "rectangular_mode"},
      {kMovementMode, "movement_mode"},
      {kCaption, "caption"},
      {kSetupCaption, "setup_caption"},
      {kSetupHeader, "setup_header"},
      {kSetupLabelMouse, "setup_label_mouse"},
      {kSetupLabelDisplayRight, "setup_label_display_right"},
      {kSetupLabelMidiMute, "setup_label_midi_mute"},
      {kSetupLabelTray, "setup_label_tray"},
      {kSetupLabelKeyboard, "setup_label_keyboard"},
      {kSetupLabelSoundMute, "setup_label_sound_mute"},
      {kSetupLabelDesktopIcon, "setup_label_desktop_icon"},
      {kSetupLabelAlwaysOnTop, "setup_label_always_on_top"},
      {kSetupLabelWindowsStartup, "setup_label_windows_startup"},
      {kCustomMenuLines, "custom_menu_lines"},
      {kKeyColour, "key_colour"},
      {kStartQuality, "start_quality"},
      {kOfferPackedInstaller, "offer_packed_installer"},
      {kOfferInstallPage, "offer_install_page"},
      {kDragAnywhere, "drag_anywhere"},
      {kReserved4515, "reserved_4515"},
      {kFollowMouseSpeed, "follow_mouse_speed"},
      {kOnTopBounceFactor, "on_top_bounce_factor"},
      {kBouncingStep, "bouncing_step"},
      {kPolicyDesktopIcon, "policy_desktop_icon"},
      {kPolicyTrayIcon, "policy_tray_icon"},
      {kStartHiddenInTray, "start_hidden_in_tray"},
      {kPolicySound, "policy_sound"},
      {kPolicyBackgroundAudio, "policy_background_audio"},
      {kAudioReplay, "audio_replay"},
      {kAudioPlayCount, "audio_play_count"},
      {kPolicyMouseInteraction, "policy_mouse_interaction"},
      {kWindowsStartupAllowed, "windows_startup_allowed"},
      {kPolicyKeyboardInteraction, "policy_keyboard_interaction"},
      {kPolicyDisplayRight, "policy_display_right"},
      {kSuppressTaskSwitching, "suppress_task_switching"},
      {kIgnoreAltF4, "ignore_alt_f4"},
      {kKeepAtBottom, "keep_at_bottom"},
      {kSuppressScreenCapture, "suppress_screen_capture"},
      {kLegacyFullScreenRestore, "legacy_full_screen_restore"},
      {kShowCloseItem, "show_close_item"},
      {kShowMinimizeItem, "show_minimize_item"},
      {kShowMaximizeItem, "show_maximize_item"},
      {kFolderMode, "folder_mode"},
      {kShowSetupItem, "show_setup_item"},
      {kSuppressScreenSaver, "suppress_screen_saver"},
      {kEscapeCloses, "escape_closes"},
      {kSingleInstance, "single_instance"},
      {kApplicationId, "application_id"},
      {kHideMousePointer, "hide_mouse_pointer"},
      {kHideTaskbarButton, "hide_taskbar_button"},
      {kStartMaximised, "start_maximised"},
      {kReserved5657, "reserved_5657"},
      {kKeepAspectRatio, "keep_aspect_ratio"},
      {kResizableFrame, "resizable_frame"},
      {kPolicyAlwaysOnTop, "policy_always_on_top"},
      {kSizeInPercent, "size_in_percent"},
      {kNoFrame, "no_frame"},
      {kNoCaptionBar, "no_caption_bar"},
      {kHorizontalPosition, "horizontal_position"},
      {kVerticalPosition, "vertical_position"},
      {kAllMonitors, "all_monitors"},
      {kFullScreenPending, "full_screen_pending"},
      {kMonitorNumber, "monitor_number"},
      {kVerticalPlacement, "vertical_placement"},
      {kHorizontalPlacement, "horizontal_placement"},
      {kPasswordNumber, "password_number"},
      {kPasswordCaption, "password_caption"},
      {kReserved6740, "reserved_6740"},
      {kShowWaitWindow, "show_wait_window"},
      {kWaitWindowMessage, "wait_window_message"},
      {kPasswordRequired, "password_required"},
      {kPasswordPrompt, "password_prompt"},
      {kWrongPasswordMessage, "wrong_password_message"},
      {kSplashDuration, "splash_duration"},
      {kSplashSetting, "splash_setting"},
      {kBeforeShowCommand, "before_show_command"},
      {kPluginList, "plugin_list"},
      {kHiddenItemsCount, "hidden_items_count"},
      {kHiddenItems, "hidden_items"},
      {kEnabledShortcutsCount, "enabled_shortcuts_count"},
      {kEnabledShortcuts, "enabled_shortcuts"},
      {kFullScreenMode, "full_screen_mode"},
      {kCaptionCloseItem, "caption_close_item"},
      {kCaptionSetupItem, "caption_setup_item"},
      {kCaptionMinimizeItem, "caption_minimize_item"},
      {kCaptionRestoreItem, "caption_restore_item"},
      {kCaptionMaximizeItem, "caption_maximize_item"},
      {kTrayMenuLeftClick, "tray_menu_left_click"},
      {kCaptionAlwaysOnTopItem, "caption_always_on_top_item"},
      {kCaptionSoundItem, "caption_sound_item"},
      {kCaptionMidiItem, "caption_midi_item"},
      {kReserved33289, "reserved_33289"},
      {kShowAlwaysOnTopItem, "show_always_on_top_item"},
      {kShowSoundItem, "show_sound_item"},
      {kShowMidiItem, "show_midi_item"},
      {kCaptionWindowsStartupItem, "caption_windows_startup_item"},
      {kShowWindowsStartupItem, "show_windows_startup_item"},
      {kDefaultMouseInteraction, "default_mouse_interaction"},
      {kDefaultKeyboardInteraction, "default_keyboard_interaction"},
      {kDefaultDisplayRight, "default_display_right"},
      {kDefaultMute, "default_mute"},
      {kDefaultAudioMute, "default_audio_mute"},
      {kDefaultDesktopIcon, "default_desktop_icon"},
      {kDefaultSystemTrayIcon, "default_system_tray_icon"},
      {kDefaultAlwaysOnTop, "default_always_on_top"},
      {kDefaultWindowsStartup, "default_windows_startup"},
      {kWriteDefaultsOnce, "write_defaults_once"},
      {kRememberPosition, "remember_position"},
      {kReserved33447, "reserved_33447"},
      {kJoystickMode, "joystick_mode"},
      {kDockTop, "dock_top"},
      {kDockLeft, "dock_left"},
      {kDockBottom, "dock_bottom"},
      {kDockRight, "dock_right"},
      {kDockBarThickness, "dock_bar_thickness"},
      {kAppBarWhenOnTop, "app_bar_when_on_top"},
      {kDragWhenFullScreen, "drag_when_full_screen"},
      {kReserved33474, "reserved_33474"},
      {kCreditsDuration, "credits_duration"},
      {kCreditsSetting, "credits_setting"},
      {kFontMouseLabel, "font_mouse_label"},
      {kFontDisplayRightLabel, "font_display_right_label"},
      {kFontMidiLabel, "font_midi_label"},
      {kFontTrayLabel, "font_tray_label"},
      {kFontWindowsStartupLabel, "font_windows_startup_label"},
      {kFontKeyboardLabel, "font_keyboard_label"},
      {kFontSoundLabel, "font_sound_label"},
      {kFontDesktopIconLabel, "font_desktop_icon_label"},
      {kFontAlwaysOnTopLabel, "font_always_on_top_label"},
      {kFontSetupHeader, "font_setup_header"},
      {kSetupSeparatorColour, "setup_separator_colour"},
      {kSetupBackgroundColour, "setup_background_colour"},
      {kSetupWidth, "setup_width"},
      {kSetupHeight, "setup_height"},
      {kInstallerQuestion, "installer_question"},
      {kInstallPageQuestion, "install_page_question"},
      {kJoystick1DirectionKeys, "joystick1_direction_keys"},
      {kJoystick2DirectionKeys, "joystick2_direction_keys"},
      {kReserved49064, "reserved_49064"},
      {kJoystick1ButtonKeys, "joystick1_button_keys"},
      {kJoystick2ButtonKeys, "joystick2_button_keys"},
      {kJoystick1Disabled, "joystick1_disabled"},
      {kJoystick2Disabled, "joystick2_disabled"},
      {kCloseOnDeactivate, "close_on_deactivate"},
      {kReserved49085, "reserved_49085"},
  };
  EXPECT_EQ(constants.size(), Layout().size());
  for (const auto& [offset, name] : constants) {
    const Field* field = FindField(name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_EQ(field->offset, offset) << name;
  }
}

TEST(SettingsRecord, ReadsLittleEndianTypes) {
  SettingsRecord record;
  auto bytes = record.MutableBytes();
  bytes[kKeyColour] = 0x11;
  bytes[kKeyColour + 1] = 0x22;
  bytes[kKeyColour + 2] = 0x33;
  bytes[kKeyColour + 3] = 0x00;
  EXPECT_EQ(record.Colour(kKeyColour), 0x00332211u);
  record.SetInt32(kMovementMode, -2);
  EXPECT_EQ(record.Int32(kMovementMode), -2);
  EXPECT_EQ(bytes[kMovementMode], 0xFE);
  EXPECT_EQ(bytes[kMovementMode + 3], 0xFF);
  record.SetByte(kLoop, 7);
  EXPECT_TRUE(record.Flag(kLoop));
  EXPECT_EQ(record.Byte(kLoop), 7);
  EXPECT_FALSE(record.Flag(kStartPlaying));
}

TEST(SettingsRecord, SwitchIsOnOnlyAtOne) {
  SettingsRecord record;
  for (const auto& [value, on] : std::vector<std::pair<std::int32_t, bool>>{{0, false}, {1, true}, {2, false}, {-1, false}}) {
    record.SetInt32(kSingleInstance, value);
    EXPECT_EQ(record.Switch(kSingleInstance), on) << value;
    record.SetInt32(kPolicyTrayIcon, value);
    EXPECT_EQ(record.Policy(kPolicyTrayIcon), value);
  }
}

TEST(SettingsRecord, TextEndsAtZeroOrAtTheFieldsEnd) {
  SettingsRecord record;
  record.SetText(kCaption, "Vorlane demo");
  EXPECT_EQ(record.Text(kCaption), "Vorlane demo");
  // A slot filled to its last byte is read as the whole slot, never past it.
  std::fill_n(record.MutableBytes().begin() + kCaptionCloseItem, 128, std::uint8_t{'x'});
  std::fill_n(record.MutableBytes().begin() + kCaptionSetupItem, 128, std::uint8_t{'y'});
  EXPECT_EQ(record.Text(kCaptionCloseItem), std::string(128, 'x'));
  // The odd-offset slot right after the one-byte flag at 32904.
  record.SetByte(kTrayMenuLeftClick, 1);
  record.SetText(kCaptionAlwaysOnTopItem, "On top");
  EXPECT_EQ(record.Text(kCaptionAlwaysOnTopItem), "On top");
  EXPECT_EQ(record.Byte(kTrayMenuLeftClick), 1);
  EXPECT_EQ(kCaptionAlwaysOnTopItem, 32905u);
}

TEST(SettingsRecord, SetTextTruncatesAndClearsTheRestOfTheField) {
  SettingsRecord record;
  record.SetText(kCaptionSoundItem, std::string(300, 'a'));
  EXPECT_EQ(record.Text(kCaptionSoundItem), std::string(128, 'a'));
  EXPECT_EQ(record.Byte(kCaptionMidiItem), 0);
  record.SetText(kCaptionSoundItem, "ab");
  EXPECT_EQ(record.Text(kCaptionSoundItem), "ab");
  EXPECT_EQ(record.Byte(kCaptionSoundItem + 2), 0);
  EXPECT_EQ(record.Byte(kCaptionSoundItem + 127), 0);
}

TEST(SettingsRecord, TextNeedsTheStartOfATextRow) {
  SettingsRecord record;
  record.SetText(kCaption, "abc");
  EXPECT_EQ(record.Text(kCaption + 1), "");
  EXPECT_EQ(record.Text(kWindowWidth), "");
  record.SetText(kWindowWidth, "zz");
  EXPECT_EQ(record.Int32(kWindowWidth), 0);
}

TEST(SettingsRecord, LoadPadsAShortBlockAndIgnoresExtraBytes) {
  SettingsRecord record;
  std::ranges::fill(record.MutableBytes(), std::uint8_t{0xAA});
  std::vector<std::uint8_t> block(40000, 0x55);
  record.Load(block);
  EXPECT_EQ(record.Byte(39999), 0x55);
  for (std::size_t i = 40000; i < kRecordSize; ++i) ASSERT_EQ(record.Bytes()[i], 0) << i;

  std::vector<std::uint8_t> longer(kRecordSize + 100, 0x77);
  record.Load(longer);
  EXPECT_EQ(record.Byte(kRecordSize - 1), 0x77);
}

TEST(SettingsRecord, FontBlockRoundTrips) {
  SettingsRecord record;
  const Font font{0x00112233, -13, "Tahoma", 2, 9, 0b1011};
  record.SetFont(kFontSetupHeader, font);
  EXPECT_EQ(record.FontAt(kFontSetupHeader), font);
  EXPECT_EQ(record.Colour(kFontSetupHeader + font::kColour), 0x00112233u);
  EXPECT_EQ(record.Int32(kFontSetupHeader + font::kHeight), -13);
  EXPECT_EQ(record.Byte(kFontSetupHeader + font::kPitch), 2);
  EXPECT_EQ(record.Int32(kFontSetupHeader + font::kPoints), 9);
  EXPECT_EQ(record.Byte(kFontSetupHeader + font::kStyle), 0b1011);
  // The neighbouring colour row is untouched.
  EXPECT_EQ(record.Colour(kSetupSeparatorColour), 0u);
}

TEST(SettingsRecord, ListsReadByElementAndStayInsideTheRecord) {
  SettingsRecord record;
  record.SetInt32(kStartQuality, 1);
  record.SetInt32(kStartQuality + 4, 3);
  EXPECT_EQ(record.ListInt32(kStartQuality, 0), 1);
  EXPECT_EQ(record.ListInt32(kStartQuality, 1), 3);
  record.SetByte(kJoystick2ButtonKeys + 3, 65);
  EXPECT_EQ(record.ListByte(kJoystick2ButtonKeys, 3), 65);
  EXPECT_EQ(record.ListInt32(kRecordSize - 4, 1), 0);
  EXPECT_EQ(record.ListInt32(kHiddenItems, SIZE_MAX), 0);
  EXPECT_EQ(record.ListByte(0xFFFFFFF0u, 20), 0);
  EXPECT_EQ(record.Int32(kRecordSize - 2), 0);
  record.SetInt32(kRecordSize - 2, -1);
  EXPECT_EQ(record.Byte(kRecordSize - 2), 0);
}

TEST(SettingsRecord, FieldBytesCoverTheWholeRow) {
  SettingsRecord record;
  EXPECT_EQ(record.FieldBytes(kPluginList).size(), 16384u);
  EXPECT_TRUE(record.FieldBytes(kPluginList + 1).empty());
  const std::vector<std::uint8_t> data = {'a', 11, 'b', ' ', 10};
  record.SetBytes(kPluginList, 16384, data);
  EXPECT_EQ(record.FieldBytes(kPluginList)[1], 11);
  EXPECT_EQ(record.Int32(kHiddenItemsCount), 0);
}

}  // namespace
}  // namespace vorlane::settings
