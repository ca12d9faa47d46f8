#pragma once
// The system-key lock's rules: which switches of the settings record ask
// for what, the hot keys, and the shared block the engine fills for the
// lock library (offsets in bytes, little-endian).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "core/commands/movie_text.h"

namespace vorlane::settings {
class SettingsRecord;
}

namespace vorlane::window {

struct KeyLockSwitches {
  bool taskSwitching = false;  // offset 4572
  bool screenCapture = false;  // offset 4584
  bool strongLock = false;     // offset 4588
  bool screenSaver = false;    // offset 4612
  // The library, its hooks and the shared block are wanted.
  [[nodiscard]] bool Wanted() const noexcept { return taskSwitching || screenSaver; }
  // The keyboard hooks and the task-switch hot keys.
  [[nodiscard]] bool KeyboardHooks() const noexcept { return taskSwitching || strongLock; }
};

[[nodiscard]] KeyLockSwitches KeyLockSwitchesOf(const settings::SettingsRecord& record) noexcept;

// RegisterHotKey's modifier bits and the keys used.
inline constexpr std::uint32_t kModAlt = 0x1, kModControl = 0x2, kModShift = 0x4, kModWin = 0x8;
inline constexpr std::uint32_t kKeyTab = 0x09, kKeyPrintScreen = 0x2C, kKeyNumLock = 0x90;

struct HotKey {
  int id;
  std::uint32_t modifiers;
  std::uint32_t key;
  friend bool operator==(const HotKey&, const HotKey&) = default;
};

// Screen capture: -2 Print Screen, -1 Alt+Print Screen; strong lock: 1
// Alt+Tab; task switching or strong lock: 2 Shift+Alt+Print Screen, 3
// Shift+Alt+Num Lock, 4 Ctrl+Alt+T, 5 Win+U.
[[nodiscard]] std::vector<HotKey> KeyLockHotKeys(const KeyLockSwitches& switches);

inline constexpr std::uint32_t kKeyLockSectionSize = 12524;
inline constexpr std::uint32_t kKeyLockViewSize = 2524;
inline constexpr char kKeyLockSectionPrefix[] = "TalvenorAXRunnerMapping";

// The section's name for a working folder's instance suffix ("_VRL_RT", ...).
[[nodiscard]] std::string KeyLockSectionName(std::string_view instanceSuffix);

struct KeyLockBlockValues {
  std::uint32_t lowLevelKeyboardHook = 0;
  std::uint32_t keyboardHook = 0;
  std::uint32_t cbtHook = 0;
  std::uint32_t messageHook = 0;
  std::uint32_t mainWindow = 0;
  std::uint32_t threadId = 0;
  std::uint32_t processId = 0;
  KeyLockSwitches switches;
};

// Block fields the lock library reads.
inline constexpr std::size_t kBlockTaskSwitching = 81;
inline constexpr std::size_t kBlockScreenSaver = 82;
inline constexpr std::size_t kBlockStrongLock = 2377;

// The values after installing; view must hold kKeyLockViewSize bytes
// (shorter views are left alone). The field at 96 is set when the block is
// made and kept.
void FillKeyLockBlock(std::span<std::uint8_t> view, const KeyLockBlockValues& values) noexcept;
// At shut-down: the fields at 32 and 36 and the 14 bytes from 56 cleared.
void ClearKeyLockBlockAtExit(std::span<std::uint8_t> view) noexcept;

// The DDE service and topic names the lock library puts into the block, each
// a length byte and up to 255 characters in a field of 256 bytes; the engine
// never writes them.
inline constexpr std::size_t kBlockDdeService = 640;
inline constexpr std::size_t kBlockDdeTopic = 896;
inline constexpr std::size_t kBlockDdeNameField = 256;

// The names as the block holds them; nullopt when the view is too short or a
// name holds a zero byte within its length (the library put something else
// there, and no DDE name can hold one).
[[nodiscard]] std::optional<commands::DdeNames> ReadKeyLockDdeNames(std::span<const std::uint8_t> view);

// The message when the library does not load.
[[nodiscard]] std::string KeyLockNotLoadedText(bool fileExists, std::string_view systemText);

}  // namespace vorlane::window
