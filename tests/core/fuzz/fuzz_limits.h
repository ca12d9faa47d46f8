// Player budgets for the fuzz targets: small enough that one input runs in
// well under a millisecond, so a long run reaches millions of inputs, and
// still large enough for every path (loops, strings, clips, bitmaps) to be hit.
#pragma once

#include "runtime/player.h"

namespace vorlane::swf::fuzzing {

inline PlayerLimits FuzzLimits() {
    PlayerLimits limits;
    limits.maxInstances = 200;
    limits.maxNesting = 12;
    limits.maxActionSteps = 300;
    limits.maxStepsPerRun = 1000;
    limits.maxQueuedScripts = 200;
    limits.maxObjects = 2000;
    limits.maxArrayLength = 4096;
    limits.maxCallDepth = 24;
    limits.maxIntervals = 8;
    limits.maxStringLength = 4096;
    limits.maxStringBytesPerScript = 64u << 10;
    limits.maxVariableBytes = 256u << 10;
    limits.maxStack = 256;
    limits.maxVariableFileBytes = 4096;
    limits.parse.maxUncompressed = 1u << 20;
    limits.parse.maxEdgesPerShape = 4000;
    limits.parse.maxBitmapPixels = 1u << 16;
    limits.parse.maxTotalBitmapPixels = 1u << 18;
    limits.parse.maxGlyphs = 1024;
    return limits;
}

}  // namespace vorlane::swf::fuzzing
