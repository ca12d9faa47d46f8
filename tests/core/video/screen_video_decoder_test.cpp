// Screen Video against the encoding tool's own decoding (lossless, so exact),
// blocks left unchanged, and frames cut short.
#include <gtest/gtest.h>

#include "core/video/video_fixtures.h"
#include "runtime/video/flv.h"
#include "runtime/video/screen_video_decoder.h"

namespace vorlane::swf::video {
namespace {

// Keeps only packets of the Screen Video codec, with the codec byte already taken off, as the
// decoder expects them.
std::vector<std::vector<std::uint8_t>> Frames() {
    const auto file = testing::ReadFixture("screen_testsrc_72x56.flv");
    std::vector<std::vector<std::uint8_t>> frames;
    const auto header = ReadFlvHeader(file);
    if (!header) return frames;
    FlvTagReader reader(file, *header);
    while (auto tag = reader.Next())
        if (auto packet = tag->type == FlvTagType::Video ? ReadVideoPacket(tag->body) : std::nullopt)
            if (packet->codec == static_cast<std::uint8_t>(VideoCodec::ScreenVideo))
                frames.emplace_back(packet->data.begin(), packet->data.end());
    return frames;
}

std::vector<std::uint32_t> ExpectedFrame(std::size_t index) {
    // Read once and shared by later calls, as the tests ask for several frames.
    static const auto rgb = testing::ReadFixture("screen_testsrc_72x56.rgb");
    const std::size_t pixels = 72 * 56;
    std::vector<std::uint32_t> out(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        // Frames lie back to back at three bytes a pixel: 72 × 56 × 3 = 12,096 bytes each, so
        // frame 1 starts at byte 12,096. The index must be within the fixture, as nothing here
        // checks it.
        const std::uint8_t* p = &rgb[(index * pixels + i) * 3];
        // The file has no alpha, so it is set to opaque to match the decoder's pixels.
        out[i] = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return out;
}

TEST(ScreenVideoDecoder, MatchesTheEncodingToolsOwnDecodingExactly) {
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 4u);
    ScreenVideoDecoder decoder;
    VideoImage image;
    // Before a first decoded frame there is no picture to hand out.
    EXPECT_FALSE(decoder.Image(image));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(decoder.IsKeyFrame(frames[i]));
        ASSERT_EQ(decoder.Decode(frames[i]), DecodeStatus::Decoded) << i;
        ASSERT_TRUE(decoder.Image(image));
        ASSERT_EQ(image.width, 72);
        ASSERT_EQ(image.height, 56);
        EXPECT_EQ(image.pixels, ExpectedFrame(i)) << "frame " << i;
    }
}

TEST(ScreenVideoDecoder, AnEmptyBlockKeepsThePictureBeforeAndNeedsOne) {
    const auto frames = Frames();
    ASSERT_GE(frames.size(), 2u);
    // Frame 1 with its first block (the left 64 columns: blocks are 64 × 64) sent empty.
    const std::size_t firstSize = (std::size_t{frames[1][4]} << 8) | frames[1][5];
    // The first four bytes pack the block and picture sizes. Each block then has a two-byte
    // big-endian length and its data, so the copy takes the four bytes, writes a length of 0, and
    // resumes at 6 + firstSize, where the second block's length begins.
    std::vector<std::uint8_t> partial(frames[1].begin(), frames[1].begin() + 4);
    partial.insert(partial.end(), {0, 0});
    partial.insert(partial.end(), frames[1].begin() + 6 + static_cast<std::ptrdiff_t>(firstSize), frames[1].end());

    ScreenVideoDecoder decoder;
    // A key frame has to send every block; one empty block is enough to make it depend on the
    // picture before.
    EXPECT_FALSE(decoder.IsKeyFrame(partial));
    EXPECT_EQ(decoder.Decode(partial), DecodeStatus::Dropped);  // nothing to keep yet
    // Gives the decoder a picture to keep, and shows that the dropped frame did not leave it
    // unusable.
    ASSERT_EQ(decoder.Decode(frames[0]), DecodeStatus::Decoded);
    ASSERT_EQ(decoder.Decode(partial), DecodeStatus::Decoded);
    VideoImage image;
    ASSERT_TRUE(decoder.Image(image));
    const auto before = ExpectedFrame(0), after = ExpectedFrame(1);
    // If the two frames were equal, the mixed picture below would prove nothing.
    ASSERT_NE(before, after);
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 72; ++x) {
            // A 72 × 56 picture has just two blocks, side by side: columns 0 to 63 keep frame 0,
            // and columns 64 to 71 come from frame 1.
            const std::size_t i = static_cast<std::size_t>(y) * 72 + x;
            ASSERT_EQ(image.pixels[i], x < 64 ? before[i] : after[i]) << x << "," << y;
        }
}

TEST(ScreenVideoDecoder, AFrameCutAnywhereDecodesWhatItHoldsAndReadsNoFurther) {
    const auto frames = Frames();
    ASSERT_GE(frames.size(), 1u);
    for (std::size_t cut = 0; cut < frames[0].size(); ++cut) {
        // An exact-size copy, so that a read past the cut leaves the buffer instead of finding the
        // rest of the frame.
        const std::vector<std::uint8_t> part(frames[0].begin(), frames[0].begin() + static_cast<std::ptrdiff_t>(cut));
        ScreenVideoDecoder decoder;
        const DecodeStatus status = decoder.Decode(part);
        // A cut frame is no key frame: with no picture before it, nothing is kept.
        EXPECT_EQ(status, DecodeStatus::Dropped) << cut;
        // With an earlier picture to fall back on, a cut frame may be dropped or partly used, so
        // the check only rules out its being reported as fully decoded. A new decoder for each cut
        // keeps one result from affecting the next.
        ScreenVideoDecoder primed;
        ASSERT_EQ(primed.Decode(frames[1]), DecodeStatus::Decoded);
        EXPECT_NE(primed.Decode(part), DecodeStatus::Decoded) << cut;
    }
}

}  // namespace
}  // namespace vorlane::swf::video
