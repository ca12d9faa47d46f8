// Screen Video (the first form): the picture cut into blocks (16 to 256
// pixels a side) laid from the bottom-left, each either zlib-compressed BGR
// rows (bottom row first) or empty, meaning unchanged since the frame before.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/video/h263_decoder.h"
#include "runtime/video/video_decoder.h"

namespace vorlane::swf::video {

class ScreenVideoDecoder final : public VideoDecoder {
public:
    explicit ScreenVideoDecoder(VideoLimits limits = {}) : limits(limits) {}
    DecodeStatus Decode(std::span<const std::uint8_t> frame) noexcept override;
    // A frame with every block present: the form's key frames.
    bool IsKeyFrame(std::span<const std::uint8_t> frame) const noexcept override;
    void Reset() noexcept override { picture = {}; }
    bool Image(VideoImage& out) const override {
        if (picture.width == 0) return false;
        out = picture;
        return true;
    }

private:
    VideoLimits limits;
    VideoImage picture;  // opaque ARGB, top row first
};

}  // namespace vorlane::swf::video
