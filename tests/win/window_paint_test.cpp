// Rectangular painting on the screen: the player centred in the client area,
// black around it where the client is larger, its centre part where the
// client is smaller. The player here is a stand-in that paints its bounds red
// with a blue corner mark and a green centre mark, so each pixel says where
// the player was put.
#include <gtest/gtest.h>

#include <memory>

#include "core/prefs/preferences.h"
#include "core/settings/offsets.h"
#include "framework/form.h"
#include "win_shared/handles.h"
#include "window/main_window.h"

namespace vorlane::window {
namespace {

constexpr COLORREF kRed = RGB(220, 30, 30);
constexpr COLORREF kBlue = RGB(30, 30, 220);
constexpr COLORREF kGreen = RGB(30, 200, 60);

class PaintingHooks final : public MainWindowHooks {
 public:
  SIZE player{200, 150};
  RECT lastBounds{};
  bool FormReady() override { return true; }
  SIZE PlayerSize() override { return player; }
  void DrawPlayer(HDC dc, const RECT* bounds) override {
    ASSERT_NE(bounds, nullptr);
    lastBounds = *bounds;
    Fill(dc, *bounds, kRed);
    Fill(dc, RECT{bounds->left, bounds->top, bounds->left + 10, bounds->top + 10}, kBlue);
    const int cx = (bounds->left + bounds->right) / 2;
    const int cy = (bounds->top + bounds->bottom) / 2;
    Fill(dc, RECT{cx - 3, cy - 3, cx + 3, cy + 3}, kGreen);
  }

 private:
  static void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    framework::Brush brush(::CreateSolidBrush(colour));
    ::FillRect(dc, &rect, brush.Get());
  }
};

class RectangularPaintTest : public ::testing::Test {
 protected:
  void Show(int width, int height) {
    record_.SetByte(settings::kRectangularMode, 1);
    record_.SetInt32(settings::kNoFrame, 1);
    form_ = std::make_unique<framework::Form>();
    form_->OnCreateParams = [&](framework::CreateParams& params) {
      ApplyMainWindowParams(params, record_);
      params.x = 20;
      params.y = 20;
      params.width = width;
      params.height = height;
    };
    form_->CreateHandle();
    main_ = std::make_unique<MainWindow>(*form_, record_, hooks_);
    main_->InstallProcedures(nullptr);
    ::ShowWindow(form_->Handle(), SW_SHOWNOACTIVATE);
    ::InvalidateRect(form_->Handle(), nullptr, FALSE);
    ::UpdateWindow(form_->Handle());
    ::GdiFlush();
  }
  void TearDown() override {
    main_.reset();
    if (form_) form_->Destroy();
  }
  COLORREF Pixel(int x, int y) {
    framework::WindowDC dc(form_->Handle());
    return ::GetPixel(dc.Get(), x, y) & 0xFFFFFF;
  }

  settings::SettingsRecord record_;
  PaintingHooks hooks_;
  std::unique_ptr<framework::Form> form_;
  std::unique_ptr<MainWindow> main_;
};

TEST_F(RectangularPaintTest, LargerClientGetsBlackOnAllSides) {
  Show(300, 250);
  EXPECT_EQ(hooks_.lastBounds.left, 50);
  EXPECT_EQ(hooks_.lastBounds.top, 50);
  EXPECT_EQ(hooks_.lastBounds.right, 250);
  EXPECT_EQ(hooks_.lastBounds.bottom, 200);
  // Corners and the four sides.
  for (POINT p : {POINT{5, 5}, POINT{295, 5}, POINT{5, 245}, POINT{295, 245}, POINT{150, 20}, POINT{150, 230},
                  POINT{20, 125}, POINT{280, 125}})
    EXPECT_EQ(Pixel(p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
  EXPECT_EQ(Pixel(52, 52), kBlue);    // the player's corner, unscaled
  EXPECT_EQ(Pixel(100, 100), kRed);
  EXPECT_EQ(Pixel(150, 125), kGreen);  // its centre in the client's centre
  EXPECT_EQ(Pixel(49, 100), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(250, 100), RGB(0, 0, 0));
}

TEST_F(RectangularPaintTest, SmallerClientShowsThePlayersCentrePart) {
  Show(100, 70);
  EXPECT_EQ(hooks_.lastBounds.left, -50);
  EXPECT_EQ(hooks_.lastBounds.top, -40);
  for (POINT p : {POINT{1, 1}, POINT{98, 1}, POINT{1, 68}, POINT{98, 68}})
    EXPECT_EQ(Pixel(p.x, p.y), kRed) << p.x << "," << p.y;  // no black, no corner mark
  EXPECT_EQ(Pixel(50, 35), kGreen);
}

TEST_F(RectangularPaintTest, NothingIsPaintedBeforeTheProceduresAreInstalled) {
  record_.SetByte(settings::kRectangularMode, 1);
  form_ = std::make_unique<framework::Form>();
  form_->OnCreateParams = [&](framework::CreateParams& params) { ApplyMainWindowParams(params, record_); };
  form_->CreateHandle();
  main_ = std::make_unique<MainWindow>(*form_, record_, hooks_);
  main_->PaintRectangular();
  EXPECT_EQ(hooks_.lastBounds.right, 0);  // the player was not drawn
}

}  // namespace
}  // namespace vorlane::window
