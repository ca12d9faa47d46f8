#include "core/startup/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorlane::startup {
namespace {

TEST(CommandLine, RunModeFromTheFirstArgument) {
  struct Case {
    std::vector<std::string> arguments;
    RunMode mode;
  };
  const Case cases[] = {
      {{}, RunMode::Normal},
      {{"/UNINSTALL", "list.txt"}, RunMode::Uninstaller},
      {{"/uninstall"}, RunMode::Uninstaller},
      {{"/C"}, RunMode::SetupOnly},
      {{"/c"}, RunMode::SetupOnly},
      {{"x", "/C"}, RunMode::Normal},
      {{"x", "/UNINSTALL"}, RunMode::Normal},
      {{"/CC"}, RunMode::Normal},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.arguments).mode, c.mode);
}

TEST(CommandLine, MonitorChoice) {
  struct Case {
    std::vector<std::string> arguments;
    std::int32_t choice;
  };
  const Case cases[] = {
      {{}, kNoMonitorChoice},
      {{"/m:2"}, 2},
      {{"/M:ALL"}, kAllMonitors},
      {{"/m:All"}, kAllMonitors},
      {{"/m:0"}, 0},
      {{"/m:"}, kNoMonitorChoice},             // three characters only
      {{"/m:x"}, kNoMonitorChoice},            // not a number
      {{"/m:2", "/m:x"}, 2},                   // a non-number leaves the earlier choice
      {{"/m:2", "/m:3"}, 3},                   // the last wins
      {{"/m:all", "/m:1"}, 1},
      {{"/m:-1"}, kNoMonitorChoice},
      {{"/m:2x"}, kNoMonitorChoice},
      {{"/m:99999999999"}, kNoMonitorChoice},  // does not fit 32 bits
      {{"/C", "/m:2"}, 2},
      {{"-m:2"}, kNoMonitorChoice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.back());
    EXPECT_EQ(ParseCommandLine(c.arguments).monitorChoice, c.choice);
  }
}

TEST(BeforeShowCommand, PrefixAndEnd) {
  struct Case {
    std::string field;
    std::optional<std::string> command;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"beforeshow=", ""},
      {"beforeshow=run.dll arg", "run.dll arg"},
      {"BeforeShow=tool.exe\nsecond line", "tool.exe"},
      {"BEFORESHOW=a\r\nb", "a\r"},
      {std::string("beforeshow=x\0y", 14), "x"},
      {"beforeshow", std::nullopt},
      {" beforeshow=x", std::nullopt},
      {"aftershow=x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(BeforeShowCommand(c.field), c.command);
  }
}

}  // namespace
}  // namespace vorlane::startup
