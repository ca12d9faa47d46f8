// An embedded stream (DefineVideoStream and its VideoFrame tags) shown at a
// frame number: going forward decodes the frames between, going anywhere
// else starts again from the last key frame at or before it.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/movie/movie.h"
#include "runtime/video/video_decoder.h"

namespace vorlane::swf::video {

class EmbeddedVideo {
public:
    explicit EmbeddedVideo(const VideoStreamDef& stream, VideoLimits limits = {});

    // Brings the picture to frame `number` (or towards it, within the limit of frames a step); true when
    // the picture changed.
    bool ShowFrame(std::uint16_t number);
    // The picture shown; empty (width 0) until a frame decodes.
    const VideoImage& Image() const { return image; }
    int FrameShown() const { return shown; }

private:
    const VideoStreamDef& stream;  // not owned: the movie's definition outlives its instances
    VideoLimits limits;
    std::unique_ptr<VideoDecoder> decoder;
    VideoImage image;
    int decoded = -1;  // the last frame fed to the decoder
    int shown = -1;
};

}  // namespace vorlane::swf::video
