#include "framework/media_player.h"

namespace vorlane::framework {

MediaPlayer::MediaPlayer() : window_(*this) {}

MediaPlayer::~MediaPlayer() {
  OnNotify = nullptr;
  Close();
}

void MediaPlayer::NotifyWindow::Create() { CreateMessageWindow("VorlaneMediaPlayer"); }

void MediaPlayer::NotifyWindow::WndProc(Message& message) {
  if (message.msg == MM_MCINOTIFY) {
    // A late report of a device closed since is not this player's any more.
    const auto device = static_cast<MCIDEVICEID>(message.lParam);
    if (device != 0 && device == owner_.device_ && owner_.OnNotify) owner_.OnNotify(owner_, message.wParam);
    message.result = 0;
    return;
  }
  DefaultHandler(message);
}

DWORD MediaPlayer::TakeNotifyFlag(DWORD_PTR& callback) {
  if (!notify_) return 0;
  notify_ = false;
  if (!window_.HandleAllocated()) window_.Create();
  callback = reinterpret_cast<DWORD_PTR>(window_.Handle());
  return MCI_NOTIFY;
}

bool MediaPlayer::Send(UINT command, DWORD flags, void* parameters) {
  error_ = ::mciSendCommandA(device_, command, flags, reinterpret_cast<DWORD_PTR>(parameters));
  return error_ == 0;
}

bool MediaPlayer::Open() {
  if (IsOpen()) Close();
  MCI_OPEN_PARMSA open{};
  open.lpstrElementName = fileName_.c_str();
  // Only the element: MCI picks the device by the file's type.
  DWORD flags = MCI_OPEN_ELEMENT | MCI_WAIT | TakeNotifyFlag(open.dwCallback);
  error_ = ::mciSendCommandA(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open));
  if (error_ != 0) return false;
  device_ = open.wDeviceID;
  MCI_SET_PARMS format{};
  format.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  ::mciSendCommandA(device_, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&format));
  return true;
}

bool MediaPlayer::Play() {
  if (!IsOpen()) return false;
  MCI_PLAY_PARMS play{};
  return Send(MCI_PLAY, TakeNotifyFlag(play.dwCallback), &play);
}

bool MediaPlayer::Stop() {
  if (!IsOpen()) return false;
  MCI_GENERIC_PARMS stop{};
  return Send(MCI_STOP, MCI_WAIT | TakeNotifyFlag(stop.dwCallback), &stop);
}

bool MediaPlayer::Rewind() {
  if (!IsOpen()) return false;
  MCI_SEEK_PARMS seek{};
  return Send(MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT | TakeNotifyFlag(seek.dwCallback), &seek);
}

bool MediaPlayer::Close() {
  if (!IsOpen()) return false;
  MCI_GENERIC_PARMS close{};
  const bool closed = Send(MCI_CLOSE, MCI_WAIT | TakeNotifyFlag(close.dwCallback), &close);
  // A device that will not close is given up all the same: it is never used again.
  device_ = 0;
  return closed;
}

DWORD MediaPlayer::DeviceType() const noexcept {
  if (!IsOpen()) return 0;
  MCI_GETDEVCAPS_PARMS caps{};
  caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
  if (::mciSendCommandA(device_, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&caps)) !=
      0)
    return 0;
  return caps.dwReturn;
}

namespace {
bool Status(MCIDEVICEID device, DWORD item, DWORD_PTR& value) noexcept {
  MCI_STATUS_PARMS status{};
  status.dwItem = item;
  if (::mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)) != 0)
    return false;
  value = status.dwReturn;
  return true;
}
}  // namespace

DWORD MediaPlayer::Position() const noexcept {
  DWORD_PTR position = 0;
  return IsOpen() && Status(device_, MCI_STATUS_POSITION, position) ? static_cast<DWORD>(position) : 0;
}

MediaPlayer::Mode MediaPlayer::GetMode() const noexcept {
  DWORD_PTR mode = 0;
  if (!IsOpen() || !Status(device_, MCI_STATUS_MODE, mode)) return Mode::NotReady;
  switch (mode) {
    case MCI_MODE_STOP: return Mode::Stopped;
    case MCI_MODE_PLAY: return Mode::Playing;
    case MCI_MODE_RECORD: return Mode::Recording;
    case MCI_MODE_SEEK: return Mode::Seeking;
    case MCI_MODE_PAUSE: return Mode::Paused;
    case MCI_MODE_OPEN: return Mode::Open;
    default: return Mode::NotReady;
  }
}

}  // namespace vorlane::framework
