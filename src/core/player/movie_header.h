#pragma once
// The header scan: the values the engine needs from a movie before it plays
// it (version, frame size, frame rate, frame count, background colour).
//
// The scan never fails towards its caller: a wrong signature gives an
// all-zero record, and a movie that ends early (or whose compressed body is
// damaged) gives what was read up to that point.

#include <cstdint>
#include <span>

#include "core/io/stream.h"

namespace vorlane::player {

struct MovieHeader {
  std::uint8_t version = 0;
  std::uint32_t fileLength = 0;
  // The frame rectangle in twips, each an unsigned bit field.
  std::uint32_t xMin = 0;
  std::uint32_t xMax = 0;
  std::uint32_t yMin = 0;
  std::uint32_t yMax = 0;
  std::uint16_t frameRate = 0;  // 8.8 fixed point
  std::uint16_t frameCount = 0;
  std::uint32_t backgroundColour = 0;  // 0x00RRGGBB from a leading SetBackgroundColor

  friend bool operator==(const MovieHeader&, const MovieHeader&) = default;
};

// Scans from the source's current position (the movie stream after its
// 8 reserved bytes).
[[nodiscard]] MovieHeader ScanMovieHeader(ByteSource& movie) noexcept;
[[nodiscard]] MovieHeader ScanMovieHeader(std::span<const std::uint8_t> movie) noexcept;

// Frames per second: 12.0 unless the version is 3 or more, then the
// header's rate divided by 256.
[[nodiscard]] float FrameRateOf(const MovieHeader& header) noexcept;

// The movie's size in pixels: the frame's extent in twips / 20, truncated
// toward zero (negative when the rectangle is inverted).
[[nodiscard]] std::int32_t MovieWidth(const MovieHeader& header) noexcept;
[[nodiscard]] std::int32_t MovieHeight(const MovieHeader& header) noexcept;

}  // namespace vorlane::player
