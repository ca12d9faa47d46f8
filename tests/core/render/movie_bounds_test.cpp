#include "core/render/movie_bounds.h"

#include <gtest/gtest.h>

namespace vorlane::render {
namespace {

TEST(MovieBounds, BoundsFunctionSplitsAtTheLastDot) {
  const struct {
    const char* field1;
    BoundsFunction expected;
  } cases[] = {
      {"_root.shape.getBounds", {"_root.shape", "getBounds", "obj"}},
      {"getBounds", {"", "getBounds", "obj"}},
      {"_root.", {"_root", "", "obj"}},
      {"", {"", "", "obj"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseBoundsFunction(c.field1, "obj"), c.expected) << c.field1;
}

TEST(MovieBounds, ParseDecimal) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"12", 12.0},   {" -3.5 ", -3.5}, {"+7", 7.0},         {".25", 0.25},       {"1e2", 100.0},
      {"", {}},       {"  ", {}},       {"12px", {}},        {"inf", {}},         {"nan", {}},
      {"-inf", {}},   {"+-1", {}},      {"1e999", {}},       {"0x10", {}},        {"-", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseDecimal(text), expected) << '"' << text << '"';
}

TEST(MovieBounds, RoundHalfEven) {
  const std::pair<double, std::optional<std::int32_t>> cases[] = {
      {0.5, 0},  {1.5, 2},   {2.5, 2},          {-0.5, 0},         {-1.5, -2}, {2.4999, 2},
      {2.51, 3}, {-2.6, -3}, {3e9, std::nullopt}, {-3e9, std::nullopt},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(MovieBounds, ScaledToThePlayer) {
  // A 400 x 300 movie (8000 x 6000 twips) on an 800 x 600 player: scale 2.
  const MovieFrame frame{0, 8000, 0, 6000};
  struct Case {
    ReportedBounds reported;
    std::optional<Rect> expected;
  };
  const Case cases[] = {
      {{"10", "110", "20", "70"}, Rect{20, 40, 220, 140}},
      // left and top cut toward zero, right and bottom to the nearest even
      {{"10.7", "110.25", "-20.7", "70.75"}, Rect{21, -41, 220, 142}},
      {{"0.3", "0.75", "0", "1.25"}, Rect{0, 0, 2, 2}},
      {{"a", "110", "20", "70"}, std::nullopt},
      {{"10", "110", "20", ""}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaleMovieBounds(c.reported, 800, 600, frame, kScaleModeShowAll), c.expected) << c.reported.xMin;
}

TEST(MovieBounds, ScaleIsSinglePrecision) {
  // 1024 x 20 / 4000 is 5.12 only to single precision (5.1199998...), so
  // 50 movie pixels end just below 256 and are cut to 255.
  EXPECT_EQ(ScaleMovieBounds({"50", "150", "50", "150"}, 1024, 768, {0, 4000, 0, 4000}, 0),
            (Rect{255, 191, 768, 576}));
}

TEST(MovieBounds, OnlyShowAllAndAFrameWithSize) {
  const ReportedBounds reported{"10", "110", "20", "70"};
  EXPECT_EQ(ScaleMovieBounds(reported, 800, 600, {0, 8000, 0, 6000}, 1), std::nullopt);
  EXPECT_EQ(ScaleMovieBounds(reported, 800, 600, {0, 0, 0, 6000}, 0), std::nullopt);
  EXPECT_EQ(ScaleMovieBounds(reported, 800, 600, {0, 8000, 100, 100}, 0), std::nullopt);
  // A frame that does not start at 0 scales by its size.
  EXPECT_EQ(ScaleMovieBounds(reported, 400, 300, {2000, 10000, -1000, 5000}, 0), (Rect{10, 20, 110, 70}));
}

TEST(MovieBounds, ValuesThatDoNotFitAreNoBounds) {
  EXPECT_EQ(ScaleMovieBounds({"1e12", "2", "0", "1"}, 800, 600, {0, 8000, 0, 6000}, 0), std::nullopt);
  EXPECT_EQ(ScaleMovieBounds({"0", "1e12", "0", "1"}, 800, 600, {0, 8000, 0, 6000}, 0), std::nullopt);
}

}  // namespace
}  // namespace vorlane::render
