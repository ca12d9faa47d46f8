// Shared libraries: a movie importing symbols another movie exports, their init actions, and what a
// missing, damaged or circular library leaves.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

using A = vt::Actions;
using V = vt::Value;
using Names = std::vector<std::string>;

A Trace(const A& value) { return A(value).Op(0x26); }
A S(const std::string& s) { return A().Push(V::Str(s)); }

std::string Text(const vt::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A library exporting "Harness": a red square 10 px wide whose frame traces, with an init action that
// sets a global; and "Spare", exported but not imported, whose init action must not run.
vt::Movie Library(const std::string& importsBack = {}) {
    vt::Movie lib(100, 100);
    if (!importsBack.empty()) lib.Import(importsBack, {"Nothing"});
    std::uint16_t square = lib.DefineRect(0, 0, 10, 10, {255, 0, 0, 255});
    vt::Sprite harness;
    harness.PlaceAt(square, 1, 0, 0);
    harness.Do(Trace(S("harness frame")).Stop());
    harness.ShowFrame();
    std::uint16_t harnessId = lib.DefineSprite(harness);
    vt::Sprite spare;
    spare.ShowFrame();
    std::uint16_t spareId = lib.DefineSprite(spare);
    lib.Export(harnessId, "Harness").Export(spareId, "Spare");
    lib.InitAction(harnessId, A().Push({V::Str("_global.fromLibrary"), V::Str("yes")}).SetVariable()
                                   .Append(Trace(S("library init"))));
    lib.InitAction(spareId, Trace(S("spare init")));
    lib.ShowFrame();
    return lib;
}

// Places the imported sprite at (20, 0) by its imported id and attaches it by name at (50, 0).
vt::Movie Importer(bool secondForm) {
    vt::Movie m(100, 100);
    std::uint16_t harness = m.Import("lib.swf", {"Harness"}, secondForm);
    m.Do(Trace(A().Push(V::Str("main sees ")).Get("fromLibrary").Add2()));
    m.PlaceAt(harness, 1, 20, 0, "placed");
    // attachMovie("Harness", "attached", 5), then attached._x = 50.
    m.Do(A().Push({V::Int(5), V::Str("attached"), V::Str("Harness"), V::Int(3), V::Str("_root")})
             .GetVariable().Push(V::Str("attachMovie")).CallMethod().Pop()
             .Push({V::Str("attached._x"), V::Int(50)}).SetVariable().Stop());
    m.ShowFrame();
    return m;
}

TEST(SwfSharedLibrary, ImportedSpriteIsPlacedAttachedAndItsInitActionRunsFirst) {
    for (bool secondForm : {false, true}) {
        SCOPED_TRACE(secondForm ? "ImportAssets2" : "ImportAssets");
        RecordingHost host;
        host.files["lib.swf"] = Text(Library().Build());
        auto player = LoadPlayer(Importer(secondForm), &host);
        ASSERT_TRUE(player);
        EXPECT_EQ(host.traces, (Names{"library init", "main sees yes", "harness frame", "harness frame"}));
        EXPECT_EQ(player->GetVariable("placed._x"), "20");
        EXPECT_EQ(player->GetVariable("attached._x"), "50");
        Image image = RenderMovie(*player);
        EXPECT_EQ(image.At(25, 5), 0xFFFF0000u) << "the library's shape, inside the imported sprite";
        EXPECT_EQ(image.At(55, 5), 0xFFFF0000u);
        EXPECT_EQ(image.At(5, 5), 0u);
        EXPECT_EQ(image.At(35, 5), 0u);
    }
}

TEST(SwfSharedLibrary, AMissingDamagedOrCircularLibraryLeavesTheMoviePlaying) {
    const vt::Bytes good = Library().Build();
    const std::string damaged = Text(good).substr(0, 40);
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        Names traces;
        bool drawn;
    };
    const std::vector<Case> cases = {
        // Version 6 shows an undefined global as an empty string.
        {"missing", {}, {"main sees "}, false},
        {"damaged", {{"lib.swf", damaged}}, {"main sees "}, false},
        {"not a movie", {{"lib.swf", "just some text"}}, {"main sees "}, false},
        // The library imports the movie that imports it: reading ends, the symbols still come.
        {"circular", {{"lib.swf", Text(Library("main.swf").Build())}, {"main.swf", Text(Importer(false).Build())}},
         {"library init", "main sees yes", "harness frame", "harness frame"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        host.files = c.files;
        auto player = LoadPlayer(Importer(false), &host);
        ASSERT_TRUE(player);
        player->Tick();
        EXPECT_EQ(host.traces, c.traces);
        EXPECT_LE(std::count(host.filesRead.begin(), host.filesRead.end(), "lib.swf"), 5);
        EXPECT_EQ(RenderMovie(*player).At(25, 5), c.drawn ? 0xFFFF0000u : 0u);
    }
}

}  // namespace
