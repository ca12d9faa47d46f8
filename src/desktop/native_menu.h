#pragma once
// Menu entries of the portable builder turned into native pop-up menus and
// read back from them.

#include <windows.h>

#include <span>
#include <vector>

#include "core/menus/menu_builder.h"
#include "win_shared/handles.h"

namespace vorlane::desktop {

// A pop-up menu holding the entries (submenus included); null when the
// system refused to make one.
[[nodiscard]] framework::Menu BuildNativeMenu(std::span<const menus::MenuEntry> entries);

// The items of a native menu as entries: identifier, text, checked,
// disabled, separator, submenu with its items.
[[nodiscard]] std::vector<menus::MenuEntry> ReadNativeMenu(HMENU menu);

}  // namespace vorlane::desktop
