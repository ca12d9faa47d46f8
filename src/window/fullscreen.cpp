#include "window/fullscreen.h"

#include "core/settings/offsets.h"
#include "messages/engine_messages.h"

namespace vorlane::window {

namespace {

namespace s = settings;

RECT ToRect(const render::Rect& r) noexcept { return RECT{r.left, r.top, r.right, r.bottom}; }
render::Rect FromRect(const RECT& r) noexcept { return render::Rect{r.left, r.top, r.right, r.bottom}; }

// The previous tick's cursor position of the pointer feed (process-wide).
POINT& previousFeedPoint() noexcept {
  static POINT point{-1, -21};
  return point;
}

bool IsMenuWindow(HWND window) noexcept {
  char name[16] = {};
  return window && ::GetClassNameA(window, name, sizeof name) > 0 && std::string_view(name) == "#32768";
}

}  // namespace

render::OsVersion CurrentOsVersion() noexcept {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!::GetVersionExA(&info)) return render::OsVersion{};
#pragma GCC diagnostic pop
  return render::OsVersion{info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion};
}

WindowFullScreen::WindowFullScreen(HWND window, settings::SettingsRecord& record, FullScreenHost& host)
    : window_(window),
      record_(record),
      host_(host),
      directDraw_(window),
      device_(&directDraw_),
      state_(*this, directDraw_),
      os_(CurrentOsVersion()) {}

void WindowFullScreen::SetWindow(HWND window) noexcept {
  window_ = window;
  directDraw_.SetWindow(window);
}

void WindowFullScreen::SetDisplayDevice(render::DisplayModeDevice& device) noexcept {
  device_ = &device;
  state_.SetDevice(device);
}

bool WindowFullScreen::Set(bool on) { return state_.Set(on, record_.Flag(s::kForcedFullScreen)); }

RECT WindowFullScreen::savedBounds() const noexcept { return ToRect(state_.SavedBounds()); }

render::Rect WindowFullScreen::Bounds() {
  RECT r{};
  ::GetWindowRect(window_, &r);
  return FromRect(r);
}

void WindowFullScreen::SetBounds(const render::Rect& bounds, bool repaint) {
  ::MoveWindow(window_, bounds.left, bounds.top, bounds.Width(), bounds.Height(), repaint ? TRUE : FALSE);
}

std::uint32_t WindowFullScreen::Style() {
  return static_cast<std::uint32_t>(::GetWindowLongA(window_, GWL_STYLE));
}

void WindowFullScreen::SetStyle(std::uint32_t style) {
  ::SetWindowLongA(window_, GWL_STYLE, static_cast<LONG>(style));
  // Caption and frame changes take effect only when the frame is recalculated.
  ::SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

render::Rect WindowFullScreen::MonitorRect() { return FromRect(host_.MonitorRect()); }

std::int32_t WindowFullScreen::DisplayModeCode() { return record_.Int32(s::kFullScreenMode); }

void WindowFullScreen::TakePendingRequest(bool minimised) {
  std::int32_t request = record_.Int32(s::kFullScreenPending);
  if (!render::TakeFullScreenRequest(request, minimised)) return;
  record_.SetInt32(s::kFullScreenPending, request);
  ::PostMessageA(window_, messages::kWmSetFullScreen, 1, 0);
}

void WindowFullScreen::Activate(WPARAM) {
  RECT window{};
  ::GetWindowRect(window_, &window);
  if (render::RestoreOnActivate(os_, FromRect(window), MonitorRect(), state_.DisplayModeChanged(),
                                record_.Int32(s::kLegacyFullScreenRestore)))
    ::PostMessageA(window_, messages::kWmRestoreAndForeground, 0, 0);
}

void WindowFullScreen::PointerFeed() {
  if (!state_.FullScreen()) return;
  POINT cursor{};
  if (!::GetCursorPos(&cursor)) return;
  POINT& previous = previousFeedPoint();
  if (cursor.x == previous.x && cursor.y == previous.y) return;
  previous = cursor;
  if (IsMenuWindow(::WindowFromPoint(cursor))) return;
  const HWND player = host_.PlayerWindow();
  const HWND target = player ? player : window_;
  POINT client = cursor;
  ::ScreenToClient(target, &client);
  const POINT last = host_.LastMousePoint();
  if (client.x == last.x && client.y == last.y) return;
  ::PostMessageA(target, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
}

}  // namespace vorlane::window
