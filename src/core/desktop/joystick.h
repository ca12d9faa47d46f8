#pragma once
// One or two game controllers turned into input the movie receives like the
// real thing: mouse moves and clicks (modes 1 and 2) or key presses (mode 3).
// Polled every 20 ms. Reading the sticks and delivering the input go through
// JoystickHost, so the rules here run on simulated readings.

#include <array>
#include <cstdint>

#include "core/settings/settings_record.h"

namespace vorlane::desktop {

inline constexpr unsigned kJoystickPollMs = 20;
inline constexpr std::uint32_t kAxisCentre = 0x8000;
// What a reading holds before the stick is asked (and after a failed read).
inline constexpr std::uint32_t kAxisPreset = 0x7FFF;

enum class JoystickMode { Off, MouseAbsolute, MouseRelative, Keys };

// Settings value 0 or less is off; values above 3 drive nothing either.
[[nodiscard]] JoystickMode JoystickModeOf(std::int32_t value) noexcept;

struct JoystickReading {
  std::uint32_t x = kAxisPreset;  // 0..65535, centre 0x8000
  std::uint32_t y = kAxisPreset;
  std::uint32_t buttons = 0;  // bits 0 to 3: buttons 1 to 4
};

// Key codes for mode 3, per joystick: up, down, left, right and buttons 1 to 4.
struct JoystickKeys {
  std::array<std::array<std::uint8_t, 4>, 2> directions{};
  std::array<std::array<std::uint8_t, 4>, 2> buttons{};
};
[[nodiscard]] JoystickKeys JoystickKeysFrom(const settings::SettingsRecord& record) noexcept;

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

class JoystickHost {
 public:
  virtual ~JoystickHost() = default;
  // Reads joystick index (0 or 1) into reading; a stick that cannot be read
  // leaves the preset values.
  virtual void Read(int index, JoystickReading& reading) = 0;
  virtual void PostKey(std::uint8_t key, bool down) = 0;
  virtual void LeftButton(bool down) = 0;
  // The player control on the screen.
  [[nodiscard]] virtual ScreenRect ControlRect() = 0;
  [[nodiscard]] virtual ScreenPoint CursorPos() = 0;
  virtual void SetCursorPos(ScreenPoint point) = 0;
};

// An axis value as -1 .. 1 with a dead zone around the centre.
[[nodiscard]] double NormaliseAxis(std::uint32_t value) noexcept;
// Between 5,401 and 31,999 away from the centre: a real, partial deflection.
[[nodiscard]] bool PartlyDeflected(std::uint32_t value) noexcept;

class JoystickPoll {
 public:
  // The handler, set when the window is first shown; Off leaves none.
  void SetHandler(JoystickMode mode, const JoystickKeys& keys) noexcept;
  [[nodiscard]] JoystickMode Mode() const noexcept { return mode_; }

  // One tick of the poll timer. disabled[0] is joystick 1.
  void Tick(JoystickHost& host, const std::array<bool, 2>& disabled);

  [[nodiscard]] int CurrentIndex() const noexcept { return current_; }

 private:
  struct Stick {
    bool movedOnce = false;
    double lastX = 0;
    double lastY = 0;
    std::array<bool, 4> pressed{};
    int xState = 0;  // -1 left, 0 centre, 1 right
    int yState = 0;  // -1 up, 0 centre, 1 down
  };

  void KeysHandler(JoystickHost& host, std::uint32_t buttons, double x, double y);
  void MouseHandler(JoystickHost& host, std::uint32_t buttons, double x, double y, bool moved);
  static void Axis(JoystickHost& host, double value, int& state, std::uint8_t negativeKey, std::uint8_t positiveKey);

  JoystickMode mode_ = JoystickMode::Off;
  JoystickKeys keys_;
  int current_ = 0;
  std::array<Stick, 2> sticks_{};
};

}  // namespace vorlane::desktop
