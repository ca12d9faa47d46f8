// Compares a picture with the one a reference drew: how many colour channels
// differ by more than a tolerance, with an edge rule for references drawn
// without anti-aliasing.
#pragma once

#include <cstddef>

#include "swfplay/picture_files.h"

namespace vorlane::swfplay {

struct CompareResult {
    bool sameSize = false;
    std::size_t outliers = 0;  // channels that differ by more than the tolerance
    std::size_t forgiven = 0;  // channels the edge rule let through
};

// forgiveEdges: a channel is not counted where the reference has an edge within one pixel and each
// picture's value there lies within what the other shows within one pixel (see the .cpp).
CompareResult ComparePictures(const Picture& expected, const Picture& actual, int tolerance, bool forgiveEdges);

}  // namespace vorlane::swfplay
