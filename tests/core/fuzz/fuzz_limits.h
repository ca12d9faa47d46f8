// Player budgets for the fuzz targets: small enough that one input runs in
// well under a millisecond, so a long run reaches millions of inputs, and
// still large enough for every path to be hit, the budgets' own ends
// included: a loop runs dozens of times, a string doubles up to its cap in a
// few steps, a script can fill the heap, the instance table and the stack.
#pragma once

#include "runtime/player.h"

namespace vorlane::swf::fuzzing {

inline PlayerLimits FuzzLimits() {
    PlayerLimits limits;
    limits.maxInstances = 32;
    limits.maxPlacementsPerRun = 32;
    limits.maxNesting = 8;
    limits.maxActionSteps = 64;
    limits.maxStepsPerRun = 128;
    limits.maxQueuedScripts = 32;
    limits.maxObjects = 384;  // the ActionScript 3 machine's built-in classes take about 220 of them
    limits.maxArrayLength = 256;
    limits.maxCallDepth = 12;
    limits.maxIntervals = 4;
    limits.maxStringLength = 512;
    limits.maxStringBytesPerScript = 8u << 10;
    limits.maxVariableBytes = 16u << 10;
    limits.maxStack = 64;
    limits.maxVariableFileBytes = 1024;
    limits.maxDecodedSoundSamples = 4096;
    limits.parse.maxUncompressed = 256u << 10;
    limits.parse.maxEdgesPerShape = 2000;
    limits.parse.maxBitmapPixels = 1u << 14;
    limits.parse.maxTotalBitmapPixels = 1u << 16;
    limits.parse.maxGlyphs = 256;
    return limits;
}

}  // namespace vorlane::swf::fuzzing
