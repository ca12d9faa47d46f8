// Embedded video: DefineVideoStream and VideoFrame tags shown in step with the
// timeline (a placement's ratio names the frame), drawn over the stream's
// declared size, and a goto backwards decoding again from the key frame.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"
#include "core/video/video_fixtures.h"
#include "runtime/video/flv.h"
#include "runtime/video/embedded_video.h"
#include "runtime/video/video_decoder.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

std::vector<vt::Bytes> FixtureFrames() {
    const auto file = video::testing::ReadFixture("h263_testsrc_72x56.flv");
    std::vector<vt::Bytes> frames;
    const auto header = video::ReadFlvHeader(file);
    if (!header) return frames;
    video::FlvTagReader reader(file, *header);
    while (auto tag = reader.Next())
        if (tag->type == video::FlvTagType::Video)
            if (auto packet = video::ReadVideoPacket(tag->body)) frames.emplace_back(packet->data.begin(), packet->data.end());
    return frames;
}

// The stream (72 × 56 pictures) declared at twice their size, one frame a timeline frame;
// the last frame goes back to frame 3 (0-based 2) and stops.
vt::Movie VideoMovie(const std::vector<vt::Bytes>& frames) {
    vt::Movie m(160, 120);
    vt::Bytes stream;
    auto u16 = [&](std::uint16_t v) { stream.push_back(v & 0xFF); stream.push_back(v >> 8); };
    u16(static_cast<std::uint16_t>(frames.size()));
    u16(144);
    u16(112);
    stream.push_back(0x02);  // deblocking off, no smoothing
    stream.push_back(2);     // Sorenson H.263
    const std::uint16_t id = m.DefineRaw(60, stream);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        vt::PlaceOptions place;
        place.ratio = static_cast<std::uint16_t>(i);
        place.move = i > 0;
        m.Place(i == 0 ? id : 0, 1, place);
        vt::Bytes tag = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(i),
                         static_cast<std::uint8_t>(i >> 8)};
        tag.insert(tag.end(), frames[i].begin(), frames[i].end());
        m.RawTag(61, tag);
        if (i + 1 == frames.size()) m.Do(vt::Actions().GotoFrame(2).Stop());
        m.ShowFrame();
    }
    return m;
}

TEST(EmbeddedVideo, EachTimelineFrameShowsItsVideoFrameStretchedOverTheDeclaredSize) {
    const auto frames = FixtureFrames();
    ASSERT_EQ(frames.size(), 8u);
    // The pictures as the decoder makes them, one after another, with the deblocking the stream turns
    // off (the fixture's pictures ask for it: the stream's setting wins).
    std::vector<video::VideoImage> expected(frames.size());
    auto decoder = video::MakeVideoDecoder(2, 0, 0, {}, 1);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(decoder->Decode(frames[i]), video::DecodeStatus::Decoded);
        ASSERT_TRUE(decoder->Image(expected[i]));
    }
    ASSERT_NE(expected[1].pixels, expected[6].pixels);

    auto player = LoadPlayer(VideoMovie(frames), nullptr);
    ASSERT_TRUE(player);
    auto check = [&](std::size_t frame) {
        const Image image = RenderMovie(*player);
        const video::VideoImage& picture = expected[frame];
        int wrong = 0;
        for (int y = 0; y < picture.height; y += 3)
            for (int x = 0; x < picture.width; x += 3)
                wrong += image.At(2 * x + 1, 2 * y + 1) != picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
        EXPECT_EQ(wrong, 0) << "timeline frame " << frame;
        EXPECT_EQ(image.At(150, 60), 0u);  // past the declared width: nothing drawn
    };
    for (std::size_t frame = 0; frame + 1 < frames.size(); ++frame) {
        EXPECT_EQ(player->CurrentFrame(), static_cast<int>(frame));
        check(frame);
        player->Tick();
    }
    // The last frame's goto took the playhead back to frame 2: decoded again from frame 0, the key frame.
    EXPECT_EQ(player->CurrentFrame(), 2);
    check(2);
}

TEST(EmbeddedVideo, FramesThatCannotBeDecodedDrawNothingAndTheMovieGoesOn) {
    auto frames = FixtureFrames();
    ASSERT_EQ(frames.size(), 8u);
    frames[0].assign(frames[0].size(), 0xFF);  // no picture start: the P frames after it have no reference
    auto player = LoadPlayer(VideoMovie(frames), nullptr);
    ASSERT_TRUE(player);
    for (int i = 0; i < 4; ++i) {
        const Image image = RenderMovie(*player);
        EXPECT_EQ(image.At(20, 20), 0u) << i;
        player->Tick();
    }
    // Frame 4 is a key frame: the picture comes back.
    const Image image = RenderMovie(*player);
    EXPECT_EQ(Image::Alpha(image.At(20, 20)), 255);
}

}  // namespace

namespace {

TEST(EmbeddedVideo, AGotoFarPastTheKeyFrameCatchesUpAFewFramesAStep) {
    const auto frames = FixtureFrames();
    ASSERT_EQ(frames.size(), 8u);
    VideoStreamDef stream;
    stream.codec = 2;
    stream.width = 72;
    stream.height = 56;
    for (std::uint16_t i = 0; i < 4; ++i) stream.frames[i] = frames[i];  // a key frame, then three P frames
    std::vector<video::VideoImage> expected(4);
    auto decoder = video::MakeVideoDecoder(2, 0, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(decoder->Decode(frames[i]), video::DecodeStatus::Decoded);
        decoder->Image(expected[i]);
    }
    video::EmbeddedVideo embedded(stream, video::VideoLimits{.maxFramesPerStep = 2});
    EXPECT_TRUE(embedded.ShowFrame(3));  // frames 0 and 1 this step
    EXPECT_EQ(embedded.Image().pixels, expected[1].pixels);
    EXPECT_EQ(embedded.FrameShown(), -1);
    EXPECT_TRUE(embedded.ShowFrame(3));  // 2 and 3 the next
    EXPECT_EQ(embedded.Image().pixels, expected[3].pixels);
    EXPECT_EQ(embedded.FrameShown(), 3);
    EXPECT_FALSE(embedded.ShowFrame(3));
}

}  // namespace
