#pragma once
// The start-up arithmetic of the main window: which monitor it goes to, its
// initial size and its position. Pure values in, values out; the Win32 side
// gathers the monitors and the frame size and carries the result out.
//
// All arithmetic is done in 64 bits and saturated to 32, so absurd settings
// (negative sizes, huge percentages or offsets) give absurd but defined
// rectangles, never overflow.

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane::startup {

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  [[nodiscard]] std::int64_t Width() const noexcept { return std::int64_t{right} - left; }
  [[nodiscard]] std::int64_t Height() const noexcept { return std::int64_t{bottom} - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct MonitorSetup {
  // Windows 95 and NT 4: only the screen is looked at.
  bool legacySystem = false;
  std::int32_t screenWidth = 0;
  std::int32_t screenHeight = 0;
  // In system order.
  std::vector<Rect> monitors;
};

struct MonitorChoice {
  Rect monitorRect;
  // Texts to show, in order ("Monitor No. 2 not found!").
  std::vector<std::string> messages;
};

// The bounding rectangle of the monitors (all zero when there are none).
[[nodiscard]] Rect BoundingRect(const std::vector<Rect>& monitors) noexcept;

// commandLineChoice: -1 none, 0 all, n monitor n. The settings' choice is 0
// when allMonitorsSetting (offset 5692 is 1), else monitorNumberSetting
// (offset 5700). Each is looked up in turn; what neither finds is the screen.
[[nodiscard]] MonitorChoice ChooseMonitor(const MonitorSetup& setup, std::int32_t commandLineChoice,
                                          bool allMonitorsSetting, std::int32_t monitorNumberSetting);

// "Monitor No. " + n + " not found!"
[[nodiscard]] std::string MonitorNotFoundText(std::int32_t number);

struct PlacementInput {
  bool fullScreenStart = false;        // offset 14
  bool customSize = false;             // offset 0
  std::int32_t width = 0;              // offset 4
  std::int32_t height = 0;             // offset 8
  bool percentSize = false;            // offset 5672
  std::int32_t movieWidth = 0;         // pixels, from the header scan
  std::int32_t movieHeight = 0;
  // The frame the window's style adds around its client area (outer minus client).
  std::int32_t frameWidth = 0;
  std::int32_t frameHeight = 0;
  Rect monitor;                        // monitorRect
  std::int32_t horizontalMode = 0;     // offset 5708
  std::int32_t verticalMode = 0;       // offset 5704
  std::int32_t left = 0;               // offset 5684
  std::int32_t top = 0;                // offset 5688
};

struct WindowSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The window's outer size (full-screen start: the monitor's size).
[[nodiscard]] WindowSize InitialSize(const PlacementInput& input) noexcept;

// Left and top by alignment against the monitor for a window of size.
struct WindowPosition {
  std::int32_t left = 0;
  std::int32_t top = 0;
  friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};
[[nodiscard]] WindowPosition AlignedPosition(const PlacementInput& input, const WindowSize& size) noexcept;

// Saturates a 64-bit value to 32 bits.
[[nodiscard]] std::int32_t Saturate(std::int64_t value) noexcept;

}  // namespace vorlane::startup
