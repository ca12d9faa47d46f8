#pragma once
// Menu entries of the portable builder turned into native pop-up menus, the
// custom menu lines appended to a menu of someone else's (the player's own),
// and the test trace of what a menu actually holds when it is shown.
//
// Menu trace: when the environment variable VORLANE_MENU_TRACE names a file,
// every menu the engine shows is read back from the native menu just before
// it opens and appended to that file as "menu NAME", one line per item
// (menus::DescribeMenu's form) and "end". A menu can only be read from
// inside its own process, so this is how tests outside see it.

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

// Appends the menu's items to the trace file when one is set.
void TraceShownMenu(std::string_view name, HMENU menu);

}  // namespace vorlane::desktop
