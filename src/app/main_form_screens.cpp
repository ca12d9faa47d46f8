// The main window's steps that belong to the splash and credits screens and
// the password prompt.

#include "app/main_form.h"
#include "core/screens/screen_rules.h"
#include "core/settings/offsets.h"
#include "screens/password_dialog.h"

namespace vorlane::app {

namespace offsets = vorlane::settings;

bool TfrmMain::PasswordCheck() {
  const bool required = settings.Int32(offsets::kPasswordRequired) == 1;
  const auto storedNumber = static_cast<std::uint32_t>(settings.Int32(offsets::kPasswordNumber));
  const std::string caption = settings.Text(offsets::kPasswordCaption);
  const std::string prompt = settings.Text(offsets::kPasswordPrompt);
  const std::string wrongText = settings.Text(offsets::kWrongPasswordMessage);
  screens::PasswordCheckSteps steps;
  steps.ask = [&] { return screens::AskForPassword(Handle(), caption, prompt); };
  steps.wrongPassword = [&] {
    ::Sleep(333);
    ::MessageBoxA(Handle(), wrongText.c_str(), "Error", MB_OK);
  };
  return screens::CheckPassword(required, storedNumber, steps);
}

void TfrmMain::ShowSplashScreen() {}

void TfrmMain::ShowCreditsScreen() {}

}  // namespace vorlane::app
