#include "app/program_entry.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "app/main_form.h"
#include "app/uninstaller.h"
#include "core/settings/offsets.h"
#include "framework/application.h"
#include "framework/text.h"
#include "screens/screen_window_class.h"
#include "win_shared/handles.h"

namespace vorlane::app {

std::vector<std::string> ProgramArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!words) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(framework::AnsiFromWide(words[i]));
  ::LocalFree(words);
  return arguments;
}

int RunProgram(const std::vector<std::string>& arguments) {
  StartupOptions options;
  options.arguments = arguments;
  options.commandLine = startup::ParseCommandLine(arguments);
  // The payload is read while COM and the first windows are set up: the
  // creation parameters wait for it (step 3).
  if (options.commandLine.mode != startup::RunMode::Uninstaller) {
    options.startedPasses = std::make_unique<payload::ItemPasses>();
    options.startedPasses->StartSettingsPass();
  }
  // 1. The screen window class, before anything else is decided.
  screens::RegisterScreenWindowClass(::GetModuleHandleA(nullptr));
  // 2.
  if (options.commandLine.mode == startup::RunMode::Uninstaller) {
    RunUninstaller(arguments);
    return 0;
  }

  // 3. The application and the main window (creation parameters, then start-up).
  framework::OleInitializer ole;
  framework::Application& application = framework::Application::Instance();
  try {
    application.Initialize();
    auto frmMain = std::make_unique<TfrmMain>(std::move(options));
    application.SetMainForm(frmMain.get());

    // 4.
    if (!frmMain->abandonFlag) {
      // 5. Start hidden in the tray.
      if (frmMain->settings.Int32(settings::kStartHiddenInTray) == 1 && frmMain->SystemTrayIconPreference()) {
        application.ShowMainForm = false;
        application.Minimize();
        frmMain->RunShowStep();
      }
      // 6.
      application.Run();
    }
    // The main window is then closed and destroyed.
    frmMain.reset();
  } catch (const std::exception& error) {
    // The main window could not even be made: say why, and still end with 0.
    application.ShowException(error.what());
  }
  return 0;
}

}  // namespace vorlane::app
