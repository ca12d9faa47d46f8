#include "runtime/video/embedded_video.h"

#include <algorithm>

namespace vorlane::swf::video {

EmbeddedVideo::EmbeddedVideo(const VideoStreamDef& stream, VideoLimits limits)
    : stream(stream), limits(limits), decoder(MakeVideoDecoder(stream.codec, stream.width, stream.height, limits, stream.deblocking)) {}

bool EmbeddedVideo::ShowFrame(std::uint16_t number) {
    if (number == shown) return false;
    const auto target = stream.frames.upper_bound(number);  // just past the frame wanted
    auto from = stream.frames.end();
    if (decoded >= 0 && decoded < number) {
        // Forward: carry on from the frame decoded last, or from a key frame on the way.
        from = stream.frames.upper_bound(static_cast<std::uint16_t>(decoded));
        for (auto it = from; it != target; ++it)
            if (decoder->IsKeyFrame(it->second)) from = it;
    } else {
        // Anywhere else: back to the key frame at or before it.
        for (auto it = target; it != stream.frames.begin();) {
            --it;
            if (decoder->IsKeyFrame(it->second)) {
                from = it;
                break;
            }
        }
        if (from == stream.frames.end()) return false;  // nothing at or before it can be decoded
        decoder->Reset();
    }
    const bool changes = from != target;
    int budget = std::max(1, limits.maxFramesPerStep);
    auto it = from;
    for (; it != target && budget > 0; ++it, --budget) {
        (void)decoder->Decode(it->second);
        decoded = it->first;
    }
    shown = it == target ? number : -1;  // short of it: the next step carries on
    return changes && decoder->Image(image);
}

}  // namespace vorlane::swf::video
