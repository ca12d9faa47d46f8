// NetConnection and NetStream in ActionScript 1/2: a file beside the movie
// played on the movie's clock, its status codes reaching onStatus as info
// objects, its metadata reaching onMetaData, time and seek as scripts see them.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"
#include "core/video/video_fixtures.h"
#include "runtime/video/flv.h"
#include "runtime/video/video_decoder.h"

namespace vt = vorlane::testing;
using V = vt::Value;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

// ns.<handler> = function (a) { trace(prefix + a.<first> + " " + a.<second>); }
vt::Actions Handler(const std::string& handler, const std::string& prefix, const std::string& first,
                    const std::string& second) {
    vt::Actions body;
    body.Push(V::Str(prefix)).Get("a").Push(V::Str(first)).GetMember().Add2().Push(V::Str(" ")).Add2();
    body.Get("a").Push(V::Str(second)).GetMember().Add2().Op(0x26);  // trace
    return vt::Actions().Get("ns").Push(V::Str(handler)).DefineFunction("", {"a"}, body).SetMember();
}

vt::Actions CallNs(const std::string& method, std::initializer_list<V> args) {
    vt::Actions a;
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) a.Push(*it);
    a.Push(V::Int(static_cast<int>(args.size()))).Get("ns").Push(V::Str(method)).CallMethod().Pop();
    return a;
}

vt::Actions TraceTime() { return vt::Actions().Push(V::Str("time ")).Get("ns").Push(V::Str("time")).GetMember().Add2().Op(0x26); }

TEST(SwfNetStream, PlaysAFileBesideTheMovieWithStatusMetadataTimeAndSeek) {
    vt::Movie m(100, 100, 10, 8);  // 10 frames a second: 100 ms a tick
    vt::Actions setup;
    setup.Push(V::Str("nc")).Push({V::Int(0), V::Str("NetConnection")}).NewObject().SetVariable();
    setup.Push({V::Null(), V::Int(1)}).Get("nc").Push(V::Str("connect")).CallMethod().Op(0x26);  // trace(nc.connect(null))
    setup.Push(V::Str("ns")).Get("nc").Push({V::Int(1), V::Str("NetStream")}).NewObject().SetVariable();
    setup.Append(Handler("onStatus", "status ", "level", "code"));
    setup.Append(Handler("onMetaData", "meta ", "width", "height"));
    setup.Append(CallNs("play", {V::Str("clip.flv")}));
    m.Do(setup).ShowFrame();
    m.Do(TraceTime()).ShowFrame();
    m.Do(TraceTime().Append(CallNs("seek", {V::Num(0.65)})).Append(TraceTime())).ShowFrame();
    m.Do(TraceTime().Append(CallNs("pause", {}))).ShowFrame();
    m.Do(TraceTime().Append(CallNs("pause", {V::Bool(false)}))).ShowFrame();
    m.Do(vt::Actions().Stop()).ShowFrame();

    RecordingHost host;
    const auto flv = vorlane::swf::video::testing::ReadFixture("h263_testsrc_72x56.flv");
    host.files["clip.flv"] = std::string(flv.begin(), flv.end());
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    for (int i = 0; i < 12; ++i) player->Tick();
    const std::vector<std::string> expected = {
        "true",
        "time 0",  // the next frame's script runs before the stream's first tick
        "status status NetStream.Play.Start",
        "status status NetStream.Buffer.Full",
        "meta 72 56",
        "time 0",  // the clock starts once the buffer is full
        "time 0.4",  // the key frame at or before 0.65 s
        "status status NetStream.Seek.Notify",
        "time 0.5",
        "time 0.5",  // paused a tick
        "status status NetStream.Buffer.Flush",
        "status status NetStream.Play.Stop",
        "status status NetStream.Buffer.Empty",
    };
    EXPECT_EQ(host.traces, expected);
    EXPECT_EQ(host.filesRead, std::vector<std::string>{"clip.flv"});
}

TEST(SwfNetStream, AMissingFileReportsStreamNotFoundAsAnError) {
    vt::Movie m(100, 100, 10, 8);
    vt::Actions setup;
    setup.Push(V::Str("ns")).Push({V::Null(), V::Int(1), V::Str("NetStream")}).NewObject().SetVariable();
    setup.Append(Handler("onStatus", "", "level", "code"));
    setup.Append(CallNs("play", {V::Str("missing.flv")}));
    m.Do(setup).ShowFrame().Do(vt::Actions().Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    for (int i = 0; i < 3; ++i) player->Tick();
    EXPECT_EQ(host.traces, std::vector<std::string>{"error NetStream.Play.StreamNotFound"});
}

}  // namespace

namespace {

TEST(SwfNetStream, AVideoInstanceShowsTheStreamAttachedToItOverItsDeclaredSize) {
    vt::Movie m(160, 120, 10, 8);
    // A video instance with no frames of its own, 144 × 112: the 72 × 56 stream drawn twice its size.
    const std::uint16_t id = m.DefineRaw(60, {0, 0, 144, 0, 112, 0, 0x02, 2});
    m.PlaceAt(id, 1, 0, 0, "v");
    vt::Actions setup;
    setup.Push(V::Str("ns")).Push({V::Null(), V::Int(1), V::Str("NetStream")}).NewObject().SetVariable();
    setup.Push(V::Str("ns")).GetVariable();  // v.attachVideo(ns)
    setup.Push(V::Int(1)).Get("v").Push(V::Str("attachVideo")).CallMethod().Pop();
    setup.Append(CallNs("play", {V::Str("clip.flv")}));
    m.Do(setup).ShowFrame().Do(vt::Actions().Stop()).ShowFrame();

    RecordingHost host;
    const auto flv = vorlane::swf::video::testing::ReadFixture("h263_testsrc_72x56.flv");
    host.files["clip.flv"] = std::string(flv.begin(), flv.end());
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(RenderMovie(*player).At(20, 20), 0u);  // nothing before the stream's first tick

    // The stream's pictures, decoded here one after another.
    std::vector<video::VideoImage> pictures;
    {
        const auto header = video::ReadFlvHeader(flv);
        video::FlvTagReader reader(flv, *header);
        auto decoder = video::MakeVideoDecoder(2, 0, 0);
        while (auto tag = reader.Next())
            if (tag->type == video::FlvTagType::Video) {
                (void)decoder->Decode(video::ReadVideoPacket(tag->body)->data);
                pictures.emplace_back();
                decoder->Image(pictures.back());
            }
    }
    ASSERT_EQ(pictures.size(), 8u);
    ASSERT_NE(pictures[0].pixels, pictures[2].pixels);
    // The first tick fills the buffer and shows the picture at 0 s; each tick after moves 100 ms on.
    for (std::size_t shown = 0; shown < 3; ++shown) {
        player->Tick();
        const Image image = RenderMovie(*player);
        const video::VideoImage& picture = pictures[shown];
        int wrong = 0;
        for (int y = 0; y < picture.height; y += 3)
            for (int x = 0; x < picture.width; x += 3)
                wrong += image.At(2 * x + 1, 2 * y + 1) != picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
        EXPECT_EQ(wrong, 0) << "picture " << shown;
        EXPECT_EQ(image.At(150, 60), 0u);
    }
}

}  // namespace

namespace {

TEST(SwfNetStream, TheFilesSoundReachesTheHostAndTheMixerInStepWithItsClock) {
    vt::Movie m(100, 100, 10, 8);
    vt::Actions setup;
    setup.Push(V::Str("ns")).Push({V::Null(), V::Int(1), V::Str("NetStream")}).NewObject().SetVariable();
    setup.Append(CallNs("play", {V::Str("sine.flv")}));
    m.Do(setup).ShowFrame().Do(vt::Actions().Stop()).ShowFrame();
    RecordingHost host;
    // 0.5 s of a 441 Hz sine as 16-bit PCM at 11025 Hz, in packets about 93 ms apart (fixtures/README.md).
    const auto flv = vorlane::swf::video::testing::ReadFixture("h263_pcm_sine_32x32.flv");
    host.files["sine.flv"] = std::string(flv.begin(), flv.end());
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);

    auto bytesPlayed = [&] {
        std::size_t total = 0;
        for (const auto& block : host.sounds) {
            EXPECT_TRUE(block.stream);
            EXPECT_EQ(block.sampleRate, 11025);
            EXPECT_EQ(block.bitsPerSample, 16);
            total += block.data.size();
        }
        return total;
    };
    player->Tick();  // the buffer fills; the packet at 0 ms comes due
    EXPECT_EQ(bytesPlayed(), 2048u);
    player->Tick();  // 100 ms: the packet at 93 ms
    EXPECT_EQ(bytesPlayed(), 4096u);
    std::vector<std::int16_t> out(2 * 2048);
    EXPECT_GT(player->mixer.Mix(out), 0u);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 1000);  // the sine, not silence
    for (int i = 0; i < 8; ++i) player->Tick();
    EXPECT_EQ(bytesPlayed(), 5u * 2048 + 786);  // every packet once
}

}  // namespace
