#pragma once
// Everything the command dispatcher needs from the rest of the engine, one
// method per operation, grouped by the subsystem that carries it out. The
// main window implements it; the defaults do nothing, so a subsystem that is
// not wired yet simply ignores its commands, as movie commands fail silently.
// Commands that only change command state or the settings record are carried
// out by the dispatcher itself and never reach this interface.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/commands/movie_text.h"
#include "core/render/display_mode.h"

namespace vorlane::commands {

// A tray balloon as the "balloon" command asks for it.
struct BalloonRequest {
  static constexpr std::uint32_t kTimeoutMs = 10000;
  static constexpr std::uint32_t kNoSound = 0x10;  // NIIF_NOSOUND
  std::string text;   // at most 255 characters
  std::string title;  // at most 63 characters
  std::uint32_t icon = 1;  // 0 none, 1 info, 2 warning, 3 error
  bool sound = true;
  [[nodiscard]] std::uint32_t InfoFlags() const noexcept { return icon | (sound ? 0u : kNoSound); }
};

class CommandHandlers {
 public:
  virtual ~CommandHandlers() = default;

  // Player: movie variables and properties. GetVariable answers nullopt and
  // SetVariable false when the player's call fails; a query stops at a failed
  // SetVariable, so the variables after it (the completion flag too) stay unset.
  virtual std::optional<std::string> GetVariable(std::string_view name) { return std::nullopt; }
  virtual bool SetVariable(std::string_view name, std::string_view value) { return true; }
  virtual void SetScale(std::string_view scale) {}
  [[nodiscard]] virtual bool PlayerIsVersion6() { return false; }

  // Message delivery: release the sender of the current message (ReplyMessage 1).
  virtual void ReleaseSender() {}

  // Plug-ins: may replace the text; true when one handled the command.
  virtual bool OfferToPlugins(std::string& workingText) { return false; }

  // Launching and the lock library's DDE names (nullopt: no shared block).
  virtual void Launch(std::string_view commandLine) {}
  [[nodiscard]] virtual std::optional<DdeNames> KeyLockDdeNames() { return std::nullopt; }
  // An execute string for the lock library's DDE service and topic; waits at
  // most the DDE time-out and reports nothing.
  virtual void SendDdeExecute(const DdeNames& names, std::string_view command) {}

  // Main window and application.
  virtual void SetCaption(std::string_view caption) {}
  virtual void CloseMainWindow() {}
  virtual void RestoreApplication() {}
  virtual void PostEngineCommand(std::int32_t code) {}

  // Setup dialog.
  virtual void OpenSetupDialog() {}

  // Full-screen mode.
  [[nodiscard]] virtual bool IsFullScreen() { return false; }
  virtual void EnterFullScreen() {}
  virtual void LeaveFullScreen() {}
  // `customModeWidth`, `customModeHeight`, `customModeDepth` (0 x 0 x 0 at
  // start): full-screen mode also records the mode it actually set, so the
  // one copy lives with it; until it is wired, it lives here.
  [[nodiscard]] virtual render::DisplayMode CustomDisplayMode() { return customDisplayMode_; }
  virtual void SetCustomDisplayMode(const render::DisplayMode& mode) { customDisplayMode_ = mode; }

  // Tray icon.
  virtual void ShowBalloon(const BalloonRequest& balloon) {}

  // Movement: the "bouncing" speed becomes both steps.
  virtual void SetBounceSteps(std::int32_t speed) {}

  // Window commands, each given the current argument text.
  virtual void WindowClickToMove(std::string_view arguments) {}
  virtual void WindowSetRect(std::string_view arguments) {}
  virtual void WindowSetSize(std::string_view arguments) {}
  virtual void WindowSetPosition(std::string_view arguments) {}
  virtual void WindowHide(std::string_view arguments) {}
  virtual void WindowShow(std::string_view arguments) {}
  virtual void WindowStayOnTop(std::string_view arguments) {}
  virtual void SetPlayerBehavior(std::string_view arguments) {}
  virtual void WindowAlign(std::string_view arguments) {}
  virtual void WindowGetRect(std::string_view arguments) {}
  virtual void WindowGetPosition(std::string_view arguments) {}
  virtual void GetCursorPosition(std::string_view arguments) {}
  virtual void GetMouseButtons(std::string_view arguments) {}
  virtual void WindowGetSize(std::string_view arguments) {}
  virtual void SetBoundsFunction(std::string_view arguments) {}

  // Rectangle queries and scripted moves.
  virtual void GetDesktopRectangle(std::string_view arguments) {}
  virtual void GetWorkArea(std::string_view arguments) {}
  virtual void GetPlayerRectangle(std::string_view arguments) {}
  virtual void GetNrWindows(std::string_view arguments) {}
  virtual void GetWindowRectangle(std::string_view arguments) {}
  virtual void MovePlayerTo(std::string_view arguments) {}
  virtual void MovePlayerBy(std::string_view arguments) {}

 private:
  render::DisplayMode customDisplayMode_;
};

}  // namespace vorlane::commands
