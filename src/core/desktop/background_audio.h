#pragma once
// The packed program's background audio: started at showing, played once,
// a set number of times or endlessly, stopped and resumed by the user's
// switch. The device (a media player over the system's media control
// interface on Windows) sits behind AudioDevice.

#include <cstdint>
#include <functional>
#include <string>

namespace vorlane::desktop {

enum class AudioMode { NotReady, Stopped, Playing, Recording, Seeking, Paused, Open };

// How a command that asked for notification ended.
enum class AudioNotice { Successful, Superseded, Aborted, Failure };

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  [[nodiscard]] virtual bool IsOpen() const = 0;
  [[nodiscard]] virtual const std::string& FileName() const = 0;
  // Opens the file with the device its type selects; false leaves it closed.
  virtual bool Open(const std::string& path) = 0;
  // From the current position; with notify, the end of the play is reported.
  virtual bool Play(bool notify) = 0;
  virtual void Stop() = 0;
  virtual void SeekToStart() = 0;
  virtual void Close() = 0;
  [[nodiscard]] virtual AudioMode Mode() = 0;
};

inline constexpr std::int32_t kEndlessPlays = 2147483647;

class BackgroundAudio {
 public:
  // Neither is owned; fileExists tells whether a file is at a path.
  BackgroundAudio(AudioDevice& device, std::function<bool(const std::string&)> fileExists)
      : device_(device), fileExists_(std::move(fileExists)) {}

  // Start or resume: an open file plays on from where it stopped; otherwise
  // the counter is set from playCount (0 = endless) and the file is opened
  // and played. A missing file or a device that will not open stays silent.
  void Start(const std::string& path, std::int32_t playCount);
  // Stops a device that is open; a closed one is left alone.
  void Stop();
  [[nodiscard]] bool Playing();

  // The device reported the end of a command. True when the replay step
  // should follow: the loop switch is on, the user has not muted the audio,
  // and a play ran to its end. A stopped, replaced or failed play is no end:
  // replaying a play that failed would only fail again, without end.
  [[nodiscard]] static bool WantsReplay(AudioNotice notice, bool loopSwitch, bool audioMute) noexcept;
  // The replay step: a stopped device starts again from the beginning until
  // the counted plays are used up, then closes.
  void ReplayStep();

  // Closes an open device (the destroy step, after stopping).
  void Close();

  [[nodiscard]] std::int32_t PlaysRemaining() const noexcept { return playsRemaining_; }

 private:
  AudioDevice& device_;
  std::function<bool(const std::string&)> fileExists_;
  std::int32_t playsRemaining_ = 0;
};

}  // namespace vorlane::desktop
