// What ActionScript 1/2 reads and writes on a Video instance and a NetStream:
// the picture's own size once one shows, smoothing from the definition until
// a script sets it, deblocking as set, and a stream's buffer time.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"
#include "core/video/video_fixtures.h"

namespace vt = vorlane::testing;
using V = vt::Value;
using namespace vorlane::swf::test;

namespace {

// trace(<object>.<member>) for each member, in order.
vt::Actions TraceMembers(const std::string& object, std::initializer_list<const char*> members) {
    vt::Actions a;
    for (const char* member : members) a.Get(object).Push(V::Str(member)).GetMember().Op(0x26);
    return a;
}

vt::Actions SetMember(const std::string& object, const char* member, V value) {
    return vt::Actions().Get(object).Push(V::Str(member)).Push(value).SetMember();
}

TEST(SwfVideoProperties, SizeSmoothingDeblockingAndBufferTimeReadAsTheStreamAndScriptsLeaveThem) {
    vt::Movie m(160, 120, 10, 8);
    // A video instance declared 144 × 112, deblocking flag 1, smoothing off, no frames of its own.
    const std::uint16_t id = m.DefineRaw(60, {0, 0, 144, 0, 112, 0, 0x02, 2});
    m.PlaceAt(id, 1, 0, 0, "v");
    vt::Actions setup;
    setup.Push(V::Str("ns")).Push({V::Null(), V::Int(1), V::Str("NetStream")}).NewObject().SetVariable();
    setup.Push(V::Str("ns")).GetVariable();  // v.attachVideo(ns)
    setup.Push(V::Int(1)).Get("v").Push(V::Str("attachVideo")).CallMethod().Pop();
    setup.Append(TraceMembers("v", {"width", "height", "smoothing", "deblocking"}));
    setup.Append(TraceMembers("ns", {"bufferTime"}));
    setup.Append(SetMember("v", "smoothing", V::Bool(true))).Append(SetMember("v", "deblocking", V::Int(2)));
    setup.Append(SetMember("v", "width", V::Int(5)));  // read-only: the stream decides
    setup.Push({V::Int(3), V::Int(1)}).Get("ns").Push(V::Str("setBufferTime")).CallMethod().Pop();
    setup.Push({V::Str("clip.flv"), V::Int(1)}).Get("ns").Push(V::Str("play")).CallMethod().Pop();
    setup.Append(TraceMembers("v", {"width", "height", "smoothing", "deblocking"}));
    setup.Append(TraceMembers("ns", {"bufferTime"}));
    m.Do(setup).ShowFrame();
    m.ShowFrame();  // the stream's first tick follows this frame's scripts
    m.Do(TraceMembers("v", {"width", "height"}).Stop()).ShowFrame();

    RecordingHost host;
    const auto flv = vorlane::swf::video::testing::ReadFixture("h263_testsrc_72x56.flv");
    host.files["clip.flv"] = std::string(flv.begin(), flv.end());
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    for (int i = 0; i < 4; ++i) player->Tick();
    const std::vector<std::string> expected = {
        "0", "0", "false", "0", "0.1",  // nothing decoded yet; the default buffer
        "0", "0", "true", "2", "3",     // the stream's first tick is still to come
        "72", "56",                     // its first picture, whatever the declared size
    };
    EXPECT_EQ(host.traces, expected);
}

}  // namespace
