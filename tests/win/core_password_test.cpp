// The password numbers as the engine (mingw, i686, x87 long double)
// computes them: the shared table the native tests check too, so the
// packer's stored numbers and the engine's check agree.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/password/password_number.h"
#include "support/password_known_numbers.h"

namespace vorlane::password {
namespace {

TEST(PasswordNumberWin, KnownNumbers) {
  for (const auto& [text, number] : testing::kKnownPasswordNumbers) EXPECT_EQ(PasswordNumber(text), number) << text;
  EXPECT_EQ(PasswordNumber("  secret\t"), 211355637u);
}

TEST(PasswordNumberWin, CharacterBoundsOfAllCodes) {
  std::uint64_t hash = 1469598103934665603ull;
  for (int code = 0; code < 256; ++code) {
    hash = (hash ^ CharacterBound(static_cast<std::uint8_t>(code))) * 1099511628211ull;
  }
  EXPECT_EQ(hash, 5021416943150416361ull);
  EXPECT_EQ(sizeof(long double), 12u) << "the sine step needs the 80-bit format";
}

}  // namespace
}  // namespace vorlane::password
