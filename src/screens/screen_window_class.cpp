#include "screens/screen_window_class.h"

#include "win_shared/handles.h"

namespace vorlane::screens {

ScreenState& Screen() noexcept {
  static ScreenState state;
  return state;
}

bool RegisterScreenWindowClass(HINSTANCE instance) noexcept {
  WNDCLASSA info{};
  info.style = CS_CLASSDC;
  info.lpfnWndProc = ScreenWindowProc;
  info.hInstance = instance;
  info.lpszClassName = kScreenWindowClass;
  return ::RegisterClassA(&info) != 0;
}

LRESULT CALLBACK ScreenWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  ScreenState& screen = Screen();
  if (msg == WM_ERASEBKGND && screen.window) {
    framework::WindowDC target(screen.window);
    BITMAP info{};
    if (target && screen.image && ::GetObjectA(screen.image, sizeof info, &info)) {
      framework::CreatedDC source(::CreateCompatibleDC(target.Get()));
      if (source) {
        framework::SelectionRestorer select(source.Get(), screen.image);
        ::BitBlt(target.Get(), 0, 0, info.bmWidth, info.bmHeight, source.Get(), 0, 0, SRCCOPY);
      }
    }
  }
  return ::DefWindowProcA(window, msg, wParam, lParam);
}

}  // namespace vorlane::screens
