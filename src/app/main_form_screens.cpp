// The main window's steps that belong to the splash and credits screens and
// the password prompt.

#include "app/main_form.h"

namespace vorlane::app {

bool TfrmMain::PasswordCheck() { return true; }

void TfrmMain::ShowSplashScreen() {}

void TfrmMain::ShowCreditsScreen() {}

}  // namespace vorlane::app
