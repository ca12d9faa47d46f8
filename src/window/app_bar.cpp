#include "window/app_bar.h"

#include <shellapi.h>

#include "messages/engine_messages.h"
#include "window/main_window.h"

namespace vorlane::window {

APPBARDATA Win32AppBarShell::Data(std::uint8_t edge, const ScreenRect& rect) const {
  APPBARDATA data{};
  data.cbSize = sizeof data;
  data.hWnd = window_();
  data.uCallbackMessage = messages::kWmAppBarNotify;
  data.uEdge = edge;
  data.rc = RECT{rect.left, rect.top, rect.right, rect.bottom};
  data.lParam = 0;
  return data;
}

void Win32AppBarShell::New() {
  APPBARDATA data = Data(0, {});
  ::SHAppBarMessage(ABM_NEW, &data);
}

void Win32AppBarShell::Remove() {
  APPBARDATA data = Data(0, {});
  ::SHAppBarMessage(ABM_REMOVE, &data);
}

ScreenRect Win32AppBarShell::QueryPos(std::uint8_t edge, const ScreenRect& proposed) {
  APPBARDATA data = Data(edge, proposed);
  ::SHAppBarMessage(ABM_QUERYPOS, &data);
  return ScreenRect{data.rc.left, data.rc.top, data.rc.right, data.rc.bottom};
}

void Win32AppBarShell::SetPos(std::uint8_t edge, const ScreenRect& rect) {
  APPBARDATA data = Data(edge, rect);
  ::SHAppBarMessage(ABM_SETPOS, &data);
}

void Win32AppBarShell::Activate() {
  APPBARDATA data = Data(0, {});
  ::SHAppBarMessage(ABM_ACTIVATE, &data);
}

void Win32AppBarShell::WindowPosChanged() {
  APPBARDATA data = Data(0, {});
  ::SHAppBarMessage(ABM_WINDOWPOSCHANGED, &data);
}

}  // namespace vorlane::window
