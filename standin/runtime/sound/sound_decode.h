// The sound formats the runtime turns into PCM itself: ADPCM (the format's
// own variant of IMA ADPCM, in packets of 4096 samples) and 8/16-bit PCM.
// MP3 is left to the host, which has the system's codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorlane::swf {

// 16-bit little-endian PCM bytes, interleaved when stereo; at most maxSamples
// sample frames. A damaged stream yields what decoded before the damage.
std::vector<std::uint8_t> DecodeAdpcm(std::span<const std::uint8_t> data, bool stereo, std::size_t maxSamples);

}  // namespace vorlane::swf
