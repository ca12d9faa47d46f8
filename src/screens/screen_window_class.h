#pragma once
// The window class of the splash and credits screens, registered first
// thing at program start, and the state the screens share: the screen
// window being shown (0 when none) and its image.

#include <windows.h>

namespace vorlane::screens {

inline constexpr char kScreenWindowClass[] = "OVK_SPLASHWINDOW";

struct ScreenState {
  HWND window = nullptr;   // the screen window while a screen is shown
  HBITMAP image = nullptr;  // not owned here: the showing step loads and releases it
};

// One instance for the whole program.
[[nodiscard]] ScreenState& Screen() noexcept;

// Class style CS_CLASSDC, the painter below, this program's instance; no
// icon, cursor, background brush or menu. False when registration failed.
bool RegisterScreenWindowClass(HINSTANCE instance) noexcept;

// The painter: on WM_ERASEBKGND, while a screen window is set, the whole
// image is copied to the window at (0, 0); every message then goes to
// DefWindowProc.
LRESULT CALLBACK ScreenWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace vorlane::screens
