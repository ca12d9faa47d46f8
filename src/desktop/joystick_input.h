#pragma once
// The joystick poll on Windows: the sticks read through joyGetPos (or a
// replacement reader, for tests and machines without a stick), keys posted
// to the main window and mouse input synthesised over the player control.

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <functional>

#include "core/desktop/joystick.h"
#include "framework/timer.h"

namespace vorlane::desktop {

// Fills the position and buttons of joystick id; false when it cannot be read.
using JoystickReader = std::function<bool(UINT id, JOYINFO& info)>;

// joyGetPos; its result is not needed, a failed read keeps the preset.
[[nodiscard]] JoystickReader SystemJoystickReader();

class JoystickInput final : private JoystickHost {
 public:
  // The window receives the keys; controlRect gives the player control on
  // the screen; disabled gives the two disabled flags at each tick.
  JoystickInput(HWND window, std::function<RECT()> controlRect, std::function<std::array<bool, 2>()> disabled);

  void SetWindow(HWND window) noexcept { window_ = window; }
  void SetReader(JoystickReader reader) { reader_ = std::move(reader); }

  // Sets the handler for the mode (none when off) and starts the 20 ms poll.
  void Start(JoystickMode mode, const JoystickKeys& keys);
  [[nodiscard]] JoystickMode Mode() const noexcept { return poll_.Mode(); }
  // One poll tick (the timer's event).
  void Tick();

 private:
  void Read(int index, JoystickReading& reading) override;
  void PostKey(std::uint8_t key, bool down) override;
  void LeftButton(bool down) override;
  ScreenRect ControlRect() override;
  ScreenPoint CursorPos() override;
  void SetCursorPos(ScreenPoint point) override;

  HWND window_;
  std::function<RECT()> controlRect_;
  std::function<std::array<bool, 2>()> disabled_;
  JoystickReader reader_;
  JoystickPoll poll_;
  framework::Timer timer_;  // JoyPollingTimer
};

}  // namespace vorlane::desktop
