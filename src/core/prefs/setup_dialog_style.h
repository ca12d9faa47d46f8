#pragma once
// What the Setup dialog takes from the settings record besides the layout:
// each option's label text and font, the header's font, the colours and the
// dialog's size, each made usable when the author's value is not (an empty
// face name, a size of 0, a colour that is no colour, a size off the screen).

#include <array>
#include <cstdint>
#include <string>

#include "core/prefs/preferences.h"
#include "core/settings/settings_record.h"

namespace vorlane::prefs {

// By the position in PreferenceTable().
struct SetupOptionFields {
  std::uint32_t labelTextOffset;
  std::uint32_t fontOffset;
};
[[nodiscard]] const std::array<SetupOptionFields, kPreferenceCount>& SetupOptionTable() noexcept;

// A colour the dialog can paint with: an RGB value (red in the lowest byte)
// or one of the system's colours by index.
struct SetupColour {
  bool system = false;
  std::uint32_t value = 0;
  bool operator==(const SetupColour&) const = default;
};
// The system colour indexes used as fallbacks (the values of Win32's COLOR_*).
inline constexpr std::uint32_t kSystemWindowText = 8;
inline constexpr std::uint32_t kSystemButtonFace = 15;
inline constexpr std::uint32_t kSystemButtonShadow = 16;
inline constexpr std::uint32_t kLastSystemColour = 30;

// A plain RGB value stays; 0x800000NN names system colour NN; anything else
// with the high byte set (no colour, a palette entry, a stray value) gives
// the fallback system colour.
[[nodiscard]] SetupColour ResolveColour(std::uint32_t value, std::uint32_t fallbackSystemColour) noexcept;

struct SetupFont {
  std::int32_t height = 0;  // as a logical font's height: negative = character height in pixels
  std::string faceName;
  std::uint8_t pitch = 0;  // 0 default, 1 variable, 2 fixed
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  SetupColour colour;
  bool operator==(const SetupFont&) const = default;
};

inline constexpr char kDefaultSetupFace[] = "MS Sans Serif";
inline constexpr std::int32_t kDefaultSetupPoints = 8;
inline constexpr std::int32_t kMaximumSetupPoints = 72;
inline constexpr std::int32_t kMaximumSetupPixels = 96;

// A font block applied field by field (colour, height, face, pitch, size,
// style): the size, set after the height, decides. A size outside 1 to 72
// points leaves the height in charge, a height outside 1 to 96 pixels (either
// sign) as well the default 8 points; an empty face is the default face.
[[nodiscard]] SetupFont ResolveSetupFont(const settings::Font& block, int pixelsPerInch) noexcept;

// The dialog's outer width or height from the record, kept between 0 and
// what the screen holds.
[[nodiscard]] int ClampDialogExtent(std::int32_t value, int screenExtent) noexcept;

}  // namespace vorlane::prefs
