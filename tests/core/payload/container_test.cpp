// The payload container: byte format, writer, and the reader's walk over
// sessions and items, its events, and its answers to damaged files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/payload/container.h"
#include "support/memory_file_system.h"
#include "support/payload_builder.h"

namespace vorlane {
namespace {

using testing::CraftedItem;
using testing::ItemSpec;
using testing::MemoryFileSystem;
using testing::PayloadBuilder;
using testing::TrailerLies;
namespace field = testing::payload_field;
using Bytes = std::vector<std::uint8_t>;

constexpr char kExe[] = "C:\\Games\\demo.exe";
constexpr char kSession[] = "DurOdavi";
const std::string kNotFound = std::string("Session not found on extract from ") + kExe;
const std::string kPrefixError = std::string("File prefix format error on extract from ") + kExe;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// One extraction over an in-memory executable, into C:\out.
struct Extraction {
  MemoryFileSystem fs;
  TOxaExeAppender reader{fs};

  explicit Extraction(const Bytes& file) {
    fs.AddFile(kExe, file);
    fs.SetCurrentExecutable(kExe);
    reader.ExtractPath = "C:\\out";
  }

  // The error text, or empty when Extract returned normally.
  std::string Error(const std::string& session = kSession) {
    try {
      reader.Extract(session);
    } catch (const PayloadError& error) {
      return error.what();
    }
    return {};
  }

  [[nodiscard]] Bytes FileBytes(const std::string& name) const {
    const MemoryFileSystem::Output* output = fs.Find("C:\\out\\" + name);
    return output == nullptr ? Bytes{} : output->bytes;
  }
  [[nodiscard]] bool Has(const std::string& name) const { return fs.Find("C:\\out\\" + name) != nullptr; }
};

// ---------------------------------------------------------------------------
// Format

TEST(ContainerChecksum, ThreeTimesPlusByteWrapsAt32Bits) {
  const struct {
    Bytes bytes;
    std::uint32_t expected;
  } cases[] = {
      {{}, 0u},
      {{1}, 1u},
      {{1, 2}, 5u},
      {{1, 0, 0}, 9u},
      {Bytes(32, 1), 4044300096u},
      {Bytes(40, 255), 2070158320u},
  };
  for (const auto& c : cases) EXPECT_EQ(container::Checksum(c.bytes), c.expected) << c.bytes.size();
}

TEST(ContainerFormat, ItemHeaderLaysOutEveryField) {
  container::ItemHeader header;
  header.fileName = "movie.swf";
  header.directory = "C:\\author\\";
  header.tag = "Main Flash Movie";
  header.size = 0x01020304;
  header.storedSize = 0xA0B0C0D0;
  header.lastWriteTime = 0x1122334455667788ULL;
  const container::ItemHeaderBytes bytes = container::EncodeItemHeader(header);
  const Bytes v(bytes.begin(), bytes.end());

  EXPECT_EQ(Bytes(v.begin(), v.begin() + 4), (Bytes{0xA3, 0x61, 0x4A, 0x6A}));
  EXPECT_EQ(v[4], 9);
  EXPECT_EQ(std::string(v.begin() + 5, v.begin() + 14), "movie.swf");
  EXPECT_EQ(v[260], 10);
  EXPECT_EQ(v[516], 16);
  EXPECT_EQ(std::string(v.begin() + 517, v.begin() + 533), "Main Flash Movie");
  EXPECT_EQ(testing::GetU32(v, 772), 0x01020304u);
  EXPECT_EQ(testing::GetU32(v, 776), 0xA0B0C0D0u);
  EXPECT_EQ(testing::GetU32(v, 780), 0x55667788u);
  EXPECT_EQ(testing::GetU32(v, 784), 0x11223344u);
  EXPECT_EQ(testing::GetU32(v, 788), container::Checksum(std::span<const std::uint8_t>(v.data(), 788)));
  EXPECT_EQ(Bytes(v.begin() + 792, v.end()), (Bytes{0x0D, 0xBF, 0xF9, 0x8C}));

  container::ItemHeader parsed;
  ASSERT_TRUE(container::ParseItemHeader(bytes, parsed));
  EXPECT_EQ(parsed.fileName, header.fileName);
  EXPECT_EQ(parsed.directory, header.directory);
  EXPECT_EQ(parsed.tag, header.tag);
  EXPECT_EQ(parsed.size, header.size);
  EXPECT_EQ(parsed.storedSize, header.storedSize);
  EXPECT_EQ(parsed.lastWriteTime, header.lastWriteTime);
}

TEST(ContainerFormat, TrailerLaysOutEveryField) {
  container::SessionTrailer trailer;
  trailer.sessionStart = 1024;
  trailer.sessionLength = 5000;
  trailer.itemCount = -3;
  trailer.totalSize = 0xFFFFFFF0u;
  trailer.name = "DurOdavi";
  const container::TrailerBytes bytes = container::EncodeTrailer(trailer);
  const Bytes v(bytes.begin(), bytes.end());
  EXPECT_EQ(testing::GetU32(v, 4), 1024u);
  EXPECT_EQ(testing::GetU32(v, 8), 5000u);
  EXPECT_EQ(testing::GetU32(v, 12), 0xFFFFFFFDu);
  EXPECT_EQ(testing::GetU32(v, 16), 0u);
  EXPECT_EQ(testing::GetU32(v, 20), 0xFFFFFFF0u);
  EXPECT_EQ(v[88], 8);
  EXPECT_EQ(std::string(v.begin() + 89, v.begin() + 97), "DurOdavi");
  EXPECT_EQ(Bytes(v.begin() + 216, v.end()), (Bytes{0x0D, 0xBF, 0xF9, 0x8C}));

  container::SessionTrailer parsed;
  ASSERT_TRUE(container::ParseTrailer(bytes, parsed));
  EXPECT_EQ(parsed.sessionStart, 1024u);
  EXPECT_EQ(parsed.itemCount, -3);
  EXPECT_EQ(parsed.totalSize, 0xFFFFFFF0u);
  EXPECT_EQ(parsed.name, "DurOdavi");
}

TEST(ContainerFormat, AnyChangedByteOfMagicOrCheckedRangeInvalidates) {
  container::ItemHeader header;
  header.fileName = "a";
  header.size = 5;
  header.storedSize = 5;
  const container::ItemHeaderBytes good = container::EncodeItemHeader(header);
  for (const std::size_t offset : {0u, 3u, 4u, 300u, 772u, 786u, 787u, 788u, 791u, 792u, 795u}) {
    container::ItemHeaderBytes bad = good;
    bad[offset] ^= 0x01;
    container::ItemHeader parsed;
    EXPECT_FALSE(container::ParseItemHeader(bad, parsed)) << "header byte " << offset;
  }
  container::SessionTrailer trailer;
  trailer.name = "S";
  const container::TrailerBytes goodTrailer = container::EncodeTrailer(trailer);
  for (const std::size_t offset : {0u, 2u, 4u, 16u, 24u, 89u, 160u, 211u, 212u, 215u, 216u, 219u}) {
    container::TrailerBytes bad = goodTrailer;
    bad[offset] ^= 0x80;
    container::SessionTrailer parsed;
    EXPECT_FALSE(container::ParseTrailer(bad, parsed)) << "trailer byte " << offset;
  }
}

TEST(ContainerFormat, SessionNameLengthByteIsCutToItsField) {
  container::SessionTrailer trailer;
  trailer.name = "x";
  container::TrailerBytes bytes = container::EncodeTrailer(trailer);
  Bytes v(bytes.begin(), bytes.end());
  v[field::kTrailerName] = 200;
  for (std::size_t i = 1; i < 64; ++i) v[field::kTrailerName + i] = 'n';
  testing::ResealTrailer(v, 0);
  std::copy(v.begin(), v.end(), bytes.begin());
  container::SessionTrailer parsed;
  ASSERT_TRUE(container::ParseTrailer(bytes, parsed));
  EXPECT_EQ(parsed.name, std::string(63, 'n'));
}

TEST(ContainerFormat, TextsLongerThanTheirFieldAreRefused) {
  container::ItemHeader header;
  header.fileName = std::string(255, 'f');
  EXPECT_NO_THROW((void)container::EncodeItemHeader(header));
  header.fileName = std::string(256, 'f');
  EXPECT_THROW((void)container::EncodeItemHeader(header), std::length_error);
  header.fileName = "f";
  header.tag = std::string(256, 't');
  EXPECT_THROW((void)container::EncodeItemHeader(header), std::length_error);
  container::SessionTrailer trailer;
  trailer.name = std::string(63, 's');
  EXPECT_NO_THROW((void)container::EncodeTrailer(trailer));
  trailer.name = std::string(64, 's');
  EXPECT_THROW((void)container::EncodeTrailer(trailer), std::length_error);
}

TEST(ContainerFormat, FileTimeAndUnixTimeConvert) {
  using container::UnixTime;
  const struct {
    std::uint64_t fileTime;
    UnixTime unix;
  } cases[] = {
      {container::kUnixEpochAsFileTime, {0, 0}},
      {container::kUnixEpochAsFileTime + 1, {0, 100}},
      {container::kUnixEpochAsFileTime - 1, {-1, 999999900}},
      {testing::kSampleFileTime, {1000000000, 0}},
      {testing::kSampleFileTime + 12345678, {1000000001, 234567800}},
      {0, {-11644473600, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(container::FileTimeToUnixTime(c.fileTime), c.unix) << c.fileTime;
    EXPECT_EQ(container::UnixTimeToFileTime(c.unix), c.fileTime) << c.fileTime;
  }
}

// ---------------------------------------------------------------------------
// Writer

TEST(SessionWriter, StoresSmallItemsRawAndLargerOnesAsZlib) {
  const Bytes small = testing::TextBytes(108, 3);
  const Bytes large = testing::TextBytes(109, 4);
  PayloadBuilder builder(1000);
  builder.Session("S", {{"small", small}, {"large", large}});
  const Bytes& file = builder.Bytes();
  const testing::SessionPlace& session = builder.Sessions()[0];

  const testing::ItemPlace& raw = session.items[0];
  EXPECT_EQ(testing::GetU32(file, raw.header + field::kItemSize), 108u);
  EXPECT_EQ(testing::GetU32(file, raw.header + field::kItemStoredSize), 108u);
  EXPECT_EQ(Bytes(file.begin() + raw.data, file.begin() + raw.data + 108), small);

  const testing::ItemPlace& packed = session.items[1];
  EXPECT_EQ(testing::GetU32(file, packed.header + field::kItemSize), 109u);
  ASSERT_EQ(testing::GetU32(file, packed.header + field::kItemStoredSize), packed.storedSize);
  EXPECT_EQ(file[packed.data], 0x78);  // zlib wrapper
  Bytes inflated(109);
  uLongf length = inflated.size();
  ASSERT_EQ(uncompress(inflated.data(), &length, file.data() + packed.data, packed.storedSize), Z_OK);
  EXPECT_EQ(length, 109u);
  EXPECT_EQ(inflated, large);

  const std::size_t trailer = session.trailer;
  EXPECT_EQ(trailer + container::kTrailerSize, file.size());
  EXPECT_EQ(testing::GetU32(file, trailer + field::kTrailerSessionStart), 1000u);
  EXPECT_EQ(testing::GetU32(file, trailer + field::kTrailerSessionLength), trailer - 1000);
  EXPECT_EQ(testing::GetU32(file, trailer + field::kTrailerItemCount), 2u);
  EXPECT_EQ(testing::GetU32(file, trailer + field::kTrailerTotalSize), 217u);
}

TEST(SessionWriter, ItemIsWhatFollowsTheSourcePosition) {
  MemoryStream out;
  container::SessionWriter writer(out);
  MemoryStream source(Text("skip:kept"));
  source.Seek(5);
  container::ItemHeader header;
  header.fileName = "k";
  writer.AddItem(header, source);
  writer.Finish("S");
  Extraction run(out.Bytes());
  ASSERT_EQ(run.Error("S"), "");
  EXPECT_EQ(run.FileBytes("k"), Text("kept"));
}

TEST(SessionWriter, RefusesUseAfterFinishAndOverlongNames) {
  MemoryStream out;
  container::SessionWriter writer(out);
  EXPECT_THROW(writer.Finish(std::string(64, 'n')), std::length_error);
  writer.Finish("S");
  EXPECT_THROW(writer.AddItem({}, Bytes{1}), std::logic_error);
  EXPECT_THROW(writer.Finish("S"), std::logic_error);
}

// ---------------------------------------------------------------------------
// Round trips and the edge cases of the walk

TEST(ContainerExtract, RoundTripsEverySizeClassWithItsTime) {
  const Bytes cases[] = {
      {},
      Text("x"),
      testing::TextBytes(108),
      testing::TextBytes(109),
      testing::TextBytes(4095),
      testing::TextBytes(4096),
      testing::TextBytes(4097),
      testing::TextBytes(70000),
      testing::NoiseBytes(70000),
  };
  std::vector<ItemSpec> items;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    items.push_back({"item" + std::to_string(i), cases[i], "", "", testing::kSampleFileTime + i});
  Extraction run(PayloadBuilder().Session(kSession, items).Bytes());
  ASSERT_EQ(run.Error(), "");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const MemoryFileSystem::Output* output = run.fs.Find("C:\\out\\item" + std::to_string(i));
    ASSERT_NE(output, nullptr) << i;
    EXPECT_EQ(output->bytes, cases[i]) << i;
    EXPECT_EQ(output->lastWriteTime, testing::kSampleFileTime + i) << i;
    EXPECT_TRUE(output->closed) << i;
  }
  EXPECT_EQ(run.fs.OpenSources(), 0);
}

TEST(ContainerExtract, EmptyItemWritesNothingIntoAStream) {
  Extraction run(PayloadBuilder().Session(kSession, {{"empty", {}}}).Bytes());
  MemoryStream stream(Text("abc"));
  stream.Seek(1);
  run.reader.OnExtractFile = [&](TOxaExeAppender& sender, std::string&, std::string&, bool&) {
    sender.ExtractStream = &stream;
  };
  ASSERT_EQ(run.Error(), "");
  EXPECT_EQ(stream.Bytes(), Text("abc"));
  EXPECT_EQ(stream.Position(), 1u);
  EXPECT_TRUE(run.fs.Created().empty());
}

TEST(ContainerExtract, TotalSizeZeroExtractsNothingAndRaisesNoEvent) {
  container::ItemHeader header;
  header.fileName = "a";
  header.size = 3;
  header.storedSize = 3;
  TrailerLies lies;
  lies.totalSize = 0;
  Extraction run(PayloadBuilder().CraftedSession(kSession, {{header, Text("abc")}}, lies).Bytes());
  int events = 0;
  run.reader.OnExtractFile = [&](auto&, auto&, auto&, bool&) { ++events; };
  run.reader.OnProgress = [&](auto&, auto&, int, bool&) { ++events; };
  ASSERT_EQ(run.Error(), "");
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(run.fs.Created().empty());
}

TEST(ContainerExtract, ItemCountOfZeroOrLessMeansNone) {
  for (const std::int32_t count : {0, -1, -2147483647 - 1}) {
    container::ItemHeader header;
    header.fileName = "a";
    header.size = 3;
    header.storedSize = 3;
    TrailerLies lies;
    lies.itemCount = count;
    Extraction run(PayloadBuilder().CraftedSession(kSession, {{header, Text("abc")}}, lies).Bytes());
    EXPECT_EQ(run.Error(), "") << count;
    EXPECT_TRUE(run.fs.Created().empty()) << count;
  }
}

TEST(ContainerExtract, OfTwoSessionsWithOneNameTheLastWrittenWins) {
  PayloadBuilder builder;
  builder.Session(kSession, {{"f", Text("first")}}).Session(kSession, {{"f", Text("second")}});
  Extraction run(builder.Bytes());
  ASSERT_EQ(run.Error(), "");
  EXPECT_EQ(run.FileBytes("f"), Text("second"));
}

TEST(ContainerExtract, SessionsAreFoundFromLastToFirst) {
  PayloadBuilder builder;
  builder.Session("A", {{"a", Text("from A")}})
      .Session("B", {{"b", testing::TextBytes(3000)}})
      .Session("C", {{"c", Text("from C")}});
  for (const char* name : {"A", "B", "C"}) {
    Extraction run(builder.Bytes());
    ASSERT_EQ(run.Error(name), "") << name;
    ASSERT_EQ(run.fs.Created().size(), 1u) << name;
    EXPECT_EQ(run.fs.Created()[0], std::string("C:\\out\\") + static_cast<char>(name[0] + 'a' - 'A'));
  }
  Extraction missing(builder.Bytes());
  EXPECT_EQ(missing.Error("D"), kNotFound);
  EXPECT_EQ(missing.Error("a"), kNotFound);  // case-sensitive
}

TEST(ContainerExtract, TrailingBytesAreToleratedUpToMaxSearchBytes) {
  const struct {
    bool advanced;
    std::int32_t maxSearchBytes;
    std::size_t junk;
    bool found;
  } cases[] = {
      {true, 16384, 0, true},     {true, 16384, 1, true},    {true, 16384, 16384, true},
      {true, 16384, 16385, false}, {false, 16384, 0, true},  {false, 16384, 1, false},
      {true, 300, 300, true},      {true, 300, 301, false},  {true, 0, 0, true},
      {true, 0, 1, false},         {true, -5, 1, false},     {true, 2147483647, 100000, true},
  };
  for (const auto& c : cases) {
    PayloadBuilder builder;
    builder.Session(kSession, {{"f", Text("data")}}).Append(testing::NoiseBytes(c.junk));
    Extraction run(builder.Bytes());
    run.reader.AdvancedSessionSearch = c.advanced;
    run.reader.MaxSearchBytes = c.maxSearchBytes;
    EXPECT_EQ(run.Error(), c.found ? "" : kNotFound) << c.advanced << " " << c.maxSearchBytes << " " << c.junk;
    EXPECT_EQ(run.Has("f"), c.found);
  }
}

TEST(ContainerExtract, EarlierSessionsMustEndWhereTheNextBeginsUnlessNearTheEnd) {
  // The search window is measured from the end of the file, so a gap before
  // a later session is bridged only while that session is short.
  for (const std::size_t later : {100u, 20000u}) {
    PayloadBuilder builder;
    builder.Session("A", {{"a", Text("A")}}).Append(Text("gap")).Session("B", {{"b", testing::NoiseBytes(later)}});
    Extraction run(builder.Bytes());
    EXPECT_EQ(run.Error("A"), later == 100 ? "" : kNotFound) << later;
  }
}

TEST(ContainerExtract, ChangedImageLengthIsAPrefixFormatError) {
  PayloadBuilder builder(2000);
  builder.Session(kSession, {{"f", testing::TextBytes(500)}});
  for (const long change : {1L, -1L, 796L, -1000L}) {
    Extraction run(testing::ResizeImage(builder.Bytes(), change));
    EXPECT_EQ(run.Error(), kPrefixError) << change;
    EXPECT_TRUE(run.fs.Created().empty()) << change;
  }
}

TEST(ContainerExtract, DirectoryGetsABackslashUnlessEmptyOrADriveOrAlreadyEnded) {
  const struct {
    const char* directory;
    const char* path;
  } cases[] = {
      {"C:", "C:f.txt"},
      {"", "f.txt"},
      {"out", "out\\f.txt"},
      {"out\\", "out\\f.txt"},
      {"C:\\a\\b", "C:\\a\\b\\f.txt"},
  };
  for (const auto& c : cases) {
    Extraction run(PayloadBuilder().Session(kSession, {{"f.txt", Text("x")}}).Bytes());
    run.reader.OnExtractFile = [&](auto&, std::string&, std::string& directory, bool&) { directory = c.directory; };
    ASSERT_EQ(run.Error(), "") << c.directory;
    ASSERT_EQ(run.fs.Created().size(), 1u);
    EXPECT_EQ(run.fs.Created()[0], c.path);
  }
}

TEST(ContainerExtract, HandlerSeesExtractPathOrElseTheHeadersDirectory) {
  for (const char* extractPath : {"", "D:\\run"}) {
    Extraction run(PayloadBuilder().Session(kSession, {{"f", Text("x"), "", "C:\\author\\"}}).Bytes());
    run.reader.ExtractPath = extractPath;
    std::string seenName;
    std::string seenDirectory;
    run.reader.OnExtractFile = [&](TOxaExeAppender& sender, std::string& name, std::string& directory, bool& ignore) {
      seenName = name;
      seenDirectory = directory;
      EXPECT_FALSE(ignore);
      EXPECT_EQ(sender.ItemDirectory, "C:\\author\\");
    };
    ASSERT_EQ(run.Error(), "");
    EXPECT_EQ(seenName, "f");
    const std::string expected = *extractPath != '\0' ? extractPath : "C:\\author\\";
    EXPECT_EQ(seenDirectory, expected);
    EXPECT_EQ(run.fs.Created(), std::vector<std::string>{*extractPath != '\0' ? "D:\\run\\f" : "C:\\author\\f"});
  }
}

TEST(ContainerExtract, HandlerMayRenameTheFile) {
  Extraction run(PayloadBuilder().Session(kSession, {{"Tool.Quorvs.INI", Text("x")}}).Bytes());
  run.reader.OnExtractFile = [&](auto&, std::string& name, std::string& directory, bool&) {
    name = "quorvs.ini";
    directory = "C:\\w\\tool";
  };
  ASSERT_EQ(run.Error(), "");
  EXPECT_EQ(run.fs.Created(), std::vector<std::string>{"C:\\w\\tool\\quorvs.ini"});
}

TEST(ContainerExtract, IgnoredItemsAreSkippedByStoredSizeEvenCompressed) {
  const Bytes big = testing::TextBytes(20000);
  const Bytes small = testing::NoiseBytes(5000);
  Extraction run(PayloadBuilder().Session(kSession, {{"skip", big}, {"keep", small}, {"tiny", Text("t")}}).Bytes());
  std::vector<int> sessionProgress;
  run.reader.OnExtractFile = [&](TOxaExeAppender& sender, auto&, auto&, bool& ignore) {
    ignore = sender.ItemFileName == "skip";
  };
  run.reader.OnProgress = [&](auto&, auto&, int percentage, bool&) { sessionProgress.push_back(percentage); };
  ASSERT_EQ(run.Error(), "");
  EXPECT_FALSE(run.Has("skip"));
  EXPECT_EQ(run.FileBytes("keep"), small);
  EXPECT_EQ(run.FileBytes("tiny"), Text("t"));
  // A skipped item still counts towards the session's progress.
  EXPECT_EQ(sessionProgress, (std::vector<int>{0, 80, 80, 100, 100, 100}));
}

TEST(ContainerExtract, ExtractStreamReceivesDataAtItsPosition) {
  const Bytes movie = testing::TextBytes(9000);
  Extraction run(PayloadBuilder().Session(kSession, {{"movie.swf", movie, "Main Flash Movie"}, {"s", Text("xyz")}}).Bytes());
  MemoryStream movieStream;
  movieStream.SetSize(8);
  movieStream.Seek(8);
  MemoryStream small(Text("0123456789"));
  small.Seek(4);
  std::vector<bool> clearedOnEntry;
  run.reader.OnExtractFile = [&](TOxaExeAppender& sender, auto&, auto&, bool&) {
    clearedOnEntry.push_back(sender.ExtractStream == nullptr);
    sender.ExtractStream = sender.ItemTag == "Main Flash Movie" ? static_cast<ByteSink*>(&movieStream) : &small;
  };
  ASSERT_EQ(run.Error(), "");
  EXPECT_EQ(clearedOnEntry, (std::vector<bool>{true, true}));
  Bytes expected(8, 0);
  expected.insert(expected.end(), movie.begin(), movie.end());
  EXPECT_EQ(movieStream.Bytes(), expected);
  EXPECT_EQ(movieStream.Position(), 8u + movie.size());
  EXPECT_EQ(small.Bytes(), Text("0123xyz789"));
  EXPECT_EQ(small.Position(), 7u);
  EXPECT_TRUE(run.fs.Created().empty());
}

TEST(ContainerExtract, ItemStateKeepsTheLastItemAndTheHandlersTag) {
  Extraction run(PayloadBuilder()
              .Session(kSession, {{"one", Text("1"), "The Audio File"},
                                  {"two.bin", testing::TextBytes(300), "The Cursor File", "C:\\src\\", 77}})
              .Bytes());
  run.reader.OnExtractFile = [&](TOxaExeAppender& sender, auto&, auto&, bool&) { sender.ItemTag = "."; };
  ASSERT_EQ(run.Error(), "");
  EXPECT_EQ(run.reader.ItemFileName, "two.bin");
  EXPECT_EQ(run.reader.ItemDirectory, "C:\\src\\");
  EXPECT_EQ(run.reader.ItemTag, ".");
  EXPECT_EQ(run.reader.ItemSize, 300);
  EXPECT_EQ(run.reader.ItemLastWriteTime, 77u);
}

TEST(ContainerExtract, ProgressComesPerBlockRoundedToTheNearestPercent) {
  Extraction run(PayloadBuilder()
              .Session(kSession, {{"one", testing::TextBytes(5000)}, {"two", testing::NoiseBytes(3000)}, {"zero", {}}})
              .Bytes());
  std::vector<std::string> log;
  run.reader.OnProgress = [&](auto&, const std::string& name, int percentage, bool&) {
    log.push_back("P " + name + " " + std::to_string(percentage));
  };
  run.reader.OnProgressFile = [&](auto&, const std::string& name, int percentage, bool&) {
    log.push_back("F " + name + " " + std::to_string(percentage));
  };
  run.reader.OnExtractFile = [&](auto&, std::string& name, auto&, bool&) { log.push_back("E " + name); };
  ASSERT_EQ(run.Error(), "");
  const std::vector<std::string> expected = {
      "P one 0",   "E one",      "F one 0",  "F one 82",  "F one 100", "P one 63",  // 4096/5000, 5000/8000
      "P two 63",  "E two",      "F two 0",  "F two 100", "P two 100",             //
      "P zero 100", "E zero",    "F zero 100", "P zero 100",                       // an empty item is complete
  };
  EXPECT_EQ(log, expected);
}

TEST(ContainerExtract, AbortStopsQuietlyAndRemovesOnlyTheUnfinishedFile) {
  const struct {
    bool fileEvent;  // OnProgressFile, else OnProgress
    int call;        // which call of that event aborts (0-based)
    std::vector<std::string> left;
    std::vector<std::string> deleted;
  } cases[] = {
      {false, 0, {}, {}},
      {true, 0, {}, {"C:\\out\\one"}},
      {true, 1, {}, {"C:\\out\\one"}},
      {false, 1, {"C:\\out\\one"}, {}},
      {true, 3, {"C:\\out\\one"}, {"C:\\out\\two"}},
  };
  for (const auto& c : cases) {
    Extraction run(PayloadBuilder().Session(kSession, {{"one", testing::TextBytes(5000)}, {"two", testing::TextBytes(5000)}}).Bytes());
    int calls = 0;
    int handled = 0;
    const auto abortAt = [&](auto&, auto&, int, bool& abort) { abort = calls++ == c.call; };
    (c.fileEvent ? run.reader.OnProgressFile : run.reader.OnProgress) = abortAt;
    run.reader.OnExtractFile = [&](auto&, auto&, auto&, bool&) { ++handled; };
    EXPECT_EQ(run.Error(), "");
    std::vector<std::string> left;
    for (const auto& [path, output] : run.fs.Files()) left.push_back(path);
    EXPECT_EQ(left, c.left) << c.fileEvent << c.call;
    EXPECT_EQ(run.fs.Deleted(), c.deleted) << c.fileEvent << c.call;
    EXPECT_FALSE(run.fs.AnyOutputOpen());
    EXPECT_EQ(run.fs.OpenSources(), 0);
    if (!c.fileEvent && c.call == 0) EXPECT_EQ(handled, 0);
  }
}

// ---------------------------------------------------------------------------
// Errors

TEST(ContainerExtract, SessionNameOf64CharactersFailsBeforeOpening) {
  Extraction run(PayloadBuilder().Session(kSession, {{"f", Text("x")}}).Bytes());
  EXPECT_EQ(run.Error(std::string(64, 's')), "Session name too long");
  EXPECT_EQ(run.fs.SourcesOpened(), 0);
  EXPECT_EQ(run.Error(std::string(63, 's')), kNotFound);
}

TEST(ContainerExtract, WriterSidePropertiesRefuseOverlongTexts) {
  TOxaExeAppender reader;
  using Setter = void (TOxaExeAppender::*)(const std::string&);
  using Getter = const std::string& (TOxaExeAppender::*)() const;
  const struct {
    Setter set;
    Getter get;
    std::size_t longest;
    const char* message;
  } cases[] = {
      {&TOxaExeAppender::SetCreator, &TOxaExeAppender::Creator, 63, "Creator name too long"},
      {&TOxaExeAppender::SetKey, &TOxaExeAppender::Key, 23, "Key too long"},
      {&TOxaExeAppender::SetUser, &TOxaExeAppender::User, 35, "User name too long"},
  };
  for (const auto& c : cases) {
    const std::string fits(c.longest, 'k');
    (reader.*c.set)(fits);
    EXPECT_EQ((reader.*c.get)(), fits);
    try {
      (reader.*c.set)(std::string(c.longest + 1, 'x'));
      ADD_FAILURE() << c.message;
    } catch (const PayloadError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ((reader.*c.get)(), fits);
  }
  reader.SetFiles({"a", "b"});
  reader.SetTags({"t"});
  EXPECT_EQ(reader.Files(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reader.Tags(), std::vector<std::string>{"t"});
  EXPECT_TRUE(reader.UseCurrentExeOnExtract);
  EXPECT_TRUE(reader.AdvancedSessionSearch);
  EXPECT_EQ(reader.MaxSearchBytes, 16384);
}

TEST(ContainerExtract, SourceIsExeFileWhenNotTheCurrentExecutable) {
  Extraction run(PayloadBuilder().Bytes());
  run.fs.AddFile("D:\\packed.exe", PayloadBuilder().Session(kSession, {{"f", Text("x")}}).Bytes());
  run.reader.UseCurrentExeOnExtract = false;
  run.reader.ExeFile = "D:\\packed.exe";
  EXPECT_EQ(run.Error(), "");
  EXPECT_TRUE(run.Has("f"));
  run.reader.ExeFile = "D:\\missing.exe";
  EXPECT_EQ(run.Error(), "Cannot open file \"D:\\missing.exe\". File not found");
}

// A payload of a raw item and a compressed one, then damage done to it.
struct Damage {
  const char* what;
  void (*apply)(Bytes& file, const testing::SessionPlace& session);
  std::string error;             // exact, or a prefix when it ends with "*"
  std::vector<std::string> left;  // files left in C:\out
};

const Bytes kFirst = testing::TextBytes(50, 8);
const Bytes kSecond = testing::TextBytes(5000, 9);

void SetItemField(Bytes& file, const testing::ItemPlace& item, std::size_t offset, std::uint32_t value) {
  testing::PutU32(file, item.header + offset, value);
  testing::ResealItemHeader(file, item.header);
}

void SetTrailerField(Bytes& file, const testing::SessionPlace& session, std::size_t offset, std::uint32_t value) {
  testing::PutU32(file, session.trailer + offset, value);
  testing::ResealTrailer(file, session.trailer);
}

const std::string kSecondError = "Extract error on C:\\out\\b.bin";

const Damage kDamages[] = {
    {"empty file", [](Bytes& f, const auto&) { f.clear(); }, kNotFound, {}},
    {"a hundred bytes", [](Bytes& f, const auto&) { f.assign(100, 0xA3); }, kNotFound, {}},
    {"last byte cut", [](Bytes& f, const auto&) { f.pop_back(); }, kNotFound, {}},
    {"cut inside the trailer", [](Bytes& f, const auto& s) { f.resize(s.trailer + 100); }, kNotFound, {}},
    {"cut inside the data", [](Bytes& f, const auto& s) { f.resize(s.items[1].data + 10); }, kNotFound, {}},
    {"trailer magic", [](Bytes& f, const auto& s) { f[s.trailer] ^= 1; }, kNotFound, {}},
    {"trailer end magic", [](Bytes& f, const auto& s) { f[s.trailer + 219] ^= 1; }, kNotFound, {}},
    {"trailer checksum", [](Bytes& f, const auto& s) { f[s.trailer + 20] ^= 1; }, kNotFound, {}},
    {"header magic", [](Bytes& f, const auto& s) { f[s.items[0].header + 1] ^= 1; }, kPrefixError, {}},
    {"header checksum", [](Bytes& f, const auto& s) { f[s.items[1].header + 10] ^= 1; }, kPrefixError, {"a.txt"}},
    {"negative size", [](Bytes& f, const auto& s) { SetItemField(f, s.items[0], field::kItemSize, 0xFFFFFFFF); },
     kPrefixError, {}},
    {"raw size differs from stored size",
     [](Bytes& f, const auto& s) { SetItemField(f, s.items[0], field::kItemSize, 40); }, kPrefixError, {}},
    {"stored size past the end of the file",
     [](Bytes& f, const auto& s) { SetItemField(f, s.items[1], field::kItemStoredSize, 0xFFFFFFFF); }, kPrefixError,
     {"a.txt"}},
    {"stored size into the trailer",
     [](Bytes& f, const auto& s) {
       SetItemField(f, s.items[1], field::kItemStoredSize, static_cast<std::uint32_t>(s.trailer - s.items[1].data + 1));
     },
     kPrefixError, {"a.txt"}},
    {"item count far beyond the file",
     [](Bytes& f, const auto& s) { SetTrailerField(f, s, field::kTrailerItemCount, 0x7FFFFFFF); }, kPrefixError,
     {"a.txt", "b.bin"}},
    {"session start past the trailer",
     [](Bytes& f, const auto& s) {
       SetTrailerField(f, s, field::kTrailerSessionStart, static_cast<std::uint32_t>(s.trailer + 1));
     },
     kPrefixError, {}},
    {"huge size", [](Bytes& f, const auto& s) { SetItemField(f, s.items[1], field::kItemSize, 0x7FFFFFFF); },
     kSecondError, {"a.txt"}},
    {"inflates to fewer bytes than its size",
     [](Bytes& f, const auto& s) { SetItemField(f, s.items[1], field::kItemSize, 5001); }, kSecondError, {"a.txt"}},
    {"inflates to more bytes than its size",
     [](Bytes& f, const auto& s) { SetItemField(f, s.items[1], field::kItemSize, 4999); }, kSecondError, {"a.txt"}},
    {"stored bytes end before the stream does",
     [](Bytes& f, const auto& s) { SetItemField(f, s.items[1], field::kItemStoredSize, s.items[1].storedSize - 4); },
     kSecondError, {"a.txt"}},
    {"stored bytes end before the data does",
     [](Bytes& f, const auto& s) { SetItemField(f, s.items[1], field::kItemStoredSize, s.items[1].storedSize / 2); },
     kSecondError, {"a.txt"}},
    {"no stored bytes", [](Bytes& f, const auto& s) { SetItemField(f, s.items[1], field::kItemStoredSize, 0); },
     kSecondError, {"a.txt"}},
    {"zlib check value",
     [](Bytes& f, const auto& s) { f[s.items[1].data + s.items[1].storedSize - 1] ^= 1; },
     "Decompression error: incorrect data check", {"a.txt"}},
    {"zlib wrapper", [](Bytes& f, const auto& s) { f[s.items[1].data] = 0x00; },
     "Decompression error: incorrect header check", {"a.txt"}},
};

TEST(ContainerExtract, DamagedPayloadsFailCleanly) {
  PayloadBuilder builder;
  builder.Session(kSession, {{"a.txt", kFirst}, {"b.bin", kSecond}});
  for (const Damage& damage : kDamages) {
    Bytes file = builder.Bytes();
    damage.apply(file, builder.Sessions()[0]);
    Extraction run(file);
    EXPECT_EQ(run.Error(), damage.error) << damage.what;
    std::vector<std::string> left;
    for (const auto& [path, output] : run.fs.Files()) {
      left.push_back(path.substr(std::string("C:\\out\\").size()));
      EXPECT_TRUE(output.closed) << damage.what;
    }
    EXPECT_EQ(left, damage.left) << damage.what;
    EXPECT_EQ(run.fs.OpenSources(), 0) << damage.what;
    if (!left.empty()) EXPECT_EQ(run.FileBytes("a.txt"), kFirst) << damage.what;
  }
}

TEST(ContainerExtract, BytesAfterTheEndOfAStreamAreSkipped) {
  const Bytes data = testing::TextBytes(1000);
  Bytes stored = testing::ZlibCompress(data);
  stored.insert(stored.end(), {1, 2, 3, 4, 5});
  container::ItemHeader first;
  first.fileName = "first";
  first.size = static_cast<std::int32_t>(data.size());
  first.storedSize = static_cast<std::uint32_t>(stored.size());
  container::ItemHeader second;
  second.fileName = "second";
  second.size = 2;
  second.storedSize = 2;
  Extraction run(PayloadBuilder().CraftedSession(kSession, {{first, stored}, {second, Text("ok")}}).Bytes());
  ASSERT_EQ(run.Error(), "");
  EXPECT_EQ(run.FileBytes("first"), data);
  EXPECT_EQ(run.FileBytes("second"), Text("ok"));
}

TEST(ContainerExtract, TrailerPointingForwardEndsTheSearch) {
  // A session start at or past its own trailer cannot lead to an earlier session.
  for (const std::int64_t shift : {0, 1, 220, 1000000}) {
    PayloadBuilder builder;
    builder.Session(kSession, {{"f", Text("x")}});
    const std::uint64_t start = builder.Bytes().size();
    TrailerLies lies;
    lies.sessionStart = static_cast<std::uint32_t>(start + shift);
    builder.CraftedSession("Other", {}, lies);
    Extraction run(builder.Bytes());
    EXPECT_EQ(run.Error(), shift == 0 ? "" : kNotFound) << shift;
  }
}

TEST(ContainerExtract, FileNamesThatAreNotPlainNamesAreRefused) {
  for (const char* name : {"..\\evil.exe", "a/b", "C:x", "..", ".", ""}) {
    Extraction run(PayloadBuilder().Session(kSession, {{name, Text("x")}}).Bytes());
    EXPECT_EQ(run.Error(), std::string("Invalid file name \"") + name + "\" on extract from " + kExe);
    EXPECT_TRUE(run.fs.Created().empty()) << name;
  }
  // Into a stream the name does not matter.
  Extraction run(PayloadBuilder().Session(kSession, {{"..\\x", Text("x")}}).Bytes());
  MemoryStream stream;
  run.reader.OnExtractFile = [&](TOxaExeAppender& sender, auto&, auto&, bool&) { sender.ExtractStream = &stream; };
  EXPECT_EQ(run.Error(), "");
  EXPECT_EQ(stream.Bytes(), Text("x"));
}

TEST(ContainerExtract, PlatformErrorsPropagateAndLeaveNoPartialFile) {
  PayloadBuilder builder;
  builder.Session(kSession, {{"a.txt", kFirst}, {"b.bin", kSecond}});
  {
    Extraction run(builder.Bytes());
    run.fs.FailCreating("C:\\out\\b.bin");
    EXPECT_EQ(run.Error(), "Cannot create file \"C:\\out\\b.bin\". Access denied");
    EXPECT_TRUE(run.Has("a.txt"));
    EXPECT_EQ(run.fs.OpenSources(), 0);
  }
  {
    Extraction run(builder.Bytes());
    // Reads: the trailer search, a's header, a's data, b's header, then b's data.
    run.fs.FailRead(4);
    EXPECT_EQ(run.Error(), "Injected read failure");
    EXPECT_TRUE(run.Has("a.txt"));
    EXPECT_FALSE(run.Has("b.bin"));
    EXPECT_EQ(run.fs.Deleted(), std::vector<std::string>{"C:\\out\\b.bin"});
    EXPECT_EQ(run.fs.OpenSources(), 0);
  }
  {
    MemoryFileSystem full(5020);
    full.AddFile(kExe, builder.Bytes());
    full.SetCurrentExecutable(kExe);
    TOxaExeAppender reader(full);
    reader.ExtractPath = "C:\\out";
    EXPECT_THROW(reader.Extract(kSession), PayloadError);
    EXPECT_EQ(full.Deleted(), std::vector<std::string>{"C:\\out\\b.bin"});
  }
}

TEST(ContainerExtract, AReadPastTheEndOfTheFileIsAStreamReadError) {
  Extraction run(PayloadBuilder().Session(kSession, {{"f", Text("x")}}).Bytes());
  run.fs.ClaimExtraBytes(10);
  EXPECT_EQ(run.Error(), "Stream read error");
  EXPECT_EQ(run.fs.OpenSources(), 0);
}

TEST(ContainerExtract, HandlerExceptionsPropagateAndLeaveNoPartialFile) {
  Extraction run(PayloadBuilder().Session(kSession, {{"big", testing::TextBytes(10000)}}).Bytes());
  int calls = 0;
  run.reader.OnProgressFile = [&](auto&, auto&, int, bool&) {
    if (++calls == 2) throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(run.reader.Extract(kSession), std::runtime_error);
  EXPECT_TRUE(run.fs.Files().empty());
  EXPECT_EQ(run.fs.Deleted(), std::vector<std::string>{"C:\\out\\big"});
  EXPECT_EQ(run.fs.OpenSources(), 0);
}

// ---------------------------------------------------------------------------
// The POSIX file system

class PosixFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("container_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "out");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string WritePayload(const Bytes& bytes) {
    const std::filesystem::path path = dir_ / "packed.exe";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path.string();
  }
  std::filesystem::path dir_;
};

TEST_F(PosixFiles, ExtractsIntoFilesWithTheirLastWriteTime) {
  const Bytes movie = testing::TextBytes(30000);
  const std::uint64_t time = testing::kSampleFileTime + 1234567;  // .1234567 s
  TOxaExeAppender reader(NativeFileSystem());
  reader.UseCurrentExeOnExtract = false;
  reader.ExeFile = WritePayload(PayloadBuilder().Session(kSession, {{"movie.swf", movie, "", "", time}}).Bytes());
  reader.ExtractPath = (dir_ / "out").string();
  reader.Extract(kSession);

  const std::filesystem::path extracted = dir_ / "out" / "movie.swf";
  std::ifstream in(extracted, std::ios::binary);
  const Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, movie);
  struct stat info {};
  ASSERT_EQ(::stat(extracted.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(info.st_mtim.tv_nsec, 123456700);
}

TEST_F(PosixFiles, FailedItemLeavesNoFileBehind) {
  PayloadBuilder builder;
  builder.Session(kSession, {{"bad.bin", testing::TextBytes(8000)}});
  Bytes file = builder.Bytes();
  SetItemField(file, builder.Sessions()[0].items[0], field::kItemSize, 8001);
  TOxaExeAppender reader(NativeFileSystem());
  reader.UseCurrentExeOnExtract = false;
  reader.ExeFile = WritePayload(file);
  reader.ExtractPath = (dir_ / "out").string();
  try {
    reader.Extract(kSession);
    ADD_FAILURE() << "no error";
  } catch (const PayloadError& error) {
    EXPECT_EQ(std::string(error.what()), "Extract error on " + reader.ExtractPath + "\\bad.bin");
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out" / "bad.bin"));
}

TEST_F(PosixFiles, ReportsOpenAndCreateFailuresAndFindsItself) {
  ContainerFileSystem& files = NativeFileSystem();
  EXPECT_EQ(files.CurrentExecutablePath(), std::filesystem::canonical("/proc/self/exe").string());
  try {
    (void)files.OpenForReading((dir_ / "missing").string());
    ADD_FAILURE();
  } catch (const PayloadError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + (dir_ / "missing").string() + "\". No such file or directory");
  }
  EXPECT_THROW((void)files.CreateOutput((dir_ / "no" / "such" / "dir").string()), PayloadError);
  // The current executable has no payload.
  TOxaExeAppender reader;
  try {
    reader.Extract(kSession);
    ADD_FAILURE();
  } catch (const PayloadError& error) {
    EXPECT_EQ(std::string(error.what()), "Session not found on extract from " + files.CurrentExecutablePath());
  }
}

}  // namespace
}  // namespace vorlane
