/*
 * Answers what the movement behaviours ask about the desktop by calling Win32 at that moment, and
 * makes the one move they request. Window handles cross the interface as DesktopWindow values and
 * are cast back at each call, with 0 for no window. Nothing about the desktop is cached, and the
 * state kept between calls is the window getter and the random generator.
 */
#include "window/movement_desktop.h"

namespace vorlane::window {
namespace {

HWND AsWindow(DesktopWindow w) { return reinterpret_cast<HWND>(w); }
DesktopWindow FromWindow(HWND w) { return reinterpret_cast<DesktopWindow>(w); }

}  // namespace

ScreenRect Win32MovementDesktop::WorkArea() {
  RECT work{};
  // If the query fails, the full primary screen is used, so the caller does not get the empty
  // rectangle.
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
    work = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  return {work.left, work.top, work.right, work.bottom};
}

ScreenRect Win32MovementDesktop::OwnBounds() {
  RECT bounds{};
  ::GetWindowRect(window_(), &bounds);
  return {bounds.left, bounds.top, bounds.right, bounds.bottom};
}

ScreenPoint Win32MovementDesktop::Pointer() {
  POINT pointer{};
  ::GetCursorPos(&pointer);
  return {pointer.x, pointer.y};
}

std::uint32_t Win32MovementDesktop::Random(std::uint32_t range) {
  // A range of 0 would make range - 1 wrap to the largest value. A range of 6 gives 0 to 5.
  if (range == 0) return 0;
  return std::uniform_int_distribution<std::uint32_t>(0, range - 1)(random_);
}

void Win32MovementDesktop::Reseed() {
  LARGE_INTEGER counter{};
  // If the counter cannot be read, the generator goes on from its present state.
  if (::QueryPerformanceCounter(&counter)) random_.seed(static_cast<std::uint32_t>(counter.LowPart));
}

DesktopWindow Win32MovementDesktop::WindowAt(ScreenPoint p) { return FromWindow(::WindowFromPoint(POINT{p.x, p.y})); }

DesktopWindow Win32MovementDesktop::NextBelow(DesktopWindow w) {
  return FromWindow(::GetWindow(AsWindow(w), GW_HWNDNEXT));
}

bool Win32MovementDesktop::IsMenu(DesktopWindow w) {
  char name[16] = {};
  return ::GetClassNameA(AsWindow(w), name, sizeof name) > 0 && lstrcmpA(name, "#32768") == 0;
}

bool Win32MovementDesktop::IsVisible(DesktopWindow w) { return ::IsWindowVisible(AsWindow(w)) != FALSE; }

std::optional<ScreenRect> Win32MovementDesktop::Bounds(DesktopWindow w) {
  RECT bounds{};
  if (!::GetWindowRect(AsWindow(w), &bounds)) return std::nullopt;
  return ScreenRect{bounds.left, bounds.top, bounds.right, bounds.bottom};
}

DesktopWindow Win32MovementDesktop::ParentOfChild(DesktopWindow w) {
  // GetParent also returns the owner of a popup, so the child style is tested first.
  if ((::GetWindowLongA(AsWindow(w), GWL_STYLE) & WS_CHILD) == 0) return 0;
  return FromWindow(::GetParent(AsWindow(w)));
}

void Win32MovementDesktop::MoveTo(ScreenPoint topLeft) {
  const HWND window = window_();
  ::SetWindowPos(window, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::UpdateWindow(window);
}

}  // namespace vorlane::window
