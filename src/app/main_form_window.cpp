// The main window's steps that belong to the window behaviour: styles and
// input, shaped rendering, docking, full-screen and the system-key lock.

#include "app/main_form.h"
#include "commands/movie_commands.h"
#include "framework/application.h"
#include "core/settings/offsets.h"
#include "core/window/movie_notifications.h"
#include "core/prefs/preferences.h"
#include "framework/text.h"
#include "messages/engine_messages.h"
#include "prefs/registry_preference_store.h"
#include "window/app_bar.h"
#include "window/movement_desktop.h"
#include "win_shared/handles.h"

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

// The main window as docking sees it.
class FormDockHost final : public window::DockHost {
 public:
  explicit FormDockHost(TfrmMain& form) : form_(form) {}
  window::ScreenRect WorkArea() override {
    RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return {work.left, work.top, work.right, work.bottom};
  }
  window::ScreenPoint ScreenSize() override { return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }
  bool AlwaysOnTop() override { return prefs::Current().AlwaysOnTop == 1; }
  window::ScreenRect WindowRect() override {
    const RECT bounds = form_.Bounds();
    return {bounds.left, bounds.top, bounds.right, bounds.bottom};
  }
  void PlaceWindow(const window::ScreenRect& rect) override {
    if (!form_.HandleAllocated()) return;
    ::SetWindowPos(form_.Handle(), nullptr, rect.left, rect.top, static_cast<int>(rect.Width()),
                   static_cast<int>(rect.Height()), SWP_SHOWWINDOW | SWP_NOZORDER);
  }
  bool Destroying() override { return form_.Destroying(); }

 private:
  TfrmMain& form_;
};

window::ScreenRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

struct TfrmMain::BehaviourPart {
  explicit BehaviourPart(TfrmMain& form)
      : sink(form),
        desktop([&form] { return form.Handle(); }),
        shell([&form] { return form.Handle(); }),
        dockHost(form),
        docking(shell, dockHost, form.settings) {}
  FormNotificationSink sink;
  window::Win32MovementDesktop desktop;
  window::MovementBehaviour movement;
  window::Win32AppBarShell shell;
  FormDockHost dockHost;
  window::Docking docking;
};

namespace {
// The position values live with the preferences, in the program's key.
prefs::RegistryPreferenceStore OpenPositionStore() {
  return prefs::RegistryPreferenceStore(prefs::PreferencesKeyPath(framework::ExecutablePath()));
}
}  // namespace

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

void TfrmMain::PatchPlayerGdiImports() {
  Shaped().PatchPlayerGdiImports(flashPlayer ? flashPlayer->Module() : nullptr);
}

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

window::Docking& TfrmMain::Docking() {
  (void)Movement();
  return behaviourPart_->docking;
}

void TfrmMain::ApplyDockEdge() { Docking().ApplyDockEdge(MovieCommands().State(), Notifications()); }

// Start-up step 32.
void TfrmMain::SetUpDocking() { Docking().Initialise(); }

void TfrmMain::RememberFloatingRect(const startup::WindowSize& size) {
  Docking().floatRect = window::ScreenRect{0, 0, size.width, size.height};
}

bool TfrmMain::DockAtStart(const startup::WindowSize&) {
  const auto strip =
      Docking().StartupDockRect(settings.Int32(offsets::kVerticalPlacement), settings.Int32(offsets::kHorizontalPlacement));
  if (!strip) return false;
  ::SetWindowPos(Handle(), nullptr, strip->left, strip->top, static_cast<int>(strip->Width()),
                 static_cast<int>(strip->Height()), SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool TfrmMain::RestoreRememberedPosition() {
  const window::ScreenPoint largest{::GetSystemMetrics(SM_CXMAXTRACK), ::GetSystemMetrics(SM_CYMAXTRACK)};
  prefs::RegistryPreferenceStore store = OpenPositionStore();
  const auto remembered = Docking().LoadPosition(store, FromRect(desktopRect), largest);
  if (!remembered) return false;
  const window::ScreenRect& r = remembered->window;
  ::SetWindowPos(Handle(), nullptr, r.left, r.top, static_cast<int>(r.Width()), static_cast<int>(r.Height()),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  if (remembered->edge != window::kEdgeUnknown)
    Docking().SetDockEdge(remembered->edge, MovieCommands().State(), Notifications());
  return true;
}

void TfrmMain::RegisterAppBarIfAllowed() { Docking().RegisterIfAllowed(MovieCommands().State(), Notifications()); }

bool TfrmMain::DockSizingClamp(RECT& sizing, WPARAM edge) {
  window::ScreenRect rect = FromRect(sizing);
  if (!Docking().ClampSizing(rect, static_cast<std::uint32_t>(edge))) return false;
  sizing = RECT{rect.left, rect.top, rect.right, rect.bottom};
  return true;
}

void TfrmMain::DockWindowDestroyed() { Docking().WindowDestroyed(MovieCommands().State(), Notifications()); }

bool TfrmMain::AppBarRegistered() { return Docking().appbarActive; }

void TfrmMain::AppBarNotification(WPARAM code, LPARAM) {
  Docking().AppBarNotification(static_cast<std::uint32_t>(code), mainWindow && mainWindow->Drag().Armed(),
                               MovieCommands().State(), Notifications());
}

void TfrmMain::DockActivate(WPARAM) { Docking().Activated(); }

bool TfrmMain::Docked() { return Docking().Docked(); }

RECT TfrmMain::FloatRect() {
  const window::ScreenRect& r = Docking().floatRect;
  return RECT{r.left, r.top, r.right, r.bottom};
}

bool TfrmMain::AnyDockEdgeEnabled() { return Docking().AnyEdgeAllowed(); }

void TfrmMain::RecordDockEdge() { Docking().DragStarted(); }

void TfrmMain::RedockAfterDrag() { Docking().FinishDrag(MovieCommands().State(), Notifications()); }

void TfrmMain::DockWindowPosChanged() {
  if (!behaviourPart_) return;
  Docking().WindowPosChanged(mainWindow && mainWindow->Drag().Armed());
}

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

// Close step: the position values are written at every close, whatever
// the remember setting; then the registration goes.
void TfrmMain::RemoveAppBar() {
  if (!behaviourPart_ || abortFlag || setupOnly) return;
  prefs::RegistryPreferenceStore store = OpenPositionStore();
  Docking().SavePosition(store);
  Docking().RemoveRegistration();
}

void TfrmMain::DisablePlayerFitting() {
  if (mainWindow) mainWindow->DisableFitting();
}

void TfrmMain::RestoreDisplayMode() {
  if (shaped_) shaped_->RestoreDisplayMode();
}

void TfrmMain::FreeShapeBuffers() {
  if (shaped_) shaped_->FreeShapeBuffers();
}

void TfrmMain::InstallSystemKeyLock() {
  window::SystemKeyLock::InstallInput input;
  input.switches = window::KeyLockSwitchesOf(settings);
  input.libraryPath = itemPasses.KeyLockLibraryPath();
  input.instanceSuffix = workingFolder.folder.instanceSuffix;
  input.mainWindow = Handle();
  char program[MAX_PATH] = {};
  input.programPath.assign(program, ::GetModuleFileNameA(nullptr, program, MAX_PATH));
  keyLock_.Install(input);
}

std::optional<commands::DdeNames> TfrmMain::KeyLockDdeNames() { return keyLock_.DdeNames(); }

void TfrmMain::RemoveSystemKeyLock() {
  keyLock_.Remove([] { framework::Application::Instance().ProcessMessages(); });
  itemPasses.ClearKeyLockLibraryPath();
}

ShapedFormLink& TfrmMain::Shaped() {
  if (!shaped_) shaped_ = std::make_unique<ShapedFormLink>(*this);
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
  if (message.msg == WM_HOTKEY) {
    window::SystemKeyLock::HotKeyPressed();
    message.result = 0;
    return;
  }
  if (message.msg == messages::kWmFirstPaint) {
    CallPluginsAfterShow();
    message.result = 0;
    return;
  }
  if (MenusMessage(message)) return;
  if (DesktopMessage(message)) return;
  if (shaped_ && shaped_->HandleMessage(message.msg, message.wParam)) {
    message.result = 0;
    return;
  }
  Form::WndProc(message);
}

}  // namespace vorlane::app
