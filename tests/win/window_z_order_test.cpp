// The main window's z-order requests on an owned window that sits directly
// above its owner (as the main window above the application window): leaving
// the topmost band takes effect, and the window keeps its owner.
#include <windows.h>

#include <gtest/gtest.h>

#include "window/z_order.h"

namespace vorlane::window {
namespace {

bool Topmost(HWND window) { return (::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

class ZOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcA;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VorlaneZOrderTest";
    ::RegisterClassA(&windowClass);
    owner_ = ::CreateWindowExA(0, "VorlaneZOrderTest", "owner", WS_POPUP, 10, 10, 20, 20, nullptr,
                               nullptr, windowClass.hInstance, nullptr);
    owned_ = ::CreateWindowExA(0, "VorlaneZOrderTest", "owned", WS_POPUP, 40, 10, 20, 20, owner_,
                               nullptr, windowClass.hInstance, nullptr);
    ASSERT_TRUE(owner_ && owned_);
  }
  void TearDown() override {
    ::DestroyWindow(owned_);
    ::DestroyWindow(owner_);
  }
  HWND owner_ = nullptr;
  HWND owned_ = nullptr;
};

TEST_F(ZOrderTest, LeavingTheTopmostBandTakesEffectAndKeepsTheOwner) {
  const HWND requests[] = {HWND_NOTOPMOST, HWND_BOTTOM};
  for (HWND leave : requests) {
    ASSERT_TRUE(PlaceInZOrder(owned_, HWND_TOPMOST, SWP_NOACTIVATE));
    ASSERT_TRUE(Topmost(owned_));
    EXPECT_TRUE(PlaceInZOrder(owned_, leave, SWP_NOACTIVATE));
    EXPECT_FALSE(Topmost(owned_)) << (leave == HWND_BOTTOM ? "HWND_BOTTOM" : "HWND_NOTOPMOST");
    EXPECT_EQ(::GetWindow(owned_, GW_OWNER), owner_);
  }
  RECT bounds{};
  ASSERT_TRUE(::GetWindowRect(owned_, &bounds));
  EXPECT_EQ(bounds.left, 40);
  EXPECT_EQ(bounds.right - bounds.left, 20);
}

TEST_F(ZOrderTest, TopmostAndUnchangedRequestsAreLeftAsTheSystemTakesThem) {
  EXPECT_TRUE(PlaceInZOrder(owned_, HWND_TOPMOST, SWP_NOACTIVATE));
  EXPECT_TRUE(Topmost(owned_));
  EXPECT_TRUE(PlaceInZOrder(owned_, HWND_TOPMOST, SWP_NOACTIVATE));
  EXPECT_TRUE(Topmost(owned_));
  EXPECT_TRUE(PlaceInZOrder(owned_, HWND_NOTOPMOST, SWP_NOACTIVATE));
  EXPECT_TRUE(PlaceInZOrder(owned_, HWND_NOTOPMOST, SWP_NOACTIVATE));
  EXPECT_FALSE(Topmost(owned_));
  EXPECT_FALSE(PlaceInZOrder(nullptr, HWND_NOTOPMOST, 0));
  EXPECT_EQ(::GetWindow(owned_, GW_OWNER), owner_);
}

}  // namespace
}  // namespace vorlane::window
