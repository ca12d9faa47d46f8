// The main window's steps that belong to the window behaviour: styles and
// input, shaped rendering, docking, full-screen and the system-key lock.

#include "app/main_form.h"

namespace vorlane::app {

void TfrmMain::CopyBounceSteps() {}

void TfrmMain::LookUpLayeredFunctions() {}

void TfrmMain::PatchPlayerGdiImports() {}

void TfrmMain::DecideBackgroundColour() {}

void TfrmMain::ReplaceWindowProcedures() {
  mainWindow = std::make_unique<window::MainWindow>(*this, settings, *this);
  framework::Window* control = nullptr;
  if (flashPlayer && flashPlayer->OwnWindowHandle()) control = &flashPlayer->OwnWindow();
  if (flashPlayer) windowlessObject_ = flashPlayer->QueryWindowlessObject();
  mainWindow->SetWindowlessObject(windowlessObject_.Get());
  mainWindow->InstallProcedures(control);
}

void TfrmMain::ReleaseColourSampling() { startupColours.Release(); }

void TfrmMain::GiveInitialTransparency() {}

void TfrmMain::SetUpDocking() {}

void TfrmMain::RememberFloatingRect(const startup::WindowSize&) {}

bool TfrmMain::DockAtStart(const startup::WindowSize&) { return false; }

bool TfrmMain::RestoreRememberedPosition() { return false; }

void TfrmMain::RegisterAppBarIfAllowed() {}

void TfrmMain::RememberWindowBounds() {}

void TfrmMain::FitPlayerToClientForced() {
  if (!mainWindow) return;
  RECT client = ClientBounds();
  mainWindow->FitPlayerToClient(client.right, client.bottom, true);
}

void TfrmMain::CreateEngineTimer() {
  if (mainWindow) mainWindow->EnsureEngineTimer();
}

void TfrmMain::ResolveWindowColour() {}

void TfrmMain::LeaveFullScreen() {}

void TfrmMain::RemoveAppBar() {}

void TfrmMain::DisablePlayerFitting() {
  if (mainWindow) mainWindow->DisableFitting();
}

void TfrmMain::RestoreDisplayMode() {}

void TfrmMain::FreeShapeBuffers() {}

void TfrmMain::InstallSystemKeyLock() {}

void TfrmMain::RemoveSystemKeyLock() {}

}  // namespace vorlane::app
