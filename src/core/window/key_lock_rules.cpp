#include "core/window/key_lock_rules.h"

#include <algorithm>

#include "core/settings/offsets.h"
#include "core/settings/settings_record.h"

namespace vorlane::window {
namespace {

void Put32(std::span<std::uint8_t> view, std::size_t offset, std::uint32_t value) noexcept {
  for (std::size_t i = 0; i < 4; ++i) view[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

KeyLockSwitches KeyLockSwitchesOf(const settings::SettingsRecord& record) noexcept {
  KeyLockSwitches switches;
  switches.taskSwitching = record.Int32(settings::kSuppressTaskSwitching) != 0;
  switches.screenCapture = record.Int32(settings::kSuppressScreenCapture) != 0;
  switches.strongLock = record.Int32(settings::kLegacyFullScreenRestore) != 0;
  switches.screenSaver = record.Int32(settings::kSuppressScreenSaver) != 0;
  return switches;
}

std::vector<HotKey> KeyLockHotKeys(const KeyLockSwitches& switches) {
  std::vector<HotKey> keys;
  if (switches.screenCapture) {
    keys.push_back({-2, 0, kKeyPrintScreen});
    keys.push_back({-1, kModAlt, kKeyPrintScreen});
  }
  if (switches.strongLock) keys.push_back({1, kModAlt, kKeyTab});
  if (switches.KeyboardHooks()) {
    keys.push_back({2, kModShift | kModAlt, kKeyPrintScreen});
    keys.push_back({3, kModShift | kModAlt, kKeyNumLock});
    keys.push_back({4, kModControl | kModAlt, 'T'});
    keys.push_back({5, kModWin, 'U'});
  }
  return keys;
}

std::string KeyLockSectionName(std::string_view instanceSuffix) {
  return std::string(kKeyLockSectionPrefix) + std::string(instanceSuffix);
}

void FillKeyLockBlock(std::span<std::uint8_t> view, const KeyLockBlockValues& values) noexcept {
  if (view.size() < kKeyLockViewSize) return;
  Put32(view, 4, values.lowLevelKeyboardHook);
  Put32(view, 8, values.keyboardHook);
  Put32(view, 12, values.cbtHook);
  Put32(view, 16, values.messageHook);
  Put32(view, 32, values.mainWindow);
  Put32(view, 36, values.messageHook);
  Put32(view, 60, values.mainWindow);
  Put32(view, 64, values.mainWindow);
  view[68] = 0;
  view[76] = 1;
  std::fill(view.begin() + 77, view.begin() + 81, std::uint8_t{0});
  view[kBlockTaskSwitching] = values.switches.taskSwitching ? 1 : 0;
  view[kBlockScreenSaver] = values.switches.screenSaver ? 1 : 0;
  Put32(view, 84, values.threadId);
  view[88] = 0;
  Put32(view, 116, values.processId);
  view[1153] = 1;
  Put32(view, 1360, values.threadId);
  view[2241] = 1;
  view[kBlockStrongLock] = values.switches.strongLock ? 1 : 0;
}

std::optional<commands::DdeNames> ReadKeyLockDdeNames(std::span<const std::uint8_t> view) {
  if (view.size() < kBlockDdeTopic + kBlockDdeNameField) return std::nullopt;
  const auto name = [view](std::size_t offset) -> std::optional<std::string> {
    const std::span<const std::uint8_t> characters = view.subspan(offset + 1, view[offset]);
    if (std::find(characters.begin(), characters.end(), std::uint8_t{0}) != characters.end()) return std::nullopt;
    return std::string(characters.begin(), characters.end());
  };
  auto service = name(kBlockDdeService);
  auto topic = name(kBlockDdeTopic);
  if (!service || !topic) return std::nullopt;
  return commands::DdeNames{std::move(*service), std::move(*topic)};
}

void ClearKeyLockBlockAtExit(std::span<std::uint8_t> view) noexcept {
  if (view.size() < kKeyLockViewSize) return;
  Put32(view, 32, 0);
  Put32(view, 36, 0);
  std::fill(view.begin() + 56, view.begin() + 70, std::uint8_t{0});
}

std::string KeyLockNotLoadedText(bool fileExists, std::string_view systemText) {
  std::string text = "axdll.dll";
  if (fileExists) text += " exists but have";
  text += " not loaded: ";
  text += systemText;
  return text;
}

}  // namespace vorlane::window
