// The order Tab follows among clips with a tabIndex: whole numbers, negative ones first, -1 none.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

using V = vt::Value;
using Names = std::vector<std::string>;

// Clips c0, c1, ... with the given tabIndex values, each raising its name when it gets the focus.
vt::Movie IndexedClips(const std::vector<double>& indexes) {
    vt::Movie m(40, 40);
    vt::Sprite empty;
    empty.ShowFrame();
    auto id = m.DefineSprite(empty);
    vt::Actions a;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const std::string name = "c" + std::to_string(i);
        m.PlaceAt(id, static_cast<std::uint16_t>(i + 1), 0, 0, name);
        a.Push({V::Str(name)}).GetVariable().Push({V::Str("tabEnabled"), V::Bool(true)}).Op(0x4F);
        a.Push({V::Str(name)}).GetVariable().Push({V::Str("tabIndex"), V::Num(indexes[i])}).Op(0x4F);
        a.Push({V::Str(name)}).GetVariable().Push({V::Str("onSetFocus")})
            .DefineFunction("", {}, vt::Actions().FsCommand(name, "")).Op(0x4F);
    }
    m.Do(a.Stop()).ShowFrame();
    return m;
}

TEST(SwfTabIndex, NegativeIndexesComeFirstAndMinusOneIsNone) {
    struct Case {
        const char* what;
        std::vector<double> indexes;
        Names order;  // as Tab goes round once and back to the first
    };
    const std::vector<Case> cases = {
        {"mixed signs", {1, 0, -1, 2, -2, -3}, {"c5", "c4", "c1", "c0", "c3", "c5"}},
        {"fractions count by their whole part, in place order when equal", {1.5, 1, 0.2}, {"c2", "c0", "c1", "c2"}},
        {"only -1: as if none were set", {-1, -1}, {"c0", "c1", "c0"}},
    };
    constexpr int kTab = 18;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        auto player = LoadPlayer(IndexedClips(c.indexes), &host);
        ASSERT_TRUE(player);
        for (std::size_t i = 0; i < c.order.size(); ++i) player->KeyPress(kTab);
        EXPECT_EQ(host.CommandNames(), c.order);
    }
}

}  // namespace
