// The main window's steps that belong to the window behaviour: styles and
// input, shaped rendering, docking, full-screen and the system-key lock.

#include "app/main_form.h"
#include "framework/handles.h"
#include "core/settings/offsets.h"

namespace vorlane::app {

namespace offsets = vorlane::settings;

void TfrmMain::CopyBounceSteps() {}

void TfrmMain::LookUpLayeredFunctions() { Shaped().LookUpLayeredFunctions(); }

void TfrmMain::PatchPlayerGdiImports() { Shaped().PatchPlayerGdiImports(); }

// The movie's background colour, black when it will be shown layered, or the
// settings' key colour.
void TfrmMain::DecideBackgroundColour() {
  const bool layeredShaped = window::layeredAvailable() && !settings.Flag(offsets::kRectangularMode);
  startupColours.Choose(movieHeader.backgroundColour, layeredShaped,
                        static_cast<std::uint32_t>(settings.Int32(offsets::kKeyColour)));
}

void TfrmMain::ReplaceWindowProcedures() {
  mainWindow = std::make_unique<window::MainWindow>(*this, settings, *this);
  framework::Window* control = nullptr;
  if (flashPlayer && flashPlayer->OwnWindowHandle()) control = &flashPlayer->OwnWindow();
  if (flashPlayer) windowlessObject_ = flashPlayer->QueryWindowlessObject();
  mainWindow->SetWindowlessObject(windowlessObject_.Get());
  mainWindow->InstallProcedures(control);
}

void TfrmMain::ReleaseColourSampling() { startupColours.Release(); }

void TfrmMain::GiveInitialTransparency() { Shaped().GiveInitialTransparency(); }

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

void TfrmMain::LeaveFullScreen() {
  if (shaped_) shaped_->LeaveFullScreen();
}

void TfrmMain::RemoveAppBar() {}

void TfrmMain::DisablePlayerFitting() {
  if (mainWindow) mainWindow->DisableFitting();
}

void TfrmMain::RestoreDisplayMode() {
  if (shaped_) shaped_->RestoreDisplayMode();
}

void TfrmMain::FreeShapeBuffers() {
  if (shaped_) shaped_->FreeShapeBuffers();
}

void TfrmMain::InstallSystemKeyLock() {}

void TfrmMain::RemoveSystemKeyLock() {}

window::ShapedFormLink& TfrmMain::Shaped() {
  if (!shaped_) shaped_ = std::make_unique<window::ShapedFormLink>(*this);
  // The native window may have been made again since the last use.
  shaped_->WindowCreated();
  return *shaped_;
}

void TfrmMain::PaintShaped() { Shaped().Paint(); }

bool TfrmMain::FullScreen() { return shaped_ && shaped_->fullScreen(); }

bool TfrmMain::MovieBoundsInUse() { return shaped_ && shaped_->movieBoundsInUse(); }

void TfrmMain::FullScreenActivate(WPARAM wParam) {
  if (shaped_) shaped_->Activate(wParam);
}

void TfrmMain::FullScreenPointerFeed() {
  if (shaped_) shaped_->PointerFeed();
}

void TfrmMain::WndProc(framework::Message& message) {
  if (MenusMessage(message)) return;
  if (DesktopMessage(message)) return;
  if (shaped_ && shaped_->HandleMessage(message.msg, message.wParam)) {
    message.result = 0;
    return;
  }
  Form::WndProc(message);
}

}  // namespace vorlane::app
