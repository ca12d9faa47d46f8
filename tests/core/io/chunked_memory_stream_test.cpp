// The chunked memory stream that carries the movie: it reads back what was
// written across chunk ends, zero-fills gaps, and gives back chunks before a
// position without touching the ones after it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/io/stream.h"
#include "core/payload/container.h"
#include "support/memory_file_system.h"
#include "support/payload_builder.h"

namespace vorlane {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kChunk = ChunkedMemoryStream::kChunkSize;

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
  return bytes;
}

TEST(ChunkedMemoryStream, WritesAndReadsAcrossChunkEnds) {
  struct Case {
    std::size_t size;
    std::size_t piece;  // written and read in pieces of this size
  } cases[] = {{0, 1}, {1, 1}, {kChunk, kChunk}, {kChunk + 1, 4096}, {2 * kChunk + 5, kChunk - 1}, {3 * kChunk, 77777}};
  for (const Case& c : cases) {
    const Bytes data = Pattern(c.size);
    ChunkedMemoryStream stream;
    for (std::size_t done = 0; done < c.size; done += c.piece)
      stream.Write(data.data() + done, std::min(c.piece, c.size - done));
    EXPECT_EQ(stream.Size(), c.size);
    EXPECT_EQ(stream.Position(), c.size);
    EXPECT_EQ(stream.HeldBytes(), (c.size + kChunk - 1) / kChunk * kChunk) << c.size;
    stream.Seek(0);
    Bytes back;
    Bytes buffer(c.piece + 3);
    for (std::size_t got; (got = stream.Read(buffer.data(), buffer.size())) > 0;)
      back.insert(back.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    EXPECT_EQ(back, data) << c.size;
    EXPECT_EQ(stream.CopyAll(), data) << c.size;
  }
}

TEST(ChunkedMemoryStream, OverwritesInPlaceAndZeroFillsGaps) {
  ChunkedMemoryStream stream(Bytes(8, 0xEE));
  EXPECT_EQ(stream.Position(), 0u);
  const Bytes prefix = {1, 2, 3};
  stream.Write(prefix.data(), prefix.size());
  EXPECT_EQ(stream.Size(), 8u);
  // A write far beyond the end: the chunks between are never allocated and read as zero.
  stream.Seek(2 * kChunk + 10);
  const std::uint8_t last = 0x7F;
  stream.Write(&last, 1);
  EXPECT_EQ(stream.Size(), 2 * kChunk + 11);
  EXPECT_EQ(stream.HeldBytes(), 2 * kChunk);
  const Bytes all = stream.CopyAll();
  EXPECT_EQ(Bytes(all.begin(), all.begin() + 8), (Bytes{1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_TRUE(std::all_of(all.begin() + 8, all.end() - 1, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(all.back(), 0x7F);
  // Reading past the end gives nothing.
  std::uint8_t byte = 0;
  stream.Seek(stream.Size());
  EXPECT_EQ(stream.Read(&byte, 1), 0u);
}

TEST(ChunkedMemoryStream, ReleasesWholeChunksBeforeAPosition) {
  const Bytes data = Pattern(3 * kChunk + 10);
  ChunkedMemoryStream stream(data);
  stream.ReleaseBefore(kChunk - 1);  // not a whole chunk yet
  EXPECT_EQ(stream.HeldBytes(), 4 * kChunk);
  stream.ReleaseBefore(2 * kChunk + 5);
  EXPECT_EQ(stream.HeldBytes(), 2 * kChunk);
  EXPECT_EQ(stream.Size(), data.size());
  // What is left still reads back; released bytes are an error, not zeros.
  Bytes buffer(kChunk + 10);
  stream.Seek(2 * kChunk);
  ASSERT_EQ(stream.Read(buffer.data(), buffer.size()), kChunk + 10);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin() + 2 * kChunk));
  stream.Seek(2 * kChunk - 1);
  EXPECT_THROW((void)stream.Read(buffer.data(), 2), std::out_of_range);
  stream.Seek(0);
  EXPECT_THROW(stream.Write(buffer.data(), 1), std::out_of_range);
  EXPECT_THROW((void)stream.CopyAll(), std::out_of_range);
  // Releasing less than before changes nothing; up to the end keeps the partial last chunk (Clear frees it).
  stream.ReleaseBefore(kChunk);
  EXPECT_EQ(stream.HeldBytes(), 2 * kChunk);
  stream.ReleaseBefore(~std::uint64_t{0});
  EXPECT_EQ(stream.HeldBytes(), kChunk);
  stream.Clear();
  EXPECT_EQ(stream.HeldBytes(), 0u);
  EXPECT_EQ(stream.Size(), 0u);
  EXPECT_EQ(stream.Position(), 0u);
}

// The reader writes a large movie straight into chunks: no block grows and
// copies itself, stored or compressed.
TEST(ChunkedMemoryStream, ReceivesAMovieFromThePayload) {
  constexpr char kExe[] = "C:\\Games\\movie.exe";
  for (const Bytes& data : {testing::NoiseBytes(3u << 20), testing::TextBytes(2 * kChunk + 1)}) {
    testing::MemoryFileSystem fs;
    fs.AddFile(kExe, testing::PayloadBuilder().Session("DurOdavi", {{"m.swf", data, "Main Flash Movie"}}).Bytes());
    fs.SetCurrentExecutable(kExe);
    TOxaExeAppender reader(fs);
    ChunkedMemoryStream movie(Bytes(8, 0));
    movie.Seek(8);
    reader.OnExtractFile = [&](TOxaExeAppender& sender, std::string&, std::string&, bool&) {
      sender.ExtractStream = &movie;
    };
    reader.Extract("DurOdavi");
    ASSERT_EQ(movie.Size(), 8 + data.size());
    EXPECT_EQ(movie.HeldBytes(), (8 + data.size() + kChunk - 1) / kChunk * kChunk);
    const Bytes all = movie.CopyAll();
    EXPECT_TRUE(std::equal(data.begin(), data.end(), all.begin() + 8));
  }
}

}  // namespace
}  // namespace vorlane
