#include "core/window/window_commands.h"

#include "core/commands/text_rules.h"
#include "core/prefs/preferences.h"
#include "core/settings/offsets.h"
#include "core/settings/settings_record.h"
#include "core/window/movie_notifications.h"

namespace vorlane::window {

// The commands' text rules: fields, numbers and variables of the arguments.
using namespace commands;
namespace {

using window::Clamp32;

constexpr std::int64_t Between(std::int64_t value, std::int64_t low, std::int64_t high) noexcept {
  return value < low ? low : value > high ? high : value;
}

// Divides truncating toward zero, as the placement arithmetic does.
constexpr std::int64_t Half(std::int64_t value) noexcept { return value / 2; }

}  // namespace

ScreenRect KeepOnDesktop(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
                         const ScreenRect& desktop, ScreenPoint maximumSize) noexcept {
  width = Between(width, 0, maximumSize.x < 0 ? 0 : maximumSize.x);
  height = Between(height, 0, maximumSize.y < 0 ? 0 : maximumSize.y);
  if (desktop.Width() > 0 && desktop.Height() > 0) {
    // An empty window still keeps its top-left corner on the desktop.
    left = Between(left, std::int64_t{desktop.left} - (width > 0 ? width : 1) + 1, std::int64_t{desktop.right} - 1);
    top = Between(top, std::int64_t{desktop.top} - (height > 0 ? height : 1) + 1, std::int64_t{desktop.bottom} - 1);
  }
  const std::int32_t l = Clamp32(left);
  const std::int32_t t = Clamp32(top);
  return ScreenRect{l, t, Clamp32(std::int64_t{l} + width), Clamp32(std::int64_t{t} + height)};
}

ScreenPoint AlignedPosition(std::string_view arguments, const ScreenRect& monitor, const ScreenRect& window) {
  const std::string text = LowerAscii(TrimControl(arguments));
  const std::string_view horizontal = ArgumentField(text, 1);
  const std::string_view vertical = ArgumentField(text, 2);
  std::int64_t left = window.left;
  std::int64_t top = window.top;
  if (horizontal == "left")
    left = monitor.left;
  else if (horizontal == "middle")
    left = Half(std::int64_t{monitor.right} + monitor.left - window.Width());
  else if (horizontal == "right")
    left = monitor.right - window.Width();
  if (vertical == "top")
    top = monitor.top;
  else if (vertical == "middle")
    top = Half(std::int64_t{monitor.bottom} + monitor.top - window.Height());
  else if (vertical == "bottom")
    top = monitor.bottom - window.Height();
  return ScreenPoint{Clamp32(left), Clamp32(top)};
}

std::int32_t WindowCommands::NumberOrVariable(std::string_view field) {
  return ReadNumberOrVariable(field, [this](std::string_view name) { return variables_.GetVariable(name); });
}

void WindowCommands::MoveAndSize(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
  system_.SetWindowBounds(
      KeepOnDesktop(left, top, width, height, system_.DesktopRect(), system_.MaximumWindowSize()));
  system_.RecreateFrameImage();
}

bool WindowCommands::Answer(std::string_view arguments, std::size_t firstField,
                            std::initializer_list<std::int64_t> values) {
  std::size_t field = firstField;
  char buffer[24];
  for (const std::int64_t value : values)
    if (!variables_.SetVariable(ArgumentField(arguments, field++), window::DecimalText(value, buffer))) return false;
  return true;
}

void WindowCommands::AnswerRectangle(std::string_view arguments, const ScreenRect& rect) {
  if (!Answer(arguments, 2, {rect.left, rect.top, rect.right, rect.bottom})) return;
  (void)variables_.SetVariable(ArgumentField(arguments, 1), "1");
}

void WindowCommands::ClickToMove(std::string_view arguments) {
  const std::string text = LowerAscii(TrimControl(arguments));
  if (text == "true") settings_.SetByte(settings::kClickToMove, 1);
  if (text == "false") settings_.SetByte(settings::kClickToMove, 0);
}

void WindowCommands::SetRect(std::string_view arguments) {
  const std::int64_t left = NumberOrVariable(ArgumentField(arguments, 1));
  const std::int64_t top = NumberOrVariable(ArgumentField(arguments, 2));
  const std::int64_t right = NumberOrVariable(ArgumentField(arguments, 3));
  const std::int64_t bottom = NumberOrVariable(ArgumentField(arguments, 4));
  MoveAndSize(left, top, right - left, bottom - top);
}

void WindowCommands::SetSize(std::string_view arguments) {
  const std::int32_t width = NumberOrVariable(ArgumentField(arguments, 1));
  const std::int32_t height = NumberOrVariable(ArgumentField(arguments, 2));
  const ScreenRect now = system_.WindowBounds();
  MoveAndSize(now.left, now.top, width, height);
}

void WindowCommands::SetPosition(std::string_view arguments) {
  const std::int32_t left = NumberOrVariable(ArgumentField(arguments, 1));
  const std::int32_t top = NumberOrVariable(ArgumentField(arguments, 2));
  const ScreenRect now = system_.WindowBounds();
  MoveAndSize(left, top, now.Width(), now.Height());
}

void WindowCommands::StayOnTop(std::string_view arguments) {
  const std::string text = LowerAscii(TrimControl(arguments));
  if (text != "true" && text != "false") return;
  const bool on = text == "true";
  if (on != system_.StayOnTop()) (void)system_.SetStayOnTop(on);
}

void WindowCommands::SavePlacementOnce() {
  if (savedPlacement_) return;
  savedPlacement_ = SavedPlacement{preferences_.AlwaysOnTop, settings_.Int32(settings::kKeepAtBottom)};
}

void WindowCommands::SetPlayerBehavior(std::string_view arguments) {
  const std::string behaviour = CompactWord(ArgumentField(arguments, 1));
  if (behaviour == "alwaysontop" || behaviour == "1") {
    SavePlacementOnce();
    preferences_.AlwaysOnTop = 1;
    settings_.SetInt32(settings::kKeepAtBottom, 0);
    system_.PlaceInZOrder(ZOrderPlace::Topmost, false);
  } else if (behaviour == "alwaysatbottom" || behaviour == "2") {
    SavePlacementOnce();
    preferences_.AlwaysOnTop = 0;
    system_.PlaceInZOrder(ZOrderPlace::Bottom, true);
    settings_.SetInt32(settings::kKeepAtBottom, 1);
    system_.PlaceInZOrder(ZOrderPlace::Bottom, true);
  } else if (behaviour == "standardbehavior" || behaviour == "3") {
    if (savedPlacement_) {
      preferences_.AlwaysOnTop = savedPlacement_->alwaysOnTop;
      settings_.SetInt32(settings::kKeepAtBottom, savedPlacement_->keepAtBottom);
      savedPlacement_.reset();
    }
    system_.PlaceInZOrder(preferences_.AlwaysOnTop == 1 ? ZOrderPlace::Topmost : ZOrderPlace::NotTopmost, false);
  }
}

void WindowCommands::Align(std::string_view arguments) {
  const ScreenRect now = system_.WindowBounds();
  const ScreenPoint place = AlignedPosition(arguments, system_.MonitorRect(), now);
  MoveAndSize(place.x, place.y, now.Width(), now.Height());
}

void WindowCommands::GetRect(std::string_view arguments) {
  const ScreenRect now = system_.WindowBounds();
  (void)Answer(arguments, 1, {now.left, now.top, now.right, now.bottom});
}

void WindowCommands::GetPosition(std::string_view arguments) {
  const ScreenRect now = system_.WindowBounds();
  (void)Answer(arguments, 1, {now.left, now.top});
}

void WindowCommands::GetCursorPosition(std::string_view arguments) {
  const ScreenPoint pointer = system_.CursorPosition();
  (void)Answer(arguments, 1, {pointer.x, pointer.y});
}

void WindowCommands::GetMouseButtons(std::string_view arguments) {
  const bool left = system_.LeftButtonDown();
  const bool right = system_.RightButtonDown();
  if (!variables_.SetVariable(ArgumentField(arguments, 1), left ? "down" : "up")) return;
  (void)variables_.SetVariable(ArgumentField(arguments, 2), right ? "down" : "up");
}

void WindowCommands::GetSize(std::string_view arguments) {
  const ScreenRect now = system_.WindowBounds();
  (void)Answer(arguments, 1, {now.Width(), now.Height()});
}

void WindowCommands::GetDesktopRectangle(std::string_view arguments) {
  AnswerRectangle(arguments, system_.MonitorRect());
}

void WindowCommands::GetWorkArea(std::string_view arguments) {
  if (const auto work = system_.WorkArea()) AnswerRectangle(arguments, *work);
}

void WindowCommands::GetPlayerRectangle(std::string_view arguments) {
  AnswerRectangle(arguments, system_.WindowBounds());
}

void WindowCommands::GetNrWindows(std::string_view arguments) {
  windowList_.clear();
  windowList_ = system_.VisibleTopLevelWindows();
  if (!Answer(arguments, 2, {static_cast<std::int64_t>(windowList_.size())})) return;
  (void)variables_.SetVariable(ArgumentField(arguments, 1), "1");
}

void WindowCommands::GetWindowRectangle(std::string_view arguments) {
  const std::int32_t index = NumberOrVariable(ArgumentField(arguments, 2));
  if (index < 1 || static_cast<std::size_t>(index) > windowList_.size()) return;
  const ScreenRect& rect = windowList_[static_cast<std::size_t>(index) - 1];
  if (!Answer(arguments, 3, {rect.left, rect.top, rect.right, rect.bottom})) return;
  (void)variables_.SetVariable(ArgumentField(arguments, 1), "1");
}

}  // namespace vorlane::window
