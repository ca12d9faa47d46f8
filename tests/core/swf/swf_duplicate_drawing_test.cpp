// duplicateMovieClip brings what the drawing methods drew in the original, and the copy draws on from it.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

using A = vt::Actions;
using V = vt::Value;

// Scripts a clip that draws a red square and is then duplicated, and checks the widths read back
// and the pixels rendered. Call appends one method call to the script: the arguments are pushed
// last first so that the first ends on top, then come the count, the object and the method name,
// and Pop drops the result. Building the script runs nothing; the calls take effect once
// LoadPlayer has loaded the finished movie.
A& Call(A& a, const std::string& object, const std::string& method, std::vector<V> args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Push(*it);
    return a.Push(V::Int(static_cast<int>(args.size()))).Get(object).Push(V::Str(method)).CallMethod().Pop();
}

TEST(SwfDuplicateDrawing, TheCopyShowsTheOriginalsDrawingAndAddsToIt) {
    vt::Movie m(60, 20);
    A a;
    a.Push({V::Int(1), V::Str("mc"), V::Int(2)}).Get("_root").Push(V::Str("createEmptyMovieClip")).CallMethod().Pop();
    Call(a, "mc", "beginFill", {V::Int(0xFF0000)});
    Call(a, "mc", "lineTo", {V::Int(10), V::Int(0)});
    Call(a, "mc", "lineTo", {V::Int(10), V::Int(10)});
    Call(a, "mc", "lineTo", {V::Int(0), V::Int(10)});
    Call(a, "mc", "endFill", {});
    Call(a, "mc", "duplicateMovieClip", {V::Str("copy"), V::Int(2)});
    // The copy moves 20 pixels right, so its own x 5 shows at stage x 25, and the square it adds
    // at 20 to 30 shows at 40 to 50.
    a.Push({V::Str("copy._x"), V::Int(20)}).SetVariable();
    // The copy draws a second square beside the first: its width covers both.
    Call(a, "copy", "beginFill", {V::Int(0x0000FF)});
    Call(a, "copy", "moveTo", {V::Int(20), V::Int(0)});
    Call(a, "copy", "lineTo", {V::Int(30), V::Int(0)});
    Call(a, "copy", "lineTo", {V::Int(30), V::Int(10)});
    Call(a, "copy", "lineTo", {V::Int(20), V::Int(10)});
    Call(a, "copy", "endFill", {});
    a.Stop();
    m.Do(a).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("mc._width"), "10");
    // The inherited square covers 0 to 10 and the added one 20 to 30, so the bounds span 30 with
    // the gap counted in.
    EXPECT_EQ(player->GetVariable("copy._width"), "30");
    Image image = RenderMovie(*player);
    EXPECT_EQ(image.At(5, 5), 0xFFFF0000u) << "the original";
    EXPECT_EQ(image.At(25, 5), 0xFFFF0000u) << "the copy of its square";
    EXPECT_EQ(image.At(45, 5), 0xFF0000FFu) << "what the copy drew";
    // x 15 lies past the original's right edge at 10 and before the copy's left edge at 20.
    EXPECT_EQ(image.At(15, 5), 0u);
}

TEST(SwfDuplicateDrawing, ACopyOntoTheOriginalsOwnDepthReplacesItAndKeepsTheDrawing) {
    vt::Movie m(20, 20);
    A a;
    a.Push({V::Int(1), V::Str("mc"), V::Int(2)}).Get("_root").Push(V::Str("createEmptyMovieClip")).CallMethod().Pop();
    Call(a, "mc", "beginFill", {V::Int(0xFF0000)});
    Call(a, "mc", "lineTo", {V::Int(10), V::Int(0)});
    Call(a, "mc", "lineTo", {V::Int(10), V::Int(10)});
    Call(a, "mc", "lineTo", {V::Int(0), V::Int(10)});
    Call(a, "mc", "endFill", {});
    // Script depth 1 is the original's own.
    Call(a, "mc", "duplicateMovieClip", {V::Str("copy"), V::Int(1)});
    a.Stop();
    m.Do(a).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetVariable("copy._width"), "10");
    // No _x is set in this test, so the copy's square stands where the original's stood.
    EXPECT_EQ(RenderMovie(*player).At(5, 5), 0xFFFF0000u);
}

}  // namespace
