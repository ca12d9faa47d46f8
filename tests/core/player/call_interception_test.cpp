#include "core/player/call_interception.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vorlane::player {
namespace {

using Kind = FileNameRoute::Kind;

class FixedFolders : public commands::AliasFolders {
 public:
  std::string EngineFolder() override { return "C:\\Games\\Engine"; }
  std::string Documents() override { return "C:\\Users\\Me\\Documents"; }
  std::string ApplicationData() override { return "C:\\Users\\Me\\AppData"; }
  std::string WorkingFolder() override { return "C:\\Temp\\Vrl_Rt\\"; }
};

class RouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.Add("EngineVars.txt", "EnginePresent=1");
    table.Add("ReadReg.txt", "RegFound=nothing&RegValue=1");
  }
  FileNameRoute Route(std::string_view name, bool memoryAllowed = true, bool version6 = true) {
    return RouteFileName(name, memoryAllowed, version6, folders, files);
  }
  FixedFolders folders;
  commands::MemoryFileTable table;
  OpenedMemoryFiles files{table};
};

TEST_F(RouteTest, InMemoryEntriesMatchTheLastPathComponentInAnyCase) {
  struct Row {
    const char* name;
    std::size_t entry;
  };
  const Row rows[] = {
      {"EngineVars.txt", 0},
      {"data/EngineVars.txt", 0},
      {"C:\\Movies\\Game\\enginevars.TXT", 0},
      {"x/y\\z/READREG.txt", 1},
      {"\\readreg.txt", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FileNameRoute route = Route(row.name);
    EXPECT_EQ(route.kind, Kind::Memory);
    EXPECT_EQ(route.entry, row.entry);
  }
}

TEST_F(RouteTest, OtherNamesGoOnUnchanged) {
  for (const char* name : {"EngineVars.txt.bak", "EngineVars", "EngineVars.txt\\", "C:\\data\\other.txt", "",
                           "EngineVars.txt/x"}) {
    SCOPED_TRACE(name);
    const FileNameRoute route = Route(name);
    EXPECT_EQ(route.kind, Kind::Real);
    EXPECT_TRUE(route.path.empty());
  }
}

TEST_F(RouteTest, WithoutReadAccessAnEntryNameReachesTheRealFileSystem) {
  EXPECT_EQ(Route("EngineVars.txt", false).kind, Kind::Real);
}

TEST_F(RouteTest, AnEmptyTableAnswersNothing) {
  commands::MemoryFileTable empty;
  OpenedMemoryFiles none(empty);
  EXPECT_EQ(RouteFileName("EngineVars.txt", true, true, folders, none).kind, Kind::Real);
}

TEST_F(RouteTest, AliasesAreExpandedOnTheUpperCasedName) {
  struct Row {
    const char* name;
    bool version6;
    const char* expanded;
  };
  const Row rows[] = {
      {"C:\\Movies\\Game\\local%/data/level1.txt", true, "C:\\Games\\Engine\\DATA\\LEVEL1.TXT"},
      {"x\\MyDoc%\\a.txt", false, "C:\\Users\\Me\\Documents\\A.TXT"},
      {"vtemp%/EngineVars.txt", true, "C:\\Temp\\Vrl_Rt\\ENGINEVARS.TXT"},
      {"mydoc_25\\a.txt", true, "C:\\Users\\Me\\Documents\\A.TXT"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FileNameRoute route = Route(row.name, true, row.version6);
    EXPECT_EQ(route.kind, Kind::Aliased);
    EXPECT_EQ(route.path, row.expanded);
  }
  // The escaped mark is only read on players of version 6 or later.
  EXPECT_EQ(Route("mydoc_25\\a.txt", true, false).kind, Kind::Real);
}

TEST_F(RouteTest, AnAliasWinsOverAnEntryUnlessAliasesAreRefused) {
  EXPECT_EQ(Route("local%/EngineVars.txt").kind, Kind::Aliased);
  const FileNameRoute refused = RouteFileName("local%/EngineVars.txt", true, true, folders, files, false);
  EXPECT_EQ(refused.kind, Kind::Memory);
  EXPECT_EQ(refused.entry, 0u);
  EXPECT_EQ(RouteFileName("local%/other.txt", true, true, folders, files, false).kind, Kind::Real);
}

TEST_F(RouteTest, TheLookupRewindsTheEntry) {
  std::array<std::uint8_t, 4> buffer{};
  ASSERT_EQ(table.Read(0, buffer), 4u);
  ASSERT_EQ(Route("EngineVars.txt").kind, Kind::Memory);
  EXPECT_EQ(table.Position(0), 0);
}

std::string ReadAll(OpenedMemoryFiles& files, std::size_t entry, std::size_t chunk) {
  std::string text;
  std::vector<std::uint8_t> buffer(chunk);
  while (const std::size_t n = files.Read(entry, buffer)) text.append(buffer.begin(), buffer.begin() + n);
  return text;
}

TEST_F(RouteTest, AnOpenedEntryReadsTheTextItHadWhenOpenedUntilItIsOpenedAgain) {
  EXPECT_FALSE(files.IsOpen(0));
  std::array<std::uint8_t, 4> four{};
  EXPECT_EQ(files.Read(0, four), 0u) << "never opened";
  EXPECT_EQ(files.Seek(0, 0, 0), std::nullopt);
  ASSERT_EQ(files.Open("x\\ENGINEVARS.TXT"), 0u);
  EXPECT_TRUE(files.IsOpen(0));
  ASSERT_EQ(files.Read(0, four), 4u);
  table.Add("EngineVars.txt", "Replaced=yes");
  EXPECT_EQ(files.Length(0), 15u);
  EXPECT_EQ(ReadAll(files, 0, 3), "nePresent=1") << "the rest of the text opened, not a mix";
  ASSERT_EQ(files.Open("EngineVars.txt"), 0u);
  EXPECT_EQ(files.Length(0), 12u);
  EXPECT_EQ(ReadAll(files, 0, 5), "Replaced=yes");
  // FILE_END -5 on a 15-byte entry, then a read of 100: the last five.
  table.Add("Fifteen.txt", "0123456789ABCDE");
  const auto fifteen = files.Open("Fifteen.txt");
  ASSERT_TRUE(fifteen);
  EXPECT_EQ(files.Seek(*fifteen, -5, 2), 10);
  std::array<std::uint8_t, 100> hundred{};
  ASSERT_EQ(files.Read(*fifteen, hundred), 5u);
  EXPECT_EQ(std::string(hundred.begin(), hundred.begin() + 5), "ABCDE");
  EXPECT_EQ(files.Read(*fifteen, hundred), 0u);
  // A refused seek keeps the position.
  EXPECT_EQ(files.Seek(*fifteen, 2, 0), 2);
  EXPECT_EQ(files.Seek(*fifteen, -3, 1), std::nullopt);
  EXPECT_EQ(files.Position(*fifteen), 2);
}

// One handle per entry: a reader on another thread against the commands
// that replace the entry.
TEST_F(RouteTest, AReaderOnAnotherThreadSeesOneWholeTextWhileItIsReplaced) {
  const std::string first = "v=" + std::string(300, 'A');
  const std::string second = "v=" + std::string(500, 'B');
  table.Add("ReadReg.txt", first);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, reads{0};
  std::thread reader([&] {
    while (!stop) {
      const auto entry = files.Open("data/readreg.txt");
      if (!entry) continue;
      // Small pieces, so replacements land between the reads of one opening.
      const std::string text = ReadAll(files, *entry, 7);
      if (text != first && text != second) ++torn;
      ++reads;
    }
  });
  for (int i = 0; i < 3000 || reads < 100; ++i) table.Add("READREG.TXT", i % 2 ? first : second);
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST(SeekTarget, MovesFromTheStartTheCurrentPositionOrTheEnd) {
  struct Row {
    std::int64_t position, length, distance;
    std::uint32_t method;
    std::optional<std::int64_t> target;
  };
  const Row rows[] = {
      {3, 15, -5, 2, 10},           // FILE_END -5 on 15 bytes
      {3, 15, 7, 0, 7},             // FILE_BEGIN
      {3, 15, 4, 1, 7},             // FILE_CURRENT
      {3, 15, 100, 0, 100},         // past the end is allowed; reads then give 0 bytes
      {3, 15, 9, 7, 3},             // another method keeps the position
      {3, 15, -1, 0, std::nullopt},  // before the start: refused
      {3, 15, -4, 1, std::nullopt},
      {3, 15, -16, 2, std::nullopt},
      {3, 15, -3, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.distance << " method " << row.method);
    EXPECT_EQ(SeekTarget(row.position, row.length, row.distance, row.method), row.target);
  }
}

TEST(MadeUpHostName, IsTheCurrentFolderAndTheFixedName) {
  EXPECT_EQ(MadeUpHostName("C:\\Games"), "C:\\Games\\\xF2\xF0\x31\xE0\xEB\xE0\xEB\xE0.exe");
  EXPECT_EQ(MadeUpHostName("C:\\Games").size(), 8u + 1 + 8 + 4);
}

TEST(CopyCutToBuffer, CutsSoTheTextAndItsZeroFit) {
  struct Row {
    std::size_t size;
    std::size_t copied;
    const char* text;
  };
  const Row rows[] = {{10, 5, "hello"}, {6, 5, "hello"}, {5, 4, "hell"}, {1, 0, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    std::array<char, 12> buffer;
    buffer.fill('#');
    EXPECT_EQ(CopyCutToBuffer("hello", std::span<char>(buffer.data(), row.size)), row.copied);
    EXPECT_STREQ(buffer.data(), row.text);
    EXPECT_EQ(buffer[row.size], '#') << "nothing written past the buffer";
  }
  std::array<char, 2> untouched{'#', '#'};
  EXPECT_EQ(CopyCutToBuffer("hello", std::span<char>(untouched.data(), 0)), 0u);
  EXPECT_EQ(untouched[0], '#');
}

}  // namespace
}  // namespace vorlane::player
