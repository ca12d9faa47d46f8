#include "core/player/missing_player_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vorlane::player {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() / ("vorlane page test " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                          "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FormatWithNumber, ReplacesOnlyIntegerPlaceholders) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"This movie needs player version %d. Install it?", "This movie needs player version 7. Install it?"},
      {"%d and %d", "7 and 7"},
      {"100%% sure, %d", "100% sure, 7"},
      {"%s %n %x %", "%s %n %x %"},
      {"", ""},
      {"no placeholder", "no placeholder"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatWithNumber(c.text, 7), c.expected) << c.text;
  EXPECT_EQ(FormatWithNumber("Success%d.swf", 12), "Success12.swf");
}

TEST(BuildInstallPage, IsThePiecesInOrder) {
  const std::string page = BuildInstallPage("Success1.swf", "http://cabs.example/player.cab");
  EXPECT_EQ(page,
            "<HTML>\r\n"
            "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\""
            "codebase=\"http://cabs.example/player.cab#version=77,0,99,0\""
            "WIDTH=\"550\" HEIGHT=\"400\" id=\"success loading flash\"><PARAM NAME=movie VALUE=\""
            "Success1.swf"
            "\"> <PARAM NAME=quality VALUE=high>\r\n"
            "<PARAM NAME=bgcolor VALUE=#FFFFFF>\r\n"
            "</OBJECT></HTML>");
}

TEST(PlaceTempFile, ReusesEqualFilesAndSkipsChangedOnes) {
  TempFolder folder;
  const auto movie = Bytes("FWS movie bytes");
  const fs::path first = PlaceTempFile(folder.Path().string(), "Success%d.swf", movie);
  EXPECT_EQ(first, folder.Path() / "Success1.swf");
  EXPECT_EQ(ReadFile(first), "FWS movie bytes");
  const auto stamp = fs::last_write_time(first);

  // A second run reuses the unchanged file without writing it.
  EXPECT_EQ(PlaceTempFile(folder.Path().string(), "Success%d.swf", movie), first);
  EXPECT_EQ(fs::last_write_time(first), stamp);

  // Someone replaced Success1.swf: the next run writes Success2.swf and leaves the other alone.
  WriteFile(first, "something else");
  const fs::path second = PlaceTempFile(folder.Path().string() + "/", "Success%d.swf", movie);
  EXPECT_EQ(second, folder.Path() / "Success2.swf");
  EXPECT_EQ(ReadFile(first), "something else");
  EXPECT_EQ(ReadFile(second), "FWS movie bytes");

  // A longer file that starts with the content is not equal.
  WriteFile(folder.Path() / "Page1.htm", "abcdef");
  EXPECT_EQ(PlaceTempFile(folder.Path().string(), "Page%d.htm", Bytes("abc")), folder.Path() / "Page2.htm");
  // Empty content matches an empty file.
  WriteFile(folder.Path() / "Empty1.txt", "");
  EXPECT_EQ(PlaceTempFile(folder.Path().string(), "Empty%d.txt", {}), folder.Path() / "Empty1.txt");
}

TEST(PlaceTempFile, UnwritableFolderRaises) {
  TempFolder folder;
  EXPECT_THROW((void)PlaceTempFile((folder.Path() / "missing" / "deeper").string(), "Success%d.swf", Bytes("x")),
               std::runtime_error);
}

TEST(FilesEqual, WholeContentsAndMissingFilesAsEmpty) {
  TempFolder folder;
  const fs::path a = folder.Path() / "a";
  const fs::path b = folder.Path() / "b";
  const fs::path empty = folder.Path() / "empty";
  const fs::path missing = folder.Path() / "missing";
  WriteFile(a, std::string(40000, 'x') + "1");
  WriteFile(b, std::string(40000, 'x') + "1");
  WriteFile(empty, "");
  EXPECT_TRUE(FilesEqual(a.string(), b.string()));
  EXPECT_TRUE(FilesEqual(missing.string(), empty.string()));
  EXPECT_TRUE(FilesEqual(missing.string(), missing.string()));
  EXPECT_FALSE(FilesEqual(a.string(), missing.string()));
  WriteFile(b, std::string(40000, 'x') + "2");
  EXPECT_FALSE(FilesEqual(a.string(), b.string()));
  WriteFile(b, std::string(40000, 'x'));
  EXPECT_FALSE(FilesEqual(a.string(), b.string()));
}

TEST(QuoteIfSpaced, OnlyWithASpace) {
  EXPECT_EQ(QuoteIfSpaced("C:\\Temp\\Inst1.htm"), "C:\\Temp\\Inst1.htm");
  EXPECT_EQ(QuoteIfSpaced("C:\\My Temp\\Inst1.htm"), "\"C:\\My Temp\\Inst1.htm\"");
}

}  // namespace
}  // namespace vorlane::player
