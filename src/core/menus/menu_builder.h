#pragma once
// The structure of the main context menu and of the tray menu as plain
// entries (identifier, caption, flags), built from the settings record, the
// preferences and the player's state each time a menu opens. The Windows
// side only turns the entries into a native menu and carries out the
// chosen identifier.
//
// Identifiers: the engine items carry their engine command codes (135 to
// 144), the player items the identifiers that hide them, the custom menu
// lines 41000 + their line number, the runtime custom items 50000 + their
// place in the list.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/custom_items.h"
#include "core/prefs/preferences.h"
#include "core/settings/settings_record.h"

namespace vorlane::menus {

enum MenuFlag : std::uint32_t {
  kSeparator = 1u << 0,
  kChecked = 1u << 1,
  kDisabled = 1u << 2,
  kSubmenu = 1u << 3,  // the entry opens `children`
};

struct MenuEntry {
  std::uint32_t id = 0;  // 0 for separators and submenus
  std::string caption;   // as the movie or the record gave it; see ShownCaption
  std::uint32_t flags = 0;
  std::vector<MenuEntry> children;

  [[nodiscard]] bool Is(MenuFlag flag) const noexcept { return (flags & flag) != 0; }
  bool operator==(const MenuEntry&) const = default;
};

// The player items, by the identifier that hides them.
inline constexpr std::uint32_t kIdZoomIn = 20042;
inline constexpr std::uint32_t kIdZoomOut = 20030;
inline constexpr std::uint32_t kIdHundredPercent = 20046;
inline constexpr std::uint32_t kIdPlay = 20039;
inline constexpr std::uint32_t kIdLoop = 20043;
inline constexpr std::uint32_t kIdRewind = 20025;
inline constexpr std::uint32_t kIdForward = 20040;
inline constexpr std::uint32_t kIdBack = 20041;
// The quality submenu's items have no identifier of the player's; these
// are the main menu's own.
inline constexpr std::uint32_t kIdQualityLow = 30001;
inline constexpr std::uint32_t kIdQualityMedium = 30002;
inline constexpr std::uint32_t kIdQualityHigh = 30003;
inline constexpr std::uint32_t kRuntimeItemIdBase = 50000;

// A menu of thousands of items or of captions many screens wide helps no
// one and costs the system dearly; the movie can ask for both. The choice
// still sends the caption in full.
inline constexpr std::size_t kMaxRuntimeItemsShown = 1000;
inline constexpr std::size_t kMaxCaptionShown = 255;
[[nodiscard]] std::string_view ShownCaption(std::string_view caption) noexcept;

// Zoom depth and the 100% mark: Zoom In and Zoom Out clear the mark, 100%
// sets it and the depth goes back to 0.
struct ZoomState {
  std::int32_t depth = 0;
  bool hundredPercent = false;
  void ZoomIn() noexcept;
  void ZoomOut() noexcept;
  void Reset() noexcept;
};

struct PlayerMenuState {
  ZoomState zoom;
  std::string quality;  // the player's Quality2 text
  bool loop = false;
};

struct MainMenuInput {
  MainMenuInput(const settings::SettingsRecord& record, const prefs::Preferences& prefs) noexcept
      : record(record), prefs(prefs) {}
  const settings::SettingsRecord& record;
  const prefs::Preferences& prefs;
  PlayerMenuState player;
  std::span<const commands::CustomItem> runtimeItems;
  std::int32_t menuKey = 0;
  std::string_view menuVariable;
  bool setupDialogVisible = false;
  bool maximised = false;
};

struct MainMenuPlan {
  // The menu notification key goes to the movie and no menu is shown.
  bool sendKeyInstead = false;
  std::vector<MenuEntry> entries;
};

[[nodiscard]] MainMenuPlan BuildMainMenu(const MainMenuInput& input);

struct TrayMenuInput {
  const settings::SettingsRecord& record;
  const prefs::Preferences& prefs;
  bool windowVisible = false;
  bool maximised = false;
};

[[nodiscard]] std::vector<MenuEntry> BuildTrayMenu(const TrayMenuInput& input);

// The entry with this identifier, looked for in submenus too; null if none.
[[nodiscard]] const MenuEntry* FindEntry(std::span<const MenuEntry> entries, std::uint32_t id) noexcept;

// What choosing an identifier of the main context menu means.
enum class ChoiceKind : std::uint8_t {
  None,
  EngineCommand,  // the identifier is the code
  ZoomIn,
  ZoomOut,
  HundredPercent,
  QualityLow,
  QualityMedium,
  QualityHigh,
  Play,
  Loop,
  Rewind,
  Forward,
  Back,
  Notification,  // a custom line or runtime item: its caption goes to the movie
};
[[nodiscard]] ChoiceKind ClassifyChoice(std::uint32_t id) noexcept;

// Text form of a menu, one line per entry, for traces and tests:
// "<id> <caption>" with " [checked]", " [disabled]" after it, "-" for a
// separator, and a submenu's items indented by two blanks under it.
[[nodiscard]] std::string DescribeMenu(std::span<const MenuEntry> entries);

}  // namespace vorlane::menus
