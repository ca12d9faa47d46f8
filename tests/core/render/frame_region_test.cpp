#include "core/render/frame_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vorlane::render {
namespace {

// An image drawn as text, one string per window row from the top: '#' is
// opaque (alpha 0xFF), '+' half transparent (alpha 0x80), '.' transparent
// black, ',' transparent with a colour. Stored bottom-up like the frame image.
struct TextImage {
  std::vector<std::uint32_t> bits;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t orientation = 1;

  TextImage(const std::vector<std::string>& rows, std::int32_t orient = 1)
      : width(static_cast<std::int32_t>(rows.at(0).size())),
        height(static_cast<std::int32_t>(rows.size())),
        orientation(orient) {
    bits.resize(static_cast<std::size_t>(width) * height);
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        std::uint32_t v = 0;
        switch (rows[y][x]) {
          case '#': v = 0xFF102030u; break;
          case '+': v = 0x80406080u; break;
          case ',': v = 0x00FFFFFFu; break;
          default: v = 0; break;
        }
        bits[static_cast<std::size_t>(ImageRowOf(y, height, orientation)) * width + x] = v;
      }
    }
  }
  ImageView View() const { return {bits.data(), width, height, orientation}; }
};

std::vector<Rect> RectsOf(const RegionData& data) {
  std::vector<Rect> out;
  for (std::uint32_t i = 0; i < data.Count(); ++i) out.push_back(data.RectAt(i));
  return out;
}

TEST(FrameRegion, RunsPerRowFromAlphaOnly) {
  const TextImage image({
      "..##..",
      ",#++#,",
      "######",
      ",,,,,,",
  });
  RegionBuilder builder;
  const RegionData* data = builder.Build(image.View());
  ASSERT_NE(data, nullptr);
  const std::vector<Rect> expected = {
      {2, 0, 4, 1},  // row 0
      {1, 1, 5, 2},  // row 1: half-transparent pixels count as opaque
      {0, 2, 6, 3},  // row 2: other runs than row 1, so a band of its own
  };
  EXPECT_EQ(RectsOf(*data), expected);
  EXPECT_EQ(data->Bound(), (Rect{0, 0, 6, 4}));
}

TEST(FrameRegion, HeaderIsRgnDataLayout) {
  const TextImage image({"#.#", "..."});
  RegionBuilder builder;
  const RegionData* data = builder.Build(image.View());
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->ByteSize(), 32u + 2 * 16u);
  std::int32_t words[16];
  std::memcpy(words, data->Bytes(), sizeof words);
  const std::int32_t expected[16] = {32, 1, 2, 0, 0, 0, 3, 2,  // header: size, type, count, size, bound
                                     0, 0, 1, 1, 2, 0, 3, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(words[i], expected[i]) << "word " << i;
}

TEST(FrameRegion, FrameWithoutOpaquePixelGivesEmptyRegion) {
  const TextImage image({",,,", "...", ",.,"});
  RegionBuilder builder;
  const RegionData* data = builder.Build(image.View());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Count(), 0u);
  EXPECT_EQ(data->ByteSize(), 32u);
}

TEST(FrameRegion, TopDownImageMapsRowsDirectly) {
  const std::vector<std::string> rows = {"#...", "..##", "...."};
  RegionBuilder up, down;
  const RegionData* a = up.Build(TextImage(rows, 1).View());
  const RegionData* b = down.Build(TextImage(rows, -1).View());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(RectsOf(*a), RectsOf(*b));
  EXPECT_EQ(RectsOf(*a), (std::vector<Rect>{{0, 0, 1, 1}, {2, 1, 4, 2}}));
}

TEST(FrameRegion, WidthLimit) {
  for (const auto& [width, built] : std::vector<std::pair<std::int32_t, bool>>{{4096, true}, {4097, false}}) {
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * 2, 0xFF000000u);
    RegionBuilder builder;
    const RegionData* data = builder.Build({bits.data(), width, 2, 1});
    EXPECT_EQ(data != nullptr, built) << width;
    if (data) EXPECT_EQ(RectsOf(*data), (std::vector<Rect>{{0, 0, width, 2}}));
  }
}

TEST(FrameRegion, NothingToReadGivesNoRegion) {
  RegionBuilder builder;
  EXPECT_EQ(builder.Build({nullptr, 4, 4, 1}), nullptr);
  std::uint32_t pixel = 0xFF000000u;
  EXPECT_EQ(builder.Build({&pixel, 0, 1, 1}), nullptr);
}

TEST(FrameRegion, ClipRectangleCutsAndOffsets) {
  const TextImage image({
      "######",
      "#....#",
      "#.##.#",
      "######",
  });
  struct Case {
    Rect clip;
    std::vector<Rect> rects;
    Rect bound;
  };
  const Case cases[] = {
      // inside the image: relative to the clip's top-left
      {{1, 1, 5, 3}, {{1, 1, 3, 2}}, {0, 0, 4, 2}},
      // reaching outside the image: only the image part is scanned
      {{4, 2, 10, 10}, {{1, 0, 2, 1}, {0, 1, 2, 2}}, {0, 0, 2, 2}},
      // wholly outside: empty
      {{20, 20, 30, 30}, {}, {-20, -20, -20, -20}},
  };
  for (const Case& c : cases) {
    RegionBuilder builder;
    const RegionData* data = builder.Build(image.View(), c.clip);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(RectsOf(*data), c.rects) << c.clip.left;
    EXPECT_EQ(data->Bound(), c.bound) << c.clip.left;
  }
}

// Reference: one pixel at a time, the plain reading of the rule: each row's
// runs, then a row whose runs equal the previous row's joins its band.
std::vector<Rect> ReferenceRuns(const std::vector<std::uint32_t>& bits, std::int32_t w, std::int32_t h) {
  std::vector<Rect> out;
  std::vector<Rect> band;  // the previous row's rectangles, as output
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint32_t* row = bits.data() + static_cast<std::size_t>(h - y - 1) * w;
    std::vector<Rect> runs;
    for (std::int32_t x = 0; x < w;) {
      if ((row[x] >> 24) == 0) {
        ++x;
        continue;
      }
      const std::int32_t start = x;
      while (x < w && (row[x] >> 24) != 0) ++x;
      runs.push_back({start, y, x, y + 1});
    }
    const bool same = !runs.empty() && runs.size() == band.size() &&
                      std::equal(runs.begin(), runs.end(), band.begin(), [](const Rect& a, const Rect& b) {
                        return a.left == b.left && a.right == b.right;
                      });
    if (same) {
      for (std::size_t i = 0; i < runs.size(); ++i) out[out.size() - runs.size() + i].bottom = y + 1;
    } else {
      out.insert(out.end(), runs.begin(), runs.end());
      band = runs;
    }
  }
  return out;
}

TEST(FrameRegion, EqualRowsShareOneBand) {
  struct Case {
    std::vector<std::string> rows;
    std::vector<Rect> rects;
  } cases[] = {
      // vertical stripes: one rectangle per stripe, whatever the height
      {{"#.#.##", "#.#.##", "#.#.##", "#.#.##"}, {{0, 0, 1, 4}, {2, 0, 3, 4}, {4, 0, 6, 4}}},
      // a bar, a changed row, the bar again: three bands
      {{"####", "####", "#..#", "####"}, {{0, 0, 4, 2}, {0, 2, 1, 3}, {3, 2, 4, 3}, {0, 3, 4, 4}}},
      // an empty row between equal rows ends the band
      {{".##.", "....", ".##.", ".##."}, {{1, 0, 3, 1}, {1, 2, 3, 4}}},
      // same count of runs in other columns: no merging
      {{"#..#", ".##.", ".##."}, {{0, 0, 1, 1}, {3, 0, 4, 1}, {1, 1, 3, 3}}},
      // a run that only starts at the same column is not the same run
      {{"##..", "###.", "###."}, {{0, 0, 2, 1}, {0, 1, 3, 3}}},
      // other colours and alpha values, the same runs: one band
      {{"#+.#", "+#.+", "##.#"}, {{0, 0, 2, 3}, {3, 0, 4, 3}}},
      // runs across the 32-pixel steps of the scan
      {{std::string(31, '.') + "##" + std::string(32, '.') + "#", std::string(31, '.') + "##" + std::string(32, '.') + "#"},
       {{31, 0, 33, 2}, {65, 0, 66, 2}}},
      {{std::string(70, '#'), std::string(64, '#') + "......"}, {{0, 0, 70, 1}, {0, 1, 64, 2}}},
      // the checkerboard: nothing to merge
      {{"#.#.", ".#.#", "#.#."},
       {{0, 0, 1, 1}, {2, 0, 3, 1}, {1, 1, 2, 2}, {3, 1, 4, 2}, {0, 2, 1, 3}, {2, 2, 3, 3}}},
  };
  RegionBuilder builder;
  for (const Case& c : cases) {
    for (std::int32_t orientation : {1, -1}) {
      const RegionData* data = builder.Build(TextImage(c.rows, orientation).View());
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(RectsOf(*data), c.rects) << c.rows[0] << " orientation " << orientation;
    }
  }
  // With a clip rectangle the bands are relative to it too.
  const RegionData* clipped = builder.Build(TextImage({"....", ".##.", ".##.", ".##."}).View(), Rect{1, 1, 4, 4});
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(RectsOf(*clipped), (std::vector<Rect>{{0, 0, 2, 3}}));
}

TEST(FrameRegion, MatchesPixelByPixelReadingOnRandomFrames) {
  std::mt19937 random(8);
  RegionBuilder builder;  // reused, as the painting does
  for (int round = 0; round < 200; ++round) {
    const std::int32_t w = 1 + static_cast<std::int32_t>(random() % 37);
    const std::int32_t h = 1 + static_cast<std::int32_t>(random() % 9);
    const unsigned density = random() % 4;  // sparse to dense
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(w) * h);
    for (auto& p : bits) {
      const std::uint32_t colour = random() & 0x00FFFFFFu;
      const bool opaque = random() % 4 < density;
      p = colour | (opaque ? (1u + random() % 255) << 24 : 0u);
    }
    const RegionData* data = builder.Build({bits.data(), w, h, 1});
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(RectsOf(*data), ReferenceRuns(bits, w, h)) << "round " << round;
  }
}

TEST(OpaqueBounds, SmallestRectangleOfNonZeroAlpha) {
  const TextImage image({
      ",,,,,,",
      ",,+,,,",
      ",,,,#,",
      ",,,,,,",
  });
  EXPECT_EQ(OpaqueBounds(image.View()), (Rect{2, 1, 5, 3}));
  const TextImage none({",.,", ".,."});
  EXPECT_EQ(OpaqueBounds(none.View()), (Rect{INT32_MAX, INT32_MAX, -1, -1}));
  const TextImage corner({"...", "..#"}, -1);
  EXPECT_EQ(OpaqueBounds(corner.View()), (Rect{2, 1, 3, 2}));
}

}  // namespace
}  // namespace vorlane::render
