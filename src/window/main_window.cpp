#include "window/main_window.h"

#include "core/prefs/preferences.h"
#include "core/render/paint_layout.h"
#include "core/settings/offsets.h"
#include "core/window/aspect_sizing.h"
#include "core/window/input_routing.h"
#include "messages/engine_messages.h"

namespace vorlane::window {

namespace s = settings;

namespace {
bool firstPaintPosted = false;  // process-wide: WM_USER+125 goes out once

POINT PointFromLParam(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}
}  // namespace

bool& layeredAvailable() noexcept {
  static bool available = SystemAllowsLayering();
  return available;
}

bool SystemAllowsLayering() noexcept {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!::GetVersionExA(&version)) return false;
  framework::WindowDC screen(nullptr);
  const int bits = screen ? ::GetDeviceCaps(screen.Get(), BITSPIXEL) : 0;
  return version.dwMajorVersion >= 5 && bits >= 15;
}

void ApplyMainWindowParams(framework::CreateParams& params, const settings::SettingsRecord& record) {
  params.className = kMainWindowClassName;
  // The main form has no border in its design: its ordinary style is a popup.
  params.style = WS_POPUP | WS_CLIPCHILDREN;
  params.background = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  if (!params.cursor) params.cursor = ::LoadCursor(nullptr, IDC_ARROW);

  const bool rectangular = record.Flag(s::kRectangularMode);
  if (!record.Flag(s::kTranslucentAllowed) || rectangular) layeredAvailable() = false;
  if (layeredAvailable() && !rectangular) params.exStyle |= WS_EX_LAYERED;

  const std::int32_t noFrame = record.Int32(s::kNoFrame);
  const std::int32_t noCaption = record.Int32(s::kNoCaptionBar);
  if (noFrame == 0 && noCaption == 1) params.style = WS_POPUP;
  if (noFrame != 1) {
    params.style |= record.Int32(s::kResizableFrame) == 1 ? WS_THICKFRAME : WS_DLGFRAME;
    if (noCaption != 1) params.style |= WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    params.style |= WS_SYSMENU;
  }
  for (std::uint32_t edge : {s::kDockTop, s::kDockLeft, s::kDockBottom, s::kDockRight})
    if (record.Int32(edge) == 1) {
      params.exStyle |= WS_EX_TOOLWINDOW;
      break;
    }
}

MainWindow::MainWindow(framework::Form& form, const settings::SettingsRecord& record, MainWindowHooks& hooks)
    : form_(form), record_(record), hooks_(hooks) {}

MainWindow::~MainWindow() {
  if (!installed_) return;
  form_.ReplaceWindowProc(std::move(formOldWndProc_));
  if (control_) control_->ReplaceWindowProc(std::move(controlOldWndProc_));
}

void MainWindow::InstallProcedures(framework::Window* control) {
  if (installed_) return;
  control_ = control;
  if (control_) controlOldWndProc_ = control_->ReplaceWindowProc([this](framework::Message& m) { ControlWindowProc(m); });
  formOldWndProc_ = form_.ReplaceWindowProc([this](framework::Message& m) { MainWindowProc(m); });
  installed_ = true;
}

bool MainWindow::Rectangular() const noexcept { return record_.Flag(s::kRectangularMode); }

bool MainWindow::Maximised() const noexcept { return form_.HandleAllocated() && ::IsZoomed(form_.Handle()); }

// The form's own handlers around its previous procedure.
void MainWindow::FormOld(framework::Message& m) {
  const HWND window = form_.Handle();
  switch (m.msg) {
    case WM_SYSCOMMAND: {
      const WPARAM command = m.wParam & 0xFFF0;
      if ((command == SC_SCREENSAVE && record_.Int32(s::kSuppressScreenSaver) == 1) ||
          (command == SC_TASKLIST && record_.Int32(s::kSuppressTaskSwitching) == 1)) {
        m.result = -1;
        return;
      }
      break;
    }
    case WM_WINDOWPOSCHANGING:
      if (record_.Int32(s::kKeepAtBottom) == 1 && prefs::Current().AlwaysOnTop != 1)
        reinterpret_cast<WINDOWPOS*>(m.lParam)->flags |= SWP_NOZORDER;
      break;
    case WM_MOVE:
      if (hooks_.FullScreen() && !menuActive_ && !::GetCapture()) {
        POINT pointer{};
        ::GetCursorPos(&pointer);
        ::ScreenToClient(window, &pointer);
        ::PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(pointer.x, pointer.y));
      }
      break;
    case WM_TIMER: TimerHandler(m.wParam); break;
    case messages::kWmAdjustFrameTimer: hooks_.AdjustFrameTimer(); break;
    case WM_ENTERMENULOOP: menuActive_ = true; break;
    case WM_EXITMENULOOP: menuActive_ = false; break;
    default: break;
  }
  if (formOldWndProc_) formOldWndProc_(m);
  switch (m.msg) {
    case WM_SIZE:
      if (!form_.Destroying() && windowlessObject_) {
        if ((record_.Int32(s::kKeepAspectRatio) == 0 || !Rectangular()) && layeredAvailable())
          hooks_.AlignPlayerToClient();
        ::SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
      }
      break;
    case WM_WINDOWPOSCHANGED: hooks_.DockWindowPosChanged(); break;
    default: break;
  }
}

void MainWindow::Sizing(framework::Message& m) {
  auto* rect = reinterpret_cast<RECT*>(m.lParam);
  if (!rect) return;
  if (hooks_.DockSizingClamp(*rect, m.wParam)) return;
  if (record_.Int32(s::kKeepAspectRatio) == 0) return;
  RECT current{};
  ::GetWindowRect(form_.Handle(), &current);
  POINT pointer{};
  ::GetCursorPos(&pointer);
  const SIZE movie = hooks_.MovieSize();
  const SizingRect adjusted =
      KeepAspectWhileSizing({rect->left, rect->top, rect->right, rect->bottom}, static_cast<std::uint32_t>(m.wParam),
                            {current.left, current.top, current.right, current.bottom}, pointer.x, pointer.y,
                            movie.cx, movie.cy);
  *rect = RECT{adjusted.left, adjusted.top, adjusted.right, adjusted.bottom};
}

void MainWindow::Command(framework::Message& m) {
  const UINT code = LOWORD(m.wParam);
  if (m.wParam == 141) {
    ::PostMessageA(form_.Handle(), WM_CLOSE, 0, 0);
    return;
  }
  if (m.wParam >= 135 && m.wParam <= 144 && m.wParam != 139) hooks_.EngineCommand(code);
}

void MainWindow::Paint(framework::Message& m) {
  const HWND window = form_.Handle();
  if (!hooks_.FormReady()) {
    // Validate so the system does not repeat WM_PAINT until the form is ready.
    ::ValidateRect(window, nullptr);
    m.result = 0;
    return;
  }
  if (!firstPaintPosted) {
    firstPaintPosted = true;
    ::PostMessageA(window, messages::kWmFirstPaint, 0, 0);
  }
  if (engineTimer_.Running() && hooks_.MovementMode() == 0) {
    engineTimer_.Start(window, kEngineTimerId, kEngineTimerMs);
    TimerHandler(kEngineTimerId);
  }
  if (Rectangular()) {
    PaintRectangular();
  } else {
    hooks_.PaintShaped();
    // Every path validates; this keeps a painter that drew nothing from making WM_PAINT repeat.
    ::ValidateRect(window, nullptr);
  }
  m.result = 0;
}

void MainWindow::PaintRectangular() {
  const HWND window = form_.Handle();
  framework::PaintDC dc(window);
  if (!installed_) return;
  RECT client{};
  ::GetClientRect(window, &client);
  const SIZE player = hooks_.PlayerSize();
  const render::Rect placed = render::CentredPlayerRect(client.right, client.bottom, player.cx, player.cy);
  const RECT bounds{placed.left, placed.top, placed.right, placed.bottom};
  hooks_.DrawPlayer(dc.Get(), &bounds);
  if (placed.left <= 0 && placed.top <= 0) return;
  const auto black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  const render::BorderAreas borders = render::BordersAround(placed, client.right, client.bottom);
  for (std::size_t i = 0; i < borders.count; ++i) {
    const render::Rect& area = borders.areas[i];
    const RECT fill{area.left, area.top, area.right, area.bottom};
    ::FillRect(dc.Get(), &fill, black);
  }
}

void MainWindow::MainWindowProc(framework::Message& m) {
  const HWND window = form_.Handle();
  if (m.msg == messages::engineQueryMessage()) {
    RECT client{};
    ::GetClientRect(window, &client);
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    ::ClientToScreen(window, &topLeft);
    ::ClientToScreen(window, &bottomRight);
    m.result = AnswerEngineQuery(static_cast<std::uint32_t>(m.wParam), static_cast<std::uint32_t>(m.lParam),
                                 {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
    return;
  }

  switch (m.msg) {
    case WM_SIZING: Sizing(m); break;
    case WM_DESTROY: hooks_.DockWindowDestroyed(); break;
    case messages::kWmAppBarNotify:
      if (hooks_.AppBarRegistered()) hooks_.AppBarNotification(m.wParam, m.lParam);
      break;
    case WM_ACTIVATE:
      // The application bar is activated after the full-screen check.
      hooks_.FullScreenActivate(m.wParam);
      hooks_.DockActivate(m.wParam);
      break;
    case WM_COMMAND:
      if (m.lParam == 0) Command(m);
      break;
    case messages::kWmCloseRequest:
      if (m.wParam == 0) ::SendMessageA(window, WM_CLOSE, 0, 0);
      break;
    case WM_CONTEXTMENU: menuActive_ = true; break;
    default: break;
  }

  const prefs::Preferences& prefs = prefs::Current();
  if (prefs.KeyboardInteraction == 1) {
    const TranslatedKey key = TranslateSystemKey(m.msg, static_cast<std::uint32_t>(m.lParam),
                                                 (::GetKeyState(VK_MENU) & 0x8000) != 0);
    m.msg = key.message;
    m.lParam = static_cast<LPARAM>(static_cast<LONG>(key.lParam));
  }

  switch (m.msg) {
    case WM_ERASEBKGND: m.result = 1; return;
    case WM_NCPAINT:
      if (Rectangular())
        FormOld(m);
      else
        m.result = 0;
      return;
    case WM_PAINT: Paint(m); return;
    default: break;
  }

  PlayerRouteInput in;
  in.message = m.msg;
  in.wParam = static_cast<std::uint32_t>(m.wParam);
  in.lParam = static_cast<std::uint32_t>(m.lParam);
  in.engineTimer = m.msg == WM_TIMER && m.wParam == kEngineTimerId;
  in.rightClickMenu = prefs.DisplayRight == 1;
  in.hasWindowless = windowlessObject_ != nullptr;
  in.customCursor = hooks_.CustomCursor() != nullptr;
  in.mouseInteraction = prefs.MouseInteraction == 1;
  in.keyboardInteraction = prefs.KeyboardInteraction == 1;
  const PlayerRouteDecision route = RouteToPlayer(in);

  switch (route.route) {
    case PlayerRoute::Abandon: m.result = 0; return;
    case PlayerRoute::ResultOne: m.result = 1; return;
    case PlayerRoute::FormOldProc: FormOld(m); break;
    case PlayerRoute::Windowless: {
      if (route.mouse) {
        lastMousePoint_ = PointFromLParam(m.lParam);
        if (hooks_.FullScreen() && !menuActive_) {
          RECT bounds{};
          ::GetWindowRect(window, &bounds);
          m.lParam = MAKELPARAM(lastMousePoint_.x + bounds.left, lastMousePoint_.y + bounds.top);
        }
      }
      if (route.setPlayerMenu) hooks_.SetPlayerMenu(true);
      if (route.focusForm) ::SetFocus(window);
      LRESULT result = 0;
      const HRESULT handled =
          windowlessObject_->OnWindowMessage(route.message, route.wParam,
                                             route.message == m.msg ? m.lParam : static_cast<LPARAM>(route.lParam),
                                             &result);
      if (handled == S_FALSE) {
        FormOld(m);
      } else {
        m.result = result;
        if (m.msg == WM_SETCURSOR && !hooks_.CustomCursor()) m.result = -1;
      }
      break;
    }
  }
  AfterRouting(m);
}

void MainWindow::AfterRouting(framework::Message& m) {
  switch (m.msg) {
    case WM_CONTEXTMENU: menuActive_ = false; break;
    // Armed or not: the movie hears "0" and the key-up at every one of these.
    case WM_CANCELMODE:
    case WM_ACTIVATEAPP:
      StopDrag();
      break;
    case WM_LBUTTONDOWN:
      if (PressStartsDrag(record_.Flag(s::kClickToMove), hooks_.FullScreen(), Maximised(),
                          record_.Flag(s::kDragWhenFullScreen), record_.Flag(s::kDragAnywhere),
                          ::GetCapture() != nullptr)) {
        StartDrag();
        hooks_.RecordDockEdge();
      }
      break;
    case WM_LBUTTONUP:
      ::ReleaseCapture();
      if (hooks_.AnyDockEdgeEnabled() && hooks_.AppBarRegistered()) hooks_.RedockAfterDrag();
      break;
    default: break;
  }
}

void MainWindow::ControlWindowProc(framework::Message& m) {
  const bool rectangular = Rectangular();
  switch (m.msg) {
    case WM_PAINT:
      if (rectangular) {
        if (controlOldWndProc_) controlOldWndProc_(m);
      } else {
        m.result = 0;
      }
      return;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // In rectangular mode the system's default, so the player's own menu is bypassed.
      m.result = rectangular && control_ ? ::DefWindowProcA(control_->Handle(), m.msg, m.wParam, m.lParam) : 0;
      return;
    default: break;
  }
  if (prefs::Current().KeyboardInteraction != 1 && IsKeyMessage(m.msg)) {
    m.result = 1;
    return;
  }
  if (controlOldWndProc_) controlOldWndProc_(m);
  if (m.msg == WM_LBUTTONDOWN) {
    if (PressStartsDrag(record_.Flag(s::kClickToMove), hooks_.FullScreen(), Maximised(), false,
                        record_.Flag(s::kDragAnywhere), ::GetCapture() != nullptr))
      StartDrag();
  } else if (m.msg == WM_LBUTTONUP) {
    ::ReleaseCapture();
  }
}

bool MainWindow::EnsureEngineTimer() {
  if (engineTimer_.Running()) return true;
  return engineTimer_.Start(form_.Handle(), kEngineTimerId, kEngineTimerMs);
}

void MainWindow::StartDrag() {
  const HCURSOR shown = ::GetCursor();
  const HCURSOR custom = hooks_.CustomCursor();
  const bool arrow = shown == ::LoadCursor(nullptr, IDC_ARROW);
  if (!CursorAllowsDrag(drag_.Armed(), record_.Flag(s::kDragAnywhere), arrow, custom && shown == custom)) return;
  ::SetCapture(form_.Handle());
  POINT pointer{};
  ::GetCursorPos(&pointer);
  if (EnsureEngineTimer() && engineTimer_.Id() == kEngineTimerId) drag_.Arm({pointer.x, pointer.y});
}

void MainWindow::StopDrag() {
  if (const auto velocity = drag_.Stop(hooks_.MovementMode() == 5)) hooks_.SetThrowVelocity({velocity->x, velocity->y});
  hooks_.DragNotification(false);
}

void MainWindow::TimerHandler(UINT_PTR id) {
  if (form_.Destroying() || !form_.HandleAllocated()) return;
  const HWND window = form_.Handle();
  if (hooks_.FullScreen()) hooks_.FullScreenPointerFeed();
  hooks_.MovementStep();
  if (id != kEngineTimerId || !drag_.Armed()) return;

  DragTickInput in;
  const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  in.primaryButtonDown = (::GetAsyncKeyState(button) & 0x8000) != 0;
  POINT pointer{};
  ::GetCursorPos(&pointer);
  in.pointer = {pointer.x, pointer.y};
  RECT bounds{};
  ::GetWindowRect(window, &bounds);
  in.windowPos = {bounds.left, bounds.top};
  in.docked = hooks_.Docked();
  if (in.docked) {
    const RECT floating = hooks_.FloatRect();
    in.floatRect = {floating.left, floating.top, floating.right, floating.bottom};
  }
  const DragTickResult result = drag_.Tick(in);
  if (result.action == DragTickResult::Action::Stop) {
    StopDrag();
    return;
  }
  if (result.undock)
    ::SetWindowPos(window, nullptr, in.floatRect.left, in.floatRect.top, in.floatRect.right - in.floatRect.left,
                   in.floatRect.bottom - in.floatRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (result.action == DragTickResult::Action::Move) {
    // A move to where the window already is changes nothing, but some
    // systems repaint for it anyway, and every paint runs this handler
    // again: ticks would follow each other without pause.
    if (result.moveTo != in.windowPos) {
      ::SetWindowPos(window, nullptr, result.moveTo.x, result.moveTo.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ::UpdateWindow(window);
    }
    hooks_.DragNotification(true);
  }
}

void MainWindow::FitPlayerToClient(int width, int height, bool force) {
  if (fittingDisabled_ || hooks_.MovieBoundsInUse()) return;
  const SIZE movie = hooks_.MovieSize();
  const PlayerSize size = FitToClient(width, height, record_.Int32(s::kKeepAspectRatio) != 0, movie.cx, movie.cy);
  const SIZE current = hooks_.PlayerSize();
  if (size.width == current.cx && size.height == current.cy && !force) return;
  if (!hooks_.ResizeNotification(size.width * 20, size.height * 20)) return;
  hooks_.ResizeKey(true);
  hooks_.SetPlayerHeight(size.height);
  hooks_.SetPlayerWidth(size.width);
  hooks_.UiActivatePlayer();
  hooks_.ResizeKey(false);
}

}  // namespace vorlane::window
