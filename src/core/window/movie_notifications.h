#pragma once
// What the movie learns about its window: drags, resizes, dock changes and
// automatic moves (the menu notification lives with the menus). Each event
// writes the movie variables the movie registered (decimal text) and sends
// the registered key around the event, in a fixed order. A failed write ends
// the event where it happened: the keys, the move or the resize after it do
// not run.

#include <cstdint>
#include <string_view>

#include "core/commands/command_state.h"

namespace vorlane::window {

class NotificationSink {
 public:
  virtual ~NotificationSink() = default;
  // The player's SetVariable; false when it failed.
  virtual bool SetVariable(std::string_view name, std::string_view value) = 0;
  // A key press (down) or release sent to the main window, synchronously.
  virtual void SendKey(std::int32_t code, bool down) = 0;
};

// Dock edge numbers as the movie sees them.
enum class DockEdgeNumber : std::int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3, Unknown = 4, Floating = 5 };

// Nothing for an empty name (that notification is off); false only when the write failed.
[[nodiscard]] bool WriteNotification(NotificationSink& sink, std::string_view name, std::string_view value);
// Nothing for key 0.
void SendNotificationKey(NotificationSink& sink, std::int32_t key, bool down);

// Every engine-timer tick in which a drag moved the window: "1", then the key down.
bool NotifyDragMoved(const commands::CommandState& state, NotificationSink& sink);
// Drag tracking stopped (also without a move): "0", then the key up.
bool NotifyDragStopped(const commands::CommandState& state, NotificationSink& sink);

// The player's new size in twips, width first. The caller then sends the
// resize key down, resizes, and sends it up, only when this answered true.
[[nodiscard]] bool WriteResizeVariables(const commands::CommandState& state, NotificationSink& sink,
                                        std::int32_t widthTwips, std::int32_t heightTwips);

// A movement behaviour moves the window: dx and dy (both, even when 0), key
// down, the move, key up. False when a write failed and nothing moved.
template <typename Move>
bool NotifyMove(const commands::CommandState& state, NotificationSink& sink, std::int64_t dx, std::int64_t dy,
                Move&& move);

// A dock edge change: the key goes down before the edge is written, unlike
// the other events. False when the write failed and nothing was docked.
template <typename Dock>
bool NotifyDockChange(const commands::CommandState& state, NotificationSink& sink, DockEdgeNumber edge, Dock&& dock);

// The decimal text of value, in buffer.
[[nodiscard]] std::string_view DecimalText(std::int64_t value, char (&buffer)[24]) noexcept;

template <typename Move>
bool NotifyMove(const commands::CommandState& state, NotificationSink& sink, std::int64_t dx, std::int64_t dy,
                Move&& move) {
  char buffer[24];
  if (!WriteNotification(sink, state.moveXVariable, DecimalText(dx, buffer))) return false;
  if (!WriteNotification(sink, state.moveYVariable, DecimalText(dy, buffer))) return false;
  SendNotificationKey(sink, state.moveKey, true);
  move();
  SendNotificationKey(sink, state.moveKey, false);
  return true;
}

template <typename Dock>
bool NotifyDockChange(const commands::CommandState& state, NotificationSink& sink, DockEdgeNumber edge, Dock&& dock) {
  char buffer[24];
  SendNotificationKey(sink, state.dockKey, true);
  if (!WriteNotification(sink, state.dockVariable, DecimalText(static_cast<std::int32_t>(edge), buffer))) return false;
  dock();
  SendNotificationKey(sink, state.dockKey, false);
  return true;
}

}  // namespace vorlane::window
