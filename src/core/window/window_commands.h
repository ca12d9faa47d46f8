#pragma once
// The window and query commands: moving, sizing, showing and stacking the
// main window, the placement behaviours that save and give back the stacking
// state, and the answers about the window, the pointer, the monitor, the work
// area and the other windows on the desktop. The system side comes through
// WindowSystem; the movie's variables through CommandHandlers.
//
// Answers stop at the first failed SetVariable, so a completion flag, always
// written last, is set only when everything before it arrived.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/commands/command_handlers.h"
#include "core/window/screen_geometry.h"

namespace vorlane::settings {
class SettingsRecord;
}
namespace vorlane::prefs {
struct Preferences;
}

namespace vorlane::window {

using commands::CommandHandlers;

enum class ZOrderPlace { Topmost, NotTopmost, Bottom };

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  [[nodiscard]] virtual ScreenRect WindowBounds() = 0;
  virtual void SetWindowBounds(const ScreenRect& bounds) = 0;
  // The shaped paint paths' frame image, after a size or position change.
  virtual void RecreateFrameImage() = 0;
  virtual void ShowWindow(bool visible) = 0;

  // The window's stay-on-top style, and the switch: true when the system took it.
  [[nodiscard]] virtual bool StayOnTop() = 0;
  [[nodiscard]] virtual bool SetStayOnTop(bool on) = 0;
  // SetWindowPos with the place, keeping position and size.
  virtual void PlaceInZOrder(ZOrderPlace place, bool noSendChanging) = 0;

  [[nodiscard]] virtual ScreenRect MonitorRect() = 0;
  // The whole virtual desktop, which a moved window keeps touching.
  [[nodiscard]] virtual ScreenRect DesktopRect() = 0;
  // The largest window size the system accepts.
  [[nodiscard]] virtual ScreenPoint MaximumWindowSize() = 0;
  [[nodiscard]] virtual std::optional<ScreenRect> WorkArea() = 0;
  [[nodiscard]] virtual ScreenPoint CursorPosition() = 0;
  [[nodiscard]] virtual bool LeftButtonDown() = 0;
  [[nodiscard]] virtual bool RightButtonDown() = 0;
  // Every visible top-level window whose rectangle could be read, topmost first.
  [[nodiscard]] virtual std::vector<ScreenRect> VisibleTopLevelWindows() = 0;
};

// A rectangle a command asks for, made one the system accepts: the size
// between 0 and the system's maximum, the position such that at least one
// pixel still lies on the desktop (an empty desktop leaves it as it is).
[[nodiscard]] ScreenRect KeepOnDesktop(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
                                       const ScreenRect& desktop, ScreenPoint maximumSize) noexcept;

// "rur.win.pos": the new left and top for words such as 'middle,bottom'
// against the monitor; an unknown word keeps that coordinate.
[[nodiscard]] ScreenPoint AlignedPosition(std::string_view arguments, const ScreenRect& monitor,
                                          const ScreenRect& window);

class WindowCommands {
 public:
  // None owned; all outlive the commands.
  WindowCommands(WindowSystem& system, CommandHandlers& variables, settings::SettingsRecord& settings,
                 prefs::Preferences& preferences) noexcept
      : system_(system), variables_(variables), settings_(settings), preferences_(preferences) {}

  void ClickToMove(std::string_view arguments);
  void SetRect(std::string_view arguments);
  void SetSize(std::string_view arguments);
  void SetPosition(std::string_view arguments);
  void Hide() { system_.ShowWindow(false); }
  void Show() { system_.ShowWindow(true); }
  void StayOnTop(std::string_view arguments);
  void SetPlayerBehavior(std::string_view arguments);
  void Align(std::string_view arguments);
  void GetRect(std::string_view arguments);
  void GetPosition(std::string_view arguments);
  void GetCursorPosition(std::string_view arguments);
  void GetMouseButtons(std::string_view arguments);
  void GetSize(std::string_view arguments);

  void GetDesktopRectangle(std::string_view arguments);
  void GetWorkArea(std::string_view arguments);
  void GetPlayerRectangle(std::string_view arguments);
  void GetNrWindows(std::string_view arguments);
  void GetWindowRectangle(std::string_view arguments);

  // Emptied at shut-down.
  void FreeWindowList() { windowList_.clear(); }
  [[nodiscard]] const std::vector<ScreenRect>& WindowList() const noexcept { return windowList_; }

 private:
  struct SavedPlacement {
    std::int32_t alwaysOnTop = 0;
    std::int32_t keepAtBottom = 0;
  };

  [[nodiscard]] std::int32_t NumberOrVariable(std::string_view field);
  void MoveAndSize(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height);
  // Writes the named variables in order, stopping at a failed write.
  bool Answer(std::string_view arguments, std::size_t firstField, std::initializer_list<std::int64_t> values);
  // done, left, top, right, bottom: the rectangle, then "1".
  void AnswerRectangle(std::string_view arguments, const ScreenRect& rect);
  void SavePlacementOnce();

  WindowSystem& system_;
  CommandHandlers& variables_;
  settings::SettingsRecord& settings_;
  prefs::Preferences& preferences_;
  std::vector<ScreenRect> windowList_;
  std::optional<SavedPlacement> savedPlacement_;
};

}  // namespace vorlane::window
