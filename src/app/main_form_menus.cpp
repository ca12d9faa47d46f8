// The main window's menus and tray icon: the main context menu, the engine
// commands 135 to 144, the tray icon with its click timer and menu, the
// menu notification to the movie, and the application's minimised,
// restored and deactivated reactions. The tray steps of the show and
// destroy order (MoveToTrayIfWanted, RemoveTrayIcon) live here too.

#include <string>
#include <vector>

#include "app/main_form.h"
#include "commands/movie_commands.h"
#include "core/menus/menu_builder.h"
#include "core/menus/menu_data.h"
#include "core/menus/tray_rules.h"
#include "core/prefs/preferences.h"
#include "core/settings/offsets.h"
#include "desktop/menu_trace.h"
#include "desktop/native_menu.h"
#include "desktop/tray_icon.h"
#include "framework/application.h"
#include "framework/text.h"
#include "framework/timer.h"
#include "messages/engine_messages.h"
#include "window/z_order.h"

namespace vorlane::app {

namespace offsets = vorlane::settings;
using framework::Application;

namespace {

// Any menu of this thread is open: the engine's, or the player's own.
bool ThreadInMenu() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return ::GetGUIThreadInfo(::GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE) != 0;
}

}  // namespace

struct TfrmMain::MenusPart {
  menus::ZoomState zoom;
  desktop::TrayIcon tray;
  menus::TrayClicks trayClicks;
  // `Timer2`: the tray click timer, one-shot, off until a click arms it.
  framework::Timer Timer2;
  // The entries of the main context menu while it is open, so a choice
  // finds its caption in full.
  std::vector<menus::MenuEntry> shownEntries;
  bool menuOpen = false;
};

// The application's events call into the form: they go with it.
void TfrmMain::MenusPartDeleter::operator()(MenusPart* part) const noexcept {
  Application& application = Application::Instance();
  application.OnMinimize = nullptr;
  application.OnRestore = nullptr;
  application.OnDeactivate = nullptr;
  std::default_delete<MenusPart>()(part);
}

TfrmMain::MenusPart& TfrmMain::Menus() {
  if (!menusPart) {
    menusPart.reset(std::make_unique<MenusPart>().release());
    menusPart->Timer2.OnTimer = [this](framework::Timer&) { ShowTrayMenu(); };
  }
  return *menusPart;
}

// --- The main context menu ---

void TfrmMain::PopupMenu1Popup(POINT at) {
  if (Destroying() || !HandleAllocated()) return;
  MenusPart& part = Menus();
  if (part.menuOpen) return;
  const commands::CommandState& state = MovieCommands().State();

  menus::MainMenuInput input(settings, prefs::Current());
  if (flashPlayer && flashPlayer->Exists()) {
    input.player.quality = framework::AnsiFromWide(flashPlayer->Quality2());
    input.player.loop = flashPlayer->Loop();
  }
  input.player.zoom = part.zoom;
  input.runtimeItems = MovieCommands().cklbCustomMenuItems().Items();
  input.menuKey = state.menuKey;
  input.menuVariable = state.menuVariable;
  input.setupDialogVisible = SetupDialogVisible();
  input.maximised = ::IsZoomed(Handle()) != FALSE;

  menus::MainMenuPlan plan = menus::BuildMainMenu(input);
  if (plan.sendKeyInstead) {
    ::SendMessageA(Handle(), WM_KEYDOWN, static_cast<WPARAM>(state.menuKey), 0);
    ::SendMessageA(Handle(), WM_KEYUP, static_cast<WPARAM>(state.menuKey), 0);
    return;
  }
  const framework::Menu menu = desktop::BuildNativeMenu(plan.entries);
  if (!menu) return;
  desktop::TraceShownMenu("main", menu.Get());
  // An empty menu shows nothing.
  if (plan.entries.empty()) return;

  part.shownEntries = std::move(plan.entries);
  part.menuOpen = true;
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu.Get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, Handle(), nullptr));
  part.menuOpen = false;
  // The window may have gone while the menu was open.
  if (chosen != 0 && !Destroying() && HandleAllocated() && ::IsWindow(Handle())) CarryOutMenuChoice(chosen);
  part.shownEntries.clear();
}

void TfrmMain::CarryOutMenuChoice(UINT id) {
  MenusPart& part = Menus();
  // The zoom state follows the choice even without a player to zoom.
  player::FlashPlayerControl* player = flashPlayer && flashPlayer->Exists() ? flashPlayer.get() : nullptr;
  switch (menus::ClassifyChoice(id)) {
    case menus::ChoiceKind::EngineCommand: EngineCommand(id); break;
    case menus::ChoiceKind::Notification:
      if (const menus::MenuEntry* entry = menus::FindEntry(part.shownEntries, id)) {
        const std::string caption = entry->caption;
        SendMenuNotification(caption);
      }
      break;
    case menus::ChoiceKind::ZoomIn:
      if (player) player->Zoom(50);
      part.zoom.ZoomIn();
      break;
    case menus::ChoiceKind::ZoomOut:
      if (player) player->Zoom(200);
      part.zoom.ZoomOut();
      break;
    case menus::ChoiceKind::HundredPercent:
      if (player) player->Zoom(0);
      part.zoom.Reset();
      break;
    case menus::ChoiceKind::QualityLow:
      if (player) player->SetQuality2(L"Low");
      break;
    case menus::ChoiceKind::QualityMedium:
      if (player) player->SetQuality2(L"Medium");
      break;
    case menus::ChoiceKind::QualityHigh:
      if (player) player->SetQuality2(L"High");
      break;
    case menus::ChoiceKind::Play:
      if (player) player->Play();
      break;
    case menus::ChoiceKind::Loop:
      if (player) player->SetLoop(!player->Loop());
      break;
    case menus::ChoiceKind::Rewind:
      if (player) player->Rewind();
      break;
    case menus::ChoiceKind::Forward:
      if (player) player->Forward();
      break;
    case menus::ChoiceKind::Back:
      if (player) player->Back();
      break;
    case menus::ChoiceKind::None: break;
  }
}

void TfrmMain::SendMenuNotification(const std::string& caption) {
  const commands::CommandState& state = MovieCommands().State();
  const std::int32_t key = state.menuKey;
  if (key == 0 || !HandleAllocated()) return;
  // A failed SetVariable does not stop the key; without a variable name
  // there is nothing to set.
  if (!state.menuVariable.empty() && flashPlayer && flashPlayer->Exists())
    flashPlayer->SetVariable(framework::WideFromAnsi(state.menuVariable), framework::WideFromAnsi(caption));
  ::SendMessageA(Handle(), WM_KEYDOWN, static_cast<WPARAM>(key), 0);
  ::SendMessageA(Handle(), WM_KEYUP, static_cast<WPARAM>(key), 0);
}

bool TfrmMain::ChooseCustomLine(UINT id) {
  const std::optional<std::string> caption = menus::CustomLineCaption(settings, id);
  if (!caption) return false;
  SendMenuNotification(*caption);
  return true;
}

// --- Engine commands ---

void TfrmMain::EngineCommand(UINT code) {
  switch (code) {
    case menus::kCodeAlwaysOnTop: ToggleAlwaysOnTop(); break;
    case menus::kCodeSound: ToggleSound(); break;
    case menus::kCodeWindowsStartup: ToggleWindowsStartup(); break;
    case menus::kCodeMidi: ToggleMidi(); break;
    case menus::kCodeRestore: Restore1Click2(); break;
    case menus::kCodeClose: ::PostMessageA(Handle(), WM_CLOSE, 0, 0); break;
    case menus::kCodeMinimize:
      ::ReleaseCapture();
      Application::Instance().Minimize();
      break;
    case menus::kCodeSetup: OpenSetupDialog(); break;
    case menus::kCodeMaximize:
      ::ReleaseCapture();
      ::PostMessageA(Handle(), WM_SYSCOMMAND, ::IsZoomed(Handle()) ? SC_RESTORE : SC_MAXIMIZE, 0);
      break;
    default: break;
  }
}

// --- The tray icon ---

void TfrmMain::MoveToTrayIfWanted() { MoveToTray(); }

void TfrmMain::MoveToTray() {
  if (!HandleAllocated()) return;
  const HINSTANCE instance = Application::Instance().InstanceHandle();
  HICON icon = ::LoadIconA(instance, "MAINICON");
  if (!icon) icon = ::LoadIconA(nullptr, IDI_APPLICATION);
  Menus().tray.Add(Handle(), icon, menus::TrayTip(framework::ExecutablePath()));
}

void TfrmMain::RemoveTrayIcon() {
  if (!menusPart) return;
  menusPart->Timer2.SetEnabled(false);
  menusPart->tray.Remove();
}

void TfrmMain::ShowBalloon(const commands::BalloonRequest& balloon) { Menus().tray.ShowBalloon(balloon); }

void TfrmMain::TrayCallback(LPARAM mouseMessage) {
  MenusPart& part = Menus();
  const bool visible = ::IsWindowVisible(Handle()) != FALSE;
  switch (part.trayClicks.OnMouse(static_cast<std::uint32_t>(mouseMessage), settings.Byte(offsets::kTrayMenuLeftClick) != 0,
                                  visible)) {
    case menus::TrayAction::ArmClickTimer:
      part.Timer2.SetInterval(menus::TrayClickDelay(::GetDoubleClickTime()));
      part.Timer2.SetEnabled(true);
      break;
    case menus::TrayAction::RaiseWindow:
      part.Timer2.SetEnabled(false);
      ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      if (!AlwaysOnTopPreference())
        window::PlaceInZOrder(Handle(), HWND_NOTOPMOST, SWP_SHOWWINDOW);
      break;
    case menus::TrayAction::RestoreWindow:
      part.Timer2.SetEnabled(false);
      Restore1Click2();
      break;
    case menus::TrayAction::None: break;
  }
}

void TfrmMain::ShowTrayMenu() {
  MenusPart& part = Menus();
  part.Timer2.SetEnabled(false);
  if (Destroying() || !HandleAllocated() || part.menuOpen) return;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  const HWND window = Handle();
  menus::TrayMenuInput input{settings, prefs::Current(), ::IsWindowVisible(window) != FALSE,
                             ::IsZoomed(window) != FALSE};
  const framework::Menu menu = desktop::BuildNativeMenu(menus::BuildTrayMenu(input));
  if (!menu) return;
  ::SetForegroundWindow(window);
  ::SetFocus(window);
  desktop::TraceShownMenu("tray", menu.Get());
  // The choice arrives as WM_COMMAND with its engine command code.
  part.menuOpen = true;
  const BOOL tracked =
      ::TrackPopupMenu(menu.Get(), TPM_BOTTOMALIGN | TPM_RIGHTALIGN, cursor.x, cursor.y, 0, window, nullptr);
  part.menuOpen = false;
  if (tracked && ::IsWindow(window)) ::PostMessageA(window, WM_NULL, 0, 0);
}

void TfrmMain::Restore1Click2() {
  Application& application = Application::Instance();
  if (application.Minimized())
    application.Restore();
  else
    ::SendMessageA(Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  ::ShowWindow(Handle(), SW_SHOW);
  ::SetForegroundWindow(Handle());
}

// --- The application's events ---

void TfrmMain::ConnectApplicationEvents() {
  static_cast<void>(Menus());
  Application& application = Application::Instance();
  application.OnMinimize = [this] { ApplicationEvents1Minimize(); };
  application.OnRestore = [this] { ApplicationEvents1Restore(); };
  application.OnDeactivate = [this] { ApplicationEvents1Deactivate(); };
}

void TfrmMain::ApplicationEvents1Minimize() {
  DiscardSetupDialog();
  if (!SystemTrayIconPreference()) return;
  const HWND applicationWindow = Application::Instance().Handle();
  ::ShowWindow(applicationWindow, settings.Int32(offsets::kHideTaskbarButton) == 1 ? SW_HIDE : SW_SHOW);
  if (HandleAllocated()) ::ShowWindow(Handle(), SW_HIDE);
}

void TfrmMain::ApplicationEvents1Restore() {
  const HWND applicationWindow = Application::Instance().Handle();
  ::ShowWindow(applicationWindow, SW_HIDE);
  if (!HandleAllocated()) return;
  ::ShowWindow(Handle(), SW_SHOW);
  ::SetForegroundWindow(Handle());
  if (settings.Int32(offsets::kHideTaskbarButton) == 0) ::ShowWindow(applicationWindow, SW_SHOW);
  // The pending full-screen request is taken by the full-screen part's own
  // restore hook, which runs after this one.
}

void TfrmMain::ApplicationEvents1Deactivate() {
  if (settings.Byte(offsets::kCloseOnDeactivate) != 0 && HandleAllocated()) ::PostMessageA(Handle(), WM_CLOSE, 0, 0);
}

// --- Messages ---

bool TfrmMain::MenusMessage(framework::Message& message) {
  switch (message.msg) {
    case WM_CONTEXTMENU: {
      POINT at{static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
      // From the keyboard: at the client area's top-left corner.
      if (message.lParam == -1) {
        at = POINT{0, 0};
        ::ClientToScreen(Handle(), &at);
      }
      PopupMenu1Popup(at);
      message.result = 0;
      return true;
    }
    case messages::kWmTrayCallback:
      TrayCallback(message.lParam);
      message.result = 0;
      return true;
    case WM_CLOSE:
      // A menu's own loop would swallow the quit request that closing
      // posts: the menu ends first and the close comes round again.
      if (!(menusPart && menusPart->menuOpen) && !ThreadInMenu()) return false;
      ::EndMenu();
      ::PostMessageA(Handle(), WM_CLOSE, 0, 0);
      message.result = 0;
      return true;
    case messages::kWmRestoreAndForeground:
      ::ShowWindow(Handle(), SW_RESTORE);
      ::SetForegroundWindow(Handle());
      message.result = 0;
      return true;
    default: return false;
  }
}

}  // namespace vorlane::app
