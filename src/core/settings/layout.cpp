// The one layout table of the settings record. Every byte of the record
// belongs to exactly one row; reserved rows are named after their offset.

#include <algorithm>

#include "core/settings/settings_record.h"

namespace vorlane::settings {
namespace {

using T = FieldType;

constexpr Field kLayout[] = {
    {0, 1, T::Flag, "custom_window_size", "take the window size from window_width and window_height instead of the movie's size"},
    {1, 1, T::Flag, "translucent_allowed", "translucent window allowed (layered window with per-pixel alpha)"},
    {2, 1, T::Flag, "start_playing", "start playing at once"},
    {3, 1, T::Flag, "loop", "loop the movie"},
    {4, 4, T::Int32, "window_width", "window width: pixels, or percent of the target monitor's width when size_in_percent is set"},
    {8, 4, T::Int32, "window_height", "window height: pixels, or percent of the target monitor's height"},
    {12, 1, T::Flag, "click_to_move", "click-to-move dragging"},
    {13, 1, T::Flag, "topmost_at_start", "make the window topmost during start-up"},
    {14, 1, T::Flag, "forced_full_screen", "start full-screen and stay so"},
    {15, 1, T::Flag, "rectangular_mode", "opaque player, no layering, no shaping"},
    {16, 4, T::Int32, "movement_mode", "0 none, 1 random, 2 on top of other windows, 3 bouncing, 4 follow the mouse cursor, 5 throwing"},
    {20, 1024, T::Text, "caption", "window caption and application title; also the wait window's caption"},
    {1044, 256, T::Text, "setup_caption", "Setup dialog caption"},
    {1300, 1024, T::Text, "setup_header", "Setup dialog header text"},
    {2324, 128, T::Text, "setup_label_mouse", "Setup label of the option mouse interaction"},
    {2452, 128, T::Text, "setup_label_display_right", "Setup label of the option display right-click menu"},
    {2580, 128, T::Text, "setup_label_midi_mute", "Setup label of the option MIDI mute (background audio)"},
    {2708, 128, T::Text, "setup_label_tray", "Setup label of the option sit in tray"},
    {2836, 128, T::Text, "setup_label_keyboard", "Setup label of the option keyboard interaction"},
    {2964, 128, T::Text, "setup_label_sound_mute", "Setup label of the option sound mute"},
    {3092, 128, T::Text, "setup_label_desktop_icon", "Setup label of the option desktop icon"},
    {3220, 128, T::Text, "setup_label_always_on_top", "Setup label of the option always on top"},
    {3348, 128, T::Text, "setup_label_windows_startup", "Setup label of the option run on Windows startup"},
    {3476, 1024, T::Text, "custom_menu_lines", "custom context-menu lines, one caption per line; an empty line is a separator"},
    {4500, 4, T::Colour, "key_colour", "key colour override; none = use the movie's background colour"},
    {4504, 8, T::Int32List, "start_quality", "start quality when not layered, when layered: 1 low, 2 medium, 3 high, other values leave the player's"},
    {4512, 1, T::Flag, "offer_packed_installer", "when the player is missing: offer the packed installer item"},
    {4513, 1, T::Flag, "offer_install_page", "when the player is missing: offer the installation web page"},
    {4514, 1, T::Flag, "drag_anywhere", "drag from anywhere, whatever cursor is shown"},
    {4515, 1, T::Reserved, "reserved_4515", "reserved"},
    {4516, 4, T::Int32, "follow_mouse_speed", "parameter of follow the mouse cursor (speed)"},
    {4520, 4, T::Int32, "on_top_bounce_factor", "parameter of on top of other windows (bounce factor in tenths)"},
    {4524, 4, T::Int32, "bouncing_step", "parameter of bouncing (pixels per step)"},
    {4528, 4, T::Policy, "policy_desktop_icon", "desktop icon"},
    {4532, 4, T::Policy, "policy_tray_icon", "tray icon"},
    {4536, 4, T::Switch, "start_hidden_in_tray", "start hidden in the tray when the tray icon preference is on"},
    {4540, 4, T::Policy, "policy_sound", "sound (forced off means sound off)"},
    {4544, 4, T::Policy, "policy_background_audio", "background audio (forced off means muted)"},
    {4548, 4, T::Switch, "audio_replay", "background audio starts again each time it ends"},
    {4552, 4, T::Int32, "audio_play_count", "background audio play count; 0 = endless"},
    {4556, 4, T::Policy, "policy_mouse_interaction", "mouse interaction"},
    {4560, 4, T::Int32, "windows_startup_allowed", "run on Windows start-up allowed; 0 = forced off and hidden, other values = the user's choice"},
    {4564, 4, T::Policy, "policy_keyboard_interaction", "keyboard interaction"},
    {4568, 4, T::Policy, "policy_display_right", "display right-click menu"},
    {4572, 4, T::Switch, "suppress_task_switching", "suppress task switching (system-key lock)"},
    {4576, 4, T::Switch, "ignore_alt_f4", "Alt+F4 does not close the main window"},
    {4580, 4, T::Switch, "keep_at_bottom", "keep the window at the bottom of the z-order"},
    {4584, 4, T::Switch, "suppress_screen_capture", "suppress screen-capture keys (system-key lock)"},
    {4588, 4, T::Int32, "legacy_full_screen_restore", "non-zero: restore a full-screen window on activation on Windows 95, 98 and Me, and the task-switch parts of the system-key lock"},
    {4592, 4, T::Int32, "show_close_item", "show the Close item (1 = shown)"},
    {4596, 4, T::Int32, "show_minimize_item", "show the Minimize item (1 = shown)"},
    {4600, 4, T::Int32, "show_maximize_item", "show the Maximize / Restore item (1 = shown)"},
    {4604, 4, T::Int32, "folder_mode", "folder mode: 0, 1 or 2 (other values act as 1)"},
    {4608, 4, T::Int32, "show_setup_item", "show the Setup item (1 = shown)"},
    {4612, 4, T::Switch, "suppress_screen_saver", "suppress the screen saver (system-key lock)"},
    {4616, 4, T::Switch, "escape_closes", "Esc closes the program"},
    {4620, 4, T::Switch, "single_instance", "single instance"},
    {4624, 1024, T::Text, "application_id", "application identifier: name of the single-instance mutex and of the preferences' reset marker"},
    {5648, 4, T::Switch, "hide_mouse_pointer", "hide the mouse pointer"},
    {5652, 4, T::Switch, "hide_taskbar_button", "keep the taskbar button hidden"},
    {5656, 1, T::Flag, "start_maximised", "start maximised"},
    {5657, 3, T::Reserved, "reserved_5657", "reserved"},
    {5660, 4, T::Int32, "keep_aspect_ratio", "non-zero: keep the movie's aspect ratio when the window is sized"},
    {5664, 4, T::Switch, "resizable_frame", "resizable (thick) frame; otherwise a dialog frame"},
    {5668, 4, T::Policy, "policy_always_on_top", "always on top"},
    {5672, 4, T::Int32, "size_in_percent", "non-zero: window_width and window_height are percentages"},
    {5676, 4, T::Switch, "no_frame", "no frame at all"},
    {5680, 4, T::Switch, "no_caption_bar", "no caption bar"},
    {5684, 4, T::Int32, "horizontal_position", "horizontal position (offset or absolute, see horizontal_placement)"},
    {5688, 4, T::Int32, "vertical_position", "vertical position (offset or absolute, see vertical_placement)"},
    {5692, 4, T::Switch, "all_monitors", "the target monitor is the bounding rectangle of all monitors"},
    {5696, 4, T::Switch, "full_screen_pending", "full-screen request pending"},
    {5700, 4, T::Int32, "monitor_number", "target monitor number, counted from 1"},
    {5704, 4, T::Int32, "vertical_placement", "0 offset from the top, 1 top, 2 centre, 3 bottom, other values absolute"},
    {5708, 4, T::Int32, "horizontal_placement", "0 offset from the left, 1 left, 2 centre, 3 right, other values absolute"},
    {5712, 4, T::Int32, "password_number", "stored password number (pack password <text>)"},
    {5716, 1024, T::Text, "password_caption", "password prompt caption"},
    {6740, 2572, T::Reserved, "reserved_6740", "reserved"},
    {9312, 4, T::Switch, "show_wait_window", "show the wait window during extraction"},
    {9316, 1024, T::Text, "wait_window_message", "wait window message"},
    {10340, 4, T::Switch, "password_required", "password required"},
    {10344, 1024, T::Text, "password_prompt", "password prompt text"},
    {11368, 1024, T::Text, "wrong_password_message", "wrong-password message"},
    {12392, 4, T::Int32, "splash_duration", "splash screen duration in seconds"},
    {12396, 1024, T::Text, "splash_setting", "splash setting text"},
    {13420, 2048, T::Text, "before_show_command", "before-show command, beginning \"beforeshow=\""},
    {15468, 16384, T::Bytes, "plugin_list", "plug-in list: one entry per plug-in (name, library file, parameters)"},
    {31852, 4, T::Int32, "hidden_items_count", "number of entries in hidden_items (set with the list)"},
    {31856, 200, T::Int32List, "hidden_items", "command identifiers of the player's menu items not shown"},
    {32056, 4, T::Int32, "enabled_shortcuts_count", "number of entries in enabled_shortcuts (set with the list)"},
    {32060, 200, T::Int32List, "enabled_shortcuts", "command identifiers whose Ctrl shortcut works"},
    {32260, 4, T::Int32, "full_screen_mode", "full-screen display mode selector"},
    {32264, 128, T::Text, "caption_close_item", "caption of the Close item"},
    {32392, 128, T::Text, "caption_setup_item", "caption of the Setup item"},
    {32520, 128, T::Text, "caption_minimize_item", "caption of the Minimize item"},
    {32648, 128, T::Text, "caption_restore_item", "caption of the Restore item"},
    {32776, 128, T::Text, "caption_maximize_item", "caption of the Maximize item"},
    {32904, 1, T::Flag, "tray_menu_left_click", "the tray icon's menu opens on a left click instead of a right click"},
    {32905, 128, T::Text, "caption_always_on_top_item", "caption of the Always on top item"},
    {33033, 128, T::Text, "caption_sound_item", "caption of the Sound item"},
    {33161, 128, T::Text, "caption_midi_item", "caption of the MIDI item"},
    {33289, 3, T::Reserved, "reserved_33289", "reserved"},
    {33292, 4, T::Int32, "show_always_on_top_item", "show the Always on top item (1 = shown)"},
    {33296, 4, T::Int32, "show_sound_item", "show the Sound item (1 = shown)"},
    {33300, 4, T::Int32, "show_midi_item", "show the MIDI item (1 = shown)"},
    {33304, 128, T::Text, "caption_windows_startup_item", "caption of the Run on Windows startup item"},
    {33432, 4, T::Int32, "show_windows_startup_item", "show the Run on Windows startup item (1 = shown)"},
    {33436, 1, T::Byte, "default_mouse_interaction", "default of the preference MouseInteraction"},
    {33437, 1, T::Byte, "default_keyboard_interaction", "default of the preference KeyboardInteraction"},
    {33438, 1, T::Byte, "default_display_right", "default of the preference DisplayRight"},
    {33439, 1, T::Byte, "default_mute", "default of the preference Mute"},
    {33440, 1, T::Byte, "default_audio_mute", "default of the preference AudioMute"},
    {33441, 1, T::Byte, "default_desktop_icon", "default of the preference Desktop_Icon"},
    {33442, 1, T::Byte, "default_system_tray_icon", "default of the preference SystemTray_Icon"},
    {33443, 1, T::Byte, "default_always_on_top", "default of the preference AlwaysOnTop"},
    {33444, 1, T::Byte, "default_windows_startup", "default of the preference WindowsStartup"},
    {33445, 1, T::Flag, "write_defaults_once", "write the defaults once per application identifier"},
    {33446, 1, T::Flag, "remember_position", "remember the window position"},
    {33447, 1, T::Reserved, "reserved_33447", "reserved"},
    {33448, 4, T::Int32, "joystick_mode", "0 or less off, 1 mouse absolute, 2 mouse relative, 3 keys"},
    {33452, 4, T::Switch, "dock_top", "docking at the top edge allowed"},
    {33456, 4, T::Switch, "dock_left", "docking at the left edge allowed"},
    {33460, 4, T::Switch, "dock_bottom", "docking at the bottom edge allowed"},
    {33464, 4, T::Switch, "dock_right", "docking at the right edge allowed"},
    {33468, 4, T::Int32, "dock_bar_thickness", "dock bar thickness in pixels"},
    {33472, 1, T::Flag, "app_bar_when_on_top", "use the shell's application bar even when always on top"},
    {33473, 1, T::Flag, "drag_when_full_screen", "allow dragging while full-screen or maximised"},
    {33474, 2, T::Reserved, "reserved_33474", "reserved"},
    {33476, 4, T::Int32, "credits_duration", "credits screen duration in seconds"},
    {33480, 1024, T::Text, "credits_setting", "credits setting text"},
    {34504, 1044, T::FontBlock, "font_mouse_label", "font of the Setup label mouse interaction"},
    {35548, 1044, T::FontBlock, "font_display_right_label", "font of the Setup label display right-click menu"},
    {36592, 1044, T::FontBlock, "font_midi_label", "font of the Setup label MIDI mute"},
    {37636, 1044, T::FontBlock, "font_tray_label", "font of the Setup label sit in tray"},
    {38680, 1044, T::FontBlock, "font_windows_startup_label", "font of the Setup label run on Windows startup"},
    {39724, 1044, T::FontBlock, "font_keyboard_label", "font of the Setup label keyboard interaction"},
    {40768, 1044, T::FontBlock, "font_sound_label", "font of the Setup label sound mute"},
    {41812, 1044, T::FontBlock, "font_desktop_icon_label", "font of the Setup label desktop icon"},
    {42856, 1044, T::FontBlock, "font_always_on_top_label", "font of the Setup label always on top"},
    {43900, 1044, T::FontBlock, "font_setup_header", "font of the Setup header text"},
    {44944, 4, T::Colour, "setup_separator_colour", "Setup dialog separator line colour"},
    {44948, 4, T::Colour, "setup_background_colour", "Setup dialog background colour"},
    {44952, 4, T::Int32, "setup_width", "Setup dialog width in pixels"},
    {44956, 4, T::Int32, "setup_height", "Setup dialog height in pixels"},
    {44960, 2048, T::Text, "installer_question", "question offering the packed installer; a format text with one integer (the movie's version)"},
    {47008, 2048, T::Text, "install_page_question", "question offering the installation web page; same form"},
    {49056, 4, T::ByteList, "joystick1_direction_keys", "joystick 1 key codes for up, down, left, right"},
    {49060, 4, T::ByteList, "joystick2_direction_keys", "joystick 2 key codes for up, down, left, right"},
    {49064, 10, T::Reserved, "reserved_49064", "reserved"},
    {49074, 4, T::ByteList, "joystick1_button_keys", "joystick 1 key codes for buttons 1 to 4"},
    {49078, 4, T::ByteList, "joystick2_button_keys", "joystick 2 key codes for buttons 1 to 4"},
    {49082, 1, T::Flag, "joystick1_disabled", "joystick 1 disabled at start"},
    {49083, 1, T::Flag, "joystick2_disabled", "joystick 2 disabled at start"},
    {49084, 1, T::Flag, "close_on_deactivate", "close the program when the application loses activation"},
    {49085, 3, T::Reserved, "reserved_49085", "reserved"},
};

}  // namespace

std::string_view TypeName(FieldType type) noexcept {
  switch (type) {
    case T::Flag: return "flag";
    case T::Byte: return "byte";
    case T::Int32: return "int32";
    case T::Colour: return "colour";
    case T::Policy: return "policy";
    case T::Switch: return "switch";
    case T::Text: return "text";
    case T::FontBlock: return "font";
    case T::Int32List: return "int32-list";
    case T::ByteList: return "byte-list";
    case T::Bytes: return "bytes";
    case T::Reserved: return "reserved";
  }
  return "?";
}

std::span<const Field> Layout() noexcept { return kLayout; }

const Field* FindField(std::string_view name) noexcept {
  for (const Field& field : kLayout) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

const Field* FieldAt(std::uint32_t offset) noexcept {
  if (offset >= kRecordSize) return nullptr;
  // The last row that starts at or before offset holds it, as the rows tile the record.
  const Field* after = std::upper_bound(std::begin(kLayout), std::end(kLayout), offset,
                                        [](std::uint32_t value, const Field& field) { return value < field.offset; });
  if (after == std::begin(kLayout)) return nullptr;
  const Field* field = after - 1;
  return offset < field->offset + field->size ? field : nullptr;
}

}  // namespace vorlane::settings
