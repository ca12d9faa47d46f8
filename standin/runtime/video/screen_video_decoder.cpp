/*
 * Decodes Screen Video frames into a picture kept between calls. A four-byte header gives block
 * and picture sizes; then each block has a 16-bit big-endian size and that many bytes of zlib
 * data. Decode overwrites just the blocks that carry data, so the kept picture serves as the
 * reference for the others. A new picture size is therefore accepted only when IsKeyFrame finds
 * data in every block.
 */
#include "runtime/video/screen_video_decoder.h"

#include <algorithm>

#include "runtime/movie/bitmap_decode.h"

namespace vorlane::swf::video {
namespace {

struct Layout {
    int blockWidth, blockHeight, width, height;
    // Rounded up so that a cut-off last column counts: width 320 in blocks of 48 gives 367 / 48 =
    // 7 columns, the last 32 wide.
    int columns() const { return (width + blockWidth - 1) / blockWidth; }
    int rows() const { return (height + blockHeight - 1) / blockHeight; }
};

bool ReadLayout(std::span<const std::uint8_t> frame, Layout& layout) {
    if (frame.size() < 4) return false;
    // Four bits of block size in steps of 16, less one, then twelve bits of picture size: bytes
    // 0x31 0x40 give blocks 64 wide and a picture 320 wide.
    layout.blockWidth = ((frame[0] >> 4) + 1) * 16;
    layout.width = ((frame[0] & 0x0F) << 8) | frame[1];
    layout.blockHeight = ((frame[2] >> 4) + 1) * 16;
    layout.height = ((frame[2] & 0x0F) << 8) | frame[3];
    return layout.width > 0 && layout.height > 0;
}

}  // namespace

bool ScreenVideoDecoder::IsKeyFrame(std::span<const std::uint8_t> frame) const noexcept {
    Layout layout;
    if (!ReadLayout(frame, layout)) return false;
    std::size_t at = 4;
    for (int block = 0; block < layout.columns() * layout.rows(); ++block) {
        // at never passes frame.size(), so the unsigned subtraction cannot wrap.
        if (frame.size() - at < 2) return false;
        const std::size_t size = (std::size_t{frame[at]} << 8) | frame[at + 1];
        // Sizes alone decide; nothing is inflated, so a key frame can still turn out damaged in
        // Decode.
        if (size == 0 || frame.size() - at - 2 < size) return false;
        at += 2 + size;
    }
    return true;
}

DecodeStatus ScreenVideoDecoder::Decode(std::span<const std::uint8_t> frame) noexcept {
    Layout layout;
    if (!ReadLayout(frame, layout) || layout.width > limits.maxWidth || layout.height > limits.maxHeight)
        return DecodeStatus::Dropped;
    const bool key = IsKeyFrame(frame);
    if (picture.width != layout.width || picture.height != layout.height) {
        if (!key) return DecodeStatus::Dropped;  // unchanged blocks of a picture never decoded
        picture.width = layout.width;
        picture.height = layout.height;
        // Cleared before the blocks are read: if the frame breaks off, the blocks not reached stay
        // black.
        picture.pixels.assign(static_cast<std::size_t>(layout.width) * layout.height, 0xFF000000u);
    }
    std::size_t at = 4;
    ByteVector pixels;
    for (int row = 0; row < layout.rows(); ++row)
        for (int column = 0; column < layout.columns(); ++column) {
            if (frame.size() - at < 2) return DecodeStatus::Damaged;
            const std::size_t size = (std::size_t{frame[at]} << 8) | frame[at + 1];
            at += 2;
            if (size == 0) continue;
            if (frame.size() - at < size) return DecodeStatus::Damaged;
            const int left = column * layout.blockWidth, bottom = row * layout.blockHeight;
            const int w = std::min(layout.blockWidth, layout.width - left);
            const int h = std::min(layout.blockHeight, layout.height - bottom);
            const std::size_t want = static_cast<std::size_t>(w) * h * 3;
            pixels.clear();
            const bool inflated = InflateBounded(frame.subspan(at, size), want, pixels);
            at += size;
            if (!inflated) return DecodeStatus::Damaged;
            // Rows of the block from its bottom up; the block rows from the picture's bottom up.
            const std::size_t rowsGiven = pixels.size() / (static_cast<std::size_t>(w) * 3);
            for (std::size_t r = 0; r < rowsGiven; ++r) {
                const int y = layout.height - 1 - (bottom + static_cast<int>(r));
                std::uint32_t* line = &picture.pixels[static_cast<std::size_t>(y) * layout.width + left];
                const std::uint8_t* bgr = &pixels[r * static_cast<std::size_t>(w) * 3];
                for (int x = 0; x < w; ++x, bgr += 3)
                    line[x] = 0xFF000000u | (std::uint32_t{bgr[2]} << 16) | (std::uint32_t{bgr[1]} << 8) | bgr[0];
            }
            // The whole rows that did arrive are already stored when a short block ends the frame.
            if (rowsGiven < static_cast<std::size_t>(h)) return DecodeStatus::Damaged;
        }
    return DecodeStatus::Decoded;
}

}  // namespace vorlane::swf::video
