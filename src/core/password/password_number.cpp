// The password number. The sine step runs in long double, which is the x87
// 80-bit format both natively (x86-64) and in the engine (i686); the bounds
// it yields for all 256 character codes are pinned by a test in both trees.

#include "core/password/password_number.h"

#include <cmath>

namespace vorlane::password {

std::uint32_t Generator::Below(std::uint32_t bound) noexcept {
  state_ = state_ * kMultiplier + kAddend;
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(bound) * state_) >> 32);
}

std::uint32_t CharacterBound(std::uint8_t code) noexcept {
  const long double value = (std::sin(static_cast<long double>(code)) + kSineAddend) * kSineMultiplier;
  return static_cast<std::uint32_t>(value);
}

std::string_view TrimPassword(std::string_view text) noexcept {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::uint32_t PasswordNumber(std::string_view text) noexcept {
  Generator generator(kSeed);
  std::uint32_t accumulator = generator.Below(kFirstBound);
  for (char c : TrimPassword(text)) {
    accumulator += generator.Below(CharacterBound(static_cast<std::uint8_t>(c)));
  }
  Generator result(accumulator);
  return result.Below(kSecondBound);
}

}  // namespace vorlane::password
