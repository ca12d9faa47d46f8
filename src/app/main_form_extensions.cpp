// The main window's steps that belong to the plug-ins and satellite tools.

#include "app/main_form.h"
#include "extensions/satellites.h"

namespace vorlane::app {

void TfrmMain::PrepareSatelliteTools() {
  if (!workingFolder.folder.path.empty()) extensions::PrepareSatelliteTools(itemPasses.Lists(), workingFolder.folder.path);
}

void TfrmMain::ReadPluginTable() {}

void TfrmMain::LoadPlugins() {}

void TfrmMain::RunProgram(const std::string&) {}

void TfrmMain::CallPluginsBeforeShow() {}

void TfrmMain::UnloadPlugins() {}

}  // namespace vorlane::app
