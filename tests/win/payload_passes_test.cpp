// The item passes under Wine over payload files built in memory: the
// settings pass, tag scan, installer pass, full pass into a working folder,
// satellite folders and the removal at exit.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "extensions/satellites.h"
#include "payload_fixture.h"
#include "payload/item_passes.h"
#include "payload/item_removal.h"

namespace vorlane::items_test {
namespace {

using payload::ItemPasses;
using testing::ItemSpec;

TEST(ItemsSettingsPass, FillsBothStreams) {
  Scratch scratch;
  const auto record = SampleRecord();
  const std::string file = WritePayload(scratch, {SettingsItem(record),
                                                  {"Intro.swf", Bytes("FWS-movie-bytes"), items::kTagMovie},
                                                  {"data.txt", Bytes("data"), ""}});
  ItemPasses passes;
  passes.SetSourceFile(file);
  ASSERT_TRUE(passes.SettingsPass());
  const auto& settingsBytes = passes.SettingsStream().Bytes();
  ASSERT_GE(settingsBytes.size(), items::kSettingsSize);
  EXPECT_TRUE(std::equal(record.Bytes().begin(), record.Bytes().end(), settingsBytes.begin()));
  std::vector<std::uint8_t> expectedMovie(8, 0);
  const auto movie = Bytes("FWS-movie-bytes");
  expectedMovie.insert(expectedMovie.end(), movie.begin(), movie.end());
  EXPECT_EQ(passes.MovieStream().CopyAll(), expectedMovie);
  EXPECT_EQ(passes.MovieFileName(), "Intro.swf");
  // Nothing reached the disk.
  EXPECT_EQ(Listing(scratch.Path()), (std::vector<std::string>{"show.exe"}));
}

TEST(ItemsSettingsPass, ShortSettingsArePaddedWithZeros) {
  Scratch scratch;
  const std::string file = WritePayload(scratch, {{"s.ini", Bytes("ABCDE"), items::kTagSettings}});
  ItemPasses passes;
  passes.SetSourceFile(file);
  ASSERT_TRUE(passes.SettingsPass());
  const auto& bytes = passes.SettingsStream().Bytes();
  ASSERT_GE(bytes.size(), items::kSettingsSize);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "ABCDE");
  EXPECT_TRUE(std::all_of(bytes.begin() + 5, bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(ItemsSettingsPass, MissingPayloadFailsButStillPadsAndRunsOnce) {
  Scratch scratch;
  const std::string file = scratch / "plain.exe";
  WriteAll(file, std::string("MZ no payload here"));
  ItemPasses passes;
  passes.SetSourceFile(file);
  EXPECT_FALSE(passes.SettingsPass());
  EXPECT_GE(passes.SettingsStream().Size(), items::kSettingsSize);
  EXPECT_EQ(passes.MovieStream().Size(), 8u);
  // A later call reads nothing again (the file now has a payload).
  WritePayload(scratch, {SettingsItem(SampleRecord())}, "plain.exe");
  EXPECT_FALSE(passes.SettingsPass());
  EXPECT_TRUE(passes.SettingsPassRan());
}

TEST(ItemsSettingsPass, StartedOnItsOwnThreadGivesWhatTheSettingsPassReads) {
  Scratch scratch;
  const auto record = SampleRecord();
  const std::string file = WritePayload(scratch, {SettingsItem(record),
                                                  {"Intro.swf", Bytes("FWS-movie-bytes"), items::kTagMovie},
                                                  {"data.txt", Bytes("data"), "d"}});
  ItemPasses started;
  started.SetSourceFile(file);
  started.StartSettingsPass();
  EXPECT_FALSE(started.SettingsPassRan());
  ASSERT_TRUE(started.SettingsPass());
  EXPECT_TRUE(started.SettingsPassRan());
  ItemPasses plain;
  plain.SetSourceFile(file);
  ASSERT_TRUE(plain.SettingsPass());
  EXPECT_EQ(started.SettingsStream().Bytes(), plain.SettingsStream().Bytes());
  EXPECT_EQ(started.MovieStream().CopyAll(), plain.MovieStream().CopyAll());
  EXPECT_EQ(started.MovieFileName(), "Intro.swf");
  // The tag scan answers from the pass, as after an ordinary one.
  ASSERT_TRUE(::DeleteFileA(file.c_str()));
  EXPECT_TRUE(started.TagScanPass());

  // A failure is reported by the pass that waits for it; a pass started and
  // never waited for is waited for when the object goes.
  ItemPasses failed;
  failed.SetSourceFile(scratch / "missing.exe");
  failed.StartSettingsPass();
  EXPECT_FALSE(failed.SettingsPass());
  EXPECT_GE(failed.SettingsStream().Size(), items::kSettingsSize);
  auto abandoned = std::make_unique<ItemPasses>();
  abandoned->SetSourceFile(scratch / "missing.exe");
  abandoned->StartSettingsPass();
  abandoned.reset();
}

TEST(ItemsTagScan, FindsTaggedItems) {
  Scratch scratch;
  ItemPasses untagged;
  untagged.SetSourceFile(WritePayload(scratch, {{"a.txt", Bytes("a"), ""}, {"b.txt", Bytes("b"), ""}}, "u.exe"));
  EXPECT_FALSE(untagged.TagScanPass());
  ItemPasses tagged;
  tagged.SetSourceFile(WritePayload(scratch, {{"a.txt", Bytes("a"), ""}, {"b.txt", Bytes("b"), "data"}}, "t.exe"));
  EXPECT_TRUE(tagged.TagScanPass());
  EXPECT_EQ(Listing(scratch.Path()), (std::vector<std::string>{"t.exe", "u.exe"}));
}

TEST(ItemsTagScan, AfterTheSettingsPassAnswersWithoutReadingAgain) {
  Scratch scratch;
  for (const bool tagged : {false, true}) {
    ItemPasses passes;
    // (The settings item's own tag counts too, so these payloads have none.)
    passes.SetSourceFile(WritePayload(scratch, {{"a.txt", Bytes("a"), ""}, {"b.txt", Bytes("b"), tagged ? "d" : ""}}));
    ASSERT_TRUE(passes.SettingsPass());
    // The file is gone: the answer is what the settings pass saw.
    ASSERT_TRUE(::DeleteFileA(passes.SourceFile().c_str()));
    EXPECT_EQ(passes.TagScanPass(), tagged);
  }
  // A settings pass that failed leaves the tag scan to read for itself (and fail).
  ItemPasses failed;
  failed.SetSourceFile(scratch / "missing.exe");
  EXPECT_FALSE(failed.SettingsPass());
  EXPECT_THROW((void)failed.TagScanPass(), PayloadError);
}

TEST(ItemsInstallerPass, ExtractsTheInstallerIntoTheTemporaryFolder) {
  Scratch scratch;
  const std::string name = "items_installer_" + std::to_string(::GetCurrentProcessId()) + ".exe";
  ItemPasses passes;
  passes.SetSourceFile(WritePayload(
      scratch, {{"other.txt", Bytes("x"), ""}, {name, Bytes("installer"), items::kTagPlayerInstaller}}));
  passes.InstallerPass();
  char temp[MAX_PATH + 1] = {};
  ::GetTempPathA(MAX_PATH, temp);
  EXPECT_EQ(passes.InstallerPath(), std::string(temp) + name);
  EXPECT_EQ(ReadAll(passes.InstallerPath()), "installer");
  ::DeleteFileA(passes.InstallerPath().c_str());
  // The pass is off again: a full pass treats the installer as a tagged item.
  const std::string work = scratch / "work";
  ::CreateDirectoryA(work.c_str(), nullptr);
  passes.FullPass(work, false);
  EXPECT_TRUE(FileExists(work + "\\Flash ActiveX Installer\\" + items::LowerAscii(name)));
}

TEST(ItemsInstallerPass, IsSwitchedOffAgainWhenItFails) {
  Scratch scratch;
  const std::string file = scratch / "plain.exe";
  WriteAll(file, std::string("MZ"));
  ItemPasses passes;
  passes.SetSourceFile(file);
  EXPECT_THROW(passes.InstallerPass(), PayloadError);
  WritePayload(scratch, {{"s.ini", Bytes("S"), items::kTagSettings}}, "plain.exe");
  ASSERT_TRUE(passes.SettingsPass());
  EXPECT_EQ(passes.SettingsStream().Bytes()[0], 'S');
}

class ItemsFullPass : public ::testing::Test {
 protected:
  Scratch scratch;
  std::string work = scratch / "Vrl_Rt";
  ItemPasses passes;
  void SetUp() override { ASSERT_TRUE(::CreateDirectoryA(work.c_str(), nullptr)); }
  void Run(const std::vector<ItemSpec>& items, bool keyLockWanted = false) {
    passes.SetSourceFile(WritePayload(scratch, items));
    passes.FullPass(work, keyLockWanted);
  }
  void RemoveAll() {
    payload::RemovalHooks hooks;
    hooks.sleep = [](unsigned) {};
    payload::RemoveExtractedItems(passes.Lists(), work + "\\", hooks);
    payload::RemoveWorkingFolder(work, scratch.Path());
  }
};

TEST_F(ItemsFullPass, TagFoldersAreCreatedOnceAndRemovedAtExit) {
  Run({SettingsItem(SampleRecord()),
       {"movie.swf", Bytes("FWS"), items::kTagMovie},
       {"One.TXT", Bytes("one"), "x\\y"},
       {"two.txt", Bytes("two"), "x\\y"},
       {"Loop.WAV", Bytes("RIFF"), items::kTagAudio},
       {"hand.cur", Bytes("cur"), items::kTagCursor}});
  EXPECT_EQ(ReadAll(work + "\\x\\y\\one.txt"), "one");
  EXPECT_EQ(ReadAll(work + "\\x\\y\\two.txt"), "two");
  EXPECT_EQ(passes.Lists().folderTags, (std::vector<std::string>{"x\\y"}));
  EXPECT_EQ(passes.AudioFilePath(), work + "\\loop.wav");
  EXPECT_EQ(passes.CursorFilePath(), work + "\\hand.cur");
  EXPECT_EQ(Listing(work), (std::vector<std::string>{"hand.cur", "loop.wav", "x"}));
  RemoveAll();
  EXPECT_FALSE(Exists(work));
}

TEST_F(ItemsFullPass, AnEmptyTagFileKeepsTheFolderAtExit) {
  Run({{"keep.dat", Bytes("k"), ""}, {"a.txt", Bytes("a"), "sub"}});
  RemoveAll();
  EXPECT_TRUE(FolderExists(work));
  EXPECT_EQ(Listing(work), (std::vector<std::string>{"keep.dat"}));
}

TEST_F(ItemsFullPass, ToolDescriptionWithEmptyTagBecomesToolQuorvsIni) {
  Run({{"Tool.Quorvs.INI", Bytes("[Nothing]\r\n"), ""}});
  EXPECT_EQ(ReadAll(work + "\\tool\\quorvs.ini"), "[Nothing]\r\n");
  RemoveAll();
  EXPECT_FALSE(Exists(work));
}

TEST_F(ItemsFullPass, KeyLockLibraryOnlyWhenWanted) {
  Run({{"Lock.dll", Bytes("MZlock"), items::kTagKeyLock}}, false);
  EXPECT_EQ(passes.KeyLockLibraryPath(), work + "\\lock.dll");
  EXPECT_FALSE(Exists(work + "\\lock.dll"));
  passes.FullPass(work, true);
  EXPECT_EQ(ReadAll(work + "\\lock.dll"), "MZlock");
  RemoveAll();
  EXPECT_FALSE(Exists(work));
}

TEST_F(ItemsFullPass, EscapingItemsAreSkippedAndTheRestIsExtracted) {
  const std::string outside = scratch / "escaped.dll";
  Run({{"..\\escaped.dll", Bytes("evil"), ""},
       {"escaped.dll", Bytes("evil"), "..\\"},
       {"escaped.dll", Bytes("evil"), scratch.Path()},
       {outside, Bytes("evil"), "x"},
       {"fine.txt", Bytes("fine"), "ok"}});
  EXPECT_FALSE(Exists(outside));
  EXPECT_EQ(ReadAll(work + "\\ok\\fine.txt"), "fine");
  EXPECT_EQ(passes.RejectedItems().size(), 4u);
  EXPECT_EQ(Listing(scratch.Path()), (std::vector<std::string>{"Vrl_Rt", "show.exe"}));
}

TEST_F(ItemsFullPass, DamagedItemStopsThePassWithTheReadersMessageAndNoPartialFile) {
  testing::PayloadBuilder builder;
  builder.Session(items::kPayloadSession, {{"first.txt", Bytes("first"), "a"},
                                           {"big.bin", testing::NoiseBytes(20000), "a"},
                                           {"after.txt", Bytes("after"), "a"}});
  std::vector<std::uint8_t> bytes = builder.Bytes();
  const auto& big = builder.Sessions()[0].items[1];
  // Cut the stored data short: the item claims more than the zlib stream gives.
  for (std::size_t i = big.data + big.storedSize / 2; i < big.data + big.storedSize; ++i) bytes[i] = 0;
  const std::string file = scratch / "show.exe";
  WriteAll(file, bytes);
  passes.SetSourceFile(file);
  EXPECT_ANY_THROW(passes.FullPass(work, false));
  EXPECT_EQ(ReadAll(work + "\\a\\first.txt"), "first");
  EXPECT_FALSE(Exists(work + "\\a\\big.bin"));
  EXPECT_FALSE(Exists(work + "\\a\\after.txt"));
  // What was extracted before the error is still removed at exit.
  RemoveAll();
  EXPECT_FALSE(Exists(work));
}

// The system's files, except that writing stops after a budget of bytes
// with the error a full disk gives.
class FullDiskFileSystem : public ContainerFileSystem {
 public:
  explicit FullDiskFileSystem(std::size_t budget) : budget_(budget) {}
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override {
    return NativeFileSystem().OpenForReading(path);
  }
  std::unique_ptr<OutputFile> CreateOutput(const std::string& path) override {
    return std::make_unique<Output>(NativeFileSystem().CreateOutput(path), budget_);
  }
  std::string CurrentExecutablePath() override { return NativeFileSystem().CurrentExecutablePath(); }

 private:
  class Output : public OutputFile {
   public:
    Output(std::unique_ptr<OutputFile> inner, std::size_t& budget) : inner_(std::move(inner)), budget_(budget) {}
    void Write(const void* data, std::size_t size) override {
      if (size > budget_) throw PayloadError("Stream write error: There is not enough space on the disk.");
      budget_ -= size;
      inner_->Write(data, size);
    }
    void SetLastWriteTime(std::uint64_t fileTime) override { inner_->SetLastWriteTime(fileTime); }
    void Close() override { inner_->Close(); }
    void CloseAndDelete() noexcept override { inner_->CloseAndDelete(); }

   private:
    std::unique_ptr<OutputFile> inner_;
    std::size_t& budget_;
  };
  std::size_t budget_;
};

TEST(ItemsFullPassDiskFull, StopsWithTheMessageAndLeavesNoPartialFile) {
  Scratch scratch;
  const std::string work = scratch / "Vrl_Rt";
  ::CreateDirectoryA(work.c_str(), nullptr);
  FullDiskFileSystem disk(10000);
  ItemPasses passes(disk);
  passes.SetSourceFile(WritePayload(scratch, {{"small.txt", Bytes("small"), "d"},
                                              {"large.bin", testing::NoiseBytes(50000), "d"},
                                              {"never.txt", Bytes("never"), "d"}}));
  try {
    passes.FullPass(work, false);
    FAIL() << "no error";
  } catch (const PayloadError& error) {
    EXPECT_EQ(std::string(error.what()), "Stream write error: There is not enough space on the disk.");
  }
  EXPECT_EQ(Listing(work + "\\d"), (std::vector<std::string>{"small.txt"}));
  payload::RemovalHooks hooks;
  payload::RemoveExtractedItems(passes.Lists(), work, hooks);
  payload::RemoveWorkingFolder(work, scratch.Path());
  EXPECT_FALSE(Exists(work));
}

TEST_F(ItemsFullPass, SatelliteExampleCompletesTheToolFolder) {
  Run({{"timer.quorvs.ini", Bytes("[Timer]\r\nskin=skin.bmp\r\n"), ""},
       {"VTimer.EXE", Bytes("MZtimer"), ""},
       {"skin.bmp", Bytes("BMskin"), "QUORV.SATELLITE:VTIMER.EXE"},
       {"other.bmp", Bytes("BMother"), "quorv.satellite:vtimer.exe"},
       {"empty.quorvs.ini", Bytes("[]\r\n"), ""}});
  extensions::PrepareSatelliteTools(passes.Lists(), work + "\\");
  EXPECT_EQ(Listing(work + "\\timer"), (std::vector<std::string>{"VTimer.EXE", "quorvs.ini", "skin.bmp"}));
  EXPECT_EQ(ReadAll(work + "\\timer\\VTimer.EXE"), "MZtimer");
  EXPECT_EQ(ReadAll(work + "\\timer\\skin.bmp"), "BMskin");
  EXPECT_EQ(Listing(work + "\\empty"), (std::vector<std::string>{"quorvs.ini"}));
  // A lower-case tag is no satellite tag; as a folder tag its colon is refused.
  EXPECT_EQ(passes.Lists().satellites.size(), 1u);
  EXPECT_EQ(passes.RejectedItems().size(), 1u);
  RemoveAll();
  // The tool folders, copies and satellites are gone; the empty-tag
  // executable keeps the working folder.
  EXPECT_EQ(Listing(work), (std::vector<std::string>{"vtimer.exe"}));
}

// The system's list of renames and deletions at the next restart, its
// strings separated by zero bytes.
std::string PendingRestartDeletions() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return {};
  std::string value(1 << 16, '\0');
  DWORD size = static_cast<DWORD>(value.size());
  const LONG status = ::RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(value.data()), &size);
  ::RegCloseKey(key);
  value.resize(status == ERROR_SUCCESS ? size : 0);
  return value;
}

TEST(ItemsRemoval, RetriesAFileHeldOpenUntilItIsReleased) {
  Scratch scratch;
  const std::string path = scratch / "held.dat";
  WriteAll(path, std::string("x"));
  HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::vector<unsigned> sleeps;
  payload::RemovalHooks hooks;
  hooks.sleep = [&](unsigned ms) {
    sleeps.push_back(ms);
    if (sleeps.size() == 3) ::CloseHandle(held);
  };
  EXPECT_TRUE(payload::DeleteFileWithRetries(path, hooks));
  EXPECT_EQ(sleeps, (std::vector<unsigned>{111, 111, 111}));
  EXPECT_FALSE(Exists(path));
}

TEST(ItemsRemoval, GivesUpAfterTwentyTwoAttempts) {
  Scratch scratch;
  const std::string path = scratch / "held.dat";
  WriteAll(path, std::string("x"));
  HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  int sleeps = 0;
  payload::RemovalHooks hooks;
  hooks.sleep = [&](unsigned) { ++sleeps; };
  EXPECT_FALSE(payload::DeleteFileWithRetries(path, hooks));
  EXPECT_EQ(sleeps, 21);
  ::CloseHandle(held);
  EXPECT_TRUE(FileExists(path));
  // Then it is marked for deletion at the next restart.
  EXPECT_NE(PendingRestartDeletions().find("\\??\\" + path + '\0'), std::string::npos);
}

}  // namespace
}  // namespace vorlane::items_test
