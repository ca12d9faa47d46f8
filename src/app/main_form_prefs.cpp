// The main window's steps that belong to the user preferences.

#include "app/main_form.h"

namespace vorlane::app {

void TfrmMain::LoadPreferences() {}

bool TfrmMain::AlwaysOnTopPreference() { return false; }

bool TfrmMain::SystemTrayIconPreference() { return false; }

void TfrmMain::EnableSetupDelayTimer() {}

}  // namespace vorlane::app
