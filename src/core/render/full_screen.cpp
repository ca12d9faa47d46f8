#include "core/render/full_screen.h"

namespace vorlane::render {

bool FullScreenState::Set(bool on, bool forced) {
  if (forced) on = true;
  if (on == fullScreen) return false;
  fullScreen = on;
  window_.UiDeactivatePlayer();
  if (on) {
    Enter();
  } else {
    Leave();
  }
  // Also after a failed DirectDraw start: the player must not stay inactive.
  window_.UiActivatePlayer();
  return true;
}

void FullScreenState::Enter() {
  savedBounds = window_.Bounds();
  savedStyle = window_.Style();
  window_.EnsureEngineTimer();
  window_.SetStyle(FullScreenStyle(savedStyle));

  const ModeChangeResult change = ChangeDisplayMode(*device_, window_.DisplayModeCode(), customMode);
  if (change.outcome == ModeChange::InitFailed) {
    // The window keeps its full-screen style but is not resized.
    displayModeChanged = false;
    window_.ReportDisplayInitFailure();
    return;
  }
  displayModeChanged = change.outcome == ModeChange::Changed;
  if (displayModeChanged) {
    window_.RefreshDesktopRect();
    customMode = change.mode;
    window_.SetBounds(Rect{0, 0, change.mode.width, change.mode.height}, false);
    window_.RecreateFrameImage();
    return;
  }
  window_.RefreshDesktopRect();
  const Rect monitor = window_.MonitorRect();
  window_.FitPlayer(monitor.Width(), monitor.Height());
  window_.SetBounds(monitor, false);
  window_.RecreateFrameImage();
  window_.SetBounds(monitor, false);
}

void FullScreenState::Leave() {
  window_.EnsureEngineTimer();
  RestoreDisplay();
  window_.SetStyle(savedStyle);
  window_.SetBounds(savedBounds, true);
  window_.FitPlayerToClient();
  window_.RecreateFrameImage();
}

void FullScreenState::RestoreDisplay() {
  if (!displayModeChanged) return;
  displayModeChanged = false;
  // A mode that cannot be restored still lets the window return.
  (void)device_->RestoreDisplayMode();
  window_.RefreshDesktopRect();
  device_->Close();
}

bool RestoreOnActivate(const OsVersion& os, const Rect& windowRect, const Rect& monitorRect,
                       bool displayModeChanged, std::int32_t legacyRestoreSetting) noexcept {
  if (os.platformId != kPlatformWindows9x || legacyRestoreSetting == 0) return false;
  return windowRect == monitorRect || displayModeChanged;
}

bool TakeFullScreenRequest(std::int32_t& request, bool minimised) noexcept {
  if (request != 1 || minimised) return false;
  request = 0;
  return true;
}

}  // namespace vorlane::render
