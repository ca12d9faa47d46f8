// A query string on a loaded movie's file name: its variables are on the loaded movie before its first
// frame runs, and not on the movie that loaded it.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

using A = vt::Actions;
using V = vt::Value;
using Names = std::vector<std::string>;

TEST(SwfMovieQuery, QueryVariablesReachTheLoadedMovieBeforeItsFirstFrame) {
    const std::string url = "child.swf?who=child&note=a%20b%26c&n=10";
    vt::Movie child(50, 50);
    // trace(who + "|" + note + "|" + n)
    child.Do(A().Get("who").Push(V::Str("|")).Add2().Get("note").Add2().Push(V::Str("|")).Add2().Get("n").Add2()
                 .Op(0x26).Stop())
        .ShowFrame();
    vt::Movie m(50, 50);
    vt::Sprite empty;
    empty.ShowFrame();
    m.PlaceAt(m.DefineSprite(empty), 1, 0, 0, "holder");
    m.Do(A().Push({V::Str(url), V::Str("holder")}).Raw(0x9A, {0x40}).Stop()).ShowFrame();
    RecordingHost host;
    auto bytes = child.Build();
    host.files[url] = std::string(bytes.begin(), bytes.end());
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    player->Tick();
    player->Tick();
    EXPECT_EQ(host.traces, (Names{"child|a b&c|10"}));
    EXPECT_EQ(player->GetVariable("holder.who"), "child");
    EXPECT_EQ(player->GetVariable("who"), std::nullopt);
}

}  // namespace
