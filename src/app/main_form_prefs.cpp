// The main window's steps that belong to the user preferences: loading and
// saving them in the program's registry key, the four menu toggles, the
// Setup dialog and setup-only mode.

#include <limits>
#include <memory>

#include "app/main_form.h"
#include "core/prefs/preferences.h"
#include "desktop/sound_control.h"
#include "framework/application.h"
#include "framework/text.h"
#include "prefs/registry_preference_store.h"
#include "prefs/setup_form.h"
#include "window/z_order.h"

namespace vorlane::app {

namespace {
prefs::RegistryPreferenceStore OpenPreferenceStore() {
  return prefs::RegistryPreferenceStore(prefs::PreferencesKeyPath(framework::ExecutablePath()));
}
}  // namespace

void TfrmMain::SetupFormDeleter::operator()(prefs::TSetupFrm* form) const noexcept {
  std::default_delete<prefs::TSetupFrm>()(form);
}

void TfrmMain::LoadPreferences() { LoadSettingsFromRegistry(); }

// A key that cannot be opened leaves the defaults and the policies; nothing
// is reported, since the user changed nothing.
void TfrmMain::LoadSettingsFromRegistry() {
  prefs::RegistryPreferenceStore store = OpenPreferenceStore();
  prefs::Load(prefs::Current(), settings, store.Opened() ? &store : nullptr);
}

void TfrmMain::SaveSettingsToRegistry(const std::array<bool, 9>& choices) {
  prefs::RegistryPreferenceStore store = OpenPreferenceStore();
  const auto table = prefs::PreferenceTable();
  for (std::size_t i = 0; i < table.size(); ++i) store.Write(table[i].name, choices[i] ? 1 : 0);
}

void TfrmMain::SaveSettingsToRegistry2() {
  prefs::RegistryPreferenceStore store = OpenPreferenceStore();
  for (std::string_view name : prefs::kToggledPreferences)
    if (const std::int32_t* value = prefs::Current().Find(name)) store.Write(name, *value);
}

bool TfrmMain::AlwaysOnTopPreference() { return prefs::Current().AlwaysOnTop == 1; }

bool TfrmMain::SystemTrayIconPreference() { return prefs::Current().SystemTray_Icon == 1; }

// A toggle saves and loads again, so a forced preference returns to its
// forced value at once.
void TfrmMain::TogglePreference(std::int32_t& value) {
  // 1 - value, kept inside 32 bits for whatever a stored value was.
  const std::int64_t toggled = 1 - static_cast<std::int64_t>(value);
  value = toggled > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                             : static_cast<std::int32_t>(toggled);
  SaveSettingsToRegistry2();
  LoadSettingsFromRegistry();
}

void TfrmMain::SetTopmostFromPreference() {
  window::PlaceInZOrder(Handle(), AlwaysOnTopPreference() ? HWND_TOPMOST : HWND_NOTOPMOST, 0);
}

void TfrmMain::ToggleAlwaysOnTop() {
  TogglePreference(prefs::Current().AlwaysOnTop);
  SetTopmostFromPreference();
}

void TfrmMain::ToggleSound() {
  TogglePreference(prefs::Current().Mute);
  desktop::soundOff() = prefs::Current().Mute == 1;
}

void TfrmMain::ToggleWindowsStartup() {
  TogglePreference(prefs::Current().WindowsStartup);
  ApplyWindowsStartupPreference();
}

void TfrmMain::ToggleMidi() {
  TogglePreference(prefs::Current().AudioMute);
  ApplyAudioMutePreference();
}

// Setup-only mode: the dialog opens a third of a second after the show step.
void TfrmMain::EnableSetupDelayTimer() {
  Timer1.OnTimer = [this](framework::Timer&) { Timer1Timer(); };
  Timer1.SetInterval(333);
  Timer1.SetEnabled(true);
}

void TfrmMain::Timer1Timer() {
  Timer1.SetEnabled(false);
  OpenSetupDialog();
}

void TfrmMain::OpenSetupDialog() {
  DiscardSetupDialog();
  setupForm_.reset(std::make_unique<prefs::TSetupFrm>(Handle(), settings, prefs::Current()).release());
  setupForm_->OnApply = [this](const prefs::SetupChoices& choices) { ApplySetupChanges(choices); };
  setupForm_->OnClosed = [this] {
    if (setupOnly) Close();
  };
  setupForm_->Show();
}

bool TfrmMain::SetupDialogVisible() { return setupForm_ && setupForm_->Visible(); }

void TfrmMain::DiscardSetupDialog() { setupForm_.reset(); }

void TfrmMain::ApplySetupChanges(const std::array<bool, 9>& choices) {
  SaveSettingsToRegistry(choices);
  LoadSettingsFromRegistry();
  const prefs::Preferences& current = prefs::Current();
  ApplyWindowsStartupPreference();
  std::atomic<bool>& soundOff = desktop::soundOff();
  if (current.Mute == 1 && !soundOff) soundOff = true;
  if (current.Mute == 0 && soundOff) soundOff = false;
  ApplyAudioMutePreference();
  if (setupOnly) return;
  if (current.SystemTray_Icon == 1) {
    MoveToTrayIfWanted();
  } else {
    RemoveTrayIcon();
    ::ShowWindow(framework::Application::Instance().Handle(), SW_SHOW);
    EngineCommand(140);
  }
  SetTopmostFromPreference();
}

}  // namespace vorlane::app
