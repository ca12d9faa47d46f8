#include "commands/window_system.h"

#include "window/z_order.h"

namespace vorlane::commands {
namespace {

BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM context) {
  RECT rect{};
  // A window that went away meanwhile fails GetWindowRect and is left out.
  if (::IsWindowVisible(window) && ::GetWindowRect(window, &rect))
    reinterpret_cast<std::vector<window::ScreenRect>*>(context)->push_back(FromRect(rect));
  return TRUE;
}

}  // namespace

window::ScreenRect Win32WindowSystem::WindowBounds() { return FromRect(form_.Bounds()); }

void Win32WindowSystem::SetWindowBounds(const window::ScreenRect& bounds) {
  form_.SetBounds(bounds.left, bounds.top, static_cast<int>(bounds.Width()), static_cast<int>(bounds.Height()));
}

void Win32WindowSystem::RecreateFrameImage() {
  if (recreateFrameImage_) recreateFrameImage_();
}

void Win32WindowSystem::ShowWindow(bool visible) {
  if (form_.HandleAllocated()) ::ShowWindow(form_.Handle(), visible ? SW_SHOW : SW_HIDE);
}

bool Win32WindowSystem::StayOnTop() {
  return form_.HandleAllocated() && (::GetWindowLongA(form_.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool Win32WindowSystem::SetStayOnTop(bool on) {
  // The window's extended style is the record of the switch: it changes
  // only when the system took the call.
  return form_.HandleAllocated() &&
         window::PlaceInZOrder(form_.Handle(), on ? HWND_TOPMOST : HWND_NOTOPMOST, SWP_NOACTIVATE) != 0;
}

void Win32WindowSystem::PlaceInZOrder(window::ZOrderPlace place, bool noSendChanging) {
  if (!form_.HandleAllocated()) return;
  HWND after = place == window::ZOrderPlace::Topmost ? HWND_TOPMOST : place == window::ZOrderPlace::Bottom ? HWND_BOTTOM : HWND_NOTOPMOST;
  window::PlaceInZOrder(form_.Handle(), after, noSendChanging ? SWP_NOSENDCHANGING : 0);
}

window::ScreenRect Win32WindowSystem::MonitorRect() { return FromRect(monitorRect_ ? monitorRect_() : RECT{}); }

window::ScreenRect Win32WindowSystem::DesktopRect() {
  const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

window::ScreenPoint Win32WindowSystem::MaximumWindowSize() {
  return {::GetSystemMetrics(SM_CXMAXTRACK), ::GetSystemMetrics(SM_CYMAXTRACK)};
}

std::optional<window::ScreenRect> Win32WindowSystem::WorkArea() {
  RECT work{};
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return std::nullopt;
  return FromRect(work);
}

window::ScreenPoint Win32WindowSystem::CursorPosition() {
  POINT pointer{};
  ::GetCursorPos(&pointer);
  return {pointer.x, pointer.y};
}

bool Win32WindowSystem::LeftButtonDown() { return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

bool Win32WindowSystem::RightButtonDown() { return (::GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0; }

std::vector<window::ScreenRect> Win32WindowSystem::VisibleTopLevelWindows() {
  std::vector<window::ScreenRect> windows;
  ::EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace vorlane::commands
