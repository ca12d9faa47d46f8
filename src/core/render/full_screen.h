#pragma once
// Entering and leaving full-screen, as a sequence over the window it acts on.
//
// The order of the steps matters to the player and the shaping (the frame
// image must be recreated after the last size change), so the sequence lives
// here once and the Win32 side only carries out each step.

#include <cstdint>

#include "core/render/display_mode.h"
#include "core/render/frame_region.h"

namespace vorlane::render {

// Window style bits the sequence touches (GWL_STYLE values).
inline constexpr std::uint32_t kStyleCaption = 0x00C00000u;    // WS_CAPTION
inline constexpr std::uint32_t kStyleThickFrame = 0x00040000u;  // WS_THICKFRAME
inline constexpr std::uint32_t kStyleVisible = 0x10000000u;     // WS_VISIBLE

// The full-screen style: no caption, no sizing frame, visible.
[[nodiscard]] constexpr std::uint32_t FullScreenStyle(std::uint32_t style) noexcept {
  return (style & ~(kStyleCaption | kStyleThickFrame)) | kStyleVisible;
}

// What the sequence asks of the main window and the player.
class FullScreenWindow {
 public:
  virtual ~FullScreenWindow() = default;
  [[nodiscard]] virtual Rect Bounds() = 0;
  virtual void SetBounds(const Rect& bounds, bool repaint) = 0;
  [[nodiscard]] virtual std::uint32_t Style() = 0;
  virtual void SetStyle(std::uint32_t style) = 0;
  [[nodiscard]] virtual Rect MonitorRect() = 0;
  virtual void EnsureEngineTimer() = 0;
  virtual void UiDeactivatePlayer() = 0;
  virtual void UiActivatePlayer() = 0;
  virtual void RefreshDesktopRect() = 0;
  virtual void FitPlayer(std::int32_t width, std::int32_t height) = 0;
  virtual void FitPlayerToClient() = 0;
  virtual void RecreateFrameImage() = 0;
  // The settings code of the display mode (0 keeps the current one).
  [[nodiscard]] virtual std::int32_t DisplayModeCode() = 0;
  // Tells the user DirectDraw could not be set up for the window.
  virtual void ReportDisplayInitFailure() = 0;
};

class FullScreenState {
 public:
  // `device` is not owned and must outlive the state.
  FullScreenState(FullScreenWindow& window, DisplayModeDevice& device) noexcept
      : window_(window), device_(&device) {}
  // Another display device (before any mode is in force).
  void SetDevice(DisplayModeDevice& device) noexcept { device_ = &device; }

  // Enters (on) or leaves full-screen; `forced` (the settings' force flag)
  // turns every request into "on". Returns whether anything changed.
  bool Set(bool on, bool forced);

  [[nodiscard]] bool FullScreen() const noexcept { return fullScreen; }
  [[nodiscard]] bool DisplayModeChanged() const noexcept { return displayModeChanged; }
  [[nodiscard]] const Rect& SavedBounds() const noexcept { return savedBounds; }
  [[nodiscard]] std::uint32_t SavedStyle() const noexcept { return savedStyle; }
  // The mode last set; the movie command "fullscreen" with a size sets it.
  [[nodiscard]] const DisplayMode& CustomMode() const noexcept { return customMode; }
  void SetCustomMode(const DisplayMode& mode) noexcept { customMode = mode; }

  // Restores the display mode if one is in force (closing the window).
  void RestoreDisplay();

 private:
  void Enter();
  void Leave();

  FullScreenWindow& window_;
  DisplayModeDevice* device_;  // not owned
  bool fullScreen = false;
  bool displayModeChanged = false;
  Rect savedBounds;
  std::uint32_t savedStyle = 0;
  DisplayMode customMode;  // customModeWidth, customModeHeight, customModeDepth
};

// The version seam of the activation rule: what GetVersionEx reports.
struct OsVersion {
  std::uint32_t platformId = 2;  // VER_PLATFORM_WIN32_NT
  std::uint32_t major = 6;
  std::uint32_t minor = 1;
};
inline constexpr std::uint32_t kPlatformWindows9x = 1;  // VER_PLATFORM_WIN32_WINDOWS

// On Windows 95/98/Me, activating a window that covers the monitor (or a
// changed display mode) must restore it and bring it to the front, when the
// settings ask for it.
[[nodiscard]] bool RestoreOnActivate(const OsVersion& os, const Rect& windowRect, const Rect& monitorRect,
                                     bool displayModeChanged, std::int32_t legacyRestoreSetting) noexcept;

// The pending full-screen request of the settings: taken (set to 0, true
// returned) when it is 1 and the application is not minimised.
[[nodiscard]] bool TakeFullScreenRequest(std::int32_t& request, bool minimised) noexcept;

}  // namespace vorlane::render
