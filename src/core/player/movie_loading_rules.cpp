/*
 * Computes the prefix, timer interval, quality and colour needed when a movie is handed to a
 * player. The functions share no state and need no order of calls; input without a usable result
 * gives false or nullopt. WritePersistedPrefix checks that eight bytes exist, then leaves the work
 * to PersistedPrefix.
 */
#include "core/player/movie_loading_rules.h"

#include <cmath>
#include <limits>

namespace vorlane::player {

bool PersistedPrefix(std::uint64_t blockSize, std::span<std::uint8_t, 8> prefix) noexcept {
  if (blockSize < 8) return false;
  const std::uint64_t length = blockSize - 8;
  if (length > std::numeric_limits<std::uint32_t>::max()) return false;
  const std::uint8_t magic[4] = {0x66, 0x55, 0x66, 0x55};
  for (int i = 0; i < 4; ++i) prefix[i] = magic[i];
  // Low byte first: a block of 1008 bytes has length 1000 (0x3E8), stored as E8 03 00 00.
  for (int i = 0; i < 4; ++i) prefix[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  return true;
}

bool WritePersistedPrefix(std::span<std::uint8_t> block) noexcept {
  return block.size() >= 8 && PersistedPrefix(block.size(), block.first<8>());
}

std::optional<std::uint32_t> FrameTimerInterval(float frameRate) noexcept {
  // The negated comparison also rejects NaN, for which "greater than" is false.
  if (!(frameRate > 0.0f) || !std::isfinite(frameRate)) return std::nullopt;
  const double interval = std::round(1000.0 / frameRate);
  // The system's own ceiling for a timer interval (USER_TIMER_MAXIMUM).
  constexpr double kMaximum = 0x7FFFFFFF;
  // Clamped before the cast, because converting a double beyond the 32-bit range is undefined. 12
  // frames per second gives 83; rates above 2000 round to 0.
  return static_cast<std::uint32_t>(interval > kMaximum ? kMaximum : interval);
}

StartQuality StartQualityOf(std::int32_t value) noexcept {
  switch (value) {
    case 1: return StartQuality::Low;
    case 2: return StartQuality::Medium;
    case 3: return StartQuality::High;
    default: return StartQuality::Unchanged;
  }
}

std::uint32_t StartupBackground(std::uint32_t headerBackground, bool layeredShaped,
                                std::uint32_t keyColourSetting) noexcept {
  const std::uint32_t rgb = layeredShaped ? 0 : headerBackground & 0xFFFFFFu;
  const std::uint32_t colour = SwapRedBlue(rgb);
  // The setting is returned as it is, neither masked nor swapped, so it must already be in
  // COLORREF order.
  return keyColourSetting != kNoKeyColourOverride ? keyColourSetting : colour;
}

}  // namespace vorlane::player
