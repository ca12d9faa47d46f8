#include "core/render/full_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/render/fake_display.h"

namespace vorlane::render {
namespace {

using testing_support::FakeDisplay;

std::string Text(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A main window that keeps its bounds and style and logs every step.
class RecordingWindow final : public FullScreenWindow {
 public:
  Rect Bounds() override { return bounds; }
  void SetBounds(const Rect& r, bool repaint) override {
    bounds = r;
    log.push_back(std::string("bounds ") + Text(r) + (repaint ? " repaint" : ""));
  }
  std::uint32_t Style() override { return style; }
  void SetStyle(std::uint32_t s) override {
    style = s;
    log.push_back("style " + std::to_string(s));
  }
  Rect MonitorRect() override { return monitor; }
  void EnsureEngineTimer() override { log.push_back("timer"); }
  void UiDeactivatePlayer() override { log.push_back("ui-deactivate"); }
  void UiActivatePlayer() override { log.push_back("ui-activate"); }
  void RefreshDesktopRect() override { log.push_back("desktop"); }
  void FitPlayer(std::int32_t w, std::int32_t h) override {
    log.push_back("fit " + std::to_string(w) + "x" + std::to_string(h));
  }
  void FitPlayerToClient() override { log.push_back("fit client"); }
  void RecreateFrameImage() override { log.push_back("frame image"); }
  std::int32_t DisplayModeCode() override { return modeCode; }
  void ReportDisplayInitFailure() override { log.push_back("DirectDraw Init failed"); }

  Rect bounds{100, 50, 500, 350};
  std::uint32_t style = 0x16CF0000u;  // overlapped window, visible
  Rect monitor{0, 0, 1024, 768};
  std::int32_t modeCode = 0;
  std::vector<std::string> log;
};

const std::string kWindowed = std::to_string(0x16CF0000u);
const std::string kFullStyle = std::to_string((0x16CF0000u & ~0x00C40000u) | 0x10000000u);

TEST(FullScreen, EnterAndLeaveRestoreBoundsAndStyleExactly) {
  RecordingWindow window;
  FakeDisplay display({});
  FullScreenState state(window, display);

  EXPECT_TRUE(state.Set(true, false));
  EXPECT_TRUE(state.FullScreen());
  EXPECT_EQ(window.bounds, window.monitor);
  EXPECT_EQ(window.style, 0x16CF0000u & ~0x00C40000u);
  EXPECT_EQ(window.log, (std::vector<std::string>{"ui-deactivate", "timer", "style " + kFullStyle, "desktop",
                                                  "fit 1024x768", "bounds 0,0,1024,768", "frame image",
                                                  "bounds 0,0,1024,768", "ui-activate"}));
  EXPECT_TRUE(display.attempts.empty());

  window.log.clear();
  EXPECT_TRUE(state.Set(false, false));
  EXPECT_FALSE(state.FullScreen());
  EXPECT_EQ(window.bounds, (Rect{100, 50, 500, 350}));
  EXPECT_EQ(window.style, 0x16CF0000u);
  EXPECT_EQ(window.log, (std::vector<std::string>{"ui-deactivate", "timer", "style " + kWindowed,
                                                  "bounds 100,50,500,350 repaint", "fit client", "frame image",
                                                  "ui-activate"}));
}

TEST(FullScreen, RepeatedRequestsChangeNothing) {
  RecordingWindow window;
  FakeDisplay display({});
  FullScreenState state(window, display);
  EXPECT_FALSE(state.Set(false, false));
  EXPECT_TRUE(window.log.empty());
  ASSERT_TRUE(state.Set(true, false));
  window.bounds = {1, 2, 3, 4};  // whatever happens while full-screen
  EXPECT_FALSE(state.Set(true, false));
  EXPECT_EQ(state.SavedBounds(), (Rect{100, 50, 500, 350}));
}

TEST(FullScreen, ForcedIgnoresRequestsToLeave) {
  RecordingWindow window;
  FakeDisplay display({});
  FullScreenState state(window, display);
  EXPECT_TRUE(state.Set(false, true));  // forced: "off" enters
  EXPECT_TRUE(state.FullScreen());
  EXPECT_FALSE(state.Set(false, true));  // toggling off and WM_USER+120 with 0
  EXPECT_TRUE(state.FullScreen());
  EXPECT_EQ(window.bounds, window.monitor);
}

TEST(FullScreen, DisplayModeChangeAndRestore) {
  RecordingWindow window;
  window.modeCode = 5;  // 800 x 600, missing here: falls back to 640 x 480
  FakeDisplay display({{640, 480, 32}});
  FullScreenState state(window, display);

  ASSERT_TRUE(state.Set(true, false));
  EXPECT_TRUE(state.DisplayModeChanged());
  EXPECT_EQ(state.CustomMode(), (DisplayMode{640, 480, 32}));
  EXPECT_EQ(window.bounds, (Rect{0, 0, 640, 480}));
  EXPECT_EQ(window.log, (std::vector<std::string>{"ui-deactivate", "timer", "style " + kFullStyle, "desktop",
                                                  "bounds 0,0,640,480", "frame image", "ui-activate"}));

  window.log.clear();
  display.restoreWorks = false;  // a failed restore still lets the window return
  ASSERT_TRUE(state.Set(false, false));
  EXPECT_FALSE(state.DisplayModeChanged());
  EXPECT_EQ(display.restores, 1);
  EXPECT_FALSE(display.open);
  EXPECT_EQ(window.bounds, (Rect{100, 50, 500, 350}));
  EXPECT_EQ(window.log, (std::vector<std::string>{"ui-deactivate", "timer", "desktop", "style " + kWindowed,
                                                  "bounds 100,50,500,350 repaint", "fit client", "frame image",
                                                  "ui-activate"}));
}

TEST(FullScreen, ModeThatCannotBeSetCoversTheMonitor) {
  RecordingWindow window;
  window.modeCode = 6;
  FakeDisplay display({});
  FullScreenState state(window, display);
  ASSERT_TRUE(state.Set(true, false));
  EXPECT_FALSE(state.DisplayModeChanged());
  EXPECT_EQ(window.bounds, window.monitor);
  EXPECT_FALSE(display.open);
}

TEST(FullScreen, DirectDrawInitFailureKeepsStyleAndBounds) {
  RecordingWindow window;
  window.modeCode = 4;
  FakeDisplay display({{640, 480, 32}}, 32, false);
  FullScreenState state(window, display);
  ASSERT_TRUE(state.Set(true, false));
  EXPECT_TRUE(state.FullScreen());
  EXPECT_EQ(window.bounds, (Rect{100, 50, 500, 350}));
  EXPECT_EQ(window.log, (std::vector<std::string>{"ui-deactivate", "timer", "style " + kFullStyle,
                                                  "DirectDraw Init failed", "ui-activate"}));
  // Leaving still returns to the saved style.
  ASSERT_TRUE(state.Set(false, false));
  EXPECT_EQ(window.style, 0x16CF0000u);
}

TEST(FullScreen, CustomModeIsTheLastModeSet) {
  RecordingWindow window;
  window.modeCode = kCustomModeCode;
  FakeDisplay display({{800, 600, 24}});
  FullScreenState state(window, display);
  state.SetCustomMode({800, 600, 32});
  ASSERT_TRUE(state.Set(true, false));
  EXPECT_EQ(state.CustomMode(), (DisplayMode{800, 600, 24}));
}

TEST(FullScreen, RestoreDisplayOnClose) {
  RecordingWindow window;
  window.modeCode = 4;
  FakeDisplay display({{640, 480, 32}});
  FullScreenState state(window, display);
  ASSERT_TRUE(state.Set(true, false));
  state.RestoreDisplay();
  state.RestoreDisplay();
  EXPECT_EQ(display.restores, 1);
  EXPECT_FALSE(state.DisplayModeChanged());
}

TEST(FullScreen, ActivationRuleOnWindows9xOnly) {
  const OsVersion win98{kPlatformWindows9x, 4, 10};
  const OsVersion win7{2, 6, 1};
  const Rect monitor{0, 0, 1024, 768};
  const Rect other{10, 10, 100, 100};
  struct Case {
    OsVersion os;
    Rect window;
    bool modeChanged;
    std::int32_t setting;
    bool restore;
  };
  const Case cases[] = {
      {win98, monitor, false, 1, true}, {win98, other, true, 1, true},   {win98, other, false, 1, false},
      {win98, monitor, false, 0, false}, {win7, monitor, true, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RestoreOnActivate(c.os, c.window, monitor, c.modeChanged, c.setting), c.restore)
        << c.os.platformId << " " << Text(c.window) << " " << c.modeChanged << " " << c.setting;
}

TEST(FullScreen, PendingRequestIsTakenOnce) {
  std::int32_t request = 1;
  EXPECT_FALSE(TakeFullScreenRequest(request, true));
  EXPECT_EQ(request, 1);
  EXPECT_TRUE(TakeFullScreenRequest(request, false));
  EXPECT_EQ(request, 0);
  EXPECT_FALSE(TakeFullScreenRequest(request, false));
  request = 2;
  EXPECT_FALSE(TakeFullScreenRequest(request, false));
}

}  // namespace
}  // namespace vorlane::render
