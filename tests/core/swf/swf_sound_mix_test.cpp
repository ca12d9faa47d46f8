// The player's mixed sound output (44.1 kHz stereo): the info records of
// StartSound and DefineButtonSound, the script's Sound objects, the timeline's
// sound stream kept with its frames, and damaged records skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;

namespace {

// 3675 output frames, with no remainder. Mixing this many between two ticks keeps sound and
// timeline in step.
constexpr std::size_t kFrameSamples = 44100 / 12;  // one frame of a 12 fps movie

struct Mixed {
    std::vector<std::int16_t> samples;  // interleaved stereo
    // Counted in output frames, not in single samples: how far into the buffer sound was mixed. A
    // sound that ends early leaves it below the number asked for.
    std::size_t reached = 0;
    int Left(std::size_t i) const { return samples[2 * i]; }
    int Right(std::size_t i) const { return samples[2 * i + 1]; }
};

// Asks the player for the next stretch of output, two values a frame. The buffer starts at zero,
// so frames the mix leaves alone read as silence. Each call moves the sounds on, so two calls in a
// row give consecutive stretches, not the same one twice.
Mixed Mix(Player& player, std::size_t frames) {
    Mixed m;
    m.samples.assign(frames * 2, 0);
    m.reached = player.MixSound(m.samples);
    return m;
}

// Sample i of the ramp is 10 * (i + 1): an output sample tells which input sample it was.
int Ramp(std::size_t i) { return static_cast<int>(10 * (i + 1)); }

// The values must fit in 16 bits, which holds up to 3276 samples (32760). The 1000 used here end
// at 10000, leaving room before clamping.
std::vector<std::int16_t> RampSamples(std::size_t count) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<std::int16_t>(Ramp(i)));
    return out;
}

// a.method(args...) with its result on the stack.
vt::Actions& Call(vt::Actions& a, const std::string& object, const std::string& method, std::vector<V> args) {
    // The last argument is pushed first, so the first one ends up nearest the count. For
    // start(0.5, 2) the stack is 2, 0.5, then the count 2.
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Push(*it);
    return a.Push(V::Int(static_cast<int>(args.size()))).Get(object).Push(V::Str(method)).CallMethod();
}

// A call without arguments as a piece of its own, to be appended after a variable's name so that
// SetVariable finds the name below the result.
vt::Actions Result(const std::string& object, const std::string& method) {
    vt::Actions a;
    return Call(a, object, method, {});
}

TEST(SwfSoundMix, TheInfoRecordShapesWhatIsMixed) {
    struct Case {
        const char* name;
        vt::SoundInfo info;
        int rateIndex;  // of a 1000-sample ramp (3: 44.1 kHz)
        std::size_t frames;
        std::function<std::pair<double, double>(std::size_t)> expected;  // left, right at output frame i
    };
    // The inner function captures by copy because it outlives this call. ramp(900, 100) expects
    // sample 100, which is 1010, at output frame 0, sample 999 at frame 899, and silence from
    // frame 900.
    auto ramp = [](std::size_t end, std::size_t first = 0) {
        return [=](std::size_t i) -> std::pair<double, double> {
            if (i >= end) return {0, 0};
            return {Ramp(first + i), Ramp(first + i)};
        };
    };
    const Case cases[] = {
        {"no fields", {}, 3, 1100, ramp(1000)},
        {"in point", {.inPoint = 100}, 3, 1000, ramp(900, 100)},
        {"out point", {.outPoint = 300}, 3, 400, ramp(300)},
        {"in, out and three loops", {.inPoint = 100, .outPoint = 300, .loops = 3}, 3, 700,
         [](std::size_t i) -> std::pair<double, double> {
             // The out point is exclusive: 100 to 300 is 200 samples, and three passes make 600
             // frames. Frame 200 is back at input sample 100.
             if (i >= 600) return {0, 0};
             return {Ramp(100 + i % 200), Ramp(100 + i % 200)};
         }},
        {"loop count 0 plays once", {.loops = 0}, 3, 1100, ramp(1000)},
        {"an out point past the end", {.outPoint = 5000}, 3, 1100, ramp(1000)},
        {"one envelope point: left off", {.envelope = {{0, 0, 32768}}}, 3, 1000,
         [](std::size_t i) -> std::pair<double, double> { return {0, Ramp(i)}; }},
        {"envelope levels interpolated over the position",
         {.envelope = {{200, 0, 32768}, {600, 32768, 0}}}, 3, 1000,
         [](std::size_t i) -> std::pair<double, double> {
             // Before the first point its levels hold, and after the last point the last ones do.
             // Halfway, at frame 400, both sides are at half: sample 400 is 4010, so each side
             // gives 2005.
             const double t = i < 200 ? 0 : i > 600 ? 1 : (i - 200) / 400.0;
             return {Ramp(i) * t, Ramp(i) * (1 - t)};
         }},
        {"envelope levels past full are full", {.envelope = {{0, 65535, 40000}}}, 3, 1000, ramp(1000)},
        {"11 kHz: each sample held for four output frames, in point in output frames", {.inPoint = 40}, 1, 4000,
         [](std::size_t i) -> std::pair<double, double> {
             // The 1000 samples make 4000 output frames, and the in point takes 40 off the front,
             // leaving 3960. Frame 0 therefore plays input sample 10 and not sample 40.
             if (i >= 3960) return {0, 0};
             return {Ramp((i + 40) / 4), Ramp((i + 40) / 4)};
         }},
        {"5.5 kHz: eight frames a sample", {}, 0, 8000,
         [](std::size_t i) -> std::pair<double, double> { return {Ramp(i / 8), Ramp(i / 8)}; }},
    };
    for (const Case& c : cases) {
        vt::Movie m(10, 10);
        auto sound = m.DefineSound({.samples = RampSamples(1000), .rateIndex = c.rateIndex});
        m.StartSound(sound, c.info).Do(vt::Actions().Stop()).ShowFrame();
        RecordingHost host;
        // No tick is needed before mixing: the first frame has been entered when the player is
        // returned, and its sounds have started.
        auto player = LoadPlayer(m, &host);
        ASSERT_TRUE(player) << c.name;
        const Mixed out = Mix(*player, c.frames);
        int wrong = 0;
        // Stops after three wrong frames, since one shifted sample would otherwise report a
        // failure for nearly every frame of the case.
        for (std::size_t i = 0; i < c.frames && wrong < 3; ++i) {
            const auto [left, right] = c.expected(i);
            // One step of slack either way, for the rounding of scaled levels.
            if (std::abs(out.Left(i) - left) > 1 || std::abs(out.Right(i) - right) > 1) {
                ADD_FAILURE() << c.name << ": frame " << i << " is " << out.Left(i) << "/" << out.Right(i) << ", not "
                              << left << "/" << right;
                ++wrong;
            }
        }
        // The frames asked for reach at least the end of each sound, in several cases exactly. So
        // a sound must count as ended once its last sample is mixed, not on the call after that.
        EXPECT_FALSE(player->SoundPlaying()) << c.name << ": the sound has ended";
    }
}

TEST(SwfSoundMix, SyncStopEndsASoundAndNoMultipleKeepsItToOneVoice) {
    // A second of a steady level, started in frame 1 and again in frame 2, stopped in frame 3.
    for (bool noMultiple : {false, true}) {
        vt::Movie m(10, 10);
        // The levels 12000 and 100 make each sum readable: 12100 is one voice of each sound, 24100
        // is two of the first, and 100 is the other alone. Both last a second, twelve movie
        // frames, so none ends by itself during the three frames played.
        auto sound = m.DefineSound({.samples = std::vector<std::int16_t>(44100, 12000), .rateIndex = 3});
        auto other = m.DefineSound({.samples = std::vector<std::int16_t>(44100, 100), .rateIndex = 3});
        m.StartSound(sound).StartSound(other).ShowFrame();
        m.StartSound(sound, {.syncNoMultiple = noMultiple}).ShowFrame();
        // With this flag the tag starts nothing. In the first pass of the loop two voices of the
        // sound are playing here and in the second one, and both passes must come down to the same
        // level.
        m.StartSound(sound, {.syncStop = true}).Do(vt::Actions().Stop()).ShowFrame();
        RecordingHost host;
        auto player = LoadPlayer(m, &host);
        ASSERT_TRUE(player);
        Mixed first = Mix(*player, kFrameSamples);
        EXPECT_EQ(first.Left(0), 12100);
        EXPECT_EQ(first.Right(kFrameSamples - 1), 12100);
        player->Tick();
        Mixed second = Mix(*player, kFrameSamples);
        // Two voices of it add up; with the flag the second start is left out.
        EXPECT_EQ(second.Left(10), noMultiple ? 12100 : 24100) << noMultiple;
        EXPECT_EQ(second.Right(10), noMultiple ? 12100 : 24100) << noMultiple;
        player->Tick();
        Mixed third = Mix(*player, kFrameSamples);
        EXPECT_EQ(third.Left(0), 100) << "every voice of the stopped sound ends; the other plays on";
        EXPECT_EQ(third.Left(kFrameSamples - 1), 100);
    }
}

TEST(SwfSoundMix, ManyLoudSoundsAreClampedNotWrapped) {
    vt::Movie m(10, 10);
    auto sound = m.DefineSound({.samples = std::vector<std::int16_t>(100, 30000), .rateIndex = 3});
    auto low = m.DefineSound({.samples = std::vector<std::int16_t>(100, -30000), .rateIndex = 3});
    m.StartSound(sound).StartSound(sound).ShowFrame();
    m.StartSound(low).StartSound(low).StartSound(low).Do(vt::Actions().Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // Two voices sum to 60000, which would wrap round to -5536 in 16 bits; the output holds at the
    // largest value instead.
    EXPECT_EQ(Mix(*player, 100).Left(50), 32767);
    player->Tick();
    // The loud sounds were 100 samples long and ended in the first mix, so this one holds just the
    // three low voices. Their sum of -90000 is held at the lowest value.
    EXPECT_EQ(Mix(*player, 100).Right(50), -32768);
}

TEST(SwfSoundMix, ButtonSoundsKeepTheirInfoRecords) {
    vt::Movie m(40, 40);
    auto box = m.DefineRect(0, 0, 40, 40, {255, 0, 0});
    auto button = m.DefineButton({{.characterId = box}}, {});
    auto sound = m.DefineSound({.samples = RampSamples(1000), .rateIndex = 3});
    // The tag's body is the button's id and then four sound ids, one for each transition. An id
    // that is not zero is followed at once by its info record, while a zero stands alone.
    vt::BitWriter w;
    w.U16(button);
    w.U16(0);  // no sound leaving the button
    w.U16(sound);  // rolling over: from sample 500, left only
    const vt::Bytes over = vt::SoundInfo{.inPoint = 500, .envelope = {{0, 32768, 0}}}.Build();
    w.U16(0);
    w.U16(0);
    vt::Bytes body = w.Data();
    // Offset 6 is just behind the third 16-bit value, the id of the roll-over sound. Anywhere
    // else, the reader would take the record's bytes for the ids that follow.
    body.insert(body.begin() + 6, over.begin(), over.end());
    m.RawTag(17, body);
    m.Place(button, 1).Do(vt::Actions().Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    player->MouseMove(10, 10);
    const Mixed out = Mix(*player, 600);
    EXPECT_EQ(out.Left(0), Ramp(500));
    EXPECT_EQ(out.Right(0), 0);
    EXPECT_EQ(out.Left(499), Ramp(999));
    EXPECT_EQ(out.Left(500), 0);
    // From sample 500 of 1000 there are 500 frames left, so the mix reports 500 although 600 were
    // asked for.
    EXPECT_EQ(out.reached, 500u);
}

TEST(SwfSoundMix, DamagedInfoRecordsStartNothingAndTheTagsAfterThemAreRead) {
    struct Case {
        const char* name;
        // Appended straight after the sound's id. The first three announce more than they hold:
        // 200 envelope points with one present, an in point with two of its bytes, and loops
        // without their count.
        vt::Bytes startSound;  // the body after the id
    } cases[] = {
        {"an envelope count past the end of the tag",
         vt::SoundInfo{.envelope = {{0, 32768, 32768}}, .envelopeCount = 200}.Build()},
        {"an in point cut off", {0x01, 0x10, 0x00}},
        {"loops with no count", {0x04}},
        {"no info record at all", {}},
    };
    for (const Case& c : cases) {
        vt::Movie m(10, 10);
        auto bad = m.DefineSound({.samples = std::vector<std::int16_t>(1000, 5000), .rateIndex = 3});
        // 7 against 5000: if the damaged tag started its sound after all, the level would show it
        // at once.
        auto good = m.DefineSound({.samples = std::vector<std::int16_t>(1000, 7), .rateIndex = 3});
        vt::BitWriter w;
        w.U16(bad);
        vt::Bytes body = w.Data();
        body.insert(body.end(), c.startSound.begin(), c.startSound.end());
        auto box = m.DefineRect(0, 0, 10, 10, {0, 0, 255});
        m.RawTag(15, body).StartSound(good).Place(box, 1).Do(vt::Actions().Stop()).ShowFrame();
        RecordingHost host;
        auto player = LoadPlayer(m, &host);
        ASSERT_TRUE(player) << c.name;
        const Mixed out = Mix(*player, 1000);
        EXPECT_EQ(out.Left(0), 7) << c.name << ": only the sound after the damaged tag plays";
        EXPECT_EQ(out.Right(999), 7) << c.name;
        // The shape is placed by a tag behind the damaged one. Seeing it blue shows that tag
        // reading went on from the right place and did not stop at the damage.
        EXPECT_EQ(RenderMovie(*player).At(5, 5), 0xFF0000FFu) << c.name;
    }
    // In a button's list, a damaged record ends the list; the transitions before it keep their sounds.
    vt::Movie m(40, 40);
    auto box = m.DefineRect(0, 0, 40, 40, {255, 0, 0});
    auto button = m.DefineButton({{.characterId = box}}, {});
    auto sound = m.DefineSound({.samples = std::vector<std::int16_t>(44100, 300), .rateIndex = 3});
    vt::BitWriter w;
    w.U16(button);
    w.U16(0);
    w.U16(sound);
    // The roll-over record is one zero byte, a whole record with no fields. The sound id after it
    // belongs to the press transition, whose record promises nine envelope points that are not
    // there.
    w.U8(0);
    w.U16(sound);
    vt::Bytes body = w.Data();
    const vt::Bytes damaged = vt::SoundInfo{.envelopeCount = 9}.Build();
    body.insert(body.end(), damaged.begin(), damaged.end());
    m.RawTag(17, body);
    m.Place(button, 1).Do(vt::Actions().Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    player->MouseMove(10, 10);
    EXPECT_EQ(Mix(*player, 10).Left(0), 300) << "rolling over";
    player->MouseDown(10, 10);
    // The roll-over sound lasts a second and is still playing, so a press that started a second
    // voice would give 600.
    EXPECT_EQ(Mix(*player, 10).Left(5), 300) << "pressing adds no voice: its record was damaged";
}

TEST(SwfSoundMix, SoundObjectsAttachStartWithOffsetAndLoopsSetVolumeAndPanAndStop) {
    // A second at 44.1 kHz whose sample i is i / 4: the level tells the position.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 44100; ++i) samples.push_back(static_cast<std::int16_t>(i / 4));
    vt::Movie m(10, 10);
    auto tone = m.DefineSound({.samples = samples, .rateIndex = 3});
    auto other = m.DefineSound({.samples = std::vector<std::int16_t>(44100, 1000), .rateIndex = 3});
    m.Export(tone, "tone").Export(other, "other");
    vt::Actions a;
    // The name "s" goes below the argument count and the class name; NewObject takes those two and
    // leaves the object, so SetVariable finds name and value in order.
    a.Push({V::Str("s"), V::Int(0), V::Str("Sound")}).NewObject().SetVariable();
    a.Push(V::Str("before")).Append(Result("s", "getVolume")).SetVariable();
    Call(a, "s", "attachSound", {V::Str("tone")}).Pop();
    Call(a, "s", "setVolume", {V::Int(50)}).Pop();
    // A negative pan turns down the right side alone: -60 leaves it at 40 in 100 and the left side
    // untouched.
    Call(a, "s", "setPan", {V::Int(-60)}).Pop();
    a.Push(V::Str("volume")).Append(Result("s", "getVolume")).SetVariable();
    a.Push(V::Str("pan")).Append(Result("s", "getPan")).SetVariable();
    // The offset is in seconds, so 0.5 is sample 22050. Both loops begin from there, which makes
    // two passes of 22050 frames, 44100 in all.
    Call(a, "s", "start", {V::Num(0.5), V::Int(2)}).Pop();
    a.Push({V::Str("t"), V::Int(0), V::Str("Sound")}).NewObject().SetVariable();
    Call(a, "t", "attachSound", {V::Str("other")}).Pop();
    Call(a, "t", "start", {}).Pop();
    m.Do(a).Do(vt::Actions().Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("before"), "100");
    EXPECT_EQ(player->GetVariable("volume"), "50");
    EXPECT_EQ(player->GetVariable("pan"), "-60");
    const Mixed out = Mix(*player, 44100);
    // Half volume; panned left, so the right side is down to 40 of it. From half a second in, twice.
    const auto level = [](std::size_t position, double side) {
        // The other sound's 1000 is scaled too, though volume and pan were set through "s":
        // neither object was made for a clip, so the setting covers both. At frame 0 the position
        // is 22050, its sample 5512, and the left side (5512 + 1000) / 2 = 3256. The division by
        // four stays in integers, as it was when the samples were made.
        return std::lround((static_cast<double>(position / 4) + 1000) * 0.5 * side);
    };
    // 22049 and 22050 are the last frame of the first pass and the first of the second, where a
    // wrong loop length or start would show.
    for (std::size_t i : {0u, 1000u, 22049u, 22050u, 44099u}) {
        const std::size_t position = 22050 + i % 22050;
        EXPECT_NEAR(out.Left(i), level(position, 1), 1) << i;
        EXPECT_NEAR(out.Right(i), level(position, 0.4), 1) << i;
    }
    EXPECT_FALSE(player->SoundPlaying()) << "both loops and the other sound have ended";

    // stop with a name ends that sound only; stop without one ends them all.
    vt::Movie m2(10, 10);
    // The ids are assigned anew because they belong to the movie that defined them, and this is a
    // second movie with its own.
    tone = m2.DefineSound({.samples = std::vector<std::int16_t>(44100, 100), .rateIndex = 3});
    other = m2.DefineSound({.samples = std::vector<std::int16_t>(44100, 1000), .rateIndex = 3});
    m2.Export(tone, "tone").Export(other, "other").StartSound(tone).StartSound(other).ShowFrame();
    vt::Actions stopOne;
    stopOne.Push({V::Str("s"), V::Int(0), V::Str("Sound")}).NewObject().SetVariable();
    // The object has no sound attached and started none. The name given is the export name, and it
    // ends a sound that the timeline started.
    Call(stopOne, "s", "stop", {V::Str("other")}).Pop();
    m2.Do(stopOne).ShowFrame();
    vt::Actions stopAll;
    // Uses the "s" made in the frame before, as script variables outlive the frame that set them.
    Call(stopAll, "s", "stop", {}).Pop();
    m2.Do(stopAll).Do(vt::Actions().Stop()).ShowFrame();
    player = LoadPlayer(m2, &host);
    ASSERT_TRUE(player);
    // Each level tells which voices are left: 1100 for both, 100 for the tone alone, then silence.
    EXPECT_EQ(Mix(*player, 10).Left(5), 1100);
    player->Tick();
    EXPECT_EQ(Mix(*player, 10).Left(5), 100);
    player->Tick();
    EXPECT_EQ(Mix(*player, 10).Left(5), 0);
    EXPECT_FALSE(player->SoundPlaying());
}

TEST(SwfSoundMix, OnSoundCompleteRunsOnceWhenASoundPlaysToItsEndNotWhenItIsStopped) {
    vt::Movie m(10, 10);
    auto shortSound = m.DefineSound({.samples = std::vector<std::int16_t>(1000, 10), .rateIndex = 3});
    auto longSound = m.DefineSound({.samples = std::vector<std::int16_t>(44100, 20), .rateIndex = 3});
    m.Export(shortSound, "short").Export(longSound, "long");
    vt::Actions a;
    for (const char* name : {"s", "t"}) {
        const std::string object = name;
        a.Push({V::Str(object), V::Int(0), V::Str("Sound")}).NewObject().SetVariable();
        Call(a, object, "attachSound", {V::Str(object == "s" ? "short" : "long")}).Pop();
        // onSoundComplete adds one to _root.<name>Done, with this being the object.
        vt::Actions body;
        // The name is pushed twice: GetVariable uses up the upper one, and the lower one waits for
        // SetVariable to store the sum.
        body.Push(V::Str("_root." + object + "Done")).Push(V::Str("_root." + object + "Done")).GetVariable()
            .Push(V::Int(1)).Add2().SetVariable();
        // Copies this.tag to the root, so the test can tell which object the handler ran on. The
        // tag is set on each object by the next action.
        body.Push(V::Str("_root.self")).Get("this").Push(V::Str("tag")).GetMember().SetVariable();
        a.Get(object).Push(V::Str("tag")).Push(V::Str(object)).SetMember();
        // DefineFunction leaves the function on the stack above the object and the member name,
        // and SetMember then takes all three.
        a.Get(object).Push(V::Str("onSoundComplete")).DefineFunction("", {}, body).SetMember();
        // The counter is set to zero before either sound starts, so a handler that never ran reads
        // "0" and not undefined.
        a.Push({V::Str(object + "Done"), V::Int(0)}).SetVariable();
    }
    // Two passes of 1000 samples make 2000 output frames. The mixes below ask for 1500 and then
    // 600, which puts the end inside the second one.
    Call(a, "s", "start", {V::Int(0), V::Int(2)}).Pop();
    Call(a, "t", "start", {}).Pop();
    m.Do(a).ShowFrame();
    vt::Actions stopLong;
    Call(stopLong, "t", "stop", {V::Str("long")}).Pop();
    m.Do(stopLong).Do(vt::Actions().Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    Mix(*player, 1500);  // the first of two loops and half the second
    EXPECT_EQ(player->GetVariable("sDone"), "0") << "not at the end of a loop";
    Mix(*player, 600);  // the short sound has ended, the long one plays on
    player->Tick();     // frame 2 stops the long one
    // Read after a tick, not straight after the mix: what is checked is that the handler has run
    // by the time the next frame has been played.
    EXPECT_EQ(player->GetVariable("sDone"), "1");
    EXPECT_EQ(player->GetVariable("self"), "s");
    player->Tick();
    // Long enough for the stopped sound to have reached its end had it still been playing, so the
    // zero below means more than that its time had not come.
    Mix(*player, 44100);
    player->Tick();
    EXPECT_EQ(player->GetVariable("sDone"), "1") << "once";
    EXPECT_EQ(player->GetVariable("tDone"), "0") << "a stopped sound did not complete";
}

TEST(SwfSoundMix, ASoundObjectOfAClipSetsThatClipsVolumeOnly) {
    vt::Movie m(10, 10);
    auto sound = m.DefineSound({.samples = std::vector<std::int16_t>(44100, 1000), .rateIndex = 3});
    auto quiet = m.DefineSound({.samples = std::vector<std::int16_t>(44100, 10), .rateIndex = 3});
    vt::Sprite clip;
    clip.StartSound(sound).Do(vt::Actions().Stop()).ShowFrame();
    auto clipId = m.DefineSprite(clip);
    vt::Actions a;
    // One argument this time, the clip's name, which ties the object to that clip. The objects
    // made without one in the earlier test scaled every sound playing.
    a.Push({V::Str("c"), V::Str("mc"), V::Int(1), V::Str("Sound")}).NewObject().SetVariable();
    Call(a, "c", "setVolume", {V::Int(25)}).Pop();
    m.PlaceAt(clipId, 1, 0, 0, "mc").StartSound(quiet).Do(a).Do(vt::Actions().Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(Mix(*player, 10).Left(5), 250 + 10) << "the clip's sound at a quarter, the main timeline's as it is";
}

TEST(SwfSoundMix, EachFramesStreamBlockPlaysWithItsFrame) {
    // A 44.1 kHz stream, one frame's worth a block, each block a level of its own.
    vt::Movie m(10, 10);
    // Uncompressed 16-bit mono, so a sample is two bytes, and each block holds exactly one movie
    // frame of sound.
    m.SoundStreamHead(3, 3, true, false, kFrameSamples);
    for (int frame = 0; frame < 6; ++frame) {
        vt::Bytes block;
        for (std::size_t i = 0; i < kFrameSamples; ++i) {
            const int level = 1000 * (frame + 1);
            // Samples are stored low byte first: 1000 is 0x03E8, written as 0xE8 and then 0x03.
            block.push_back(static_cast<std::uint8_t>(level & 0xFF));
            block.push_back(static_cast<std::uint8_t>(level >> 8));
        }
        m.SoundStreamBlock(block).ShowFrame();
    }
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    Mixed out = Mix(*player, kFrameSamples);
    EXPECT_EQ(out.Left(0), 1000);
    EXPECT_EQ(out.Right(kFrameSamples - 1), 1000);
    EXPECT_EQ(out.reached, kFrameSamples);
    player->Tick();
    out = Mix(*player, kFrameSamples);
    EXPECT_EQ(out.Left(0), 2000);
    EXPECT_EQ(out.Left(kFrameSamples - 1), 2000);
    // Output that fell a frame behind catches up: what plays next is the frame now entered.
    player->Tick();
    player->Tick();
    // Two ticks passed with no mix between them. The third block is left out, not queued, and the
    // level is the fourth frame's; playing it late would leave the sound a frame behind the
    // picture from then on.
    out = Mix(*player, kFrameSamples);
    EXPECT_EQ(out.Left(0), 4000);
    EXPECT_EQ(out.Left(kFrameSamples - 1), 4000);
    // A stopped timeline plays its last block out and then nothing.
    player->Stop();
    player->Tick();
    out = Mix(*player, kFrameSamples);
    // The fourth block was mixed to its end before the stop, so nothing of it is left here, and a
    // tick on a stopped timeline feeds no new one.
    EXPECT_EQ(out.reached, 0u);
    EXPECT_FALSE(player->SoundPlaying());
    // Jumping plays the block of the frame jumped to.
    player->GotoFrame(1, true);
    // Frames are numbered from zero in this call, so 1 is the second frame, with the level 2000.
    out = Mix(*player, kFrameSamples);
    EXPECT_EQ(out.Left(100), 2000);
}

TEST(SwfSoundMix, HowFarAStreamIsFedAheadOfTheMix) {
    // 11 kHz blocks of a quarter frame's samples: each is kFrameSamples / 4 frames of 44.1 kHz output.
    vt::Movie m(10, 10);
    // 5000 frames long, more than the 1016 mixed below, so it is still playing when the stream has
    // run out and SoundPlaying can be told apart from a stream being left.
    auto event = m.DefineSound({.samples = std::vector<std::int16_t>(5000, 100), .rateIndex = 3});
    m.StartSound(event).ShowFrame();  // an event sound alone: no stream to wait for
    m.SoundStreamHead(3, 1, true, false, kFrameSamples / 16);
    for (int frame = 0; frame < 3; ++frame) m.SoundStreamBlock(vt::Bytes(kFrameSamples / 16 * 2, 1)).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->SoundPlaying());
    // No value, as opposed to zero, says that there is no stream at all; a caller pacing itself by
    // the stream must not wait for one here.
    EXPECT_FALSE(player->StreamFramesLeft().has_value());
    player->Tick();
    // The division drops a remainder: 3675 / 16 is 229 samples, and at four output frames each a
    // block lasts 916.
    const std::uint64_t block = kFrameSamples / 16 * 4;
    ASSERT_TRUE(player->StreamFramesLeft().has_value());
    EXPECT_EQ(*player->StreamFramesLeft(), block);
    Mix(*player, 100);
    EXPECT_EQ(*player->StreamFramesLeft(), block - 100);
    // Asks for 916 frames when the stream has 816 left. Running out turns the answer back to no
    // value instead of leaving it at zero.
    Mix(*player, block);  // past the stream's end: it is done, the event sound plays on
    EXPECT_FALSE(player->StreamFramesLeft().has_value());
    EXPECT_TRUE(player->SoundPlaying());
}

TEST(SwfSoundMix, DamagedStreamsPlayWhatIsWholeAndNothingMore) {
    struct Case {
        const char* name;
        int format;  // -1: no head at all
        bool stereo;
        vt::Bytes block;
        // A stereo frame of 16-bit samples takes four bytes, so seven bytes hold one whole frame.
        // At 22 kHz it is held for two output frames, which is the 2 expected; the three bytes
        // left over are dropped.
        std::size_t frames;  // output frames the block reaches
    } cases[] = {
        {"16-bit stereo cut inside its second frame", 3, true, {0x10, 0, 0x20, 0, 0x30, 0, 0x40}, 2},
        {"a block with no head before it", -1, false, {0x10, 0, 0x10, 0}, 0},
        {"a format that does not exist", 15, false, {0x10, 0, 0x10, 0}, 0},
        {"Nellymoser", 6, false, {0x10, 0, 0x10, 0}, 0},
        {"ADPCM shorter than its first packet's header", 1, false, {0x80, 0x01}, 0},
        {"MP3 holding only its counts", 2, false, {0x00, 0x04, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        vt::Movie m(10, 10);
        if (c.format >= 0) m.SoundStreamHead(c.format, 2, true, c.stereo, 100);  // 22 kHz: two output frames a sample
        auto box = m.DefineRect(0, 0, 10, 10, {0, 0, 255});
        m.Place(box, 1).SoundStreamBlock(c.block).Do(vt::Actions().Stop()).ShowFrame();
        RecordingHost host;
        auto player = LoadPlayer(m, &host);
        ASSERT_TRUE(player) << c.name;
        const Mixed out = Mix(*player, 100);
        EXPECT_EQ(out.reached, c.frames) << c.name;
        if (c.frames) {
            EXPECT_EQ(out.Left(0), 0x10) << c.name;
            EXPECT_EQ(out.Right(1), 0x20) << c.name;
        }
        // Whatever the block holds, the movie must load and draw as usual; the damage costs its
        // sound and nothing else.
        EXPECT_EQ(RenderMovie(*player).At(5, 5), 0xFF0000FFu) << c.name;
    }
}

// A host whose "codec" turns each byte of the frames into one sample of 100 times its value.
struct Mp3Host : RecordingHost {
    bool hasCodec = true;
    std::vector<std::string> calls;
    std::vector<std::int16_t> DecodeMp3(std::span<const std::uint8_t> frames, int rate, int channels, bool stream) override {
        // Noted before the codec is asked about, so an attempt that decodes nothing is listed too
        // and the test can expect the same calls with and without a codec.
        calls.push_back(std::to_string(frames.size()) + " bytes " + std::to_string(rate) + "/" + std::to_string(channels) +
                        (stream ? " stream" : " sound"));
        std::vector<std::int16_t> out;
        // An empty result is how this host says that it cannot decode; the player has to take it
        // as silence.
        if (!hasCodec) return out;
        for (std::uint8_t b : frames)
            for (int c = 0; c < channels; ++c) out.push_back(static_cast<std::int16_t>(100 * b + c));
        return out;
    }
};

TEST(SwfSoundMix, Mp3IsDecodedByTheHostOnceAndMixedWithoutItsSeekSamples) {
    for (bool hasCodec : {true, false}) {
        vt::Movie m(10, 10);
        // Two samples to skip, then "frames" 1..10 at 44.1 kHz stereo.
        vt::Bytes data = {2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        auto sound = m.DefineSoundData(2, 3, true, true, 10, data);
        m.SoundStreamHead(2, 3, true, false, 4);
        auto box = m.DefineRect(0, 0, 10, 10, {0, 0, 255});
        // The stream block starts with two 16-bit numbers, 4 samples and 0 to skip. The four bytes
        // behind them are what the host sees, hence "4 bytes" in the calls.
        m.Place(box, 1).StartSound(sound).SoundStreamBlock({4, 0, 0, 0, 50, 60, 70, 80}).ShowFrame();
        m.StartSound(sound).Do(vt::Actions().Stop()).ShowFrame();
        Mp3Host host;
        host.hasCodec = hasCodec;
        auto player = LoadPlayer(m, &host);
        ASSERT_TRUE(player);
        Mixed out = Mix(*player, 10);
        player->Tick();
        // Checked after the tick that starts the sound a second time, so a second decode would
        // appear as a third entry. The list is the same without a codec: an empty result is not
        // asked for again.
        EXPECT_EQ(host.calls, (std::vector<std::string>{"10 bytes 44100/2 sound", "4 bytes 44100/1 stream"}))
            << "the sound is decoded once, the stream block on its frame";
        EXPECT_EQ(RenderMovie(*player).At(5, 5), 0xFF0000FFu) << hasCodec;
        if (!hasCodec) {
            EXPECT_EQ(out.reached, 0u) << "no codec: silence";
            EXPECT_FALSE(player->SoundPlaying());
            continue;
        }
        // Ten decoded stereo frames less the two skipped. The stream gives four frames and ends
        // sooner, which is why frame 7 below holds the sound alone, 1000 from byte 10.
        EXPECT_EQ(out.reached, 8u);
        EXPECT_EQ(out.Left(0), 300 + 5000) << "the sound from its third sample, with the stream";
        // The stream is mono and goes to both sides alike, so the difference of one comes from the
        // sound's own right channel.
        EXPECT_EQ(out.Right(0), 301 + 5000);
        EXPECT_EQ(out.Left(3), 600 + 8000);
        EXPECT_EQ(out.Left(7), 1000);
        EXPECT_EQ(Mix(*player, 10).Left(0), 300) << "started again in the second frame from the decoded copy";
    }
}

TEST(SwfSoundMix, AStreamInAClipEndsWhenTheClipIsRemoved) {
    vt::Movie m(10, 10);
    vt::Sprite clip;
    // Twice a frame's worth in a single block, so that half of it is still waiting when the clip
    // is removed in the next frame.
    clip.SoundStreamHead(3, 3, true, false, 2 * kFrameSamples);
    vt::Bytes block;
    for (std::size_t i = 0; i < 2 * kFrameSamples; ++i) block.insert(block.end(), {0x10, 0x00});
    clip.SoundStreamBlock(block).ShowFrame();
    auto clipId = m.DefineSprite(clip);
    m.Place(clipId, 1).ShowFrame();
    m.Remove(1).Do(vt::Actions().Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(Mix(*player, kFrameSamples).Left(0), 16);
    player->Tick();
    EXPECT_EQ(Mix(*player, kFrameSamples).reached, 0u) << "the second half of the block is not played";
}

}  // namespace
