#include "commands/movie_commands.h"

#include "commands/dde_client.h"
#include "commands/program_launcher.h"
#include "core/settings/settings_record.h"
#include "framework/application.h"
#include "framework/text.h"
#include "player/flash_player_control.h"

namespace vorlane::commands {

std::optional<std::string> EngineCommandHandlers::GetVariable(std::string_view name) {
  if (!player_) return std::nullopt;
  auto value = player_->GetVariable(framework::WideFromAnsi(name));
  if (!value) return std::nullopt;
  return framework::AnsiFromWide(*value);
}

bool EngineCommandHandlers::SetVariable(std::string_view name, std::string_view value) {
  return player_ && player_->SetVariable(framework::WideFromAnsi(name), framework::WideFromAnsi(value));
}

void EngineCommandHandlers::SetScale(std::string_view scale) {
  if (player_) player_->SetScale(framework::WideFromAnsi(scale));
}

void EngineCommandHandlers::ReleaseSender() { ::ReplyMessage(1); }

void EngineCommandHandlers::Launch(std::string_view commandLine) { (void)LaunchProgram(commandLine); }

void EngineCommandHandlers::SendDdeExecute(const DdeNames& names, std::string_view command) {
  (void)commands::SendDdeExecute(names, command);
}

void EngineCommandHandlers::SetCaption(std::string_view caption) {
  const std::string text(caption);
  if (HWND window = MainWindow()) ::SetWindowTextA(window, text.c_str());
  framework::Application::Instance().SetTitle(text);
}

void EngineCommandHandlers::CloseMainWindow() {
  if (HWND window = MainWindow()) ::PostMessageA(window, WM_CLOSE, 0, 0);
}

void EngineCommandHandlers::RestoreApplication() { framework::Application::Instance().Restore(); }

void EngineCommandHandlers::PostEngineCommand(std::int32_t code) {
  if (HWND window = MainWindow()) ::PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(code), 0);
}

MovieCommands::MovieCommands(CommandHandlers& handlers, settings::SettingsRecord& settings,
                             MemoryFileTable& memoryFiles)
    : dispatcher_(handlers, state_, settings, cklbCustomMenuItems_, memoryFiles, registry_) {}

void MovieCommands::OnFSCommand(const std::wstring& command, const std::wstring& arguments) noexcept {
  try {
    const std::string ansiCommand = framework::AnsiFromWide(command);
    const std::string ansiArguments = framework::AnsiFromWide(arguments);
    dispatcher_.Dispatch(ansiCommand, ansiArguments);
  } catch (...) {
    // The event comes from the player's COM call: nothing may escape into it.
  }
}

void MovieCommands::Dispatch(std::string_view command, std::string_view arguments) noexcept {
  try {
    dispatcher_.Dispatch(command, arguments);
  } catch (...) {
  }
}

void ConnectFSCommand(player::FlashPlayerControl& control, MovieCommands& commands) {
  control.OnFSCommand = [&commands](const std::wstring& command, const std::wstring& arguments) {
    commands.OnFSCommand(command, arguments);
  };
}

}  // namespace vorlane::commands
