#include "core/window/docking.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/settings/offsets.h"
#include "core/settings/settings_record.h"

namespace vorlane::window {
namespace {

std::string Text(const ScreenRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Records what was asked of the shell; the shell adjusts nothing, as under
// a shell that reserves no space.
class RecordingShell final : public AppBarShell {
 public:
  void New() override { calls.push_back("new"); }
  void Remove() override { calls.push_back("remove"); }
  ScreenRect QueryPos(std::uint8_t edge, const ScreenRect& proposed) override {
    calls.push_back("query " + std::to_string(edge) + " " + Text(proposed));
    return proposed;
  }
  void SetPos(std::uint8_t edge, const ScreenRect& rect) override {
    calls.push_back("setpos " + std::to_string(edge) + " " + Text(rect));
  }
  void Activate() override { calls.push_back("activate"); }
  void WindowPosChanged() override { calls.push_back("poschanged"); }
  std::vector<std::string> calls;
};

class FakeHost final : public DockHost, public NotificationSink {
 public:
  ScreenRect WorkArea() override { return work; }
  ScreenPoint ScreenSize() override { return {1024, 768}; }
  bool AlwaysOnTop() override { return alwaysOnTop; }
  ScreenRect WindowRect() override { return window; }
  void PlaceWindow(const ScreenRect& rect) override {
    window = rect;
    events.push_back("place " + Text(rect));
  }
  bool Destroying() override { return destroying; }
  bool SetVariable(std::string_view name, std::string_view value) override {
    events.push_back(std::string(name) + "=" + std::string(value));
    return true;
  }
  void SendKey(std::int32_t code, bool down) override {
    events.push_back("key " + std::to_string(code) + (down ? " down" : " up"));
  }

  ScreenRect work{0, 0, 1024, 738};
  ScreenRect window{400, 300, 500, 380};
  bool alwaysOnTop = false;
  bool destroying = false;
  std::vector<std::string> events;
};

using Texts = std::vector<std::string>;

struct Rig {
  explicit Rig(bool left = true, bool top = true, bool right = false, bool bottom = false)
      : docking(shell, host, record) {
    record.SetInt32(settings::kDockLeft, left ? 1 : 0);
    record.SetInt32(settings::kDockTop, top ? 1 : 0);
    record.SetInt32(settings::kDockRight, right ? 1 : 0);
    record.SetInt32(settings::kDockBottom, bottom ? 1 : 0);
    record.SetInt32(settings::kDockBarThickness, 40);
    state.dockVariable = "dock";
    state.dockKey = 68;
  }
  void Init() {
    docking.Initialise();
    shell.calls.clear();
  }
  settings::SettingsRecord record;
  commands::CommandState state;
  RecordingShell shell;
  FakeHost host;
  Docking docking;
};

TEST(Docking, EdgeFromTheDropPosition) {
  struct Case {
    const char* what;
    ScreenRect window;
    std::uint8_t requested;
    std::uint8_t edge;
    std::int32_t workLeft = 0;
  };
  const Case cases[] = {
      {"19 from the left", {19, 300, 119, 380}, kEdgeFloating, kEdgeLeft},
      {"20 from the left", {20, 300, 120, 380}, kEdgeFloating, kEdgeFloating},
      {"off the left edge", {-50, 300, 50, 380}, kEdgeFloating, kEdgeLeft},
      {"corner, nearer the top", {10, 5, 110, 85}, kEdgeFloating, kEdgeTop},
      {"corner, nearer the left", {5, 10, 105, 90}, kEdgeFloating, kEdgeLeft},
      {"corner tie goes to the top", {10, 10, 110, 90}, kEdgeFloating, kEdgeTop},
      // Docked left, a shell that reserves the strip moves the work area's left edge to 40.
      {"corner tie stays left when docked left", {10, 10, 110, 90}, kEdgeLeft, kEdgeLeft, 40},
      {"near the right, not allowed", {910, 300, 1010, 380}, kEdgeFloating, kEdgeFloating},
      {"near the bottom, not allowed", {400, 650, 500, 730}, kEdgeFloating, kEdgeFloating},
      // Docked at the top, the bar's own strip counts as screen: 19 below it still docks.
      {"docked top, just under the widened top", {400, -21, 500, 59}, kEdgeTop, kEdgeTop},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.host.work.left = c.workLeft;
    rig.Init();
    rig.docking.requestedEdge = c.requested;
    EXPECT_EQ(rig.docking.EdgeFromPosition(c.window), c.edge) << c.what;
  }
}

TEST(Docking, NoEdgeAllowedAlwaysFloats) {
  Rig rig(false, false, false, false);
  rig.Init();
  EXPECT_EQ(rig.docking.EdgeFromPosition({0, 0, 100, 80}), kEdgeFloating);
  EXPECT_FALSE(rig.docking.AnyEdgeAllowed());
  ScreenRect sizing{0, 0, 100, 80};
  EXPECT_FALSE(rig.docking.ClampSizing(sizing, 1));
}

TEST(Docking, DockingAsksTheShellAndNotifiesKeyFirst) {
  Rig rig;
  rig.docking.Initialise();
  EXPECT_EQ(rig.shell.calls, (Texts{"new"}));
  rig.shell.calls.clear();
  rig.docking.SetDockEdge(kEdgeTop, rig.state, rig.host);
  EXPECT_EQ(rig.shell.calls, (Texts{"query 1 0,0,1024,738", "setpos 1 0,0,1024,40", "activate"}));
  EXPECT_EQ(rig.host.events, (Texts{"key 68 down", "dock=1", "place 0,0,1024,40", "key 68 up"}));
  EXPECT_EQ(rig.docking.edgeState, kEdgeTop);
  // The same edge again: no notification.
  rig.host.events.clear();
  rig.docking.ApplyDockEdge(rig.state, rig.host);
  EXPECT_EQ(rig.host.events, (Texts{"place 0,0,1024,40"}));
  // Floating: the empty rectangle with edge 5; removed: ABM_REMOVE.
  rig.shell.calls.clear();
  rig.docking.SetDockEdge(kEdgeFloating, rig.state, rig.host);
  rig.host.destroying = true;
  rig.docking.WindowDestroyed(rig.state, rig.host);
  EXPECT_EQ(rig.shell.calls, (Texts{"setpos 5 0,0,0,0", "activate", "remove", "activate"}));
  EXPECT_EQ(rig.docking.edgeState, kEdgeUnknown);
}

TEST(Docking, TheOwnStripIsGivenBackBeforeAsking) {
  Rig rig;
  rig.host.work = {40, 0, 1024, 738};  // a shell that did reserve the left strip
  rig.Init();
  rig.docking.edgeState = kEdgeLeft;
  const ScreenRect rect = rig.docking.DockRect(kEdgeLeft);
  EXPECT_EQ(rig.shell.calls, (Texts{"query 0 0,0,1024,738"}));
  EXPECT_EQ(rect, (ScreenRect{0, 0, 40, 738}));
}

TEST(Docking, AlwaysOnTopWithoutPermissionCoversTheEdgeWithoutTheShell) {
  Rig rig(true, true, true, true);
  rig.host.alwaysOnTop = true;
  rig.docking.Initialise();
  rig.docking.SetDockEdge(kEdgeBottom, rig.state, rig.host);
  rig.docking.Activated();
  rig.docking.appbarActive = true;
  rig.docking.WindowPosChanged(true);
  rig.docking.RemoveRegistration();
  EXPECT_TRUE(rig.shell.calls.empty()) << rig.shell.calls.front();
  // The whole screen, not the work area.
  EXPECT_EQ(rig.host.window, (ScreenRect{0, 728, 1024, 768}));

  // With the settings' permission the shell is used even when on top.
  Rig allowed(true, true, true, true);
  allowed.host.alwaysOnTop = true;
  allowed.record.SetByte(settings::kAppBarWhenOnTop, 1);
  allowed.docking.Initialise();
  EXPECT_EQ(allowed.shell.calls, (Texts{"new"}));
}

TEST(Docking, DraggingADockedWindowToTheMiddleFloatsAtItsFloatingSize) {
  Rig rig;
  rig.Init();
  rig.docking.floatRect = {0, 0, 100, 80};
  rig.docking.SetDockEdge(kEdgeTop, rig.state, rig.host);
  rig.docking.appbarActive = true;
  rig.docking.DragStarted();
  // The drag gave the window its floating rectangle and moved it.
  rig.host.window = {400, 300, 500, 380};
  rig.docking.WindowPosChanged(true);
  EXPECT_EQ(rig.docking.edgeState, kEdgeFloating);
  EXPECT_EQ(rig.shell.calls.back(), "poschanged");
  rig.host.events.clear();
  rig.docking.FinishDrag(rig.state, rig.host);
  EXPECT_EQ(rig.docking.floatRect, (ScreenRect{400, 300, 500, 380}));
  EXPECT_EQ(rig.docking.requestedEdge, kEdgeFloating);
  EXPECT_EQ(rig.host.events, (Texts{"key 68 down", "dock=5", "key 68 up"}));
  EXPECT_EQ(rig.shell.calls.back(), "activate");
}

TEST(Docking, ADroppedBarThatKeptItsLengthTakesTheFloatingSize) {
  Rig rig(false, true);
  rig.Init();
  rig.docking.floatRect = {0, 0, 100, 80};
  rig.docking.SetDockEdge(kEdgeTop, rig.state, rig.host);
  rig.docking.appbarActive = true;
  rig.host.window = {0, 300, 1024, 340};
  rig.docking.WindowPosChanged(false);
  rig.docking.FinishDrag(rig.state, rig.host);
  EXPECT_EQ(rig.docking.floatRect, (ScreenRect{0, 300, 100, 380}));
}

TEST(Docking, DroppingOnTheSameEdgeDocksAgainWithoutNotice) {
  Rig rig;
  rig.host.work.left = 40;  // a shell that reserves the bar's strip
  rig.Init();
  rig.docking.SetDockEdge(kEdgeLeft, rig.state, rig.host);
  rig.docking.appbarActive = true;
  rig.docking.DragStarted();
  rig.host.window = {5, 100, 45, 838};
  rig.docking.WindowPosChanged(true);
  rig.host.events.clear();
  rig.docking.FinishDrag(rig.state, rig.host);
  EXPECT_EQ(rig.host.events, (Texts{"place 0,0,40,738"}));
}

TEST(Docking, SizingKeepsTheThickness) {
  Rig rig(true, true, true, true);
  rig.Init();
  rig.docking.SetDockEdge(kEdgeLeft, rig.state, rig.host);
  ScreenRect sizing{0, 0, 90, 700};
  EXPECT_TRUE(rig.docking.ClampSizing(sizing, static_cast<std::uint32_t>(SizingEdge::Right)));
  EXPECT_EQ(sizing, (ScreenRect{0, 0, 40, 700}));
  sizing = {-30, 0, 40, 700};
  EXPECT_TRUE(rig.docking.ClampSizing(sizing, static_cast<std::uint32_t>(SizingEdge::BottomLeft)));
  EXPECT_EQ(sizing, (ScreenRect{0, 0, 40, 700}));

  rig.docking.SetDockEdge(kEdgeBottom, rig.state, rig.host);
  sizing = {0, 600, 1024, 738};
  EXPECT_TRUE(rig.docking.ClampSizing(sizing, static_cast<std::uint32_t>(SizingEdge::Top)));
  EXPECT_EQ(sizing, (ScreenRect{0, 698, 1024, 738}));

  rig.docking.SetDockEdge(kEdgeFloating, rig.state, rig.host);
  sizing = {0, 600, 1024, 738};
  EXPECT_FALSE(rig.docking.ClampSizing(sizing, static_cast<std::uint32_t>(SizingEdge::Top)));
}

TEST(Docking, ShellNoticesRedockOnlyWhenActiveAndNotDragging) {
  Rig rig;
  rig.Init();
  rig.docking.requestedEdge = kEdgeTop;
  rig.docking.AppBarNotification(1, false, rig.state, rig.host);
  EXPECT_TRUE(rig.host.events.empty()) << "not active yet";
  rig.docking.RegisterIfAllowed(rig.state, rig.host);
  EXPECT_TRUE(rig.docking.appbarActive);
  rig.host.events.clear();
  rig.docking.AppBarNotification(1, true, rig.state, rig.host);
  rig.docking.AppBarNotification(3, false, rig.state, rig.host);
  EXPECT_TRUE(rig.host.events.empty());
  rig.docking.AppBarNotification(2, false, rig.state, rig.host);
  EXPECT_EQ(rig.host.events, (Texts{"place 0,0,1024,40"}));
}

TEST(Docking, StartupStripFromThePlacement) {
  struct Case {
    std::int32_t vertical, horizontal;
    bool top, left, right, bottom;
    std::optional<ScreenRect> strip;
    std::uint8_t edge;
  };
  const Case cases[] = {
      {1, 0, true, false, false, false, ScreenRect{0, 0, 1024, 40}, kEdgeTop},
      {3, 0, false, false, false, true, ScreenRect{0, 698, 1024, 738}, kEdgeBottom},
      {1, 3, false, false, true, false, ScreenRect{984, 0, 1024, 738}, kEdgeRight},  // top not allowed
      {2, 1, true, true, false, false, ScreenRect{0, 0, 40, 738}, kEdgeLeft},
      {2, 2, true, true, true, true, std::nullopt, kEdgeFloating},
      {1, 1, false, false, false, false, std::nullopt, kEdgeFloating},
  };
  for (const Case& c : cases) {
    Rig rig(c.left, c.top, c.right, c.bottom);
    rig.Init();
    EXPECT_EQ(rig.docking.StartupDockRect(c.vertical, c.horizontal), c.strip) << c.vertical << "," << c.horizontal;
    EXPECT_EQ(rig.docking.requestedEdge, c.edge);
  }
}

class MemoryStore final : public prefs::PreferenceStore {
 public:
  std::optional<std::int32_t> Read(std::string_view name) override {
    const auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  bool Write(std::string_view name, std::int32_t value) override {
    values[std::string(name)] = value;
    return true;
  }
  std::map<std::string, std::int32_t> values;
};

TEST(Docking, PositionSavedAndLoaded) {
  Rig rig;
  rig.Init();
  rig.docking.floatRect = {10, 20, 110, 100};
  rig.docking.SetDockEdge(kEdgeTop, rig.state, rig.host);
  MemoryStore store;
  rig.docking.SavePosition(store);
  EXPECT_EQ(store.values, (std::map<std::string, std::int32_t>{{"FormLeft", 0},
                                                               {"FormTop", 0},
                                                               {"FormWidth", 1024},
                                                               {"FormHeight", 40},
                                                               {"FormEdge", 1},
                                                               {"Float_FormLeft", 10},
                                                               {"Float_FormTop", 20},
                                                               {"Float_FormRight", 110},
                                                               {"Float_FormBottom", 100}}));
  Rig next;
  next.Init();
  const auto loaded = next.docking.LoadPosition(store, {0, 0, 1024, 768}, {1036, 780});
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->window, (ScreenRect{0, 0, 1024, 40}));
  EXPECT_EQ(loaded->edge, kEdgeTop);
  EXPECT_EQ(next.docking.floatRect, (ScreenRect{10, 20, 110, 100}));
}

TEST(Docking, RememberedValuesThatWouldLoseTheWindowAreRefused) {
  const std::map<std::string, std::int32_t> good{{"FormLeft", 100}, {"FormTop", 100}, {"FormWidth", 200},
                                                 {"FormHeight", 150}};
  struct Case {
    const char* what;
    std::map<std::string, std::int32_t> changes;
    std::vector<std::string> missing;
    bool loads;
    std::uint8_t edge;
  };
  const Case cases[] = {
      {"complete, no edge", {}, {}, true, kEdgeUnknown},
      {"floating edge", {{"FormEdge", 5}}, {}, true, kEdgeFloating},
      {"an edge that is not allowed", {{"FormEdge", 2}}, {}, true, kEdgeUnknown},
      {"an edge number out of range", {{"FormEdge", -7}}, {}, true, kEdgeUnknown},
      {"off every monitor", {{"FormLeft", 5000}}, {}, false, 0},
      {"far above", {{"FormTop", -100000}}, {}, false, 0},
      {"negative width", {{"FormWidth", -200}}, {}, false, 0},
      {"zero height", {{"FormHeight", 0}}, {}, false, 0},
      {"huge", {{"FormWidth", 2000000000}}, {}, false, 0},
      {"one value missing (or of another type)", {}, {"FormTop"}, false, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Init();
    MemoryStore store;
    store.values = good;
    for (const auto& [name, value] : c.changes) store.values[name] = value;
    for (const auto& name : c.missing) store.values.erase(name);
    const auto loaded = rig.docking.LoadPosition(store, {0, 0, 1024, 768}, {1036, 780});
    EXPECT_EQ(loaded.has_value(), c.loads) << c.what;
    if (loaded && c.loads) EXPECT_EQ(loaded->edge, c.edge) << c.what;
  }
}

TEST(Docking, BadFloatingValuesKeepTheFloatingRectangle) {
  Rig rig;
  rig.Init();
  rig.docking.floatRect = {1, 2, 3, 4};
  MemoryStore store;
  store.values = {{"FormLeft", 100}, {"FormTop", 100}, {"FormWidth", 200}, {"FormHeight", 150},
                  {"Float_FormLeft", 50}, {"Float_FormRight", 10}};
  ASSERT_TRUE(rig.docking.LoadPosition(store, {0, 0, 1024, 768}, {1036, 780}));
  EXPECT_EQ(rig.docking.floatRect, (ScreenRect{1, 2, 3, 4}));
}

}  // namespace
}  // namespace vorlane::window
