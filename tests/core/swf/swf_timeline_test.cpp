// The timeline: FSCommands in frame order and once per frame entry, stopping,
// looping, the host's frame operations, clips with their own timelines.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

using Names = std::vector<std::string>;

// Frames 1..n, each raising "f<frame>".
vt::Movie CountingMovie(int frames) {
    // Each command's argument repeats the frame number, so a test can check that name and argument
    // arrive together. Actions go in before ShowFrame because that call closes the frame.
    vt::Movie m(50, 50);
    for (int i = 1; i <= frames; ++i) m.Do(vt::Actions().FsCommand("f" + std::to_string(i), std::to_string(i))).ShowFrame();
    return m;
}

TEST(SwfTimeline, FsCommandsFireInFrameOrderOncePerFrameEntry) {
    RecordingHost host;
    auto player = LoadPlayer(CountingMovie(3), &host);
    ASSERT_TRUE(player);
    // Loading already enters the first frame, so f1 is raised before any Tick.
    EXPECT_EQ(host.CommandNames(), (Names{"f1"}));
    EXPECT_EQ(host.commands[0].second, "1");
    for (int i = 0; i < 4; ++i) player->Tick();
    // Looping is on by default: 1, 2, 3, then 1, 2 again.
    EXPECT_EQ(host.CommandNames(), (Names{"f1", "f2", "f3", "f1", "f2"}));
    // The host is told frame numbers counted from 1, whereas CurrentFrame counts from 0.
    EXPECT_EQ(host.frames, (std::vector<int>{1, 2, 3, 1, 2}));
}

TEST(SwfTimeline, AStoppedMovieRaisesNothingMore) {
    vt::Movie m(50, 50);
    m.Do(vt::Actions().FsCommand("one", "")).ShowFrame();
    // The command sits in the same frame as Stop and is still raised; the stop only keeps the
    // playhead from leaving this frame.
    m.Do(vt::Actions().FsCommand("two", "").Stop()).ShowFrame();
    m.Do(vt::Actions().FsCommand("three", "")).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    // Ten ticks are far more than three frames need, so a playhead that kept moving would show up
    // as extra commands.
    for (int i = 0; i < 10; ++i) player->Tick();
    EXPECT_EQ(host.CommandNames(), (Names{"one", "two"}));
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(player->CurrentFrame(), 1);
    // Play on its own enters no frame. The next Tick moves on to the third one, and "two" is not
    // raised again because its frame is not entered anew.
    player->Play();
    player->Tick();
    EXPECT_EQ(host.CommandNames(), (Names{"one", "two", "three"}));
}

TEST(SwfTimeline, HostStopAndLoopOff) {
    RecordingHost host;
    auto player = LoadPlayer(CountingMovie(2), &host);
    // f1 was raised during loading, so the stop can only hold back f2.
    player->Stop();
    for (int i = 0; i < 5; ++i) player->Tick();
    EXPECT_EQ(host.CommandNames(), (Names{"f1"}));
    player->SetLoop(false);
    player->Play();
    // With looping off, f2 is raised once. The remaining ticks find no frame to go to, and the
    // movie ends up not playing instead of returning to f1.
    for (int i = 0; i < 5; ++i) player->Tick();
    EXPECT_EQ(host.CommandNames(), (Names{"f1", "f2"}));
    EXPECT_FALSE(player->Playing());
}

TEST(SwfTimeline, RewindForwardBackMoveThePlayheadAndStop) {
    RecordingHost host;
    auto player = LoadPlayer(CountingMovie(3), &host);
    player->Forward();
    EXPECT_EQ(player->CurrentFrame(), 1);
    EXPECT_FALSE(player->Playing());
    player->Forward();
    player->Forward();  // stays on the last frame
    EXPECT_EQ(player->CurrentFrame(), 2);
    player->Back();
    EXPECT_EQ(player->CurrentFrame(), 1);
    player->Rewind();
    EXPECT_EQ(player->CurrentFrame(), 0);
    // Every host move runs the actions of the frame it lands on, even when the playhead stays put.
    // Loading gives f1, the three Forward calls f2, f3 and f3 again, Back f2 and Rewind f1.
    EXPECT_EQ(host.CommandNames(), (Names{"f1", "f2", "f3", "f3", "f2", "f1"}));
}

TEST(SwfTimeline, DisplayListFollowsPlaceMoveAndRemove) {
    vt::Movie m(40, 40);
    auto box = m.DefineRect(0, 0, 10, 10, {255, 0, 0});
    m.PlaceAt(box, 1, 0, 0).ShowFrame();
    // The 10 by 10 box now covers 20 to 30 on both axes, so (25, 25) is inside it and (5, 5) is
    // empty.
    m.Move(1, vt::Matrix::Translate(20, 20)).ShowFrame();
    m.Remove(1).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    // Pixels read as alpha, red, green, blue from the high byte down, so opaque red is 0xFFFF0000.
    // A pixel nothing was drawn on is 0.
    EXPECT_EQ(RenderMovie(*player).At(5, 5), 0xFFFF0000u);
    player->Tick();
    Image moved = RenderMovie(*player);
    EXPECT_EQ(moved.At(5, 5), 0u);
    EXPECT_EQ(moved.At(25, 25), 0xFFFF0000u);
    player->Tick();
    Image gone = RenderMovie(*player);
    EXPECT_EQ(gone.At(25, 25), 0u);
    // Jumping back rebuilds the list of frame 1.
    player->GotoFrame(0, false);
    EXPECT_EQ(RenderMovie(*player).At(5, 5), 0xFFFF0000u);
}

TEST(SwfTimeline, AClipPlacingItselfTwiceAtADepthStopsAtThePlacementBudget) {
    // Each copy starts its sound as it enters its frame, then places the clip twice at depth 1,
    // the second copy replacing the first: left alone that makes 2^maxNesting copies in one run.
    vt::Movie m(10, 10);
    const auto sound = m.DefineSound({.samples = {1, -1}});
    vt::Sprite plain;
    plain.ShowFrame();
    const auto later = m.DefineSprite(plain);
    // The clip must name its own id in its body before it is defined, so the next free id is taken
    // here. Nothing else may be defined in between, which the assertion on DefineSprite checks.
    const std::uint16_t fan = m.NextId();
    vt::Sprite s;
    s.StartSound(sound).Place(fan, 1, {.name = "c"}).Place(fan, 1, {.name = "c"}).ShowFrame();
    ASSERT_EQ(m.DefineSprite(s), fan);
    m.Place(fan, 1, {.name = "c"}).ShowFrame();
    m.Place(later, 2, {.name = "later"}).ShowFrame();
    PlayerLimits limits;
    limits.maxNesting = 16;
    // Sixteen levels of doubling would make tens of thousands of copies, so the limit of 100 is
    // what ends the run.
    limits.maxPlacementsPerRun = 100;
    RecordingHost host;
    Player player(&host, limits);
    ASSERT_TRUE(player.Load(m.Build()));
    // The copy placed by the main timeline counts towards the 100 as well.
    EXPECT_EQ(host.sounds.size(), 100u) << "one sound per copy made";
    // The first copies went deepest and stay.
    EXPECT_EQ(player.GetVariable("c.c.c.c._name"), "c");
    // The next tick has a budget of its own.
    player.Tick();
    // This clip needs a placement in the second frame, so it would be missing if the spent budget
    // carried over from loading.
    EXPECT_EQ(player.GetVariable("later._name"), "later");
}

TEST(SwfTimeline, ClipsPlayTheirOwnTimelines) {
    vt::Movie m(40, 40);
    vt::Sprite clip;
    clip.Do(vt::Actions().FsCommand("clip1", "")).ShowFrame();
    clip.Do(vt::Actions().FsCommand("clip2", "")).ShowFrame();
    auto sprite = m.DefineSprite(clip);
    m.PlaceAt(sprite, 1, 0, 0, "inner").Do(vt::Actions().FsCommand("root", "").Stop()).ShowFrame();
    m.ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    // Scripts are queued in the frame's file order: the clip placed before the main timeline's script runs first.
    EXPECT_EQ(host.CommandNames(), (Names{"clip1", "root"}));
    player->Tick();
    player->Tick();
    // The main timeline is stopped, so "root" is not repeated, while the clip goes on to its
    // second frame and then loops to its first.
    EXPECT_EQ(host.CommandNames(), (Names{"clip1", "root", "clip2", "clip1"}));
    EXPECT_EQ(player->CurrentFrame(), 0);
}

TEST(SwfTimeline, TCallLabelRunsTheLabelledFrameAtOnceWithoutMovingThePlayhead) {
    vt::Movie m(40, 40);
    vt::Sprite clip;
    // The stop keeps the clip off its second frame, so "hello" can only come from a call to the
    // label.
    clip.Do(vt::Actions().Stop()).ShowFrame();
    clip.Label("greet").Do(vt::Actions().FsCommand("hello", "from clip").Set("said", vt::Value::Str("yes"))).ShowFrame();
    auto sprite = m.DefineSprite(clip);
    m.PlaceAt(sprite, 1, 0, 0, "box").ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    EXPECT_TRUE(host.commands.empty());
    // The target may be written as a slash path or, as further down, as a dotted path from _root.
    EXPECT_TRUE(player->TCallLabel("/box", "greet"));
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0], (std::pair<std::string, std::string>{"hello", "from clip"}));
    EXPECT_EQ(player->GetVariable("box.said"), "yes");
    // _currentframe counts from 1, so the clip is still on its first frame although the second
    // one's actions ran.
    EXPECT_EQ(player->GetVariable("box._currentframe"), "1");
    EXPECT_TRUE(player->TCallLabel("_root.box", "GREET"));  // labels match without case
    EXPECT_EQ(host.commands.size(), 2u);
    EXPECT_FALSE(player->TCallLabel("/box", "missing"));
    EXPECT_FALSE(player->TCallLabel("/nobody", "greet"));
}

TEST(SwfTimeline, EachTCallLabelRunsOnABudgetOfItsOwn) {
    // The labelled frame spends about a third of a script's steps; a host calling it again and again must not
    // find later calls cut short by what earlier ones spent.
    vt::Movie m(40, 40);
    vt::Sprite clip;
    clip.Do(vt::Actions().Stop()).ShowFrame();
    vt::Actions spin;
    // The name is pushed twice because GetVariable uses up one copy and SetVariable needs the
    // other to store the result. The counter in _root.done is raised only after the loop ends, so
    // a call cut short would not be counted.
    spin.Set("i", vt::Value::Int(0))
        .Label("loop").Push({vt::Value::Str("i"), vt::Value::Str("i")}).GetVariable().Op(0x50).SetVariable()
        .Get("i").Push(vt::Value::Int(5000)).Op(0x48).If("loop")
        .Push({vt::Value::Str("_root.done"), vt::Value::Str("_root.done")}).GetVariable().Op(0x50).SetVariable();
    clip.Label("spin").Do(spin).ShowFrame();
    m.PlaceAt(m.DefineSprite(clip), 1, 0, 0, "box").Do(vt::Actions().Set("done", vt::Value::Int(0))).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // At about a third of the budget each, six calls cost about two budgets, so a shared one would
    // run out halfway and leave done below 6.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(player->TCallLabel("/box", "spin"));
    EXPECT_EQ(player->GetVariable("done"), "6");
}

TEST(SwfTimeline, StartSoundHandsUncompressedSamplesToTheHost) {
    vt::Movie m(10, 10);
    auto sound = m.DefineSound({.samples = {100, -100, 200, -200}, .rateIndex = 2});
    m.StartSound(sound).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_EQ(host.sounds.size(), 1u);
    EXPECT_EQ(host.sounds[0].sampleRate, 22050);
    EXPECT_EQ(host.sounds[0].channels, 1);
    EXPECT_EQ(host.sounds[0].bitsPerSample, 16);
    // Four mono samples of two bytes each make 8 bytes.
    EXPECT_EQ(host.sounds[0].data.size(), 8u);
}

}  // namespace

namespace {

TEST(SwfTimeline, ADeferredLoadEntersFrameOneOnTheFirstTick) {
    RecordingHost host;
    Player player(&host);
    auto bytes = CountingMovie(2).Build();
    // With false as the last argument, Load runs no frame, so the first Tick enters frame 1 rather
    // than frame 2.
    ASSERT_TRUE(player.Load(bytes, nullptr, false));
    EXPECT_TRUE(host.commands.empty());
    player.Tick();
    EXPECT_EQ(host.CommandNames(), (Names{"f1"}));
    player.Tick();
    EXPECT_EQ(host.CommandNames(), (Names{"f1", "f2"}));
}

TEST(SwfTimeline, BackgroundOverrideAndUrl) {
    vt::Movie m(4, 4);
    m.SetBackgroundColor({1, 2, 3});
    // "seen" is pushed first and stays under the two operands of GetProperty, leaving it as the
    // name SetVariable stores the result under.
    m.Do(vt::Actions().Push({vt::Value::Str("seen"), vt::Value::Str(""), vt::Value::Int(15)}).GetProperty().SetVariable())
        .ShowFrame();
    m.ShowFrame();
    Player player;
    // The URL has to be set before Load, because the first frame's script reads it while loading.
    player.SetUrl("C:\\host.exe");
    auto bytes = m.Build();
    ASSERT_TRUE(player.Load(bytes));
    EXPECT_EQ(player.GetVariable("seen"), "C:\\host.exe");
    EXPECT_EQ(RenderMovie(player, true).At(0, 0), 0xFF010203u);
    // The host's colour replaces the movie's own and takes effect on the next render, with no
    // reload or tick.
    player.SetBackground(Rgba{0xAB, 0xCD, 0xEF, 255});
    EXPECT_EQ(RenderMovie(player, true).At(0, 0), 0xFFABCDEFu);
}

}  // namespace
