#include "desktop/joystick_input.h"

namespace vorlane::desktop {

JoystickReader SystemJoystickReader() {
  return [](UINT id, JOYINFO& info) { return ::joyGetPos(id, &info) == JOYERR_NOERROR; };
}

JoystickInput::JoystickInput(HWND window, std::function<RECT()> controlRect,
                             std::function<std::array<bool, 2>()> disabled)
    : window_(window),
      controlRect_(std::move(controlRect)),
      disabled_(std::move(disabled)),
      reader_(SystemJoystickReader()) {
  timer_.SetInterval(kJoystickPollMs);
  timer_.OnTimer = [this](framework::Timer&) { Tick(); };
}

void JoystickInput::Start(JoystickMode mode, const JoystickKeys& keys) {
  poll_.SetHandler(mode, keys);
  // Without a handler every tick would return at once: no timer needed.
  timer_.SetEnabled(mode != JoystickMode::Off);
}

void JoystickInput::Tick() { poll_.Tick(*this, disabled_ ? disabled_() : std::array<bool, 2>{}); }

void JoystickInput::Read(int index, JoystickReading& reading) {
  JOYINFO info{};
  info.wXpos = reading.x;
  info.wYpos = reading.y;
  if (!reader_ || !reader_(static_cast<UINT>(JOYSTICKID1 + index), info)) return;
  reading.x = info.wXpos & 0xFFFF;
  reading.y = info.wYpos & 0xFFFF;
  reading.buttons = info.wButtons;
}

void JoystickInput::PostKey(std::uint8_t key, bool down) {
  ::PostMessageA(window_, down ? WM_KEYDOWN : WM_KEYUP, key, down ? 0 : static_cast<LPARAM>(0xC0000000u));
}

void JoystickInput::LeftButton(bool down) {
  ::mouse_event(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

ScreenRect JoystickInput::ControlRect() {
  const RECT rect = controlRect_ ? controlRect_() : RECT{};
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

ScreenPoint JoystickInput::CursorPos() {
  POINT point{};
  ::GetCursorPos(&point);
  return {point.x, point.y};
}

void JoystickInput::SetCursorPos(ScreenPoint point) { ::SetCursorPos(point.x, point.y); }

}  // namespace vorlane::desktop
