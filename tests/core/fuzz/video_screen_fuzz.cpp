// The Screen Video decoder on arbitrary bytes: frames (a length byte before
// each, in fours) decoded in turn by one decoder, so blocks left unchanged
// meet pictures of every size; nothing may read past a frame, and the
// picture always holds width × height pixels.
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/video/screen_video_decoder.h"

using namespace vorlane::swf::video;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScreenVideoDecoder decoder(VideoLimits{.maxWidth = 160, .maxHeight = 128});
    std::span<const std::uint8_t> rest(data, size);
    VideoImage image;
    while (!rest.empty()) {
        const std::size_t length = std::min<std::size_t>(rest[0] * 4u, rest.size() - 1);
        const auto frame = rest.subspan(1, length);
        rest = rest.subspan(1 + length);
        (void)decoder.IsKeyFrame(frame);
        (void)decoder.Decode(frame);
        if (decoder.Image(image) && image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
            __builtin_trap();
    }
    return 0;
}
