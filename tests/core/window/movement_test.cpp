/*
 * Drives MovementBehaviour one step at a time against a simulated desktop and checks where the
 * window lands, what is reported and how often it moves. The mode number in the settings record
 * picks the behaviour: 1 jitters at random, 2 falls and perches on window edges, 3 bounces, 4
 * follows the pointer and 5 glides after a throw. Where draws are scripted, the step's reseed draw
 * comes first and the mode's own draws follow. Several tests set or read the behaviour's speeds
 * and phase directly, because these carry over from step to step and decide the next move.
 */
#include "core/window/movement.h"

#include <gtest/gtest.h>

#include "core/settings/offsets.h"
#include "core/settings/settings_record.h"
#include "core/window/simulated_desktop.h"

namespace vorlane::window {
namespace {

using testing_support::SimulatedDesktop;
using testing_support::SimWindow;

// One window with its settings, command state and behaviour, kept together so that speeds and
// phases survive between steps. Step passes the desktop twice because it is both the desktop that
// gets read and moved and the sink for variables and keys. Moves and notifications therefore share
// one log, and their order can be checked.
struct Rig {
  explicit Rig(ScreenRect own, std::int32_t mode) : desktop(own) { record.SetInt32(settings::kMovementMode, mode); }
  void Step(bool dragMoving = false) { behaviour.Step(record, state, dragMoving, desktop, desktop); }
  settings::SettingsRecord record;
  commands::CommandState state;
  MovementBehaviour behaviour;
  SimulatedDesktop desktop;
};

constexpr ScreenRect kWork{0, 0, 1024, 738};

// Touching an edge counts as inside: a right side of 1024 passes against kWork, 1025 does not.
bool Inside(const ScreenRect& r, const ScreenRect& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

TEST(MovementRandom, NeverLeavesTheWorkArea) {
  // Windows touching each edge and corner of the work area, and one wider than a jitter step from none.
  const ScreenRect starts[] = {{0, 300, 100, 380}, {924, 300, 1024, 380}, {400, 0, 500, 80},
                               {400, 658, 500, 738}, {0, 0, 100, 80},     {924, 658, 1024, 738}};
  for (const ScreenRect start : starts) {
    Rig rig(start, 1);
    for (int i = 0; i < 400; ++i) {
      rig.Step();
      ASSERT_TRUE(Inside(rig.desktop.Own(), kWork)) << "from " << start.left << "," << start.top << " step " << i;
    }
    // Six of the nine move draws, 3 to 8, lead to a move, so 400 steps give about 267. The two
    // limits leave room for chance on either side.
    EXPECT_GT(rig.desktop.moves, 200) << "two thirds of the steps move";
    EXPECT_LT(rig.desktop.moves, 330);
  }
}

TEST(MovementRandom, DrawsDecideWhetherAndWhere) {
  struct Case {
    std::deque<std::uint32_t> draws;  // reseed draw, move draw, x draw, y draw
    bool moves;
    ScreenPoint to;
  };
  const Case cases[] = {
      {{0, 2}, false, {}},            // 0..2 of 9: no move
      {{0, 3, 12, 12}, true, {0, 300}},  // a move by 0,0 is still made and reported
      {{0, 8, 0, 24}, true, {0, 312}},   // -12 stops at the left edge, +12 goes down
  };
  for (const Case& c : cases) {
    Rig rig({0, 300, 100, 380}, 1);
    rig.state.moveXVariable = "mx";
    rig.state.moveYVariable = "my";
    // Scripted values are used front to back, so they must stand in the order in which the step
    // draws them. The jitter draws are centred on 12: a y draw of 24 means +12 and takes the top
    // from 300 to 312.
    rig.desktop.randomScript = c.draws;
    rig.Step();
    EXPECT_EQ(rig.desktop.moves, c.moves ? 1 : 0);
    if (c.moves) {
      EXPECT_EQ(rig.desktop.Own().left, c.to.x);
      EXPECT_EQ(rig.desktop.Own().top, c.to.y);
      // The variable gets the displacement left after the clamp. The window starts at left 0, so a
      // drawn -12 is reported as mx=0.
      EXPECT_EQ(rig.desktop.events.front(), "mx=" + std::to_string(c.to.x - 0));
    } else {
      EXPECT_TRUE(rig.desktop.events.empty());
    }
  }
}

TEST(Movement, OneDrawInEighteenReseeds) {
  Rig rig({0, 300, 100, 380}, 0);
  // With mode 0 each step uses up one value, so the four values line up with the four steps. Only
  // 17 reseeds, which gives two.
  rig.desktop.randomScript = {17, 16, 0, 17};
  for (int i = 0; i < 4; ++i) rig.Step();
  EXPECT_EQ(rig.desktop.reseeds, 2);
}

TEST(Movement, DragAndSuspensionFreezeEveryMode) {
  for (std::int32_t mode = 1; mode <= 5; ++mode) {
    Rig rig({500, 300, 600, 380}, mode);
    // Bouncing needs a speed, throwing needs a velocity and following needs a pointer away from
    // the window's centre. All three are set for every mode, so a window that stays put does so
    // because of the freeze and not for lack of a cause.
    rig.behaviour.SetBounceSteps(5);
    rig.behaviour.SetThrowVelocity(10, 10);
    rig.desktop.pointer = {100, 100};
    rig.Step(true);
    rig.state.movementSuspended = true;
    for (int i = 0; i < 20; ++i) rig.Step();
    EXPECT_EQ(rig.desktop.moves, 0) << "mode " << mode;
    EXPECT_EQ(rig.desktop.Own(), (ScreenRect{500, 300, 600, 380}));
    rig.state.movementSuspended = false;
    // Random mode may skip a move on a single step, so the check allows 20 steps for the first
    // one.
    for (int i = 0; i < 20; ++i) rig.Step();
    EXPECT_GT(rig.desktop.moves, 0) << "mode " << mode << " moves again once enabled";
  }
}

TEST(MovementBouncing, FromTheBottomRightCornerReversesAndLandsOnTheEdges) {
  Rig rig({924, 658, 1024, 738}, 3);
  rig.behaviour.SetBounceSteps(5);
  // Adding 5 would put the right side at 1029 and the bottom at 743, both past the work area. The
  // window is set back onto the edges and both speeds change sign, so the first step away happens
  // on the next call.
  rig.Step();
  EXPECT_EQ(rig.desktop.Own(), (ScreenRect{924, 658, 1024, 738}));
  EXPECT_EQ(rig.behaviour.stepX, -5);
  EXPECT_EQ(rig.behaviour.stepY, -5);
  rig.Step();
  EXPECT_EQ(rig.desktop.Own(), (ScreenRect{919, 653, 1019, 733}));
}

TEST(MovementBouncing, SpeedsFromZeroToExtremesStayInTheWorkArea) {
  // The extremes probe the arithmetic: INT32_MIN has no positive counterpart in 32 bits, and 400 +
  // INT32_MAX does not fit either. The window must still end up inside the area.
  const std::int32_t speeds[] = {0, 1, 7, 1000000000, -1000000000, INT32_MIN, INT32_MAX};
  for (const std::int32_t speed : speeds) {
    Rig rig({400, 300, 500, 380}, 3);
    rig.behaviour.SetBounceSteps(speed);
    for (int i = 0; i < 300; ++i) {
      rig.Step();
      ASSERT_TRUE(Inside(rig.desktop.Own(), kWork)) << "speed " << speed << " step " << i;
    }
    EXPECT_EQ(rig.desktop.moves, 300) << "every step moves, even by nothing";
    if (speed == 0) EXPECT_EQ(rig.desktop.Own(), (ScreenRect{400, 300, 500, 380}));
  }
}

// A main window above a lower window B (front of the desktop window).
Rig PerchRig(std::int32_t factor) {
  Rig rig({300, 100, 400, 150}, 2);
  rig.record.SetInt32(settings::kOnTopBounceFactor, factor);
  // The lower window spans x 200 to 700, so the main window at 300 to 400 is above it from the
  // start. Its bottom is at 150 and the edge at 400, a fall of 250 pixels.
  rig.desktop.AddBehind(SimWindow{2, {200, 400, 700, 600}});
  return rig;
}

TEST(MovementOnTop, FactorZeroSettlesOnTheFirstEdgeAndWalks) {
  Rig rig = PerchRig(0);
  // A fixed seed makes the unscripted draws repeat from run to run.
  rig.desktop.generator.seed(7);
  int steps = 0;
  // Phase 2 is the settled state. The limit of 200 steps ends the loop if the window never gets
  // there.
  while (rig.behaviour.perchPhase != 2 && steps < 200) {
    rig.Step();
    ++steps;
    ASSERT_LE(rig.desktop.Own().bottom, 400) << "never falls through the edge";
  }
  ASSERT_EQ(rig.behaviour.perchPhase, 2);
  EXPECT_EQ(rig.desktop.Own().bottom, 400);
  EXPECT_EQ(rig.behaviour.perchWindow, 2u);
  // 250 pixels with the speed growing by one each step: about 22 steps.
  EXPECT_GE(steps, 20);
  // 1 + 2 + ... + 21 is 231 and adding 22 makes 253, so the 22nd step is the first that can cover
  // the 250 pixels.
  EXPECT_LE(steps, 24);
  const std::int32_t direction = rig.behaviour.stepX;
  ASSERT_TRUE(direction == 1 || direction == -1);
  const std::int32_t left = rig.desktop.Own().left;
  rig.Step();
  rig.Step();
  EXPECT_EQ(rig.desktop.Own().left, left + 2 * direction);
  EXPECT_EQ(rig.desktop.Own().bottom, 400);
}

TEST(MovementOnTop, FactorFiveBouncesWithHalfThePeakPlusOne) {
  Rig rig = PerchRig(5);
  int steps = 0;
  std::int32_t peak = 0;
  while (steps < 200) {
    // Read before the step, since the landing itself may still raise the peak. After the loop it
    // holds the peak from just before the bounce.
    peak = rig.behaviour.peakFallSpeed;
    rig.Step();
    ++steps;
    if (rig.behaviour.stepY < 0) break;
  }
  ASSERT_LT(rig.behaviour.stepY, 0) << "bounced";
  EXPECT_EQ(rig.desktop.Own().bottom, 400) << "touched the edge";
  EXPECT_GT(peak, 10);
  // The landing step's own speed is part of the peak it bounces with.
  EXPECT_GE(rig.behaviour.stepY, -(5 * (peak + 1) / 10) - 1);
  // With a peak of 21 the bounce speed lies between -(5 * 22 / 10) - 1 = -12 and -(5 * 21 / 10) -
  // 1 = -11. The integer division drops the fraction, and the extra 1 keeps the result negative
  // even for a tiny peak.
  EXPECT_LE(rig.behaviour.stepY, -(5 * peak / 10) - 1);
  // Smaller bounces follow, never through the edge, until it settles there.
  for (int i = 0; i < 400 && rig.behaviour.perchPhase != 2; ++i) {
    rig.Step();
    ASSERT_LE(rig.desktop.Own().bottom, 400) << "step " << i;
  }
  EXPECT_EQ(rig.behaviour.perchPhase, 2);
  EXPECT_EQ(rig.desktop.Own().bottom, 400);
  EXPECT_EQ(rig.behaviour.perchWindow, 2u);
}

TEST(MovementOnTop, FallingPastTheDesktopReentersWithTheLowestRowShowing) {
  Rig rig({300, 700, 400, 750}, 2);  // nothing below but the desktop
  rig.behaviour.perchPhase = 1;
  // Starting in the falling phase at speed 40 saves the long fall. The next two steps then move by
  // 41 and 42 pixels.
  rig.behaviour.stepY = 40;
  rig.desktop.randomScript = {0, 123};  // the reseed draw, then the new x
  rig.Step();                           // 700 + 41 = 741: not yet past 768
  // The script is set afresh so that 0 is again the reseed draw and 123 is left for x.
  rig.desktop.randomScript = {0, 123};
  rig.Step();  // past the desktop's height
  EXPECT_EQ(rig.behaviour.perchPhase, 0);
  EXPECT_EQ(rig.behaviour.stepY, 1);
  // The second step reaches 741 + 42 = 783, beyond 768. The window is 50 high, so a top of -49
  // puts its bottom at 1 and leaves just row 0 on the screen.
  EXPECT_EQ(rig.desktop.Own(), (ScreenRect{123, -49, 223, 1}));
}

TEST(MovementOnTop, WindowFindingSkipsMenusAndHiddenWindowsAndClimbsToTheTopLevel) {
  // The windows are added front to back, and the desktop window stays last. The main window lies
  // away from the tested points and so never hides the others.
  SimulatedDesktop desktop({0, 0, 10, 10});
  desktop.AddBehind(SimWindow{5, {100, 100, 200, 200}, true, true});     // a menu
  desktop.AddBehind(SimWindow{6, {100, 100, 200, 200}, false});          // hidden
  desktop.AddBehind(SimWindow{7, {120, 120, 180, 180}, true, false, 8});  // child of 8
  desktop.AddBehind(SimWindow{8, {110, 110, 190, 190}});
  EXPECT_EQ(TopLevelWindowAt(desktop, 5, {150, 150}), 8u);
  EXPECT_EQ(WindowUnderPoint(desktop, {150, 150}), 8u);
  // The menu and the hidden window both cover this point but do not count, and window 8 begins
  // only at 110, so the desktop is found.
  EXPECT_EQ(WindowUnderPoint(desktop, {105, 105}), SimulatedDesktop::kDesktop);
  EXPECT_EQ(TopLevelWindowAt(desktop, 0, {150, 150}), 0u);
  EXPECT_TRUE(OnTopEdge(desktop, 8, {150, 111}, 1));
  EXPECT_FALSE(OnTopEdge(desktop, 8, {150, 112}, 1));
  // The last argument is the tolerance in pixels: row 111 is one below the edge at 110, which
  // passes with 1 and fails with 0.
  EXPECT_FALSE(OnTopEdge(desktop, 8, {150, 111}, 0));
  // From above the window: its top edge, found by the child's hit-test.
  EXPECT_EQ(NextTopEdgeBelow(desktop, SimulatedDesktop::kDesktop, {150, 50}), 110);
  // The own window's edge is passed over: the scan runs to the desktop's height.
  EXPECT_EQ(NextTopEdgeBelow(desktop, 8, {150, 50}), 50 + 768);
}

TEST(MovementOnTop, EdgeScanHitTestsOncePerRow) {
  SimulatedDesktop desktop({0, 0, 10, 10});
  (void)NextTopEdgeBelow(desktop, SimulatedDesktop::kDesktop, {500, 20});
  // No edge is found here, so the scan covers a full desktop height of 768 rows from its start. A
  // second hit-test per row would double the count.
  EXPECT_EQ(desktop.hitTests, 768);
}

TEST(MovementFollow, DivisorFromTheSpeedParameter) {
  struct Case {
    std::int32_t parameter;
    std::optional<std::int32_t> divisor;
  };
  const Case cases[] = {
      {5, 21}, {0, 32}, {1, 31}, {10, 1},
      {11, 1},                 // 32 - 36 would run away from the pointer
      {1290, 1},               // the largest cube that fits
      {-1, std::nullopt},      // negative cube
      {1291, std::nullopt},    // the cube wraps negative
      {INT32_MIN, 32},         // wraps to 0
  };
  // The values fit 32 minus the whole part of the square root of the cube, with 1 as the lowest
  // result. For 5 the cube is 125 and its root 11.18, so 32 - 11 = 21. A negative cube has no real
  // root and yields no divisor.
  for (const Case& c : cases) EXPECT_EQ(FollowDivisor(c.parameter), c.divisor) << c.parameter;
}

TEST(MovementFollow, StepsTowardsThePointer) {
  struct Case {
    std::int32_t parameter;
    ScreenPoint pointer;  // the window's centre is (350, 340)
    ScreenPoint moveBy;   // 0,0: no move
  };
  // Speed 5 has divisor 21, so a distance of 210 gives a step of 10. Ten pixels would divide to 0,
  // which is why close distances use single pixels instead. Speed 11 has divisor 1 and covers the
  // whole distance at once.
  const Case cases[] = {
      {5, {560, 340}, {10, 0}},    // 210 to the right
      {5, {350, 130}, {0, -10}},   // 210 above
      {5, {360, 340}, {1, 0}},     // close: single pixels
      {5, {350, 340}, {0, 0}},     // on the centre: nothing
      {-3, {560, 340}, {0, 0}},    // negative cube: nothing
      {11, {560, 345}, {210, 5}},  // fastest: straight to the pointer
  };
  for (const Case& c : cases) {
    Rig rig({300, 300, 400, 380}, 4);
    rig.record.SetInt32(settings::kFollowMouseSpeed, c.parameter);
    rig.desktop.pointer = c.pointer;
    rig.Step();
    const ScreenRect now = rig.desktop.Own();
    EXPECT_EQ(now.left - 300, c.moveBy.x) << c.parameter << " to " << c.pointer.x << "," << c.pointer.y;
    EXPECT_EQ(now.top - 300, c.moveBy.y) << c.parameter << " to " << c.pointer.x << "," << c.pointer.y;
    EXPECT_EQ(rig.desktop.moves, c.moveBy == ScreenPoint{} ? 0 : 1);
  }
}

TEST(MovementFollow, NearOnOneAxisFarOnTheOtherLeavesTheNearStepToChance) {
  Rig rig({300, 300, 400, 380}, 4);
  rig.record.SetInt32(settings::kFollowMouseSpeed, 5);
  rig.desktop.pointer = {355, 600};  // dx 5 (< 21), dy 260
  rig.desktop.randomScript = {0, 0};  // reseed draw, then 0: no horizontal step
  rig.Step();
  EXPECT_EQ(rig.desktop.Own().left, 300);
  // 260 / 21 is 12 in whole pixels, so the far axis moves without depending on the draw.
  EXPECT_EQ(rig.desktop.Own().top, 312);
  rig.desktop.randomScript = {0, 1};
  rig.Step();
  EXPECT_EQ(rig.desktop.Own().left, 301);
}

TEST(MovementThrow, DecaysBelowAPixelAfterAbout99StepsAndThenStops) {
  Rig rig({0, 300, 10, 310}, 5);
  rig.record.SetInt32(settings::kMovementMode, 5);
  // The wide work area keeps the glide from reaching an edge, where a bounce would turn the
  // velocity negative and end the first loop early.
  rig.desktop = SimulatedDesktop({0, 300, 10, 310}, {0, 0, 100000, 738}, 100000, 768);
  rig.behaviour.SetThrowVelocity(20, 0);
  int steps = 0;
  while (rig.behaviour.throwVelocity.x >= 1.0) {
    rig.Step();
    ++steps;
  }
  // The count fits a loss of 3 percent a step: 20 * 0.97^98 is about 1.01 and 20 * 0.97^99 about
  // 0.98.
  EXPECT_EQ(steps, 99);
  while (rig.behaviour.throwVelocity.x != 0.0 && steps < 1000) {
    rig.Step();
    ++steps;
  }
  // Shrinking by a factor alone would take many thousands of steps to reach zero in a double, so
  // an exact 0.0 this early means a very small speed is cut to zero.
  EXPECT_EQ(rig.behaviour.throwVelocity.x, 0.0);
  EXPECT_GT(steps, 500);
  EXPECT_LT(steps, 600);
  const int moves = rig.desktop.moves;
  rig.Step();
  EXPECT_EQ(rig.desktop.moves, moves) << "a throw that stopped moves nothing";
}

TEST(MovementThrow, BouncesOffTheWorkAreaEdges) {
  Rig rig({1000, 700, 1020, 730}, 5);
  rig.behaviour.SetThrowVelocity(10, 10);
  rig.Step();
  // A step of 10 would put the right side at 1030 and the bottom at 740. The window is pulled back
  // to 1024 and 738 and keeps its size of 20 by 30.
  EXPECT_EQ(rig.desktop.Own(), (ScreenRect{1004, 708, 1024, 738}));
  EXPECT_LT(rig.behaviour.throwVelocity.x, 0);
  EXPECT_LT(rig.behaviour.throwVelocity.y, 0);
}

TEST(MovementThrow, RoundingTiesToEven) {
  // A tie goes to the even neighbour, so 1.5 and 2.5 both become 2. Values beyond 32 bits stop at
  // the limits, because converting such a double to an integer directly is undefined in C++.
  const std::pair<double, std::int32_t> cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},     {-0.5, 0},
                                                   {-1.5, -2}, {0.49, 0}, {0.51, 1},    {1e300, INT32_MAX},
                                                   {-1e300, INT32_MIN}};
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundHalfEven(value), rounded) << value;
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), 0);
}

TEST(MovementNotifications, EachMoveWritesTheDisplacementThenSendsTheKeyAroundIt) {
  Rig rig({924, 658, 1024, 738}, 3);
  rig.behaviour.SetBounceSteps(5);
  rig.Step();  // lands on the corner again: a move by 0,0
  rig.state.moveXVariable = "dx";
  rig.state.moveYVariable = "dy";
  rig.state.moveKey = 77;
  rig.Step();
  // The first entry comes from the step made before the variables and key were set, so it is a
  // bare move. In the second step both variables are written before the key goes down.
  EXPECT_EQ(rig.desktop.events,
            (std::vector<std::string>{"move 924,658", "dx=-5", "dy=-5", "key 77 down", "move 919,653", "key 77 up"}));
}

TEST(MovementNotifications, AFailedWriteEndsTheMove) {
  for (int failing = 1; failing <= 2; ++failing) {
    Rig rig({400, 300, 500, 380}, 3);
    rig.behaviour.SetBounceSteps(5);
    rig.state.moveXVariable = "dx";
    rig.state.moveYVariable = "dy";
    rig.state.moveKey = 77;
    // Counts down with each write, so 1 fails dx and 2 fails dy.
    rig.desktop.failWrites = failing;
    rig.Step();
    EXPECT_EQ(rig.desktop.moves, 0) << failing;
    // The sink logs a write before refusing it, so the failed one is counted too: one entry for
    // dx, two for dx and dy.
    EXPECT_EQ(rig.desktop.events.size(), static_cast<std::size_t>(failing)) << "no key after the failed write";
  }
}

}  // namespace
}  // namespace vorlane::window
