#include "core/render/paint_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::render {
namespace {

TEST(PaintLayout, PathChoice) {
  EXPECT_EQ(ChoosePaintPath(true, true), PaintPath::Rectangular);
  EXPECT_EQ(ChoosePaintPath(true, false), PaintPath::Rectangular);
  EXPECT_EQ(ChoosePaintPath(false, true), PaintPath::Layered);
  EXPECT_EQ(ChoosePaintPath(false, false), PaintPath::Region);
}

TEST(PaintLayout, CentredPlayer) {
  EXPECT_EQ(CentredPlayerRect(500, 400, 300, 200), (Rect{100, 100, 400, 300}));
  EXPECT_EQ(CentredPlayerRect(301, 200, 300, 200), (Rect{0, 0, 301, 200}));
  // A smaller client shows the middle of the player.
  EXPECT_EQ(CentredPlayerRect(100, 100, 300, 201), (Rect{-100, -50, 200, 150}));
}

TEST(PaintLayout, BlackBordersOnAllSides) {
  const Rect player = CentredPlayerRect(500, 400, 300, 200);
  const BorderAreas borders = BordersAround(player, 500, 400);
  const std::vector<Rect> got(borders.areas.begin(), borders.areas.begin() + borders.count);
  EXPECT_EQ(got, (std::vector<Rect>{{0, 0, 100, 100},
                                    {400, 0, 500, 100},
                                    {0, 300, 100, 400},
                                    {400, 300, 500, 400},
                                    {100, 0, 400, 100},
                                    {100, 300, 400, 400},
                                    {0, 100, 100, 300},
                                    {400, 100, 500, 300}}));
  // Wider client only: left and right strips remain, the empty ones are skipped.
  const BorderAreas sides = BordersAround(CentredPlayerRect(500, 200, 300, 200), 500, 200);
  const std::vector<Rect> gotSides(sides.areas.begin(), sides.areas.begin() + sides.count);
  EXPECT_EQ(gotSides, (std::vector<Rect>{{0, 0, 100, 200}, {400, 0, 500, 200}}));
  EXPECT_EQ(BordersAround(CentredPlayerRect(100, 100, 300, 200), 100, 100).count, 0u);
}

}  // namespace
}  // namespace vorlane::render
