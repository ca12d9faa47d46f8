// An FLV file played on the movie's clock: what NetStream stands on. It
// indexes the file's tags once, decodes the video frames whose time has come,
// hands out the script data tags (onMetaData, onCuePoint) as they are reached
// and says what happened as status codes, in the order the reference reports
// them: NetStream.Play.Start and NetStream.Buffer.Full when playing starts,
// NetStream.Seek.Notify after a seek, and at the end NetStream.Buffer.Flush,
// NetStream.Play.Stop and NetStream.Buffer.Empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/video/flv.h"
#include "runtime/video/video_decoder.h"

namespace vorlane::swf::video {

struct StreamNotice {
    enum class Kind : std::uint8_t { Status, Error, Script } kind = Kind::Status;
    std::string code;    // Status and Error: the info object's code
    FlvScriptCall call;  // Script: the tag's name and arguments
};

class FlvPlayback {
public:
    explicit FlvPlayback(VideoLimits limits = {}) : limits(limits) {}

    // Starts the file from its beginning; a file that is no FLV gives NetStream.Play.StreamNotFound.
    void Play(std::vector<std::uint8_t> file);
    void Pause(bool pause) { paused = pause && open; }
    bool Paused() const { return paused; }
    // To the last video key frame at or before the time (seconds).
    void Seek(double seconds);
    void Close();

    // Moves the stream's clock on (unless paused), decodes what is due and returns what happened, in order.
    std::vector<StreamNotice> Advance(double milliseconds);

    double Time() const { return clockMs / 1000.0; }  // seconds
    std::size_t BytesLoaded() const { return file.size(); }
    std::size_t BytesTotal() const { return file.size(); }
    bool Playing() const { return open && !ended; }
    // The picture last decoded; false until one is. PictureNumber() goes up with each new one, so each
    // video showing the stream can tell when to take it again.
    bool Picture(VideoImage& out) const { return decoder && decoder->Image(out); }
    std::uint64_t PictureNumber() const { return pictureNumber; }
    // The sound packets that came due since the last call (their bytes valid until the next Play or Close).
    std::vector<FlvAudioPacket> TakeAudio() { return std::exchange(audio, {}); }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    struct Entry {
        FlvTagType type;
        std::uint32_t timestamp;
        std::span<const std::uint8_t> body;  // into file
        bool key = false;                    // video: a key frame
    };

    void Status(const char* code) { pending.push_back(StreamNotice{StreamNotice::Kind::Status, code, {}}); }

    VideoLimits limits;
    std::vector<std::uint8_t> file;
    std::vector<Entry> entries;
    std::vector<bool> scriptDelivered;
    std::unique_ptr<VideoDecoder> decoder;
    std::uint8_t codec = 0xFF;
    std::size_t next = 0;  // the next entry to play
    double clockMs = 0;
    bool open = false, paused = false, ended = false, started = false;
    std::uint64_t pictureNumber = 0;
    int width = 0, height = 0;
    std::vector<StreamNotice> pending;
    std::vector<FlvAudioPacket> audio;
};

}  // namespace vorlane::swf::video
