#include "core/commands/dispatcher.h"

#include <array>

#include "core/settings/settings_record.h"

namespace vorlane::commands {
namespace {

struct PlainRow {
  std::string_view name;
  PlainKind kind;
};

// The plain table before "morpheus": reachable only by their own name.
constexpr std::array<PlainRow, 7> kRowsBeforeMorpheus{{
    {"setmovement", PlainKind::SetMovement},
    {"getmovement", PlainKind::GetMovement},
    {"addmenuitems", PlainKind::AddMenuItems},
    {"delmenuitems", PlainKind::DelMenuItems},
    {"checkmenuitems", PlainKind::CheckMenuItems},
    {"uncheckmenuitems", PlainKind::UncheckMenuItems},
    {"renmenuitem", PlainKind::RenMenuItem},
}};

// The plain table after "morpheus", in checking order.
constexpr std::array<PlainRow, 58> kRowsAfterMorpheus{{
    {"rur.win.clicktomove", PlainKind::WindowClickToMove},
    {"durodavi.dragwindow", PlainKind::WindowClickToMove},
    {"rur.win.setrect", PlainKind::WindowSetRect},
    {"durodavi.setrect", PlainKind::WindowSetRect},
    {"rur.win.setwh", PlainKind::WindowSetSize},
    {"durodavi.setsize", PlainKind::WindowSetSize},
    {"rur.win.setxy", PlainKind::WindowSetPosition},
    {"durodavi.setpos", PlainKind::WindowSetPosition},
    {"rur.win.hide", PlainKind::WindowHide},
    {"durodavi.hide", PlainKind::WindowHide},
    {"rur.win.show", PlainKind::WindowShow},
    {"durodavi.show", PlainKind::WindowShow},
    {"rur.win.ontop", PlainKind::WindowStayOnTop},
    {"durodavi.stayontop", PlainKind::WindowStayOnTop},
    {"setplayerbehavior", PlainKind::SetPlayerBehavior},
    {"rur.win.pos", PlainKind::WindowAlign},
    {"durodavi.windowpos", PlainKind::WindowAlign},
    {"rur.win.getrect", PlainKind::WindowGetRect},
    {"durodavi.getrect", PlainKind::WindowGetRect},
    {"rur.win.getxy", PlainKind::WindowGetPosition},
    {"durodavi.getpos", PlainKind::WindowGetPosition},
    {"durodavi.getcursorpos", PlainKind::GetCursorPosition},
    {"durodavi.getmousebuttons", PlainKind::GetMouseButtons},
    {"rur.win.getwh", PlainKind::WindowGetSize},
    {"durodavi.getsize", PlainKind::WindowGetSize},
    {"rur.event.spritebound", PlainKind::SetBoundsFunction},
    {"durodavi.setboundsfunction", PlainKind::SetBoundsFunction},
    {"fullscreen", PlainKind::FullScreen},
    {"allowscale", PlainKind::AllowScale},
    {"togglefullscreen", PlainKind::ToggleFullScreen},
    {"quit", PlainKind::Quit},
    {"joystick1disabled", PlainKind::Joystick1Disabled},
    {"joystick2disabled", PlainKind::Joystick2Disabled},
    {"joystick1enabled", PlainKind::Joystick1Enabled},
    {"joystick2enabled", PlainKind::Joystick2Enabled},
    {"balloon", PlainKind::Balloon},
    {"getdesktoprectangle", PlainKind::GetDesktopRectangle},
    {"getworkarea", PlainKind::GetWorkArea},
    {"getplayerrectangle", PlainKind::GetPlayerRectangle},
    {"getnrwindows", PlainKind::GetNrWindows},
    {"getwindowrectangle", PlainKind::GetWindowRectangle},
    {"moveplayerto", PlainKind::MovePlayerTo},
    {"moveplayerby", PlainKind::MovePlayerBy},
    {"trace", PlainKind::Trace},
    {"setup", PlainKind::Setup},
    {"minimize", PlainKind::Minimize},
    {"restore", PlainKind::Restore},
    {"setdragnotification", PlainKind::SetDragNotification},
    {"setdragnotificationkey", PlainKind::SetDragNotificationKey},
    {"setwidthnotification", PlainKind::SetWidthNotification},
    {"setheightnotification", PlainKind::SetHeightNotification},
    {"setresizenotificationkey", PlainKind::SetResizeNotificationKey},
    {"setdocknotification", PlainKind::SetDockNotification},
    {"setdocknotificationkey", PlainKind::SetDockNotificationKey},
    {"setmovenotificationhorizontal", PlainKind::SetMoveNotificationHorizontal},
    {"setmovenotificationvertical", PlainKind::SetMoveNotificationVertical},
    {"setmovenotificationkey", PlainKind::SetMoveNotificationKey},
    {"setmenunotification", PlainKind::SetMenuNotification},
}};

constexpr std::array<std::string_view, 6> kMovementNames{
    "none", "random", "ontopofotherwindows", "bouncing", "followthemousecursor", "throwing"};

// The settings field holding a movement mode's parameter, or 0 for modes without one.
constexpr std::uint32_t MovementParameterOffset(std::int32_t mode) noexcept {
  switch (mode) {
    case 2: return kOffsetOnTopParameter;
    case 3: return kOffsetBouncingParameter;
    case 4: return kOffsetFollowMouseParameter;
    default: return 0;
  }
}

}  // namespace

CallPlan PlanCall(std::string_view command, std::string_view arguments, bool version6,
                  const std::optional<DdeNames>& ddeNames) {
  CallPlan plan;
  plan.commandText = FormCommandText(command);
  plan.workingText = std::string(arguments);
  if (plan.commandText == "exec") {
    plan.prefix = FindCommandPrefix(plan.workingText);
    if (plan.prefix.length == 0 && version6) {
      std::string decoded = DecodeEscapes(plan.workingText, 1);
      const CommandPrefix decodedPrefix = FindCommandPrefix(decoded);
      if (decodedPrefix.length != 0) {
        plan.workingText = std::move(decoded);
        plan.prefix = decodedPrefix;
      }
    }
  } else if (plan.commandText == "do") {
    plan.prefix = FindCommandPrefix(plan.workingText);
  }
  if (plan.prefix.length != 0) {
    plan.route = Route::Prefixed;
  } else if (IsDdeForm(plan.workingText, ddeNames)) {
    plan.route = Route::DdeConsumed;
  } else if (plan.commandText == "exec") {
    plan.route = Route::Launch;
  } else {
    plan.route = Route::Plain;
  }
  return plan;
}

PrefixedCommand ParsePrefixedCommand(std::string_view text) {
  const std::string lower = LowerAscii(text);
  const auto starts = [&lower](std::string_view keyword) { return lower.compare(0, keyword.size(), keyword) == 0; };
  if (lower == "setup") return {PrefixedKind::Setup, {}};
  if (lower == "minimize") return {PrefixedKind::Minimize, {}};
  if (starts("fullscreen")) return {PrefixedKind::FullScreen, std::string(text.substr(10))};
  if (lower == "nofullscreen") return {PrefixedKind::NoFullScreen, {}};
  if (starts("writereg:")) return {PrefixedKind::WriteReg, std::string(text.substr(9))};
  if (starts("readreg:")) return {PrefixedKind::ReadReg, std::string(text.substr(8))};
  if (starts("writevars:")) return {PrefixedKind::WriteVars, std::string(text.substr(10))};
  if (starts("readvars:")) return {PrefixedKind::ReadVars, std::string(text.substr(9))};
  if (starts("setcaption:")) return {PrefixedKind::SetCaption, lower.substr(11)};
  if (lower == "disablepredefinedmovement") return {PrefixedKind::DisablePredefinedMovement, {}};
  if (lower == "enablepredefinedmovement") return {PrefixedKind::EnablePredefinedMovement, {}};
  return {};
}

std::optional<PlainCommand> ResolvePlainCommand(std::string_view commandText, std::string_view callArguments) {
  for (const auto& row : kRowsBeforeMorpheus)
    if (commandText == row.name) return PlainCommand{row.kind, std::string(callArguments)};
  std::string current(commandText);
  std::string arguments(callArguments);
  if (commandText == "morpheus") {
    const std::size_t blank = callArguments.find(' ');
    if (blank == std::string_view::npos) {
      current.clear();
    } else {
      current = LowerAscii(callArguments.substr(0, blank));
      arguments = std::string(callArguments.substr(blank + 1));
    }
  }
  for (const auto& row : kRowsAfterMorpheus) {
    if (current != row.name) continue;
    // These two read the call's own argument text even behind "morpheus".
    const bool readsCallText = row.kind == PlainKind::FullScreen || row.kind == PlainKind::AllowScale;
    return PlainCommand{row.kind, readsCallText ? std::string(callArguments) : std::move(arguments)};
  }
  return std::nullopt;
}

std::optional<std::int32_t> MovementModeByName(std::string_view compactName) noexcept {
  for (std::size_t i = 0; i < kMovementNames.size(); ++i)
    if (compactName == kMovementNames[i]) return static_cast<std::int32_t>(i);
  return std::nullopt;
}

std::string_view MovementModeName(std::int32_t mode) noexcept {
  if (mode < 0 || mode >= static_cast<std::int32_t>(kMovementNames.size())) return {};
  return kMovementNames[static_cast<std::size_t>(mode)];
}

BalloonRequest ParseBalloon(std::string_view arguments) {
  BalloonRequest balloon;
  balloon.text = std::string(ArgumentField(arguments, 1).substr(0, 255));
  balloon.title = std::string(ArgumentField(arguments, 2).substr(0, 63));
  const std::string icon = LowerAscii(ArgumentField(arguments, 3));
  if (icon == "none")
    balloon.icon = 0;
  else if (icon == "warning")
    balloon.icon = 2;
  else if (icon == "error")
    balloon.icon = 3;
  else
    balloon.icon = 1;
  balloon.sound = LowerAscii(ArgumentField(arguments, 4)) != "false";
  return balloon;
}

void CommandDispatcher::Dispatch(std::string_view command, std::string_view arguments) {
  const std::optional<DdeNames> ddeNames = handlers_.KeyLockDdeNames();
  const CallPlan plan = PlanCall(command, arguments, handlers_.PlayerIsVersion6(), ddeNames);
  switch (plan.route) {
    case Route::Launch:
      handlers_.Launch(plan.workingText);
      return;
    case Route::Prefixed: {
      if (!plan.prefix.wait) handlers_.ReleaseSender();
      std::string text = plan.workingText.substr(plan.prefix.length);
      if (handlers_.OfferToPlugins(text)) return;
      RunPrefixed(ParsePrefixedCommand(text), plan.prefix.wait);
      // The command text is "exec" or "do": nothing in the plain table matches.
      return;
    }
    case Route::DdeConsumed:
      // Only "exec" starts anything; other commands go on to the plain table.
      if (plan.commandText == "exec") {
        if (const auto execute = DdeExecuteText(plan.workingText, ddeNames))
          handlers_.SendDdeExecute(*ddeNames, *execute);
      }
      [[fallthrough]];
    case Route::Plain:
      if (const auto plain = ResolvePlainCommand(plan.commandText, arguments)) RunPlain(*plain);
      return;
  }
}

std::int32_t CommandDispatcher::NumberOrVariable(std::string_view field) {
  return ReadNumberOrVariable(field, [this](std::string_view name) { return handlers_.GetVariable(name); });
}

void CommandDispatcher::RequestCustomMode(std::string_view text) {
  const std::int32_t width = NumberOrVariable(ArgumentField(text, 1));
  const std::int32_t height = NumberOrVariable(ArgumentField(text, 2));
  const std::int32_t bits = FieldCount(text) >= 3 ? NumberOrVariable(ArgumentField(AfterComma(text, 2), 1)) : 0;
  const render::DisplayMode current = handlers_.CustomDisplayMode();
  const bool differs =
      width != current.width || height != current.height || (bits != 0 && bits != current.depth);
  if (!differs || width == 0 || height == 0) return;
  settings_.SetInt32(kOffsetDisplayModeSelector, kDisplayModeCustom);
  if (handlers_.IsFullScreen()) handlers_.LeaveFullScreen();
  handlers_.SetCustomDisplayMode(render::DisplayMode{width, height, bits});
}

void CommandDispatcher::RunPrefixed(const PrefixedCommand& command, bool wait) {
  switch (command.kind) {
    case PrefixedKind::None:
    case PrefixedKind::WriteVars:
    case PrefixedKind::ReadVars:
      return;
    case PrefixedKind::Setup:
      handlers_.OpenSetupDialog();
      return;
    case PrefixedKind::Minimize:
      handlers_.PostEngineCommand(kEngineCommandMinimize);
      return;
    case PrefixedKind::FullScreen:
      if (!command.operand.empty() && command.operand.front() == ',')
        RequestCustomMode(std::string_view(command.operand).substr(1));
      if (!handlers_.IsFullScreen()) handlers_.EnterFullScreen();
      return;
    case PrefixedKind::NoFullScreen:
      handlers_.LeaveFullScreen();
      return;
    case PrefixedKind::WriteReg:
      // A wait form means the caller expects the value on disk when it continues.
      WriteRegistryValue(command.operand, !wait, registry_);
      return;
    case PrefixedKind::ReadReg: {
      const std::string answer = ReadRegistryValue(command.operand, registry_);
      if (!answer.empty()) memoryFiles_.Add(kReadRegFileName, answer);
      return;
    }
    case PrefixedKind::SetCaption:
      handlers_.SetCaption(command.operand);
      return;
    case PrefixedKind::DisablePredefinedMovement:
      state_.movementSuspended = true;
      return;
    case PrefixedKind::EnablePredefinedMovement:
      state_.movementSuspended = false;
      return;
  }
}

void CommandDispatcher::ForEachCaption(std::string_view arguments,
                                       void (CommandDispatcher::*action)(std::string_view)) {
  const std::size_t count = FieldCount(arguments);
  for (std::size_t i = 1; i <= count; ++i) {
    const std::string_view caption = TrimControl(ArgumentField(arguments, i));
    if (!caption.empty()) (this->*action)(caption);
  }
}

void CommandDispatcher::SetMovement(std::string_view arguments) {
  const auto mode = MovementModeByName(CompactWord(ArgumentField(arguments, 1)));
  if (!mode) return;
  settings_.SetInt32(kOffsetMovementMode, *mode);
  const std::uint32_t parameterOffset = MovementParameterOffset(*mode);
  if (parameterOffset == 0) return;
  const std::int32_t parameter = ReadInteger(ArgumentField(arguments, 2)).value_or(5);
  settings_.SetInt32(parameterOffset, parameter);
  if (parameterOffset == kOffsetBouncingParameter) handlers_.SetBounceSteps(parameter);
}

void CommandDispatcher::GetMovement(std::string_view arguments) {
  const std::int32_t mode = settings_.Int32(kOffsetMovementMode);
  const std::string_view name = MovementModeName(mode);
  if (name.empty()) return;
  const std::uint32_t parameterOffset = MovementParameterOffset(mode);
  const std::int32_t parameter = parameterOffset == 0 ? 0 : settings_.Int32(parameterOffset);
  if (!handlers_.SetVariable(ArgumentField(arguments, 1), name)) return;
  (void)handlers_.SetVariable(ArgumentField(arguments, 2), std::to_string(parameter));
}

void CommandDispatcher::RunPlain(const PlainCommand& command) {
  const std::string_view arguments = command.arguments;
  switch (command.kind) {
    case PlainKind::SetMovement: SetMovement(arguments); return;
    case PlainKind::GetMovement: GetMovement(arguments); return;
    case PlainKind::AddMenuItems: ForEachCaption(arguments, &CommandDispatcher::AddCaption); return;
    case PlainKind::DelMenuItems: ForEachCaption(arguments, &CommandDispatcher::DeleteCaption); return;
    case PlainKind::CheckMenuItems: ForEachCaption(arguments, &CommandDispatcher::CheckCaption); return;
    case PlainKind::UncheckMenuItems: ForEachCaption(arguments, &CommandDispatcher::UncheckCaption); return;
    case PlainKind::RenMenuItem:
      customItems_.Rename(TrimControl(ArgumentField(arguments, 1)), TrimControl(ArgumentField(arguments, 2)));
      return;
    case PlainKind::WindowClickToMove: handlers_.WindowClickToMove(arguments); return;
    case PlainKind::WindowSetRect: handlers_.WindowSetRect(arguments); return;
    case PlainKind::WindowSetSize: handlers_.WindowSetSize(arguments); return;
    case PlainKind::WindowSetPosition: handlers_.WindowSetPosition(arguments); return;
    case PlainKind::WindowHide: handlers_.WindowHide(arguments); return;
    case PlainKind::WindowShow: handlers_.WindowShow(arguments); return;
    case PlainKind::WindowStayOnTop: handlers_.WindowStayOnTop(arguments); return;
    case PlainKind::SetPlayerBehavior: handlers_.SetPlayerBehavior(arguments); return;
    case PlainKind::WindowAlign: handlers_.WindowAlign(arguments); return;
    case PlainKind::WindowGetRect: handlers_.WindowGetRect(arguments); return;
    case PlainKind::WindowGetPosition: handlers_.WindowGetPosition(arguments); return;
    case PlainKind::GetCursorPosition: handlers_.GetCursorPosition(arguments); return;
    case PlainKind::GetMouseButtons: handlers_.GetMouseButtons(arguments); return;
    case PlainKind::WindowGetSize: handlers_.WindowGetSize(arguments); return;
    case PlainKind::SetBoundsFunction: handlers_.SetBoundsFunction(arguments); return;
    case PlainKind::FullScreen: {
      const std::string text = LowerAscii(TrimControl(arguments));
      if (text == "false") {
        handlers_.LeaveFullScreen();
      } else if (text == "true") {
        if (settings_.Byte(kOffsetFullScreenForced) == 0) handlers_.EnterFullScreen();
      } else {
        if (!text.empty()) RequestCustomMode(text);
        if (!handlers_.IsFullScreen()) handlers_.EnterFullScreen();
      }
      return;
    }
    case PlainKind::AllowScale: {
      const std::string text = LowerAscii(TrimControl(arguments));
      if (text == "false") handlers_.SetScale("noScale");
      if (text == "true") handlers_.SetScale("showAll");
      return;
    }
    case PlainKind::ToggleFullScreen:
      if (handlers_.IsFullScreen())
        handlers_.LeaveFullScreen();
      else if (settings_.Byte(kOffsetFullScreenForced) == 0)
        handlers_.EnterFullScreen();
      return;
    case PlainKind::Quit: handlers_.CloseMainWindow(); return;
    case PlainKind::Joystick1Disabled: state_.joystickDisabled[0] = true; return;
    case PlainKind::Joystick2Disabled: state_.joystickDisabled[1] = true; return;
    case PlainKind::Joystick1Enabled: state_.joystickDisabled[0] = false; return;
    case PlainKind::Joystick2Enabled: state_.joystickDisabled[1] = false; return;
    case PlainKind::Balloon: handlers_.ShowBalloon(ParseBalloon(arguments)); return;
    case PlainKind::GetDesktopRectangle: handlers_.GetDesktopRectangle(arguments); return;
    case PlainKind::GetWorkArea: handlers_.GetWorkArea(arguments); return;
    case PlainKind::GetPlayerRectangle: handlers_.GetPlayerRectangle(arguments); return;
    case PlainKind::GetNrWindows: handlers_.GetNrWindows(arguments); return;
    case PlainKind::GetWindowRectangle: handlers_.GetWindowRectangle(arguments); return;
    case PlainKind::MovePlayerTo: handlers_.MovePlayerTo(arguments); return;
    case PlainKind::MovePlayerBy: handlers_.MovePlayerBy(arguments); return;
    case PlainKind::Trace: return;
    case PlainKind::Setup: handlers_.OpenSetupDialog(); return;
    case PlainKind::Minimize: handlers_.PostEngineCommand(kEngineCommandMinimize); return;
    case PlainKind::Restore: handlers_.RestoreApplication(); return;
    case PlainKind::SetDragNotification: state_.dragVariable = std::string(arguments); return;
    case PlainKind::SetDragNotificationKey: state_.dragKey = ReadKeyField(arguments, state_.dragKey); return;
    case PlainKind::SetWidthNotification: state_.widthVariable = std::string(arguments); return;
    case PlainKind::SetHeightNotification: state_.heightVariable = std::string(arguments); return;
    case PlainKind::SetResizeNotificationKey: state_.resizeKey = ReadKeyField(arguments, state_.resizeKey); return;
    case PlainKind::SetDockNotification: state_.dockVariable = std::string(arguments); return;
    case PlainKind::SetDockNotificationKey: state_.dockKey = ReadKeyField(arguments, state_.dockKey); return;
    case PlainKind::SetMoveNotificationHorizontal: state_.moveXVariable = std::string(arguments); return;
    case PlainKind::SetMoveNotificationVertical: state_.moveYVariable = std::string(arguments); return;
    case PlainKind::SetMoveNotificationKey: state_.moveKey = ReadKeyField(arguments, state_.moveKey); return;
    case PlainKind::SetMenuNotification:
      state_.menuKey = NumberOrVariable(ArgumentField(arguments, 1));
      state_.menuVariable = std::string(ArgumentField(arguments, 2));
      return;
  }
}

}  // namespace vorlane::commands
