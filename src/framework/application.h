#pragma once
// The application object: one per process. It owns the hidden application
// window (which carries the taskbar button and the title; the main form is
// owned by it), runs the message loop, ends it on a quit request with a
// code, and shows errors that escape a window procedure or a start-up hook.

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "framework/window.h"

namespace vorlane::framework {

class Form;

class Application {
 public:
  static Application& Instance();

  // Creates the hidden application window. Safe to call more than once.
  void Initialize();

  [[nodiscard]] HWND Handle() const noexcept { return window_.Handle(); }
  [[nodiscard]] HINSTANCE InstanceHandle() const noexcept { return ::GetModuleHandleA(nullptr); }

  // The title: the application window's caption; message boxes use it.
  [[nodiscard]] std::string Title() const;
  void SetTitle(std::string_view title);

  // The form whose closing ends the program; Run shows it unless told not to.
  void SetMainForm(Form* form) noexcept { mainForm_ = form; }
  [[nodiscard]] Form* MainForm() const noexcept { return mainForm_; }
  bool ShowMainForm = true;

  // Shows the main form (unless ShowMainForm is false) and dispatches
  // messages until a quit request arrives. Returns at once when one already
  // arrived (for instance during start-up).
  void Run();
  // Dispatches every pending message without waiting. A quit request seen
  // here ends the loop of Run at its first turn.
  void ProcessMessages();

  // Ends the message loop with quit code 0.
  void Terminate() { RequestQuit(0); }
  // Posts a quit request carrying a code (not the process exit status).
  void RequestQuit(int code);
  [[nodiscard]] bool Terminated() const noexcept { return terminated_; }
  // The code of the quit request that ended the loop; -1 while none did.
  [[nodiscard]] int QuitCode() const noexcept { return quitCode_; }

  void Minimize();
  void Restore();
  [[nodiscard]] bool Minimized() const noexcept { return minimized_; }

  std::function<void()> OnMinimize;
  std::function<void()> OnRestore;
  std::function<void()> OnActivate;
  std::function<void()> OnDeactivate;

  // The exception report: the error's text in a message box with the title
  // as caption. Tests replace the box through ExceptionReporter.
  void ShowException(std::string_view text) noexcept;
  std::function<void(const std::string& text)> ExceptionReporter;

  // Forgets a previous run's quit request (for tests that run several loops).
  void ResetQuitState() noexcept;

 private:
  class ApplicationWindow : public Window {
   public:
    explicit ApplicationWindow(Application& owner) : owner_(owner) {}
    void Create();

   protected:
    void WndProc(Message& message) override;

   private:
    Application& owner_;
  };

  Application();
  bool DispatchOne(MSG& msg);

  ApplicationWindow window_;
  Form* mainForm_ = nullptr;  // not owned
  std::string title_;
  bool terminated_ = false;
  bool minimized_ = false;
  int quitCode_ = -1;
};

}  // namespace vorlane::framework
