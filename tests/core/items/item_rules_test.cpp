#include "core/items/item_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vorlane::items {
namespace {

TEST(ItemPathSafety, AcceptsNamesAndSubFoldersInside) {
  for (const char* path : {"movie.swf", "x\\y", "data/level1.txt", "a\\b\\c.bin", ".hidden", "a.b.c", "x\\.\\y",
                           "Flash ActiveX Installer", "name with spaces.txt", "trailing\\", "console.txt", "com10",
                           "lpt0", "nul_x"}) {
    EXPECT_TRUE(IsContainedRelativePath(path)) << path;
  }
}

TEST(ItemPathSafety, RejectsPathsThatLeaveTheFolder) {
  for (const char* path : {"", "..", "..\\evil.dll", "x\\..\\..\\evil.dll", "x/../../evil", "\\Windows\\evil.dll",
                           "/etc/passwd", "\\\\server\\share\\f", "C:\\evil.dll", "C:evil.dll", "x\\C:\\y",
                           "file.txt:stream", "...\\x", ".. \\x", "x\\. .", "x\\..", "CON", "nul.txt",
                           "x\\com1", "LPT9.log", "aux \\f", "conout$"}) {
    EXPECT_FALSE(IsContainedRelativePath(path)) << path;
  }
}

TEST(WorkingFolderNames, NumberZeroHasNoDigits) {
  EXPECT_EQ(WorkingFolderName(0), "Vrl_Rt");
  EXPECT_EQ(WorkingFolderName(1), "Vrl_Rt1");
  EXPECT_EQ(WorkingFolderName(12), "Vrl_Rt12");
  EXPECT_EQ(InstanceSuffix(0), "_VRL_RT");
  EXPECT_EQ(InstanceSuffix(1), "_VRL_RT1");
  EXPECT_EQ(InstanceSuffix(30), "_VRL_RT30");
}

TEST(InitialDirectory, FolderModeTable) {
  struct Case {
    std::int32_t mode;
    bool tagged;
    bool keepCurrent;
  };
  for (const Case& c : std::vector<Case>{{0, false, true},
                                         {0, true, false},
                                         {1, false, false},
                                         {1, true, false},
                                         {2, false, true},
                                         {2, true, true},
                                         {3, false, false},
                                         {-1, false, false}}) {
    EXPECT_EQ(InitialDirectoryMode(c.mode, c.tagged), c.keepCurrent) << c.mode << " " << c.tagged;
  }
  EXPECT_TRUE(NeedsTagScan(0));
  EXPECT_FALSE(NeedsTagScan(1));
  EXPECT_FALSE(NeedsTagScan(2));
}

TEST(TagFolders, ChainGoesFromInnermostToOutermost) {
  EXPECT_EQ(TagFolderChain("x\\y\\z"), (std::vector<std::string>{"x\\y\\z", "x\\y", "x"}));
  EXPECT_EQ(TagFolderChain("data"), (std::vector<std::string>{"data"}));
  EXPECT_TRUE(TagFolderChain("").empty());
}

class RecordingFolders : public FolderSystem {
 public:
  std::set<std::string> existing;
  std::vector<std::string> created;
  bool FolderExists(const std::string& path) override { return existing.count(path) != 0; }
  void CreateFolder(const std::string& path) noexcept override {
    created.push_back(path);
    existing.insert(path);
  }
};

TEST(TagFolders, CreatesMissingParentsOutermostFirst) {
  RecordingFolders folders;
  folders.existing = {"C:\\Temp\\Vrl_Rt"};
  CreateFolderWithParents("C:\\Temp\\Vrl_Rt\\x\\y\\", folders);
  EXPECT_EQ(folders.created, (std::vector<std::string>{"C:\\Temp\\Vrl_Rt\\x", "C:\\Temp\\Vrl_Rt\\x\\y"}));
}

TEST(TagFolders, StopsAtAnExistingFolderOrADrive) {
  RecordingFolders folders;
  folders.existing = {"C:\\a"};
  CreateFolderWithParents("C:\\a", folders);
  EXPECT_TRUE(folders.created.empty());
  CreateFolderWithParents("C:\\new\\sub", folders);
  // "C:" is taken as existing and never asked for.
  EXPECT_EQ(folders.created, (std::vector<std::string>{"C:\\new", "C:\\new\\sub"}));
}

TEST(Backslashes, AddedAndRemovedOnce) {
  EXPECT_EQ(WithTrailingBackslash("C:\\T"), "C:\\T\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\T\\"), "C:\\T\\");
  EXPECT_EQ(WithoutTrailingBackslash("C:\\T\\"), "C:\\T");
  EXPECT_EQ(WithoutTrailingBackslash("C:\\T"), "C:\\T");
  EXPECT_EQ(LowerAscii("Tool.Quorvs.INI"), "tool.quorvs.ini");
}

}  // namespace
}  // namespace vorlane::items
