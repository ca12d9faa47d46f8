#pragma once
// The menu data the settings record gives every menu of the engine: the
// engine's own items (visibility switch, caption slot, engine command code
// and the identifier they carry in the player's own menu), the hidden-items
// list and the custom menu lines. The main context menu, the tray menu and
// the edit of the player's own menu all read it from here, so the three
// agree on what is shown and what a choice means.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings_record.h"

namespace vorlane::menus {

// Engine command codes: WM_COMMAND with lParam 0 to the main window.
inline constexpr std::int32_t kCodeAlwaysOnTop = 135;
inline constexpr std::int32_t kCodeSound = 136;
inline constexpr std::int32_t kCodeWindowsStartup = 137;
inline constexpr std::int32_t kCodeMidi = 138;
inline constexpr std::int32_t kCodeRestore = 140;
inline constexpr std::int32_t kCodeClose = 141;
inline constexpr std::int32_t kCodeMinimize = 142;
inline constexpr std::int32_t kCodeSetup = 143;
inline constexpr std::int32_t kCodeMaximize = 144;

// The engine's items in the order every menu lists them.
enum class EngineItem : std::uint8_t {
  Setup,
  AlwaysOnTop,
  Sound,
  Midi,
  WindowsStartup,
  Minimize,
  MaximizeRestore,
  Close,
};
inline constexpr std::size_t kEngineItemCount = 8;

struct EngineItemInfo {
  EngineItem item;
  std::uint32_t switchOffset;          // int32 visibility switch
  std::uint32_t captionOffset;         // 128-byte caption slot (Maximize for MaximizeRestore)
  std::uint32_t restoreCaptionOffset;  // the Restore caption; 0 for the other items
  std::int32_t engineCode;             // Maximize's code for MaximizeRestore
  std::int32_t playerMenuId;           // identifier in the player's own menu
};

// In menu order.
[[nodiscard]] std::span<const EngineItemInfo, kEngineItemCount> EngineItems() noexcept;
[[nodiscard]] const EngineItemInfo& InfoOf(EngineItem item) noexcept;

[[nodiscard]] std::int32_t VisibilitySwitch(const settings::SettingsRecord& record, EngineItem item) noexcept;
// The main context menu shows an item only when its switch is exactly 1 ...
[[nodiscard]] bool ShownInMainMenu(const settings::SettingsRecord& record, EngineItem item) noexcept;
// ... the player's own menu whenever it is non-zero.
[[nodiscard]] bool ShownInPlayerMenu(const settings::SettingsRecord& record, EngineItem item) noexcept;
[[nodiscard]] bool AnyShownInPlayerMenu(const settings::SettingsRecord& record) noexcept;

// A caption slot holds at most 127 characters: its last byte always ends it.
inline constexpr std::size_t kCaptionSlotLength = 127;
// The item's caption; Maximize / Restore takes the Restore slot while the
// main window is maximised.
[[nodiscard]] std::string Caption(const settings::SettingsRecord& record, EngineItem item, bool maximised = false);

// The engine command code an identifier of the player's own menu stands
// for (40006 to 40015), or nullopt.
[[nodiscard]] std::optional<std::int32_t> EngineCodeForPlayerMenuId(std::int32_t id) noexcept;

// The hidden-items list: identifiers of the player's own menu items that no
// menu shows; -2 stands for a submenu.
inline constexpr std::int32_t kSubmenuId = -2;
inline constexpr std::size_t kHiddenItemsCapacity = 50;

class HiddenItems {
 public:
  HiddenItems() = default;
  // The first count entries; a count outside 0 to 50 is held to that range,
  // so the list never reads into the shortcut list that follows it.
  explicit HiddenItems(const settings::SettingsRecord& record) noexcept;
  [[nodiscard]] bool Contains(std::int32_t id) const noexcept;
  [[nodiscard]] std::span<const std::int32_t> Ids() const noexcept { return {ids_.data(), count_}; }

 private:
  std::array<std::int32_t, kHiddenItemsCapacity> ids_{};
  std::size_t count_ = 0;
};

// Custom menu lines: line i (counting every line from 0) carries the
// identifier 41000 + i in whichever menu shows it.
inline constexpr std::uint32_t kCustomLineIdBase = 41000;
inline constexpr std::string_view kSeparatorCaption = "-";

// Splits at CR, LF or CR LF; a final line break adds no empty line, an empty
// text has no lines.
[[nodiscard]] std::vector<std::string> SplitMenuLines(std::string_view text);
// The record's custom menu lines, split.
[[nodiscard]] std::vector<std::string> CustomMenuLines(const settings::SettingsRecord& record);

struct CustomLineEntry {
  std::uint32_t id = 0;  // 41000 + the line's number
  std::string caption;   // "-" for a separator
  bool separator = false;

  bool operator==(const CustomLineEntry&) const = default;
};

// The lines a menu lists, after the skip rule: an empty line reads as "-",
// and a line equal (case-sensitively) to the previous one listed is
// skipped. `previous` is what stands before the first line: "-" when the
// menu already ends with a separator, else empty.
[[nodiscard]] std::vector<CustomLineEntry> CustomLineEntries(std::span<const std::string> lines,
                                                             std::string_view previous = {});
[[nodiscard]] std::vector<CustomLineEntry> CustomLineEntries(const settings::SettingsRecord& record,
                                                             std::string_view previous = {});

// The caption a chosen custom-line identifier stands for: nullopt when no
// line has that number or the line is a separator.
[[nodiscard]] std::optional<std::string> CustomLineCaption(const settings::SettingsRecord& record, std::uint32_t id);

}  // namespace vorlane::menus
