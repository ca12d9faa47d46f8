// A bounded reader over a byte range. Reading past the end sets a sticky
// failure and yields zeros; callers check Ok() at record boundaries, so a
// damaged record cannot shift the ones after it (each gets its own sub-reader).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vorlane::swf {

class BitReader {
public:
    BitReader() = default;
    explicit BitReader(std::span<const std::uint8_t> bytes) : data(bytes) {}

    bool Ok() const { return !failed; }
    bool AtEnd() const { return pos >= data.size(); }
    std::size_t Position() const { return pos; }
    std::size_t Remaining() const { return pos < data.size() ? data.size() - pos : 0; }

    std::uint32_t Bits(int count);
    std::int32_t SignedBits(int count);
    void Align() { bitCount = 0; }

    std::uint8_t U8();
    std::uint16_t U16();
    std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32();
    float Float();
    double Double();  // the action format's high-word-first double
    // A zero-terminated string, never past the end of the range.
    std::string String();
    // The next count bytes as a sub-range (cut to what remains; fails if short).
    std::span<const std::uint8_t> Take(std::size_t count);
    void Skip(std::size_t count) { (void)Take(count); }
    std::span<const std::uint8_t> Rest() { return Take(Remaining()); }

private:
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    std::uint8_t current = 0;
    int bitCount = 0;  // bits left in current
    bool failed = false;
};

}  // namespace vorlane::swf
