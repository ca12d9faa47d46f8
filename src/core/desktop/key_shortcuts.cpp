#include "core/desktop/key_shortcuts.h"

#include <algorithm>
#include <array>

#include "core/settings/offsets.h"

namespace vorlane::desktop {
namespace {

namespace s = settings;

constexpr std::size_t kEnabledShortcutsCapacity = 50;

struct Shortcut {
  std::uint32_t key;
  std::int32_t identifier;
  KeyAction action;
};

constexpr std::array<Shortcut, 8> kShortcuts{{
    {vk::kReturn, 20039, KeyAction::TogglePlaying},
    {vk::kLeft, 20041, KeyAction::Back},
    {vk::kRight, 20040, KeyAction::Forward},
    {'A', 20034, KeyAction::ShowWholeMovie},
    {'F', 20048, KeyAction::ToggleFullScreen},
    {'H', 20037, KeyAction::HighQuality},
    {'Q', 20007, KeyAction::PostClose},
    {'R', 20025, KeyAction::Rewind},
}};

const Shortcut* Find(std::uint32_t key) noexcept {
  for (const Shortcut& shortcut : kShortcuts)
    if (shortcut.key == key) return &shortcut;
  return nullptr;
}

}  // namespace

std::int32_t ShortcutIdentifier(std::uint32_t key) noexcept {
  const Shortcut* shortcut = Find(key);
  return shortcut ? shortcut->identifier : 0;
}

bool ShortcutEnabled(const settings::SettingsRecord& record, std::int32_t identifier) noexcept {
  const std::int32_t count = record.Int32(s::kEnabledShortcutsCount);
  const auto entries = static_cast<std::size_t>(std::clamp<std::int32_t>(count, 0, kEnabledShortcutsCapacity));
  for (std::size_t i = 0; i < entries; ++i)
    if (record.ListInt32(s::kEnabledShortcuts, i) == identifier) return true;
  return false;
}

KeyAction KeyDownAction(std::uint32_t key, ShiftState shift, const settings::SettingsRecord& record) noexcept {
  if (key == vk::kEscape && record.Int32(s::kEscapeCloses) == 1) return KeyAction::CloseWindow;
  const bool onlyAlt = shift.alt && !shift.ctrl && !shift.shift && !shift.mouseButton;
  if (key == vk::kF4 && onlyAlt && record.Int32(s::kIgnoreAltF4) == 1) return KeyAction::SuppressKey;
  const bool onlyCtrl = shift.ctrl && !shift.alt && !shift.shift && !shift.mouseButton;
  if (!onlyCtrl) return KeyAction::None;
  const Shortcut* shortcut = Find(key);
  if (!shortcut || !ShortcutEnabled(record, shortcut->identifier)) return KeyAction::None;
  return shortcut->action;
}

}  // namespace vorlane::desktop
