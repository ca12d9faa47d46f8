#pragma once
// An invisible media player over the system's media control interface
// (MCI): one file at a time, the device chosen by the file's type, and an
// OnNotify event when a command that asked for it finishes.
//
// The notify flag belongs to the next command only: SetNotify(true) before
// Play() asks MCI to report that play's end; the flag is cleared by every
// command that uses it.

#include <windows.h>
#include <mmsystem.h>

#include <functional>
#include <string>

#include "framework/window.h"

namespace vorlane::framework {

class MediaPlayer {
 public:
  enum class Mode { NotReady, Stopped, Playing, Recording, Seeking, Paused, Open };

  MediaPlayer();
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
  [[nodiscard]] const std::string& FileName() const noexcept { return fileName_; }
  void SetNotify(bool notify) noexcept { notify_ = notify; }

  // Each returns false when MCI refused; Error() then holds MCI's code.
  bool Open();
  bool Play();
  bool Stop();
  bool Rewind();  // seek to the start
  bool Close();

  [[nodiscard]] bool IsOpen() const noexcept { return device_ != 0; }
  [[nodiscard]] MCIDEVICEID DeviceId() const noexcept { return device_; }
  // MCI_DEVTYPE_WAVEFORM_AUDIO, MCI_DEVTYPE_SEQUENCER, ...; 0 when closed or unknown.
  [[nodiscard]] DWORD DeviceType() const noexcept;
  [[nodiscard]] Mode GetMode() const noexcept;
  // Milliseconds from the start; 0 when closed.
  [[nodiscard]] DWORD Position() const noexcept;
  [[nodiscard]] MCIERROR Error() const noexcept { return error_; }

  // MM_MCINOTIFY of this player's device: MCI_NOTIFY_SUCCESSFUL,
  // MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_ABORTED or MCI_NOTIFY_FAILURE.
  std::function<void(MediaPlayer& sender, WPARAM notifyCode)> OnNotify;

 private:
  class NotifyWindow : public Window {
   public:
    explicit NotifyWindow(MediaPlayer& owner) : owner_(owner) {}
    void Create();

   protected:
    void WndProc(Message& message) override;

   private:
    MediaPlayer& owner_;
  };

  // The flags and callback of one command, taking the notify flag.
  DWORD TakeNotifyFlag(DWORD_PTR& callback);
  bool Send(UINT command, DWORD flags, void* parameters);

  NotifyWindow window_;
  std::string fileName_;
  MCIDEVICEID device_ = 0;
  bool notify_ = false;
  MCIERROR error_ = 0;
};

}  // namespace vorlane::framework
