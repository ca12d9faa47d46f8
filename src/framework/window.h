#pragma once
// The base of every window the engine creates itself.
//
// One trampoline serves all our window classes: at WM_NCCREATE it takes the
// object from lpCreateParams and keeps it in GWLP_USERDATA; every later
// message goes to the object's current window procedure. That procedure is a
// value that can be replaced at run time; whoever replaces it keeps the old
// one and chains to it for what it does not handle itself (the main window
// and the player control each get a replacement during start-up).
//
// No C++ exception leaves the trampoline: an escaping error is shown by the
// application object's exception report and the message gets its default
// result.

#include <windows.h>

#include <functional>
#include <string>

namespace vorlane::framework {

// One window message on its way through the procedures.
struct Message {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
};

using WindowProcedure = std::function<void(Message&)>;

// How a native window is made: its class and its creation arguments. Forms
// fill it in through their creation-parameter hook.
struct CreateParams {
  std::string className;
  UINT classStyle = CS_DBLCLKS;
  HBRUSH background = nullptr;  // null: WM_ERASEBKGND paints nothing
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
  std::string caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  int width = CW_USEDEFAULT;
  int height = CW_USEDEFAULT;
  HWND parent = nullptr;
  HMENU menu = nullptr;
};

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  [[nodiscard]] HWND Handle() const noexcept { return handle_; }
  [[nodiscard]] bool HandleAllocated() const noexcept { return handle_ != nullptr; }

  // The procedure every message of this window passes through.
  [[nodiscard]] const WindowProcedure& WindowProc() const noexcept { return windowProc_; }
  // Installs a replacement and returns the procedure that was in place, for
  // the replacement to chain to.
  WindowProcedure ReplaceWindowProc(WindowProcedure replacement);

  // Sends a message straight through the current window procedure.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // Destroys the native window (the object stays).
  void DestroyHandle() noexcept;

  // The object behind a native window of ours, or null.
  [[nodiscard]] static Window* FromHandle(HWND window) noexcept;

  // Registers (once per process) a class whose procedure is the trampoline.
  // False when the class exists with another procedure or registration failed.
  static bool RegisterWindowClass(const CreateParams& params);

 protected:
  // Creates the native window; throws std::runtime_error when that fails.
  void CreateNativeWindow(const CreateParams& params);
  // An invisible message-only window of the class (components' own windows).
  void CreateMessageWindow(const char* className);

  // The window's own handling, the end of every chain: the default is the
  // system's default processing.
  virtual void WndProc(Message& message);
  void DefaultHandler(Message& message);

  // Called after WM_NCDESTROY, when the handle is gone.
  virtual void NativeWindowDestroyed() {}

 private:
  static LRESULT CALLBACK Trampoline(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;
  WindowProcedure windowProc_;
};

}  // namespace vorlane::framework
