#pragma once
// The display-mode device over DirectDraw, loaded from ddraw.dll at run time
// so that the engine starts on systems without it. Only what full-screen
// needs: create the object, take exclusive full-screen use for the main
// window, set, restore and list display modes.

#include <windows.h>
#include <ddraw.h>

#include <string>

#include "core/render/display_mode.h"
#include "win_shared/handles.h"

namespace vorlane::window {

inline constexpr char kDirectDrawInitFailed[] = "DirectDraw Init failed";

// A short text for a DirectDraw result, for diagnosis.
[[nodiscard]] std::string DirectDrawErrorText(HRESULT result);

class DirectDrawDisplay final : public render::DisplayModeDevice {
 public:
  // `window` is the main window the exclusive level is taken for (not owned).
  explicit DirectDrawDisplay(HWND window) noexcept : window_(window) {}
  ~DirectDrawDisplay() override { Close(); }
  DirectDrawDisplay(const DirectDrawDisplay&) = delete;
  DirectDrawDisplay& operator=(const DirectDrawDisplay&) = delete;

  void SetWindow(HWND window) noexcept { window_ = window; }

  bool Open() override;
  std::int32_t CurrentDepth() override;
  bool SetDisplayMode(const render::DisplayMode& mode) override;
  bool RestoreDisplayMode() override;
  void Close() override;
  std::vector<render::DisplayMode> ListModes() override;

  // The result of the last failing DirectDraw call (S_OK when none failed).
  [[nodiscard]] HRESULT LastError() const noexcept { return lastError_; }

 private:
  HWND window_;
  framework::Module library_;
  framework::ComPtr<IDirectDraw> directDraw_;
  HRESULT lastError_ = S_OK;
};

}  // namespace vorlane::window
