#include "core/desktop/joystick.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/settings/offsets.h"

namespace vorlane::desktop {
namespace {

namespace s = settings;

constexpr std::uint8_t kButton2Key = 0x20;  // Space
constexpr std::uint8_t kButton3Key = 'A';
constexpr std::uint8_t kButton4Key = 'S';
constexpr double kKeyThreshold = 0.2;
constexpr double kMoveThreshold = 0.01;
constexpr double kRelativeStep = 50.0;

// Halves to even, as the rest of the engine's arithmetic rounds.
int RoundEven(double value) noexcept { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

JoystickMode JoystickModeOf(std::int32_t value) noexcept {
  switch (value) {
    case 1: return JoystickMode::MouseAbsolute;
    case 2: return JoystickMode::MouseRelative;
    case 3: return JoystickMode::Keys;
    default: return JoystickMode::Off;
  }
}

JoystickKeys JoystickKeysFrom(const settings::SettingsRecord& record) noexcept {
  JoystickKeys keys;
  for (std::size_t i = 0; i < 4; ++i) {
    keys.directions[0][i] = record.ListByte(s::kJoystick1DirectionKeys, i);
    keys.directions[1][i] = record.ListByte(s::kJoystick2DirectionKeys, i);
    keys.buttons[0][i] = record.ListByte(s::kJoystick1ButtonKeys, i);
    keys.buttons[1][i] = record.ListByte(s::kJoystick2ButtonKeys, i);
  }
  return keys;
}

double NormaliseAxis(std::uint32_t value) noexcept {
  const double v = value;
  if (value < 29368) return v / 29368.0 - 1.0;
  if (value <= 36168) return 0.0;
  return (v - 36168.0) / 29367.0;
}

bool PartlyDeflected(std::uint32_t value) noexcept {
  const long distance = std::labs(static_cast<long>(value) - static_cast<long>(kAxisCentre));
  return distance >= 5401 && distance <= 31999;
}

void JoystickPoll::SetHandler(JoystickMode mode, const JoystickKeys& keys) noexcept {
  mode_ = mode;
  keys_ = keys;
}

void JoystickPoll::Tick(JoystickHost& host, const std::array<bool, 2>& disabled) {
  if (mode_ == JoystickMode::Off || (disabled[0] && disabled[1])) return;
  if (mode_ == JoystickMode::Keys) {
    current_ = disabled[0] ? 1 : disabled[1] ? 0 : 1 - current_;
  } else if (disabled[0]) {
    return;
  }

  JoystickReading reading;
  host.Read(current_, reading);
  Stick& stick = sticks_[static_cast<std::size_t>(current_)];
  if (!stick.movedOnce) {
    if (PartlyDeflected(reading.x) || PartlyDeflected(reading.y)) {
      stick.movedOnce = true;
    } else {
      reading.x = reading.y = kAxisCentre;
    }
  }
  double x = NormaliseAxis(reading.x);
  double y = NormaliseAxis(reading.y);

  if (std::fabs(stick.lastX) > 1.0 || std::fabs(stick.lastY) > 1.0) stick.lastX = stick.lastY = 0.0;
  bool moved = false;
  if (std::fabs(x - stick.lastX) < kMoveThreshold && std::fabs(y - stick.lastY) < kMoveThreshold) {
    x = stick.lastX;
    y = stick.lastY;
  } else {
    stick.lastX = x;
    stick.lastY = y;
    moved = true;
  }

  const std::uint32_t buttons = reading.buttons & 0xF;
  if (mode_ == JoystickMode::Keys)
    KeysHandler(host, buttons, x, y);
  else
    MouseHandler(host, buttons, x, y, moved);
}

void JoystickPoll::Axis(JoystickHost& host, double value, int& state, std::uint8_t negativeKey,
                        std::uint8_t positiveKey) {
  if (value > kKeyThreshold) {
    if (state == -1) host.PostKey(negativeKey, false);
    state = 1;
    host.PostKey(positiveKey, true);
  } else if (value < -kKeyThreshold) {
    if (state == 1) host.PostKey(positiveKey, false);
    state = -1;
    host.PostKey(negativeKey, true);
  } else if (state != 0) {
    host.PostKey(state == 1 ? positiveKey : negativeKey, false);
    state = 0;
  }
}

void JoystickPoll::KeysHandler(JoystickHost& host, std::uint32_t buttons, double x, double y) {
  const auto index = static_cast<std::size_t>(current_);
  Stick& stick = sticks_[index];
  for (std::size_t b = 0; b < 4; ++b) {
    const bool down = (buttons >> b & 1) != 0;
    if (down == stick.pressed[b]) continue;
    stick.pressed[b] = down;
    host.PostKey(keys_.buttons[index][b], down);
  }
  const auto& keys = keys_.directions[index];  // up, down, left, right
  Axis(host, x, stick.xState, keys[2], keys[3]);
  Axis(host, y, stick.yState, keys[0], keys[1]);
}

void JoystickPoll::MouseHandler(JoystickHost& host, std::uint32_t buttons, double x, double y, bool moved) {
  Stick& stick = sticks_[static_cast<std::size_t>(current_)];
  static constexpr std::array<std::uint8_t, 4> kButtonKeys{0, kButton2Key, kButton3Key, kButton4Key};
  for (std::size_t b = 0; b < 4; ++b) {
    const bool down = (buttons >> b & 1) != 0;
    if (down == stick.pressed[b]) continue;
    stick.pressed[b] = down;
    if (b == 0)
      host.LeftButton(down);
    else
      host.PostKey(kButtonKeys[b], down);
  }
  if (!moved) return;
  const ScreenRect control = host.ControlRect();
  if (mode_ == JoystickMode::MouseAbsolute) {
    host.SetCursorPos({control.left + RoundEven((control.width - 1) * (x + 1) / 2),
                       control.top + RoundEven((control.height - 1) * (y + 1) / 2)});
    return;
  }
  const ScreenPoint cursor = host.CursorPos();
  const int right = control.left + std::max(control.width - 1, 0);
  const int bottom = control.top + std::max(control.height - 1, 0);
  host.SetCursorPos({std::clamp(cursor.x + RoundEven(x * kRelativeStep), control.left, right),
                     std::clamp(cursor.y + RoundEven(y * kRelativeStep), control.top, bottom)});
}

}  // namespace vorlane::desktop
