// The FLV reader on arbitrary bytes: the header, every tag, the audio and
// video packet headers and the script data; no read past the bytes given and
// no tag outside them. Then the same bytes played as NetStream plays them:
// ticks, a seek back, a pause, to the end.
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/video/flv.h"
#include "runtime/video/flv_playback.h"

using namespace vorlane::swf::video;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto header = ReadFlvHeader(file);
    if (!header) return 0;
    FlvTagReader reader(file, *header);
    while (auto tag = reader.Next()) {
        if (tag->body.data() < data || tag->body.data() + tag->body.size() > data + size) __builtin_trap();
        switch (tag->type) {
        case FlvTagType::Audio: (void)ReadAudioPacket(tag->body); break;
        case FlvTagType::Video: (void)ReadVideoPacket(tag->body); break;
        case FlvTagType::Script: (void)ReadScriptTag(tag->body, AmfLimits{.maxDepth = 8, .maxValues = 256}); break;
        }
    }
    FlvPlayback playback(VideoLimits{.maxWidth = 160, .maxHeight = 128});
    playback.Play(std::vector<std::uint8_t>(data, data + size));
    VideoImage image;
    for (int tick = 0; tick < 8; ++tick) {
        (void)playback.Advance(250);
        (void)playback.TakeAudio();
        if (playback.Picture(image) && image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
            __builtin_trap();
        if (tick == 3) playback.Seek(0.2);
        if (tick == 5) playback.Pause(true);
        if (tick == 6) playback.Pause(false);
    }
    return 0;
}
