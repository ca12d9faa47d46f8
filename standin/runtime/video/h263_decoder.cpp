// The decoder follows the baseline recommendation's macroblock and block
// layers: MCBPC, CBPY, DQUANT and MVD from their variable-length tables,
// median motion-vector prediction across the whole picture (the format sends
// no group-of-blocks headers), half-sample prediction with the recommendation's
// rounding, and the inverse quantiser's odd/even rule. Vectors pointing past
// the picture read its edge samples.
#include "runtime/video/h263_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>
#include <vector>

namespace vorlane::swf::video {
namespace {

// Most significant bit first; reading past the end gives zeros and marks the reader.
class BitStream {
public:
    // The reader keeps only a pointer and a length, so the bytes must outlive it.
    explicit BitStream(std::span<const std::uint8_t> bytes) : data(bytes.data()), size(bytes.size()) {}

    // Four bytes are loaded and up to 7 leading bits are shifted out, which leaves at least 25
    // usable. A count of 0 would shift by 32, which is undefined, so ask for at least one bit. At
    // bit 13 with a count of 5, the word starts at byte 1, loses its top 5 bits, and its next 5
    // are returned.
    std::uint32_t Peek(int count) const {  // count <= 25
        const std::size_t byte = bit >> 3;
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < 4; ++i) word = (word << 8) | (byte + i < size ? data[byte + i] : 0u);
        return (word << (bit & 7)) >> (32 - count);
    }
    // Landing exactly on the end is not an overrun; only a step beyond it is. The flag is never
    // cleared, so callers may read several fields and test once afterwards. Peek does not set it,
    // which lets a table lookup look past the last code of a frame.
    void Skip(int count) {
        bit += static_cast<std::size_t>(count);
        if (bit > size * 8) overrun = true;
    }
    std::uint32_t Read(int count) {
        const std::uint32_t value = Peek(count);
        Skip(count);
        return value;
    }
    // Moves the field's sign bit to bit 31, then shifts back arithmetically to copy it downwards.
    // Seven bits 1111110 read as 126 and come out as -2.
    std::int32_t ReadSigned(int count) {
        const std::uint32_t value = Read(count);
        return static_cast<std::int32_t>(value << (32 - count)) >> (32 - count);
    }
    bool Overrun() const { return overrun; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t bit = 0;
    bool overrun = false;
};

// A prefix code looked up in one step: every bit string of the longest code's
// length maps to the entry whose code starts it.
struct Code {
    // The code written out as the characters '0' and '1', first bit first.
    std::string_view bits;
    int value;
};

// Trades memory for speed: the table has two to the power of the longest code's length entries, so
// 4096 for the 12-bit coefficient and vector codes. The codes must be prefix-free, since a later
// code would overwrite the entries of an earlier one it overlaps.
class VlcTable {
public:
    template <std::size_t N>
    explicit VlcTable(const std::array<Code, N>& codes) {
        for (const Code& code : codes) maxLength = std::max(maxLength, static_cast<int>(code.bits.size()));
        entries.assign(std::size_t{1} << maxLength, Entry{});
        for (const Code& code : codes) {
            // Every possible tail after the code gets the same entry. With a longest code of 4
            // bits, "01" has prefix 1 and 2 spare bits, so it fills entries 4 to 7.
            std::uint32_t prefix = 0;
            for (char c : code.bits) prefix = (prefix << 1) | (c == '1');
            const int spare = maxLength - static_cast<int>(code.bits.size());
            for (std::uint32_t tail = 0; tail < (1u << spare); ++tail)
                entries[(prefix << spare) | tail] = Entry{code.value, static_cast<std::uint8_t>(code.bits.size())};
        }
    }
    // The value, or -1 for a bit string no code starts.
    int Read(BitStream& bits) const {
        // Looks at the longest code's length but consumes only the matched code's own bits. Near
        // the end of the data the missing bits are zeros, so a short final code is still found.
        const Entry& entry = entries[bits.Peek(maxLength)];
        // A length of zero marks an entry no code filled. Nothing is consumed in that case, so a
        // caller that gets -1 must stop rather than try again.
        if (entry.length == 0) return -1;
        bits.Skip(entry.length);
        return entry.value;
    }

private:
    struct Entry {
        int value = -1;
        std::uint8_t length = 0;
    };
    std::vector<Entry> entries;
    int maxLength = 0;
};

// Lies above the largest real MCBPC value, 4 << 2 | 3 = 19, so it cannot be mistaken for a
// macroblock type.
constexpr int kStuffing = 255;

// MCBPC values: macroblock type << 2 | CBPC.
const VlcTable& IntraMcbpc() {
    // A function-local static: the table is built on the first call and shared by all later ones.
    // The other code tables work the same way.
    static const VlcTable table(std::array<Code, 9>{{
        {"1", 3 << 2 | 0}, {"001", 3 << 2 | 1}, {"010", 3 << 2 | 2}, {"011", 3 << 2 | 3},
        {"0001", 4 << 2 | 0}, {"000001", 4 << 2 | 1}, {"000010", 4 << 2 | 2}, {"000011", 4 << 2 | 3},
        {"000000001", kStuffing},
    }});
    return table;
}

// Macroblock splits the value again: types 0 and 1 are predicted, 2 has four vectors, 3 and 4 are
// intra, and 1 and 4 also carry a quantiser change. The low two bits say whether U and V have
// coefficients.
const VlcTable& InterMcbpc() {
    static const VlcTable table(std::array<Code, 21>{{
        {"1", 0 << 2 | 0}, {"0011", 0 << 2 | 1}, {"0010", 0 << 2 | 2}, {"000101", 0 << 2 | 3},
        {"011", 1 << 2 | 0}, {"0000111", 1 << 2 | 1}, {"0000110", 1 << 2 | 2}, {"000000101", 1 << 2 | 3},
        {"010", 2 << 2 | 0}, {"0000101", 2 << 2 | 1}, {"0000100", 2 << 2 | 2}, {"00000101", 2 << 2 | 3},
        {"00011", 3 << 2 | 0}, {"00000100", 3 << 2 | 1}, {"00000011", 3 << 2 | 2}, {"0000011", 3 << 2 | 3},
        {"000100", 4 << 2 | 0}, {"000000100", 4 << 2 | 1}, {"000000011", 4 << 2 | 2}, {"000000010", 4 << 2 | 3},
        {"000000001", kStuffing},
    }});
    return table;
}

// The intra reading of CBPY (an inter macroblock's is its complement).
const VlcTable& Cbpy() {
    static const VlcTable table(std::array<Code, 16>{{
        {"0011", 0}, {"00101", 1}, {"00100", 2}, {"1001", 3}, {"00011", 4}, {"0111", 5}, {"000010", 6}, {"1011", 7},
        {"00010", 8}, {"000011", 9}, {"0101", 10}, {"1010", 11}, {"0100", 12}, {"1000", 13}, {"0110", 14}, {"11", 15},
    }});
    return table;
}

// Vector differences by magnitude in half samples; a sign bit follows all but 0.
const VlcTable& MvdMagnitude() {
    static const VlcTable table(std::array<Code, 33>{{
        {"1", 0}, {"01", 1}, {"001", 2}, {"0001", 3}, {"000011", 4}, {"0000101", 5}, {"0000100", 6}, {"0000011", 7},
        {"000001011", 8}, {"000001010", 9}, {"000001001", 10}, {"0000010001", 11}, {"0000010000", 12},
        {"0000001111", 13}, {"0000001110", 14}, {"0000001101", 15}, {"0000001100", 16}, {"0000001011", 17},
        {"0000001010", 18}, {"0000001001", 19}, {"0000001000", 20}, {"0000000111", 21}, {"0000000110", 22},
        {"0000000101", 23}, {"0000000100", 24}, {"00000000111", 25}, {"00000000110", 26}, {"00000000101", 27},
        {"00000000100", 28}, {"00000000011", 29}, {"00000000010", 30}, {"000000000011", 31}, {"000000000010", 32},
    }});
    return table;
}

// Must differ from -1, which VlcTable::Read returns for an invalid code, and from the packed
// coefficients, which are never negative.
constexpr int kEscape = -2;
// Packs the level into bits 0 to 5, the run into bits 6 to 11 and the last flag into bit 12. Last
// 1, run 2, level 1 gives 4096 + 128 + 1 = 4225, which Block takes apart with the same shifts. The
// table's largest run is 40 and largest level 12, so both fit in 6 bits.
constexpr int Coefficient(int last, int run, int level) { return last << 12 | run << 6 | level; }

// Transform coefficients as LAST, RUN and |LEVEL|; a sign bit follows each code.
const VlcTable& Tcoef() {
    static const VlcTable table(std::array<Code, 103>{{
        {"10", Coefficient(0, 0, 1)}, {"1111", Coefficient(0, 0, 2)}, {"010101", Coefficient(0, 0, 3)},
        {"0010111", Coefficient(0, 0, 4)}, {"00011111", Coefficient(0, 0, 5)}, {"000100101", Coefficient(0, 0, 6)},
        {"000100100", Coefficient(0, 0, 7)}, {"0000100001", Coefficient(0, 0, 8)}, {"0000100000", Coefficient(0, 0, 9)},
        {"00000000111", Coefficient(0, 0, 10)}, {"00000000110", Coefficient(0, 0, 11)}, {"00000100000", Coefficient(0, 0, 12)},
        {"110", Coefficient(0, 1, 1)}, {"010100", Coefficient(0, 1, 2)}, {"00011110", Coefficient(0, 1, 3)},
        {"0000001111", Coefficient(0, 1, 4)}, {"00000100001", Coefficient(0, 1, 5)}, {"000001010000", Coefficient(0, 1, 6)},
        {"1110", Coefficient(0, 2, 1)}, {"00011101", Coefficient(0, 2, 2)}, {"0000001110", Coefficient(0, 2, 3)},
        {"000001010001", Coefficient(0, 2, 4)},
        {"01101", Coefficient(0, 3, 1)}, {"000100011", Coefficient(0, 3, 2)}, {"0000001101", Coefficient(0, 3, 3)},
        {"01100", Coefficient(0, 4, 1)}, {"000100010", Coefficient(0, 4, 2)}, {"000001010010", Coefficient(0, 4, 3)},
        {"01011", Coefficient(0, 5, 1)}, {"0000001100", Coefficient(0, 5, 2)}, {"000001010011", Coefficient(0, 5, 3)},
        {"010011", Coefficient(0, 6, 1)}, {"0000001011", Coefficient(0, 6, 2)}, {"000001010100", Coefficient(0, 6, 3)},
        {"010010", Coefficient(0, 7, 1)}, {"0000001010", Coefficient(0, 7, 2)},
        {"010001", Coefficient(0, 8, 1)}, {"0000001001", Coefficient(0, 8, 2)},
        {"010000", Coefficient(0, 9, 1)}, {"0000001000", Coefficient(0, 9, 2)},
        {"0010110", Coefficient(0, 10, 1)}, {"000001010101", Coefficient(0, 10, 2)},
        {"0010101", Coefficient(0, 11, 1)}, {"0010100", Coefficient(0, 12, 1)},
        {"00011100", Coefficient(0, 13, 1)}, {"00011011", Coefficient(0, 14, 1)},
        {"000100001", Coefficient(0, 15, 1)}, {"000100000", Coefficient(0, 16, 1)},
        {"000011111", Coefficient(0, 17, 1)}, {"000011110", Coefficient(0, 18, 1)},
        {"000011101", Coefficient(0, 19, 1)}, {"000011100", Coefficient(0, 20, 1)},
        {"000011011", Coefficient(0, 21, 1)}, {"000011010", Coefficient(0, 22, 1)},
        {"00000100010", Coefficient(0, 23, 1)}, {"00000100011", Coefficient(0, 24, 1)},
        {"000001010110", Coefficient(0, 25, 1)}, {"000001010111", Coefficient(0, 26, 1)},
        {"0111", Coefficient(1, 0, 1)}, {"000011001", Coefficient(1, 0, 2)}, {"00000000101", Coefficient(1, 0, 3)},
        {"001111", Coefficient(1, 1, 1)}, {"00000000100", Coefficient(1, 1, 2)},
        {"001110", Coefficient(1, 2, 1)}, {"001101", Coefficient(1, 3, 1)}, {"001100", Coefficient(1, 4, 1)},
        {"0010011", Coefficient(1, 5, 1)}, {"0010010", Coefficient(1, 6, 1)}, {"0010001", Coefficient(1, 7, 1)},
        {"0010000", Coefficient(1, 8, 1)}, {"00011010", Coefficient(1, 9, 1)}, {"00011001", Coefficient(1, 10, 1)},
        {"00011000", Coefficient(1, 11, 1)}, {"00010111", Coefficient(1, 12, 1)}, {"00010110", Coefficient(1, 13, 1)},
        {"00010101", Coefficient(1, 14, 1)}, {"00010100", Coefficient(1, 15, 1)}, {"00010011", Coefficient(1, 16, 1)},
        {"000011000", Coefficient(1, 17, 1)}, {"000010111", Coefficient(1, 18, 1)}, {"000010110", Coefficient(1, 19, 1)},
        {"000010101", Coefficient(1, 20, 1)}, {"000010100", Coefficient(1, 21, 1)}, {"000010011", Coefficient(1, 22, 1)},
        {"000010010", Coefficient(1, 23, 1)}, {"000010001", Coefficient(1, 24, 1)},
        {"0000000111", Coefficient(1, 25, 1)}, {"0000000110", Coefficient(1, 26, 1)},
        {"0000000101", Coefficient(1, 27, 1)}, {"0000000100", Coefficient(1, 28, 1)},
        {"00000100100", Coefficient(1, 29, 1)}, {"00000100101", Coefficient(1, 30, 1)},
        {"00000100110", Coefficient(1, 31, 1)}, {"00000100111", Coefficient(1, 32, 1)},
        {"000001011000", Coefficient(1, 33, 1)}, {"000001011001", Coefficient(1, 34, 1)},
        {"000001011010", Coefficient(1, 35, 1)}, {"000001011011", Coefficient(1, 36, 1)},
        {"000001011100", Coefficient(1, 37, 1)}, {"000001011101", Coefficient(1, 38, 1)},
        {"000001011110", Coefficient(1, 39, 1)}, {"000001011111", Coefficient(1, 40, 1)},
        {"0000011", kEscape},
    }});
    return table;
}

// Maps a coefficient's place in the coded order to row * 8 + column: place 3 maps to 16, which is
// row 2, column 0.
constexpr std::array<std::uint8_t, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A separable inverse transform in double precision, rounded once at the end.
struct IdctBasis {
    double c[8][8];  // c[x][u] = C(u) / 2 · cos((2x + 1) u π / 16)
    IdctBasis() {
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u)
                c[x][u] = (u == 0 ? std::sqrt(0.5) : 1.0) * 0.5 * std::cos((2 * x + 1) * u * std::numbers::pi / 16);
    }
};

// Transforms each row into `rows`, then each column of that, which takes 8 products per sample and
// pass instead of 64. A lone first coefficient of 1024 is scaled by 1/8 overall and gives a flat
// block of 128. Rounding the intermediate rows would change the result and let predicted pictures
// drift.
void InverseTransform(const std::int16_t in[64], int out[64]) {
    static const IdctBasis basis;
    double rows[64];
    for (int v = 0; v < 8; ++v) {
        const std::int16_t* line = &in[v * 8];
        for (int x = 0; x < 8; ++x) {
            double sum = 0;
            for (int u = 0; u < 8; ++u) sum += basis.c[x][u] * line[u];
            rows[v * 8 + x] = sum;
        }
    }
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            double sum = 0;
            for (int v = 0; v < 8; ++v) sum += basis.c[y][v] * rows[v * 8 + x];
            out[y * 8 + x] = static_cast<int>(std::lround(sum));
        }
}

// Prediction plus residual can leave the 8-bit range; a plain cast would wrap bright samples to
// dark ones.
std::uint8_t Clip(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// Borrowed view of one plane of a picture; the samples belong to the YuvPicture.
struct Plane {
    std::uint8_t* samples;
    int stride, rows;  // rows: the padded height
};

// The stride doubles as the padded width here, so Predict clamps columns to stride - 1.
struct ConstPlane {
    const std::uint8_t* samples;
    int stride, rows;
};

// A size × size block at (x, y) moved by a vector in half samples, edges repeated past the plane.
void Predict(const ConstPlane& from, int x, int y, int dx, int dy, int size, std::uint8_t* out, int outStride) {
    // The arithmetic shift rounds down, so the half-sample part is always added to the right or
    // downwards. A dx of -3 gives a whole step of -2 and a set low bit, which is -1.5 samples.
    const int ix = x + (dx >> 1), iy = y + (dy >> 1);
    const bool halfX = (dx & 1) != 0, halfY = (dy & 1) != 0;
    auto at = [&](int col, int row) {
        col = std::clamp(col, 0, from.stride - 1);
        row = std::clamp(row, 0, from.rows - 1);
        return static_cast<int>(from.samples[static_cast<std::size_t>(row) * from.stride + col]);
    };
    // Interpolation needs one extra column and row, hence size + 1. When the whole area lies in
    // the plane the samples are read directly; otherwise each one goes through the clamping
    // lambda. Both ways give the same values, so this only saves time.
    const bool inside = ix >= 0 && iy >= 0 && ix + size + 1 <= from.stride && iy + size + 1 <= from.rows;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            int a, b, d, e;
            if (inside) {
                const std::uint8_t* p = &from.samples[static_cast<std::size_t>(iy + r) * from.stride + ix + c];
                a = p[0]; b = p[1]; d = p[from.stride]; e = p[from.stride + 1];
            } else {
                a = at(ix + c, iy + r); b = at(ix + c + 1, iy + r);
                d = at(ix + c, iy + r + 1); e = at(ix + c + 1, iy + r + 1);
            }
            int value = a;
            // The added 2 and 1 round halves up: neighbours 10 and 11 give (10 + 11 + 1) >> 1 =
            // 11.
            if (halfX && halfY) value = (a + b + d + e + 2) >> 2;
            else if (halfX) value = (a + b + 1) >> 1;
            else if (halfY) value = (a + d + 1) >> 1;
            out[r * outStride + c] = static_cast<std::uint8_t>(value);
        }
}

// The loop filter across 8 × 8 block edges the picture header's flag asks for: for the samples
// A B | C D across an edge, B and C move towards each other by a ramp of their step that gives way
// above the quantiser's strength, and A and D by half as much at most. Horizontal edges first,
// then vertical ones on the result; the divisions round down (the reference's pictures match
// that exactly, and not division towards zero).
constexpr std::array<int, 32> kFilterStrength = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 7,
                                                 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12};

// With 100 100 | 110 110 and strength 6, delta is 30 >> 3 = 3, so B becomes 103 and C 107. The
// outer step is -10 >> 2 = -3, limited to -1, so A becomes 101 and D 109.
void FilterEdge(std::uint8_t& a, std::uint8_t& b, std::uint8_t& c, std::uint8_t& d, int strength) {
    const int A = a, B = b, C = c, D = d;
    const int delta = (A - 4 * B + 4 * C - D) >> 3;
    const int magnitude = std::abs(delta);
    // The correction equals the step up to the strength, then falls and reaches zero at twice the
    // strength, so large steps, likely real picture edges, stay sharp. At strength 6 a magnitude
    // of 8 gives 8 - 4 = 4, and 12 gives 0.
    const int ramp = std::max(0, magnitude - std::max(0, 2 * (magnitude - strength)));
    const int d1 = delta < 0 ? -ramp : ramp;
    // The shift happens before the absolute value, so the sign matters for odd steps: 3 gives a
    // limit of 1, while -3 gives 2.
    const int limit = std::abs(d1 >> 1);
    const int d2 = std::clamp((A - D) >> 2, -limit, limit);
    b = Clip(B + d1);
    c = Clip(C - d1);
    a = static_cast<std::uint8_t>(std::clamp(A - d2, 0, 255));
    d = static_cast<std::uint8_t>(std::clamp(D + d2, 0, 255));
}

// quantOf(blockColumn, blockRow): the quantiser of the macroblock holding that block, 0 when not coded.
template <typename QuantOf>
void Deblock(std::uint8_t* samples, int stride, int rows, QuantOf quantOf) {
    const int blockColumns = stride / 8, blockRows = rows / 8;
    // The block below or to the right of the edge decides, and the one before it only when the
    // first was not coded. If neither was coded the strength is 0 and the edge is left alone, as
    // both sides were copied from a picture already finished.
    auto strengthAcross = [&](int c1, int r1, int c2, int r2) {
        int q = quantOf(c2, r2);
        if (q == 0) q = quantOf(c1, r1);
        return q == 0 ? 0 : kFilterStrength[static_cast<std::size_t>(std::clamp(q, 1, 31))];
    };
    // Starts at 1 because the picture's outer border has no neighbour. Each edge touches two
    // samples on either side and edges are 8 apart, so edges of the same direction do not affect
    // each other.
    for (int by = 1; by < blockRows; ++by)
        for (int x = 0; x < stride; ++x) {
            const int strength = strengthAcross(x / 8, by - 1, x / 8, by);
            if (strength == 0) continue;
            std::uint8_t* p = &samples[static_cast<std::size_t>(by * 8) * stride + x];
            FilterEdge(p[-2 * stride], p[-stride], p[0], p[stride], strength);
        }
    for (int y = 0; y < rows; ++y)
        for (int bx = 1; bx < blockColumns; ++bx) {
            const int strength = strengthAcross(bx - 1, y / 8, bx, y / 8);
            if (strength == 0) continue;
            std::uint8_t* p = &samples[static_cast<std::size_t>(y) * stride + bx * 8];
            FilterEdge(p[-2], p[-1], p[0], p[1], strength);
        }
}

// The larger of the smaller of a and b, and c capped at the larger of them. For 5, -2 and 1 that
// is max(-2, min(5, 1)) = 1.
int Median(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// A luminance vector component to its chrominance one: halved, quarter samples to the half sample.
int ChromaVector(int luma) {
    // One half sample of luminance is a quarter sample of chrominance. Odd magnitudes have their
    // low bit set again, so quarter and three-quarter positions both land on the half: 1 gives 1,
    // 3 gives 1, 5 gives 3. Working on the magnitude keeps both directions symmetric.
    const int magnitude = std::abs(luma);
    const int chroma = (magnitude >> 1) | (magnitude & 1);
    return luma < 0 ? -chroma : chroma;
}

// Decodes one picture and is then discarded. Run comes first, then KeepRest from the index Run
// returned, then Deblock, which needs the quantisers Run recorded. It keeps references to the
// reader, header and pictures, so all of them must outlive it.
class PictureDecoder {
public:
    PictureDecoder(BitStream& bits, const H263Header& header, YuvPicture& out, const YuvPicture* reference)
        : bits(bits), header(header), out(out), reference(reference), quantizer(header.quantizer) {
        // Macroblock counts come from the padded plane size, not the picture's width and height,
        // so partial macroblocks at the right and bottom are decoded whole.
        mbColumns = out.lumaStride / 16;
        mbRows = out.lumaRows / 16;
        vectors.assign(static_cast<std::size_t>(mbColumns) * mbRows, Vector{});
        // Zero stands for "not coded", so macroblocks that are skipped or never reached need no
        // further marking for the filter.
        quants.assign(static_cast<std::size_t>(mbColumns) * mbRows, 0);
    }

    // Macroblocks decoded before the stream broke off (all of them when whole).
    int Run() {
        // Macroblocks go row by row, which the vector prediction relies on. The overrun test comes
        // after each one, so a macroblock that used bits past the end counts as failed and its
        // index is returned, making KeepRest replace it too.
        const int total = mbColumns * mbRows;
        for (int index = 0; index < total; ++index)
            if (!Macroblock(index % mbColumns, index / mbColumns) || bits.Overrun()) return index;
        return total;
    }

    // Luminance has two 8 × 8 blocks per macroblock in each direction, so block coordinates are
    // halved; chrominance has one, so they are used as they are. The filter works in place before
    // Decode swaps the buffers, so later pictures predict from filtered samples.
    void Deblock() {
        ::vorlane::swf::video::Deblock(out.y.data(), out.lumaStride, out.lumaRows,
                                       [&](int c, int r) { return quants[static_cast<std::size_t>(r / 2) * mbColumns + c / 2]; });
        auto chroma = [&](int c, int r) { return quants[static_cast<std::size_t>(r) * mbColumns + c]; };
        ::vorlane::swf::video::Deblock(out.u.data(), out.chromaStride, out.chromaRows, chroma);
        ::vorlane::swf::video::Deblock(out.v.data(), out.chromaStride, out.chromaRows, chroma);
    }

    // Macroblocks from `first` on copied unmoved from the reference, or left as they were.
    void KeepRest(int first) {
        // An intra picture has no reference here and is decoded straight over the previous one. If
        // the size did not change, the old samples therefore stay visible in the part that was not
        // decoded.
        if (reference == nullptr) return;
        for (int index = first; index < mbColumns * mbRows; ++index) CopyUnmoved(index % mbColumns, index / mbColumns);
    }

private:
    struct Vector {
        int x = 0, y = 0;
    };

    // Disposable pictures count as inter too: they are predicted and use the same macroblock
    // syntax.
    bool Inter() const { return header.type != H263PictureType::Intra; }

    // Does no bounds check; Predictor tests the column and row before each call.
    Vector VectorAt(int column, int row) const { return vectors[static_cast<std::size_t>(row) * mbColumns + column]; }

    // Uses only neighbours already decoded in row order. Skipped and intra macroblocks count with
    // a zero vector, as does a position outside the left or right border. Horizontal components of
    // 4, 0 and 6 give a prediction of 4.
    Vector Predictor(int column, int row) const {
        const Vector none{};
        const Vector left = column > 0 ? VectorAt(column - 1, row) : none;
        if (row == 0) return left;  // above and above-right are outside: both take the left one
        const Vector above = VectorAt(column, row - 1);
        const Vector aboveRight = column + 1 < mbColumns ? VectorAt(column + 1, row - 1) : none;
        return {Median(left.x, above.x, aboveRight.x), Median(left.y, above.y, aboveRight.y)};
    }

    bool ReadVectorComponent(int predicted, int& result) {
        const int magnitude = MvdMagnitude().Read(bits);
        if (magnitude < 0) return false;
        // The sign bit exists only for a nonzero magnitude. Reading one after a zero would shift
        // everything that follows by a bit.
        const int difference = magnitude != 0 && bits.Read(1) ? -magnitude : magnitude;
        // A prediction of 30 and a difference of 5 give 35, which becomes -29. The prediction lies
        // in [-32, 31] and the difference in [-32, 32], so a single correction by 64 is always
        // enough.
        int value = predicted + difference;
        // Of the difference and its alternative 64 half samples away, the one in [-32, 31].
        if (value < -32) value += 64;
        else if (value > 31) value -= 64;
        result = value;
        return true;
    }

    // Uses the reference's strides for both pictures, so the two must have the same layout. Decode
    // ensures this by dropping predicted frames whose size differs from the reference.
    void CopyUnmoved(int column, int row) {
        const ConstPlane planes[3] = {{reference->y.data(), reference->lumaStride, reference->lumaRows},
                                      {reference->u.data(), reference->chromaStride, reference->chromaRows},
                                      {reference->v.data(), reference->chromaStride, reference->chromaRows}};
        std::uint8_t* targets[3] = {out.y.data(), out.u.data(), out.v.data()};
        for (int p = 0; p < 3; ++p) {
            const int size = p == 0 ? 16 : 8;
            for (int r = 0; r < size; ++r)
                std::memcpy(&targets[p][static_cast<std::size_t>(row * size + r) * planes[p].stride + column * size],
                            &planes[p].samples[static_cast<std::size_t>(row * size + r) * planes[p].stride + column * size],
                            static_cast<std::size_t>(size));
        }
    }

    // Reads one block and leaves its dequantised coefficients in row order, ready for
    // InverseTransform. Returns false on an invalid code, a zero escape level, a position past 63
    // or an overrun. The array is cleared first because only nonzero coefficients are sent.
    bool Block(bool intra, bool coded, std::int16_t coefficients[64]) {
        std::fill(coefficients, coefficients + 64, std::int16_t{0});
        int index = 0;
        if (intra) {
            // An intra block sends this value even when its coded bit is clear. It has a fixed
            // step of 8, whatever the quantiser, and code 255 stands for 128, giving 1024 or a
            // flat mid-grey block.
            int dc = static_cast<int>(bits.Read(8));
            if (dc == 255) dc = 128;
            coefficients[0] = static_cast<std::int16_t>(dc * 8);
            index = 1;
        }
        if (!coded) return true;
        const int q = quantizer;
        for (;;) {
            const int code = Tcoef().Read(bits);
            if (code == -1) return false;
            int last, run, level;
            if (code == kEscape) {
                // Version 1 puts a width bit first, choosing an 11-bit level (-1024 to 1023) or a
                // 7-bit one (-64 to 63). Version 0 always has 8 bits. Taking the wrong layout
                // would lose the position of everything after it.
                if (header.version >= 1) {
                    const bool wide = bits.Read(1) != 0;
                    last = static_cast<int>(bits.Read(1));
                    run = static_cast<int>(bits.Read(6));
                    level = bits.ReadSigned(wide ? 11 : 7);
                } else {
                    last = static_cast<int>(bits.Read(1));
                    run = static_cast<int>(bits.Read(6));
                    level = bits.ReadSigned(8);
                }
                // Zeros are expressed by runs, so a coded level of zero can only mean damaged
                // data.
                if (level == 0) return false;
            } else {
                last = code >> 12;
                run = (code >> 6) & 63;
                level = code & 63;
                if (bits.Read(1)) level = -level;
            }
            // The run counts zeros before this coefficient. In an intra block, which starts at 1,
            // a run of 2 leads to place 3. An escape's run can be as large as 63, so the bound is
            // tested before the scan table is indexed.
            index += run;
            if (index > 63) return false;
            // With level 2, a quantiser of 5 gives 5 * 5 = 25, and 6 gives 6 * 5 - 1 = 29; the
            // result is always odd. The largest escape level at quantiser 31 exceeds 16 bits, so
            // the value is clamped before the cast.
            const int magnitude = q * (2 * std::abs(level) + 1) - ((q & 1) == 0 ? 1 : 0);
            coefficients[kZigzag[index]] =
                static_cast<std::int16_t>(std::clamp(level < 0 ? -magnitude : magnitude, -2048, 2047));
            ++index;
            if (last) return true;
            if (index > 63) return false;
            if (bits.Overrun()) return false;
        }
    }

    // Reads the fields in stream order: skip bit, type, luminance pattern, quantiser change,
    // vector, then six blocks. False means the position in the stream is lost and decoding cannot
    // go on; some blocks may already have been written by then.
    bool Macroblock(int column, int row) {
        Vector& vector = vectors[static_cast<std::size_t>(row) * mbColumns + column];
        // Cleared before anything can return, so a skipped or intra macroblock offers its
        // neighbours a zero vector.
        vector = {};
        // Intra pictures have no such bit, so it must not be read there. The quantiser entry stays
        // 0, which tells the filter this macroblock was not coded.
        if (Inter() && bits.Read(1)) {  // not coded: the reference's macroblock unmoved
            if (reference != nullptr) CopyUnmoved(column, row);
            return true;
        }
        int mcbpc;
        do {
            mcbpc = (Inter() ? InterMcbpc() : IntraMcbpc()).Read(bits);
        } while (mcbpc == kStuffing && !bits.Overrun());
        // Catches both an invalid code and stuffing that ran into the end of the data.
        if (mcbpc < 0 || mcbpc == kStuffing) return false;
        const int type = mcbpc >> 2, cbpc = mcbpc & 3;
        if (type == 2) return false;  // four vectors need the advanced prediction mode the format never signals
        const bool intra = type >= 3;
        int cbpy = Cbpy().Read(bits);
        if (cbpy < 0) return false;
        // An inter macroblock with the code "11" reads 15 and so has no coded luminance blocks.
        if (!intra) cbpy = 15 - cbpy;
        // The change applies to this macroblock and stays in force for the following ones. The
        // result is held in 1 to 31: 30 with a step of 2 gives 31.
        if (type == 1 || type == 4) {
            static constexpr int kSteps[4] = {-1, -2, 1, 2};
            quantizer = std::clamp(quantizer + kSteps[bits.Read(2)], 1, 31);
        }
        if (!intra) {
            if (reference == nullptr) return false;
            const Vector predicted = Predictor(column, row);
            // The horizontal component comes first in the stream, and || keeps that order and
            // stops at the first failure.
            if (!ReadVectorComponent(predicted.x, vector.x) || !ReadVectorComponent(predicted.y, vector.y)) return false;
        }
        // Stored after the quantiser change, so the filter uses the strength this macroblock was
        // really coded with. It is set even when no block has coefficients.
        quants[static_cast<std::size_t>(row) * mbColumns + column] = quantizer;
        // A luminance pattern of 15 with a chrominance pattern of 1 gives binary 111101: all four
        // Y blocks and V are coded, U is not.
        const int coded = cbpy << 2 | cbpc;  // Y1 Y2 Y3 Y4 U V, first block in the top bit
        std::int16_t coefficients[64];
        int residual[64];
        std::uint8_t prediction[64];
        for (int block = 0; block < 6; ++block) {
            const bool blockCoded = ((coded >> (5 - block)) & 1) != 0;
            if (!Block(intra, blockCoded, coefficients)) return false;
            const bool luma = block < 4;
            Plane target = luma ? Plane{out.y.data(), out.lumaStride, out.lumaRows}
                                : Plane{block == 4 ? out.u.data() : out.v.data(), out.chromaStride, out.chromaRows};
            // Blocks 0 to 3 run left to right, then down: block 3 lies 8 samples right and 8 below
            // the macroblock's corner.
            const int x = luma ? column * 16 + (block & 1) * 8 : column * 8;
            const int y = luma ? row * 16 + (block >> 1) * 8 : row * 8;
            std::uint8_t* dst = &target.samples[static_cast<std::size_t>(y) * target.stride + x];
            if (!intra) {
                const ConstPlane from = luma ? ConstPlane{reference->y.data(), reference->lumaStride, reference->lumaRows}
                                             : ConstPlane{block == 4 ? reference->u.data() : reference->v.data(),
                                                          reference->chromaStride, reference->chromaRows};
                const int dx = luma ? vector.x : ChromaVector(vector.x);
                const int dy = luma ? vector.y : ChromaVector(vector.y);
                // Reads from the reference while writing to another picture. If the two shared a
                // buffer, vectors pointing up or left would fetch samples already replaced by this
                // picture.
                Predict(from, x, y, dx, dy, 8, prediction, 8);
            }
            // An uncoded inter block is the prediction alone, so the transform is skipped.
            // `residual` then holds nothing meaningful and must not be read, which the same flag
            // prevents below.
            const bool anyResidual = intra || blockCoded;
            if (anyResidual) InverseTransform(coefficients, residual);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) {
                    // Intra residuals are the sample values themselves, so they are added to 0.
                    const int base = intra ? 0 : prediction[r * 8 + c];
                    dst[r * target.stride + c] = Clip(base + (anyResidual ? residual[r * 8 + c] : 0));
                }
        }
        if (intra) vector = {};
        return true;
    }

    BitStream& bits;
    const H263Header& header;
    YuvPicture& out;
    const YuvPicture* reference;  // not owned; null in an I picture
    // The quantiser in force, starting with the header's and changed by macroblocks along the way.
    int quantizer;
    int mbColumns = 0, mbRows = 0;
    // One vector per macroblock in half samples, row by row.
    std::vector<Vector> vectors;
    std::vector<int> quants;  // per macroblock: its quantiser, 0 when not coded
};

bool ReadHeader(BitStream& bits, H263Header& header) {
    // The start code: 16 zero bits and a one.
    if (bits.Read(17) != 1) return false;
    header.version = static_cast<int>(bits.Read(5));
    // Only versions 0 and 1 are accepted, because Block knows the escape layouts of just these
    // two.
    if (header.version > 1) return false;
    bits.Skip(8);  // temporal reference
    static constexpr int kSizes[5][2] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
    const std::uint32_t size = bits.Read(3);
    // Codes 0 and 1 carry the size as two 8-bit or two 16-bit numbers, and 2 to 6 pick a fixed
    // size, so 3 means 176 × 144. Code 7 is refused.
    if (size == 0) {
        header.width = static_cast<int>(bits.Read(8));
        header.height = static_cast<int>(bits.Read(8));
    } else if (size == 1) {
        header.width = static_cast<int>(bits.Read(16));
        header.height = static_cast<int>(bits.Read(16));
    } else if (size <= 6) {
        header.width = kSizes[size - 2][0];
        header.height = kSizes[size - 2][1];
    } else {
        return false;
    }
    const std::uint32_t type = bits.Read(2);
    if (type > 2) return false;
    header.type = static_cast<H263PictureType>(type);
    header.deblocking = bits.Read(1) != 0;
    header.quantizer = static_cast<int>(bits.Read(5));
    // Extra information bytes, each announced by a set bit; the stream's end bounds them.
    while (bits.Read(1) != 0 && !bits.Overrun()) bits.Skip(8);
    // A quantiser of 0 is refused because the inverse quantiser needs at least 1 and the filter
    // takes 0 as "not coded". The overrun test rejects headers completed from the zeros past the
    // end.
    return !bits.Overrun() && header.width > 0 && header.height > 0 && header.quantizer > 0;
}

}  // namespace

// On false, the fields read before the failure are already set in `header`, so use it only when
// the result is true.
bool ReadH263Header(std::span<const std::uint8_t> frame, H263Header& header) noexcept {
    BitStream bits(frame);
    return ReadHeader(bits, header);
}

// Intra pictures are decoded straight into `reference`, predicted ones into `scratch`, and `shown`
// tells which of the two holds the newest picture: 0 for the reference, 1 for the scratch.
DecodeStatus H263Decoder::Decode(std::span<const std::uint8_t> frame) noexcept {
    BitStream bits(frame);
    // Parsed into a local first, so a dropped frame leaves the current header and both pictures
    // untouched.
    H263Header next;
    if (!ReadHeader(bits, next) || next.width > limits.maxWidth || next.height > limits.maxHeight)
        return DecodeStatus::Dropped;
    const bool intra = next.type == H263PictureType::Intra;
    // A predicted picture needs a reference of exactly its own size, for both the vectors and the
    // unmoved copies.
    if (!intra && (reference.Empty() || reference.width != next.width || reference.height != next.height))
        return DecodeStatus::Dropped;
    header = next;
    YuvPicture* target = &reference;
    if (intra) {
        if (reference.width != next.width || reference.height != next.height) reference.Allocate(next.width, next.height);
        shown = 0;
    } else {
        // Buffers are reallocated only when the size changes, so a steady stream reuses them.
        if (scratch.width != next.width || scratch.height != next.height) scratch.Allocate(next.width, next.height);
        target = &scratch;
    }
    PictureDecoder decoder(bits, header, *target, intra ? nullptr : &reference);
    const int decoded = decoder.Run();
    const int total = (target->lumaStride / 16) * (target->lumaRows / 16);
    // Done before the filter, so that it runs over a complete picture rather than old samples in
    // `scratch`.
    if (decoded < total) decoder.KeepRest(decoded);
    // A setting of 0 follows the picture header's flag, 1 turns the filter off and 2 or more turns
    // it on for every picture.
    if (deblocking == 0 ? header.deblocking : deblocking >= 2) decoder.Deblock();
    if (header.type == H263PictureType::Inter) {
        // Makes the new picture the reference without copying, and the old reference becomes the
        // next buffer to decode into.
        std::swap(reference, scratch);
        shown = 0;
    } else if (header.type == H263PictureType::Disposable) {
        // A disposable picture is shown from `scratch` while the reference stays as it was, so the
        // next picture predicts from the same one this did.
        shown = 1;
    }
    // Damaged still leaves a picture to show, filled in where decoding stopped; Dropped means
    // nothing changed.
    return decoded < total ? DecodeStatus::Damaged : DecodeStatus::Decoded;
}

}  // namespace vorlane::swf::video
