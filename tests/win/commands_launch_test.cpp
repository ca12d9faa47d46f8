// Launching programs for "exec": the named program starts with its
// arguments; nothing reaches a command interpreter it did not ask for.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "commands/program_launcher.h"

namespace vorlane::commands {
namespace {

constexpr const char* kKey = "Software\\VorlaneTests\\Launch";

std::string SystemReg() {
  char folder[MAX_PATH] = {};
  ::GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\reg.exe";
}

std::optional<std::string> Stored(const char* name) {
  char buffer[512] = {};
  DWORD size = sizeof(buffer);
  if (::RegGetValueA(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::string(buffer);
}

// Waits for the started program; a launch test is about what it did, not when.
void Finish(framework::Handle& process) {
  ASSERT_TRUE(process.Valid());
  ASSERT_EQ(::WaitForSingleObject(process.Get(), 60000), WAIT_OBJECT_0);
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "vorlane launch test";
    ::CreateDirectoryA(folder.c_str(), nullptr);
  }
  void TearDown() override {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    for (const char* name : {"\\reg copy.exe", "\\reg.exe", "\\run.bat"}) ::DeleteFileA((folder + name).c_str());
    ::RemoveDirectoryA(folder.c_str());
  }
  std::string folder;
};

TEST_F(LaunchTest, NamedProgramReceivesItsArguments) {
  auto process = LaunchProgram(std::string("reg.exe add HKCU\\") + kKey + " /v Args /d \"two words\" /f");
  Finish(process);
  EXPECT_EQ(Stored("Args"), "two words");
}

TEST_F(LaunchTest, QuotedProgramPathWithBlanks) {
  const std::string copy = folder + "\\reg copy.exe";
  ASSERT_TRUE(::CopyFileA(SystemReg().c_str(), copy.c_str(), FALSE));
  auto process = LaunchProgram("\"" + copy + "\" add HKCU\\" + kKey + " /v Quoted /d yes /f");
  Finish(process);
  EXPECT_EQ(Stored("Quoted"), "yes");
}

TEST_F(LaunchTest, UnquotedPathWithBlanksStartsTheProgram) {
  const std::string copy = folder + "\\reg copy.exe";
  ASSERT_TRUE(::CopyFileA(SystemReg().c_str(), copy.c_str(), FALSE));
  auto process = LaunchProgram(copy + " add HKCU\\" + std::string(kKey) + " /v Unquoted /d \"two words\" /f");
  Finish(process);
  EXPECT_EQ(Stored("Unquoted"), "two words");
}

TEST_F(LaunchTest, LeadingWordsNamingAnotherProgramStartThatOne) {
  // Both "reg.exe" and "reg copy.exe" are there: unquoted, the shorter leading
  // words win, as the system reads it, and reg.exe gets "copy.exe add ...",
  // which it refuses; quoted, the longer name is the program.
  const std::string copy = folder + "\\reg copy.exe";
  const std::string shorter = folder + "\\reg.exe";
  ASSERT_TRUE(::CopyFileA(SystemReg().c_str(), copy.c_str(), FALSE));
  ASSERT_TRUE(::CopyFileA(SystemReg().c_str(), shorter.c_str(), FALSE));
  EXPECT_EQ(ResolveProgram(folder + "\\reg"), shorter);
  const std::string arguments = " add HKCU\\" + std::string(kKey) + " /v Longer /d yes /f";
  auto process = LaunchProgram(copy + arguments);
  Finish(process);
  DWORD status = 0;
  ASSERT_TRUE(::GetExitCodeProcess(process.Get(), &status));
  EXPECT_NE(status, 0u);
  EXPECT_EQ(Stored("Longer"), std::nullopt);
  auto quoted = LaunchProgram("\"" + copy + "\"" + arguments);
  Finish(quoted);
  EXPECT_EQ(Stored("Longer"), "yes");
}

TEST_F(LaunchTest, FolderOrBlankTextStartsNothing) {
  for (const std::string& text : {folder, folder + "\\", "\"" + folder + "\" x", std::string("   "),
                                  std::string("\"\""), std::string("\" \" \"")})
    EXPECT_FALSE(LaunchProgram(text).Valid()) << text;
}

TEST_F(LaunchTest, MissingProgramStartsNothing) {
  EXPECT_FALSE(LaunchProgram("vorlane-no-such-program.exe x").Valid());
  EXPECT_FALSE(LaunchProgram("vcommand_3asetup").Valid());
  EXPECT_FALSE(LaunchProgram("").Valid());
  EXPECT_FALSE(LaunchProgram("\"unclosed").Valid());
  EXPECT_EQ(ResolveProgram("reg"), ResolveProgram("reg.exe"));
  EXPECT_FALSE(ResolveProgram("reg").empty());
}

TEST_F(LaunchTest, BatchFileRunsOnlyWithoutInterpreterSyntax) {
  const std::string batch = folder + "\\run.bat";
  {
    std::ofstream out(batch);
    out << "@reg add HKCU\\" << kKey << " /v Batch /d %1 /f\r\n";
  }
  EXPECT_FALSE(LaunchProgram("\"" + batch + "\" x & reg add HKCU\\" + kKey + " /v Injected /d 1 /f").Valid());
  EXPECT_EQ(Stored("Injected"), std::nullopt);
  auto process = LaunchProgram("\"" + batch + "\" plain");
  Finish(process);
  EXPECT_EQ(Stored("Batch"), "plain");
}

}  // namespace
}  // namespace vorlane::commands
