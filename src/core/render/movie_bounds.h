#pragma once
// The shown area while full-screen, from the bounds the movie reports.
//
// The movie's bounds function leaves xMin, xMax, yMin and yMax (in movie
// pixels) in an object of its own; they are scaled to the player's size.
// Only the "show all" scale mode maps movie pixels uniformly onto the player,
// so any other mode gives no bounds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/render/frame_region.h"

namespace vorlane::render {

// The names the movie's bounds object holds, in the order they are read.
inline constexpr std::string_view kBoundsFields[4] = {".xMin", ".xMax", ".yMin", ".yMax"};

// The player's ScaleMode value for "show all".
inline constexpr std::int32_t kScaleModeShowAll = 0;

struct MovieFrame {  // the movie header's frame rectangle, in twips
  std::int32_t xMin = 0;
  std::int32_t xMax = 0;
  std::int32_t yMin = 0;
  std::int32_t yMax = 0;
};

struct ReportedBounds {  // the texts the movie left in its bounds object
  std::string_view xMin;
  std::string_view xMax;
  std::string_view yMin;
  std::string_view yMax;
};

// The bounds function a movie registers: field 1 is the clip path and the
// label joined by their last "."; without a "." the path is empty and the
// whole field is the label. Field 2 names the object holding the bounds.
struct BoundsFunction {
  std::string target;
  std::string function;
  std::string object;
  friend bool operator==(const BoundsFunction&, const BoundsFunction&) = default;
};
[[nodiscard]] BoundsFunction ParseBoundsFunction(std::string_view clipAndLabel, std::string_view object);

// A decimal number as the movie writes it ("12", "-3.5", "1e2"), spaces
// around it allowed; nullopt for anything else, and for infinities and NaN.
[[nodiscard]] std::optional<double> ParseDecimal(std::string_view text) noexcept;

// Rounds to the nearest integer, ties to the even one; nullopt when the
// result does not fit an int32.
[[nodiscard]] std::optional<std::int32_t> RoundHalfEven(double value) noexcept;

// The bounds in player pixels: left and top cut toward zero, right and bottom
// rounded half to even, with the scale player size x 20 / frame size in twips
// (single precision). nullopt when the scale mode is not show-all, a text is
// no number, the frame is empty or a value does not fit.
[[nodiscard]] std::optional<Rect> ScaleMovieBounds(const ReportedBounds& reported,
                                                   std::int32_t playerWidth,
                                                   std::int32_t playerHeight,
                                                   const MovieFrame& frame,
                                                   std::int32_t scaleMode) noexcept;

}  // namespace vorlane::render
