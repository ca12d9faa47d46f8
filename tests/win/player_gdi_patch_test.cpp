// The player's GDI imports replaced through import slots. The test program
// patches its own imports (it calls these routines like the player does) and
// puts the system's routines back after each test.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/gdi_patch.h"
#include "win_shared/handles.h"
#include "win32_test_helpers.h"

namespace vorlane::player {
namespace {

// The address of an imported routine as compiled code sees it: what its
// import slot holds.
void* SlotOf(void* importedAddress) { return importedAddress; }

class GdiPatchTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RestoreModuleGdiImports(::GetModuleHandleA(nullptr));
    SetLastDibOrientation(1);
  }
  static GdiPatchResult PatchSelf(bool rectangular) {
    return PatchModuleGdiImports(::GetModuleHandleA(nullptr), rectangular);
  }
};

// A 32-bit DIB selected into a memory DC, all pixels 0 (transparent black).
struct DibCanvas : testing::Dib32 {
  DibCanvas(int width, int height, bool bottomUp)
      : Dib32(width, height, 0, bottomUp ? Rows::kBottomUp : Rows::kTopDown) {}
};

TEST_F(GdiPatchTest, AllTenSlotsReachTheReplacements) {
  const GdiPatchResult result = PatchSelf(false);
  EXPECT_TRUE(result.gdiPatched);
  EXPECT_GE(result.replaced, 10);
  namespace r = gdi_replacement;
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::GetDeviceCaps)), reinterpret_cast<void*>(&r::GetDeviceCaps));
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::SetBkMode)), reinterpret_cast<void*>(&r::SetBkMode));
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::SetTextColor)), reinterpret_cast<void*>(&r::SetTextColor));
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::ExtTextOutA)), reinterpret_cast<void*>(&r::ExtTextOutA));
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::ExtTextOutW)), reinterpret_cast<void*>(&r::ExtTextOutW));
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::CreateCompatibleBitmap)),
            reinterpret_cast<void*>(&r::CreateCompatibleBitmap));
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::Rectangle)), reinterpret_cast<void*>(&r::Rectangle));
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::LineTo)), reinterpret_cast<void*>(&r::LineTo));
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::CreateDIBSection)), reinterpret_cast<void*>(&r::CreateDIBSection));
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::FillRect)), reinterpret_cast<void*>(&r::FillRect));
  // A second pass finds nothing left to replace.
  EXPECT_EQ(PatchSelf(false).replaced, 0);
}

TEST_F(GdiPatchTest, RectangularModeReplacesOnlyGetDeviceCaps) {
  const GdiPatchResult result = PatchSelf(true);
  EXPECT_TRUE(result.gdiPatched);
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::GetDeviceCaps)),
            reinterpret_cast<void*>(&gdi_replacement::GetDeviceCaps));
  EXPECT_NE(SlotOf(reinterpret_cast<void*>(&::LineTo)), reinterpret_cast<void*>(&gdi_replacement::LineTo));
  EXPECT_NE(SlotOf(reinterpret_cast<void*>(&::ExtTextOutW)), reinterpret_cast<void*>(&gdi_replacement::ExtTextOutW));
}

TEST_F(GdiPatchTest, ModuleNotLoadedPatchesNothing) {
  const GdiPatchResult result = PatchPlayerGdiImports(false, "no-such-player.ocx");
  EXPECT_FALSE(result.gdiPatched);
  EXPECT_EQ(result.replaced, 0);
  EXPECT_EQ(SlotOf(reinterpret_cast<void*>(&::GetDeviceCaps)), reinterpret_cast<void*>(
                                                                   ::GetProcAddress(::GetModuleHandleA("gdi32.dll"), "GetDeviceCaps")));
}

TEST_F(GdiPatchTest, ModuleFoundByNameInAnyCase) {
  char path[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
  std::string name = path;
  name = name.substr(name.find_last_of("\\/") + 1);
  CharUpperBuffA(name.data(), static_cast<DWORD>(name.size()));
  EXPECT_TRUE(PatchPlayerGdiImports(false, name.c_str()).gdiPatched) << name;
}

TEST_F(GdiPatchTest, DisplayReportsThirtyTwoBits) {
  ASSERT_TRUE(PatchSelf(false).gdiPatched);
  framework::WindowDC screen(nullptr);
  EXPECT_EQ(::GetDeviceCaps(screen.Get(), BITSPIXEL), 32);
  // Not a raster display: the system's answer stands.
  framework::CreatedDC metafile(::CreateMetaFileA(nullptr));
  ASSERT_TRUE(metafile);
  ASSERT_EQ(::GetDeviceCaps(metafile.Get(), TECHNOLOGY), DT_METAFILE);
  const int real = reinterpret_cast<decltype(&::GetDeviceCaps)>(
      ::GetProcAddress(::GetModuleHandleA("gdi32.dll"), "GetDeviceCaps"))(metafile.Get(), BITSPIXEL);
  EXPECT_NE(real, 32);
  EXPECT_EQ(::GetDeviceCaps(metafile.Get(), BITSPIXEL), real);
  ::DeleteMetaFile(::CloseMetaFile(metafile.Release()));
}

TEST_F(GdiPatchTest, DibOrientationOfTheLastDibSection) {
  ASSERT_TRUE(PatchSelf(false).gdiPatched);
  EXPECT_EQ(lastDibOrientation(), 1);
  DibCanvas topDown(4, 4, false);
  EXPECT_EQ(lastDibOrientation(), -1);
  DibCanvas bottomUp(4, 4, true);
  EXPECT_EQ(lastDibOrientation(), 1);
}

// Counts pixels by alpha: {opaque (0xFF), other non-zero pixels}.
std::pair<int, int> AlphaCounts(const DibCanvas& canvas) {
  int opaque = 0, other = 0;
  for (int i = 0; i < static_cast<int>(canvas.PixelCount()); ++i) {
    if ((canvas.Pixels()[i] >> 24) == 0xFF) ++opaque;
    else if (canvas.Pixels()[i] != 0) ++other;
  }
  return {opaque, other};
}

TEST_F(GdiPatchTest, TextGetsFullAlpha) {
  for (const bool wide : {false, true}) {
    ASSERT_TRUE(PatchSelf(false).gdiPatched);
    DibCanvas canvas(64, 24, true);
    ::SetBkMode(canvas.Dc(), TRANSPARENT);
    ::SetTextColor(canvas.Dc(), RGB(255, 0, 0));
    const BOOL drawn = wide ? ::ExtTextOutW(canvas.Dc(), 2, 2, 0, nullptr, L"Hi", 2, nullptr)
                            : ::ExtTextOutA(canvas.Dc(), 2, 2, 0, nullptr, "Hi", 2, nullptr);
    EXPECT_TRUE(drawn);
    const auto [opaque, other] = AlphaCounts(canvas);
    EXPECT_GT(opaque, 10) << "wide " << wide;
    EXPECT_EQ(other, 0) << "every drawn pixel is opaque";
    // The drawn pixels are where the text is: the right half stays empty.
    for (int y = 0; y < 24; ++y)
      for (int x = 40; x < 64; ++x) ASSERT_EQ(canvas.At(x, y), 0u) << x << "," << y;
    RestoreModuleGdiImports(::GetModuleHandleA(nullptr));
  }
}

TEST_F(GdiPatchTest, OnePixelLinesGetFullAlphaInBothOrientations) {
  for (const bool bottomUp : {true, false}) {
    ASSERT_TRUE(PatchSelf(false).gdiPatched);
    DibCanvas canvas(16, 8, bottomUp);
    framework::Pen pen(::CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    const HGDIOBJ old = ::SelectObject(canvas.Dc(), pen.Get());
    ::MoveToEx(canvas.Dc(), 2, 3, nullptr);
    EXPECT_TRUE(::LineTo(canvas.Dc(), 10, 3));
    POINT now{};
    ::GetCurrentPositionEx(canvas.Dc(), &now);
    EXPECT_EQ(now.x, 10);
    EXPECT_EQ(now.y, 3);
    ::SelectObject(canvas.Dc(), old);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        const std::uint32_t expected = (y == 3 && x >= 2 && x < 10) ? 0xFFFF0000u : 0u;
        ASSERT_EQ(canvas.At(x, y), expected) << x << "," << y << " bottom-up " << bottomUp;
      }
    }
    RestoreModuleGdiImports(::GetModuleHandleA(nullptr));
  }
}

TEST_F(GdiPatchTest, LinesOutsideTheImageAreCutAndWidePensAreLeftToTheSystem) {
  ASSERT_TRUE(PatchSelf(false).gdiPatched);
  DibCanvas canvas(8, 8, true);
  framework::Pen thin(::CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
  HGDIOBJ old = ::SelectObject(canvas.Dc(), thin.Get());
  ::MoveToEx(canvas.Dc(), -4, 1, nullptr);
  EXPECT_TRUE(::LineTo(canvas.Dc(), 20, 1));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.At(x, 1), 0xFF0000FFu) << x;

  framework::Pen wide(::CreatePen(PS_SOLID, 3, RGB(0, 255, 0)));
  ::SelectObject(canvas.Dc(), wide.Get());
  ::MoveToEx(canvas.Dc(), 0, 5, nullptr);
  EXPECT_TRUE(::LineTo(canvas.Dc(), 8, 5));
  // The system drew it: green, and GDI leaves its alpha byte alone.
  EXPECT_EQ(canvas.At(4, 5) & 0x00FFFFFFu, 0x0000FF00u);
  EXPECT_NE(canvas.At(4, 5) >> 24, 0xFFu);
  ::SelectObject(canvas.Dc(), old);
}

}  // namespace
}  // namespace vorlane::player
