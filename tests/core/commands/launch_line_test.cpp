#include "core/commands/launch_line.h"

#include <gtest/gtest.h>

namespace vorlane::commands {
namespace {

TEST(LaunchLine, ProgramIsTheQuotedPartOrTheFirstWord) {
  struct Case {
    std::string_view text;
    std::optional<std::string> program;
    std::string arguments;
  };
  const Case cases[] = {
      {"notepad.exe readme.txt", "notepad.exe", "readme.txt"},
      {"notepad.exe", "notepad.exe", ""},
      {"\"C:\\Program Files\\App\\a.exe\" -x \"y z\"", "C:\\Program Files\\App\\a.exe", "-x \"y z\""},
      {"C:\\Program Files\\App\\a.exe", "C:\\Program", "Files\\App\\a.exe"},
      {"  tool.exe  a  ", "tool.exe", " a"},
      {"\"unclosed.exe a", std::nullopt, ""},
      {"\"a.exe\"b", std::nullopt, ""},
      {"\"\" x", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto line = SplitLaunchLine(c.text);
    ASSERT_EQ(line.has_value(), c.program.has_value()) << c.text;
    if (!line) continue;
    EXPECT_EQ(line->program, *c.program) << c.text;
    EXPECT_EQ(line->arguments, c.arguments) << c.text;
  }
}

TEST(LaunchLine, BatchFilesOnlyWithoutInterpreterSyntax) {
  struct Case {
    LaunchLine line;
    bool allowed;
  };
  const Case cases[] = {
      {{"notepad.exe", "a & b | c > d"}, true},  // a program receives its arguments as they are
      {{"run.bat", "one two"}, true},
      {{"run.BAT", "one & del x"}, false},
      {{"RUN.CMD", "a|b"}, false},
      {{"run.cmd", "%PATH%"}, false},
      {{"run.bat", "(x)"}, false},
      {{"run&x.bat", ""}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(MayLaunch(c.line), c.allowed) << c.line.program << " " << c.line.arguments;
}

TEST(LaunchLine, ProcessCommandLineQuotesTheProgram) {
  EXPECT_EQ(ProcessCommandLine({"C:\\a b\\c.exe", "x y"}), "\"C:\\a b\\c.exe\" x y");
  EXPECT_EQ(ProcessCommandLine({"c.exe", ""}), "\"c.exe\"");
}

}  // namespace
}  // namespace vorlane::commands
