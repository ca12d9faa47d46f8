/*
 * Runs the movie's window commands against a fake window system and fake variables. Arguments
 * arrive as one comma-separated text whose fields are numbers, words or variable names. Commands
 * that change something are checked through the fake window's bounds and its call log, or through
 * the settings they leave. Queries are checked through the order of their variable writes, where a
 * success flag comes after the values it vouches for. The window list is state kept between calls:
 * counting the windows fills it, and rectangle queries then pick from it.
 */
#include "core/window/window_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/prefs/preferences.h"
#include "core/settings/offsets.h"
#include "core/settings/settings_record.h"

namespace vorlane::window {
namespace {

// Returns whatever the test has put in its fields and logs only calls that change something, so
// reading the bounds or the cursor leaves no trace in the expected lists.
class FakeWindowSystem final : public WindowSystem {
 public:
  ScreenRect WindowBounds() override { return bounds; }
  // Takes the rectangle as it comes, so any limit on size or position seen in a test was applied
  // by the commands.
  void SetWindowBounds(const ScreenRect& r) override {
    bounds = r;
    calls.push_back("bounds");
  }
  void RecreateFrameImage() override { calls.push_back("frame"); }
  void ShowWindow(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
  bool StayOnTop() override { return topmost; }
  bool SetStayOnTop(bool on) override {
    calls.push_back(on ? "ontop" : "notontop");
    // A refused switch is still logged but leaves topmost as it was, so the next query reports the
    // old state.
    if (switchWorks) topmost = on;
    return switchWorks;
  }
  void PlaceInZOrder(ZOrderPlace place, bool noSendChanging) override {
    // Indexed by the enum's value, so the names must stay in the order of ZOrderPlace.
    const char* names[] = {"topmost", "nottopmost", "bottom"};
    calls.push_back(std::string(names[static_cast<int>(place)]) + (noSendChanging ? " quiet" : ""));
  }
  ScreenRect MonitorRect() override { return monitor; }
  ScreenRect DesktopRect() override { return desktop; }
  ScreenPoint MaximumWindowSize() override { return {1036, 780}; }
  std::optional<ScreenRect> WorkArea() override { return work; }
  ScreenPoint CursorPosition() override { return cursor; }
  bool LeftButtonDown() override { return left; }
  bool RightButtonDown() override { return right; }
  std::vector<ScreenRect> VisibleTopLevelWindows() override { return windows; }

  ScreenRect bounds{100, 50, 500, 350};
  ScreenRect monitor{0, 0, 1024, 768};
  ScreenRect desktop{0, 0, 1024, 768};
  std::optional<ScreenRect> work = ScreenRect{0, 0, 1024, 738};
  ScreenPoint cursor{17, 23};
  bool left = false;
  bool right = false;
  bool topmost = false;
  bool switchWorks = true;
  std::vector<ScreenRect> windows;
  std::vector<std::string> calls;
};

class FakeVariables final : public CommandHandlers {
 public:
  std::optional<std::string> GetVariable(std::string_view name) override {
    const auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  // Writes are only logged and do not reach values, so a variable written by one command cannot be
  // read back by the next. Tests fill values themselves.
  bool SetVariable(std::string_view name, std::string_view value) override {
    writes.push_back(std::string(name) + "=" + std::string(value));
    return std::string(name) != failingName;
  }
  std::map<std::string, std::string> values;
  std::vector<std::string> writes;
  std::string failingName;
};

using Texts = std::vector<std::string>;

// The commands member is declared last because members are built in that order, and it needs the
// other four to exist first.
struct Rig {
  Rig() : commands(system, variables, record, preferences) {}
  FakeWindowSystem system;
  FakeVariables variables;
  settings::SettingsRecord record;
  prefs::Preferences preferences;
  WindowCommands commands;
};

TEST(WindowCommands, SizeFromANumberOrAVariable) {
  Rig rig;
  rig.variables.values["w"] = "320.75";
  rig.commands.SetSize("w,240");
  // 320.75 loses its fraction, so the right side is 100 + 320 = 420. The field 240 matches no
  // variable and is read as a number.
  EXPECT_EQ(rig.system.bounds, (ScreenRect{100, 50, 420, 290}));
  EXPECT_EQ(rig.system.calls, (Texts{"bounds", "frame"}));
}

TEST(WindowCommands, SetRectAndPositionKeepTheOtherHalf) {
  Rig rig;
  rig.commands.SetPosition("30,40");
  // The size of 400 by 300 is kept, so the right side becomes 30 + 400 and the bottom 40 + 300.
  EXPECT_EQ(rig.system.bounds, (ScreenRect{30, 40, 430, 340}));
  rig.commands.SetRect("10,20,110,220");
  EXPECT_EQ(rig.system.bounds, (ScreenRect{10, 20, 110, 220}));
  EXPECT_EQ(rig.system.calls, (Texts{"bounds", "frame", "bounds", "frame"}));
}

TEST(WindowCommands, BadNumbersGiveAWindowTheSystemAcceptsOnTheDesktop) {
  struct Case {
    const char* arguments;
    std::map<std::string, std::string> variables;
    ScreenRect expected;
  };
  // The size is limited first, to between 0 and 1036 by 780, and the position then follows from
  // it. In the last row the width would not fit 32 bits; it becomes 1036, and a left of 1 - 1036 =
  // -1035 keeps one column on the desktop. A window 100 wide stops at -99 for the same reason.
  const Case cases[] = {
      {"abc,def,ghi,jkl", {}, {0, 0, 0, 0}},                          // unreadable: all 0
      {"10,10,-90,-90", {}, {10, 10, 10, 10}},                        // negative size: empty
      {"99999999999,0,5,5", {}, {0, 0, 5, 5}},                        // past 32 bits reads as 0
      {"2000,2000,2100,2100", {}, {1023, 767, 1123, 867}},            // off the desktop: one pixel stays on it
      {"-5000,-5000,-4900,-4900", {}, {-99, -99, 1, 1}},
      {"0,0,100000,100000", {}, {0, 0, 1036, 780}},                   // larger than the system allows
      {"a,b,c,d", {{"a", "NaN"}, {"b", "-Infinity"}, {"c", "1e400"}, {"d", "Infinity"}}, {0, 0, 1, 0}},
      {"-2147483648,-2147483648,2147483647,2147483647", {}, {-1035, -779, 1, 1}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.variables.values = c.variables;
    rig.commands.SetRect(c.arguments);
    EXPECT_EQ(rig.system.bounds, c.expected) << c.arguments;
  }
}

TEST(WindowCommands, AlignAgainstTheMonitor) {
  struct Case {
    const char* arguments;
    ScreenPoint topLeft;
  };
  // The window is 400 x 300 at (100, 50); the monitor is (0, 0, 1024, 768).
  const Case cases[] = {
      {"Middle,Bottom", {312, 468}}, {"x,top", {100, 0}},       {"left,middle", {0, 234}},
      {" RIGHT,TOP ", {624, 0}},     {"middle", {312, 50}},     {"bogus,words", {100, 50}},
      {"left, top", {0, 50}},  // fields are not trimmed one by one
  };
  for (const Case& c : cases) {
    // A fresh rig for each case, since a word that is not recognised keeps the old coordinate and
    // would otherwise show the previous result.
    Rig rig;
    rig.commands.Align(c.arguments);
    EXPECT_EQ(rig.system.bounds.left, c.topLeft.x) << c.arguments;
    // Middle gives (768 - 300) / 2 = 234 and bottom gives 768 - 300 = 468. A missing second word
    // leaves the top at 50, just as an unknown one does.
    EXPECT_EQ(rig.system.bounds.top, c.topLeft.y) << c.arguments;
    EXPECT_EQ(rig.system.bounds.Width(), 400);
    EXPECT_EQ(rig.system.calls.back(), "frame");
  }
}

TEST(WindowCommands, AlignHalvesTruncatingTowardZero) {
  // (right + left - width) is -101 on this monitor: half of it is -50, not -51.
  const ScreenPoint place = AlignedPosition("middle,middle", {-1000, -1000, 199, 199}, {0, 0, 300, 300});
  // 199 - 1000 - 300 is -1101, and integer division by 2 gives -550, where rounding down would
  // give -551.
  EXPECT_EQ(place, (ScreenPoint{-550, -550}));
}

TEST(WindowCommands, HideAndShow) {
  Rig rig;
  rig.commands.Hide();
  rig.commands.Show();
  EXPECT_EQ(rig.system.calls, (Texts{"hide", "show"}));
}

TEST(WindowCommands, ClickToMoveAndStayOnTopWords) {
  Rig rig;
  rig.commands.ClickToMove(" TRUE ");
  EXPECT_EQ(rig.record.Byte(settings::kClickToMove), 1);
  // Any word other than true and false leaves the setting alone, so the 1 stays.
  rig.commands.ClickToMove("yes");
  EXPECT_EQ(rig.record.Byte(settings::kClickToMove), 1);
  rig.commands.ClickToMove("false");
  EXPECT_EQ(rig.record.Byte(settings::kClickToMove), 0);

  rig.commands.StayOnTop("maybe");
  rig.commands.StayOnTop("false");  // already normal: no call
  rig.commands.StayOnTop("True");
  rig.commands.StayOnTop("true");  // already on top
  EXPECT_EQ(rig.system.calls, (Texts{"ontop"}));
  // From here the system refuses the switch. The command asks the system for the current state
  // each time and keeps no copy, so the repeated request is not taken for done.
  rig.system.switchWorks = false;
  rig.commands.StayOnTop("false");
  rig.commands.StayOnTop("false");  // the refused switch left the style on top: tried again
  EXPECT_EQ(rig.system.calls, (Texts{"ontop", "notontop", "notontop"}));
}

TEST(WindowCommands, PlacementBehavioursSaveAndRestore) {
  Rig rig;
  rig.preferences.AlwaysOnTop = 0;
  rig.record.SetInt32(settings::kKeepAtBottom, 1);
  // The first placement saves the current pair, on-top 0 and bottom 1, before changing it. Names
  // match regardless of case, spaces and underscores; 2 and 3 stand for the bottom and standard
  // behaviours.
  rig.commands.SetPlayerBehavior("Always On Top");
  EXPECT_EQ(rig.preferences.AlwaysOnTop, 1);
  EXPECT_EQ(rig.record.Int32(settings::kKeepAtBottom), 0);
  rig.commands.SetPlayerBehavior("2");  // the first saved state is kept
  EXPECT_EQ(rig.preferences.AlwaysOnTop, 0);
  EXPECT_EQ(rig.record.Int32(settings::kKeepAtBottom), 1);
  // Changed after the save, so this 7 is lost: the restore brings back the saved 1.
  rig.record.SetInt32(settings::kKeepAtBottom, 7);
  rig.commands.SetPlayerBehavior("standard_behavior");
  EXPECT_EQ(rig.preferences.AlwaysOnTop, 0);
  EXPECT_EQ(rig.record.Int32(settings::kKeepAtBottom), 1);
  // The first two entries come from the two placements, the last two from the restore, which
  // applies the bottom setting and then the normal level.
  EXPECT_EQ(rig.system.calls, (Texts{"topmost", "bottom quiet", "bottom quiet", "nottopmost"}));

  // Nothing saved now: standard behaviour only re-applies the current state.
  rig.preferences.AlwaysOnTop = 1;
  rig.commands.SetPlayerBehavior("3");
  EXPECT_EQ(rig.preferences.AlwaysOnTop, 1);
  EXPECT_EQ(rig.system.calls.back(), "topmost");
  // The next placement saves again.
  rig.commands.SetPlayerBehavior("alwaysatbottom");
  rig.commands.SetPlayerBehavior("standardbehavior");
  EXPECT_EQ(rig.preferences.AlwaysOnTop, 1);
  // An unknown name is ignored and adds no call, so the last entry and the total stay as the
  // restore left them.
  rig.commands.SetPlayerBehavior("sideways");
  EXPECT_EQ(rig.system.calls.back(), "topmost");
  EXPECT_EQ(rig.system.calls.size(), 8u);
}

TEST(WindowCommands, QueriesWriteInOrderWithTheFlagLast) {
  Rig rig;
  rig.system.right = true;
  struct Case {
    void (WindowCommands::*query)(std::string_view);
    const char* arguments;
    Texts writes;
  };
  // In the rectangle queries that have one, the flag d is named first but written last, so a movie
  // that sees d=1 finds the four values already in place.
  const Case cases[] = {
      {&WindowCommands::GetRect, "l,t,r,b", {"l=100", "t=50", "r=500", "b=350"}},
      {&WindowCommands::GetPosition, "x,y", {"x=100", "y=50"}},
      {&WindowCommands::GetSize, "w,h", {"w=400", "h=300"}},
      {&WindowCommands::GetCursorPosition, "x,y", {"x=17", "y=23"}},
      {&WindowCommands::GetMouseButtons, "l,r", {"l=up", "r=down"}},
      {&WindowCommands::GetDesktopRectangle, "d,l,t,r,b", {"l=0", "t=0", "r=1024", "b=768", "d=1"}},
      {&WindowCommands::GetWorkArea, "d,l,t,r,b", {"l=0", "t=0", "r=1024", "b=738", "d=1"}},
      {&WindowCommands::GetPlayerRectangle, "d,l,t,r,b", {"l=100", "t=50", "r=500", "b=350", "d=1"}},
  };
  for (const Case& c : cases) {
    rig.variables.writes.clear();
    (rig.commands.*c.query)(c.arguments);
    EXPECT_EQ(rig.variables.writes, c.writes) << c.arguments;
  }
}

TEST(WindowCommands, AFailedWriteLeavesTheRestAndTheFlagUnset) {
  Rig rig;
  rig.variables.failingName = "t";
  rig.commands.GetPlayerRectangle("d,l,t,r,b");
  // The refused write of t is logged, then the query stops: r and b are not written, and d stays
  // unset although the rectangle was known.
  EXPECT_EQ(rig.variables.writes, (Texts{"l=100", "t=50"}));
}

TEST(WindowCommands, WindowListCountAndRectangles) {
  Rig rig;
  rig.system.windows = {{0, 0, 10, 10}, {5, 6, 7, 8}, {-3, -4, 30, 40}};
  rig.commands.GetNrWindows("done,n");
  EXPECT_EQ(rig.variables.writes, (Texts{"n=3", "done=1"}));

  rig.variables.writes.clear();
  // The index may itself come from a variable and counts from 1, so 2 picks the second rectangle.
  rig.variables.values["i"] = "2";
  rig.commands.GetWindowRectangle("ok,i,l,t,r,b");
  EXPECT_EQ(rig.variables.writes, (Texts{"l=5", "t=6", "r=7", "b=8", "ok=1"}));

  // With three windows the valid range is 1 to 3. A word that is neither a number nor a known
  // variable is refused too, and no refused index writes anything, not even the flag.
  for (const char* outside : {"ok,0,l,t,r,b", "ok,4,l,t,r,b", "ok,-1,l,t,r,b", "ok,nothing,l,t,r,b"}) {
    rig.variables.writes.clear();
    rig.commands.GetWindowRectangle(outside);
    EXPECT_TRUE(rig.variables.writes.empty()) << outside;
  }

  // Windows came and went: the second count is the current one, the list replaced.
  rig.system.windows = {{1, 1, 2, 2}};
  rig.variables.writes.clear();
  rig.commands.GetNrWindows("done,n");
  EXPECT_EQ(rig.variables.writes, (Texts{"n=1", "done=1"}));
  rig.variables.writes.clear();
  // Index 2 was valid for the list of three, but the new count replaced it with a list of one.
  rig.commands.GetWindowRectangle("ok,2,l,t,r,b");
  EXPECT_TRUE(rig.variables.writes.empty());
  rig.commands.FreeWindowList();
  EXPECT_TRUE(rig.commands.WindowList().empty());
}

TEST(WindowCommands, WorkAreaThatCannotBeReadAnswersNothing) {
  Rig rig;
  rig.system.work.reset();
  rig.commands.GetWorkArea("d,l,t,r,b");
  // The flag is not written as 0 either, so a movie must clear it beforehand to notice the
  // failure.
  EXPECT_TRUE(rig.variables.writes.empty());
}

}  // namespace
}  // namespace vorlane::window
