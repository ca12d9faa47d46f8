#include "framework/window.h"

#include <exception>
#include <stdexcept>

#include "framework/application.h"

namespace vorlane::framework {

Window::Window() : windowProc_([this](Message& message) { WndProc(message); }) {}

Window::~Window() {
  // Replacement procedures may belong to objects that are already gone;
  // the last messages get the default processing only.
  windowProc_ = [this](Message& message) { DefaultHandler(message); };
  DestroyHandle();
}

WindowProcedure Window::ReplaceWindowProc(WindowProcedure replacement) {
  WindowProcedure previous = std::move(windowProc_);
  windowProc_ = std::move(replacement);
  return previous;
}

LRESULT Window::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  Message message{msg, wParam, lParam, 0};
  windowProc_(message);
  return message.result;
}

void Window::DestroyHandle() noexcept {
  if (handle_) ::DestroyWindow(handle_);
}

Window* Window::FromHandle(HWND window) noexcept {
  if (!window) return nullptr;
  WNDPROC procedure = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(window, GWLP_WNDPROC));
  if (procedure != &Window::Trampoline) return nullptr;
  return reinterpret_cast<Window*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
}

bool Window::RegisterWindowClass(const CreateParams& params) {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (::GetClassInfoExA(instance, params.className.c_str(), &existing))
    return existing.lpfnWndProc == &Window::Trampoline;
  WNDCLASSEXA info{};
  info.cbSize = sizeof info;
  info.style = params.classStyle;
  info.lpfnWndProc = &Window::Trampoline;
  info.hInstance = instance;
  info.hIcon = params.icon;
  info.hCursor = params.cursor;
  info.hbrBackground = params.background;
  info.lpszClassName = params.className.c_str();
  return ::RegisterClassExA(&info) != 0;
}

void Window::CreateMessageWindow(const char* className) {
  CreateParams params;
  params.className = className;
  params.classStyle = 0;
  params.style = WS_POPUP;
  params.x = params.y = params.width = params.height = 0;
  params.parent = HWND_MESSAGE;
  CreateNativeWindow(params);
}

void Window::CreateNativeWindow(const CreateParams& params) {
  if (handle_) return;
  if (!RegisterWindowClass(params))
    throw std::runtime_error("Window class " + params.className + " cannot be registered");
  HWND created = ::CreateWindowExA(params.exStyle, params.className.c_str(), params.caption.c_str(), params.style,
                                   params.x, params.y, params.width, params.height, params.parent, params.menu,
                                   ::GetModuleHandleA(nullptr), this);
  if (!created) throw std::runtime_error("Error creating window " + params.className);
}

void Window::WndProc(Message& message) { DefaultHandler(message); }

void Window::DefaultHandler(Message& message) {
  message.result = ::DefWindowProcA(handle_, message.msg, message.wParam, message.lParam);
}

LRESULT CALLBACK Window::Trampoline(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* self = reinterpret_cast<Window*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    self = static_cast<Window*>(create->lpCreateParams);
    if (self) {
      self->handle_ = window;
      ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  }
  // Messages before WM_NCCREATE (WM_GETMINMAXINFO) have no object yet.
  if (!self) return ::DefWindowProcA(window, msg, wParam, lParam);

  Message message{msg, wParam, lParam, 0};
  try {
    self->windowProc_(message);
  } catch (const std::exception& error) {
    Application::Instance().ShowException(error.what());
    message.result = ::DefWindowProcA(window, msg, wParam, lParam);
  } catch (...) {
    Application::Instance().ShowException("Unknown error");
    message.result = ::DefWindowProcA(window, msg, wParam, lParam);
  }
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
    self->NativeWindowDestroyed();
  }
  return message.result;
}

}  // namespace vorlane::framework
