// The password numbers as the engine (mingw, i686, x87 long double)
// computes them: the same table as the native tests, so the packer's stored
// numbers and the engine's check agree.

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "core/password/password_number.h"

namespace vorlane::password {
namespace {

const std::vector<std::pair<std::string_view, std::uint32_t>> kKnownNumbers = {
    {"", 414477190},
    {"a", 582327281},
    {"secret", 211355637},
    {"Vorlane demo", 472773859},
    {"pass word", 950172089},
    {"\xE4\xF6\xFC", 565172967},
    {"0123456789abcdefghijklmnopqrstuvwxyz", 411042369},
};

TEST(PasswordNumberWin, KnownNumbers) {
  for (const auto& [text, number] : kKnownNumbers) EXPECT_EQ(PasswordNumber(text), number) << text;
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
