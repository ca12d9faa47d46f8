#include "core/prefs/setup_dialog_style.h"

#include <algorithm>
#include <cstdlib>

#include "core/settings/offsets.h"

namespace vorlane::prefs {

namespace {
using namespace settings;
constexpr std::array<SetupOptionFields, kPreferenceCount> kOptions{{
    {kSetupLabelMouse, kFontMouseLabel},
    {kSetupLabelKeyboard, kFontKeyboardLabel},
    {kSetupLabelDisplayRight, kFontDisplayRightLabel},
    {kSetupLabelSoundMute, kFontSoundLabel},
    {kSetupLabelMidiMute, kFontMidiLabel},
    {kSetupLabelDesktopIcon, kFontDesktopIconLabel},
    {kSetupLabelTray, kFontTrayLabel},
    {kSetupLabelAlwaysOnTop, kFontAlwaysOnTopLabel},
    {kSetupLabelWindowsStartup, kFontWindowsStartupLabel},
}};

// Points to pixels as the system scales them, rounded to nearest.
std::int32_t PointsToPixels(std::int32_t points, int pixelsPerInch) noexcept {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(points) * pixelsPerInch + 36) / 72);
}
}  // namespace

const std::array<SetupOptionFields, kPreferenceCount>& SetupOptionTable() noexcept { return kOptions; }

SetupColour ResolveColour(std::uint32_t value, std::uint32_t fallbackSystemColour) noexcept {
  if ((value >> 24) == 0) return SetupColour{false, value};
  if ((value & 0xFFFFFF00u) == 0x80000000u && (value & 0xFFu) <= kLastSystemColour) return SetupColour{true, value & 0xFFu};
  return SetupColour{true, fallbackSystemColour};
}

SetupFont ResolveSetupFont(const settings::Font& block, int pixelsPerInch) noexcept {
  SetupFont font;
  font.colour = ResolveColour(block.colour, kSystemWindowText);
  if (block.points >= 1 && block.points <= kMaximumSetupPoints) {
    font.height = -PointsToPixels(block.points, pixelsPerInch);
  } else if (block.height != 0 && block.height >= -kMaximumSetupPixels && block.height <= kMaximumSetupPixels) {
    font.height = block.height;
  } else {
    font.height = -PointsToPixels(kDefaultSetupPoints, pixelsPerInch);
  }
  font.faceName = block.faceName.empty() ? std::string(kDefaultSetupFace) : block.faceName;
  font.pitch = block.pitch <= 2 ? block.pitch : 0;
  font.bold = (block.style & 1) != 0;
  font.italic = (block.style & 2) != 0;
  font.underline = (block.style & 4) != 0;
  font.strikeOut = (block.style & 8) != 0;
  return font;
}

int ClampDialogExtent(std::int32_t value, int screenExtent) noexcept {
  return std::clamp<std::int32_t>(value, 0, std::max(screenExtent, 0));
}

}  // namespace vorlane::prefs
