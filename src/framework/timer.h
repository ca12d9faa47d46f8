#pragma once
// Timers.
//
// WindowTimer: a timer with a chosen id on a window of the caller's (the
// engine timer 1231 of the main window); its WM_TIMER goes to that window.
// Timer: a component with its own hidden window, an interval, Enabled and an
// OnTimer event (the Setup delay, the tray click timer, the joystick poll).

#include <windows.h>

#include <functional>

#include "framework/window.h"

namespace vorlane::framework {

class WindowTimer {
 public:
  WindowTimer() noexcept = default;
  ~WindowTimer() { Stop(); }
  WindowTimer(const WindowTimer&) = delete;
  WindowTimer& operator=(const WindowTimer&) = delete;

  // Starts or restarts the timer; false when the system refused it.
  bool Start(HWND window, UINT_PTR id, UINT intervalMs) noexcept;
  void Stop() noexcept;
  [[nodiscard]] bool Running() const noexcept { return window_ != nullptr; }
  [[nodiscard]] UINT_PTR Id() const noexcept { return id_; }

 private:
  HWND window_ = nullptr;
  UINT_PTR id_ = 0;
};

class Timer {
 public:
  Timer();
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void SetInterval(UINT intervalMs);
  [[nodiscard]] UINT Interval() const noexcept { return interval_; }
  void SetEnabled(bool enabled);
  [[nodiscard]] bool Enabled() const noexcept { return enabled_; }

  std::function<void(Timer& sender)> OnTimer;

 private:
  class TimerWindow : public Window {
   public:
    explicit TimerWindow(Timer& owner) : owner_(owner) {}
    void Create();

   protected:
    void WndProc(Message& message) override;

   private:
    Timer& owner_;
  };
  void Update();

  TimerWindow window_;
  UINT interval_ = 1000;
  bool enabled_ = false;
};

}  // namespace vorlane::framework
