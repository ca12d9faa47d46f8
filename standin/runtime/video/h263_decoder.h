// Sorenson H.263, the video format's variant of ITU-T H.263 baseline: a
// picture header of its own (sizes up to 65535, a deblocking flag, two
// escape forms for coefficients), then macroblocks in raster order with no
// group-of-blocks headers. I pictures, P pictures and disposable P pictures
// (shown, never used as a reference).
#pragma once

#include <cstdint>
#include <span>

#include "runtime/video/yuv_picture.h"

namespace vorlane::swf::video {

enum class H263PictureType : std::uint8_t { Intra = 0, Inter = 1, Disposable = 2 };

struct H263Header {
    int version = 0;
    int width = 0, height = 0;
    H263PictureType type = H263PictureType::Intra;
    bool deblocking = false;
    int quantizer = 1;
};

enum class DecodeStatus : std::uint8_t {
    Decoded,   // the whole picture
    Damaged,   // the bitstream broke off: the macroblocks before the damage are new, the rest as before
    Dropped,   // nothing shown changed (a bad header, no reference picture, a size change in a P picture)
};

struct VideoLimits {
    int maxWidth = 4096, maxHeight = 4096;
    // Frames one step of an embedded stream decodes (a goto far past its key frame): the rest follow in
    // the steps after, so a long run of P frames costs a few frames' time each step, never a hang.
    int maxFramesPerStep = 600;
};

class H263Decoder {
public:
    // deblocking: the stream's setting: 0 as each picture's flag says, 1 never, 2 and up always.
    explicit H263Decoder(VideoLimits limits = {}, std::uint8_t deblocking = 0) : limits(limits), deblocking(deblocking) {}

    [[nodiscard]] DecodeStatus Decode(std::span<const std::uint8_t> frame) noexcept;
    // The picture last shown (empty until a picture decodes).
    const YuvPicture& Picture() const { return shown == 0 ? reference : scratch; }
    const H263Header& LastHeader() const { return header; }
    // Forget the reference, as after a seek to a point before the next key frame.
    void Reset() { reference = {}; scratch = {}; shown = 0; }

private:
    VideoLimits limits;
    std::uint8_t deblocking;
    H263Header header;
    YuvPicture reference;  // the last I or P picture
    YuvPicture scratch;    // where a disposable picture is decoded
    int shown = 0;         // 0: reference, 1: scratch
};

// Reads just the picture header (the frame's size and kind).
bool ReadH263Header(std::span<const std::uint8_t> frame, H263Header& header) noexcept;

}  // namespace vorlane::swf::video
