#pragma once
// Message boxes with the engine's single-byte texts.

#include <windows.h>

#include <string_view>

namespace vorlane::framework {

// MessageBoxA with the given owner (may be null); returns the button id.
int ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type);

// A plain information box captioned with the application title.
void ShowMessage(std::string_view text);

}  // namespace vorlane::framework
