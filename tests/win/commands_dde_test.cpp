// The DDE form's execute string reaching a DDE server program of ours
// (tests/tools/dde_server.cpp, a server on the system's DDE library): sent to
// the service and topic named, never to another, and a server that holds the
// execute costs no more than the time-out.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "commands/dde_client.h"
#include "win_shared/handles.h"

namespace vorlane::commands {
namespace {

std::string BinFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\'));
}

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class DdeClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string base = std::string(temp) + "vorlane_dde_" + std::to_string(::GetCurrentProcessId());
    log_ = base + ".log";
    stop_ = base + ".stop";
    ::DeleteFileA(log_.c_str());
    ::DeleteFileA(stop_.c_str());
    const std::string program = BinFolder() + "\\dde_server.exe";
    std::string commandLine = "\"" + program + "\" VorlaneDdeTest \"" + log_ + "\" \"" + stop_ + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &process));
    ::CloseHandle(process.hThread);
    server_ = framework::Handle(process.hProcess);
    // The server says "ready" once its service is registered.
    for (int i = 0; i < 600 && ReadAll(log_).find("ready\n") == std::string::npos; ++i) {
      DWORD status = 0;
      ASSERT_TRUE(::GetExitCodeProcess(server_.Get(), &status) && status == STILL_ACTIVE) << "the server ended";
      ::Sleep(50);
    }
    ASSERT_NE(ReadAll(log_).find("ready\n"), std::string::npos);
  }
  void TearDown() override {
    std::ofstream(stop_).put('x');
    if (server_.Valid()) EXPECT_EQ(::WaitForSingleObject(server_.Get(), 60000), WAIT_OBJECT_0);
    ::DeleteFileA(log_.c_str());
    ::DeleteFileA(stop_.c_str());
  }
  // The server's log without its "ready" line.
  std::string Executes() {
    std::string text = ReadAll(log_);
    return text.substr(text.find("ready\n") + 6);
  }

  std::string log_;
  std::string stop_;
  framework::Handle server_;
};

TEST_F(DdeClientTest, ExecuteReachesTheServerOfTheNames) {
  EXPECT_TRUE(SendDdeExecute({"VorlaneDdeTest", "Commands"}, "[open(\"readme.txt\")]"));
  EXPECT_TRUE(SendDdeExecute({"VorlaneDdeTest", "Commands"}, "\"quoted\" and more"));
  EXPECT_EQ(Executes(), "execute Commands [open(\"readme.txt\")]\nexecute Commands \"quoted\" and more\n");
}

TEST_F(DdeClientTest, NothingIsSentWithoutAServerOfTheNames) {
  const DdeNames cases[] = {
      {"VorlaneNoSuchService", "Commands"},  // no server answers
      {"VorlaneDdeTest", "NoSuchTopic"},     // the server refuses the topic
      {"", "Commands"},                      // an empty name would reach any server
      {"VorlaneDdeTest", ""},
      {std::string(255, 'A'), std::string(255, 'A')},
  };
  for (const auto& names : cases) EXPECT_FALSE(SendDdeExecute(names, "x")) << names.service << ":" << names.topic;
  EXPECT_EQ(Executes(), "");
}

TEST_F(DdeClientTest, AServerHoldingTheExecuteCostsNoMoreThanTheTimeOut) {
  // The server receives the string and then answers nothing until told to
  // stop; the call returns on its own (a wait beyond the time-out would hang
  // here until the test's own time-out).
  EXPECT_FALSE(SendDdeExecute({"VorlaneDdeTest", "Stall"}, "hold", 500));
  EXPECT_EQ(Executes(), "execute Stall hold\n");
}

}  // namespace
}  // namespace vorlane::commands
