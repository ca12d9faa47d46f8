// The desktop shortcut, the Run entry and the single-instance mutex against
// the real shell, registry and kernel objects of the Wine prefix.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <fstream>
#include <string>

#include "desktop/desktop_shell.h"
#include "framework/text.h"
#include "win_shared/handles.h"

namespace vorlane::desktop {
namespace {

std::string TempFolder(const std::string& name) {
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + name + std::to_string(::GetCurrentProcessId());
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The target and description of a shortcut, read back through the shell.
std::pair<std::string, std::string> ReadShortcut(const std::string& path) {
  framework::ComPtr<IShellLinkA> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())))
    return {};
  framework::ComPtr<IPersistFile> file = link.As<IPersistFile>(IID_IPersistFile);
  if (!file || FAILED(file->Load(framework::WideFromAnsi(path).c_str(), STGM_READ))) return {"(unreadable)", ""};
  char target[MAX_PATH] = {}, description[MAX_PATH] = {};
  link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
  link->GetDescription(description, MAX_PATH);
  return {target, description};
}

class DesktopShell : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(ole_.Result())); }
  framework::OleInitializer ole_;
};

TEST_F(DesktopShell, ShortcutIsMadeOnceNeverOverwrittenAndRemoved) {
  const std::string desktop = TempFolder("vorlane_desktop");
  const std::string program = "C:\\Apps\\Demo.EXE";
  const std::string shortcut = desktop + "\\Demo.lnk";
  ::DeleteFileA(shortcut.c_str());

  EXPECT_TRUE(CreateDesktopShortcut(program, desktop));
  EXPECT_EQ(ReadShortcut(shortcut), (std::pair<std::string, std::string>{program, "Demo"}));

  // One that points elsewhere stays as it was.
  EXPECT_FALSE(CreateDesktopShortcut("C:\\Other\\Demo.exe", desktop));
  EXPECT_EQ(ReadShortcut(shortcut).first, program);
  std::ofstream(shortcut, std::ios::binary | std::ios::trunc) << "not a shortcut";
  EXPECT_FALSE(CreateDesktopShortcut(program, desktop));
  std::string kept;
  std::getline(std::ifstream(shortcut), kept);
  EXPECT_EQ(kept, "not a shortcut");

  RemoveDesktopShortcut(program, desktop);
  EXPECT_FALSE(Exists(shortcut));
  RemoveDesktopShortcut(program, desktop);  // nothing there: no harm
  ::RemoveDirectoryA(desktop.c_str());
}

TEST_F(DesktopShell, ShortcutFailuresAreSilent) {
  // A desktop folder that does not exist cannot be written.
  EXPECT_FALSE(CreateDesktopShortcut("C:\\Apps\\Demo.exe", "C:\\no such folder\\Desktop"));
  // A program whose name has no ".exe" gets no nameless ".lnk".
  const std::string desktop = TempFolder("vorlane_noexe");
  EXPECT_FALSE(CreateDesktopShortcut("C:\\Apps\\demo.scr", desktop));
  EXPECT_FALSE(Exists(desktop + "\\.lnk"));
  ::RemoveDirectoryA(desktop.c_str());
}

TEST_F(DesktopShell, DesktopFolderIsTheUsersDesktop) {
  const std::string folder = DesktopFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.find("Desktop"), std::string::npos) << folder;
}

std::string RunValue(const char* key, const char* name) {
  char data[1024] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return "(no key)";
  framework::RegKey owner(opened);
  if (::RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
    return "(no value)";
  return type == REG_SZ ? std::string(data) : "(not text)";
}

TEST(DesktopStartupEntry, OnWritesTheQuotedLowerCasedPathOffDeletesIt) {
  const char* key = "Software\\VorlaneTest\\Run";
  ::RegDeleteKeyA(HKEY_CURRENT_USER, key);
  EXPECT_TRUE(SetStartupEntry(false, "C:\\Apps\\Demo.Exe", key));  // no key yet: nothing to delete
  EXPECT_TRUE(SetStartupEntry(true, "C:\\Apps\\Demo.Exe", key));
  EXPECT_EQ(RunValue(key, "demo"), "\"c:\\apps\\demo.exe\"");
  EXPECT_TRUE(SetStartupEntry(false, "C:\\Apps\\Demo.Exe", key));
  EXPECT_EQ(RunValue(key, "demo"), "(no value)");
  EXPECT_TRUE(SetStartupEntry(false, "C:\\Apps\\Demo.Exe", key));  // a missing value is no error
  ::RegDeleteKeyA(HKEY_CURRENT_USER, key);
}

TEST(DesktopStartupEntry, AKeyThatCannotBeOpenedFailsQuietly) {
  const std::string tooLong = "Software\\" + std::string(300, 'k');
  EXPECT_FALSE(SetStartupEntry(true, "C:\\Apps\\Demo.exe", tooLong.c_str()));
  EXPECT_FALSE(SetStartupEntry(false, "C:\\Apps\\Demo.exe", tooLong.c_str()));
}

TEST(DesktopSingleInstance, TheMutexMarksARunningCopyUntilClosed) {
  const std::string name = "VorlaneTestInstance" + std::to_string(::GetCurrentProcessId());
  EXPECT_FALSE(InstanceMutexExists(name));
  {
    framework::Handle first = CreateInstanceMutex(name);
    ASSERT_TRUE(first.Valid());
    EXPECT_TRUE(InstanceMutexExists(name));
    EXPECT_FALSE(InstanceMutexExists(name + "-other"));
    // A second copy without the single-instance rule still gets a handle.
    framework::Handle second = CreateInstanceMutex(name);
    EXPECT_TRUE(second.Valid());
  }
  EXPECT_FALSE(InstanceMutexExists(name));
}

TEST(DesktopSingleInstance, ANameTheSystemRefusesGivesNoMutexAndNoMatch) {
  const std::string huge(1023, 'm');
  EXPECT_FALSE(InstanceMutexExists(huge));
  framework::Handle mutex = CreateInstanceMutex(huge);
  EXPECT_FALSE(InstanceMutexExists(huge));
}

}  // namespace
}  // namespace vorlane::desktop
