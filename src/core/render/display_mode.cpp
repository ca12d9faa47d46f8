#include "core/render/display_mode.h"

namespace vorlane::render {

namespace {

constexpr DisplayMode kModeTable[] = {
    {320, 200, 0}, {320, 240, 0}, {512, 384, 0}, {640, 480, 0}, {800, 600, 0}, {1024, 768, 0}, {1280, 1024, 0},
};
constexpr DisplayMode kLargestMode{1600, 1200, 0};

// One attempt at the current size: the depth swap changes `depth` for good.
bool Attempt(DisplayModeDevice& device, std::int32_t width, std::int32_t height, std::int32_t& depth) {
  if (device.SetDisplayMode({width, height, depth})) return true;
  if (depth != 24 && depth != 32) return false;
  depth = depth == 24 ? 32 : 24;
  return device.SetDisplayMode({width, height, depth});
}

}  // namespace

std::optional<DisplayMode> ModeForCode(std::int32_t code, const DisplayMode& custom) noexcept {
  if (code == kCustomModeCode) return custom;
  if (code <= 0) return std::nullopt;
  if (code <= static_cast<std::int32_t>(std::size(kModeTable))) return kModeTable[code - 1];
  return kLargestMode;
}

DisplayMode FallbackSize(const DisplayMode& mode) noexcept {
  DisplayMode next = mode;
  if (mode.width == 320 && mode.height == 240) {
    next.height = 200;
  } else if (mode.width == 320 && mode.height == 200) {
    next.height = 240;
  } else if (mode.width == 512 || mode.width == 800) {
    next.width = 640;
    next.height = 480;
  } else if (mode.width == 640) {
    next.width = 512;
    next.height = 384;
  }
  return next;
}

ModeChangeResult TrySetMode(DisplayModeDevice& device, DisplayMode mode, bool fallbackAllowed) {
  if (!device.Open()) return {ModeChange::InitFailed, {}};
  std::int32_t depth = mode.depth == 0 ? device.CurrentDepth() : mode.depth;
  if (Attempt(device, mode.width, mode.height, depth)) return {ModeChange::Changed, {mode.width, mode.height, depth}};
  if (fallbackAllowed) {
    const DisplayMode next = FallbackSize(mode);
    if (Attempt(device, next.width, next.height, depth))
      return {ModeChange::Changed, {next.width, next.height, depth}};
  }
  device.Close();
  return {ModeChange::Failed, {}};
}

ModeChangeResult ChangeDisplayMode(DisplayModeDevice& device, std::int32_t code, const DisplayMode& custom) {
  const auto mode = ModeForCode(code, custom);
  if (!mode) return {ModeChange::Kept, {}};
  return TrySetMode(device, *mode, code > 0);
}

}  // namespace vorlane::render
