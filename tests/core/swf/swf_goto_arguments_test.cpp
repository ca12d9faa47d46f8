// What a goto does with arguments that are not plain frame numbers: values that are not numbers name
// labels by their text, a scene's bias moves labels as it moves numbers, and a frame past the last
// shows the last without running its scripts.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

using A = vt::Actions;
using V = vt::Value;
using Names = std::vector<std::string>;

// Five frames labelled mark (2), undefined (3) and false (4); frames 2 to 5 trace their number. The first
// frame runs GotoFrame2 (stop) on the value, with the scene bias, then traces _currentframe.
vt::Movie GotoMovie(const V& frame, std::uint16_t bias) {
    vt::Movie m(50, 50, 12, 10);
    vt::Bytes flags = {static_cast<std::uint8_t>(bias ? 0x02 : 0x00)};
    if (bias) flags.insert(flags.end(), {static_cast<std::uint8_t>(bias & 0xFF), static_cast<std::uint8_t>(bias >> 8)});
    m.Do(A().Push(frame).Raw(0x9F, flags).Push({V::Str(""), V::Int(4)}).GetProperty().Op(0x26)).ShowFrame();
    const char* labels[] = {"mark", "undefined", "false", nullptr};
    for (int n = 2; n <= 5; ++n) {
        if (labels[n - 2]) m.Label(labels[n - 2]);
        m.Do(A().Push(V::Str("f" + std::to_string(n))).Op(0x26).Stop()).ShowFrame();
    }
    return m;
}

TEST(SwfGotoArguments, OddFrameArgumentsGoWhereTheReferenceGoes) {
    struct Case {
        const char* what;
        V frame;
        std::uint16_t bias;
        Names traces;
    };
    const std::vector<Case> cases = {
        {"undefined names its label", V::Undefined(), 0, {"3", "f3"}},
        {"false names its label", V::Bool(false), 0, {"4", "f4"}},
        {"a label with a scene bias", V::Str("mark"), 2, {"4", "f4"}},
        {"a number with a scene bias", V::Int(1), 2, {"3", "f3"}},
        {"past the last frame: the last, its script not run", V::Int(999), 0, {"5"}},
        {"past the last by a scene bias", V::Int(4), 40, {"5"}},
        {"an unknown label stays", V::Str("nowhere"), 0, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        auto player = LoadPlayer(GotoMovie(c.frame, c.bias), &host);
        ASSERT_TRUE(player);
        EXPECT_EQ(host.traces, c.traces);
    }
}

}  // namespace
