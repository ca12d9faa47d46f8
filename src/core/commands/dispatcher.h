#pragma once
// The movie command dispatcher. A call (command text, argument text) is first
// turned into a small value (PlanCall, ParsePrefixedCommand,
// ResolvePlainCommand: pure text rules), then carried out (Dispatch): either
// here, when it only touches command state, the settings record, the custom
// item list, the registry or the in-memory files, or by the named method of
// CommandHandlers that owns it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/commands/command_handlers.h"
#include "core/commands/command_state.h"
#include "core/commands/custom_items.h"
#include "core/commands/memory_files.h"
#include "core/commands/movie_text.h"
#include "core/commands/registry_commands.h"
#include "core/commands/text_rules.h"
#include "core/settings/offsets.h"

namespace vorlane::settings {
class SettingsRecord;
}

namespace vorlane::commands {

// Settings record fields the commands read or write.
inline constexpr std::uint32_t kOffsetFullScreenForced = settings::kForcedFullScreen;  // byte
inline constexpr std::uint32_t kOffsetMovementMode = settings::kMovementMode;
inline constexpr std::uint32_t kOffsetFollowMouseParameter = settings::kFollowMouseSpeed;
inline constexpr std::uint32_t kOffsetOnTopParameter = settings::kOnTopBounceFactor;
inline constexpr std::uint32_t kOffsetBouncingParameter = settings::kBouncingStep;
inline constexpr std::uint32_t kOffsetDisplayModeSelector = settings::kFullScreenMode;
inline constexpr std::int32_t kDisplayModeCustom = -1;

inline constexpr std::int32_t kEngineCommandMinimize = 142;

// Step 1-3 of a call: where it goes.
enum class Route {
  Launch,       // "exec" without a prefix: the working text is started
  DdeConsumed,  // the DDE form: nothing is started; plain table next
  Prefixed,     // an engine command after a prefix
  Plain,        // the plain command table
};

struct CallPlan {
  std::string commandText;   // lower-cased, trimmed
  std::string workingText;   // the argument text, decoded when that revealed a prefix
  CommandPrefix prefix;      // length 0 unless "exec" or "do" carried one
  Route route = Route::Plain;
};

[[nodiscard]] CallPlan PlanCall(std::string_view command, std::string_view arguments, bool version6,
                                const std::optional<DdeNames>& ddeNames);

enum class PrefixedKind {
  None,
  Setup,
  Minimize,
  FullScreen,
  NoFullScreen,
  WriteReg,
  ReadReg,
  WriteVars,
  ReadVars,
  SetCaption,
  DisablePredefinedMovement,
  EnablePredefinedMovement,
};

struct PrefixedCommand {
  PrefixedKind kind = PrefixedKind::None;
  std::string operand;  // the text after the keyword (lower-cased for "setcaption:")
};

// The text after the prefix (and after the plug-ins had their say).
[[nodiscard]] PrefixedCommand ParsePrefixedCommand(std::string_view text);

enum class PlainKind {
  SetMovement,
  GetMovement,
  AddMenuItems,
  DelMenuItems,
  CheckMenuItems,
  UncheckMenuItems,
  RenMenuItem,
  WindowClickToMove,
  WindowSetRect,
  WindowSetSize,
  WindowSetPosition,
  WindowHide,
  WindowShow,
  WindowStayOnTop,
  SetPlayerBehavior,
  WindowAlign,
  WindowGetRect,
  WindowGetPosition,
  GetCursorPosition,
  GetMouseButtons,
  WindowGetSize,
  SetBoundsFunction,
  FullScreen,
  AllowScale,
  ToggleFullScreen,
  Quit,
  Joystick1Disabled,
  Joystick2Disabled,
  Joystick1Enabled,
  Joystick2Enabled,
  Balloon,
  GetDesktopRectangle,
  GetWorkArea,
  GetPlayerRectangle,
  GetNrWindows,
  GetWindowRectangle,
  MovePlayerTo,
  MovePlayerBy,
  Trace,
  Setup,
  Minimize,
  Restore,
  SetDragNotification,
  SetDragNotificationKey,
  SetWidthNotification,
  SetHeightNotification,
  SetResizeNotificationKey,
  SetDockNotification,
  SetDockNotificationKey,
  SetMoveNotificationHorizontal,
  SetMoveNotificationVertical,
  SetMoveNotificationKey,
  SetMenuNotification,
};

struct PlainCommand {
  PlainKind kind;
  std::string arguments;  // the current argument text this row reads
};

// Step 5: the plain table in its order, with "morpheus" rewriting the
// command and argument texts for the rows after it.
[[nodiscard]] std::optional<PlainCommand> ResolvePlainCommand(std::string_view commandText,
                                                              std::string_view callArguments);

// Movement modes by name (blanks and underscores removed, lower-cased).
[[nodiscard]] std::optional<std::int32_t> MovementModeByName(std::string_view compactName) noexcept;
[[nodiscard]] std::string_view MovementModeName(std::int32_t mode) noexcept;

[[nodiscard]] BalloonRequest ParseBalloon(std::string_view arguments);

class CommandDispatcher {
 public:
  // None owned; all outlive the dispatcher.
  CommandDispatcher(CommandHandlers& handlers, CommandState& state, settings::SettingsRecord& settings,
                    CustomItemList& customItems, MemoryFileTable& memoryFiles, RegistryAccess& registry) noexcept
      : handlers_(handlers),
        state_(state),
        settings_(settings),
        customItems_(customItems),
        memoryFiles_(memoryFiles),
        registry_(registry) {}

  // One FSCommand call, both texts already in their single-byte form.
  void Dispatch(std::string_view command, std::string_view arguments);

 private:
  void RunPrefixed(const PrefixedCommand& command, bool wait);
  void RunPlain(const PlainCommand& command);
  // The width,height[,bits] request shared by both "fullscreen" forms.
  void RequestCustomMode(std::string_view text);
  [[nodiscard]] std::int32_t NumberOrVariable(std::string_view field);
  void ForEachCaption(std::string_view arguments, void (CommandDispatcher::*action)(std::string_view));
  void AddCaption(std::string_view caption) { customItems_.Add(caption); }
  void DeleteCaption(std::string_view caption) { customItems_.Delete(caption); }
  void CheckCaption(std::string_view caption) { customItems_.SetChecked(caption, true); }
  void UncheckCaption(std::string_view caption) { customItems_.SetChecked(caption, false); }
  void SetMovement(std::string_view arguments);
  void GetMovement(std::string_view arguments);

  CommandHandlers& handlers_;
  CommandState& state_;
  settings::SettingsRecord& settings_;
  CustomItemList& customItems_;
  MemoryFileTable& memoryFiles_;
  RegistryAccess& registry_;
};

}  // namespace vorlane::commands
