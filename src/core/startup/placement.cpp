/*
 * Works out where the main window starts: ChooseMonitor picks a rectangle, InitialSize derives the
 * outer size from it, and AlignedPosition uses both to place the window. The functions hold no
 * state, so the caller carries each result into the next step. Intermediate values are 64-bit and
 * pass through Saturate on their way back to 32 bits.
 */
#include "core/startup/placement.h"

#include "core/startup/command_line.h"

#include <algorithm>
#include <limits>

namespace vorlane::startup {

std::int32_t Saturate(std::int64_t value) noexcept {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

Rect BoundingRect(const std::vector<Rect>& monitors) noexcept {
  if (monitors.empty()) return Rect{};
  Rect bounds = monitors.front();
  for (const Rect& monitor : monitors) {
    bounds.left = std::min(bounds.left, monitor.left);
    bounds.top = std::min(bounds.top, monitor.top);
    bounds.right = std::max(bounds.right, monitor.right);
    bounds.bottom = std::max(bounds.bottom, monitor.bottom);
  }
  return bounds;
}

std::string MonitorNotFoundText(std::int32_t number) {
  return "Monitor No. " + std::to_string(number) + " not found!";
}

namespace {

// One lookup: true when the choice names a rectangle.
bool LookUp(const MonitorSetup& setup, std::int32_t choice, Rect& found, std::vector<std::string>& messages) {
  if (choice == kAllMonitors) {
    found = BoundingRect(setup.monitors);
    return true;
  }
  // A choice below 1, such as kNoMonitorChoice, fails silently; only a number past the end of the
  // list adds a message.
  if (choice < 1) return false;
  if (static_cast<std::size_t>(choice) <= setup.monitors.size()) {
    found = setup.monitors[static_cast<std::size_t>(choice) - 1];
    return true;
  }
  messages.push_back(MonitorNotFoundText(choice));
  return false;
}

}  // namespace

MonitorChoice ChooseMonitor(const MonitorSetup& setup, std::int32_t commandLineChoice, bool allMonitorsSetting,
                            std::int32_t monitorNumberSetting) {
  MonitorChoice result;
  const Rect screen{0, 0, setup.screenWidth, setup.screenHeight};
  result.monitorRect = screen;
  if (setup.legacySystem) return result;
  Rect found;
  // The command line comes before the settings. A miss keeps its message, so two unknown numbers
  // give two messages and the screen rectangle.
  if (LookUp(setup, commandLineChoice, found, result.messages)) {
    result.monitorRect = found;
    return result;
  }
  std::int32_t settingsChoice = allMonitorsSetting ? kAllMonitors : monitorNumberSetting;
  if (LookUp(setup, settingsChoice, found, result.messages)) result.monitorRect = found;
  return result;
}

WindowSize InitialSize(const PlacementInput& input) noexcept {
  if (input.fullScreenStart) return WindowSize{Saturate(input.monitor.Width()), Saturate(input.monitor.Height())};
  if (!input.customSize)
    return WindowSize{Saturate(std::int64_t{input.movieWidth} + input.frameWidth),
                      Saturate(std::int64_t{input.movieHeight} + input.frameHeight)};
  // Width() is 64-bit, so the product can't overflow, and multiplying first keeps precision: 50
  // percent of 1366 is 683.
  if (input.percentSize)
    return WindowSize{Saturate(input.monitor.Width() * input.width / 100),
                      Saturate(input.monitor.Height() * input.height / 100)};
  return WindowSize{input.width, input.height};
}

namespace {

// Places one axis. With a monitor from 1920 to 3840, a size of 800 and an offset of 10, mode 0
// gives 1930, mode 1 gives 1920, mode 2 gives 2480 and mode 3 gives 3040. Any other mode takes the
// offset as a screen coordinate and gives 10.
std::int64_t AlignOne(std::int32_t mode, std::int32_t offset, std::int32_t low, std::int32_t high,
                      std::int32_t size) {
  switch (mode) {
    case 0: return std::int64_t{low} + offset;
    case 1: return low;
    case 2: return (std::int64_t{low} + high - size) / 2;  // truncates toward zero
    case 3: return std::int64_t{high} - size;
    default: return offset;
  }
}

}  // namespace

WindowPosition AlignedPosition(const PlacementInput& input, const WindowSize& size) noexcept {
  return WindowPosition{
      Saturate(AlignOne(input.horizontalMode, input.left, input.monitor.left, input.monitor.right, size.width)),
      Saturate(AlignOne(input.verticalMode, input.top, input.monitor.top, input.monitor.bottom, size.height))};
}

}  // namespace vorlane::startup
