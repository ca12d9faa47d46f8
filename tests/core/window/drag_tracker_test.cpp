#include "core/window/drag_tracker.h"

#include <gtest/gtest.h>

namespace vorlane::window {
namespace {

using Action = DragTickResult::Action;

DragTickInput At(DragPoint pointer, DragPoint window, bool button = true) {
  DragTickInput in;
  in.primaryButtonDown = button;
  in.pointer = pointer;
  in.windowPos = window;
  return in;
}

TEST(DragTracker, IdleTrackerDoesNothing) {
  DragTracker drag;
  EXPECT_EQ(drag.Phase(), DragPhase::Idle);
  EXPECT_EQ(drag.Tick(At({500, 500}, {0, 0})).action, Action::None);
  EXPECT_EQ(drag.Tick(At({500, 500}, {0, 0}, false)).action, Action::None);
}

TEST(DragTracker, DeadZoneKeepsTheWindowStill) {
  // Pointer offsets from the anchor that stay inside the 8-pixel dead zone.
  const DragPoint inside[] = {{7, 0}, {0, 7}, {-7, -7}, {7, -7}};
  for (const DragPoint offset : inside) {
    DragTracker drag;
    drag.Arm({100, 100});
    const auto result = drag.Tick(At({100 + offset.x, 100 + offset.y}, {50, 50}));
    EXPECT_EQ(result.action, Action::None) << offset.x << "," << offset.y;
    EXPECT_EQ(drag.Phase(), DragPhase::Armed);
  }
}

TEST(DragTracker, LeavingTheDeadZoneStartsMovingWithoutAJump) {
  const DragPoint outside[] = {{8, 0}, {0, 8}, {-8, 0}, {0, -8}, {30, 2}};
  for (const DragPoint offset : outside) {
    DragTracker drag;
    drag.Arm({100, 100});
    const auto first = drag.Tick(At({100 + offset.x, 100 + offset.y}, {50, 60}));
    ASSERT_EQ(first.action, Action::Move) << offset.x << "," << offset.y;
    // The first moving tick places the window where it already is.
    EXPECT_EQ(first.moveTo, (DragPoint{50, 60}));
    EXPECT_EQ(drag.StartPos(), (DragPoint{50, 60}));
    EXPECT_EQ(drag.Step(), (DragPoint{0, 0}));
    EXPECT_EQ(drag.Phase(), DragPhase::Moving);
  }
}

TEST(DragTracker, WindowFollowsThePointerMovementFromTheAnchor) {
  DragTracker drag;
  drag.Arm({100, 100});
  ASSERT_EQ(drag.Tick(At({110, 100}, {50, 60})).action, Action::Move);
  // The window was moved to (50, 60); the pointer is now 40, -20 from the anchor.
  auto next = drag.Tick(At({140, 80}, {50, 60}));
  EXPECT_EQ(next.action, Action::Move);
  EXPECT_EQ(next.moveTo, (DragPoint{90, 40}));
  EXPECT_EQ(drag.Step(), (DragPoint{40, -20}));
  next = drag.Tick(At({145, 80}, {90, 40}));
  EXPECT_EQ(next.moveTo, (DragPoint{95, 40}));
  EXPECT_EQ(drag.Step(), (DragPoint{5, 0}));
  // Back inside the dead zone while moving: the window still follows.
  next = drag.Tick(At({102, 100}, {95, 40}));
  EXPECT_EQ(next.moveTo, (DragPoint{52, 60}));
}

TEST(DragTracker, ReleasedButtonStopsAndThrowTakesTheLastStep) {
  DragTracker drag;
  drag.Arm({100, 100});
  (void)drag.Tick(At({120, 100}, {0, 0}));
  (void)drag.Tick(At({130, 105}, {0, 0}));
  EXPECT_EQ(drag.Tick(At({130, 105}, {30, 5}, false)).action, Action::Stop);
  // Still armed until Stop is called: the window procedure decides what stopping means.
  const auto velocity = drag.Stop(true);
  ASSERT_TRUE(velocity.has_value());
  EXPECT_EQ(*velocity, (DragPoint{30, 5}));
  EXPECT_EQ(drag.Step(), (DragPoint{0, 0}));
  EXPECT_EQ(drag.Phase(), DragPhase::Idle);

  DragTracker plain;
  plain.Arm({0, 0});
  (void)plain.Tick(At({20, 0}, {0, 0}));
  (void)plain.Tick(At({25, 0}, {0, 0}));
  EXPECT_FALSE(plain.Stop(false).has_value());
  EXPECT_EQ(plain.Step(), (DragPoint{25, 0}));
}

TEST(DragTracker, DockedWindowTakesItsFloatingRectangleFirst) {
  DragTracker drag;
  drag.Arm({500, 2});
  DragTickInput in = At({503, 2}, {0, 0});
  in.docked = true;
  in.floatRect = {200, 100, 400, 300};
  const auto first = drag.Tick(in);
  EXPECT_TRUE(first.undock);
  EXPECT_TRUE(drag.UndockedThisDrag());
  // New anchor (300, 105): the pointer is now (203, -103) away, so moving begins.
  EXPECT_EQ(drag.Anchor(), (DragPoint{300, 105}));
  EXPECT_EQ(first.action, Action::Move);
  EXPECT_EQ(first.moveTo, (DragPoint{200, 100}));
  // Undocking happens once per drag.
  in.windowPos = {200, 100};
  in.pointer = {310, 110};
  const auto second = drag.Tick(in);
  EXPECT_FALSE(second.undock);
  EXPECT_EQ(second.moveTo, (DragPoint{210, 105}));
  // A new drag may undock again.
  drag.Arm({0, 0});
  EXPECT_FALSE(drag.UndockedThisDrag());
}

TEST(DragTracker, DockedWindowWithAStillPointerStaysDocked) {
  DragTracker drag;
  drag.Arm({500, 2});
  DragTickInput in = At({500, 2}, {0, 0});
  in.docked = true;
  in.floatRect = {200, 100, 400, 300};
  const auto result = drag.Tick(in);
  EXPECT_FALSE(result.undock);
  EXPECT_EQ(result.action, Action::None);
}

TEST(DragTracker, PressConditions) {
  // clickToMove, fullScreen, maximised, allowWhileZoomed, fromAnywhere, captureHeld -> starts
  struct Case {
    bool click, full, max, allow, anywhere, capture, starts;
  } cases[] = {
      {true, false, false, false, false, false, true},
      {false, false, false, false, true, false, false},
      {true, true, false, false, false, false, false},
      {true, false, true, false, false, false, false},
      {true, true, true, true, false, false, true},
      {true, false, false, false, false, true, false},
      {true, false, false, false, true, true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PressStartsDrag(c.click, c.full, c.max, c.allow, c.anywhere, c.capture), c.starts)
        << c.click << c.full << c.max << c.allow << c.anywhere << c.capture;

  // alreadyArmed, fromAnywhere, arrow, custom -> allowed
  struct CursorCase {
    bool armed, anywhere, arrow, custom, allowed;
  } cursors[] = {
      {false, false, true, false, true},   // the arrow
      {false, true, false, false, true},   // anywhere, over a hand
      {false, false, false, false, false}, // a hand or an I-beam
      {false, false, false, true, true},   // the program's own cursor
      {true, true, true, false, false},    // already armed: only the custom cursor re-arms
      {true, false, false, true, true},
  };
  for (const auto& c : cursors)
    EXPECT_EQ(CursorAllowsDrag(c.armed, c.anywhere, c.arrow, c.custom), c.allowed)
        << c.armed << c.anywhere << c.arrow << c.custom;
}

}  // namespace
}  // namespace vorlane::window
