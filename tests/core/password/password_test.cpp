#include <gtest/gtest.h>

#include <string>

#include "core/password/password_number.h"
#include "support/password_known_numbers.h"

namespace vorlane::password {
namespace {

TEST(PasswordNumber, KnownNumbers) {
  for (const auto& [text, number] : testing::kKnownPasswordNumbers) EXPECT_EQ(PasswordNumber(text), number) << text;
}

// Every character code's bound, folded into one FNV-1a value, so a single
// differing sine anywhere shows.
TEST(PasswordNumber, CharacterBoundsOfAllCodes) {
  std::uint64_t hash = 1469598103934665603ull;
  for (int code = 0; code < 256; ++code) {
    const std::uint32_t bound = CharacterBound(static_cast<std::uint8_t>(code));
    EXPECT_GE(bound, 500000u) << code;
    EXPECT_LE(bound, 2500000u) << code;
    hash = (hash ^ bound) * 1099511628211ull;
  }
  EXPECT_EQ(hash, 5021416943150416361ull);
  EXPECT_EQ(CharacterBound(0), 1500000u);
  EXPECT_EQ(CharacterBound('A'), 2326828u);
  EXPECT_EQ(CharacterBound(255), 993608u);
}

TEST(PasswordNumber, SurroundingBlanksAndControlsAreIgnoredInnerOnesCount) {
  EXPECT_EQ(PasswordNumber("  secret\t\r\n"), PasswordNumber("secret"));
  EXPECT_EQ(PasswordNumber("\x01secret\x1F"), PasswordNumber("secret"));
  EXPECT_NE(PasswordNumber("pass word"), PasswordNumber("password"));
  EXPECT_EQ(PasswordNumber(" \t "), PasswordNumber(""));
  EXPECT_EQ(TrimPassword("\x7F a \x7F"), "\x7F a \x7F");
}

TEST(PasswordNumber, EmptyTextIsTheDrawAfterTheFirst) {
  Generator generator(kSeed);
  Generator result(generator.Below(kFirstBound));
  EXPECT_EQ(PasswordNumber(""), result.Below(kSecondBound));
}

TEST(PasswordNumber, StaysBelowTheSecondBound) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text.push_back(static_cast<char>('!' + i % 90));
    EXPECT_LT(PasswordNumber(text), kSecondBound);
  }
}

TEST(Generator, DrawIsTheUpperHalfOfBoundTimesNewState) {
  Generator generator(1);
  const std::uint32_t state = 1u * Generator::kMultiplier + Generator::kAddend;
  EXPECT_EQ(generator.Below(1000), static_cast<std::uint32_t>((1000ull * state) >> 32));
  EXPECT_EQ(generator.State(), state);
  Generator wrapping(0xFFFFFFFFu);
  EXPECT_EQ(wrapping.Below(0xFFFFFFFFu), static_cast<std::uint32_t>((0xFFFFFFFFull * (0xFFFFFFFFu * Generator::kMultiplier + Generator::kAddend)) >> 32));
  EXPECT_EQ(Generator(5).Below(0), 0u);
}

}  // namespace
}  // namespace vorlane::password
