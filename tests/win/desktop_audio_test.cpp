// Background audio through the real media control interface under the test
// environment's null sound device: counted plays end with the device closed,
// a stop and a start resume where the play stopped, and what is not playable
// (a MIDI file without MIDI output, an item that is not audio) stays silent.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/desktop/background_audio.h"
#include "desktop/background_audio_player.h"
#include "desktop_audio_files.h"

namespace vorlane::desktop {
namespace {

class BackgroundAudioMci : public ::testing::Test {
 protected:
  void TearDown() override {
    audio_.Close();
    for (const std::string& file : files_) ::DeleteFileA(file.c_str());
  }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + std::to_string(::GetCurrentProcessId()) + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    files_.push_back(path);
    return path;
  }

  // The engine's wiring: each notification is recorded; one that asks for
  // the replay step gets it from the message loop.
  void Listen(bool loopSwitch) {
    player_.Player().OnNotify = [this, loopSwitch](framework::MediaPlayer&, WPARAM code) {
      notices_.push_back(code);
      if (BackgroundAudio::WantsReplay(AudioNoticeOf(code), loopSwitch, false)) replayPending_ = true;
    };
  }

  // Runs the message loop until done() or a generous bound passes.
  template <typename Done>
  bool PumpUntil(Done done, DWORD boundMs = 20000) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
      if (::GetTickCount() - start > boundMs) return false;
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
      if (replayPending_) {
        replayPending_ = false;
        audio_.ReplayStep();
      }
      ::Sleep(5);
    }
    return true;
  }

  static bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  BackgroundAudioPlayer player_{[] { return 0u; }};
  BackgroundAudio audio_{player_, Exists};
  std::vector<WPARAM> notices_;
  bool replayPending_ = false;
  std::vector<std::string> files_;
};

TEST_F(BackgroundAudioMci, LoopSwitchWithPlayCountThreePlaysThreeTimesThenCloses) {
  const std::string music = Write("three.wav", Wave(200));
  Listen(true);
  audio_.Start(music, 3);
  ASSERT_TRUE(player_.IsOpen()) << "MCI error " << player_.Player().Error();
  EXPECT_EQ(player_.Player().DeviceType(), static_cast<DWORD>(MCI_DEVTYPE_WAVEFORM_AUDIO));
  ASSERT_TRUE(PumpUntil([&] { return !player_.IsOpen(); })) << "still open after " << notices_.size() << " notices";
  EXPECT_EQ(notices_, (std::vector<WPARAM>(3, MCI_NOTIFY_SUCCESSFUL)));
  EXPECT_EQ(audio_.PlaysRemaining(), 1);
}

TEST_F(BackgroundAudioMci, WithoutTheLoopSwitchItPlaysOnceAndStaysOpen) {
  const std::string music = Write("once.wav", Wave(200));
  Listen(false);
  audio_.Start(music, 3);
  ASSERT_TRUE(PumpUntil([&] { return !notices_.empty(); }));
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(notices_, (std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_TRUE(player_.IsOpen());
  EXPECT_EQ(player_.Mode(), AudioMode::Stopped);
}

TEST_F(BackgroundAudioMci, StopAndStartResumeWhereThePlayStopped) {
  const std::string music = Write("long.wav", Wave(8000));
  Listen(true);
  audio_.Start(music, 2);
  ASSERT_TRUE(PumpUntil([&] { return player_.Player().Position() > 200; }));
  audio_.Stop();
  EXPECT_EQ(player_.Mode(), AudioMode::Stopped);
  const DWORD stoppedAt = player_.Player().Position();
  // The stop ends the play early: that is no end of the play, nothing replays.
  PumpUntil([] { return false; }, 300);
  EXPECT_FALSE(replayPending_);
  for (WPARAM notice : notices_) EXPECT_NE(notice, static_cast<WPARAM>(MCI_NOTIFY_SUCCESSFUL));
  audio_.Start(music, 2);
  EXPECT_TRUE(audio_.Playing());
  EXPECT_GE(player_.Player().Position(), stoppedAt);
  EXPECT_EQ(audio_.PlaysRemaining(), 2);
}

TEST_F(BackgroundAudioMci, WhatCannotBePlayedStaysSilent) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"notaudio.wav", std::vector<std::uint8_t>(300, 'x')},
      {"empty.wav", {}},
      {"text.txt", {'h', 'i'}},
      {"song.mid", Midi()},  // no MIDI output here
  };
  for (const auto& c : cases) {
    Listen(true);
    audio_.Start(Write(c.name, c.bytes), 0);
    EXPECT_FALSE(player_.IsOpen()) << c.name;
    EXPECT_FALSE(audio_.Playing()) << c.name;
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(notices_.empty()) << c.name;
  }
}

TEST(BackgroundAudioPlayerMidi, ASequencerOpensOnlyWithAMidiOutput) {
  char folder[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + std::to_string(::GetCurrentProcessId()) + "output.mid";
  const std::vector<std::uint8_t> midi = Midi();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(midi.data()),
                                               static_cast<std::streamsize>(midi.size()));
  {
    BackgroundAudioPlayer withOutput([] { return 1u; });
    ASSERT_TRUE(withOutput.Open(path)) << "MCI error " << withOutput.Player().Error();
    EXPECT_EQ(withOutput.Player().DeviceType(), static_cast<DWORD>(MCI_DEVTYPE_SEQUENCER));
    withOutput.Close();
    BackgroundAudioPlayer without([] { return 0u; });
    EXPECT_FALSE(without.Open(path));
    EXPECT_FALSE(without.IsOpen());
  }
  ::DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace vorlane::desktop
