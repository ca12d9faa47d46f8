#include "core/player/movie_header.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace vorlane::player {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes bit fields most significant bit first, as the header stores them.
class BitWriter {
 public:
  void Put(std::uint32_t value, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (used_ % 8));
      ++used_;
    }
  }
  Bytes Take() { return bytes_; }

 private:
  Bytes bytes_;
  std::size_t used_ = 0;
};

struct MovieFields {
  char signature = 'F';
  std::uint8_t version = 6;
  std::uint32_t xMin = 0, xMax = 8000, yMin = 0, yMax = 6000;
  unsigned rectBits = 15;
  std::uint16_t rate = 0x0C00;
  std::uint16_t count = 1;
  bool background = true;
  std::uint32_t colour = 0x336699;
};

Bytes Body(const MovieFields& fields) {
  BitWriter bits;
  bits.Put(fields.rectBits, 5);
  for (std::uint32_t v : {fields.xMin, fields.xMax, fields.yMin, fields.yMax}) bits.Put(v, fields.rectBits);
  Bytes body = bits.Take();
  body.push_back(fields.rate & 0xFF);
  body.push_back(fields.rate >> 8);
  body.push_back(fields.count & 0xFF);
  body.push_back(fields.count >> 8);
  if (fields.background) {
    for (std::uint8_t b : {0x43, 0x02, static_cast<int>(fields.colour >> 16) & 0xFF,
                           static_cast<int>(fields.colour >> 8) & 0xFF, static_cast<int>(fields.colour) & 0xFF})
      body.push_back(b);
  }
  for (std::uint8_t b : {0x40, 0x00, 0x00, 0x00}) body.push_back(b);  // ShowFrame, End
  return body;
}

Bytes Movie(const MovieFields& fields) {
  Bytes body = Body(fields);
  std::uint32_t length = static_cast<std::uint32_t>(body.size() + 8);
  Bytes movie = {static_cast<std::uint8_t>(fields.signature), 'W', 'S', fields.version,
                 static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                 static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
  if (fields.signature == 'C') {
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    Bytes packed(size);
    EXPECT_EQ(compress(packed.data(), &size, body.data(), static_cast<uLong>(body.size())), Z_OK);
    packed.resize(size);
    body = packed;
  }
  movie.insert(movie.end(), body.begin(), body.end());
  return movie;
}

TEST(MovieHeader, PlainAndCompressedMoviesGiveTheSameRecord) {
  for (char signature : {'F', 'C'}) {
    MovieFields fields;
    fields.signature = signature;
    Bytes movie = Movie(fields);
    MovieHeader header = ScanMovieHeader(movie);
    SCOPED_TRACE(signature);
    EXPECT_EQ(header.version, 6);
    EXPECT_EQ(header.fileLength, Body(fields).size() + 8);
    EXPECT_EQ(header.xMin, 0u);
    EXPECT_EQ(header.xMax, 8000u);
    EXPECT_EQ(header.yMin, 0u);
    EXPECT_EQ(header.yMax, 6000u);
    EXPECT_EQ(header.frameRate, 0x0C00);
    EXPECT_EQ(header.frameCount, 1);
    EXPECT_EQ(header.backgroundColour, 0x336699u);
    EXPECT_EQ(MovieWidth(header), 400);
    EXPECT_EQ(MovieHeight(header), 300);
    EXPECT_FLOAT_EQ(FrameRateOf(header), 12.0f);
  }
}

TEST(MovieHeader, ReadsFromTheStreamPositionAfterTheReservedBytes) {
  Bytes stream(8, 0xEE);
  Bytes movie = Movie(MovieFields{});
  stream.insert(stream.end(), movie.begin(), movie.end());
  MemoryStream source(stream);
  source.Seek(8);
  EXPECT_EQ(ScanMovieHeader(source), ScanMovieHeader(movie));
}

TEST(MovieHeader, FieldRules) {
  struct Case {
    const char* name;
    MovieFields fields;
    std::int32_t width, height;
    float rate;
    std::uint32_t colour;
  };
  MovieFields offset;
  offset.xMin = 2000;
  offset.xMax = 10010;  // 8010 twips: 400.5 pixels, truncated
  MovieFields old;
  old.version = 2;
  old.rate = 0x1E00;
  MovieFields fractional;
  fractional.rate = 0x1D80;  // 29.5 fps
  MovieFields noColour;
  noColour.background = false;
  MovieFields inverted;
  inverted.xMin = 100;
  inverted.xMax = 0;
  MovieFields wide;
  wide.rectBits = 31;
  wide.xMax = 0x7FFFFFFF;
  const Case cases[] = {
      {"non-zero x-min", offset, 400, 300, 12.0f, 0x336699},
      {"version 2 keeps 12 fps", old, 400, 300, 12.0f, 0x336699},
      {"8.8 fixed point rate", fractional, 400, 300, 29.5f, 0x336699},
      {"first tag not SetBackgroundColor", noColour, 400, 300, 12.0f, 0},
      {"inverted rectangle", inverted, -5, 300, 12.0f, 0x336699},
      {"31-bit fields stay unsigned", wide, 107374182, 300, 12.0f, 0x336699},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MovieHeader header = ScanMovieHeader(Movie(c.fields));
    EXPECT_EQ(MovieWidth(header), c.width);
    EXPECT_EQ(MovieHeight(header), c.height);
    EXPECT_FLOAT_EQ(FrameRateOf(header), c.rate);
    EXPECT_EQ(header.backgroundColour, c.colour);
  }
}

TEST(MovieHeader, WrongSignatureGivesAnAllZeroRecord) {
  const Bytes inputs[] = {
      {},
      {'F'},
      {'F', 'W'},
      {'G', 'W', 'S', 6, 0, 0, 0, 0},
      {'F', 'W', 'X', 6, 0, 0, 0, 0},
      {'f', 'w', 's', 6, 0, 0, 0, 0},
      {'<', 'h', 't', 'm', 'l', '>', 0, 0, 0, 0, 0, 0},
  };
  for (const Bytes& input : inputs) EXPECT_EQ(ScanMovieHeader(input), MovieHeader{});
}

TEST(MovieHeader, TruncatedMovieKeepsWhatWasRead) {
  Bytes movie = Movie(MovieFields{});
  for (std::size_t size = 0; size <= movie.size(); ++size) {
    Bytes cut(movie.begin(), movie.begin() + static_cast<std::ptrdiff_t>(size));
    MovieHeader header = ScanMovieHeader(cut);
    if (size >= 4) EXPECT_EQ(header.version, 6) << size;
    if (size < 8) EXPECT_EQ(header.fileLength, 0u) << size;
    if (size < 8 + 8) EXPECT_EQ(header.frameRate, 0) << size;
  }
  EXPECT_EQ(ScanMovieHeader(movie).backgroundColour, 0x336699u);
}

TEST(MovieHeader, DamagedCompressedBodyKeepsTheFileHeader) {
  MovieFields fields;
  fields.signature = 'C';
  Bytes movie = Movie(fields);
  for (std::size_t i = 8; i < movie.size(); ++i) movie[i] = 0xFF;
  MovieHeader header = ScanMovieHeader(movie);
  EXPECT_EQ(header.version, 6);
  EXPECT_NE(header.fileLength, 0u);
  EXPECT_EQ(header.xMax, 0u);
}

}  // namespace
}  // namespace vorlane::player
