#include "window/shaped_paint.h"

#include <utility>

#include "messages/engine_messages.h"
#include "player/flash_player_control.h"
#include "window/main_window.h"

namespace vorlane::window {

namespace {

using UpdateLayeredWindowFunction = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                                  DWORD);

UpdateLayeredWindowFunction& updateLayeredWindow() noexcept {
  static UpdateLayeredWindowFunction function = nullptr;
  return function;
}

// The region change, the move and the copy run at real-time priority so
// that the new shape and the new pixels reach the screen together; the
// priority always drops back to normal.
class RealTimePriority {
 public:
  RealTimePriority() noexcept {
    ::SetPriorityClass(::GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  }
  ~RealTimePriority() {
    ::SetPriorityClass(::GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  }
  RealTimePriority(const RealTimePriority&) = delete;
  RealTimePriority& operator=(const RealTimePriority&) = delete;
};

// Clears a flag when the painting routine leaves, also on failure.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) noexcept : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

std::string Narrow(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

RECT ToRect(const render::Rect& r) noexcept { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

std::optional<std::array<std::wstring, 4>> CallMovieBoundsFunction(player::FlashPlayerControl& player,
                                                                   const std::wstring& target,
                                                                   const std::wstring& function,
                                                                   const std::wstring& object) {
  if (!player.TCallLabel(target, function)) return std::nullopt;
  std::array<std::wstring, 4> values;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string_view field = render::kBoundsFields[i];
    auto value = player.GetVariable(object + std::wstring(field.begin(), field.end()));
    if (!value) return std::nullopt;
    values[i] = std::move(*value);
  }
  return values;
}

bool LookUpUpdateLayeredWindow() noexcept {
  const HMODULE user32 = ::GetModuleHandleA("user32.dll");
  updateLayeredWindow() = user32 ? reinterpret_cast<UpdateLayeredWindowFunction>(reinterpret_cast<void*>(
                                       ::GetProcAddress(user32, "UpdateLayeredWindow")))
                                 : nullptr;
  return updateLayeredWindow() != nullptr;
}

bool UpdateLayeredWindowFound() noexcept { return updateLayeredWindow() != nullptr; }

ShapedPainter::~ShapedPainter() = default;

void ShapedPainter::Paint(bool layered) {
  if (layered && UpdateLayeredWindowFound())
    PaintLayered();
  else
    PaintRegion();
}

RECT ShapedPainter::WindowBounds() const noexcept {
  RECT bounds{};
  ::GetWindowRect(window_, &bounds);
  return bounds;
}

void ShapedPainter::ReleaseFrameImage() noexcept {
  frameImage_.Reset();
  frameBits_ = nullptr;
  frameSize_ = SIZE{};
}

void ShapedPainter::RecreateFrameImage() {
  ReleaseFrameImage();
  EnsureFrameImage();
}

void ShapedPainter::EnsureFrameImage() {
  if (frameImage_) return;
  const SIZE size = host_.PlayerSize();
  if (size.cx <= 0 || size.cy <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = size.cy;  // bottom-up rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  frameImage_.Reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!frameImage_ || !bits) {
    frameImage_.Reset();
    return;
  }
  frameBits_ = static_cast<std::uint32_t*>(bits);
  frameSize_ = size;
  ::GdiFlush();
}

render::ImageView ShapedPainter::FrameView() const noexcept {
  return render::ImageView{frameBits_, frameSize_.cx, frameSize_.cy, 1};
}

void ShapedPainter::SetEmptyRegion() { ::SetWindowRgn(window_, ::CreateRectRgn(0, 0, 0, 0), TRUE); }

void ShapedPainter::UpdateMovieBounds() {
  shapeBounds_.bottom = kUnsetBottom;
  if (boundsFunction_.empty()) return;
  const auto values = host_.CallBoundsFunction(boundsTarget_, boundsFunction_, boundsObject_);
  if (!values) return;
  const std::string xMin = Narrow((*values)[0]), xMax = Narrow((*values)[1]);
  const std::string yMin = Narrow((*values)[2]), yMax = Narrow((*values)[3]);
  const SIZE player = host_.PlayerSize();
  const auto bounds = render::ScaleMovieBounds({xMin, xMax, yMin, yMax}, player.cx, player.cy, host_.MovieFrame(),
                                               host_.PlayerScaleMode());
  if (bounds) shapeBounds_ = ToRect(*bounds);
}

void ShapedPainter::PaintRegion() {
  // A paint that arrives while one runs changes nothing, not even the
  // bounds the running one is using.
  if (paintBusy_) return;
  const FlagScope busy(paintBusy_);
  UpdateMovieBounds();
  struct PendingMoveClear {
    bool& flag;
    ~PendingMoveClear() { flag = false; }
  } clearPendingMove{pendingMove_};

  // Every way out validates the window, so a paint that cannot be done does
  // not come back at once and starve the timers.
  struct Validate {
    HWND window;
    ~Validate() { ::ValidateRect(window, nullptr); }
  } validate{window_};

  const bool fullScreen = host_.FullScreen();
  framework::CreatedDC memory(::CreateCompatibleDC(nullptr));
  if (!memory) return;
  if (!fullScreen) {
    shapeBounds_ = WindowBounds();
  } else if (BoundsUnset()) {
    shapeBounds_ = host_.DesktopRect();
  } else {
    movieBoundsInUse_ = true;
  }
  EnsureFrameImage();
  if (!frameImage_) return;
  const framework::SelectionRestorer selected(memory.Get(), frameImage_.Get());

  {
    const framework::Brush fill(::CreateSolidBrush(host_.FormColour()));
    RECT area{};
    if (fullScreen)
      area = shapeBounds_;
    else
      ::GetClientRect(window_, &area);
    ::FillRect(memory.Get(), &area, fill.Get());
  }
  if (fullScreen)
    ::IntersectClipRect(memory.Get(), shapeBounds_.left, shapeBounds_.top, shapeBounds_.right, shapeBounds_.bottom);
  host_.DrawPlayer(memory.Get());
  ::GdiFlush();

  std::optional<render::Rect> clip;
  if (fullScreen) clip = render::Rect{shapeBounds_.left, shapeBounds_.top, shapeBounds_.right, shapeBounds_.bottom};
  const render::RegionData* data = regionBuilder_.Build(FrameView(), clip);
  // No data: too wide for a region, the whole window shows.
  framework::Region region;
  if (data && data->Count() == 0) {
    region.Reset(::CreateRectRgn(0, 0, 0, 0));
  } else if (data) {
    region.Reset(::ExtCreateRegion(nullptr, static_cast<DWORD>(data->ByteSize()),
                                   static_cast<const RGNDATA*>(data->Bytes())));
    if (!region) return;  // the system refused this shape: keep the previous one
  }

  const RealTimePriority priority;
  if (pendingMove_) ::SendMessageA(window_, messages::kWmApplyPendingMove, 0, 0);
  // The window owns the region from here on.
  ::SetWindowRgn(window_, region.Release(), TRUE);
  ::SetWindowPos(window_, nullptr, shapeBounds_.left, shapeBounds_.top, shapeBounds_.right - shapeBounds_.left,
                 shapeBounds_.bottom - shapeBounds_.top, SWP_NOZORDER | SWP_NOACTIVATE);
  const framework::PaintDC paint(window_);
  const RECT now = WindowBounds();
  const POINT source = fullScreen ? POINT{shapeBounds_.left, shapeBounds_.top} : POINT{0, 0};
  ::BitBlt(paint.Get(), 0, 0, now.right - now.left, now.bottom - now.top, memory.Get(), source.x, source.y, SRCCOPY);
}

void ShapedPainter::PaintLayered() {
  if (paintBusy_) {
    ::ValidateRect(window_, nullptr);
    return;
  }
  {
    const FlagScope busy(paintBusy_);
    EnsureFrameImage();
    framework::CreatedDC memory(::CreateCompatibleDC(nullptr));
    if (frameImage_ && memory) {
      const framework::SelectionRestorer selected(memory.Get(), frameImage_.Get());
      const bool fullScreen = host_.FullScreen();
      const RECT desktop = host_.DesktopRect();
      const auto black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
      bool fromPixels = false;
      if (fullScreen) {
        UpdateMovieBounds();
        if (BoundsUnset()) {
          shapeBounds_ = desktop;
          fromPixels = true;
        }
        ::FillRect(memory.Get(), &shapeBounds_, black);
        ::IntersectClipRect(memory.Get(), shapeBounds_.left, shapeBounds_.top, shapeBounds_.right,
                            shapeBounds_.bottom);
      } else {
        shapeBounds_ = WindowBounds();
        RECT client{};
        ::GetClientRect(window_, &client);
        ::FillRect(memory.Get(), &client, black);
      }
      host_.DrawPlayer(memory.Get());
      ::GdiFlush();
      if (fromPixels) shapeBounds_ = ToRect(render::OpaqueBounds(FrameView()));

      if (shapeBounds_.right - shapeBounds_.left >= 1 && shapeBounds_.bottom - shapeBounds_.top >= 1) {
        if (fullScreen) ::IntersectRect(&shapeBounds_, &shapeBounds_, &desktop);
        POINT destination = pendingMove_ ? pendingMoveTarget_ : POINT{shapeBounds_.left, shapeBounds_.top};
        POINT source = fullScreen ? POINT{shapeBounds_.left, shapeBounds_.top} : POINT{0, 0};
        SIZE size{shapeBounds_.right - shapeBounds_.left, shapeBounds_.bottom - shapeBounds_.top};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        if (!updateLayeredWindow()(window_, nullptr, &destination, &size, memory.Get(), &source, 0, &blend,
                                   ULW_ALPHA)) {
          ++layeredFailures_;
          ::MessageBeep(MB_OK);
        }
        if (fullScreen) {
          ::SendMessageA(window_, WM_MOVE, 0, MAKELPARAM(shapeBounds_.left, shapeBounds_.top));
        } else if (pendingMove_) {
          ::SetWindowPos(window_, nullptr, pendingMoveTarget_.x, pendingMoveTarget_.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          ::SendMessageA(window_, WM_MOVE, 0, MAKELPARAM(pendingMoveTarget_.x, pendingMoveTarget_.y));
          pendingMove_ = false;
        }
      }
    }
  }
  ::ValidateRect(window_, nullptr);
}

void ShapedPainter::RequestPendingMove(POINT target, bool rectangularMode) {
  pendingMoveTarget_ = target;
  if (pendingMove_) return;
  pendingMove_ = true;
  if (rectangularMode)
    ::PostMessageA(window_, messages::kWmApplyPendingMove, 0, 0);
  else
    ::RedrawWindow(window_, nullptr, nullptr, RDW_INTERNALPAINT);
}

void ShapedPainter::ApplyPendingMove() {
  if (!pendingMove_) return;
  ::SetWindowPos(window_, nullptr, pendingMoveTarget_.x, pendingMoveTarget_.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SendMessageA(window_, WM_MOVE, 0, MAKELPARAM(pendingMoveTarget_.x, pendingMoveTarget_.y));
  shapeBounds_ = WindowBounds();
  pendingMove_ = false;
}

void ShapedPainter::SetBoundsFunction(std::wstring target, std::wstring function, std::wstring object) {
  boundsTarget_ = std::move(target);
  boundsFunction_ = std::move(function);
  boundsObject_ = std::move(object);
}

}  // namespace vorlane::window
