// Sounds as the host receives them: ADPCM decoded to PCM, MP3 handed over
// for the system's codec, stream blocks one per frame as the timeline plays,
// button sounds on their transitions, damaged data never read past.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

// The bytes are copied while the call is running, so a test can look at them later without relying
// on the block's own data still being there. The three vectors grow by one entry for each call,
// and tests use the same index for them as for the sounds the base class records.
struct CopyingHost : RecordingHost {
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<SoundBlock::Encoding> encodings;
    std::vector<bool> streamed;
    void PlaySound(const SoundBlock& block) override {
        RecordingHost::PlaySound(block);
        data.emplace_back(block.data.begin(), block.data.end());
        encodings.push_back(block.encoding);
        streamed.push_back(block.stream);
    }
};

// The period is counted in samples and the wave starts at zero: with a period of 80 and an
// amplitude of 12000, sample 20 is 12000 and sample 60 is -12000. The amplitude must fit 16 bits.
std::vector<std::int16_t> Sine(std::size_t count, double period, double amplitude) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * i / period))));
    return out;
}

// PCM bytes come low byte first, so 0x34 0x12 reads as 0x1234. The cast restores the sign: 0xFF
// 0xFF is -1. The caller must make sure that byte 2 * i + 1 exists.
std::int16_t SampleAt(const std::vector<std::uint8_t>& pcm, std::size_t i) {
    return static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
}

TEST(SwfSound, AdpcmSoundsArriveAsPcmCloseToTheOriginal) {
    // 5000 samples: more than one 4096-sample packet.
    const auto samples = Sine(5000, 80, 12000);
    for (int bits : {2, 3, 4, 5}) {
        vt::Movie m(10, 10);
        // Format 1 is ADPCM and rate index 2 is 22050 Hz, both checked below; the sound is 16-bit
        // mono.
        auto sound = m.DefineSoundData(1, 2, true, false, static_cast<std::uint32_t>(samples.size()), vt::EncodeAdpcm(samples, bits));
        m.StartSound(sound).ShowFrame();
        CopyingHost host;
        // The player is not kept: loading already runs the first frame and starts the sound, and
        // the checks need only what the host copied.
        ASSERT_TRUE(LoadPlayer(m, &host));
        ASSERT_EQ(host.sounds.size(), 1u) << bits;
        EXPECT_EQ(host.sounds[0].sampleRate, 22050);
        EXPECT_EQ(host.sounds[0].bitsPerSample, 16);
        const auto& pcm = host.data[0];
        // This has to stop the test on a mismatch, because the loop below indexes pcm by the
        // source's length.
        ASSERT_EQ(pcm.size(), samples.size() * 2) << bits;
        double error = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) error += std::abs(SampleAt(pcm, i) - samples[i]);
        error /= static_cast<double>(samples.size());
        // More bits, closer: 5-bit codes track within a few hundredths of the amplitude.
        const double allowed[] = {3000, 1200, 500, 250};
        // The error is a mean over the whole sound, and bits - 2 picks its limit: 2-bit codes may
        // be off by 3000, 5-bit ones by 250, about 2% of the amplitude.
        EXPECT_LT(error, allowed[bits - 2]) << bits << "-bit codes";
        // Index 4096 is the first sample of the second packet, which is stored whole and not as a
        // difference, so it must match exactly.
        EXPECT_EQ(SampleAt(pcm, 4096), samples[4096]) << "a packet starts with its sample as it is";
    }
}

TEST(SwfSound, Mp3SoundsGoToTheHostForTheSystemsCodec) {
    vt::Movie m(10, 10);
    vt::Bytes data = {0x10, 0x00, 0xFF, 0xFB, 0x90, 0x00, 1, 2, 3};  // seek samples, then "frames"
    auto sound = m.DefineSoundData(2, 3, true, true, 1152, data);
    m.StartSound(sound).ShowFrame();
    CopyingHost host;
    ASSERT_TRUE(LoadPlayer(m, &host));
    ASSERT_EQ(host.sounds.size(), 1u);
    EXPECT_EQ(host.encodings[0], SoundBlock::kMp3);
    EXPECT_EQ(host.sounds[0].sampleRate, 44100);
    EXPECT_EQ(host.sounds[0].channels, 2);
    // The two seek bytes are dropped and the other seven of the nine arrive undecoded.
    EXPECT_EQ(host.data[0], vt::Bytes(data.begin() + 2, data.end()));
}

TEST(SwfSound, StreamBlocksPlayOnePerFrameAsTheTimelineAdvances) {
    vt::Movie m(10, 10);
    m.SoundStreamHead(3, 1, true, false, 4);
    for (int frame = 0; frame < 3; ++frame) {
        vt::Bytes block;
        // The first byte of each pair is the frame number, so the first byte a block delivers
        // tells which frame it came from.
        for (int i = 0; i < 4; ++i) block.insert(block.end(), {static_cast<std::uint8_t>(frame), static_cast<std::uint8_t>(i)});
        m.SoundStreamBlock(block).ShowFrame();
    }
    CopyingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // Loading shows the first frame, so its block has been played before any Tick.
    ASSERT_EQ(host.sounds.size(), 1u);
    EXPECT_TRUE(host.streamed[0]);
    EXPECT_EQ(host.data[0][0], 0);
    player->Stop();
    player->Tick();
    EXPECT_EQ(host.sounds.size(), 1u) << "a stopped timeline plays no stream";
    // Play resumes where the timeline stood: two ticks bring the second and third blocks, none
    // skipped or repeated by the stop.
    player->Play();
    player->Tick();
    player->Tick();
    ASSERT_EQ(host.sounds.size(), 3u);
    EXPECT_EQ(host.data[1][0], 1);
    EXPECT_EQ(host.data[2][0], 2);
    EXPECT_EQ(host.sounds[2].sampleRate, 11025);
}

TEST(SwfSound, StreamBlocksOfEachFormat) {
    struct Case {
        int format;
        vt::Bytes block;
        // Zero means that PlaySound must not be called at all, not that it gets an empty block.
        std::size_t expectedBytes;
        SoundBlock::Encoding encoding;
    } cases[] = {
        {2, {0x40, 0x04, 0, 0, 0xFF, 0xFB, 0x90, 0x64}, 4, SoundBlock::kMp3},  // sample count, seek, frames
        {1, vt::EncodeAdpcm(Sine(100, 20, 5000), 4), 200, SoundBlock::kPcm},
        {2, {0x40, 0x04}, 0, SoundBlock::kMp3},  // too short for any frame: nothing played
    };
    for (const auto& c : cases) {
        vt::Movie m(10, 10);
        // The ADPCM case declares the 100 samples it really encodes, which decode to 200 bytes of
        // 16-bit PCM.
        m.SoundStreamHead(c.format, 3, true, false, c.format == 1 ? 100 : 1152);
        m.SoundStreamBlock(c.block).ShowFrame();
        CopyingHost host;
        ASSERT_TRUE(LoadPlayer(m, &host));
        if (c.expectedBytes == 0) {
            EXPECT_TRUE(host.sounds.empty());
            continue;
        }
        ASSERT_EQ(host.sounds.size(), 1u) << c.format;
        EXPECT_EQ(host.data[0].size(), c.expectedBytes) << c.format;
        EXPECT_EQ(host.encodings[0], c.encoding) << c.format;
    }
}

TEST(SwfSound, DamagedSoundsAreCutNotReadPast) {
    struct Case {
        const char* name;
        int format;
        // The count the tag claims, set apart from the data so that the two can disagree.
        std::uint32_t sampleCount;
        vt::Bytes data;
    } cases[] = {
        {"ADPCM claiming a million samples in three bytes", 1, 1000000, {0x80, 0x01, 0x02}},
        {"ADPCM with no data", 1, 100, {}},
        {"MP3 with only its seek field", 2, 1152, {0, 0}},
        {"Nellymoser", 6, 100, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        vt::Movie m(10, 10);
        auto sound = m.DefineSoundData(c.format, 0, true, false, c.sampleCount, c.data);
        auto box = m.DefineRect(0, 0, 10, 10, {255, 0, 0});
        // The box is placed after the sound in the same frame, so finding it drawn shows that the
        // bad sound did not end the frame early.
        m.StartSound(sound).Place(box, 1).ShowFrame();
        CopyingHost host;
        auto player = LoadPlayer(m, &host);
        ASSERT_TRUE(player) << c.name;
        // Four bytes are two 16-bit samples, far below the million claimed. A sound that never
        // reached the host passes as well.
        for (const auto& pcm : host.data) EXPECT_LE(pcm.size(), 4u) << c.name;
        EXPECT_EQ(RenderMovie(*player).At(5, 5), 0xFFFF0000u) << c.name;
    }
}

TEST(SwfSound, ButtonSoundsPlayOnTheirTransitions) {
    vt::Movie m(40, 40);
    auto box = m.DefineRect(0, 0, 40, 40, {255, 0, 0});
    auto button = m.DefineButton({{.characterId = box}}, {});
    std::uint16_t sounds[4];
    // Sound i is i + 1 samples long, so the length alone tells which of the four was played.
    for (int i = 0; i < 4; ++i) sounds[i] = m.DefineSound({std::vector<std::int16_t>(static_cast<std::size_t>(i + 1), 0)});
    // Tag 17 lists the button's id and then one sound for each transition, in a fixed order: over
    // to idle, idle to over, over to down, down to over. That is why the first event below expects
    // the second sound, two samples long.
    vt::BitWriter w;
    w.U16(button);
    for (int i = 0; i < 4; ++i) {
        w.U16(sounds[i]);
        w.U8(0);  // no sound info fields
    }
    m.RawTag(17, w.Data());
    m.Place(button, 1).ShowFrame();
    CopyingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    auto lastSamples = [&] { return host.data.empty() ? 0u : host.data.back().size() / 2; };
    player->MouseMove(10, 10);
    EXPECT_EQ(lastSamples(), 2u);  // idle to over
    player->MouseDown(10, 10);
    EXPECT_EQ(lastSamples(), 3u);  // over to down
    player->MouseUp(10, 10);
    EXPECT_EQ(lastSamples(), 4u);  // down to over
    // The point lies outside the 40 by 40 button, which makes this a roll out.
    player->MouseMove(100, 100);
    EXPECT_EQ(lastSamples(), 1u);  // over to idle
    // One sound for each event: no transition played two.
    EXPECT_EQ(host.sounds.size(), 4u);
}

}  // namespace
