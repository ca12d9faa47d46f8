// What a movie says about one start of a sound (StartSound, DefineButtonSound):
// read by the movie's parser, obeyed by the mixer.
#pragma once

#include <cstdint>
#include <vector>

namespace vorlane::swf {

struct EnvelopePoint {
    std::uint32_t position = 0;  // in 44.1 kHz sample frames from the sound's start
    std::uint16_t left = 32768, right = 32768;  // 0..32768
};

// What StartSound and DefineButtonSound say about one start of a sound.
struct SoundInfo {
    bool syncStop = false;        // stop the sound's voices instead of starting one
    bool syncNoMultiple = false;  // not again while a voice of it plays
    bool hasIn = false, hasOut = false;
    std::uint32_t inPoint = 0, outPoint = 0;  // 44.1 kHz sample frames
    std::uint16_t loops = 1;                  // plays in all; 0 counts as 1
    std::vector<EnvelopePoint> envelope;
};

}  // namespace vorlane::swf
