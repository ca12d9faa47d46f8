#include "framework/application.h"

#include "framework/form.h"
#include "framework/message_box.h"
#include "framework/text.h"

namespace vorlane::framework {

namespace {
constexpr char kApplicationClass[] = "VorlaneApplication";

std::string ProgramBaseName() {
  std::string path = ExecutablePath();
  std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}
}  // namespace

Application& Application::Instance() {
  static Application application;
  return application;
}

Application::Application() : window_(*this) {}

void Application::Initialize() {
  if (!window_.HandleAllocated()) window_.Create();
}

void Application::ApplicationWindow::Create() {
  CreateParams params;
  params.className = kApplicationClass;
  params.classStyle = 0;
  params.cursor = ::LoadCursor(nullptr, IDC_ARROW);
  params.icon = ::LoadIconA(::GetModuleHandleA(nullptr), "MAINICON");
  params.caption = owner_.Title();
  // A zero-size window that is never painted: it only carries the taskbar
  // button and owns the top-level forms.
  params.style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
  int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  params.x = screenWidth / 2;
  params.y = screenHeight / 2;
  params.width = 0;
  params.height = 0;
  CreateNativeWindow(params);
}

void Application::ApplicationWindow::WndProc(Message& message) {
  switch (message.msg) {
    case WM_ACTIVATEAPP:
      if (message.wParam) {
        if (owner_.OnActivate) owner_.OnActivate();
      } else if (owner_.OnDeactivate) {
        owner_.OnDeactivate();
      }
      break;
    case WM_SYSCOMMAND:
      switch (message.wParam & 0xFFF0) {
        case SC_MINIMIZE:
          owner_.Minimize();
          message.result = 0;
          return;
        case SC_RESTORE:
          owner_.Restore();
          message.result = 0;
          return;
        default:
          break;
      }
      break;
    case WM_CLOSE:
      // Closing the taskbar button closes the main form.
      if (owner_.mainForm_) owner_.mainForm_->Close();
      message.result = 0;
      return;
    case WM_ERASEBKGND:
      message.result = 1;
      return;
    default:
      break;
  }
  DefaultHandler(message);
}

// An empty title stands for the program's name, so message boxes and the
// taskbar button are never left without a caption.
std::string Application::Title() const { return title_.empty() ? ProgramBaseName() : title_; }

void Application::SetTitle(std::string_view title) {
  title_ = std::string(title);
  if (window_.HandleAllocated()) ::SetWindowTextA(window_.Handle(), Title().c_str());
}

bool Application::DispatchOne(MSG& msg) {
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    quitCode_ = static_cast<int>(msg.wParam);
    return false;
  }
  if (Form::PreviewKey(msg)) return true;
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
  return true;
}

void Application::Run() {
  if (mainForm_ && ShowMainForm && !terminated_) {
    // The taskbar button appears with the main form; the form's show
    // handler may hide it again.
    ::ShowWindow(window_.Handle(), SW_SHOWNA);
    mainForm_->Show();
  }
  while (!terminated_) {
    MSG msg;
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      terminated_ = true;
      quitCode_ = static_cast<int>(msg.wParam);
      break;
    }
    DispatchOne(msg);
  }
}

void Application::ProcessMessages() {
  MSG msg;
  while (!terminated_ && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchOne(msg);
}

void Application::RequestQuit(int code) { ::PostQuitMessage(code); }

void Application::Minimize() {
  if (minimized_) return;
  Initialize();
  // The owned forms go with the application window, as one program.
  ::ShowOwnedPopups(window_.Handle(), FALSE);
  ::ShowWindow(window_.Handle(), SW_MINIMIZE);
  minimized_ = true;
  if (OnMinimize) OnMinimize();
}

void Application::Restore() {
  if (!minimized_) return;
  ::ShowWindow(window_.Handle(), SW_RESTORE);
  ::ShowOwnedPopups(window_.Handle(), TRUE);
  minimized_ = false;
  if (OnRestore) OnRestore();
}

void Application::ShowException(std::string_view text) noexcept {
  try {
    std::string message(text);
    if (ExceptionReporter) {
      ExceptionReporter(message);
      return;
    }
    // A pending quit request would end the box's own message loop at once;
    // it is taken out while the box is up and posted again afterwards.
    MSG quit;
    bool quitPending = ::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    HWND owner = ::GetActiveWindow();
    ShowMessageBox(owner, message, Title(), MB_OK | MB_ICONSTOP);
    if (quitPending) ::PostQuitMessage(static_cast<int>(quit.wParam));
  } catch (...) {
    // The report itself must not throw into a window procedure.
  }
}

void Application::ResetQuitState() noexcept {
  terminated_ = false;
  quitCode_ = -1;
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace vorlane::framework
