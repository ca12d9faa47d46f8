/*
 * Unpacks a bit-packed ADPCM stream into interleaved 16-bit PCM. DecodeAdpcm reads the code size
 * once, then goes packet by packet: a packet's header resets each channel's sample and step index,
 * and Channel::Decode carries both from one code to the next. Put writes each result low byte
 * first.
 */
#include "runtime/sound/sound_decode.h"

#include <algorithm>

#include "runtime/movie/bit_reader.h"

namespace vorlane::swf {
namespace {

constexpr int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Index changes by code magnitude, per code size (2 to 5 bits).
constexpr int kIndex2[] = {-1, 2};
constexpr int kIndex3[] = {-1, -1, 2, 4};
constexpr int kIndex4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kIndex5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
// Picked by code size minus 2. Each table has one entry per magnitude, so a code without its sign
// bit always lands inside.
constexpr const int* kIndexTables[] = {kIndex2, kIndex3, kIndex4, kIndex5};

struct Channel {
    int sample = 0, index = 0;

    // Each magnitude bit, from the top, adds step, step/2, step/4 and so on, over a small base of
    // step >> (bits - 1). A 4-bit code 5 at index 0: step 7, base 0, plus 7 and 1, so sample 0
    // becomes 8 and the index 4.
    void Decode(std::uint32_t code, int bits) {
        const std::uint32_t sign = 1u << (bits - 1);
        const int step = kSteps[index];
        int delta = step >> (bits - 1);
        int k = step;
        for (std::uint32_t mask = sign >> 1; mask; mask >>= 1, k >>= 1)
            if (code & mask) delta += k;
        sample = std::clamp(code & sign ? sample - delta : sample + delta, -32768, 32767);
        index = std::clamp(index + kIndexTables[bits - 2][code & (sign - 1)], 0, 88);
    }
};

void Put(std::vector<std::uint8_t>& out, int sample) {
    out.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    out.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> DecodeAdpcm(std::span<const std::uint8_t> data, bool stereo, std::size_t maxSamples) {
    std::vector<std::uint8_t> out;
    BitReader r(data);
    const int bits = static_cast<int>(r.Bits(2)) + 2;
    const int channels = stereo ? 2 : 1;
    Channel state[2];
    std::size_t frames = 0;
    while (r.Ok() && frames < maxSamples) {
        // A packet: each channel's first sample and step index, then up to 4095 coded samples.
        for (int c = 0; c < channels; ++c) {
            state[c].sample = r.SignedBits(16);
            // Six bits give at most 63, inside the 89 steps; afterwards the clamp in Decode keeps
            // the index in range.
            state[c].index = static_cast<int>(r.Bits(6));
        }
        if (!r.Ok()) break;
        for (int c = 0; c < channels; ++c) Put(out, state[c].sample);
        ++frames;
        for (int i = 1; i < 4096 && frames < maxSamples; ++i) {
            std::uint32_t codes[2];
            for (int c = 0; c < channels; ++c) codes[c] = r.Bits(bits);
            // The codes of all channels are read before any is decoded, so a frame cut short adds
            // nothing and out keeps whole frames.
            if (!r.Ok()) return out;
            for (int c = 0; c < channels; ++c) {
                state[c].Decode(codes[c], bits);
                Put(out, state[c].sample);
            }
            ++frames;
        }
    }
    return out;
}

}  // namespace vorlane::swf
