/*
 * Checks two pieces of tray icon logic without a real icon: the tooltip taken from a program's
 * file name, and the decision made for each mouse message. The click rules keep state between
 * messages, so those tests replay whole sequences on one TrayClicks object. A double click marks
 * the button release that follows it as already handled, and that mark must be used up exactly
 * once.
 */
#include "core/menus/tray_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::menus {
namespace {

// The folder part goes first, with either slash, so the ".exe" in "C:\\odd.exe\\Player.exe" does
// not cut the name. The match ignores case and need not be at the end: "my.executable" gives "my".
// With no match the tip is empty.
TEST(TrayTip, FileNameUpToTheFirstExe) {
  struct Row {
    std::string_view name;
    std::string tip;
  };
  const Row rows[] = {
      {"Movie.EXE", "Movie"},
      {"a.exe.exe", "a"},
      {"Movie", ""},
      {"Movie.com", ""},
      {"C:\\Programs\\My Show.Exe", "My Show"},
      {"C:\\odd.exe\\Player.exe", "Player"},
      {"/home/x/Game.exe", "Game"},
      {".exe", ""},
      {"my.executable", "my"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(TrayTip(row.name), row.tip) << row.name;
  // 300 characters remain before ".exe", and the tip is then limited to 127.
  EXPECT_EQ(TrayTip(std::string(300, 'n') + ".exe"), std::string(127, 'n'));
}

TEST(TrayClicks, SingleClicksWaitForTheTimerAndDoubleClicksNeverOpenTheMenu) {
  using A = TrayAction;
  struct Step {
    std::uint32_t message;
    A action;
  };
  struct Row {
    const char* name;
    bool menuOnLeft;
    bool visible;
    std::vector<Step> steps;
  };
  const Row rows[] = {
      {"left menu: a left click arms the timer", true, true, {{kMouseLButtonUp, A::ArmClickTimer}}},
      {"left menu: a right click does nothing", true, true, {{kMouseRButtonUp, A::None}}},
      {"right menu: a right click arms the timer", false, true, {{kMouseRButtonUp, A::ArmClickTimer}}},
      {"right menu: a left click does nothing", false, true, {{kMouseLButtonUp, A::None}}},
      // A double click arrives as up, double click, up.
      {"left menu: double click on a visible window raises it",
       true,
       true,
       {{kMouseLButtonUp, A::ArmClickTimer}, {kMouseLButtonDoubleClick, A::RaiseWindow}, {kMouseLButtonUp, A::None}}},
      {"left menu: double click on a hidden window restores it",
       true,
       false,
       {{kMouseLButtonUp, A::ArmClickTimer}, {kMouseLButtonDoubleClick, A::RestoreWindow}, {kMouseLButtonUp, A::None},
        {kMouseLButtonUp, A::ArmClickTimer}}},
      {"right menu: double click, then the next right click still opens the menu",
       false,
       true,
       {{kMouseLButtonUp, A::None},
        {kMouseLButtonDoubleClick, A::RaiseWindow},
        {kMouseLButtonUp, A::None},
        {kMouseRButtonUp, A::ArmClickTimer}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new object for each row, since a double click left pending would swallow the first release
    // of the next sequence.
    TrayClicks clicks;
    for (std::size_t i = 0; i < row.steps.size(); ++i)
      EXPECT_EQ(clicks.OnMouse(row.steps[i].message, row.menuOnLeft, row.visible), row.steps[i].action) << "step " << i;
    // Every sequence has to end with the release after a double click consumed; a pending one
    // would lose the user's next click.
    EXPECT_FALSE(clicks.DoubleClickPending());
  }
  // The delay is half the double-click time in whole milliseconds, so 501 rounds down to 250.
  EXPECT_EQ(TrayClickDelay(500), 250u);
  EXPECT_EQ(TrayClickDelay(501), 250u);
}

}  // namespace
}  // namespace vorlane::menus
