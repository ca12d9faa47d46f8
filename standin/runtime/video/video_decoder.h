// One interface over the codecs, so embedded streams and NetStream share them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "runtime/video/h263_decoder.h"

namespace vorlane::swf::video {

// Premultiplied ARGB (0xAARRGGBB), a row after another.
struct VideoImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    [[nodiscard]] virtual DecodeStatus Decode(std::span<const std::uint8_t> frame) noexcept = 0;
    // Whether a frame starts a picture of its own (decodable with no reference).
    virtual bool IsKeyFrame(std::span<const std::uint8_t> frame) const noexcept = 0;
    virtual void Reset() noexcept = 0;
    // The picture last decoded; false (and out untouched) until one is.
    virtual bool Image(VideoImage& out) const = 0;
};

// A decoder for one of the FLV codec numbers. A codec we cannot decode shows
// each frame as opaque black of the size given, never as garbage.
// deblocking: the stream's setting (0 as each frame says, 1 off, 2 and up on).
std::unique_ptr<VideoDecoder> MakeVideoDecoder(std::uint8_t codec, int width, int height, VideoLimits limits = {},
                                               std::uint8_t deblocking = 0);

}  // namespace vorlane::swf::video
