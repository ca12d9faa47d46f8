/*
 * Checks the order in which drag, resize, move and dock events reach the movie as variable writes
 * and key presses. Each test passes a command state, which names the variables and keys, and a
 * recording sink to the notify functions, then compares the sink's log with the expected sequence.
 * Moves and dock changes also take a callback for the action itself, which logs or sets a flag to
 * show when, or whether, it ran.
 */
#include "core/window/movie_notifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::window {
namespace {

// Puts variable writes and keys into one list, since separate lists would lose the order between
// them.
class RecordingSink final : public NotificationSink {
 public:
  bool SetVariable(std::string_view name, std::string_view value) override {
    events.push_back(std::string(name) + "=" + std::string(value));
    // The write is logged before it is refused, so expected lists include the failing write as
    // their last entry.
    return std::string(name) != failingName;
  }
  void SendKey(std::int32_t code, bool down) override {
    events.push_back("key " + std::to_string(code) + (down ? " down" : " up"));
  }
  std::vector<std::string> events;
  std::string failingName;
};

using Events = std::vector<std::string>;

// All names and key codes differ, so a log entry shows which setting it came from.
commands::CommandState AllSet() {
  commands::CommandState state;
  state.dragVariable = "drag";
  state.dragKey = 13;
  state.widthVariable = "w";
  state.heightVariable = "h";
  state.dockVariable = "dock";
  state.dockKey = 68;
  state.moveXVariable = "mx";
  state.moveYVariable = "my";
  state.moveKey = 77;
  return state;
}

TEST(MovieNotifications, OrderOfEachEvent) {
  const commands::CommandState state = AllSet();
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing; state
    // and sink come in as arguments.
    void (*emit)(const commands::CommandState&, RecordingSink&);
    Events expected;
  };
  // The callbacks write to the same log as the sink, which pins the action between key down and
  // key up. A move writes its variables before the key goes down, while a dock change presses the
  // key first. Resizing sends no key.
  const Case cases[] = {
      {"drag moved", [](const commands::CommandState& s, RecordingSink& k) { (void)NotifyDragMoved(s, k); },
       {"drag=1", "key 13 down"}},
      {"drag stopped", [](const commands::CommandState& s, RecordingSink& k) { (void)NotifyDragStopped(s, k); },
       {"drag=0", "key 13 up"}},
      {"resize", [](const commands::CommandState& s, RecordingSink& k) { (void)WriteResizeVariables(s, k, 6400, 4800); },
       {"w=6400", "h=4800"}},
      {"move",
       [](const commands::CommandState& s, RecordingSink& k) {
         (void)NotifyMove(s, k, -10, 0, [&] { k.events.push_back("moved"); });
       },
       {"mx=-10", "my=0", "key 77 down", "moved", "key 77 up"}},
      {"dock: the key before the write",
       [](const commands::CommandState& s, RecordingSink& k) {
         (void)NotifyDockChange(s, k, DockEdgeNumber::Floating, [&] { k.events.push_back("docked"); });
       },
       {"key 68 down", "dock=5", "docked", "key 68 up"}},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    c.emit(state, sink);
    EXPECT_EQ(sink.events, c.expected) << c.what;
  }
}

TEST(MovieNotifications, AFailedWriteEndsTheEvent) {
  const commands::CommandState state = AllSet();
  {
    RecordingSink sink;
    sink.failingName = "drag";
    EXPECT_FALSE(NotifyDragMoved(state, sink));
    EXPECT_EQ(sink.events, (Events{"drag=1"}));
  }
  {
    RecordingSink sink;
    sink.failingName = "w";
    EXPECT_FALSE(WriteResizeVariables(state, sink, 1, 2));
    EXPECT_EQ(sink.events, (Events{"w=1"}));
  }
  {
    RecordingSink sink;
    sink.failingName = "my";
    bool moved = false;
    // The second of two writes fails here: mx has already gone out, but the callback must not run
    // and no key follows.
    EXPECT_FALSE(NotifyMove(state, sink, 1, 2, [&] { moved = true; }));
    EXPECT_FALSE(moved);
    EXPECT_EQ(sink.events, (Events{"mx=1", "my=2"}));
  }
  {
    RecordingSink sink;
    sink.failingName = "dock";
    bool docked = false;
    EXPECT_FALSE(NotifyDockChange(state, sink, DockEdgeNumber::Top, [&] { docked = true; }));
    EXPECT_FALSE(docked);
    // The key down precedes the write, so it is already in the log when the write fails. The
    // docking callback is still held back.
    EXPECT_EQ(sink.events, (Events{"key 68 down", "dock=1"}));
  }
}

TEST(MovieNotifications, EmptyNamesAndKeyZeroAreOff) {
  const commands::CommandState state;  // nothing registered
  RecordingSink sink;
  EXPECT_TRUE(NotifyDragMoved(state, sink));
  EXPECT_TRUE(NotifyDragStopped(state, sink));
  EXPECT_TRUE(WriteResizeVariables(state, sink, 1, 2));
  bool moved = false;
  EXPECT_TRUE(NotifyMove(state, sink, 1, 2, [&] { moved = true; }));
  // Switching the notifications off must not switch off the move: the callback runs and the result
  // is true.
  EXPECT_TRUE(moved);
  EXPECT_TRUE(sink.events.empty());
}

}  // namespace
}  // namespace vorlane::window
