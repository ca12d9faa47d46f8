// Full-screen on a real window: covering the monitor, restoring the exact
// bounds and style, the forced flag, the display modes through the device
// seam and through DirectDraw, the pending request, the activation rule and
// the pointer feed.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/render/fake_display.h"
#include "core/settings/offsets.h"
#include "messages/engine_messages.h"
#include "win_shared/handles.h"
#include "window/fullscreen.h"

namespace vorlane::window {
namespace {

namespace s = settings;
using render::testing_support::FakeDisplay;

// Stands in for the program around the window. Actions are appended to log as short strings in the
// order they arrive, so a test can look at the last one or search for one; the queries return
// their values and leave no entry.
class RecordingHost final : public FullScreenHost {
 public:
  void EnsureEngineTimer() override { log.push_back("timer"); }
  void UiDeactivatePlayer() override { log.push_back("ui-deactivate"); }
  void UiActivatePlayer() override { log.push_back("ui-activate"); }
  void RefreshDesktopRect() override { log.push_back("desktop"); }
  void FitPlayer(int w, int h) override { log.push_back("fit " + std::to_string(w) + "x" + std::to_string(h)); }
  void FitPlayerToClient() override { log.push_back("fit client"); }
  void RecreateFrameImage() override { log.push_back("frame image"); }
  RECT MonitorRect() override {
    return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  void ReportDisplayInitFailure() override { log.push_back("DirectDraw Init failed"); }
  HWND PlayerWindow() override { return nullptr; }
  POINT LastMousePoint() override { return lastMouse; }

  std::vector<std::string> log;
  POINT lastMouse{-5, -5};
};

// Holds WS_CAPTION and WS_THICKFRAME through WS_OVERLAPPEDWINDOW, the very bits that must be gone
// in full-screen; a window made without them would pass that check for nothing.
constexpr DWORD kFramedStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// One framed window for the whole suite: Wine waits for a window manager
// when it destroys a framed window, so it is made once and reset per test.
class FullScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "fullscreen test window";
    ::RegisterClassA(&wc);
    shared = std::make_unique<framework::OwnedWindow>(::CreateWindowExA(
        0, wc.lpszClassName, "full", kFramedStyle, 100, 80, 400, 300, nullptr, nullptr, wc.hInstance, nullptr));
  }
  static void TearDownTestSuite() {
    shared.reset();
  }
  // Undoes what the previous test left on the shared window, even one that ended in full-screen.
  // The style goes first, then SWP_FRAMECHANGED makes the system work out the frame again for it,
  // then the window is shown. The reference values are read last, after the queue is drained.
  void SetUp() override {
    ASSERT_TRUE(shared && *shared);
    ::SetWindowLongA(window(), GWL_STYLE, static_cast<LONG>(kFramedStyle));
    ::SetWindowPos(window(), nullptr, 100, 80, 400, 300, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window(), SW_SHOWNOACTIVATE);
    // Also throws away messages an earlier test left posted to the window; otherwise TakePosted
    // could pick one up and credit it to the wrong test.
    Pump();
    ::GetWindowRect(window(), &before);
    // Read back rather than taken from kFramedStyle, since showing the window adds WS_VISIBLE,
    // which the constant lacks.
    styleBefore = static_cast<DWORD>(::GetWindowLongA(window(), GWL_STYLE));
  }
  static HWND window() { return shared->Get(); }
  static void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  RECT Bounds() const {
    RECT r{};
    ::GetWindowRect(window(), &r);
    return r;
  }
  DWORD Style() const { return static_cast<DWORD>(::GetWindowLongA(window(), GWL_STYLE)); }
  // Takes the first posted message `msg` for the window, if any.
  bool TakePosted(UINT msg, MSG& out) const {
    // The same message as lower and upper bound leaves other messages in the queue, where a later
    // call can still find them.
    return ::PeekMessageA(&out, window(), msg, msg, PM_REMOVE) != 0;
  }

  static std::unique_ptr<framework::OwnedWindow> shared;
  // GoogleTest builds a new fixture object for each test, so the settings and the host's log start
  // fresh although the window is shared.
  settings::SettingsRecord record;
  RecordingHost host;
  RECT before{};
  DWORD styleBefore = 0;
};

std::unique_ptr<framework::OwnedWindow> FullScreenTest::shared;

bool Same(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != 0; }

TEST_F(FullScreenTest, CoversTheMonitorAndRestoresExactly) {
  WindowFullScreen full(window(), record, host);
  ASSERT_TRUE(full.Set(true));
  EXPECT_TRUE(full.fullScreen());
  EXPECT_TRUE(Same(Bounds(), host.MonitorRect()));
  EXPECT_EQ(Style() & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_NE(Style() & WS_VISIBLE, 0u);
  RECT client{};
  ::GetClientRect(window(), &client);
  EXPECT_EQ(client.right, host.MonitorRect().right) << "no frame left around the client area";
  EXPECT_TRUE(Same(full.savedBounds(), before));

  ASSERT_TRUE(full.Set(false));
  EXPECT_FALSE(full.fullScreen());
  EXPECT_TRUE(Same(Bounds(), before));
  EXPECT_EQ(Style(), styleBefore);
  // Reactivating the player's UI has to be the last host call of leaving.
  EXPECT_EQ(host.log.back(), "ui-activate");
}

TEST_F(FullScreenTest, ForcedStaysFullScreen) {
  record.SetByte(s::kForcedFullScreen, 1);
  WindowFullScreen full(window(), record, host);
  full.OnSetFullScreenMessage(0);  // forced: even "off" enters
  EXPECT_TRUE(full.fullScreen());
  full.OnSetFullScreenMessage(0);
  // The false answer means the request was not carried out, and the state and bounds below confirm
  // it. The test ends while still full-screen; the next SetUp puts the window back.
  EXPECT_FALSE(full.Set(false));  // what "togglefullscreen" and "nofullscreen" ask for
  EXPECT_TRUE(full.fullScreen());
  EXPECT_TRUE(Same(Bounds(), host.MonitorRect()));
}

TEST_F(FullScreenTest, WindowMessageSwitchesByWParam) {
  WindowFullScreen full(window(), record, host);
  full.OnSetFullScreenMessage(1);
  EXPECT_TRUE(full.fullScreen());
  full.OnSetFullScreenMessage(2);  // anything but 1 leaves
  EXPECT_FALSE(full.fullScreen());
  EXPECT_TRUE(Same(Bounds(), before));
}

TEST_F(FullScreenTest, DisplayModeFallbackThroughTheDevice) {
  record.SetInt32(s::kFullScreenMode, 5);  // 800 x 600, not offered: 640 x 480
  FakeDisplay display({{640, 480, 32}});
  WindowFullScreen full(window(), record, host);
  full.SetDisplayDevice(display);
  ASSERT_TRUE(full.Set(true));
  EXPECT_TRUE(full.displayModeChanged());
  EXPECT_EQ(full.CustomMode(), (render::DisplayMode{640, 480, 32}));
  // The fake leaves the real screen alone, so these bounds come from the chosen mode and not from
  // MonitorRect, which still reports the real size.
  EXPECT_TRUE(Same(Bounds(), RECT{0, 0, 640, 480}));
  ASSERT_TRUE(full.Set(false));
  // Leaving must put the old mode back exactly once and close the device.
  EXPECT_EQ(display.restores, 1);
  EXPECT_FALSE(display.open);
  EXPECT_TRUE(Same(Bounds(), before));
}

TEST_F(FullScreenTest, DirectDrawInitFailureLeavesTheBounds) {
  record.SetInt32(s::kFullScreenMode, 4);
  // The false argument gives a fake whose initialisation fails, although it lists a mode that
  // would do.
  FakeDisplay display({{640, 480, 32}}, 32, false);
  WindowFullScreen full(window(), record, host);
  full.SetDisplayDevice(display);
  // The answer is not checked; the test looks at the state instead: the window counts as
  // full-screen and has lost its caption, yet keeps its old position and size.
  full.Set(true);
  EXPECT_TRUE(full.fullScreen());
  EXPECT_TRUE(Same(Bounds(), before));
  EXPECT_EQ(Style() & WS_CAPTION, 0u);
  EXPECT_NE(std::find(host.log.begin(), host.log.end(), "DirectDraw Init failed"), host.log.end());
}

TEST_F(FullScreenTest, RealDirectDrawWithoutTheModeCoversTheMonitor) {
  // Plain Xvfb offers one mode; 320 x 200 and its fallback are not among them.
  record.SetInt32(s::kFullScreenMode, 1);
  WindowFullScreen full(window(), record, host);
  ASSERT_TRUE(full.Set(true));
  EXPECT_FALSE(full.displayModeChanged());
  // A missing mode is no initialisation failure, so the host hears nothing of one and the window
  // falls back to covering the monitor in its current mode.
  EXPECT_EQ(std::find(host.log.begin(), host.log.end(), "DirectDraw Init failed"), host.log.end());
  EXPECT_TRUE(Same(Bounds(), host.MonitorRect()));
  EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), host.MonitorRect().right);
  full.Set(false);
  EXPECT_TRUE(Same(Bounds(), before));
}

// A real mode change needs a Wine virtual desktop; the end-to-end test
// shaped_display_mode runs this test inside one.
TEST_F(FullScreenTest, RealModeChangeInsideAVirtualDesktop) {
  if (!std::getenv("VORLANE_VIRTUAL_DESKTOP")) GTEST_SKIP() << "needs a Wine virtual desktop";
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  record.SetInt32(s::kFullScreenMode, 4);  // 640 x 480
  WindowFullScreen full(window(), record, host);
  const auto modes = full.Display().ListModes();
  EXPECT_GT(modes.size(), 1u);
  ASSERT_TRUE(full.Set(true));
  EXPECT_TRUE(full.displayModeChanged());
  EXPECT_EQ(full.CustomMode().width, 640);
  EXPECT_EQ(full.CustomMode().height, 480);
  EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_TRUE(Same(Bounds(), RECT{0, 0, 640, 480}));
  ASSERT_TRUE(full.Set(false));
  EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), width);
  EXPECT_TRUE(Same(Bounds(), before));
}

TEST_F(FullScreenTest, PendingRequestIsPostedOnce) {
  record.SetInt32(s::kFullScreenPending, 1);
  WindowFullScreen full(window(), record, host);
  MSG msg{};
  full.TakePendingRequest(true);  // minimised: kept for the restore
  EXPECT_FALSE(TakePosted(messages::kWmSetFullScreen, msg));
  EXPECT_EQ(record.Int32(s::kFullScreenPending), 1);
  full.TakePendingRequest(false);
  ASSERT_TRUE(TakePosted(messages::kWmSetFullScreen, msg));
  EXPECT_EQ(msg.wParam, 1u);
  // Posting clears the setting, and that is why the next call has nothing to post.
  EXPECT_EQ(record.Int32(s::kFullScreenPending), 0);
  full.TakePendingRequest(false);
  EXPECT_FALSE(TakePosted(messages::kWmSetFullScreen, msg));
}

TEST_F(FullScreenTest, ActivationRestoresOnlyOnWindows9x) {
  record.SetInt32(s::kLegacyFullScreenRestore, 1);
  WindowFullScreen full(window(), record, host);
  ASSERT_TRUE(full.Set(true));
  MSG msg{};
  // The first member is the platform. 2 is not kPlatformWindows9x, so Activate posts nothing
  // although the setting is on and the window is full-screen.
  full.SetOsVersion({2, 6, 1});
  full.Activate(WA_ACTIVE);
  EXPECT_FALSE(TakePosted(messages::kWmRestoreAndForeground, msg));
  full.SetOsVersion({render::kPlatformWindows9x, 4, 10});
  full.Activate(WA_ACTIVE);
  EXPECT_TRUE(TakePosted(messages::kWmRestoreAndForeground, msg));
  full.Set(false);  // no longer covering the monitor
  full.Activate(WA_ACTIVE);
  EXPECT_FALSE(TakePosted(messages::kWmRestoreAndForeground, msg));
}

// The cursor is left where it is: other programs on the test display may
// depend on it.
TEST_F(FullScreenTest, PointerFeedPostsNewPositionsOnly) {
  WindowFullScreen full(window(), record, host);
  MSG msg{};
  full.PointerFeed();  // not full-screen: nothing
  EXPECT_FALSE(TakePosted(WM_MOUSEMOVE, msg));
  ASSERT_TRUE(full.Set(true));
  // Resizing the window can make the system queue a mouse move of its own, which would be taken
  // for one from the feed.
  Pump();
  POINT cursor{};
  ASSERT_TRUE(::GetCursorPos(&cursor));
  POINT client = cursor;
  ::ScreenToClient(window(), &client);
  full.PointerFeed();  // the first tick sees a new position
  ASSERT_TRUE(TakePosted(WM_MOUSEMOVE, msg));
  EXPECT_EQ(msg.wParam, 0u);
  // WM_MOUSEMOVE carries signed 16-bit client coordinates. With the cursor 5 pixels left of the
  // client area, LOWORD gives 65531, and the cast to short turns it back into -5, to match
  // client.x.
  EXPECT_EQ(static_cast<short>(LOWORD(msg.lParam)), client.x);
  EXPECT_EQ(static_cast<short>(HIWORD(msg.lParam)), client.y);
  full.PointerFeed();  // the same position again
  EXPECT_FALSE(TakePosted(WM_MOUSEMOVE, msg));
  full.Set(false);
}

}  // namespace
}  // namespace vorlane::window
