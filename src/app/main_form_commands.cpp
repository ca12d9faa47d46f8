// The main window's steps that belong to the movie commands.

#include "app/main_form.h"

namespace vorlane::app {

void TfrmMain::ReadBrowserCommand() {}

void TfrmMain::CreateWindowList() {}

void TfrmMain::ConnectCommandEvent() {}

void TfrmMain::RegisterEngineVarsFile() {}

void TfrmMain::FreeWindowList() {}

}  // namespace vorlane::app
