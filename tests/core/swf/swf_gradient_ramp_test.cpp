// A gradient's 256-entry ramp: stops that share one ratio give each of the
// stops between the first and the last one entry of its own just past that
// ratio, while the ramps on either side run to the first and from the last.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/draw/rasterizer.h"
#include "runtime/draw/stroke.h"

using namespace vorlane::swf;

namespace {

Gradient Stops(std::vector<GradientStop> stops) {
    Gradient g;
    g.stops = std::move(stops);
    return g;
}

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kWhite{255, 255, 255, 255};

}  // namespace

TEST(SwfGradientRamp, StopsSharingARatioShowOneEntryEach) {
    struct Case {
        const char* what;
        std::vector<GradientStop> stops;
        std::vector<std::pair<int, Rgba>> expected;  // ramp index, colour
    };
    const Case cases[] = {
        {"four stops at one ratio, then a ramp to white",
         {{6, kRed}, {6, kGreen}, {6, kBlue}, {6, kBlack}, {106, kWhite}},
         {{0, kRed}, {6, kRed}, {7, kGreen}, {8, kBlue}, {56, {128, 128, 128, 255}}, {106, kWhite}, {255, kWhite}}},
        {"three stops at the end's ratio: the last holds to the end",
         {{0, kBlack}, {250, kRed}, {250, kGreen}, {250, kBlue}},
         {{0, kBlack}, {250, kRed}, {251, kGreen}, {252, kBlue}, {255, kBlue}}},
        {"two stops at one ratio: a hard edge, nothing between",
         {{0, kRed}, {100, kRed}, {100, kBlue}, {255, kBlue}},
         {{100, kRed}, {101, kBlue}}},
        {"stops between that would run past the ramp's end are dropped",
         {{0, kBlack}, {254, kRed}, {254, kGreen}, {254, kBlue}, {254, kWhite}, {254, kBlack}},
         {{254, kRed}, {255, kGreen}}},
    };
    for (const Case& c : cases) {
        std::uint32_t ramp[256];
        BuildGradientRamp(Stops(c.stops), ColorTransform{}, ramp);
        for (const auto& [index, colour] : c.expected) {
            const std::uint32_t want = Premultiply(colour);
            for (int shift : {24, 16, 8, 0})
                EXPECT_NEAR(static_cast<int>((ramp[index] >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 1)
                    << c.what << ": entry " << index;
        }
    }
}
