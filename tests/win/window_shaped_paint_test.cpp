// The shaped paint paths on a real window: a stand-in "player" writes a red
// circle with alpha into the frame image; the window's region, its position
// and the pixels on the screen are checked.

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "messages/engine_messages.h"
#include "win_shared/handles.h"
#include "window/main_window.h"
#include "window/shaped_paint.h"

namespace vorlane::window {
namespace {

constexpr COLORREF kBackdrop = RGB(0, 0, 255);
// The windowed cases keep to the display's lower right corner, away from
// where the other programs under test centre their windows.

// Draws like the player in transparent mode: premultiplied pixels over what
// the painter filled in; the fill itself has alpha 0.
class CircleHost final : public ShapedPaintHost {
 public:
  bool FullScreen() override { return fullScreen; }
  SIZE PlayerSize() override { return size; }
  void DrawPlayer(HDC dc) override {
    ++draws;
    if (duringDraw) duringDraw();
    if (blank) return;
    DIBSECTION section{};
    const auto bitmap = static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP));
    ASSERT_EQ(::GetObjectA(bitmap, sizeof section, &section), static_cast<int>(sizeof section));
    auto* bits = static_cast<std::uint32_t*>(section.dsBm.bmBits);
    const int w = section.dsBm.bmWidth, h = section.dsBm.bmHeight;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint32_t& p = bits[(h - 1 - y) * w + x];
        const int dx = x - circleX, dy = y - circleY;
        if (dx * dx + dy * dy <= radius * radius) p = 0xFFFF0000u;
        else if (x >= 4 && x < 14 && y >= 4 && y < 14) p = 0x80800000u;  // half-transparent red
        else if (y == h - 3) p = 0x0000FF00u;                           // a colour with alpha 0
      }
    }
  }
  RECT DesktopRect() override { return desktop; }
  COLORREF FormColour() override { return RGB(255, 0, 255); }
  std::optional<std::array<std::wstring, 4>> CallBoundsFunction(const std::wstring& target,
                                                                const std::wstring& function,
                                                                const std::wstring& object) override {
    ++boundsCalls;
    lastTarget = target;
    lastFunction = function;
    lastObject = object;
    return bounds;
  }
  int PlayerScaleMode() override { return scaleMode; }
  render::MovieFrame MovieFrame() override { return {0, size.cx * 20, 0, size.cy * 20}; }

  bool fullScreen = false;
  bool blank = false;
  SIZE size{120, 100};
  int circleX = 60, circleY = 50, radius = 30;
  RECT desktop{0, 0, 1024, 768};
  std::optional<std::array<std::wstring, 4>> bounds;
  int scaleMode = 0;
  int draws = 0;
  std::function<void()> duringDraw;
  int boundsCalls = 0;
  std::wstring lastTarget, lastFunction, lastObject;
};

struct TestWindow;
TestWindow* current = nullptr;

struct TestWindow {
  CircleHost host;
  framework::OwnedWindow backdrop;
  framework::OwnedWindow window;
  std::optional<ShapedPainter> painter;
  bool layered = false;
  int paints = 0;

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (current && current->painter && hwnd == current->window.Get()) {
      if (msg == WM_PAINT) {
        ++current->paints;
        current->painter->Paint(current->layered);
        return 0;
      }
      if (msg == messages::kWmApplyPendingMove) {
        current->painter->ApplyPendingMove();
        return 0;
      }
      if (msg == WM_ERASEBKGND) return 1;
    }
    return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  }

  static void Register() {
    static bool done = false;
    if (done) return;
    WNDCLASSA shaped{};
    shaped.lpfnWndProc = &Procedure;
    shaped.hInstance = ::GetModuleHandleA(nullptr);
    shaped.lpszClassName = "shaped test window";
    ::RegisterClassA(&shaped);
    WNDCLASSA back{};
    back.lpfnWndProc = &::DefWindowProcA;
    back.hInstance = ::GetModuleHandleA(nullptr);
    back.hbrBackground = ::CreateSolidBrush(kBackdrop);
    back.lpszClassName = "shaped test backdrop";
    ::RegisterClassA(&back);
    done = true;
  }

  TestWindow(bool layeredWindow, RECT bounds) : layered(layeredWindow) {
    Register();
    current = this;
    backdrop.Reset(::CreateWindowExA(0, "shaped test backdrop", "", WS_POPUP, 600, 400, 424, 368,
                                     nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr));
    window.Reset(::CreateWindowExA((layered ? WS_EX_LAYERED : 0), "shaped test window", "",
                                   WS_POPUP, bounds.left, bounds.top, bounds.right - bounds.left,
                                   bounds.bottom - bounds.top, nullptr, nullptr, ::GetModuleHandleA(nullptr),
                                   nullptr));
    // Shown without activation: Wine then leaves the windows unmanaged and
    // destroys them without waiting for a window manager.
    ::ShowWindow(backdrop.Get(), SW_SHOWNOACTIVATE);
    painter.emplace(window.Get(), host);
    if (!layered) painter->SetEmptyRegion();
    ::ShowWindow(window.Get(), SW_SHOWNOACTIVATE);
    Pump();
  }
  ~TestWindow() {
    painter.reset();
    window.Reset();
    backdrop.Reset();
    current = nullptr;
  }

  static void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  void Repaint() {
    ::RedrawWindow(window.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
  }
  RECT Bounds() const {
    RECT r{};
    ::GetWindowRect(window.Get(), &r);
    return r;
  }
  // The window's region: ERROR when it has none.
  int RegionType(framework::Region& region) const {
    region.Reset(::CreateRectRgn(0, 0, 0, 0));
    return ::GetWindowRgn(window.Get(), region.Get());
  }
};

// The screen's colour at (x, y), read back from the display.
COLORREF ScreenPixel(int x, int y) {
  framework::WindowDC screen(nullptr);
  return ::GetPixel(screen.Get(), x, y);
}

// Polls the display until the pixel shows `expected` (the X server draws
// asynchronously), then reports what it shows.
COLORREF WaitForScreenPixel(int x, int y, COLORREF expected) {
  COLORREF seen = ScreenPixel(x, y);
  for (int i = 0; i < 100 && seen != expected; ++i) {
    ::Sleep(20);
    TestWindow::Pump();
    seen = ScreenPixel(x, y);
  }
  return seen;
}

TEST(ShapedRegion, EmptyStartRegionThenOnlyTheOpaquePixels) {
  TestWindow t(false, {700, 520, 820, 620});
  framework::Region region;
  // Before any painting: an empty region, the window is invisible.
  t.painter.reset();
  t.painter.emplace(t.window.Get(), t.host);
  t.painter->SetEmptyRegion();
  ASSERT_EQ(t.RegionType(region), NULLREGION);

  t.Repaint();
  ASSERT_GE(t.paints, 1);
  ASSERT_NE(t.RegionType(region), ERROR);
  EXPECT_TRUE(::PtInRegion(region.Get(), 60, 50));   // circle centre
  EXPECT_TRUE(::PtInRegion(region.Get(), 60, 21));   // circle's top edge
  EXPECT_FALSE(::PtInRegion(region.Get(), 60, 19));  // just outside it
  EXPECT_TRUE(::PtInRegion(region.Get(), 8, 8));     // half transparent still belongs to the shape
  EXPECT_FALSE(::PtInRegion(region.Get(), 60, 97));  // coloured but alpha 0: a hole
  EXPECT_FALSE(::PtInRegion(region.Get(), 110, 90));
  EXPECT_EQ(t.Bounds().left, 700);
  EXPECT_FALSE(t.painter->paintBusy());

  // On the screen: the circle, and the backdrop through the holes.
  EXPECT_EQ(WaitForScreenPixel(760, 570, RGB(255, 0, 0)), RGB(255, 0, 0));
  EXPECT_EQ(WaitForScreenPixel(810, 610, kBackdrop), kBackdrop);
  EXPECT_EQ(WaitForScreenPixel(760, 617, kBackdrop), kBackdrop);
}

TEST(ShapedRegion, FrameWithoutOpaquePixelIsInvisible) {
  TestWindow t(false, {700, 520, 820, 620});
  t.host.blank = true;
  t.Repaint();
  framework::Region region;
  EXPECT_EQ(t.RegionType(region), NULLREGION);
  EXPECT_EQ(WaitForScreenPixel(760, 570, kBackdrop), kBackdrop);
}

TEST(ShapedRegion, PlayerWiderThanTheLimitGetsNoShape) {
  TestWindow t(false, {0, 0, 4097, 4});
  t.host.size = SIZE{4097, 4};
  t.painter->RecreateFrameImage();
  t.Repaint();
  framework::Region region;
  EXPECT_EQ(t.RegionType(region), ERROR);  // no region: the whole rectangle shows
}

TEST(ShapedRegion, ScriptedMoveLandsWithTheNewShapeInOnePainting) {
  TestWindow t(false, {700, 520, 820, 620});
  t.Repaint();
  const int before = t.paints;
  t.host.circleX = 30;  // the next frame differs
  t.painter->RequestPendingMove(POINT{880, 640}, false);
  t.painter->RequestPendingMove(POINT{890, 650}, false);  // the latest target wins
  EXPECT_TRUE(t.painter->pendingMove());
  TestWindow::Pump();
  EXPECT_EQ(t.paints, before + 1);
  EXPECT_FALSE(t.painter->pendingMove());
  const RECT bounds = t.Bounds();
  EXPECT_EQ(bounds.left, 890);
  EXPECT_EQ(bounds.top, 650);
  EXPECT_EQ(bounds.right - bounds.left, 120);
  framework::Region region;
  ASSERT_NE(t.RegionType(region), ERROR);
  EXPECT_TRUE(::PtInRegion(region.Get(), 30, 50));
  EXPECT_FALSE(::PtInRegion(region.Get(), 85, 50));
  EXPECT_EQ(WaitForScreenPixel(920, 700, RGB(255, 0, 0)), RGB(255, 0, 0));
}

TEST(ShapedRegion, RectangularModePostsTheMove) {
  TestWindow t(false, {700, 520, 820, 620});
  t.painter->RequestPendingMove(POINT{750, 540}, true);
  TestWindow::Pump();
  EXPECT_FALSE(t.painter->pendingMove());
  EXPECT_EQ(t.Bounds().left, 750);
  EXPECT_EQ(t.painter->shapeBounds().top, 540);
}

TEST(ShapedRegion, FullScreenShowsTheMovieBounds) {
  TestWindow t(false, {0, 0, 400, 300});
  t.host.fullScreen = true;
  t.host.size = SIZE{400, 300};
  t.host.circleX = 100;
  t.host.circleY = 100;
  t.host.radius = 20;
  t.painter->RecreateFrameImage();
  t.host.bounds = std::array<std::wstring, 4>{L"50", L"150", L"60", L"140"};
  t.painter->SetBoundsFunction(L"_root.shape", L"bounds", L"b");
  t.Repaint();
  EXPECT_EQ(t.host.lastTarget, L"_root.shape");
  EXPECT_EQ(t.host.lastFunction, L"bounds");
  EXPECT_EQ(t.host.lastObject, L"b");
  EXPECT_TRUE(t.painter->movieBoundsInUse());
  const RECT bounds = t.Bounds();
  EXPECT_EQ(bounds.left, 50);
  EXPECT_EQ(bounds.top, 60);
  EXPECT_EQ(bounds.right, 150);
  EXPECT_EQ(bounds.bottom, 140);
  framework::Region region;
  ASSERT_NE(t.RegionType(region), ERROR);
  EXPECT_TRUE(::PtInRegion(region.Get(), 50, 40));  // the circle, relative to the bounds
  EXPECT_FALSE(::PtInRegion(region.Get(), 5, 5));
  EXPECT_EQ(WaitForScreenPixel(100, 100, RGB(255, 0, 0)), RGB(255, 0, 0));
}

TEST(ShapedRegion, FullScreenWithoutBoundsUsesTheDesktop) {
  TestWindow t(false, {0, 0, 400, 300});
  t.host.fullScreen = true;
  t.host.size = SIZE{400, 300};
  t.host.desktop = RECT{0, 0, 400, 300};
  t.painter->RecreateFrameImage();
  t.host.scaleMode = 2;  // not show-all: the reported bounds are not used
  t.host.bounds = std::array<std::wstring, 4>{L"50", L"150", L"60", L"140"};
  t.painter->SetBoundsFunction(L"", L"bounds", L"b");
  t.Repaint();
  EXPECT_EQ(t.host.boundsCalls, 1);
  EXPECT_FALSE(t.painter->movieBoundsInUse());
  EXPECT_EQ(t.Bounds().right, 400);
  EXPECT_EQ(t.Bounds().bottom, 300);
}

class ShapedLayered : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LookUpUpdateLayeredWindow()); }
};

TEST_F(ShapedLayered, OnlyTheCircleShows) {
  TestWindow t(true, {700, 520, 820, 620});
  t.Repaint();
  EXPECT_EQ(t.painter->layeredFailures(), 0);
  EXPECT_EQ(WaitForScreenPixel(760, 570, RGB(255, 0, 0)), RGB(255, 0, 0));
  EXPECT_EQ(WaitForScreenPixel(810, 610, kBackdrop), kBackdrop);
  EXPECT_EQ(WaitForScreenPixel(760, 617, kBackdrop), kBackdrop);  // colour with alpha 0
}

TEST_F(ShapedLayered, ScriptedMoveGoesWithTheUpdate) {
  TestWindow t(true, {700, 520, 820, 620});
  t.Repaint();
  const int before = t.paints;
  t.painter->RequestPendingMove(POINT{880, 630}, false);
  TestWindow::Pump();
  EXPECT_EQ(t.paints, before + 1);
  EXPECT_FALSE(t.painter->pendingMove());
  EXPECT_EQ(t.Bounds().left, 880);
  EXPECT_EQ(t.Bounds().top, 630);
  EXPECT_EQ(WaitForScreenPixel(940, 680, RGB(255, 0, 0)), RGB(255, 0, 0));
}

TEST_F(ShapedLayered, FullScreenBoundsFromThePixels) {
  TestWindow t(true, {0, 0, 400, 300});
  t.host.fullScreen = true;
  t.host.size = SIZE{400, 300};
  t.host.desktop = RECT{0, 0, 400, 300};
  t.host.circleX = 200;
  t.host.circleY = 150;
  t.host.radius = 10;
  t.painter->RecreateFrameImage();
  t.Repaint();
  // Smallest rectangle of non-zero alpha: the circle, the half-transparent
  // square and nothing of the alpha-0 line.
  const RECT shown = t.painter->shapeBounds();
  EXPECT_EQ(shown.left, 4);
  EXPECT_EQ(shown.top, 4);
  EXPECT_EQ(shown.right, 211);
  EXPECT_EQ(shown.bottom, 161);
  EXPECT_EQ(t.painter->layeredFailures(), 0);

  // No opaque pixel at all: nothing is handed to the system.
  t.host.blank = true;
  t.Repaint();
  EXPECT_EQ(t.painter->shapeBounds().right, -1);
  EXPECT_EQ(t.painter->layeredFailures(), 0);
}

TEST(ShapedPaint, PaintingWhileBusyReturnsAtOnce) {
  for (const bool layered : {true, false}) {
    if (layered) ASSERT_TRUE(LookUpUpdateLayeredWindow());
    TestWindow t(layered, {700, 520, 820, 620});
    const int before = t.host.draws;
    int nested = 0;
    t.host.duringDraw = [&] {
      EXPECT_TRUE(t.painter->paintBusy());
      ++nested;
      t.painter->Paint(layered);  // re-entry from inside the player's drawing
    };
    t.Repaint();
    EXPECT_GE(nested, 1);
    EXPECT_EQ(t.host.draws - before, nested) << "the nested paint drew nothing";
    const RECT bounds = t.Bounds();
    EXPECT_EQ(bounds.left, 700);
    EXPECT_EQ(bounds.top, 520);
    EXPECT_EQ(bounds.right, 820) << "layered " << layered;
    EXPECT_EQ(bounds.bottom, 620) << "layered " << layered;
    EXPECT_FALSE(t.painter->paintBusy());
    RECT update{};
    EXPECT_FALSE(::GetUpdateRect(t.window.Get(), &update, FALSE)) << "layered " << layered;
  }
}

}  // namespace
}  // namespace vorlane::window
