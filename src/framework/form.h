#pragma once
// A top-level or child form: a window with creation-parameter hook and the
// create/show/close/destroy/resize events the engine's windows hang their
// behaviour on.
//
// Life of a form: CreateHandle() asks CreateParamsHook for the window's
// parameters (every time the native window is made, also when it is made
// again by RecreateHandle) and creates it. Show() raises OnShow and then
// shows the window. Close() (also on WM_CLOSE) raises OnClose; closing the
// main form ends the message loop. Destroy() raises OnDestroy once and then
// destroys the native window; derived forms call it from their destructor
// so their members are still alive when the event runs.

#include <windows.h>

#include <functional>

#include "framework/window.h"

namespace vorlane::framework {

enum class CloseAction { None, Hide, Free };

class Form : public Window {
 public:
  Form();
  ~Form() override;

  void CreateHandle();
  // Destroys and creates the native window again; OnDestroy does not run.
  void RecreateHandle();

  void Show();
  void Hide();
  // How Show() shows the window: SW_SHOW, or SW_SHOWMAXIMIZED for a form
  // that starts maximised.
  void SetShowCommand(int command) noexcept { showCommand_ = command; }
  [[nodiscard]] bool Visible() const noexcept;
  void Close();
  void Destroy() noexcept;
  [[nodiscard]] bool Destroying() const noexcept { return destroying_; }

  void SetBounds(int left, int top, int width, int height);
  [[nodiscard]] RECT Bounds() const noexcept;
  [[nodiscard]] RECT ClientBounds() const noexcept;
  void SetCaption(const std::string& caption);

  // Fills in the window's parameters; the default is an overlapped window
  // owned by the application window.
  std::function<void(CreateParams& params)> OnCreateParams;
  std::function<void()> OnShow;
  std::function<void()> OnHide;
  std::function<void(CloseAction& action)> OnClose;
  std::function<void()> OnDestroy;
  std::function<void()> OnResize;
  // Sees every key pressed in the form or in one of its controls before they
  // do; true when the key was handled here (Esc closing a dialog).
  std::function<bool(WPARAM key)> OnKeyPreview;

  // For the message loop: offers a key-down message to the form that holds
  // the window it is for.
  [[nodiscard]] static bool PreviewKey(const MSG& msg);

 protected:
  virtual void CreateParamsHook(CreateParams& params);
  void WndProc(Message& message) override;

 private:
  int showCommand_ = SW_SHOW;
  bool destroying_ = false;
  bool destroyed_ = false;
};

}  // namespace vorlane::framework
