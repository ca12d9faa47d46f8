/*
 * Checks where the item router sends each packed item, with a fake platform in place of the disk.
 * Each test sets the router's flags to choose a pass, feeds it items one at a time through Feed,
 * and compares the outcome with the paths and lists the router keeps. With no flag set it is the
 * settings pass, which fills the two streams. The router carries its lists, remembered paths and
 * rejected items from one item to the next, so the order of the Feed calls within a test matters.
 */
#include "core/items/item_router.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vorlane::items {
namespace {

// Ends in a backslash, while the fake platform knows the same folder without one. Folder paths
// must reach the platform without the final backslash, or this folder would look absent and be
// created.
constexpr char kWork[] = "C:\\Temp\\Vrl_Rt\\";

// Folders are compared as exact text, case included. Creating one adds it to both members: the set
// makes later checks find it, and the list keeps order and repeats, so a folder created twice
// would show.
class FakePlatform : public ItemPlatform {
 public:
  std::set<std::string> existing{"C:\\Temp\\Vrl_Rt"};
  std::vector<std::string> created;
  bool FolderExists(const std::string& path) override { return existing.count(path) != 0; }
  void CreateFolder(const std::string& path) noexcept override {
    created.push_back(path);
    existing.insert(path);
  }
  std::string TemporaryPath() override { return "C:\\Temp\\"; }
};

// What the reader would do with one item after the handler ran.
struct Outcome {
  bool ignore = false;
  ByteSink* stream = nullptr;
  std::string target;  // Directory + FileName as the reader joins them
  std::string tagAfter;
};

// Plays the reader's part around the handler. The tag, file name and directory are copies the
// router may rewrite, and the target is joined from what it leaves. An empty extractPath makes the
// directory the one from the item's header. A separator is added unless the directory ends in a
// backslash or colon, so "C:\Temp" and "a.txt" give "C:\Temp\a.txt". For an ignored item the
// target means nothing.
Outcome Feed(ItemRouter& router, std::string tag, std::string fileName, const std::string& extractPath,
             std::string headerDirectory = "D:\\author\\") {
  Outcome out;
  std::string directory = extractPath.empty() ? headerDirectory : extractPath;
  router.OnExtractFile(tag, extractPath, out.stream, fileName, directory, out.ignore);
  if (!directory.empty() && directory.back() != '\\' && directory.back() != ':') directory += '\\';
  out.target = directory + fileName;
  out.tagAfter = tag;
  return out;
}

// Every test gets a new fixture, so no list or flag carries over between tests. The platform and
// streams are declared before the router and so outlive it, which matters because the router is
// given pointers to the streams.
class ItemRouterTest : public ::testing::Test {
 protected:
  FakePlatform platform;
  MemoryStream settings;
  MemoryStream movie;
  ItemRouter router{platform};

  void SetUp() override {
    router.settingsStream = &settings;
    router.movieStream = &movie;
  }
  void Full() { router.fullExtraction = true; }
};

TEST_F(ItemRouterTest, SettingsPassRoutesTheTwoStreamsAndSkipsTheRest) {
  EXPECT_EQ(Feed(router, kTagSettings, "x.ini", "").stream, &settings);
  const Outcome movieOut = Feed(router, kTagMovie, "Intro.SWF", "");
  EXPECT_EQ(movieOut.stream, &movie);
  // The movie's name keeps its case here, unlike file names in the full pass, which come out in
  // lower case.
  EXPECT_EQ(router.movieFileName, "Intro.SWF");
  for (const char* tag : {"", "data", kTagAudio, kTagKeyLock, kTagPlayerInstaller, "QUORV.SATELLITE:VT.EXE"}) {
    const Outcome o = Feed(router, tag, "f.bin", "");
    EXPECT_TRUE(o.ignore) << tag;
    EXPECT_EQ(o.stream, nullptr) << tag;
  }
  EXPECT_TRUE(platform.created.empty());
}

// The scan skips even the settings item, which the settings pass would send to a stream; its one
// result is the flag, which an empty tag leaves unset.
TEST_F(ItemRouterTest, TagScanOnlyNotesWhetherAnyItemIsTagged) {
  router.tagScan = true;
  EXPECT_TRUE(Feed(router, "", "a.txt", "").ignore);
  EXPECT_FALSE(router.taggedPayload);
  EXPECT_TRUE(Feed(router, kTagSettings, "s", "").ignore);
  EXPECT_TRUE(router.taggedPayload);
}

// The directory is replaced by the platform's temporary folder, so the header's "D:\author\" plays
// no part. The file name keeps its case, and the joined path is remembered in installerPath.
TEST_F(ItemRouterTest, InstallerPassExtractsOnlyTheInstallerToTemp) {
  router.installerPass = 1;
  const Outcome o = Feed(router, kTagPlayerInstaller, "Setup.exe", "");
  EXPECT_FALSE(o.ignore);
  EXPECT_EQ(o.target, "C:\\Temp\\Setup.exe");
  EXPECT_EQ(router.installerPath, "C:\\Temp\\Setup.exe");
  EXPECT_TRUE(Feed(router, kTagSettings, "s", "").ignore);
  EXPECT_TRUE(Feed(router, "", "a.txt", "").ignore);
}

// A rejected name leaves installerPath empty, so an empty path tells that no installer was
// accepted. The item is noted in rejectedItems, which plain skipping does not show.
TEST_F(ItemRouterTest, InstallerWithAnEscapingNameIsSkipped) {
  router.installerPass = 1;
  EXPECT_TRUE(Feed(router, kTagPlayerInstaller, "..\\Setup.exe", "").ignore);
  EXPECT_TRUE(router.installerPath.empty());
  EXPECT_EQ(router.rejectedItems.size(), 1u);
}

TEST_F(ItemRouterTest, FullPassSkipsSettingsAndMovie) {
  Full();
  EXPECT_TRUE(Feed(router, kTagSettings, "s", kWork).ignore);
  EXPECT_TRUE(Feed(router, kTagMovie, "m.swf", kWork).ignore);
  EXPECT_TRUE(router.lists.extractedFiles.empty());
}

// Parents come first: "x" is created, then "x\y". The second item finds both folders there, so
// nothing is created again and the tag is not listed twice, but its file is still added to
// extractedFiles. File names become lower case.
TEST_F(ItemRouterTest, TagFolderIsCreatedWithParentsOnceAndListedOnce) {
  Full();
  const Outcome a = Feed(router, "x\\y", "One.TXT", kWork);
  const Outcome b = Feed(router, "x\\y", "two.txt", kWork);
  EXPECT_FALSE(a.ignore);
  EXPECT_EQ(a.target, "C:\\Temp\\Vrl_Rt\\x\\y\\one.txt");
  EXPECT_EQ(b.target, "C:\\Temp\\Vrl_Rt\\x\\y\\two.txt");
  EXPECT_EQ(platform.created, (std::vector<std::string>{"C:\\Temp\\Vrl_Rt\\x", "C:\\Temp\\Vrl_Rt\\x\\y"}));
  EXPECT_EQ(router.lists.folderTags, (std::vector<std::string>{"x\\y"}));
  EXPECT_EQ(router.lists.extractedFiles,
            (std::vector<std::string>{"C:\\Temp\\Vrl_Rt\\x\\y\\one.txt", "C:\\Temp\\Vrl_Rt\\x\\y\\two.txt"}));
}

// With installerPass unset the tag has no special meaning here and simply names a folder, and the
// file name is put in lower case like any other in this pass.
TEST_F(ItemRouterTest, InstallerReachingTheFullPassIsAnOrdinaryTaggedItem) {
  Full();
  const Outcome o = Feed(router, kTagPlayerInstaller, "Setup.exe", kWork);
  EXPECT_EQ(o.target, "C:\\Temp\\Vrl_Rt\\Flash ActiveX Installer\\setup.exe");
  EXPECT_EQ(router.lists.folderTags, (std::vector<std::string>{kTagPlayerInstaller}));
}

// An untagged file is written but entered in no list, so the lists alone do not tell everything
// that was placed in the folder.
TEST_F(ItemRouterTest, EmptyTagGoesToTheRootUnlisted) {
  Full();
  const Outcome o = Feed(router, "", "Data.Bin", kWork);
  EXPECT_FALSE(o.ignore);
  EXPECT_EQ(o.target, "C:\\Temp\\Vrl_Rt\\data.bin");
  EXPECT_TRUE(router.lists.extractedFiles.empty());
  EXPECT_TRUE(router.lists.satellites.empty());
  EXPECT_TRUE(router.lists.toolIni.empty());
}

// Both tags are replaced by the root tag, so no folder is named after them. Unlike untagged files
// in the same place, these are entered in extractedFiles, and each path is also kept in a field of
// its own.
TEST_F(ItemRouterTest, AudioAndCursorLandInTheRootAndAreRemembered) {
  Full();
  const Outcome audio = Feed(router, kTagAudio, "Loop.MP3", kWork);
  const Outcome cursor = Feed(router, kTagCursor, "Hand.cur", kWork);
  EXPECT_EQ(audio.target, "C:\\Temp\\Vrl_Rt\\loop.mp3");
  EXPECT_EQ(audio.tagAfter, kTagRoot);
  EXPECT_EQ(router.audioFilePath, "C:\\Temp\\Vrl_Rt\\loop.mp3");
  EXPECT_EQ(router.cursorFilePath, "C:\\Temp\\Vrl_Rt\\hand.cur");
  EXPECT_EQ(router.lists.extractedFiles,
            (std::vector<std::string>{"C:\\Temp\\Vrl_Rt\\loop.mp3", "C:\\Temp\\Vrl_Rt\\hand.cur"}));
  EXPECT_TRUE(router.lists.folderTags.empty());
}

// The path is worked out before the wanted flag decides, so a skipped library still leaves
// keyLockLibraryPath filled. A path there does not prove that this pass wrote the file.
TEST_F(ItemRouterTest, KeyLockLibraryPathIsKeptEvenWhenNotWanted) {
  Full();
  router.keyLockWanted = false;
  const Outcome skipped = Feed(router, kTagKeyLock, "Lock.DLL", kWork);
  EXPECT_TRUE(skipped.ignore);
  EXPECT_EQ(router.keyLockLibraryPath, "C:\\Temp\\Vrl_Rt\\lock.dll");
  router.keyLockWanted = true;
  const Outcome taken = Feed(router, kTagKeyLock, "Lock.DLL", kWork);
  EXPECT_FALSE(taken.ignore);
  EXPECT_EQ(taken.target, "C:\\Temp\\Vrl_Rt\\lock.dll");
}

// The name is split at its suffix, matched without regard to case: "Tool.Quorvs.INI" becomes
// folder "tool" and file "quorvs.ini". Each description adds two entries to toolIni, the folder
// with its final backslash and then the full file path, so the list must be read in pairs.
TEST_F(ItemRouterTest, ToolDescriptionGetsAFolderOfItsOwn) {
  Full();
  const Outcome o = Feed(router, "", "Tool.Quorvs.INI", kWork);
  EXPECT_FALSE(o.ignore);
  EXPECT_EQ(o.target, "C:\\Temp\\Vrl_Rt\\tool\\quorvs.ini");
  EXPECT_EQ(platform.created, (std::vector<std::string>{"C:\\Temp\\Vrl_Rt\\tool"}));
  EXPECT_EQ(router.lists.toolIni,
            (std::vector<std::string>{"C:\\Temp\\Vrl_Rt\\tool\\", "C:\\Temp\\Vrl_Rt\\tool\\quorvs.ini"}));
  EXPECT_TRUE(router.lists.satellites.empty());
}

// A name that is only the suffix would leave an empty folder name, so it is not split.
TEST_F(ItemRouterTest, ToolDescriptionNeedsANameBeforeTheSuffix) {
  Full();
  // Exactly ".quorvs.ini" (11 characters) is an ordinary root file.
  const Outcome o = Feed(router, "", ".quorvs.ini", kWork);
  EXPECT_EQ(o.target, "C:\\Temp\\Vrl_Rt\\.quorvs.ini");
  EXPECT_TRUE(router.lists.toolIni.empty());
}

// Satellite files go to the root under a lower-case name, and their tag is stored unchanged beside
// the path, since the folder no longer shows it.
TEST_F(ItemRouterTest, SatelliteFilesAreListedWithTheirTag) {
  Full();
  const Outcome o = Feed(router, "QUORV.SATELLITE:VTIMER.EXE", "Skin.BMP", kWork);
  EXPECT_EQ(o.target, "C:\\Temp\\Vrl_Rt\\skin.bmp");
  EXPECT_EQ(router.lists.satellites,
            (std::vector<SatelliteFile>{{"C:\\Temp\\Vrl_Rt\\skin.bmp", "QUORV.SATELLITE:VTIMER.EXE"}}));
  // A description with a satellite tag still becomes a tool folder.
  Feed(router, "QUORV.X", "timer.quorvs.ini", kWork);
  // The description check wins over the satellite tag: the satellite count stays at 1, and toolIni
  // holds the two entries of one description.
  EXPECT_EQ(router.lists.satellites.size(), 1u);
  EXPECT_EQ(router.lists.toolIni.size(), 2u);
}

// A tag that differs from a known one only in case is an ordinary folder name. This is stricter
// than the description suffix, which matches in any case.
TEST_F(ItemRouterTest, TagsAreCaseSensitive) {
  Full();
  const Outcome o = Feed(router, "the audio file", "a.wav", kWork);
  EXPECT_EQ(o.target, "C:\\Temp\\Vrl_Rt\\the audio file\\a.wav");
  EXPECT_TRUE(router.audioFilePath.empty());
  const Outcome s = Feed(router, "quorv.x", "b.bin", kWork);
  EXPECT_EQ(s.target, "C:\\Temp\\Vrl_Rt\\quorv.x\\b.bin");
  EXPECT_TRUE(router.lists.satellites.empty());
}

// Covers each route by which a path could be formed: parent steps with either slash, drive letters
// and leading backslashes, in the tag or in the file name, for plain, audio, key lock, satellite
// and description items.
TEST_F(ItemRouterTest, ItemsThatWouldLeaveTheWorkingFolderAreSkipped) {
  Full();
  struct Case {
    const char* tag;
    const char* file;
  };
  for (const Case& c : std::vector<Case>{{"", "..\\evil.dll"},
                                         {"..\\..", "evil.dll"},
                                         {"C:\\Windows", "evil.dll"},
                                         {"\\abs", "a.txt"},
                                         {"x", "C:\\evil.dll"},
                                         {kTagAudio, "..\\a.wav"},
                                         {kTagKeyLock, "\\lock.dll"},
                                         {"QUORV.SATELLITE:V.EXE", "../s.bmp"},
                                         {"", "..\\up.quorvs.ini"}}) {
    EXPECT_TRUE(Feed(router, c.tag, c.file, kWork).ignore) << c.tag << " | " << c.file;
  }
  EXPECT_EQ(router.rejectedItems.size(), 9u);
  EXPECT_TRUE(router.lists.extractedFiles.empty());
  EXPECT_TRUE(router.lists.folderTags.empty());
  EXPECT_TRUE(router.lists.toolIni.empty());
  EXPECT_TRUE(router.lists.satellites.empty());
  EXPECT_TRUE(router.keyLockLibraryPath.empty());
  EXPECT_TRUE(router.audioFilePath.empty());
  // The item with tag "x" and a bad file name shows why this matters: the file name has to be
  // checked before the tag's folder is created, or "x" would be left behind.
  EXPECT_TRUE(platform.created.empty());
  // Start-up goes on with the next item.
  EXPECT_FALSE(Feed(router, "", "fine.txt", kWork).ignore);
}

// Follows one router through three passes. In the settings pass Feed has no extract path, so its
// last argument arrives as the directory, and the router keeps that text as the player order
// instead of using it as a folder.
TEST_F(ItemRouterTest, BuiltInPlayerIsNotedByTheSettingsPassAndExtractedOnlyByItsOwnPass) {
  // The settings pass notes it and its order (the folder text), writing nothing.
  const Outcome noted = Feed(router, kTagBuiltInPlayer, "Flash.ocx", "", "system, then built-in");
  EXPECT_TRUE(noted.ignore);
  EXPECT_TRUE(router.builtInPlayerPacked);
  EXPECT_EQ(router.builtInPlayerOrder, "system, then built-in");
  // The full pass passes it over: no folder named after its tag.
  Full();
  EXPECT_TRUE(Feed(router, kTagBuiltInPlayer, "Flash.ocx", kWork).ignore);
  EXPECT_TRUE(platform.created.empty());
  // The full pass is switched off before the player pass is switched on, so that only one of the
  // two flags is set at a time.
  router.fullExtraction = false;
  // Its own pass takes it alone, into the working folder's root, and only under its own name.
  router.playerPass = true;
  EXPECT_TRUE(Feed(router, kTagAudio, "music.mid", kWork).ignore);
  EXPECT_TRUE(Feed(router, kTagBuiltInPlayer, "..\\evil.ocx", kWork).ignore);
  // The refused name must not leave a path behind, since the next step expects the field to be
  // filled by the accepted item alone.
  EXPECT_TRUE(router.builtInPlayerPath.empty());
  const Outcome placed = Feed(router, kTagBuiltInPlayer, "Flash.ocx", kWork);
  EXPECT_FALSE(placed.ignore);
  // The name keeps its case, unlike names in the full pass, and the file is not entered in
  // extractedFiles; builtInPlayerPath is where its place is kept.
  EXPECT_EQ(placed.target, std::string(kWork) + "Flash.ocx");
  EXPECT_EQ(router.builtInPlayerPath, std::string(kWork) + "Flash.ocx");
  EXPECT_TRUE(router.lists.extractedFiles.empty());
}

}  // namespace
}  // namespace vorlane::items
