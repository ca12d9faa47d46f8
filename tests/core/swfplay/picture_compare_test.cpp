// The picture comparison the conformance run judges frames by: strict in flat
// areas, and with the edge rule forgiving an edge one pixel away or blended,
// but not a line or dot one picture lacks, nor an edge two pixels away.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "swfplay/picture_compare.h"

namespace {

using vorlane::swfplay::ComparePictures;
using vorlane::swfplay::Picture;

// A 12 x 12 grey picture painted by shade(x, y) (0..255, every channel but alpha alike).
Picture Grey(const std::function<int(int, int)>& shade) {
    Picture p;
    p.width = p.height = 12;
    p.rgba.resize(12 * 12 * 4);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            std::uint8_t* at = &p.rgba[(y * 12 + x) * 4];
            at[0] = at[1] = at[2] = static_cast<std::uint8_t>(shade(x, y));
            at[3] = 255;
        }
    return p;
}

int EdgeAt(int x, int edge) { return x < edge ? 0 : 255; }

TEST(PictureCompare, CountsChannelsPastTheToleranceAndForgivesOnlyEdgesWithinOnePixel) {
    const Picture reference = Grey([](int x, int) { return EdgeAt(x, 6); });
    struct Case {
        const char* what;
        Picture actual;
        int tolerance;
        std::size_t strict, withEdgeRule;
    };
    const Case cases[] = {
        {"the same", reference, 0, 0, 0},
        // A flat area off by 10: within a tolerance of 10, counted past 9 whatever the rule (its range is a point).
        {"a flat area a little off", Grey([](int x, int) { return x < 6 ? 10 : 255; }), 10, 0, 0},
        {"a flat area past the tolerance", Grey([](int x, int) { return x < 6 ? 10 : 255; }), 9, 6 * 12 * 3,
         6 * 12 * 3},
        // One column of three channels on the other side of the edge.
        {"the edge a pixel later", Grey([](int x, int) { return EdgeAt(x, 7); }), 0, 12 * 3, 0},
        {"the edge a pixel earlier", Grey([](int x, int) { return EdgeAt(x, 5); }), 0, 12 * 3, 0},
        {"the edge blended", Grey([](int x, int) { return x == 6 ? 128 : EdgeAt(x, 6); }), 0, 12 * 3, 0},
        // Two columns wrong: next to the reference's edge ours shows no light pixel, and one further the
        // reference is flat.
        {"the edge two pixels later", Grey([](int x, int) { return EdgeAt(x, 8); }), 0, 2 * 12 * 3, 2 * 12 * 3},
        // A line of the reference's background colour across the dark half, two columns from the edge.
        {"a line the reference lacks", Grey([](int x, int) { return x == 3 ? 255 : EdgeAt(x, 6); }), 0, 12 * 3,
         12 * 3},
        {"a dot the reference lacks", Grey([](int x, int y) { return x == 9 && y == 4 ? 0 : EdgeAt(x, 6); }), 0, 3, 3},
    };
    for (const Case& c : cases) {
        const auto strict = ComparePictures(reference, c.actual, c.tolerance, false);
        const auto lenient = ComparePictures(reference, c.actual, c.tolerance, true);
        ASSERT_TRUE(strict.sameSize) << c.what;
        EXPECT_EQ(strict.outliers, c.strict) << c.what;
        EXPECT_EQ(lenient.outliers, c.withEdgeRule) << c.what;
        EXPECT_EQ(lenient.outliers + lenient.forgiven, strict.outliers) << c.what;
    }
    // The rule is fair both ways: a thin line the reference has and ours lacks is counted too.
    const Picture lined = Grey([](int x, int) { return x == 3 ? 255 : EdgeAt(x, 6); });
    EXPECT_EQ(ComparePictures(lined, reference, 0, true).outliers, 12u * 3);
}

TEST(PictureCompare, PicturesOfAnotherSizeDoNotMatchAndTransparentPixelsHaveNoColour) {
    Picture small = Grey([](int, int) { return 0; });
    small.width = 6;
    small.rgba.resize(6 * 12 * 4);
    EXPECT_FALSE(ComparePictures(Grey([](int, int) { return 0; }), small, 255, true).sameSize);

    Picture clear = Grey([](int, int) { return 0; }), otherClear = Grey([](int, int) { return 200; });
    for (std::size_t i = 3; i < clear.rgba.size(); i += 4) clear.rgba[i] = otherClear.rgba[i] = 0;
    EXPECT_EQ(ComparePictures(clear, otherClear, 0, false).outliers, 0u);
    otherClear.rgba[3] = 1;  // one pixel barely there: its colour and alpha count
    EXPECT_EQ(ComparePictures(clear, otherClear, 0, false).outliers, 4u);
}

}  // namespace
