// The FLV reader on arbitrary bytes: the header, every tag, the audio and
// video packet headers and the script data; no read past the bytes given and
// no tag outside them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/video/flv.h"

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
    return 0;
}
