// The main window's steps that belong to the desktop integration: single
// instance, start-up entry, sound, tray icon, shortcut, keyboard and joystick.

#include "app/main_form.h"

namespace vorlane::app {

bool TfrmMain::AnotherInstanceRunning() { return false; }

void TfrmMain::CreateSingleInstanceMutex() {}

void TfrmMain::CloseSingleInstanceMutex() {}

void TfrmMain::ApplyStartupEntry() {}

void TfrmMain::SetSoundOffFromPreferences() {}

void TfrmMain::StartBackgroundAudio() {}

void TfrmMain::UpdateDesktopShortcut() {}

void TfrmMain::SetJoystickKeys() {}

void TfrmMain::RemoveKeyboardHooks() {}

void TfrmMain::StopBackgroundAudio() {}

void TfrmMain::ApplyWindowsStartupPreference() {}

void TfrmMain::ApplyAudioMutePreference() {}

}  // namespace vorlane::app
