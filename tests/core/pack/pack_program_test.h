/*
 * Runs an external command through the shell for a test and hands back its exit code and both
 * output streams. SetUp finds the binary and makes a fresh folder, Pack uses both, and TearDown
 * deletes the folder with whatever the test put there. It needs a POSIX system.
 */
#pragma once
// Running the native pack binary (named by VORLANE_PACK) from a test, in a
// folder of the test's own that is removed afterwards.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vorlane::pack {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A path quoted for the shell.
inline std::string Quote(const std::filesystem::path& path) {
  std::string quoted = "'";
  // A quote inside the path closes the quoted part, adds an escaped quote and opens it again: it's
  // becomes 'it'\''s'.
  for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct PackRun {
  int code = -1;
  std::string out;
  std::string err;
};

class PackProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* pack = std::getenv("VORLANE_PACK");
    if (pack == nullptr || !std::filesystem::exists(pack)) GTEST_SKIP() << "VORLANE_PACK does not name the pack binary";
    pack_ = pack;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("vorlane_pack_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The folder name is still empty when SetUp skipped the test, and TearDown runs even then.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Runs pack with the arguments (already quoted where needed).
  PackRun Pack(const std::string& arguments) {
    const std::filesystem::path out = dir_ / "stdout.txt";
    const std::filesystem::path err = dir_ / "stderr.txt";
    const std::string command = Quote(pack_) + " " + arguments + " >" + Quote(out) + " 2>" + Quote(err);
    const int status = std::system(command.c_str());
    PackRun run;
    // A status that is not a normal exit gives -1, which no exit code can equal.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    // Removed so that a test listing the folder does not find them.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
  }

  std::filesystem::path pack_;
  std::filesystem::path dir_;
};

}  // namespace vorlane::pack
