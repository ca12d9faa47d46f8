#pragma once
// Conversions between the engine's single-byte texts (the system's ANSI code
// page, like the settings record) and the wide texts of COM.

#include <windows.h>

#include <string>
#include <string_view>

namespace vorlane::framework {

[[nodiscard]] std::wstring WideFromAnsi(std::string_view text);
[[nodiscard]] std::string AnsiFromWide(std::wstring_view text);

// The text of a window (GetWindowTextA), the class name of a window.
[[nodiscard]] std::string WindowText(HWND window);
[[nodiscard]] std::string WindowClassName(HWND window);

// The path of this program's executable file.
[[nodiscard]] std::string ExecutablePath();

}  // namespace vorlane::framework
