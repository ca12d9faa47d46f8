#pragma once
// The edit the engine makes to the player's own context menu each time the
// player shows it, as a list of operations: the items the settings hide go
// (with separators that would stand first or twice in a row), the custom
// menu lines and the engine's own items are appended. The Windows side reads
// the menu into items, applies the operations in order and shows the menu.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/settings/settings_record.h"

namespace vorlane::player {

struct PlayerMenuItem {
  std::int32_t id = 0;
  bool separator = false;
  bool submenu = false;  // hidden through the submenu identifier -2

  bool operator==(const PlayerMenuItem&) const = default;
};

// The switches the engine items' check marks and captions follow.
struct EngineMenuState {
  bool alwaysOnTop = false;
  bool soundOn = true;
  bool backgroundAudioOn = true;
  bool windowsStartup = false;
  bool maximised = false;
};

struct PlayerMenuOperation {
  enum class Kind {
    Delete,           // the item at `position`
    InsertSeparator,  // before the item at `position`
    AppendSeparator,
    AppendItem,       // `id`, `caption`, `checked`
  };
  Kind kind = Kind::AppendItem;
  std::size_t position = 0;
  std::uint32_t id = 0;
  std::string caption;
  bool checked = false;

  static PlayerMenuOperation DeleteAt(std::size_t position) { return {Kind::Delete, position, 0, {}, false}; }
  static PlayerMenuOperation InsertSeparatorAt(std::size_t position) {
    return {Kind::InsertSeparator, position, 0, {}, false};
  }
  static PlayerMenuOperation Separator(std::uint32_t id = 0) { return {Kind::AppendSeparator, 0, id, {}, false}; }
  static PlayerMenuOperation Append(std::uint32_t id, std::string caption, bool checked = false) {
    return {Kind::AppendItem, 0, id, std::move(caption), checked};
  }

  bool operator==(const PlayerMenuOperation&) const = default;
};

[[nodiscard]] std::vector<PlayerMenuOperation> PlanPlayerMenuEdit(std::span<const PlayerMenuItem> items,
                                                                   const settings::SettingsRecord& record,
                                                                   const EngineMenuState& state);

// The menu the operations leave (what the Windows side ends up showing);
// appended entries carry their identifier, separators identifier 0.
[[nodiscard]] std::vector<PlayerMenuItem> ApplyPlayerMenuEdit(std::vector<PlayerMenuItem> items,
                                                              std::span<const PlayerMenuOperation> operations);

}  // namespace vorlane::player
