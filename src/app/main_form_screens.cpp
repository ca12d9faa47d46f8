// The main window's steps that belong to the splash and credits screens and
// the password prompt.

#include "app/main_form.h"
#include "core/screens/screen_rules.h"
#include "core/settings/offsets.h"
#include "framework/application.h"
#include "screens/password_dialog.h"
#include "screens/splash_screens.h"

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

namespace {

screens::ScreenRequest ScreenRequestFor(screens::ScreenKind kind, const settings::SettingsRecord& settings) {
  screens::ScreenRequest request;
  request.kind = kind;
  const bool splash = kind == screens::ScreenKind::Splash;
  request.settingText = settings.Text(splash ? offsets::kSplashSetting : offsets::kCreditsSetting);
  request.durationSeconds = settings.Int32(splash ? offsets::kSplashDuration : offsets::kCreditsDuration);
  request.processMessages = [] { framework::Application::Instance().ProcessMessages(); };
  request.terminated = [] { return framework::Application::Instance().Terminated(); };
  return request;
}

}  // namespace

void TfrmMain::ShowScreen(screens::ScreenKind kind) {
  screens::ScreenRequest request = ScreenRequestFor(kind, settings);
  std::string folder = workingFolder.folder.path;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  request.workingFolder = folder;
  request.mainWindow = Handle();
  request.runProgram = [this](HWND window, std::string_view text) { RunProgram(window, text); };
  screens::ShowScreen(request);
}

void TfrmMain::ShowSplashScreen() { ShowScreen(screens::ScreenKind::Splash); }

void TfrmMain::ShowCreditsScreen() { ShowScreen(screens::ScreenKind::Credits); }

}  // namespace vorlane::app
