#pragma once
// What the main window's key-down handler does with a key: Esc may close
// the program, Alt+F4 may be swallowed, and eight Ctrl shortcuts drive the
// player when the author enabled them. Decided here, carried out by the
// main form.

#include <cstdint>

#include "core/settings/settings_record.h"

namespace vorlane::desktop {

// Virtual-key codes the handler knows.
namespace vk {
inline constexpr std::uint32_t kReturn = 0x0D;
inline constexpr std::uint32_t kEscape = 0x1B;
inline constexpr std::uint32_t kSpace = 0x20;
inline constexpr std::uint32_t kLeft = 0x25;
inline constexpr std::uint32_t kRight = 0x27;
inline constexpr std::uint32_t kF4 = 0x73;
}  // namespace vk

struct ShiftState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool mouseButton = false;  // any of the three mouse buttons held
};

enum class KeyAction {
  None,
  CloseWindow,       // Esc, when the settings allow it
  SuppressKey,       // Alt+F4 swallowed: the key becomes 0
  TogglePlaying,     // Ctrl+Enter: Stop when playing, otherwise Play
  Back,              // Ctrl+Left
  Forward,           // Ctrl+Right
  ShowWholeMovie,    // Ctrl+A: zoom to the movie's frame rectangle
  ToggleFullScreen,  // Ctrl+F
  HighQuality,       // Ctrl+H: Quality 1
  PostClose,         // Ctrl+Q: WM_CLOSE posted
  Rewind,            // Ctrl+R
};

// The player command identifier of a Ctrl shortcut key; 0 for other keys.
[[nodiscard]] std::int32_t ShortcutIdentifier(std::uint32_t key) noexcept;

// Whether the identifier is one of the first count entries of the
// enabled-shortcuts list (a count outside 0..50 is clamped).
[[nodiscard]] bool ShortcutEnabled(const settings::SettingsRecord& record, std::int32_t identifier) noexcept;

[[nodiscard]] KeyAction KeyDownAction(std::uint32_t key, ShiftState shift,
                                      const settings::SettingsRecord& record) noexcept;

}  // namespace vorlane::desktop
