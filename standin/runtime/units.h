// The units a movie measures in, defined once for every component.
#pragma once

namespace vorlane::swf {

// Coordinates in a movie are twips: twenty to a pixel.
inline constexpr double kTwipsPerPixel = 20.0;
// Gradients are defined on a square from -kGradientHalfSize to +kGradientHalfSize,
// which the gradient's matrix maps onto the shape.
inline constexpr double kGradientHalfSize = 16384.0;
inline constexpr double kGradientSize = 2 * kGradientHalfSize;

}  // namespace vorlane::swf
