#include "core/render/alpha_merge.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::render {
namespace {

TEST(AlphaMerge, DrawnScratchPixelsBecomeOpaque) {
  // Text drawn into the scratch image leaves GDI's alpha 0; white text stays
  // distinguishable from the untouched fill because of that byte.
  const std::vector<std::uint32_t> scratch = {kUntouchedPixel, 0x00112233u, 0x00FFFFFFu, kUntouchedPixel,
                                              0x7F000000u};
  std::vector<std::uint32_t> target = {0x00000000u, 0x00000000u, 0x40404040u, 0x12345678u, 0u};
  EXPECT_EQ(MergeDrawnPixels(scratch, target), 3u);
  EXPECT_EQ(target, (std::vector<std::uint32_t>{0x00000000u, 0xFF112233u, 0xFFFFFFFFu, 0x12345678u,
                                                0xFF000000u}));
}

TEST(AlphaMerge, UnequalSizesStopAtTheShorter) {
  const std::vector<std::uint32_t> scratch(5, 0u);
  std::vector<std::uint32_t> target(3, 1u);
  EXPECT_EQ(MergeDrawnPixels(scratch, target), 3u);
  EXPECT_EQ(target, (std::vector<std::uint32_t>(3, 0xFF000000u)));
}

TEST(AlphaMerge, DibOrientationFromRequestedHeight) {
  EXPECT_EQ(DibOrientationFor(10), 1);
  EXPECT_EQ(DibOrientationFor(0), -1);
  EXPECT_EQ(DibOrientationFor(-10), -1);
}

TEST(AlphaMerge, PenColourBecomesOpaqueImagePixel) {
  EXPECT_EQ(OpaquePixelOf(0x000000FFu), 0xFFFF0000u);  // pure red
  EXPECT_EQ(OpaquePixelOf(0x00FF0000u), 0xFF0000FFu);  // pure blue
  EXPECT_EQ(OpaquePixelOf(0x02123456u), 0xFF563412u);  // palette flag dropped
}

TEST(AlphaMerge, StorePointFollowsOrientationAndSkipsOutside) {
  struct Case {
    std::int32_t orientation, x, y;
    bool stored;
    std::size_t index;
  };
  const Case cases[] = {
      {1, 0, 0, true, 2 * 3 + 0},  // bottom-up: window row 0 is the last image row
      {1, 2, 2, true, 0 * 3 + 2},
      {-1, 1, 0, true, 1},
      {-1, 2, 2, true, 8},
      {1, 3, 0, false, 0},
      {1, 0, 3, false, 0},
      {-1, -1, 0, false, 0},
      {-1, 0, -1, false, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> bits(9, 0u);
    const MutableImage image{bits.data(), 3, 3, c.orientation};
    EXPECT_EQ(StorePoint(image, c.x, c.y, 0xFFABCDEFu), c.stored) << c.x << "," << c.y;
    std::vector<std::uint32_t> expected(9, 0u);
    if (c.stored) expected[c.index] = 0xFFABCDEFu;
    EXPECT_EQ(bits, expected) << c.x << "," << c.y << " orientation " << c.orientation;
  }
}

}  // namespace
}  // namespace vorlane::render
