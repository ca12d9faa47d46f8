#include "core/player/movie_loading_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorlane::player {
namespace {

TEST(WritePersistedPrefix, MagicAndLengthOverTheReservedBytes) {
  std::vector<std::uint8_t> block(8 + 0x0102, 0xEE);
  block[8] = 'F';
  ASSERT_TRUE(WritePersistedPrefix(block));
  const std::uint8_t expected[8] = {0x66, 0x55, 0x66, 0x55, 0x02, 0x01, 0x00, 0x00};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], expected[i]) << i;
  EXPECT_EQ(block[8], 'F');  // the movie itself is untouched
  EXPECT_EQ(block[9], 0xEE);

  std::vector<std::uint8_t> empty(8, 0xEE);  // no movie item: length 0
  ASSERT_TRUE(WritePersistedPrefix(empty));
  EXPECT_EQ(empty, (std::vector<std::uint8_t>{0x66, 0x55, 0x66, 0x55, 0, 0, 0, 0}));

  std::vector<std::uint8_t> tooShort(7, 0xEE);
  EXPECT_FALSE(WritePersistedPrefix(tooShort));
  EXPECT_EQ(tooShort, std::vector<std::uint8_t>(7, 0xEE));
}

TEST(PlayerVersion, OlderThanTheMovieIsMissing) {
  struct Case {
    std::int32_t flashVersion;
    std::uint8_t movieVersion;
    bool meets;
  } cases[] = {
      {0x00060000, 7, false}, {0x00070000, 7, true}, {0x0006FFFF, 7, false},
      {0x00090000, 6, true},  {0x00000000, 0, true}, {0x00090000, 255, false},
  };
  for (const auto& c : cases) EXPECT_EQ(PlayerMeetsMovie(c.flashVersion, c.movieVersion), c.meets) << std::hex << c.flashVersion;
  EXPECT_TRUE(IsVersion6OrLater(0x00060000));
  EXPECT_FALSE(IsVersion6OrLater(0x0005FFFF));
  EXPECT_FALSE(IsVersion6OrLater(0));
}

TEST(FrameTimerInterval, RoundsAndRefusesSenselessRates) {
  EXPECT_EQ(FrameTimerInterval(12.0f), 83u);  // 83.33
  EXPECT_EQ(FrameTimerInterval(24.0f), 42u);  // 41.67
  EXPECT_EQ(FrameTimerInterval(0x0C00 / 256.0f), 83u);
  EXPECT_EQ(FrameTimerInterval(1000.0f), 1u);
  EXPECT_EQ(FrameTimerInterval(1.0f / 256.0f), 256000u);
  EXPECT_FALSE(FrameTimerInterval(0.0f).has_value());
  EXPECT_FALSE(FrameTimerInterval(-5.0f).has_value());
  EXPECT_FALSE(FrameTimerInterval(std::numeric_limits<float>::quiet_NaN()).has_value());
  EXPECT_FALSE(FrameTimerInterval(std::numeric_limits<float>::infinity()).has_value());
}

TEST(StartQualityOf, OneTwoThree) {
  EXPECT_EQ(StartQualityOf(1), StartQuality::Low);
  EXPECT_EQ(StartQualityOf(2), StartQuality::Medium);
  EXPECT_EQ(StartQualityOf(3), StartQuality::High);
  for (int other : {0, 4, -1, 100}) EXPECT_EQ(StartQualityOf(other), StartQuality::Unchanged) << other;
}

TEST(StartupBackground, HeaderColourOrBlackOrTheOverride) {
  EXPECT_EQ(StartupBackground(0x112233, false, kNoKeyColourOverride), 0x332211u);
  EXPECT_EQ(StartupBackground(0x112233, true, kNoKeyColourOverride), 0u);
  EXPECT_EQ(StartupBackground(0x112233, false, 0x00ABCDEF), 0x00ABCDEFu);
  EXPECT_EQ(StartupBackground(0xFF112233, false, kNoKeyColourOverride), 0x332211u);
  EXPECT_EQ(SwapRedBlue(0x00FF8000), 0x000080FFu);
}

}  // namespace
}  // namespace vorlane::player
