#include "desktop/background_audio_player.h"

#include <mmsystem.h>

namespace vorlane::desktop {

std::function<UINT()> SystemMidiOutputCount() {
  return [] { return ::midiOutGetNumDevs(); };
}

bool BackgroundAudioPlayer::Open(const std::string& path) {
  player_.SetFileName(path);
  if (!player_.Open()) return false;
  if (player_.DeviceType() == MCI_DEVTYPE_SEQUENCER && (!midiOutputs_ || midiOutputs_() == 0)) {
    player_.Close();
    return false;
  }
  return true;
}

bool BackgroundAudioPlayer::Play(bool notify) {
  player_.SetNotify(notify);
  return player_.Play();
}

AudioMode BackgroundAudioPlayer::Mode() {
  using M = framework::MediaPlayer::Mode;
  switch (player_.GetMode()) {
    case M::Stopped: return AudioMode::Stopped;
    case M::Playing: return AudioMode::Playing;
    case M::Recording: return AudioMode::Recording;
    case M::Seeking: return AudioMode::Seeking;
    case M::Paused: return AudioMode::Paused;
    case M::Open: return AudioMode::Open;
    case M::NotReady: break;
  }
  return AudioMode::NotReady;
}

AudioNotice AudioNoticeOf(WPARAM notifyCode) noexcept {
  switch (notifyCode) {
    case MCI_NOTIFY_SUCCESSFUL: return AudioNotice::Successful;
    case MCI_NOTIFY_SUPERSEDED: return AudioNotice::Superseded;
    case MCI_NOTIFY_ABORTED: return AudioNotice::Aborted;
    default: return AudioNotice::Failure;
  }
}

}  // namespace vorlane::desktop
