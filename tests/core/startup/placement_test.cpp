#include "core/startup/placement.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane::startup {
namespace {

const Rect kPrimary{0, 0, 1024, 768};
const Rect kSecond{1024, -100, 2304, 924};

MonitorSetup TwoMonitors() { return MonitorSetup{false, 1024, 768, {kPrimary, kSecond}}; }
MonitorSetup OneMonitor() { return MonitorSetup{false, 1024, 768, {kPrimary}}; }

TEST(MonitorChoice, Table) {
  struct Case {
    const char* name;
    MonitorSetup setup;
    std::int32_t commandLine;
    bool allSetting;
    std::int32_t numberSetting;
    Rect expected;
    std::vector<std::string> messages;
  };
  const Rect bounding{0, -100, 2304, 924};
  const Case cases[] = {
      {"command line monitor 2", TwoMonitors(), 2, false, 1, kSecond, {}},
      {"command line all", TwoMonitors(), 0, false, 1, bounding, {}},
      {"no command line: settings number", TwoMonitors(), -1, false, 2, kSecond, {}},
      {"no command line: settings all", TwoMonitors(), -1, true, 2, bounding, {}},
      {"settings number 0 is all", TwoMonitors(), -1, false, 0, bounding, {}},
      {"command line too large falls back to settings", OneMonitor(), 2, false, 1, kPrimary,
       {"Monitor No. 2 not found!"}},
      {"both too large: the screen, two messages", OneMonitor(), 3, false, 7, Rect{0, 0, 1024, 768},
       {"Monitor No. 3 not found!", "Monitor No. 7 not found!"}},
      {"negative settings number: screen, no message", TwoMonitors(), -1, false, -5, Rect{0, 0, 1024, 768}, {}},
      {"legacy system looks only at the screen", MonitorSetup{true, 800, 600, {kSecond}}, 1, true, 1,
       Rect{0, 0, 800, 600}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorChoice choice = ChooseMonitor(c.setup, c.commandLine, c.allSetting, c.numberSetting);
    EXPECT_EQ(choice.monitorRect, c.expected);
    EXPECT_EQ(choice.messages, c.messages);
  }
}

PlacementInput Base() {
  PlacementInput input;
  input.movieWidth = 400;
  input.movieHeight = 300;
  input.frameWidth = 8;
  input.frameHeight = 27;
  input.monitor = Rect{0, 0, 1024, 768};
  return input;
}

TEST(InitialSize, Table) {
  struct Case {
    const char* name;
    PlacementInput input;
    WindowSize expected;
  };
  PlacementInput movieSize = Base();
  PlacementInput fixed = Base();
  fixed.customSize = true;
  fixed.width = 320;
  fixed.height = 200;
  PlacementInput percent = fixed;
  percent.percentSize = true;
  percent.width = 50;
  percent.height = 33;  // 768 * 33 / 100 = 253.44, truncated
  PlacementInput full = fixed;
  full.fullScreenStart = true;
  full.monitor = kSecond;
  PlacementInput negative = fixed;
  negative.width = -50;
  negative.height = -1;
  PlacementInput huge = percent;
  huge.width = std::numeric_limits<std::int32_t>::max();
  huge.height = std::numeric_limits<std::int32_t>::min();
  const Case cases[] = {
      {"movie size plus frame", movieSize, {408, 327}},
      {"settings size", fixed, {320, 200}},
      {"percent of the monitor", percent, {512, 253}},
      {"full-screen start covers the monitor", full, {1280, 1024}},
      {"negative sizes pass through", negative, {-50, -1}},
      {"huge percentages saturate", huge, {std::numeric_limits<std::int32_t>::max(),
                                           std::numeric_limits<std::int32_t>::min()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InitialSize(c.input), c.expected);
  }
}

TEST(AlignedPosition, EachModeAgainstTheMonitor) {
  struct Case {
    std::int32_t mode;
    std::int32_t expectedLeft;
    std::int32_t expectedTop;
  };
  // Monitor (100, 50)-(1125, 818), window 200 x 100, offsets (30, 40).
  const Case cases[] = {
      {0, 130, 90},    // offset from the monitor's left / top
      {1, 100, 50},    // left / top edge
      {2, 512, 384},   // centred: (100 + 1125 - 200) / 2 = 512.5 -> 512; (50 + 818 - 100) / 2 = 384
      {3, 925, 718},   // right / bottom edge
      {4, 30, 40},     // anything else: the offset itself, absolute
      {-1, 30, 40},
      {99999, 30, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    PlacementInput input = Base();
    input.monitor = Rect{100, 50, 1125, 818};
    input.horizontalMode = c.mode;
    input.verticalMode = c.mode;
    input.left = 30;
    input.top = 40;
    EXPECT_EQ(AlignedPosition(input, WindowSize{200, 100}), (WindowPosition{c.expectedLeft, c.expectedTop}));
  }
}

TEST(AlignedPosition, CentreHalvesTruncateTowardZero) {
  PlacementInput input = Base();
  input.monitor = Rect{0, 0, 1025, 768};
  input.horizontalMode = 2;
  EXPECT_EQ(AlignedPosition(input, WindowSize{200, 100}).left, 412);
  // A window wider than the monitor: (0 + 100 - 301) / 2 = -100.5 -> -100.
  input.monitor = Rect{0, 0, 100, 100};
  EXPECT_EQ(AlignedPosition(input, WindowSize{301, 100}).left, -100);
}

TEST(AlignedPosition, AbsurdOffsetsSaturate) {
  PlacementInput input = Base();
  input.monitor = Rect{std::numeric_limits<std::int32_t>::max() - 10, 0, std::numeric_limits<std::int32_t>::max(), 10};
  input.left = std::numeric_limits<std::int32_t>::max();
  input.horizontalMode = 0;
  EXPECT_EQ(AlignedPosition(input, WindowSize{10, 10}).left, std::numeric_limits<std::int32_t>::max());
  input.horizontalMode = 3;
  EXPECT_EQ(AlignedPosition(input, WindowSize{std::numeric_limits<std::int32_t>::min(), 10}).left,
            std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace vorlane::startup
