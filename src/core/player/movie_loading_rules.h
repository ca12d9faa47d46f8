#pragma once
// The arithmetic around handing the movie to the player: the persisted-stream
// prefix, judging the player's version, the frame-timer interval, the start
// quality choice and the start-up colour decision.

#include <cstdint>
#include <optional>
#include <span>

namespace vorlane::player {

// Overwrites the 8 reserved bytes in front of the movie: 66 55 66 55, then the
// movie's length (block size minus 8, little-endian). False when the block is
// shorter than 8 bytes or the movie does not fit a 32-bit length.
bool WritePersistedPrefix(std::span<std::uint8_t> block) noexcept;
// The same 8 bytes for a block of blockSize bytes, written into prefix.
bool PersistedPrefix(std::uint64_t blockSize, std::span<std::uint8_t, 8> prefix) noexcept;

// A player older than the movie counts as missing.
[[nodiscard]] constexpr bool PlayerMeetsMovie(std::int32_t flashVersion, std::uint8_t movieVersion) noexcept {
  return (static_cast<std::uint32_t>(flashVersion) >> 16) >= movieVersion;
}

[[nodiscard]] constexpr bool IsVersion6OrLater(std::int32_t flashVersion) noexcept { return flashVersion >= 0x60000; }

// 1000 / frame rate, rounded to the nearest millisecond; nothing for a rate
// that gives no sensible interval (zero, negative, not a number).
[[nodiscard]] std::optional<std::uint32_t> FrameTimerInterval(float frameRate) noexcept;

enum class StartQuality { Unchanged, Low, Medium, High };
// The settings value 1, 2 or 3; anything else leaves the player's default.
[[nodiscard]] StartQuality StartQualityOf(std::int32_t value) noexcept;

[[nodiscard]] constexpr std::uint32_t SwapRedBlue(std::uint32_t colour) noexcept {
  return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

inline constexpr std::uint32_t kNoKeyColourOverride = 0x1FFFFFFF;

// The colour the key colour is chosen near, as a COLORREF (red lowest): the
// movie's background (0x00RRGGBB) or black when it will be shown layered,
// replaced by the settings' override unless that is 0x1FFFFFFF.
[[nodiscard]] std::uint32_t StartupBackground(std::uint32_t headerBackground, bool layeredShaped,
                                              std::uint32_t keyColourSetting) noexcept;

}  // namespace vorlane::player
