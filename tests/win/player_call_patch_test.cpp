// The player's system calls replaced through import slots. Most tests patch
// this test program's own imports (it makes the calls the player makes) and
// put the system's routines back after each test; the last group patches
// the stand-in control and watches what it sees through its trace.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/alias_folders.h"
#include "control_test_support.h"
#include "core/commands/memory_files.h"
#include "core/commands/text_rules.h"
#include "core/settings/offsets.h"
#include "desktop/sound_control.h"
#include "framework/text.h"
#include "messages/engine_messages.h"
#include "player/call_patch.h"
#include "player/flash_player_control.h"
#include "support/swf_writer.h"
#include "win_shared/handles.h"
#include "window/main_window.h"

namespace vorlane::player {
namespace {

namespace s = vorlane::settings;
namespace vt = vorlane::testing;
using commands::MemoryFileTable;
using commands::ProcessMemoryFiles;

// What compiled code calls: the address its import slot holds.
void* SlotOf(void* importedAddress) { return importedAddress; }
template <typename F>
void* Address(F* routine) {
  return reinterpret_cast<void*>(routine);
}

constexpr char kFifteen[] = "FifteenBytes.txt";
constexpr char kFifteenContent[] = "0123456789ABCDE";

std::size_t EntryIndex(const char* name) {
  for (std::size_t i = 0; i < ProcessMemoryFiles().Count(); ++i)
    if (ProcessMemoryFiles().NameAt(i) == std::string(name)) return i;
  return MemoryFileTable::kCapacity;
}

HANDLE MemoryHandleOf(const char* name) {
  return reinterpret_cast<HANDLE>(commands::MemoryFileHandle(EntryIndex(name)));
}

std::string TempFolder() {
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "call_patch_" + std::to_string(::GetCurrentProcessId());
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

class CallPatchTest : public ::testing::Test {
 protected:
  void SetUp() override { ProcessMemoryFiles().Add(kFifteen, kFifteenContent); }
  void TearDown() override {
    RestoreModuleCalls(::GetModuleHandleA(nullptr));
    desktop::soundOff().store(false);
    SetCustomCursorInUse(false);
  }
  // Every replacement this program's imports can take; without the
  // player's list its own executable name stays true (the "local" alias
  // is the folder of that name).
  static void PatchSelf(bool playerList = true) {
    const HMODULE self = ::GetModuleHandleA(nullptr);
    if (playerList) (void)PatchModuleCalls(self, PatchedLibrary::Player);
    for (auto library : {PatchedLibrary::Urlmon, PatchedLibrary::Shlwapi}) (void)PatchModuleCalls(self, library);
  }
};

// What the slots of the twelve routines of "SHLWAPI.dll" hold now.
__attribute__((noinline)) std::vector<void*> ShlwapiSlots() {
  return {SlotOf(Address(&::TrackPopupMenu)), SlotOf(Address(&::CreateFileA)),       SlotOf(Address(&::CreateFileW)),
          SlotOf(Address(&::GetFileAttributesW)), SlotOf(Address(&::GetFileAttributesA)), SlotOf(Address(&::ReadFile)),
          SlotOf(Address(&::SetFilePointer)),     SlotOf(Address(&::CloseHandle)),        SlotOf(Address(&::GetFileSize)),
          SlotOf(Address(&::CreateFileMappingA)), SlotOf(Address(&::FindFirstFileA)),     SlotOf(Address(&::FindFirstFileW))};
}

std::size_t ReplacedShlwapiSlots() {
  namespace r = call_replacement;
  const std::vector<void*> replacements = {
      Address(&r::TrackPopupMenu), Address(&r::CreateFileA),        Address(&r::CreateFileW),
      Address(&r::GetFileAttributesW), Address(&r::GetFileAttributesA), Address(&r::ReadFile),
      Address(&r::SetFilePointer),     Address(&r::CloseHandle),        Address(&r::GetFileSize),
      Address(&r::CreateFileMappingA), Address(&r::FindFirstFileA),     Address(&r::FindFirstFileW)};
  const std::vector<void*> slots = ShlwapiSlots();
  std::size_t count = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) count += slots[i] == replacements[i];
  return count;
}

TEST_F(CallPatchTest, EachLibrarysRoutinesReachTheirReplacementsAtMostItsLimitOfTimes) {
  namespace r = call_replacement;
  const HMODULE self = ::GetModuleHandleA(nullptr);
  ASSERT_EQ(ReplacedShlwapiSlots(), 0u);
  // All twelve are imported here; on the NT family the walk stops after 11.
  ASSERT_EQ(ReplacementLimit(PatchedLibrary::Shlwapi), 11);
  EXPECT_EQ(PatchModuleCalls(self, PatchedLibrary::Shlwapi), 11);
  EXPECT_EQ(ReplacedShlwapiSlots(), 11u);
  // Nothing is replaced twice; a second walk finds the one left.
  EXPECT_EQ(PatchModuleCalls(self, PatchedLibrary::Shlwapi), 1);
  EXPECT_EQ(PatchModuleCalls(self, PatchedLibrary::Shlwapi), 0);
  EXPECT_EQ(ReplacedShlwapiSlots(), 12u);
  EXPECT_EQ(RestoreModuleCalls(self), 12);
  EXPECT_EQ(ReplacedShlwapiSlots(), 0u);
  EXPECT_EQ(SlotOf(Address(&::ReadFile)), Address(::GetProcAddress(::GetModuleHandleA("kernel32"), "ReadFile")));

  // The player's own list: the routines this program imports of it, each once.
  const int player = PatchModuleCalls(self, PatchedLibrary::Player);
  EXPECT_GE(player, 9);
  EXPECT_LE(player, ReplacementLimit(PatchedLibrary::Player));
  EXPECT_EQ(SlotOf(Address(&::SetCursor)), Address(&r::SetCursor));
  EXPECT_EQ(SlotOf(Address(&::waveOutWrite)), Address(&r::waveOutWrite));
  EXPECT_EQ(SlotOf(Address(&::GetModuleFileNameA)), Address(&r::GetModuleFileNameA));
  EXPECT_NE(SlotOf(Address(&::SetFilePointer)), Address(&r::SetFilePointer)) << "not on the player's list";
  EXPECT_EQ(PatchModuleCalls(nullptr, PatchedLibrary::Player), 0);
}

TEST_F(CallPatchTest, AnInMemoryEntryReadsLikeAFileWhateverFolderIsNamed) {
  PatchSelf();
  const HANDLE file = ::CreateFileA("C:\\any\\where/fifteenBYTES.txt", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_EQ(file, MemoryHandleOf(kFifteen));
  DWORD high = 99;
  EXPECT_EQ(::GetFileSize(file, &high), 15u);
  EXPECT_EQ(high, 0u);
  // FILE_END -5 on 15 bytes, then a read of 100: the last five.
  EXPECT_EQ(::SetFilePointer(file, -5, nullptr, FILE_END), 10u);
  char buffer[100] = {};
  DWORD read = 0;
  ASSERT_TRUE(::ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "ABCDE");
  // At the end: TRUE with nothing read.
  read = 7;
  EXPECT_TRUE(::ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);
  // A 64-bit distance through the high part.
  LONG distanceHigh = -1;
  EXPECT_EQ(::SetFilePointer(file, -3, &distanceHigh, FILE_END), 12u);
  EXPECT_EQ(distanceHigh, 0);
  EXPECT_EQ(::SetFilePointer(file, 2, nullptr, FILE_CURRENT), 14u);
  ASSERT_TRUE(::ReadFile(file, buffer, 3, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "E");
  EXPECT_TRUE(::CloseHandle(file));
  EXPECT_EQ(ProcessMemoryFiles().ContentOf(kFifteen), kFifteenContent) << "closing keeps the entry";
}

TEST_F(CallPatchTest, SearchesAndAttributeTestsSeeAReadOnlyFileOfTheEntrysSize) {
  PatchSelf();
  WIN32_FIND_DATAA found;
  std::memset(&found, 0xCD, sizeof found);
  const HANDLE search = ::FindFirstFileA("movie/FIFTEENBYTES.TXT", &found);
  EXPECT_EQ(search, MemoryHandleOf(kFifteen));
  EXPECT_EQ(found.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(found.nFileSizeHigh, 0u);
  EXPECT_EQ(found.nFileSizeLow, 15u);
  EXPECT_EQ(static_cast<unsigned char>(found.cFileName[0]), 0xCDu) << "other fields untouched";
  // Closing the search is the system's business: it refuses the handle and nothing breaks.
  EXPECT_FALSE(::FindClose(search));

  WIN32_FIND_DATAW wide{};
  EXPECT_EQ(::FindFirstFileW(L"a\\b\\fifteenbytes.txt", &wide), MemoryHandleOf(kFifteen));
  EXPECT_EQ(wide.nFileSizeLow, 15u);
  EXPECT_EQ(::GetFileAttributesA("x\\FifteenBytes.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(::GetFileAttributesW(L"x/FifteenBytes.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(::GetFileAttributesA("x\\NoSuchEntry.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(CallPatchTest, AWriteOnlyOpenGoesToTheRealFileAndReadingStaysInMemory) {
  PatchSelf();
  commands::AddEngineVarsFile(ProcessMemoryFiles());
  const std::string path = TempFolder() + "\\EngineVars.txt";
  {
    framework::FileHandle written(
        ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(written);
    EXPECT_EQ(commands::MemoryFileIndex(reinterpret_cast<std::intptr_t>(written.Get())), std::nullopt);
    DWORD count = 0;
    ASSERT_TRUE(::WriteFile(written.Get(), "disk", 4, &count, nullptr));
  }
  RestoreModuleCalls(::GetModuleHandleA(nullptr));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 4u);
  PatchSelf();
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_EQ(file, MemoryHandleOf("EngineVars.txt"));
  char buffer[32] = {};
  DWORD read = 0;
  ASSERT_TRUE(::ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "EnginePresent=1");
  ::DeleteFileA(path.c_str());
  ::RemoveDirectoryA(TempFolder().c_str());
}

// Apart, so the routine's address read here is not reused after the patch.
__attribute__((noinline)) DWORD AttributesBeforePatching(const std::string& path) {
  return ::GetFileAttributesA(path.c_str());
}

TEST_F(CallPatchTest, AliasedNamesOpenTestAndSearchTheFolderBehindTheAlias) {
  // "local" is the folder of this program.
  const std::string program = framework::ExecutablePath();
  const std::string name = program.substr(program.find_last_of("\\/") + 1);
  const std::string aliased = "C:\\Movies\\Game\\local%/" + name;
  ASSERT_EQ(AttributesBeforePatching(aliased), INVALID_FILE_ATTRIBUTES) << "no such path without the patch";
  PatchSelf(false);
  EXPECT_NE(::GetFileAttributesA(aliased.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(::GetFileAttributesW(framework::WideFromAnsi(aliased).c_str()), INVALID_FILE_ATTRIBUTES);
  framework::FileHandle opened(::CreateFileA(aliased.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(opened);
  EXPECT_GT(::GetFileSize(opened.Get(), nullptr), 1000u);
  framework::FileHandle wide(::CreateFileW(framework::WideFromAnsi("x\\LOCAL%\\" + name).c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(wide);
  WIN32_FIND_DATAW found{};
  framework::FindHandle search(::FindFirstFileW(framework::WideFromAnsi("local%/" + name).c_str(), &found));
  ASSERT_TRUE(search);
  EXPECT_EQ(commands::LowerAscii(framework::AnsiFromWide(found.cFileName)), commands::LowerAscii(name));
  WIN32_FIND_DATAA ansi{};
  framework::FindHandle searchA(::FindFirstFileA(("local%\\" + name).c_str(), &ansi));
  EXPECT_TRUE(searchA);
}

TEST_F(CallPatchTest, BadInputGetsTheSystemsAnswerAndLeavesTheTableAlone) {
  PatchSelf();
  const std::size_t count = ProcessMemoryFiles().Count();
  ASSERT_LT(count, MemoryFileTable::kCapacity);
  const HANDLE file = ::CreateFileA(kFifteen, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_EQ(file, MemoryHandleOf(kFifteen));
  ASSERT_EQ(::SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
  char buffer[16] = {};
  DWORD read = 0;

  // A seek before the start is refused and the position stays.
  ::SetLastError(0);
  EXPECT_EQ(::SetFilePointer(file, -5, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(::SetFilePointer(file, -20, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(::SetFilePointer(file, 0, nullptr, FILE_CURRENT), 4u);

  // Unusable buffers and pointers go to the system, which refuses the handle.
  ::SetLastError(0);
  EXPECT_FALSE(::ReadFile(file, nullptr, 10, &read, nullptr));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  void* readOnly = ::VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
  ASSERT_NE(readOnly, nullptr);
  EXPECT_FALSE(::ReadFile(file, readOnly, 10, &read, nullptr));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ::VirtualFree(readOnly, 0, MEM_RELEASE);
  EXPECT_EQ(::SetFilePointer(file, 0, nullptr, FILE_CURRENT), 4u);
  // A read of nothing succeeds at once.
  read = 5;
  EXPECT_TRUE(::ReadFile(file, buffer, 0, &read, nullptr));
  EXPECT_EQ(read, 0u);

  // A handle in the in-memory range that the table never gave out.
  const auto neverGiven = reinterpret_cast<HANDLE>(commands::MemoryFileHandle(MemoryFileTable::kCapacity - 1));
  ::SetLastError(0);
  EXPECT_FALSE(::ReadFile(neverGiven, buffer, 4, &read, nullptr));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(::GetFileSize(neverGiven, nullptr), INVALID_FILE_SIZE);

  // Names: longer than the system accepts, with an embedded zero, and
  // wide names that are not valid UTF-16.
  const std::string tooLong = std::string(40000, 'a') + "\\" + kFifteen;
  EXPECT_EQ(::CreateFileA(tooLong.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  const std::string longFolder = "C:\\" + std::string(300, 'b') + "\\" + kFifteen;
  EXPECT_EQ(::CreateFileA(longFolder.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), file)
      << "the last path component names the entry";
  EXPECT_EQ(::CreateFileA(("C:\\" + std::string(300, 'b') + "\\x.txt").c_str(), GENERIC_READ, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  const char embedded[] = "FifteenBytes\0.txt";
  ::SetLastError(0);
  EXPECT_EQ(::CreateFileA(embedded, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  const wchar_t loneSurrogateFolder[] = L"\xD800\\FifteenBytes.txt";
  EXPECT_EQ(::CreateFileW(loneSurrogateFolder, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), file);
  const wchar_t loneSurrogateAlias[] = L"local%\\\xDC00.txt";
  EXPECT_EQ(::CreateFileW(loneSurrogateAlias, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(::GetFileAttributesW(loneSurrogateAlias), INVALID_FILE_ATTRIBUTES);

  EXPECT_EQ(ProcessMemoryFiles().Count(), count);
  EXPECT_EQ(ProcessMemoryFiles().ContentOf(kFifteen), kFifteenContent);
}

TEST_F(CallPatchTest, TheHostExecutableHasAMadeUpNameCutToTheBuffer) {
  PatchSelf();
  char folder[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, folder);
  const std::string expected = std::string(folder) + "\\\xF2\xF0\x31\xE0\xEB\xE0\xEB\xE0.exe";
  char name[MAX_PATH] = {};
  EXPECT_EQ(::GetModuleFileNameA(nullptr, name, MAX_PATH), expected.size());
  EXPECT_EQ(std::string(name), expected);
  char small[6];
  std::memset(small, '#', sizeof small);
  EXPECT_EQ(::GetModuleFileNameA(nullptr, small, 5), 4u);
  EXPECT_EQ(std::string(small), expected.substr(0, 4));
  EXPECT_EQ(small[5], '#');
  // Another module keeps its true name.
  ASSERT_GT(::GetModuleFileNameA(::GetModuleHandleA("kernel32.dll"), name, MAX_PATH), 0u);
  EXPECT_NE(commands::LowerAscii(name).find("kernel32"), std::string::npos);
}

TEST_F(CallPatchTest, WaveOutputIsSilencedWhileTheSoundIsOff) {
  PatchSelf();
  std::vector<char> samples(64, 0x55);
  WAVEHDR header{};
  header.lpData = samples.data();
  header.dwBufferLength = static_cast<DWORD>(samples.size());
  // No device: the system refuses the call after the replacement has done its part.
  EXPECT_NE(::waveOutWrite(nullptr, &header, sizeof header), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_EQ(std::count(samples.begin(), samples.end(), 0x55), 64);
  desktop::soundOff().store(true);
  EXPECT_NE(::waveOutWrite(nullptr, &header, sizeof header), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_EQ(std::count(samples.begin(), samples.end(), 0), 64);
  // A header that cannot be read is passed on untouched.
  EXPECT_NE(::waveOutWrite(nullptr, nullptr, sizeof header), static_cast<MMRESULT>(MMSYSERR_NOERROR));
}

TEST_F(CallPatchTest, ACustomCursorStaysAndMonikerResultsStartCleared) {
  PatchSelf();
  const HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
  const HCURSOR hand = ::LoadCursorA(nullptr, IDC_HAND);
  ::SetCursor(arrow);
  SetCustomCursorInUse(true);
  EXPECT_EQ(::SetCursor(hand), nullptr);
  EXPECT_EQ(::SetCursor(nullptr), nullptr);
  EXPECT_EQ(::GetCursor(), arrow);
  SetCustomCursorInUse(false);
  EXPECT_EQ(::SetCursor(hand), arrow);
  EXPECT_EQ(::GetCursor(), hand);
  ::SetCursor(arrow);

  auto* moniker = reinterpret_cast<IMoniker*>(0x1234);
  (void)call_replacement::CreateURLMoniker(nullptr, nullptr, &moniker);
  EXPECT_EQ(moniker, nullptr);
  EXPECT_NE(call_replacement::CreateURLMoniker(nullptr, nullptr, nullptr), S_OK);
}

// --- The player's own menu ---

class FakeMenuHost final : public PlayerMenuHost {
 public:
  HWND MainWindow() override { return main; }
  const settings::SettingsRecord& MenuSettings() override { return record; }
  EngineMenuState MenuState() override { return state; }
  void ChooseCustomLine(std::uint32_t id) override { chosen.push_back(id); }

  HWND main = nullptr;
  settings::SettingsRecord record;
  EngineMenuState state;
  std::vector<std::uint32_t> chosen;
};

// A top-level window of a class of its own that records what reaches its procedure.
class RecordingWindow {
 public:
  explicit RecordingWindow(const char* className) {
    WNDCLASSA info{};
    info.lpfnWndProc = Procedure;
    info.hInstance = ::GetModuleHandleA(nullptr);
    info.lpszClassName = className;
    ::RegisterClassA(&info);
    window_.Reset(::CreateWindowExA(0, className, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, info.hInstance, this));
    ::SetWindowLongPtrA(window_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  HWND Get() const { return window_.Get(); }
  std::vector<WPARAM> commands;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<RecordingWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == WM_COMMAND) self->commands.push_back(wParam);
    return ::DefWindowProcA(window, message, wParam, lParam);
  }
  framework::OwnedWindow window_;
};

std::vector<WPARAM> PostedCommands(HWND window) {
  std::vector<WPARAM> codes;
  MSG message;
  while (::PeekMessageA(&message, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) codes.push_back(message.wParam);
  return codes;
}

// Separators as "-", items as caption=id with "*" before checked ones,
// submenus as caption>.
std::string MenuText(HMENU menu) {
  std::string text;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU;
    ::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    if (!text.empty()) text += "|";
    if (info.fType & MFT_SEPARATOR) {
      text += "-";
      continue;
    }
    char caption[256] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(i), caption, sizeof caption, MF_BYPOSITION);
    text += std::string(info.fState & MFS_CHECKED ? "*" : "") + caption +
            (info.hSubMenu ? std::string(">") : "=" + std::to_string(info.wID));
  }
  return text;
}

framework::Menu PlayerLikeMenu() {
  framework::Menu menu(::CreatePopupMenu());
  ::AppendMenuA(menu.Get(), MF_STRING, 20042, "Zoom In");
  ::AppendMenuA(menu.Get(), MF_SEPARATOR, 0, nullptr);
  HMENU quality = ::CreatePopupMenu();
  ::AppendMenuA(quality, MF_STRING, 20035, "Low");
  ::AppendMenuA(menu.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(quality), "Quality");
  ::AppendMenuA(menu.Get(), MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(menu.Get(), MF_STRING, 20039, "Play");
  return menu;
}

void SetUpSetupAndClose(settings::SettingsRecord& record) {
  record.SetInt32(s::kShowSetupItem, 1);
  record.SetInt32(s::kShowCloseItem, 2);
  record.SetTextOf(s::kCaptionSetupItem, 128, "Setup...");
  record.SetTextOf(s::kCaptionCloseItem, 128, "Close");
}

TEST(PlayerMenu, TheEditIsAppliedToTheNativeMenu) {
  FakeMenuHost host;
  framework::Menu untouched = PlayerLikeMenu();
  EditPlayerMenu(untouched.Get(), host);
  EXPECT_EQ(MenuText(untouched.Get()), "Zoom In=20042|-|Quality>|-|Play=20039");

  SetUpSetupAndClose(host.record);
  host.record.SetInt32(s::kShowSoundItem, 1);
  host.record.SetTextOf(s::kCaptionSoundItem, 128, "Sound");
  host.record.SetInt32(s::kHiddenItemsCount, 1);
  host.record.SetInt32(s::kHiddenItems, -2);
  host.record.SetText(s::kCustomMenuLines, "Hello\r\nWorld");
  framework::Menu menu = PlayerLikeMenu();
  EditPlayerMenu(menu.Get(), host);
  EXPECT_EQ(MenuText(menu.Get()),
            "Zoom In=20042|-|Play=20039|-|Hello=41000|World=41001|-|Setup...=40007|*Sound=40013|Close=40006");
}

TEST(PlayerMenu, TheOwnerPostsEngineCodesCarriesOutCustomLinesAndIsAdoptedOnce) {
  FakeMenuHost host;
  RecordingWindow main("VorlaneCallPatchMain");
  RecordingWindow owner("VorlaneCallPatchOwner");
  host.main = main.Get();
  SetPlayerMenuHost(&host);
  EXPECT_FALSE(AdoptMenuOwner(main.Get())) << "the engine's own window keeps its procedure";
  ASSERT_TRUE(AdoptMenuOwner(owner.Get()));
  EXPECT_FALSE(AdoptMenuOwner(owner.Get()));
  EXPECT_EQ(::SendMessageA(owner.Get(), messages::engineQueryMessage(), 5, -5), kMenuOwnerIdentification);
  RecordingWindow second("VorlaneCallPatchSecond");
  EXPECT_FALSE(AdoptMenuOwner(second.Get())) << "one slot, held by a live window";

  for (WPARAM id : {40007, 40006, 40012, 40013, 40014, 40015, 40008, 40009, 41003, 20039})
    ::SendMessageA(owner.Get(), WM_COMMAND, id, 0);
  EXPECT_EQ(PostedCommands(main.Get()), (std::vector<WPARAM>{143, 141, 135, 136, 137, 138, 142, 144}));
  EXPECT_EQ(host.chosen, std::vector<std::uint32_t>{41003});
  // Every command still reaches the window's own procedure.
  EXPECT_EQ(owner.commands.size(), 10u);
  SetPlayerMenuHost(nullptr);
}

// --- Through the stand-in control ---

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

BOOL CALLBACK FindClock(HWND window, LPARAM data) {
  if (framework::WindowClassName(window).rfind("ATL:", 0) != 0) return TRUE;
  *reinterpret_cast<HWND*>(data) = window;
  return FALSE;
}

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::EndMenu();
}

class StandinCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = TempFolder();
    tracePath_ = folder_ + "\\trace.txt";
    ::DeleteFileA(tracePath_.c_str());
    ::GetCurrentDirectoryA(MAX_PATH, previousFolder_);
    ::SetCurrentDirectoryA(folder_.c_str());
    ::SetEnvironmentVariableA("FLASH_STANDIN_TRACE", tracePath_.c_str());
    ASSERT_TRUE(SUCCEEDED(ole_.Result()));
    ASSERT_TRUE(player_.Create(parent_.Get(), RECT{0, 0, 200, 100})) << "stand-in Flash.ocx not registered?";
    player_.DestroyOwnWindow();
    ::EnumThreadWindows(::GetCurrentThreadId(), FindClock, reinterpret_cast<LPARAM>(&clock_));
    ASSERT_NE(clock_, nullptr);
    control_ = ::GetModuleHandleA("Flash.ocx");
    ASSERT_NE(control_, nullptr);
    // Whatever an earlier test left in place goes first.
    RestoreModuleCalls(control_);
    const int replaced = PatchModuleCalls(control_, PatchedLibrary::Player);
    EXPECT_GE(replaced, 9);
    EXPECT_LE(replaced, 12);
    host_.main = main_.Get();
    SetPlayerMenuHost(&host_);
  }
  void TearDown() override {
    SetPlayerMenuHost(nullptr);
    RestoreModuleCalls(control_);
    desktop::soundOff().store(false);
    player_.Free();
    ::SetEnvironmentVariableA("FLASH_STANDIN_TRACE", nullptr);
    ::SetCurrentDirectoryA(previousFolder_);
    ::DeleteFileA(tracePath_.c_str());
    ::RemoveDirectoryA(folder_.c_str());
  }
  void Load(const vt::Movie& movie) {
    ASSERT_EQ(player_.LoadMovie(vt::PersistedStream(movie.Build(true)).Get()), S_OK);
  }
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) ::SendMessageA(clock_, WM_TIMER, 1, 0);
  }
  // The fields of each trace line of the event, tab-separated, without the empty last one.
  std::vector<std::string> TraceLines(const std::string& event) {
    std::vector<std::string> lines;
    std::istringstream all(ReadText(tracePath_));
    for (std::string line; std::getline(all, line);) {
      if (line.rfind(event + "\t", 0) != 0) continue;
      line = line.substr(event.size() + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line.back() == '\t') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  framework::OleInitializer ole_;
  RecordingWindow parent_{"VorlaneCallPatchParent"};
  RecordingWindow main_{"VorlaneCallPatchEngine"};
  FakeMenuHost host_;
  FlashPlayerControl player_;
  HWND clock_ = nullptr;
  HMODULE control_ = nullptr;
  std::string folder_, tracePath_;
  char previousFolder_[MAX_PATH] = {};
};

TEST_F(StandinCallsTest, VariableFilesComeFromMemoryWhileEntriesAreReplacedOnTheUiThread) {
  // Each first frame loads ReadReg.txt on the control's worker thread while
  // the movie's commands replace that entry again and again; the second
  // frame reports what arrived. A torn entry would mix the two letters.
  ProcessMemoryFiles().Add("ReadReg.txt", "v=" + std::string(3000, 'A'));
  std::vector<std::wstring> values;
  int replacements = 0;
  player_.OnFSCommand = [&](const std::wstring& command, const std::wstring& arguments) {
    if (command == L"got") {
      values.push_back(arguments);
      return;
    }
    for (int i = 0; i < 40; ++i, ++replacements)
      ProcessMemoryFiles().Add("ReadReg.txt", replacements % 2 ? "v=" + std::string(5000, 'B')
                                                               : "v=" + std::string(3000, 'A'));
  };
  vt::Movie m(50, 50);
  vt::Actions load;
  load.Push({vt::Value::Str("data/ReadReg.txt"), vt::Value::Str("_level0")}).GetUrl2(true);
  for (int i = 0; i < 8; ++i) load.FsCommand("replace", "");
  m.Do(load).ShowFrame();
  m.Do(vt::Actions()
           .Push({vt::Value::Str("FSCommand:got"), vt::Value::Str("v")})
           .GetVariable()
           .GetUrl2(false)
           .GotoFrame(0)
           .Play())
      .ShowFrame();
  Load(m);
  constexpr int kRounds = 40;
  Tick(2 * kRounds + 1);
  ASSERT_GE(values.size(), static_cast<std::size_t>(kRounds - 1));
  for (const std::wstring& value : values) {
    ASSERT_FALSE(value.empty());
    EXPECT_EQ(value.find_first_not_of(value[0]), std::wstring::npos) << "a torn entry: " << value.size();
    EXPECT_TRUE(value[0] == L'A' || value[0] == L'B');
  }
  EXPECT_FALSE(TraceLines("FileRead").empty());
}

TEST_F(StandinCallsTest, ThePlayersMenuShowsTheEngineItemsAndItsChoicesPostEngineCodes) {
  vt::Movie m(50, 50);
  m.Do(vt::Actions().Stop()).ShowFrame();
  Load(m);
  Tick();
  LRESULT result = 0;
  // Every switch 0 and nothing hidden: the player's menu as it made it.
  ::SetTimer(nullptr, 0, 200, CloseMenu);
  EXPECT_EQ(player_.OnWindowMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10), &result), S_OK);
  SetUpSetupAndClose(host_.record);
  ::SetTimer(nullptr, 0, 200, CloseMenu);
  EXPECT_EQ(player_.OnWindowMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10), &result), S_OK);
  const std::vector<std::string> shown = TraceLines("MenuShown");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].rfind("Zoom In=20042|Zoom Out=20030|100%=20046|-|Quality>|-|", 0), 0u) << shown[0];
  const std::string about = "|-|About Vorlane Player...=20000";
  ASSERT_GT(shown[0].size(), about.size());
  EXPECT_EQ(shown[0].substr(shown[0].size() - about.size()), about) << shown[0];
  EXPECT_EQ(shown[1], shown[0] + "|-|Setup...=40007|Close=40006");
  // Choosing them: the control's window hears the command, the engine gets its code.
  ::SendMessageA(clock_, WM_COMMAND, 40007, 0);
  ::SendMessageA(clock_, WM_COMMAND, 40006, 0);
  EXPECT_EQ(PostedCommands(main_.Get()), (std::vector<WPARAM>{143, 141}));
}

TEST_F(StandinCallsTest, TheSoundBlocksAreSilentWhileTheSoundIsOff) {
  const auto movie = [] {
    vt::Movie m(50, 50);
    auto sound = m.DefineSound({.samples = std::vector<std::int16_t>(441, 1000), .rateIndex = 3});
    m.StartSound(sound).Do(vt::Actions().Stop()).ShowFrame();
    return m;
  };
  Load(movie());
  Tick();
  desktop::soundOff().store(true);
  Load(movie());
  Tick();
  const std::vector<std::string> written = TraceLines("WaveOut");
  ASSERT_EQ(written.size(), 2u) << ReadText(tracePath_);
  // The mix: 441 frames of 16-bit stereo, every byte of the level 1000 non-zero.
  EXPECT_EQ(written[0], "1764\t1764");
  EXPECT_EQ(written[1], "1764\t0");
}

}  // namespace
}  // namespace vorlane::player
