#pragma once
// Choosing and setting the display mode used while full-screen.
//
// The rules (table, size fallback, 24/32 depth swap) are kept apart from the
// device so that they can be checked against any list of modes; the Win32
// side supplies a DisplayModeDevice over DirectDraw.

#include <cstdint>
#include <optional>
#include <vector>

namespace vorlane::render {

struct DisplayMode {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 0;  // bits per pixel; 0 = the screen's current depth
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// The code the movie command "fullscreen" with a size stores: use the custom mode.
inline constexpr std::int32_t kCustomModeCode = -1;

// The mode for a settings code: 0 keeps the current mode (nullopt), 1 to 7
// the table, any other positive code 1600 x 1200, kCustomModeCode `custom`.
// Other negative codes are not modes and keep the current one.
[[nodiscard]] std::optional<DisplayMode> ModeForCode(std::int32_t code, const DisplayMode& custom) noexcept;

// The size tried once more when a table mode is missing: 320 x 240 and
// 320 x 200 stand in for each other, 512 x any and 800 x any become
// 640 x 480, 640 x any becomes 512 x 384, anything else stays.
[[nodiscard]] DisplayMode FallbackSize(const DisplayMode& mode) noexcept;

// The display as DirectDraw offers it.
class DisplayModeDevice {
 public:
  virtual ~DisplayModeDevice() = default;
  // Creates the device object and takes exclusive full-screen use for the
  // main window; false when either fails.
  [[nodiscard]] virtual bool Open() = 0;
  // The screen's current bits per pixel.
  [[nodiscard]] virtual std::int32_t CurrentDepth() = 0;
  [[nodiscard]] virtual bool SetDisplayMode(const DisplayMode& mode) = 0;
  [[nodiscard]] virtual bool RestoreDisplayMode() = 0;
  // Releases the device object (nothing when it is not open).
  virtual void Close() = 0;
  // The modes the display offers (for diagnosis and tests; the rules do not
  // consult it, they try).
  [[nodiscard]] virtual std::vector<DisplayMode> ListModes() = 0;
};

enum class ModeChange {
  Kept,        // code 0: nothing was tried
  Changed,     // a mode is in force; the device stays open
  Failed,      // no attempt succeeded; the device was closed
  InitFailed,  // the device could not be opened for the window
};

struct ModeChangeResult {
  ModeChange outcome = ModeChange::Kept;
  DisplayMode mode;  // the mode actually set, depth resolved, when Changed
};

// Tries (w, h, depth): depth 0 becomes the current depth; a failure at 24 or
// 32 bits is retried once at the other of the two, which is then kept. When
// fallbackAllowed, a failed attempt is repeated once at FallbackSize.
[[nodiscard]] ModeChangeResult TrySetMode(DisplayModeDevice& device, DisplayMode mode, bool fallbackAllowed);

// The whole change for a settings code (size fallback only for table codes).
[[nodiscard]] ModeChangeResult ChangeDisplayMode(DisplayModeDevice& device, std::int32_t code,
                                                 const DisplayMode& custom);

}  // namespace vorlane::render
