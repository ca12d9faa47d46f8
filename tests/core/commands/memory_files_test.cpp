#include "core/commands/memory_files.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace vorlane::commands {
namespace {

std::string ReadAll(MemoryFileTable& table, std::size_t index, std::size_t chunk) {
  std::string out;
  std::vector<std::uint8_t> buffer(chunk);
  while (const std::size_t n = table.Read(index, buffer)) out.append(buffer.begin(), buffer.begin() + n);
  return out;
}

TEST(MemoryFiles, SameNameReplacesAndRewindsIgnoringCase) {
  MemoryFileTable table;
  table.Add("ReadReg.txt", "RegFound=nothing&RegValue=");
  std::array<std::uint8_t, 4> four{};
  ASSERT_EQ(table.Read(0, four), 4u);
  EXPECT_EQ(table.Position(0), 4);
  table.Add("readreg.txt", "RegFound=value&RegValue=42");
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_EQ(table.NameAt(0), "ReadReg.txt");
  EXPECT_EQ(table.Position(0), 0);
  EXPECT_EQ(ReadAll(table, 0, 5), "RegFound=value&RegValue=42");
}

TEST(MemoryFiles, TheTwentyFirstNewNameIsDropped) {
  MemoryFileTable table;
  for (int i = 0; i < 20; ++i) table.Add("file" + std::to_string(i) + ".txt", "x");
  table.Add("extra.txt", "dropped");
  EXPECT_EQ(table.Count(), 20u);
  EXPECT_EQ(table.Lookup("extra.txt"), std::nullopt);
  table.Add("FILE7.TXT", "replaced");
  EXPECT_EQ(table.ContentOf("file7.txt"), "replaced");
  EXPECT_EQ(table.Count(), 20u);
}

TEST(MemoryFiles, LookupUsesTheFileNamePartAndRewinds) {
  MemoryFileTable table;
  AddEngineVarsFile(table);
  table.Add("ReadReg.txt", "a");
  std::array<std::uint8_t, 3> buffer{};
  ASSERT_EQ(table.Read(0, buffer), 3u);
  struct Case {
    std::string_view path;
    std::optional<std::size_t> index;
  };
  const Case cases[] = {{"C:\\MOVIES\\ENGINEVARS.TXT", 0}, {"http://x/y/EngineVars.txt", 0}, {"enginevars.txt", 0},
                        {"C:\\a/READREG.TXT", 1},           {"EngineVars.txt\\", std::nullopt},
                        {"EngineVars", std::nullopt},      {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(table.Lookup(c.path), c.index) << c.path;
  EXPECT_EQ(table.Position(0), 0);
  EXPECT_EQ(ReadAll(table, 0, 100), "EnginePresent=1");
}

TEST(MemoryFiles, SeeksAndReadsStayInsideTheEntry) {
  MemoryFileTable table;
  table.Add("a.txt", "0123456789ABCDE");  // 15 bytes
  EXPECT_EQ(table.Seek(0, -5, MemoryFileTable::SeekOrigin::End), 10);
  EXPECT_EQ(ReadAll(table, 0, 100), "ABCDE");
  EXPECT_EQ(table.Seek(0, 3, MemoryFileTable::SeekOrigin::Begin), 3);
  EXPECT_EQ(table.Seek(0, 2, MemoryFileTable::SeekOrigin::Current), 5);
  EXPECT_EQ(table.Seek(0, 99, MemoryFileTable::SeekOrigin::Other), 5);
  EXPECT_EQ(table.Seek(0, -20, MemoryFileTable::SeekOrigin::Current), -15);
  std::array<std::uint8_t, 8> buffer{};
  EXPECT_EQ(table.Read(0, buffer), 0u);  // a negative position reads nothing
  EXPECT_EQ(table.Seek(0, 40, MemoryFileTable::SeekOrigin::Begin), 40);
  EXPECT_EQ(table.Read(0, buffer), 0u);
  EXPECT_EQ(table.Read(7, buffer), 0u);
  EXPECT_EQ(table.Length(0), 15u);
  EXPECT_EQ(table.Length(3), 0u);
}

TEST(MemoryFiles, HandleValuesMapToEntryIndexes) {
  EXPECT_EQ(MemoryFileHandle(0), -2);
  EXPECT_EQ(static_cast<std::uint32_t>(MemoryFileHandle(0)), 0xFFFFFFFEu);
  EXPECT_EQ(MemoryFileHandle(19), -21);
  EXPECT_EQ(MemoryFileIndex(-2), 0u);
  EXPECT_EQ(MemoryFileIndex(-21), 19u);
  EXPECT_EQ(MemoryFileIndex(-1), std::nullopt);
  EXPECT_EQ(MemoryFileIndex(-22), std::nullopt);
  EXPECT_EQ(MemoryFileIndex(0), std::nullopt);
  EXPECT_EQ(MemoryFileIndex(0x1234), std::nullopt);
}

// Readers on other threads always see one whole content, never a mix.
TEST(MemoryFiles, ConcurrentReplaceAndReadSeeWholeContents) {
  MemoryFileTable table;
  const std::string first(64, 'a');
  const std::string second(64, 'b');
  table.Add("shared.txt", first);
  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      std::array<std::uint8_t, 64> buffer{};
      while (!stop) {
        const auto index = table.Lookup("shared.txt");
        if (!index) continue;
        table.Seek(*index, 0, MemoryFileTable::SeekOrigin::Begin);
        const std::size_t n = table.Read(*index, buffer);
        if (n == 64 && std::string(buffer.begin(), buffer.end()) != first &&
            std::string(buffer.begin(), buffer.end()) != second)
          ++mixed;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    table.Add("SHARED.TXT", (i % 2) ? first : second);
    table.Add("other" + std::to_string(i % 30) + ".txt", "x");
  }
  stop = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(mixed.load(), 0);
  EXPECT_EQ(table.Count(), 20u);
}

}  // namespace
}  // namespace vorlane::commands
