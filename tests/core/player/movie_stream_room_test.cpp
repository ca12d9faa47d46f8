// The movie stream receives the movie in one block of exactly its size: the
// reader reserves the room first, so the block never grows and copies itself
// (a second copy of the movie at the peak), and a lying header cannot make it
// reserve more than the stored bytes can inflate to.
#include <gtest/gtest.h>

#include "core/io/stream.h"
#include "core/payload/container.h"
#include "support/memory_file_system.h"
#include "support/payload_builder.h"

namespace vorlane {
namespace {

using testing::MemoryFileSystem;
using testing::PayloadBuilder;
using Bytes = std::vector<std::uint8_t>;

constexpr char kExe[] = "C:\\Games\\movie.exe";

// Reads the session's items, the movie into an 8-byte-prefixed stream as start-up does.
MemoryStream ExtractMovie(const Bytes& file) {
  MemoryFileSystem fs;
  fs.AddFile(kExe, file);
  fs.SetCurrentExecutable(kExe);
  TOxaExeAppender reader(fs);
  MemoryStream movie(Bytes(8, 0));
  movie.Seek(8);
  reader.OnExtractFile = [&](TOxaExeAppender& sender, std::string&, std::string&, bool& ignore) {
    if (sender.ItemTag == "Main Flash Movie")
      sender.ExtractStream = &movie;
    else
      ignore = true;
  };
  reader.Extract("DurOdavi");
  return movie;
}

TEST(MovieStreamRoom, StoredAndCompressedMoviesArriveInOneExactBlock) {
  for (std::size_t size : {std::size_t{1000}, std::size_t{3u << 20}}) {
    for (const Bytes& data : {testing::NoiseBytes(size), testing::TextBytes(size)}) {
      MemoryStream movie = ExtractMovie(PayloadBuilder().Session("DurOdavi", {{"m.swf", data, "Main Flash Movie"}}).Bytes());
      ASSERT_EQ(movie.Bytes().size(), 8 + size);
      EXPECT_EQ(movie.Bytes().capacity(), 8 + size) << size;
      EXPECT_TRUE(std::equal(data.begin(), data.end(), movie.Bytes().begin() + 8));
    }
  }
}

TEST(MovieStreamRoom, ReserveIsAHintWithinReason) {
  MemoryStream stream(Bytes(8, 0));
  stream.Seek(8);
  stream.Reserve(100);
  EXPECT_EQ(stream.Bytes().capacity(), 108u);
  EXPECT_EQ(stream.Bytes().size(), 8u);  // room, not bytes
  stream.Reserve(10);                    // less than there is: nothing changes
  EXPECT_EQ(stream.Bytes().capacity(), 108u);
  stream.Reserve(~std::uint64_t{0} - 4);  // impossible: ignored, no throw
  EXPECT_EQ(stream.Bytes().capacity(), 108u);
}

}  // namespace
}  // namespace vorlane
