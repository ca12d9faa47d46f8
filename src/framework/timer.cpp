#include "framework/timer.h"

namespace vorlane::framework {

bool WindowTimer::Start(HWND window, UINT_PTR id, UINT intervalMs) noexcept {
  Stop();
  if (::SetTimer(window, id, intervalMs, nullptr) == 0) return false;
  window_ = window;
  id_ = id;
  return true;
}

void WindowTimer::Stop() noexcept {
  if (window_) ::KillTimer(window_, id_);
  window_ = nullptr;
}

namespace {
constexpr UINT_PTR kComponentTimerId = 1;
}

Timer::Timer() : window_(*this) {}

Timer::~Timer() {
  if (window_.HandleAllocated()) ::KillTimer(window_.Handle(), kComponentTimerId);
}

void Timer::TimerWindow::Create() { CreateMessageWindow("VorlaneTimer"); }

void Timer::TimerWindow::WndProc(Message& message) {
  if (message.msg == WM_TIMER && message.wParam == kComponentTimerId) {
    if (owner_.enabled_ && owner_.OnTimer) owner_.OnTimer(owner_);
    message.result = 0;
    return;
  }
  DefaultHandler(message);
}

void Timer::SetInterval(UINT intervalMs) {
  interval_ = intervalMs;
  Update();
}

void Timer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

void Timer::Update() {
  if (!window_.HandleAllocated()) {
    if (!enabled_) return;
    window_.Create();
  }
  ::KillTimer(window_.Handle(), kComponentTimerId);
  if (enabled_ && interval_ > 0) ::SetTimer(window_.Handle(), kComponentTimerId, interval_, nullptr);
}

}  // namespace vorlane::framework
