#pragma once
// Menu entries of the portable builder turned into native pop-up menus and
// read back from them, and the custom menu lines appended to a menu of
// someone else's (the player's own).

#include <windows.h>

#include <span>
#include <string_view>
#include <vector>

#include "core/menus/menu_builder.h"
#include "core/settings/settings_record.h"
#include "framework/handles.h"

namespace vorlane::desktop {

// A pop-up menu holding the entries (submenus included); null when the
// system refused to make one.
[[nodiscard]] framework::Menu BuildNativeMenu(std::span<const menus::MenuEntry> entries);

// The items of a native menu as entries: identifier, text, checked,
// disabled, separator, submenu with its items.
[[nodiscard]] std::vector<menus::MenuEntry> ReadNativeMenu(HMENU menu);

// Appends the record's custom menu lines (41000 + i, separators for empty
// lines and "-") to menu; previous is what the menu ends with ("-" after a
// separator). Returns the number of entries appended.
int AppendCustomLines(HMENU menu, const settings::SettingsRecord& record, std::string_view previous = {});

}  // namespace vorlane::desktop
