// The Sorenson H.263 decoder on arbitrary bytes: the input is split into
// frames (a length byte before each) decoded in turn by one decoder, so P
// pictures meet references of every size and damage; nothing may read past a
// frame or leave a picture whose planes do not match its size.
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/video/h263_decoder.h"

using namespace vorlane::swf::video;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    H263Decoder decoder(VideoLimits{.maxWidth = 160, .maxHeight = 128});
    std::span<const std::uint8_t> rest(data, size);
    while (!rest.empty()) {
        const std::size_t length = std::min<std::size_t>(rest[0] * 4u, rest.size() - 1);
        const auto frame = rest.subspan(1, length);
        rest = rest.subspan(1 + length);
        (void)decoder.Decode(frame);
        const YuvPicture& picture = decoder.Picture();
        if (!picture.Empty() &&
            (picture.y.size() != static_cast<std::size_t>(picture.lumaStride) * picture.lumaRows ||
             picture.lumaStride < picture.width || picture.lumaRows < picture.height ||
             picture.u.size() != static_cast<std::size_t>(picture.chromaStride) * picture.chromaRows))
            __builtin_trap();
    }
    return 0;
}
