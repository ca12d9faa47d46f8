#pragma once
// The password number: maps a typed password to the 32-bit number the
// packer stores in the settings record and the engine compares with.

#include <cstdint>
#include <string_view>

namespace vorlane::password {

// The program's pseudo-random generator: state = state * multiplier + addend
// (mod 2^32), and a draw below n is the upper half of n * state.
class Generator {
 public:
  static constexpr std::uint32_t kMultiplier = 1664525;
  static constexpr std::uint32_t kAddend = 1013904223;

  explicit Generator(std::uint32_t state) noexcept : state_(state) {}
  [[nodiscard]] std::uint32_t Below(std::uint32_t bound) noexcept;
  [[nodiscard]] std::uint32_t State() const noexcept { return state_; }

 private:
  std::uint32_t state_;
};

// The fixed values of the routine. They are shared data between the packer
// and the engine, not secrets: the number only spares storing the text.
inline constexpr std::uint32_t kSeed = 0x564F524C;
inline constexpr std::uint32_t kFirstBound = 0x7FFFFFFF;
inline constexpr std::uint32_t kSecondBound = 1000000000;
inline constexpr long double kSineAddend = 1.5L;
inline constexpr long double kSineMultiplier = 1000000.0L;

// The bound drawn below for a character code: trunc((sin c + addend) * multiplier)
// in 80-bit extended precision, between 500,000 and 2,500,000.
[[nodiscard]] std::uint32_t CharacterBound(std::uint8_t code) noexcept;

// Leading and trailing spaces and control characters (codes up to 32) are
// not part of the password.
[[nodiscard]] std::string_view TrimPassword(std::string_view text) noexcept;

// Always below kSecondBound, so it is also a non-negative int32.
[[nodiscard]] std::uint32_t PasswordNumber(std::string_view text) noexcept;

}  // namespace vorlane::password
