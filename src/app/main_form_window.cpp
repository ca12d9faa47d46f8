// The main window's steps that belong to the window behaviour: styles and
// input, shaped rendering, docking, full-screen and the system-key lock.

#include "app/main_form.h"
#include "commands/movie_commands.h"
#include "core/settings/offsets.h"
#include "core/window/movie_notifications.h"
#include "framework/handles.h"
#include "window/movement_desktop.h"

namespace vorlane::app {

namespace offsets = vorlane::settings;

namespace {

// Variables through the player; keys as messages to the main window, which
// hands them to the player like real keys (only while keyboard interaction is on).
class FormNotificationSink final : public window::NotificationSink {
 public:
  explicit FormNotificationSink(TfrmMain& form) : form_(form) {}
  bool SetVariable(std::string_view name, std::string_view value) override {
    return form_.SetMovieVariable(name, value);
  }
  void SendKey(std::int32_t code, bool down) override {
    if (form_.HandleAllocated())
      ::SendMessageA(form_.Handle(), down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(code), 0);
  }

 private:
  TfrmMain& form_;
};

}  // namespace

struct TfrmMain::BehaviourPart {
  explicit BehaviourPart(TfrmMain& form) : sink(form), desktop([&form] { return form.Handle(); }) {}
  FormNotificationSink sink;
  window::Win32MovementDesktop desktop;
  window::MovementBehaviour movement;
};

void TfrmMain::BehaviourPartDeleter::operator()(BehaviourPart* part) const noexcept {
  std::default_delete<BehaviourPart>()(part);
}

window::MovementBehaviour& TfrmMain::Movement() {
  if (!behaviourPart_) behaviourPart_.reset(std::make_unique<BehaviourPart>(*this).release());
  return behaviourPart_->movement;
}

window::NotificationSink& TfrmMain::Notifications() {
  (void)Movement();
  return behaviourPart_->sink;
}

void TfrmMain::DragNotification(bool moving) {
  const commands::CommandState& state = MovieCommands().State();
  if (moving)
    (void)window::NotifyDragMoved(state, Notifications());
  else
    (void)window::NotifyDragStopped(state, Notifications());
}

bool TfrmMain::ResizeNotification(int widthTwips, int heightTwips) {
  return window::WriteResizeVariables(MovieCommands().State(), Notifications(), widthTwips, heightTwips);
}

void TfrmMain::ResizeKey(bool down) {
  window::SendNotificationKey(Notifications(), MovieCommands().State().resizeKey, down);
}

std::int32_t TfrmMain::MovementMode() { return settings.Int32(offsets::kMovementMode); }

void TfrmMain::MovementStep() {
  if (!HandleAllocated() || Destroying()) return;
  const bool dragMoving = mainWindow && mainWindow->Drag().Moving();
  window::MovementBehaviour& movement = Movement();
  movement.Step(settings, MovieCommands().State(), dragMoving, behaviourPart_->desktop, behaviourPart_->sink);
}

void TfrmMain::SetThrowVelocity(POINT velocity) { Movement().SetThrowVelocity(velocity.x, velocity.y); }

void TfrmMain::CopyBounceSteps() { Movement().SetBounceSteps(settings.Int32(offsets::kBouncingStep)); }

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
  if (shaped_ && shaped_->HandleMessage(message.msg, message.wParam)) {
    message.result = 0;
    return;
  }
  Form::WndProc(message);
}

}  // namespace vorlane::app
