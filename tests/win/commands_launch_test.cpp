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
    for (const char* name : {"\\reg copy.exe", "\\run.bat"}) ::DeleteFileA((folder + name).c_str());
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

TEST_F(LaunchTest, UnquotedPathIsCutAtTheFirstBlank) {
  // The folder's name holds blanks: unquoted, only "...\vorlane" is the program, and there is none.
  const std::string copy = folder + "\\reg copy.exe";
  ASSERT_TRUE(::CopyFileA(SystemReg().c_str(), copy.c_str(), FALSE));
  EXPECT_FALSE(LaunchProgram(copy + " add HKCU\\" + std::string(kKey) + " /v Unquoted /d yes /f").Valid());
  EXPECT_EQ(Stored("Unquoted"), std::nullopt);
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
