#include "core/player/movie_header.h"

#include <zlib.h>

#include <array>
#include <cstring>

namespace vorlane::player {

namespace {

// The most bytes the scan reads after the 8-byte file header: a rectangle
// of at most 5 + 4 * 31 bits (17 bytes), rate, count, a tag header and
// three colour bytes.
constexpr std::size_t kBodyBytes = 17 + 2 + 2 + 2 + 3;

// Reads up to kBodyBytes of the body, plain or inflated; returns how many.
std::size_t ReadPlainBody(ByteSource& movie, std::uint8_t* out) {
  std::size_t total = 0;
  while (total < kBodyBytes) {
    std::size_t got = movie.Read(out + total, kBodyBytes - total);
    if (got == 0) break;
    total += got;
  }
  return total;
}

std::size_t ReadCompressedBody(ByteSource& movie, std::uint8_t* out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return 0;
  std::array<std::uint8_t, 256> input{};
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(kBodyBytes);
  // Bounded: the output is tiny, and input is fed in small chunks until
  // the output is full, the stream ends or the data is bad.
  constexpr int kMaxChunks = 1 << 16;
  for (int chunk = 0; chunk < kMaxChunks && stream.avail_out > 0; ++chunk) {
    if (stream.avail_in == 0) {
      std::size_t got = movie.Read(input.data(), input.size());
      if (got == 0) break;
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(got);
    }
    int status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK) break;
  }
  std::size_t produced = kBodyBytes - stream.avail_out;
  inflateEnd(&stream);
  return produced;
}

class BitReader {
 public:
  BitReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), bits_(size * 8) {}
  // False when fewer than n bits are left.
  bool Read(unsigned n, std::uint32_t& value) {
    if (bits_ - position_ < n) return false;
    std::uint32_t result = 0;
    for (unsigned i = 0; i < n; ++i, ++position_) {
      unsigned bit = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u;
      result = (result << 1) | bit;
    }
    value = n >= 32 ? result : result & ((1u << n) - 1u);
    return true;
  }
  void AlignToByte() { position_ = (position_ + 7) / 8 * 8; }

 private:
  const std::uint8_t* bytes_;
  std::size_t bits_;
  std::size_t position_ = 0;
};

std::uint16_t Swap16(std::uint32_t value) {
  return static_cast<std::uint16_t>(((value & 0xFF) << 8) | ((value >> 8) & 0xFF));
}

}  // namespace

MovieHeader ScanMovieHeader(ByteSource& movie) noexcept {
  MovieHeader header;
  try {
    std::array<std::uint8_t, 8> start{};
    std::size_t have = 0;
    while (have < start.size()) {
      std::size_t got = movie.Read(start.data() + have, start.size() - have);
      if (got == 0) break;
      have += got;
    }
    if (have < 3) return MovieHeader{};
    bool compressed = start[0] == 'C';
    if ((start[0] != 'F' && !compressed) || start[1] != 'W' || start[2] != 'S') return MovieHeader{};
    if (have < 4) return header;
    header.version = start[3];
    if (have < 8) return header;
    header.fileLength = static_cast<std::uint32_t>(start[4]) | static_cast<std::uint32_t>(start[5]) << 8 |
                        static_cast<std::uint32_t>(start[6]) << 16 | static_cast<std::uint32_t>(start[7]) << 24;

    std::array<std::uint8_t, kBodyBytes> body{};
    std::size_t bodySize = compressed ? ReadCompressedBody(movie, body.data()) : ReadPlainBody(movie, body.data());
    BitReader bits(body.data(), bodySize);
    std::uint32_t n = 0;
    if (!bits.Read(5, n)) return header;
    std::uint32_t values[4] = {};
    for (std::uint32_t& value : values)
      if (!bits.Read(n, value)) return header;
    header.xMin = values[0];
    header.xMax = values[1];
    header.yMin = values[2];
    header.yMax = values[3];
    bits.AlignToByte();
    std::uint32_t word = 0;
    if (!bits.Read(16, word)) return header;
    header.frameRate = Swap16(word);
    if (!bits.Read(16, word)) return header;
    header.frameCount = Swap16(word);
    if (!bits.Read(16, word) || word != 0x4302) return header;
    std::uint32_t colour = 0;
    if (bits.Read(24, colour)) header.backgroundColour = colour;
    return header;
  } catch (...) {
    // A source that throws (I/O error) ends the scan with what was read.
    return header;
  }
}

MovieHeader ScanMovieHeader(std::span<const std::uint8_t> movie) noexcept {
  SpanSource source(movie);
  return ScanMovieHeader(source);
}

float FrameRateOf(const MovieHeader& header) noexcept {
  if (header.version >= 3) return static_cast<float>(header.frameRate) / 256.0f;
  return 12.0f;
}

std::int32_t MovieWidth(const MovieHeader& header) noexcept {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(header.xMax) - header.xMin) / 20);
}

std::int32_t MovieHeight(const MovieHeader& header) noexcept {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(header.yMax) - header.yMin) / 20);
}

}  // namespace vorlane::player
