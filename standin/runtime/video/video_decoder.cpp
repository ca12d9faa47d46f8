/*
 * Puts the codecs behind the VideoDecoder interface and chooses one by codec number. Sorenson
 * H.263 and Screen Video get real decoders; other numbers get one that ignores the frame's bytes
 * and answers with black. Decode changes a decoder's state, and Image copies the current picture
 * out on request.
 */
#include "runtime/video/video_decoder.h"

#include <algorithm>

#include "runtime/video/flv.h"
#include "runtime/video/screen_video_decoder.h"

namespace vorlane::swf::video {
namespace {

class SorensonDecoder final : public VideoDecoder {
public:
    SorensonDecoder(VideoLimits limits, std::uint8_t deblocking) : decoder(limits, deblocking) {}
    DecodeStatus Decode(std::span<const std::uint8_t> frame) noexcept override { return decoder.Decode(frame); }
    bool IsKeyFrame(std::span<const std::uint8_t> frame) const noexcept override {
        // Parsed into a local header, so asking about a frame leaves the decoder's reference and
        // last header as they were.
        H263Header header;
        return ReadH263Header(frame, header) && header.type == H263PictureType::Intra;
    }
    void Reset() noexcept override { decoder.Reset(); }
    bool Image(VideoImage& out) const override {
        const YuvPicture& picture = decoder.Picture();
        if (picture.Empty()) return false;
        out.width = picture.width;
        out.height = picture.height;
        // Converted anew at each call and not in Decode, so frames decoded merely to reach a later
        // one skip the colour conversion.
        out.pixels = ToArgb(picture);
        return true;
    }

private:
    H263Decoder decoder;
};

// Codecs without a decoder here: every frame is a key frame of black.
class BlackDecoder final : public VideoDecoder {
public:
    // A negative size becomes 0, and then Decode drops every frame and Image keeps returning
    // false.
    BlackDecoder(int width, int height, VideoLimits limits)
        : width(std::clamp(width, 0, limits.maxWidth)), height(std::clamp(height, 0, limits.maxHeight)) {}
    DecodeStatus Decode(std::span<const std::uint8_t>) noexcept override {
        if (width == 0 || height == 0) return DecodeStatus::Dropped;
        seen = true;
        return DecodeStatus::Decoded;
    }
    bool IsKeyFrame(std::span<const std::uint8_t>) const noexcept override { return true; }
    void Reset() noexcept override { seen = false; }
    bool Image(VideoImage& out) const override {
        if (!seen) return false;
        out.width = width;
        out.height = height;
        out.pixels.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
        return true;
    }

private:
    int width, height;
    bool seen = false;
};

}  // namespace

std::unique_ptr<VideoDecoder> MakeVideoDecoder(std::uint8_t codec, int width, int height, VideoLimits limits,
                                               std::uint8_t deblocking) {
    if (codec == static_cast<std::uint8_t>(VideoCodec::SorensonH263)) return std::make_unique<SorensonDecoder>(limits, deblocking);
    if (codec == static_cast<std::uint8_t>(VideoCodec::ScreenVideo)) return std::make_unique<ScreenVideoDecoder>(limits);
    // The width and height passed in matter here alone; the other two decoders take their size
    // from the frames.
    return std::make_unique<BlackDecoder>(width, height, limits);
}

}  // namespace vorlane::swf::video
