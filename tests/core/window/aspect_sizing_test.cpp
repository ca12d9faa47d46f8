#include "core/window/aspect_sizing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorlane::window {
namespace {

TEST(MulDiv, RoundsToNearestAndReportsFailures) {
  struct Case {
    std::int32_t a, b, c, expected;
  } cases[] = {
      {300, 200, 400, 150},
      {10, 1, 3, 3},     // 3.33
      {20, 1, 3, 7},     // 6.67
      {5, 1, 2, 3},      // 2.5 rounds away from zero
      {-5, 1, 2, -3},    // -2.5 likewise
      {5, -1, 2, -3},
      {5, 1, -2, -3},
      {-5, -1, -2, -3},
      {0x40000000, 4, 2, -1},                // does not fit
      {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},  // 64-bit intermediate
      {7, 3, 0, -1},                         // division by zero
  };
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// The window of a 400 x 300 movie sits at (100, 100)-(500, 400).
constexpr SizingRect kWindow{100, 100, 500, 400};

TEST(KeepAspectWhileSizing, SideEdgesMoveTheOtherDimension) {
  struct Case {
    SizingEdge edge;
    SizingRect proposed, expected;
  } cases[] = {
      {SizingEdge::Right, {100, 100, 300, 400}, {100, 100, 300, 250}},  // width 200 -> height 150
      {SizingEdge::Left, {300, 100, 500, 400}, {300, 100, 500, 250}},
      {SizingEdge::Bottom, {100, 100, 500, 250}, {100, 100, 300, 250}},  // height 150 -> width 200
      {SizingEdge::Top, {100, 250, 500, 400}, {100, 250, 300, 400}},
      {SizingEdge::Right, {100, 100, 101, 400}, {100, 100, 101, 101}},   // 0.75 rounds to 1
  };
  for (const auto& c : cases) {
    const SizingRect got =
        KeepAspectWhileSizing(c.proposed, static_cast<std::uint32_t>(c.edge), kWindow, 0, 0, 400, 300);
    EXPECT_EQ(got, c.expected) << static_cast<int>(c.edge);
  }
}

TEST(KeepAspectWhileSizing, CornersFollowTheNearerDirection) {
  // The pointer is nearer the window's current vertical edge than its horizontal one
  // (h < v): the height follows the width, else the width follows the height.
  struct Case {
    SizingEdge edge;
    std::int32_t pointerX, pointerY;
    SizingRect proposed, expected;
  } cases[] = {
      // Bottom-right, pointer 20 right of the right edge, 50 below the bottom: h < v.
      {SizingEdge::BottomRight, 520, 450, {100, 100, 520, 450}, {100, 100, 520, 415}},
      // Pointer 80 right, 10 below: width follows height 350 -> 467.
      {SizingEdge::BottomRight, 580, 410, {100, 100, 580, 450}, {100, 100, 567, 450}},
      // Top-left, h = |60-100| = 40 < v = |0-100| = 100: top follows from the bottom.
      {SizingEdge::TopLeft, 60, 0, {60, 0, 500, 400}, {60, 70, 500, 400}},
      // Top-left, h = 100 >= v = 40: left follows from the right.
      {SizingEdge::TopLeft, 0, 60, {0, 60, 500, 400}, {47, 60, 500, 400}},
      // Top-right, equal distances (20, 20): width follows height.
      {SizingEdge::TopRight, 520, 80, {100, 80, 520, 400}, {100, 80, 527, 400}},
      // Bottom-left, h = 10 < v = 40: bottom follows the width 410 -> 308.
      {SizingEdge::BottomLeft, 90, 440, {90, 100, 500, 440}, {90, 100, 500, 408}},
  };
  for (const auto& c : cases) {
    const SizingRect got = KeepAspectWhileSizing(c.proposed, static_cast<std::uint32_t>(c.edge), kWindow,
                                                 c.pointerX, c.pointerY, 400, 300);
    EXPECT_EQ(got, c.expected) << static_cast<int>(c.edge) << " at " << c.pointerX << "," << c.pointerY;
  }
}

TEST(KeepAspectWhileSizing, LeavesUnknownEdgesAndSizelessMoviesAlone) {
  const SizingRect proposed{100, 100, 300, 400};
  EXPECT_EQ(KeepAspectWhileSizing(proposed, 0, kWindow, 0, 0, 400, 300), proposed);
  EXPECT_EQ(KeepAspectWhileSizing(proposed, 9, kWindow, 0, 0, 400, 300), proposed);
  EXPECT_EQ(KeepAspectWhileSizing(proposed, 2, kWindow, 0, 0, 0, 300), proposed);
  EXPECT_EQ(KeepAspectWhileSizing(proposed, 2, kWindow, 0, 0, 400, 0), proposed);
}

TEST(FitToClient, ShrinksTheLongerSideToTheMovieRatio) {
  struct Case {
    std::int32_t w, h;
    bool keep;
    PlayerSize expected;
  } cases[] = {
      {800, 300, false, {800, 300}},
      {800, 300, true, {400, 300}},   // too wide: width from the height
      {400, 600, true, {400, 300}},   // too tall: height from the width
      {400, 300, true, {400, 300}},
      {401, 300, true, {400, 300}},   // 400.0 after truncation
      {333, 1000, true, {333, 249}},  // 249.75 truncated
      {0, 300, true, {0, 300}},
      {400, 0, true, {400, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitToClient(c.w, c.h, c.keep, 400, 300), c.expected) << c.w << "x" << c.h;
  EXPECT_EQ(FitToClient(800, 300, true, 0, 0), (PlayerSize{800, 300}));
}

}  // namespace
}  // namespace vorlane::window

