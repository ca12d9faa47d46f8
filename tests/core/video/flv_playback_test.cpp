// An FLV file on the movie's clock: status codes in the reference's order,
// frames decoded as their time comes, seeks landing on key frames, pause.
#include <gtest/gtest.h>

#include "core/video/video_fixtures.h"
#include "runtime/video/flv_playback.h"

namespace vorlane::swf::video {
namespace {

// Flattens notices into one list in delivery order. A script call appears as "script:" plus its
// name, so one comparison covers status codes, script calls and the order between them.
std::vector<std::string> Codes(const std::vector<StreamNotice>& notices) {
    std::vector<std::string> out;
    for (const auto& n : notices) out.push_back(n.kind == StreamNotice::Kind::Script ? "script:" + n.call.name : n.code);
    return out;
}

// The fixture's pictures decoded one after another, to compare with.
std::vector<VideoImage> Pictures(const std::vector<std::uint8_t>& file) {
    // Gives one entry per video tag, so with this fixture index i is the picture due at i × 100
    // ms. The header and packets are dereferenced unchecked: the file passed in must be a readable
    // FLV.
    std::vector<VideoImage> out;
    const auto header = ReadFlvHeader(file);
    FlvTagReader reader(file, *header);
    auto decoder = MakeVideoDecoder(2, 0, 0);
    while (auto tag = reader.Next())
        if (tag->type == FlvTagType::Video) {
            (void)decoder->Decode(ReadVideoPacket(tag->body)->data);
            out.emplace_back();
            decoder->Image(out.back());
        }
    return out;
}

TEST(FlvPlayback, PlaysSeeksPausesAndEndsWithTheReferencesStatusCodes) {
    const auto file = testing::ReadFixture("h263_testsrc_72x56.flv");  // 8 frames, 100 ms apart, key frames 0 and 4
    const auto pictures = Pictures(file);
    ASSERT_EQ(pictures.size(), 8u);
    FlvPlayback stream;
    stream.Play(file);
    // Advancing by 0 ms delivers what Play left waiting and decodes the picture due at time 0
    // without moving the clock.
    auto notices = stream.Advance(0);
    EXPECT_EQ(Codes(notices), (std::vector<std::string>{"NetStream.Play.Start", "NetStream.Buffer.Full", "script:onMetaData"}));
    ASSERT_EQ(notices.back().call.arguments.size(), 1u);
    EXPECT_EQ(AmfMember(notices.back().call.arguments[0], "width")->number, 72);
    EXPECT_EQ(stream.Width(), 72);
    EXPECT_EQ(stream.BytesTotal(), file.size());
    VideoImage image;
    ASSERT_TRUE(stream.Picture(image));
    EXPECT_EQ(image.pixels, pictures[0].pixels);

    // At 250 ms the frames due at 0, 100 and 200 ms have come, so picture 2 shows, while Time
    // reports the clock itself and not that frame's timestamp.
    EXPECT_TRUE(Codes(stream.Advance(250)).empty());
    EXPECT_DOUBLE_EQ(stream.Time(), 0.25);
    ASSERT_TRUE(stream.Picture(image));
    EXPECT_EQ(image.pixels, pictures[2].pixels);

    // A seek to 0.65 s lands on the key frame at 0.4 s; onMetaData is not delivered again.
    stream.Seek(0.65);
    // The position changes inside Seek, but its notice waits for the next Advance.
    EXPECT_DOUBLE_EQ(stream.Time(), 0.4);
    EXPECT_EQ(Codes(stream.Advance(0)), (std::vector<std::string>{"NetStream.Seek.Notify"}));
    ASSERT_TRUE(stream.Picture(image));
    EXPECT_EQ(image.pixels, pictures[4].pixels);
    stream.Seek(0);
    EXPECT_EQ(Codes(stream.Advance(0)), (std::vector<std::string>{"NetStream.Seek.Notify"}));
    ASSERT_TRUE(stream.Picture(image));
    EXPECT_EQ(image.pixels, pictures[0].pixels);

    stream.Pause(true);
    // Time passed while paused is discarded, not saved up: after these 500 ms the clock still
    // stands at 0, and playback resumes from there.
    EXPECT_TRUE(Codes(stream.Advance(500)).empty());
    EXPECT_DOUBLE_EQ(stream.Time(), 0);
    stream.Pause(false);
    // One step of 2000 ms runs over the seven remaining frames and the end together, so the three
    // closing codes arrive in a single batch and the clock stops at the last frame.
    EXPECT_EQ(Codes(stream.Advance(2000)),
              (std::vector<std::string>{"NetStream.Buffer.Flush", "NetStream.Play.Stop", "NetStream.Buffer.Empty"}));
    EXPECT_DOUBLE_EQ(stream.Time(), 0.7);  // the last frame's time
    EXPECT_FALSE(stream.Playing());
    ASSERT_TRUE(stream.Picture(image));
    EXPECT_EQ(image.pixels, pictures[7].pixels);
    // The closing codes are delivered once; further time after the end adds none.
    EXPECT_TRUE(Codes(stream.Advance(100)).empty());
}

TEST(FlvPlayback, AFileThatIsNoFlvIsNotFoundAndACutOnePlaysWhatItHolds) {
    FlvPlayback stream;
    stream.Play({'n', 'o', 't', ' ', 'a', 'n', ' ', 'f', 'l', 'v'});
    // Play reports nothing itself: an unreadable file shows up as a notice on the next Advance.
    EXPECT_EQ(Codes(stream.Advance(0)), (std::vector<std::string>{"NetStream.Play.StreamNotFound"}));
    EXPECT_FALSE(stream.Playing());

    auto file = testing::ReadFixture("h263_testsrc_72x56.flv");
    file.resize(file.size() / 2);
    // The same object is used again on purpose: a failed Play must not keep a later one from
    // working.
    stream.Play(file);
    (void)stream.Advance(0);
    const auto end = Codes(stream.Advance(5000));
    // Must be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.back(), "NetStream.Buffer.Empty");
    EXPECT_LT(stream.Time(), 0.7);
}

}  // namespace
}  // namespace vorlane::swf::video
