#pragma once
// The two shaped paint paths of the main window and the pending move.
//
// Every WM_PAINT draws the player into `frameImage`, a 32-bit bottom-up DIB
// of the player's size, and then either hands it with its alpha to
// UpdateLayeredWindow (layered path) or turns its opaque pixels into the
// window region and copies it through that (region path). A scripted move
// waits in `pendingMove` and is applied by the next painting together with
// the new shape, so the move and the shape appear at once.

#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "core/render/frame_region.h"
#include "core/render/movie_bounds.h"
#include "win_shared/handles.h"

namespace vorlane::player {
class FlashPlayerControl;
}

namespace vorlane::window {

// `shapeBounds.bottom` while the bounds are unset.
inline constexpr LONG kUnsetBottom = static_cast<LONG>(0x80000001u);

// What the painter needs from the main form and the player.
class ShapedPaintHost {
 public:
  virtual ~ShapedPaintHost() = default;
  [[nodiscard]] virtual bool FullScreen() = 0;
  [[nodiscard]] virtual SIZE PlayerSize() = 0;
  // Draws the player's current frame into dc at its in-place position.
  virtual void DrawPlayer(HDC dc) = 0;
  // `desktopRect`: the virtual desktop.
  [[nodiscard]] virtual RECT DesktopRect() = 0;
  // `formColour`: the fill of the region path.
  [[nodiscard]] virtual COLORREF FormColour() = 0;
  // Calls the movie's bounds function and reads the four values of its
  // object (".xMin", ".xMax", ".yMin", ".yMax"); nullopt on any failure.
  [[nodiscard]] virtual std::optional<std::array<std::wstring, 4>> CallBoundsFunction(
      const std::wstring& target, const std::wstring& function, const std::wstring& object) = 0;
  [[nodiscard]] virtual int PlayerScaleMode() = 0;
  // The movie header's frame rectangle in twips.
  [[nodiscard]] virtual render::MovieFrame MovieFrame() = 0;
};

// The bounds function through the player: TCallLabel, then GetVariable of
// object + each field.
[[nodiscard]] std::optional<std::array<std::wstring, 4>> CallMovieBoundsFunction(player::FlashPlayerControl& player,
                                                                                 const std::wstring& target,
                                                                                 const std::wstring& function,
                                                                                 const std::wstring& object);

// Looks UpdateLayeredWindow up in USER32 (start-up); false when it is missing.
bool LookUpUpdateLayeredWindow() noexcept;
[[nodiscard]] bool UpdateLayeredWindowFound() noexcept;

class ShapedPainter {
 public:
  // Neither the window nor the host is owned.
  ShapedPainter(HWND window, ShapedPaintHost& host) noexcept : window_(window), host_(host) {}
  ShapedPainter(const ShapedPainter&) = delete;
  ShapedPainter& operator=(const ShapedPainter&) = delete;
  ~ShapedPainter();

  void SetWindow(HWND window) noexcept { window_ = window; }

  // WM_PAINT when not in rectangular mode: layered when `layered`, else the region path.
  void Paint(bool layered);
  void PaintLayered();
  void PaintRegion();

  // Deletes `frameImage` and creates it again at the player's size.
  void RecreateFrameImage();
  // Deletes `frameImage` (the destroy step); the next painting makes it again.
  void ReleaseFrameImage() noexcept;
  // The window gets an empty region (invisible until the first region painting).
  void SetEmptyRegion();

  // "moveplayerto": the move is applied with the next shape.
  void RequestPendingMove(POINT target, bool rectangularMode);
  // WM_USER+124.
  void ApplyPendingMove();

  // "rur.event.spritebound" / "durodavi.setboundsfunction".
  void SetBoundsFunction(std::wstring target, std::wstring function, std::wstring object);

  [[nodiscard]] const RECT& shapeBounds() const noexcept { return shapeBounds_; }
  [[nodiscard]] bool paintBusy() const noexcept { return paintBusy_; }
  [[nodiscard]] bool pendingMove() const noexcept { return pendingMove_; }
  [[nodiscard]] POINT pendingMoveTarget() const noexcept { return pendingMoveTarget_; }
  [[nodiscard]] bool movieBoundsInUse() const noexcept { return movieBoundsInUse_; }
  [[nodiscard]] HBITMAP frameImage() const noexcept { return frameImage_.Get(); }
  [[nodiscard]] const std::uint32_t* frameBits() const noexcept { return frameBits_; }
  [[nodiscard]] SIZE frameSize() const noexcept { return frameSize_; }
  // Updates that UpdateLayeredWindow refused (each one beeped).
  [[nodiscard]] int layeredFailures() const noexcept { return layeredFailures_; }

 private:
  // `shapeBounds` from the movie's bounds function, or unset.
  void UpdateMovieBounds();
  [[nodiscard]] bool BoundsUnset() const noexcept { return shapeBounds_.bottom == kUnsetBottom; }
  void EnsureFrameImage();
  [[nodiscard]] render::ImageView FrameView() const noexcept;
  [[nodiscard]] RECT WindowBounds() const noexcept;

  HWND window_;
  ShapedPaintHost& host_;
  framework::Bitmap frameImage_;
  std::uint32_t* frameBits_ = nullptr;  // owned by frameImage_
  SIZE frameSize_{};
  RECT shapeBounds_{0, 0, 0, kUnsetBottom};
  bool paintBusy_ = false;
  bool pendingMove_ = false;
  POINT pendingMoveTarget_{};
  bool movieBoundsInUse_ = false;
  std::wstring boundsTarget_;
  std::wstring boundsFunction_;
  std::wstring boundsObject_;
  render::RegionBuilder regionBuilder_;
  int layeredFailures_ = 0;
};

}  // namespace vorlane::window
