#pragma once
// The movie commands on Windows: the player's FSCommand event goes to the
// portable dispatcher, and the operations that are the command subsystem's
// own (releasing the sender, launching and DDE, the caption, quitting, restoring,
// posting engine commands, player variables and scale) are carried out here.
// The main window derives from EngineCommandHandlers and overrides the
// operations of the other subsystems as they are wired in.

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "commands/registry_access.h"
#include "core/commands/dispatcher.h"

namespace vorlane::player {
class FlashPlayerControl;
}
namespace vorlane::settings {
class SettingsRecord;
}

namespace vorlane::commands {

class EngineCommandHandlers : public CommandHandlers {
 public:
  // mainWindow answers the main window's current handle (it may be recreated).
  explicit EngineCommandHandlers(std::function<HWND()> mainWindow) : mainWindow_(std::move(mainWindow)) {}

  // Not owned; null until the player exists (variables then fail, scale is dropped).
  void SetPlayer(player::FlashPlayerControl* player) noexcept { player_ = player; }
  // The process-wide player-version-6 flag, once the player was judged.
  std::function<bool()> isVersion6;

  std::optional<std::string> GetVariable(std::string_view name) override;
  bool SetVariable(std::string_view name, std::string_view value) override;
  void SetScale(std::string_view scale) override;
  bool PlayerIsVersion6() override { return isVersion6 && isVersion6(); }
  void ReleaseSender() override;
  void Launch(std::string_view commandLine) override;
  void SendDdeExecute(const DdeNames& names, std::string_view command) override;
  void SetCaption(std::string_view caption) override;
  // Through the normal shut-down path, once the player's event has returned.
  void CloseMainWindow() override;
  void RestoreApplication() override;
  void PostEngineCommand(std::int32_t code) override;

 protected:
  [[nodiscard]] HWND MainWindow() const { return mainWindow_ ? mainWindow_() : nullptr; }

 private:
  std::function<HWND()> mainWindow_;
  player::FlashPlayerControl* player_ = nullptr;
};

// The command state, the custom item list and the dispatcher of one main window.
class MovieCommands {
 public:
  // None owned. memoryFiles is the process's table unless a test gives its own.
  MovieCommands(CommandHandlers& handlers, settings::SettingsRecord& settings,
                MemoryFileTable& memoryFiles = ProcessMemoryFiles());

  // The player's FSCommand event. Never throws: movie commands fail silently.
  void OnFSCommand(const std::wstring& command, const std::wstring& arguments) noexcept;
  // The same with texts already in their single-byte form.
  void Dispatch(std::string_view command, std::string_view arguments) noexcept;

  [[nodiscard]] CommandState& State() noexcept { return state_; }
  // The runtime custom item list of the main context menu.
  [[nodiscard]] CustomItemList& cklbCustomMenuItems() noexcept { return cklbCustomMenuItems_; }

 private:
  CommandState state_;
  CustomItemList cklbCustomMenuItems_;
  WinRegistryAccess registry_;
  CommandDispatcher dispatcher_;
};

// Attaches the commands to the control's FSCommand event (the player's
// set-up step); the control keeps calling until it is destroyed.
void ConnectFSCommand(player::FlashPlayerControl& control, MovieCommands& commands);

}  // namespace vorlane::commands
