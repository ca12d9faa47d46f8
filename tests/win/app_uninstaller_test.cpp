// The uninstaller under Wine against the prefix's files, INI files and
// registry; its dialogs are answered through the seam, and once for real to
// see the button captions.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/uninstaller.h"
#include "core/items/uninstall_list.h"
#include "framework/text.h"
#include "payload_fixture.h"

namespace vorlane::items_test {
namespace {

// Runs the uninstaller against a scratch folder, an INI file and registry keys of the current
// user, then compares what is left with what the list named. The fixture rebuilds that state
// before each test and fills the seams with callbacks that record dialogs, batches, scheduled
// folders and errors in its vectors. A test calls app::RunUninstaller with an argument list and
// then reads the files, the registry and those records. One test clears the dialog seam, so a real
// message box opens and a second thread has to answer it.
constexpr char kTestKey[] = "Software\\VorlaneItemsTest";
// Stored dialog texts are looked up here. Without the key the built-in English texts appear, so
// the fixture deletes it before and after each test.
constexpr char kTextsKey[] = "Software\\Talvenor\\show";

// One dialog request as the seam received it. The type is the whole flag word, so tests mask it
// with MB_TYPEMASK before comparing.
struct Dialog {
  std::string text;
  std::string caption;
  UINT type;
  std::vector<std::string> buttons;
};

// Creates missing parent keys on the way, and the size includes the terminating null as REG_SZ
// expects. A failed ASSERT leaves only this helper; the calling test goes on.
void SetString(HKEY root, const std::string& key, const std::string& name, const std::string& value) {
  HKEY handle = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  ::RegCloseKey(handle);
}

bool ValueExists(const std::string& key, const std::string& name) {
  HKEY handle = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  // Null buffers ask only whether the value is there, without reading its data.
  const bool found = ::RegQueryValueExA(handle, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  ::RegCloseKey(handle);
  return found;
}

bool KeyExists(const std::string& key) {
  HKEY handle = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  ::RegCloseKey(handle);
  return true;
}

std::string IniValue(const std::string& file, const std::string& section, const std::string& key) {
  char buffer[256] = {};
  ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "<none>", buffer, sizeof buffer, file.c_str());
  return buffer;
}

class ItemsUninstaller : public ::testing::Test {
 protected:
  Scratch scratch;
  std::string exe = scratch / "show.exe";
  std::string list = scratch / "uninstall.log";
  std::vector<Dialog> dialogs;
  std::vector<std::string> batches;
  std::vector<std::string> scheduled;
  std::vector<std::string> errors;
  // Goes to the first recorded dialog only; later ones get IDOK from the seam.
  int answer = IDYES;
  app::UninstallerSeams seams;

  void SetUp() override {
    ::SHDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
    ::SHDeleteKeyA(HKEY_CURRENT_USER, kTextsKey);
    WriteAll(exe, std::string("MZ"));
    ::CreateDirectoryA((scratch / "sub").c_str(), nullptr);
    WriteAll(scratch / "sub\\a.txt", std::string("a"));
    WriteAll(scratch / "keep.txt", std::string("k"));
    ::WritePrivateProfileStringA("Main", "Count", "5", (scratch / "x.ini").c_str());
    ::WritePrivateProfileStringA("Main", "Other", "7", (scratch / "x.ini").c_str());
    SetString(HKEY_CURRENT_USER, std::string(kTestKey) + "\\Foo", "Bar", "1");
    SetString(HKEY_CURRENT_USER, std::string(kTestKey) + "\\Foo", "Baz", "2");
    SetString(HKEY_CURRENT_USER, std::string(kTestKey) + "\\Gone\\Deeper", "V", "3");
    // Created under the current user although its list line names HKLM, so a mix-up of the two
    // roots would show as a missing key.
    SetString(HKEY_CURRENT_USER, std::string(kTestKey) + "\\Lm", "V", "4");
    // Besides plain entries the list holds a lower-case prefix and root name, a root with no path
    // after it, and an X line. The walk test expects the Software key and keep.txt to survive the
    // last two.
    WriteAll(list, "D:" + (scratch / "sub") + "\r\n" +                        //
                       "F:" + (scratch / "sub\\a.txt") + "\r\n" +             //
                       "I:" + (scratch / "x.ini") + "|Main|Count\r\n" +       //
                       "R:HKEY_CURRENT_USER/Software/VorlaneItemsTest/Foo|Bar\r\n" +
                       "r:hkey_current_user/Software/VorlaneItemsTest/Gone\r\n" +
                       "R:HKLM/Software/VorlaneItemsTest/Lm\r\n" +            //
                       "R:HKEY_CURRENT_USER/\r\n" +                          //
                       "X:" + (scratch / "keep.txt") + "\r\n");
    // Reads the member at call time, so a test can still change exe after SetUp.
    seams.executablePath = [this] { return exe; };
    seams.showDialog = [this](const std::string& text, const std::string& caption, UINT type,
                              const std::vector<std::string>& buttons) {
      dialogs.push_back({text, caption, type, buttons});
      // The request is already stored here, so a size of 1 means this is the first dialog.
      return dialogs.size() == 1 ? answer : IDOK;
    };
    seams.startBatch = [this](const std::string& batch) { batches.push_back(batch); };
    seams.scheduleFolderRemoval = [this](const std::string& folder) { scheduled.push_back(folder); };
    seams.isNtFamily = [] { return true; };
    seams.reportError = [this](const std::string& text) { errors.push_back(text); };
  }
  void TearDown() override {
    ::SHDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
    ::SHDeleteKeyA(HKEY_CURRENT_USER, kTextsKey);
  }
  std::vector<std::string> Batches() {
    std::vector<std::string> found;
    for (const std::string& name : Listing(scratch.Path()))
      if (name.rfind("VSS", 0) == 0) found.push_back(name);
    return found;
  }
  // Samples one file, one INI entry, one value and one nested key, and checks that no batch was
  // written or started. It does not look at the scheduled folders; a test that cares checks them
  // itself.
  void ExpectNothingRemoved() {
    EXPECT_TRUE(FileExists(scratch / "sub\\a.txt"));
    EXPECT_EQ(IniValue(scratch / "x.ini", "Main", "Count"), "5");
    EXPECT_TRUE(ValueExists(std::string(kTestKey) + "\\Foo", "Bar"));
    EXPECT_TRUE(KeyExists(std::string(kTestKey) + "\\Gone\\Deeper"));
    EXPECT_TRUE(Batches().empty());
    EXPECT_TRUE(batches.empty());
  }
};

TEST_F(ItemsUninstaller, WalksTheListAndLeavesTheCleanupBatch) {
  EXPECT_EQ(app::RunUninstaller({"/UNINSTALL", list}, seams), 0);
  EXPECT_TRUE(errors.empty());
  // The file (last line) went before its folder (first line).
  EXPECT_FALSE(Exists(scratch / "sub"));
  EXPECT_EQ(IniValue(scratch / "x.ini", "Main", "Count"), "");
  EXPECT_EQ(IniValue(scratch / "x.ini", "Main", "Other"), "7");
  EXPECT_FALSE(ValueExists(std::string(kTestKey) + "\\Foo", "Bar"));
  EXPECT_TRUE(ValueExists(std::string(kTestKey) + "\\Foo", "Baz"));
  EXPECT_FALSE(KeyExists(std::string(kTestKey) + "\\Gone"));
  EXPECT_TRUE(KeyExists(std::string(kTestKey) + "\\Lm"));
  EXPECT_TRUE(KeyExists("Software"));
  EXPECT_TRUE(FileExists(scratch / "keep.txt"));

  const auto found = Batches();
  ASSERT_EQ(found.size(), 1u);
  const std::string batch = scratch / found[0];
  EXPECT_EQ(batch.substr(batch.size() - 4), ".bat");
  // The batch text depends on its own path as well as the program's, so both go into the expected
  // text.
  EXPECT_EQ(ReadAll(batch), items::CleanupBatchText(exe, batch));
  EXPECT_EQ(batches, (std::vector<std::string>{batch}));
  EXPECT_EQ(scheduled, (std::vector<std::string>{scratch.Path()}));

  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].text, "Are you sure you want to remove %2 from your machine?");
  EXPECT_EQ(dialogs[0].caption, "Uninstall Confirmation");
  EXPECT_EQ(dialogs[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(dialogs[0].buttons, (std::vector<std::string>{"&Yes", "&No"}));
  EXPECT_EQ(dialogs[1].text, "Uninstall completed successfully");
  EXPECT_EQ(dialogs[1].caption, "Uninstall Complete");
  EXPECT_EQ(dialogs[1].type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  EXPECT_EQ(dialogs[1].buttons, (std::vector<std::string>{"&OK"}));
}

TEST_F(ItemsUninstaller, AnsweringNoRemovesNothing) {
  for (int no : {IDNO, IDCANCEL}) {
    answer = no;
    // Without this the second round's confirmation would count as a later dialog and be answered
    // IDOK instead of IDCANCEL.
    dialogs.clear();
    EXPECT_EQ(app::RunUninstaller({"/uninstall", list}, seams), 0);
    ExpectNothingRemoved();
    EXPECT_EQ(dialogs.size(), 1u);
  }
  EXPECT_TRUE(scheduled.empty());
}

TEST_F(ItemsUninstaller, TextsComeFromTheRegistry) {
  SetString(HKEY_CURRENT_USER, kTextsKey, "lblUninstallConfirmationInfo", "Remove the show?");
  SetString(HKEY_CURRENT_USER, kTextsKey, "lblUninstallConfirmationYes", "&Ja");
  SetString(HKEY_CURRENT_USER, kTextsKey, "lblUninstallSuccessTitle", "Fertig");
  // The texts key ends in the program's name without its extension, so a capital .EXE has to be
  // cut off as well.
  exe = scratch / "show.EXE";
  WriteAll(exe, std::string("MZ"));
  app::RunUninstaller({"/UNINSTALL", list}, seams);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].text, "Remove the show?");
  EXPECT_EQ(dialogs[0].caption, "Uninstall Confirmation");
  // Each text falls back on its own: only the Yes caption was stored, so No keeps its default.
  EXPECT_EQ(dialogs[0].buttons, (std::vector<std::string>{"&Ja", "&No"}));
  EXPECT_EQ(dialogs[1].caption, "Fertig");
}

TEST_F(ItemsUninstaller, UnreadableListRemovesNothingAndReports) {
  app::RunUninstaller({"/UNINSTALL", scratch / "missing.log"}, seams);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("missing.log"), std::string::npos);
  ExpectNothingRemoved();
  // The confirmation still appears, but the completion dialog must not follow when the list could
  // not be read.
  EXPECT_EQ(dialogs.size(), 1u);
}

TEST_F(ItemsUninstaller, NoRestartRemovalOutsideTheNtFamily) {
  seams.isNtFamily = [] { return false; };
  app::RunUninstaller({"/UNINSTALL", list}, seams);
  EXPECT_TRUE(scheduled.empty());
  // Only the scheduling drops out here; the batch is started on either family.
  EXPECT_EQ(batches.size(), 1u);
}

TEST_F(ItemsUninstaller, DeleteExeClosesTheTwoHandlesAndEnds) {
  HANDLE first = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE second = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Handles travel as decimal text in the argument list. They belong to this process, so closing
  // them in the uninstaller makes GetHandleInformation fail below, and the test must not close
  // them again.
  auto number = [](HANDLE h) { return std::to_string(reinterpret_cast<std::uintptr_t>(h)); };
  EXPECT_EQ(app::RunUninstaller({"/UNINSTALL", "/deleteexe", "x", number(first), number(second)}, seams), 0);
  DWORD flags = 0;
  EXPECT_FALSE(::GetHandleInformation(first, &flags));
  EXPECT_FALSE(::GetHandleInformation(second, &flags));
  ExpectNothingRemoved();
  EXPECT_EQ(dialogs.size(), 1u);
}

// Shared by the test and the watching thread without a lock. The test reads the results only after
// waiting for the thread to end.
struct BoxWatch {
  std::string caption;
  int press;
  std::string yesText;
  std::string noText;
  std::string message;
  bool found = false;
};

DWORD WINAPI WatchForBox(void* parameter) {
  auto* watch = static_cast<BoxWatch*>(parameter);
  // Polls every 10 ms for up to 1000 turns, about ten seconds, so the thread ends even if the box
  // never appears.
  for (int turn = 0; turn < 1000 && !watch->found; ++turn) {
    HWND box = ::FindWindowA("#32770", watch->caption.c_str());
    if (box && ::IsWindowVisible(box)) {
      watch->found = true;
      // The texts are read before the button press is posted, because the box and its controls go
      // away afterwards.
      watch->yesText = framework::WindowText(::GetDlgItem(box, IDYES));
      watch->noText = framework::WindowText(::GetDlgItem(box, IDNO));
      watch->message = framework::WindowText(::GetDlgItem(box, 0xFFFF));
      ::PostMessageA(box, WM_COMMAND, watch->press, 0);
      break;
    }
    ::Sleep(10);
  }
  return 0;
}

TEST_F(ItemsUninstaller, RealDialogCarriesTheButtonCaptions) {
  // A title of its own keeps the watcher from finding some other dialog, since it searches by
  // class and caption.
  SetString(HKEY_CURRENT_USER, kTextsKey, "lblUninstallConfirmationTitle", "Items Test Confirmation");
  SetString(HKEY_CURRENT_USER, kTextsKey, "lblUninstallConfirmationYes", "&Ja");
  SetString(HKEY_CURRENT_USER, kTextsKey, "lblUninstallConfirmationNo", "&Nein");
  // With no callback set the uninstaller opens the real box.
  seams.showDialog = nullptr;
  BoxWatch watch{"Items Test Confirmation", IDNO};
  // The watcher has to run before the uninstaller is called, because that call blocks until the
  // box is answered.
  HANDLE thread = ::CreateThread(nullptr, 0, &WatchForBox, &watch, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  app::RunUninstaller({"/UNINSTALL", list}, seams);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  ASSERT_TRUE(watch.found);
  EXPECT_EQ(watch.yesText, "&Ja");
  EXPECT_EQ(watch.noText, "&Nein");
  EXPECT_EQ(watch.message, "Are you sure you want to remove %2 from your machine?");
  ExpectNothingRemoved();
}

}  // namespace
}  // namespace vorlane::items_test
