// The working folder under Wine: naming, the in-use test, reclaiming a stale
// folder without following links out of it, the failure message, and the
// wait window around the full pass.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/text.h"
#include "payload_fixture.h"
#include "payload/item_passes.h"
#include "payload/startup_items.h"
#include "payload/working_folder.h"
#include "screens/wait_form.h"

namespace vorlane::items_test {
namespace {

// The hooks with the wait window the start-up gives.
payload::WaitWindowHooks ScreensWaitWindow() {
  payload::WaitWindowHooks hooks;
  hooks.makeWaitWindow = [](const std::string& caption, const std::string& message) -> std::unique_ptr<framework::Form> {
    return std::make_unique<screens::TfrmWait>(caption, message);
  };
  return hooks;
}

using payload::CreateWorkingFolder;

TEST(ItemsWorkingFolder, FirstRunCreatesVrlRt) {
  Scratch scratch;
  const auto folder = CreateWorkingFolder(scratch.Path());
  EXPECT_EQ(folder.path, scratch / "Vrl_Rt");
  EXPECT_EQ(folder.folderNumber, 0);
  EXPECT_EQ(folder.instanceSuffix, "_VRL_RT");
  EXPECT_TRUE(FolderExists(folder.path));
}

TEST(ItemsWorkingFolder, StaleFolderIsDeletedAndRecreated) {
  Scratch scratch;
  const std::string stale = scratch / "Vrl_Rt";
  ::CreateDirectoryA(stale.c_str(), nullptr);
  ::CreateDirectoryA((stale + "\\sub").c_str(), nullptr);
  WriteAll(stale + "\\old.dat", std::string("old"));
  WriteAll(stale + "\\sub\\deep.dat", std::string("deep"));
  WriteAll(stale + "\\.dotfile", std::string("dot"));
  ::SetFileAttributesA((stale + "\\old.dat").c_str(), FILE_ATTRIBUTE_READONLY);
  const auto folder = CreateWorkingFolder(scratch.Path());
  EXPECT_EQ(folder.folderNumber, 0);
  EXPECT_EQ(folder.path, stale);
  EXPECT_TRUE(Listing(stale).empty());
}

TEST(ItemsWorkingFolder, FolderInUseMovesToTheNextNumber) {
  Scratch scratch;
  const std::string first = scratch / "Vrl_Rt";
  ::CreateDirectoryA(first.c_str(), nullptr);
  ::CreateDirectoryA((first + "\\sub").c_str(), nullptr);
  WriteAll(first + "\\sub\\playing.wav", std::string("RIFF"));
  // A running copy holds a file open, even one that lets others read it.
  HANDLE held = ::CreateFileA((first + "\\sub\\playing.wav").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(payload::FolderInUse(first));
  const auto folder = CreateWorkingFolder(scratch.Path());
  EXPECT_EQ(folder.path, scratch / "Vrl_Rt1");
  EXPECT_EQ(folder.folderNumber, 1);
  EXPECT_EQ(folder.instanceSuffix, "_VRL_RT1");
  EXPECT_TRUE(FileExists(first + "\\sub\\playing.wav"));
  const auto third = CreateWorkingFolder(scratch.Path());
  // Vrl_Rt1 is empty and so not in use: it is reclaimed.
  EXPECT_EQ(third.folderNumber, 1);
  ::CloseHandle(held);
  EXPECT_FALSE(payload::FolderInUse(first));
}

// Another running copy (here: another thread) that holds none of its files
// open keeps its folder all the same; once it ends, its folder is reclaimed.
TEST(ItemsWorkingFolder, ARunningCopysFolderIsPassedByEvenWithNoFileOpen) {
  Scratch scratch;
  const std::string first = scratch / "Vrl_Rt";
  ::CreateDirectoryA(first.c_str(), nullptr);
  WriteAll(first + "\\data.txt", std::string("the other copy's"));
  HANDLE claimed = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread otherCopy([&] {
    HANDLE mutex = ::CreateMutexA(nullptr, TRUE, payload::FolderClaimName(first + "\\").c_str());
    ::SetEvent(claimed);
    ::WaitForSingleObject(done, INFINITE);
    ::CloseHandle(mutex);  // ends without releasing it, as a killed copy would
  });
  ::WaitForSingleObject(claimed, INFINITE);
  {
    const auto folder = CreateWorkingFolder(scratch.Path());
    EXPECT_EQ(folder.folderNumber, 1);
    EXPECT_EQ(ReadAll(first + "\\data.txt"), "the other copy's");
  }
  ::SetEvent(done);
  otherCopy.join();
  const auto reclaimed = CreateWorkingFolder(scratch.Path());
  EXPECT_EQ(reclaimed.folderNumber, 0);
  EXPECT_TRUE(Listing(first).empty());
  ::CloseHandle(claimed);
  ::CloseHandle(done);
}

TEST(ItemsWorkingFolder, NamesBeginningWithADotArePassedOver) {
  Scratch scratch;
  const std::string first = scratch / "Vrl_Rt";
  ::CreateDirectoryA(first.c_str(), nullptr);
  WriteAll(first + "\\.lock", std::string("l"));
  HANDLE held = ::CreateFileA((first + "\\.lock").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(payload::FolderInUse(first));
  ::CloseHandle(held);
}

TEST(ItemsWorkingFolder, AFileOfThatNameIsPassedBy) {
  Scratch scratch;
  WriteAll(scratch / "Vrl_Rt", std::string("not a folder"));
  const auto folder = CreateWorkingFolder(scratch.Path());
  EXPECT_EQ(folder.folderNumber, 1);
  EXPECT_EQ(ReadAll(scratch / "Vrl_Rt"), "not a folder");
}

TEST(ItemsWorkingFolder, UncreatableFolderGivesTheMessage) {
  Scratch scratch;
  const std::string missing = scratch / "no\\such\\temp";
  try {
    (void)CreateWorkingFolder(missing);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Can't create dir " + missing + "\\Vrl_Rt");
  }
}

TEST(ItemsWorkingFolder, ReclaimRemovesLinksNotWhatTheyPointTo) {
  Scratch scratch;
  const std::string outside = scratch / "precious";
  ::CreateDirectoryA(outside.c_str(), nullptr);
  WriteAll(outside + "\\keep.txt", std::string("keep"));
  const std::string stale = scratch / "Vrl_Rt";
  ::CreateDirectoryA(stale.c_str(), nullptr);
  WriteAll(stale + "\\old.dat", std::string("old"));
  using CreateLink = BOOLEAN(WINAPI*)(LPCSTR, LPCSTR, DWORD);
  auto createLink = reinterpret_cast<CreateLink>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
  const bool folderLink = createLink && createLink((stale + "\\dirlink").c_str(), outside.c_str(), 1);
  const bool fileLink = createLink && createLink((stale + "\\filelink").c_str(), (outside + "\\keep.txt").c_str(), 0);
  if (!folderLink && !fileLink) GTEST_SKIP() << "this system makes no symbolic links";
  const auto folder = CreateWorkingFolder(scratch.Path());
  EXPECT_EQ(folder.folderNumber, 0);
  EXPECT_TRUE(Listing(stale).empty());
  EXPECT_EQ(ReadAll(outside + "\\keep.txt"), "keep");
}

TEST(ItemsWorkingFolder, SetUpKeepsTheCurrentDirectoryForAnUntaggedOldPayload) {
  Scratch scratch;
  payload::ItemPasses passes;
  passes.SetSourceFile(WritePayload(scratch, {{"a.txt", Bytes("a"), ""}}));
  auto record = SampleRecord();
  record.SetInt32(settings::kFolderMode, 0);
  const auto setup = payload::SetUpWorkingFolder(passes, record);
  EXPECT_TRUE(setup.initialDirectoryMode);
  // Folder mode 0 makes the executable's folder current before the scan.
  std::string exe = framework::ExecutablePath();
  EXPECT_EQ(setup.initialDirectory, exe.substr(0, exe.find_last_of('\\')));
  EXPECT_TRUE(FolderExists(setup.folder.path));
  ::SetCurrentDirectoryA(scratch.Path().c_str());
  ::RemoveDirectoryA(setup.folder.path.c_str());
}

TEST(ItemsWorkingFolder, SetUpSwitchesToTheWorkingFolderForATaggedPayload) {
  Scratch scratch;
  payload::ItemPasses passes;
  passes.SetSourceFile(WritePayload(scratch, {{"a.txt", Bytes("a"), "data"}}));
  for (std::int32_t mode : {0, 1}) {
    auto record = SampleRecord();
    record.SetInt32(settings::kFolderMode, mode);
    const auto setup = payload::SetUpWorkingFolder(passes, record);
    EXPECT_FALSE(setup.initialDirectoryMode) << mode;
    EXPECT_EQ(setup.initialDirectory, setup.folder.path) << mode;
    char current[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryA(MAX_PATH, current);
    EXPECT_STRCASEEQ(current, setup.folder.path.c_str()) << mode;
    ::SetCurrentDirectoryA(scratch.Path().c_str());
    ::RemoveDirectoryA(setup.folder.path.c_str());
  }
}

struct WaitObservation {
  bool shown = false;
  std::string caption;
  std::string label;
  RECT client{};
  RECT labelRect{};
  bool bold = false;
  bool hasSystemMenu = true;
  HWND window = nullptr;
};

WaitObservation Observe(HWND window) {
  WaitObservation seen;
  seen.shown = ::IsWindowVisible(window) != 0;
  seen.window = window;
  seen.caption = framework::WindowText(window);
  ::GetClientRect(window, &seen.client);
  seen.hasSystemMenu = (::GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU) != 0;
  HWND label = ::FindWindowExA(window, nullptr, "STATIC", nullptr);
  if (label) {
    seen.label = framework::WindowText(label);
    ::GetWindowRect(label, &seen.labelRect);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&seen.labelRect), 2);
    LOGFONTA font{};
    HFONT handle = reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0));
    seen.bold = handle && ::GetObjectA(handle, sizeof font, &font) && font.lfWeight >= FW_BOLD;
  }
  return seen;
}

TEST(ItemsWaitWindow, ShownDuringTheFullPassForAtLeastOneSecond) {
  Scratch scratch;
  payload::ItemPasses passes;
  passes.SetSourceFile(WritePayload(scratch, {{"a.txt", Bytes("a"), "data"}}));
  const std::string work = scratch / "Vrl_Rt";
  ::CreateDirectoryA(work.c_str(), nullptr);
  auto record = SampleRecord();
  record.SetInt32(settings::kShowWaitWindow, 1);
  record.SetText(settings::kWaitWindowMessage, "Unpacking, please wait");
  WaitObservation seen;
  std::vector<unsigned> sleeps;
  int pumps = 0;
  payload::WaitWindowHooks hooks = ScreensWaitWindow();
  hooks.shown = [&](HWND window) { seen = Observe(window); };
  hooks.sleep = [&](unsigned ms) { sleeps.push_back(ms); };
  hooks.processMessages = [&] { ++pumps; };
  payload::RunFullPass(passes, record, work, false, hooks);
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.caption, "Sample Show");
  EXPECT_EQ(seen.label, "Unpacking, please wait");
  EXPECT_EQ(seen.client.right - seen.client.left, 277);
  EXPECT_EQ(seen.client.bottom - seen.client.top, 57);
  EXPECT_EQ(seen.labelRect.left, 13);
  EXPECT_EQ(seen.labelRect.top, 12);
  EXPECT_EQ(seen.labelRect.right - seen.labelRect.left, 248);
  EXPECT_EQ(seen.labelRect.bottom - seen.labelRect.top, 35);
  EXPECT_TRUE(seen.bold);
  EXPECT_FALSE(seen.hasSystemMenu);
  // Ten rounds of 100 ms: one second at least, however fast the pass.
  EXPECT_EQ(sleeps, std::vector<unsigned>(10, 100));
  EXPECT_EQ(pumps, 11);
  EXPECT_FALSE(::IsWindow(seen.window));
  EXPECT_TRUE(FileExists(work + "\\data\\a.txt"));
}

TEST(ItemsWaitWindow, NotShownWhenSwitchedOff) {
  Scratch scratch;
  payload::ItemPasses passes;
  passes.SetSourceFile(WritePayload(scratch, {{"a.txt", Bytes("a"), ""}}));
  const std::string work = scratch / "Vrl_Rt";
  ::CreateDirectoryA(work.c_str(), nullptr);
  for (std::int32_t value : {0, 2}) {
    auto record = SampleRecord();
    record.SetInt32(settings::kShowWaitWindow, value);
    bool shown = false;
    int sleeps = 0;
    payload::WaitWindowHooks hooks = ScreensWaitWindow();
    hooks.shown = [&](HWND) { shown = true; };
    hooks.sleep = [&](unsigned) { ++sleeps; };
    payload::RunFullPass(passes, record, work, false, hooks);
    EXPECT_FALSE(shown) << value;
    EXPECT_EQ(sleeps, 0) << value;
  }
}

TEST(ItemsWaitWindow, FreedWhenThePassFails) {
  Scratch scratch;
  const std::string file = scratch / "plain.exe";
  WriteAll(file, std::string("MZ nothing"));
  payload::ItemPasses passes;
  passes.SetSourceFile(file);
  auto record = SampleRecord();
  record.SetInt32(settings::kShowWaitWindow, 1);
  HWND window = nullptr;
  payload::WaitWindowHooks hooks = ScreensWaitWindow();
  hooks.shown = [&](HWND w) { window = w; };
  hooks.sleep = [](unsigned) {};
  hooks.processMessages = [] {};
  try {
    payload::RunFullPass(passes, record, scratch / "Vrl_Rt", false, hooks);
    FAIL() << "no error";
  } catch (const PayloadError& error) {
    EXPECT_EQ(std::string(error.what()), "Session not found on extract from " + file);
  }
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(::IsWindow(window));
}

}  // namespace
}  // namespace vorlane::items_test
