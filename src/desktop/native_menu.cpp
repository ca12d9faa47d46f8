#include "desktop/native_menu.h"

#include <string>

#include "core/menus/menu_data.h"

namespace vorlane::desktop {

namespace {

// Deep enough for any menu the engine builds; a deeper one is cut there.
constexpr int kMaxDepth = 4;

bool AppendEntry(HMENU menu, const menus::MenuEntry& entry, int depth) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  if (entry.Is(menus::kSeparator)) {
    info.fMask = MIIM_FTYPE;
    info.fType = MFT_SEPARATOR;
    return ::InsertMenuItemA(menu, ::GetMenuItemCount(menu), TRUE, &info) != FALSE;
  }
  // The caption is copied: the system reads the text, never writes it.
  std::string text(menus::ShownCaption(entry.caption));
  info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_STATE;
  info.fType = MFT_STRING;
  info.dwTypeData = text.data();
  info.wID = entry.id;
  info.fState = (entry.Is(menus::kChecked) ? MFS_CHECKED : 0u) | (entry.Is(menus::kDisabled) ? MFS_GRAYED : 0u);
  framework::Menu submenu;
  if (entry.Is(menus::kSubmenu) && depth < kMaxDepth) {
    submenu = framework::Menu(::CreatePopupMenu());
    if (!submenu) return false;
    for (const menus::MenuEntry& child : entry.children) AppendEntry(submenu.Get(), child, depth + 1);
    info.fMask |= MIIM_SUBMENU;
    info.hSubMenu = submenu.Get();
  }
  if (!::InsertMenuItemA(menu, ::GetMenuItemCount(menu), TRUE, &info)) return false;
  // The menu owns the submenu from here on.
  static_cast<void>(submenu.Release());
  return true;
}

void ReadInto(HMENU menu, int depth, std::vector<menus::MenuEntry>& out) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = nullptr;
    if (!::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    menus::MenuEntry entry;
    if (info.fType & MFT_SEPARATOR) {
      entry.caption = menus::kSeparatorCaption;
      entry.flags = menus::kSeparator;
      out.push_back(std::move(entry));
      continue;
    }
    // The second call only fetches the text; the rest is kept from the first.
    const MENUITEMINFOA item = info;
    std::string text(item.cch + 1, '\0');
    MENUITEMINFOA textInfo{};
    textInfo.cbSize = sizeof textInfo;
    textInfo.fMask = MIIM_STRING;
    textInfo.dwTypeData = text.data();
    textInfo.cch = static_cast<UINT>(text.size());
    if (::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &textInfo))
      text.resize(textInfo.cch);
    else
      text.clear();
    entry.caption = std::move(text);
    entry.id = item.wID;
    if (item.fState & MFS_CHECKED) entry.flags |= menus::kChecked;
    if (item.fState & MFS_GRAYED) entry.flags |= menus::kDisabled;
    if (item.hSubMenu) {
      entry.id = 0;
      entry.flags |= menus::kSubmenu;
      if (depth < kMaxDepth) ReadInto(item.hSubMenu, depth + 1, entry.children);
    }
    out.push_back(std::move(entry));
  }
}

}  // namespace

framework::Menu BuildNativeMenu(std::span<const menus::MenuEntry> entries) {
  framework::Menu menu(::CreatePopupMenu());
  if (!menu) return menu;
  for (const menus::MenuEntry& entry : entries) AppendEntry(menu.Get(), entry, 0);
  return menu;
}

std::vector<menus::MenuEntry> ReadNativeMenu(HMENU menu) {
  std::vector<menus::MenuEntry> entries;
  if (menu) ReadInto(menu, 0, entries);
  return entries;
}

}  // namespace vorlane::desktop
