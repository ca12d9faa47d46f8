#pragma once
// The background audio's device on Windows: the framework's MCI media
// player, with one refusal of its own: a MIDI file is not opened when the
// system has no MIDI output, because the sequencer would open and then
// never play nor report an end. The program then plays on in silence.

#include <functional>
#include <string>

#include "core/desktop/background_audio.h"
#include "framework/media_player.h"

namespace vorlane::desktop {

// midiOutGetNumDevs.
[[nodiscard]] std::function<UINT()> SystemMidiOutputCount();

class BackgroundAudioPlayer final : public AudioDevice {
 public:
  explicit BackgroundAudioPlayer(std::function<UINT()> midiOutputs = SystemMidiOutputCount())
      : midiOutputs_(std::move(midiOutputs)) {}

  [[nodiscard]] framework::MediaPlayer& Player() noexcept { return player_; }

  bool IsOpen() const override { return player_.IsOpen(); }
  const std::string& FileName() const override { return player_.FileName(); }
  bool Open(const std::string& path) override;
  bool Play(bool notify) override;
  void Stop() override { player_.Stop(); }
  void SeekToStart() override { player_.Rewind(); }
  void Close() override { player_.Close(); }
  AudioMode Mode() override;

 private:
  std::function<UINT()> midiOutputs_;
  framework::MediaPlayer player_;
};

// What an MCI notification code means for the background audio.
[[nodiscard]] AudioNotice AudioNoticeOf(WPARAM notifyCode) noexcept;

}  // namespace vorlane::desktop
