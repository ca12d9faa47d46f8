/*
 * Turns a byte range into bit fields with the highest bit first, little-endian integers, floats
 * and strings. Byte-sized reads first drop the unread bits of the current byte through Align, and
 * a read past the end sets the failed flag, which nothing here clears. Callers can thus read a
 * whole record and test Ok() once.
 */
#include "runtime/movie/bit_reader.h"

#include <cstring>

namespace vorlane::swf {

std::uint32_t BitReader::Bits(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (bitCount == 0) {
            if (pos >= data.size()) {
                failed = true;
                return 0;
            }
            current = data[pos++];
            bitCount = 8;
        }
        --bitCount;
        value = (value << 1) | ((current >> bitCount) & 1u);
    }
    return value;
}

std::int32_t BitReader::SignedBits(int count) {
    if (count <= 0) return 0;
    std::uint32_t v = Bits(count);
    // Copies the sign bit into the bits above it: for count 3, binary 101 becomes 0xFFFFFFFD,
    // which is -3. A count of 32 has no bits above, and shifting by it would be undefined.
    if (count < 32 && (v & (1u << (count - 1)))) v |= ~((1u << count) - 1u);
    return static_cast<std::int32_t>(v);
}

std::uint8_t BitReader::U8() {
    Align();
    if (pos >= data.size()) {
        failed = true;
        return 0;
    }
    return data[pos++];
}

std::uint16_t BitReader::U16() {
    std::uint16_t lo = U8();
    return static_cast<std::uint16_t>(lo | (U8() << 8));
}

std::uint32_t BitReader::U32() {
    std::uint32_t lo = U16();
    return lo | (static_cast<std::uint32_t>(U16()) << 16);
}

float BitReader::Float() {
    std::uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double BitReader::Double() {
    std::uint64_t high = U32();
    std::uint64_t bits = (high << 32) | U32();
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

std::string BitReader::String() {
    Align();
    std::string out;
    while (pos < data.size()) {
        char c = static_cast<char>(data[pos++]);
        if (c == 0) return out;
        out.push_back(c);
    }
    failed = true;
    return out;
}

std::span<const std::uint8_t> BitReader::Take(std::size_t count) {
    Align();
    std::size_t n = count;
    if (n > Remaining()) {
        n = Remaining();
        failed = true;
    }
    auto out = data.subspan(pos, n);
    pos += n;
    return out;
}

}  // namespace vorlane::swf
