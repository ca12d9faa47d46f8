// The movie's own ScriptLimits tag: the levels of calls a script may reach.
// Past them the whole script ends (a try block does not catch it).
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;
using A = vt::Actions;

namespace {

// function recurse() { count++; recurse(); }  recurse(); reached = true;
std::string Calls(std::optional<std::uint16_t> recursionLimit) {
    vt::Movie m(20, 20);
    if (recursionLimit)
        m.RawTag(65, {static_cast<std::uint8_t>(*recursionLimit & 0xFF), static_cast<std::uint8_t>(*recursionLimit >> 8), 10, 0});
    A body = A().Push(V::Str("count")).Get("count").Op(0x50).SetVariable().Push({V::Int(0), V::Str("recurse")}).CallFunction().Pop();
    A script = A().Push({V::Str("count"), V::Int(0)}).SetVariable()
                   .DefineFunction("recurse", {}, body)
                   .Push({V::Int(0), V::Str("recurse")}).CallFunction().Pop()
                   .Push({V::Str("reached"), V::Bool(true)}).SetVariable();
    m.Do(script.Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    if (!player) return "no player";
    return player->GetVariable("count").value_or("?") + "," + player->GetVariable("reached").value_or("missing");
}

TEST(SwfScriptLimits, TheMoviesRecursionLimitEndsTheScript) {
    EXPECT_EQ(Calls(5), "4,missing");  // the script is the first of its five levels
    EXPECT_EQ(Calls(2), "1,missing");
    // Without the tag (or with a limit above it) the player's own limit holds.
    const std::string own = Calls(std::nullopt);
    EXPECT_EQ(Calls(60000), own);
    EXPECT_NE(own.substr(0, 2), "4,");
    EXPECT_EQ(own.substr(own.find(',')), ",missing");
}

}  // namespace
