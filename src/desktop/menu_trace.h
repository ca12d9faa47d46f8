#pragma once
// The test trace of the menus and the tray icon. When the environment
// variable VORLANE_MENU_TRACE names a file, every menu the engine shows is
// read back from the native menu just before it opens and appended to that
// file ("menu NAME", one line per item in menus::DescribeMenu's form, then
// "end"), and so is every tray icon record handed to the shell ("tray ...").
// Menus and the tray's tips can only be read from inside the process that
// made them, so this is how tests outside see them. Nothing is written
// without the variable.

#include <windows.h>

#include <string_view>

namespace vorlane::desktop {

// Appends text to the trace file when one is set.
void AppendMenuTrace(std::string_view text);

// Appends the menu's items, read back from the native menu.
void TraceShownMenu(std::string_view name, HMENU menu);

}  // namespace vorlane::desktop
