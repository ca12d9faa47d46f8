// The main window's steps that belong to the user preferences.

#include "app/main_form.h"
#include "core/prefs/preferences.h"

namespace vorlane::app {

// The defaults of the settings record and its policies; the stored values
// join them once the registry store exists.
void TfrmMain::LoadPreferences() { prefs::Load(prefs::Current(), settings, nullptr); }

bool TfrmMain::AlwaysOnTopPreference() { return prefs::Current().AlwaysOnTop == 1; }

bool TfrmMain::SystemTrayIconPreference() { return prefs::Current().SystemTray_Icon == 1; }

void TfrmMain::EnableSetupDelayTimer() {}

void TfrmMain::ToggleAlwaysOnTop() {}

void TfrmMain::ToggleSound() {}

void TfrmMain::ToggleWindowsStartup() {}

void TfrmMain::ToggleMidi() {}

void TfrmMain::OpenSetupDialog() {}

bool TfrmMain::SetupDialogVisible() { return false; }

void TfrmMain::DiscardSetupDialog() {}

}  // namespace vorlane::app
