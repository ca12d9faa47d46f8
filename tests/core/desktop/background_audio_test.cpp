#include "core/desktop/background_audio.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vorlane::desktop {
namespace {

// A device that plays instantly: each play ends at once, the test delivers
// its end by calling the replay step as the notification would.
class FakeDevice final : public AudioDevice {
 public:
  bool openFails = false;
  std::vector<std::string> calls;
  AudioMode mode = AudioMode::NotReady;
  int position = 0;  // where a resumed play starts

  bool IsOpen() const override { return open_; }
  const std::string& FileName() const override { return file_; }
  bool Open(const std::string& path) override {
    calls.push_back("open " + path);
    if (openFails) return false;
    open_ = true;
    file_ = path;
    mode = AudioMode::Stopped;
    return true;
  }
  bool Play(bool notify) override {
    calls.push_back(std::string("play from ") + std::to_string(position) + (notify ? " notify" : ""));
    mode = AudioMode::Playing;
    return true;
  }
  void Stop() override {
    calls.push_back("stop");
    mode = AudioMode::Stopped;
  }
  void SeekToStart() override {
    calls.push_back("seek");
    position = 0;
  }
  void Close() override {
    calls.push_back("close");
    open_ = false;
    file_.clear();
    mode = AudioMode::NotReady;
  }
  AudioMode Mode() override { return mode; }

  // The play ran to its end.
  void End() {
    mode = AudioMode::Stopped;
    position = 100;
  }

 private:
  bool open_ = false;
  std::string file_;
};

struct Fixture {
  FakeDevice device;
  std::set<std::string> files{"C:\\work\\music.wav"};
  BackgroundAudio audio{device, [this](const std::string& path) { return files.count(path) > 0; }};

  // Plays to the end and runs the replay step after every end, as the
  // notification does with the loop switch on; counts the plays.
  int PlayAll(int limit = 100) {
    int plays = 0;
    while (device.IsOpen() && device.mode == AudioMode::Playing && plays < limit) {
      ++plays;
      device.End();
      if (BackgroundAudio::WantsReplay(AudioNotice::Successful, true, false)) audio.ReplayStep();
    }
    return plays;
  }
};

const std::string kMusic = "C:\\work\\music.wav";

TEST(BackgroundAudio, PlayCountGivesThatManyPlaysThenTheDeviceCloses) {
  for (int count : {1, 2, 3, 7}) {
    Fixture f;
    f.audio.Start(kMusic, count);
    EXPECT_EQ(f.PlayAll(), count) << count;
    EXPECT_FALSE(f.device.IsOpen()) << count;
    EXPECT_EQ(f.device.calls.back(), "close");
  }
}

TEST(BackgroundAudio, EveryReplayStartsFromTheBeginningAndAsksForItsEnd) {
  Fixture f;
  f.audio.Start(kMusic, 3);
  EXPECT_EQ(f.audio.PlaysRemaining(), 3);
  f.PlayAll();
  EXPECT_EQ(f.device.calls,
            (std::vector<std::string>{"open " + kMusic, "play from 0 notify", "seek", "play from 0 notify", "seek",
                                      "play from 0 notify", "seek", "close"}));
}

TEST(BackgroundAudio, PlayCountZeroIsEndless) {
  Fixture f;
  f.audio.Start(kMusic, 0);
  EXPECT_EQ(f.audio.PlaysRemaining(), kEndlessPlays);
  EXPECT_EQ(f.PlayAll(500), 500);
  EXPECT_TRUE(f.device.IsOpen());
}

TEST(BackgroundAudio, OnlyAPlayThatRanToItsEndIsReplayed) {
  struct Case {
    AudioNotice notice;
    bool loop, mute, replay;
  } cases[] = {
      {AudioNotice::Successful, true, false, true},   {AudioNotice::Successful, false, false, false},
      {AudioNotice::Successful, true, true, false},   {AudioNotice::Aborted, true, false, false},
      {AudioNotice::Superseded, true, false, false},  {AudioNotice::Failure, true, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BackgroundAudio::WantsReplay(c.notice, c.loop, c.mute), c.replay)
        << static_cast<int>(c.notice) << c.loop << c.mute;
}

TEST(BackgroundAudio, StopThenStartResumesWhereItStoppedWithoutResettingTheCount) {
  Fixture f;
  f.audio.Start(kMusic, 3);
  f.device.End();
  f.audio.ReplayStep();  // second play
  f.device.position = 40;
  f.audio.Stop();
  EXPECT_FALSE(f.audio.Playing());
  f.audio.Start(kMusic, 3);
  EXPECT_EQ(f.device.calls.back(), "play from 40 notify");
  EXPECT_EQ(f.audio.PlaysRemaining(), 2);
  EXPECT_TRUE(f.audio.Playing());
  EXPECT_EQ(f.PlayAll(), 2);  // the resumed second play and the third
}

TEST(BackgroundAudio, AStartAfterTheLastPlayOpensAnew) {
  Fixture f;
  f.audio.Start(kMusic, 1);
  f.PlayAll();
  ASSERT_FALSE(f.device.IsOpen());
  f.audio.Start(kMusic, 2);
  EXPECT_EQ(f.PlayAll(), 2);
}

TEST(BackgroundAudio, MissingFileOrFailedDeviceStaysSilent) {
  Fixture f;
  f.audio.Start("", 3);
  f.audio.Start("C:\\work\\gone.wav", 3);
  EXPECT_TRUE(f.device.calls.empty());
  f.device.openFails = true;
  f.audio.Start(kMusic, 3);
  EXPECT_EQ(f.device.calls, (std::vector<std::string>{"open " + kMusic}));
  EXPECT_FALSE(f.audio.Playing());
  f.audio.Stop();
  f.audio.ReplayStep();
  f.audio.Close();
  EXPECT_EQ(f.device.calls.size(), 1u);  // a closed device is left alone
}

TEST(BackgroundAudio, ReplayStepStopsADeviceThatIsStillPlaying) {
  Fixture f;
  f.audio.Start(kMusic, 3);
  f.audio.ReplayStep();
  EXPECT_EQ(f.device.calls.back(), "stop");
  EXPECT_EQ(f.audio.PlaysRemaining(), 3);
}

}  // namespace
}  // namespace vorlane::desktop
