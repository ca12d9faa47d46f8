// The main window's steps that belong to the plug-ins, the program runner
// and the satellite tools.

#include "app/main_form.h"
#include "commands/movie_commands.h"
#include "core/commands/memory_files.h"
#include "core/settings/offsets.h"
#include "extensions/satellites.h"
#include "framework/application.h"
#include "framework/message_box.h"

namespace vorlane::app {

namespace offsets = vorlane::settings;
using framework::Application;

namespace {

// The working folder as plug-in and program paths are built on it.
std::string FolderWithBackslash(const std::string& folder) {
  if (folder.empty() || folder.back() == '\\') return folder;
  return folder + "\\";
}

}  // namespace

void TfrmMain::PrepareSatelliteTools() {
  if (!workingFolder.folder.path.empty()) extensions::PrepareSatelliteTools(itemPasses.Lists(), workingFolder.folder.path);
}

void TfrmMain::ReadPluginTable() {
  extensions::EngineCallbackSources sources;
  sources.applicationWindow = [] { return Application::Instance().Handle(); };
  sources.mainWindow = [this] { return Handle(); };
  sources.fullScreen = [this] { return FullScreen(); };
  sources.playerInterface = [this]() -> void* { return flashPlayer ? flashPlayer->ControlInterface() : nullptr; };
  sources.memoryFiles = &commands::ProcessMemoryFiles();
  plugins_ = std::make_unique<extensions::PluginHost>(
      std::move(sources), [](const std::string& text) { framework::ShowMessage(text); },
      [](const std::string& text) { Application::Instance().ShowException(text); });
  plugins_->ReadTable(settings.FieldBytes(offsets::kPluginList));
}

void TfrmMain::LoadPlugins() {
  if (plugins_) plugins_->Load(FolderWithBackslash(workingFolder.folder.path));
}

void TfrmMain::RunProgram(const std::string& command) { RunProgram(Handle(), command); }

void TfrmMain::RunProgram(HWND window, std::string_view programText) {
  MovieCommands().cklbCustomMenuItems().Clear();
  extensions::RunProgram(window, programText, FolderWithBackslash(workingFolder.folder.path));
}

bool TfrmMain::OfferCommandToPlugins(std::string& workingText) {
  return plugins_ && plugins_->OfferCommand(workingText);
}

void TfrmMain::CallPluginsBeforeShow() {
  if (plugins_) plugins_->CallEach("BeforeShow");
}

void TfrmMain::CallPluginsAfterShow() {
  if (plugins_) plugins_->CallEach("AfterShow");
}

void TfrmMain::UnloadPlugins() {
  if (plugins_) plugins_->Unload();
}

}  // namespace vorlane::app
