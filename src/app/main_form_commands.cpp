// The main window's steps that belong to the movie commands, and the main
// window's side of the command handlers. Operations of subsystems that are
// not wired here yet keep the handlers' defaults (they do nothing).

#include "app/main_form.h"
#include "desktop/alias_folders.h"
#include "commands/movie_commands.h"
#include "commands/window_system.h"
#include "core/commands/memory_files.h"
#include "core/window/window_commands.h"
#include "core/prefs/preferences.h"
#include "player/movie_loading.h"

namespace vorlane::app {
namespace {

class FormCommandHandlers final : public commands::EngineCommandHandlers {
 public:
  explicit FormCommandHandlers(TfrmMain& form)
      : EngineCommandHandlers([&form] { return form.Handle(); }),
        form_(form),
        windowSystem_(
            form, [&form] { return form.monitorRect; }, [&form] { form.Shaped().RecreateFrameImage(); }),
        window_(windowSystem_, *this, form.settings, prefs::Current()) {
    isVersion6 = [] { return player::playerVersion6(); };
  }

  // Window and query commands (core/window/window_commands.h).
  void WindowClickToMove(std::string_view arguments) override { window_.ClickToMove(arguments); }
  void WindowSetRect(std::string_view arguments) override { window_.SetRect(arguments); }
  void WindowSetSize(std::string_view arguments) override { window_.SetSize(arguments); }
  void WindowSetPosition(std::string_view arguments) override { window_.SetPosition(arguments); }
  void WindowHide(std::string_view) override { window_.Hide(); }
  void WindowShow(std::string_view) override { window_.Show(); }
  void WindowStayOnTop(std::string_view arguments) override { window_.StayOnTop(arguments); }
  void SetPlayerBehavior(std::string_view arguments) override { window_.SetPlayerBehavior(arguments); }
  void WindowAlign(std::string_view arguments) override { window_.Align(arguments); }
  void WindowGetRect(std::string_view arguments) override { window_.GetRect(arguments); }
  void WindowGetPosition(std::string_view arguments) override { window_.GetPosition(arguments); }
  void GetCursorPosition(std::string_view arguments) override { window_.GetCursorPosition(arguments); }
  void GetMouseButtons(std::string_view arguments) override { window_.GetMouseButtons(arguments); }
  void WindowGetSize(std::string_view arguments) override { window_.GetSize(arguments); }
  void GetDesktopRectangle(std::string_view arguments) override { window_.GetDesktopRectangle(arguments); }
  void GetWorkArea(std::string_view arguments) override { window_.GetWorkArea(arguments); }
  void GetPlayerRectangle(std::string_view arguments) override { window_.GetPlayerRectangle(arguments); }
  void GetNrWindows(std::string_view arguments) override { window_.GetNrWindows(arguments); }
  void GetWindowRectangle(std::string_view arguments) override { window_.GetWindowRectangle(arguments); }
  void FreeWindowList() { window_.FreeWindowList(); }

  // The lock library's DDE names, while its shared block exists (window/key_lock.h).
  std::optional<commands::DdeNames> KeyLockDdeNames() override { return form_.KeyLockDdeNames(); }

  // Movement.
  void SetBounceSteps(std::int32_t speed) override { form_.Movement().SetBounceSteps(speed); }

  // Full-screen, the scripted moves and the bounds function (app/shaped_form_link.h).
  bool IsFullScreen() override { return form_.Shaped().IsFullScreen(); }
  void EnterFullScreen() override { form_.Shaped().EnterFullScreen(); }
  void LeaveFullScreen() override { form_.Shaped().LeaveFullScreen(); }
  render::DisplayMode CustomDisplayMode() override { return form_.Shaped().CustomDisplayMode(); }
  void SetCustomDisplayMode(const render::DisplayMode& mode) override { form_.Shaped().SetCustomDisplayMode(mode); }
  void SetBoundsFunction(std::string_view arguments) override { form_.Shaped().SetBoundsFunction(arguments); }
  void MovePlayerTo(std::string_view arguments) override { form_.Shaped().MovePlayerTo(arguments, Variables()); }
  void MovePlayerBy(std::string_view arguments) override { form_.Shaped().MovePlayerBy(arguments, Variables()); }
  // The Setup dialog (main_form_prefs.cpp).
  void OpenSetupDialog() override { form_.OpenSetupDialog(); }
  // Plug-ins (main_form_extensions.cpp).
  bool OfferToPlugins(std::string& workingText) override { return form_.OfferCommandToPlugins(workingText); }
  void ShowBalloon(const commands::BalloonRequest& balloon) override { form_.ShowBalloon(balloon); }

 private:
  commands::VariableReader Variables() {
    return [this](std::string_view name) { return GetVariable(name); };
  }

  TfrmMain& form_;
  commands::Win32WindowSystem windowSystem_;
  window::WindowCommands window_;
};

}  // namespace

struct TfrmMain::CommandsPart {
  explicit CommandsPart(TfrmMain& form) : handlers(form), commands(handlers, form.settings) {}
  FormCommandHandlers handlers;
  commands::MovieCommands commands;
};

void TfrmMain::CommandsPartDeleter::operator()(CommandsPart* part) const noexcept {
  std::default_delete<CommandsPart>()(part);
}

// Made at first use, so the command state exists before the player does.
commands::MovieCommands& TfrmMain::MovieCommands() {
  if (!commandsPart) commandsPart.reset(std::make_unique<CommandsPart>(*this).release());
  return commandsPart->commands;
}

void TfrmMain::ReadBrowserCommand() {}

void TfrmMain::CreateWindowList() {}

// Step 24: from here on the movie's commands reach the dispatcher. The
// working folder exists by now, so the "vtemp" alias can name it.
void TfrmMain::ConnectCommandEvent() {
  desktop::SetProcessWorkingFolder([this] { return workingFolder.folder.path; });
  commands::MovieCommands& movieCommands = MovieCommands();
  if (!flashPlayer) return;
  commandsPart->handlers.SetPlayer(flashPlayer.get());
  commands::ConnectFSCommand(*flashPlayer, movieCommands);
}

void TfrmMain::RegisterEngineVarsFile() { commands::AddEngineVarsFile(commands::ProcessMemoryFiles()); }

void TfrmMain::FreeWindowList() {
  if (commandsPart) commandsPart->handlers.FreeWindowList();
}

bool TfrmMain::SetMovieVariable(std::string_view name, std::string_view value) {
  (void)MovieCommands();
  return commandsPart->handlers.SetVariable(name, value);
}

}  // namespace vorlane::app
