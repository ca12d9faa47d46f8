// Blend modes: how a layer's premultiplied pixels are laid on what is under
// them, by the format's definitions (the separable modes as the usual
// premultiplied formula: the mode's result where both are opaque, each side's
// own colour where only it covers).
#pragma once

#include <cstdint>

#include "runtime/movie/movie.h"

namespace vorlane::swf {

// One pixel: src laid on dst by mode. kNormal and kLayer are source-over; kAlpha keeps dst by src's
// alpha and kErase removes it by src's alpha.
std::uint32_t BlendPixels(BlendMode mode, std::uint32_t src, std::uint32_t dst);

// A row of count pixels, src onto dst.
void BlendRow(BlendMode mode, const std::uint32_t* src, std::uint32_t* dst, int count);

}  // namespace vorlane::swf
