// The decoder against the encoding tool's own decoding of the same stream
// (fixtures/README.md): every sample within kTolerance, since two correct
// inverse transforms may round a sample differently and P pictures carry that on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "runtime/video/flv.h"
#include "runtime/video/h263_decoder.h"
#include "core/video/video_fixtures.h"

namespace vorlane::swf::video {
namespace {

constexpr int kTolerance = 2;

std::vector<std::vector<std::uint8_t>> VideoFrames(std::span<const std::uint8_t> file) {
    std::vector<std::vector<std::uint8_t>> frames;
    const auto header = ReadFlvHeader(file);
    if (!header) return frames;
    FlvTagReader reader(file, *header);
    while (auto tag = reader.Next())
        if (tag->type == FlvTagType::Video)
            if (auto packet = ReadVideoPacket(tag->body)) frames.emplace_back(packet->data.begin(), packet->data.end());
    return frames;
}

struct Difference {
    int largest = 0;
    double mean = 0;
};

// The picture against one frame of planar 4:2:0 samples.
Difference Compare(const YuvPicture& picture, const std::uint8_t* expected) {
    Difference result;
    long total = 0, count = 0;
    auto plane = [&](const std::vector<std::uint8_t>& samples, int stride, int width, int height) {
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const int d = std::abs(samples[static_cast<std::size_t>(row) * stride + col] - *expected++);
                result.largest = std::max(result.largest, d);
                total += d;
                ++count;
            }
    };
    plane(picture.y, picture.lumaStride, picture.width, picture.height);
    plane(picture.u, picture.chromaStride, (picture.width + 1) / 2, (picture.height + 1) / 2);
    plane(picture.v, picture.chromaStride, (picture.width + 1) / 2, (picture.height + 1) / 2);
    result.mean = static_cast<double>(total) / static_cast<double>(count);
    return result;
}

struct Fixture {
    const char* name;
    int width, height;
    std::size_t frames;
    std::size_t keyEvery;
};

// A still pattern at a middling quantiser, and a moving one at the finest quantiser (long
// vectors, large levels that need the escape code).
constexpr Fixture kFixtures[] = {
    {"h263_testsrc_72x56", 72, 56, 8, 4},
    {"h263_moving_96x64", 96, 64, 10, 10},
};

TEST(H263Decoder, MatchesTheEncodingToolsOwnDecodingOfIAndPPictures) {
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.name);
        const auto frames = VideoFrames(testing::ReadFixture(std::string(fixture.name) + ".flv"));
        const auto expected = testing::ReadFixture(std::string(fixture.name) + ".yuv");
        const std::size_t frameBytes = static_cast<std::size_t>(fixture.width * fixture.height) +
                                       2 * static_cast<std::size_t>((fixture.width / 2) * (fixture.height / 2));
        ASSERT_EQ(frames.size(), fixture.frames);
        ASSERT_EQ(expected.size(), frames.size() * frameBytes);
        // The tool's decoding leaves out the filter the pictures' deblocking flag asks for: compared with
        // it off (the filter has a test of its own).
        H263Decoder decoder({}, 1);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(decoder.Decode(frames[i]), DecodeStatus::Decoded) << "frame " << i;
            const YuvPicture& picture = decoder.Picture();
            ASSERT_EQ(picture.width, fixture.width);
            ASSERT_EQ(picture.height, fixture.height);
            EXPECT_EQ(decoder.LastHeader().type,
                      i % fixture.keyEvery == 0 ? H263PictureType::Intra : H263PictureType::Inter);
            const Difference d = Compare(picture, &expected[i * frameBytes]);
            EXPECT_LE(d.largest, kTolerance) << "frame " << i;
            EXPECT_LT(d.mean, 0.1) << "frame " << i;
        }
    }
}

// The picture type sits after the start code (17 bits), version (5), reference (8) and size (3, 8, 8).
void SetPictureType(std::vector<std::uint8_t>& frame, int type) {
    const int bit = 17 + 5 + 8 + 3 + 8 + 8;
    for (int i = 0; i < 2; ++i) {
        const int at = bit + i, mask = 0x80 >> (at % 8);
        const bool set = ((type >> (1 - i)) & 1) != 0;
        frame[at / 8] = static_cast<std::uint8_t>(set ? frame[at / 8] | mask : frame[at / 8] & ~mask);
    }
}

TEST(H263Decoder, ADisposablePictureIsShownButNeverBecomesTheReference) {
    auto frames = VideoFrames(testing::ReadFixture("h263_testsrc_72x56.flv"));
    ASSERT_GE(frames.size(), 3u);
    H263Header header;
    ASSERT_TRUE(ReadH263Header(frames[1], header));
    ASSERT_EQ(header.type, H263PictureType::Inter);

    H263Decoder plain;
    ASSERT_EQ(plain.Decode(frames[0]), DecodeStatus::Decoded);
    const YuvPicture intra = plain.Picture();
    ASSERT_EQ(plain.Decode(frames[1]), DecodeStatus::Decoded);
    const YuvPicture afterFirst = plain.Picture();

    auto disposable = frames[1];
    SetPictureType(disposable, 2);
    H263Decoder decoder;
    ASSERT_EQ(decoder.Decode(frames[0]), DecodeStatus::Decoded);
    ASSERT_EQ(decoder.Decode(disposable), DecodeStatus::Decoded);
    EXPECT_EQ(decoder.LastHeader().type, H263PictureType::Disposable);
    EXPECT_EQ(decoder.Picture().y, afterFirst.y);  // shown like the P picture it was
    EXPECT_NE(decoder.Picture().y, intra.y);
    // Predicted again from the I picture, not from the disposable one.
    ASSERT_EQ(decoder.Decode(frames[1]), DecodeStatus::Decoded);
    EXPECT_EQ(decoder.Picture().y, afterFirst.y);
    EXPECT_EQ(decoder.Picture().u, afterFirst.u);
}

TEST(H263Decoder, PPicturesWithoutAMatchingReferenceAreDropped) {
    const auto frames = VideoFrames(testing::ReadFixture("h263_testsrc_72x56.flv"));
    ASSERT_GE(frames.size(), 2u);
    H263Decoder decoder;
    EXPECT_EQ(decoder.Decode(frames[1]), DecodeStatus::Dropped);
    EXPECT_TRUE(decoder.Picture().Empty());

    // An I picture of another size replaces the reference; a P picture of the old size is then dropped.
    ASSERT_EQ(decoder.Decode(frames[0]), DecodeStatus::Decoded);
    // Size code 0 with 8-bit width and height: 16 × 16, an I picture of one macroblock whose luma
    // blocks have only a DC of 64 (samples 64) and chroma blocks 128.
    const std::vector<std::uint8_t> small = {0x00, 0x00, 0x80, 0x00, 0x08, 0x08, 0x04,
                                             0x26, 0x80, 0x80, 0x80, 0x81, 0x01, 0x00};
    EXPECT_EQ(decoder.Decode(small), DecodeStatus::Decoded);
    EXPECT_EQ(decoder.Picture().width, 16);
    EXPECT_EQ(decoder.Picture().height, 16);
    EXPECT_EQ(decoder.Picture().y, std::vector<std::uint8_t>(256, 64));
    EXPECT_EQ(decoder.Picture().u, std::vector<std::uint8_t>(64, 128));
    EXPECT_EQ(decoder.Decode(frames[1]), DecodeStatus::Dropped);
    EXPECT_EQ(decoder.Picture().width, 16);

    const std::vector<std::vector<std::uint8_t>> unreadable = {
        {}, {0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x00, 0x00, 0x87, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // version 28
    };
    for (const auto& frame : unreadable) EXPECT_EQ(decoder.Decode(frame), DecodeStatus::Dropped);
    H263Decoder limited(VideoLimits{.maxWidth = 64, .maxHeight = 64});
    EXPECT_EQ(limited.Decode(frames[0]), DecodeStatus::Dropped);  // 72 wide
}

TEST(H263Decoder, TheDeblockingFlagSmoothsBlockEdgesByTheQuantisersStrengthUnlessTheStreamSaysOtherwise) {
    // 16 × 16, the deblocking flag set, quantiser 31 (strength 12): left luma blocks 64, right ones 96.
    const std::vector<std::uint8_t> frame = {0x00, 0x00, 0x80, 0x00, 0x08, 0x08, 0x1F,
                                             0xA6, 0x80, 0xC0, 0x80, 0xC1, 0x01, 0x00};
    struct Case {
        std::uint8_t streamSetting;
        std::array<int, 4> acrossTheEdge;  // columns 6 to 9 of every row
    } cases[] = {
        // A B | C D = 64 64 | 96 96: the step (A - 4B + 4C - D) / 8 = 12, all of it within the strength,
        // moves B and C by 12; A and D move by (A - D) / 4 = -8, held to half of that.
        {0, {70, 76, 84, 90}},
        {1, {64, 64, 96, 96}},  // the stream turns it off
        {2, {70, 76, 84, 90}},
    };
    for (const Case& c : cases) {
        H263Decoder decoder({}, c.streamSetting);
        ASSERT_EQ(decoder.Decode(frame), DecodeStatus::Decoded);
        const YuvPicture& picture = decoder.Picture();
        ASSERT_EQ(picture.width, 16);
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(picture.y[static_cast<std::size_t>(row) * picture.lumaStride + 6 + col], c.acrossTheEdge[col])
                    << "setting " << int(c.streamSetting) << " row " << row << " column " << 6 + col;
            EXPECT_EQ(picture.y[static_cast<std::size_t>(row) * picture.lumaStride], 64);  // far from any edge
        }
    }
}

TEST(H263Decoder, AFrameCutShortKeepsWhatDecodedAndReadsNoFurther) {
    const auto frames = VideoFrames(testing::ReadFixture("h263_testsrc_72x56.flv"));
    ASSERT_GE(frames.size(), 2u);
    H263Decoder whole;
    ASSERT_EQ(whole.Decode(frames[0]), DecodeStatus::Decoded);
    const YuvPicture intra = whole.Picture();
    for (std::size_t which : {std::size_t{0}, std::size_t{1}}) {
        const auto& frame = frames[which];
        for (std::size_t cut = 0; cut < frame.size(); ++cut) {
            // A copy of exactly `cut` bytes, so the address checks catch any read past it.
            const std::vector<std::uint8_t> part(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut));
            H263Decoder decoder;
            if (which == 1) ASSERT_EQ(decoder.Decode(frames[0]), DecodeStatus::Decoded);
            const DecodeStatus status = decoder.Decode(part);
            if (status == DecodeStatus::Dropped) continue;
            const YuvPicture& picture = decoder.Picture();
            ASSERT_EQ(picture.width, 72);
            // The top-left macroblock decodes from the first bytes; after a cut in a P picture the
            // rest stays as the I picture had it.
            if (which == 1 && status == DecodeStatus::Damaged && cut < 8)
                EXPECT_EQ(picture.y, intra.y) << cut;
        }
    }
}

}  // namespace
}  // namespace vorlane::swf::video
