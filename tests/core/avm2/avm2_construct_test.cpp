// A function used as a constructor takes the arguments it is given as a call
// does: missing ones are undefined, extra ones are dropped.
#include <gtest/gtest.h>

#include "core/avm2/avm2_script.h"

namespace vorlane::swf::avm2 {
namespace {

constexpr std::uint8_t kConstruct = 0x42, kSetPropertyOp = 0x61, kTypeOf = 0x95, kGetLocal2 = 0xD2;

// function F(a, b) { this.seen = typeof b }  then  trace(new F(args...).seen)
std::vector<std::string> ConstructWith(int argc) {
    vt::AbcWriter w;
    auto f = w.Method(2);
    vt::Code fc;
    fc.Op(kGetLocal0).Op(kGetLocal2).Op(kTypeOf).Op(kSetPropertyOp).U30(w.AnyName("seen")).Op(kReturnVoid);
    w.Body(f, fc.Bytes(), 4);
    vt::Code c;
    c.Op(kGetLocal0).Op(kPushScope);
    c.Op(kFindPropStrict).U30(w.AnyName("trace"));
    c.Op(kNewFunction).U30(f);
    for (int i = 0; i < argc; ++i) c.Op(kPushByte).U8(static_cast<std::uint8_t>(i));
    c.Op(kConstruct).U30(static_cast<std::uint32_t>(argc)).Op(kGetProperty).U30(w.AnyName("seen"));
    c.Op(kCallPropVoid).U30(w.AnyName("trace")).U30(1).Op(kReturnVoid);
    auto m = w.Method(0);
    w.Body(m, c.Bytes(), 4);
    w.Script(m);
    test::RecordingHost host;
    Player player(&host);
    EXPECT_TRUE(player.Load(vt::As3Movie(w.Build())));
    return host.traces;
}

TEST(Avm2Construct, AFunctionTakesWhatItIsGiven) {
    EXPECT_EQ(ConstructWith(0), std::vector<std::string>{"undefined"});
    EXPECT_EQ(ConstructWith(2), std::vector<std::string>{"number"});
    EXPECT_EQ(ConstructWith(3), std::vector<std::string>{"number"});
}

}  // namespace
}  // namespace vorlane::swf::avm2
