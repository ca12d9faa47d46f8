#include "core/desktop/background_audio.h"

namespace vorlane::desktop {

void BackgroundAudio::Start(const std::string& path, std::int32_t playCount) {
  if (!path.empty() && device_.IsOpen() && device_.FileName() == path) {
    // Resumed plays keep reporting their end, so looping goes on after a resume.
    device_.Play(true);
    return;
  }
  playsRemaining_ = playCount == 0 ? kEndlessPlays : playCount;
  if (path.empty() || !fileExists_(path)) return;
  if (device_.IsOpen()) device_.Close();
  if (!device_.Open(path)) return;
  device_.Play(true);
}

void BackgroundAudio::Stop() {
  if (device_.IsOpen()) device_.Stop();
}

bool BackgroundAudio::Playing() { return device_.IsOpen() && device_.Mode() == AudioMode::Playing; }

bool BackgroundAudio::WantsReplay(AudioNotice notice, bool loopSwitch, bool audioMute) noexcept {
  return loopSwitch && !audioMute && notice == AudioNotice::Successful;
}

void BackgroundAudio::ReplayStep() {
  if (!device_.IsOpen()) return;
  if (device_.Mode() != AudioMode::Stopped) {
    device_.Stop();
    return;
  }
  device_.SeekToStart();
  if (playsRemaining_ < 2) {
    device_.Close();
    return;
  }
  --playsRemaining_;
  device_.Play(true);
}

void BackgroundAudio::Close() {
  if (device_.IsOpen()) device_.Close();
}

}  // namespace vorlane::desktop
