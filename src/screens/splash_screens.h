#pragma once
// The splash and credits screens: a bitmap from the working folder in a
// borderless window centred on the desktop, shown for a number of seconds
// while the program keeps processing its messages.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorlane::screens {

enum class ScreenKind { Splash, Credits };

struct ScreenRequest {
  ScreenKind kind = ScreenKind::Splash;
  std::string settingText;   // empty: no screen
  std::int32_t durationSeconds = 0;
  std::string workingFolder;  // with its trailing backslash
  HWND mainWindow = nullptr;
  // The program runner, with the screen window and the whole setting text.
  std::function<void(HWND window, std::string_view programText)> runProgram;
  // One round of the wait: all pending messages of the program.
  std::function<void()> processMessages;
  // True once the program is ending; the wait then stops early.
  std::function<bool()> terminated;
};

// The missing-image message box's text and caption.
[[nodiscard]] std::string MissingImageText(ScreenKind kind, const std::string& path);
[[nodiscard]] const char* MissingImageCaption(ScreenKind kind) noexcept;

// Shows the screen and returns when its time is up, or earlier when the
// screen window was closed or the program is ending.
void ShowScreen(const ScreenRequest& request);

}  // namespace vorlane::screens
