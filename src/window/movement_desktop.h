#pragma once
// The real desktop under the movement behaviours: the work area, the primary
// screen, the pointer, the system's hit-test and z-order, and a random source
// that is reseeded from the performance counter now and then.

#include <windows.h>

#include <functional>
#include <random>

#include "core/window/movement.h"

namespace vorlane::window {

class Win32MovementDesktop final : public MovementDesktop {
 public:
  // The main window; it may be made again, so it is asked for each time.
  template <typename WindowOf>
  explicit Win32MovementDesktop(WindowOf windowOf) : window_(std::move(windowOf)) {}

  ScreenRect WorkArea() override;
  ScreenRect OwnBounds() override;
  std::int32_t DesktopWidth() override { return ::GetSystemMetrics(SM_CXSCREEN); }
  std::int32_t DesktopHeight() override { return ::GetSystemMetrics(SM_CYSCREEN); }
  ScreenPoint Pointer() override;
  std::uint32_t Random(std::uint32_t range) override;
  void Reseed() override;
  DesktopWindow WindowAt(ScreenPoint p) override;
  DesktopWindow NextBelow(DesktopWindow w) override;
  bool IsMenu(DesktopWindow w) override;
  bool IsVisible(DesktopWindow w) override;
  std::optional<ScreenRect> Bounds(DesktopWindow w) override;
  DesktopWindow ParentOfChild(DesktopWindow w) override;
  void MoveTo(ScreenPoint topLeft) override;

 private:
  std::function<HWND()> window_;
  std::mt19937 random_{::GetTickCount()};
};

}  // namespace vorlane::window
