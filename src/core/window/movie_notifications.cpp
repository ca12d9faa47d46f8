#include "core/window/movie_notifications.h"

#include <charconv>

namespace vorlane::window {

std::string_view DecimalText(std::int64_t value, char (&buffer)[24]) noexcept {
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

bool WriteNotification(NotificationSink& sink, std::string_view name, std::string_view value) {
  if (name.empty()) return true;
  return sink.SetVariable(name, value);
}

void SendNotificationKey(NotificationSink& sink, std::int32_t key, bool down) {
  if (key != 0) sink.SendKey(key, down);
}

bool NotifyDragMoved(const commands::CommandState& state, NotificationSink& sink) {
  if (!WriteNotification(sink, state.dragVariable, "1")) return false;
  SendNotificationKey(sink, state.dragKey, true);
  return true;
}

bool NotifyDragStopped(const commands::CommandState& state, NotificationSink& sink) {
  if (!WriteNotification(sink, state.dragVariable, "0")) return false;
  SendNotificationKey(sink, state.dragKey, false);
  return true;
}

bool WriteResizeVariables(const commands::CommandState& state, NotificationSink& sink, std::int32_t widthTwips,
                          std::int32_t heightTwips) {
  char buffer[24];
  if (!WriteNotification(sink, state.widthVariable, DecimalText(widthTwips, buffer))) return false;
  return WriteNotification(sink, state.heightVariable, DecimalText(heightTwips, buffer));
}

}  // namespace vorlane::window
