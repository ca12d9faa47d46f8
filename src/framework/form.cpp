#include "framework/form.h"

#include "framework/application.h"
#include "framework/controls.h"

namespace vorlane::framework {

Form::Form() = default;

Form::~Form() { Destroy(); }

void Form::CreateParamsHook(CreateParams& params) {
  if (OnCreateParams) OnCreateParams(params);
}

void Form::CreateHandle() {
  if (HandleAllocated()) return;
  Application& application = Application::Instance();
  application.Initialize();
  CreateParams params;
  params.className = "VorlaneForm";
  params.cursor = ::LoadCursor(nullptr, IDC_ARROW);
  // The program's icon, which a packed program may have replaced with the author's.
  params.icon = ::LoadIconA(::GetModuleHandleA(nullptr), "MAINICON");
  params.style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  params.parent = application.Handle();
  CreateParamsHook(params);
  CreateNativeWindow(params);
}

void Form::RecreateHandle() {
  if (!HandleAllocated()) {
    CreateHandle();
    return;
  }
  bool wasVisible = Visible();
  DestroyHandle();
  CreateHandle();
  if (wasVisible) ::ShowWindow(Handle(), SW_SHOW);
}

void Form::Show() {
  CreateHandle();
  if (Visible()) return;
  if (OnShow) OnShow();
  // The show handler may have closed or destroyed the form.
  if (HandleAllocated()) ::ShowWindow(Handle(), showCommand_);
}

void Form::Hide() {
  if (!Visible()) return;
  if (OnHide) OnHide();
  if (HandleAllocated()) ::ShowWindow(Handle(), SW_HIDE);
}

bool Form::Visible() const noexcept { return HandleAllocated() && ::IsWindowVisible(Handle()); }

void Form::Close() {
  CloseAction action = CloseAction::Hide;
  if (OnClose) OnClose(action);
  if (action == CloseAction::None) return;
  Application& application = Application::Instance();
  if (application.MainForm() == this) {
    application.Terminate();
  } else if (action == CloseAction::Hide) {
    Hide();
  } else {
    Destroy();
  }
}

void Form::Destroy() noexcept {
  if (destroyed_) return;
  destroyed_ = true;
  destroying_ = true;
  try {
    if (OnDestroy) OnDestroy();
  } catch (const std::exception& error) {
    Application::Instance().ShowException(error.what());
  } catch (...) {
    Application::Instance().ShowException("Unknown error");
  }
  DestroyHandle();
  if (Application::Instance().MainForm() == this) Application::Instance().SetMainForm(nullptr);
}

void Form::SetBounds(int left, int top, int width, int height) {
  if (HandleAllocated())
    ::SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Form::Bounds() const noexcept {
  RECT rect{};
  if (HandleAllocated()) ::GetWindowRect(Handle(), &rect);
  return rect;
}

RECT Form::ClientBounds() const noexcept {
  RECT rect{};
  if (HandleAllocated()) ::GetClientRect(Handle(), &rect);
  return rect;
}

void Form::SetCaption(const std::string& caption) {
  if (HandleAllocated()) ::SetWindowTextA(Handle(), caption.c_str());
}

bool Form::PreviewKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !msg.hwnd) return false;
  auto* form = dynamic_cast<Form*>(Window::FromHandle(::GetAncestor(msg.hwnd, GA_ROOT)));
  return form && form->OnKeyPreview && form->OnKeyPreview(msg.wParam);
}

void Form::WndProc(Message& message) {
  switch (message.msg) {
    case WM_COMMAND:
      // A control's notification goes to the control.
      if (message.lParam != 0) {
        if (Control* control = Control::FromHandle(reinterpret_cast<HWND>(message.lParam))) {
          control->Notify(HIWORD(message.wParam));
          message.result = 0;
          return;
        }
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (Control* control = Control::FromHandle(reinterpret_cast<HWND>(message.lParam))) {
        if (HBRUSH brush = control->PaintColours(reinterpret_cast<HDC>(message.wParam))) {
          message.result = reinterpret_cast<LRESULT>(brush);
          return;
        }
      }
      break;
    case WM_CLOSE:
      Close();
      message.result = 0;
      return;
    case WM_SIZE:
      DefaultHandler(message);
      if (OnResize) OnResize();
      return;
    case WM_SYSCOMMAND:
      // The main form minimises as the whole program (with the taskbar button).
      if ((message.wParam & 0xFFF0) == SC_MINIMIZE && Application::Instance().MainForm() == this) {
        Application::Instance().Minimize();
        message.result = 0;
        return;
      }
      break;
    default:
      break;
  }
  DefaultHandler(message);
}

}  // namespace vorlane::framework
