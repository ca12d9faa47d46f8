#include "core/commands/launch_line.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vorlane::commands {
namespace {

// The programs that exist for these tests, by the names a lookup finds them
// under; the resolver answers a full path as the system's lookup does.
std::string Resolve(std::string_view name) {
  static const std::set<std::string, std::less<>> existing = {
      "notepad.exe",
      "C:\\Program Files\\Vorlane Test Tool\\tool.exe",
      "C:\\Other Files\\Viewer",
      "C:\\Other Files\\Viewer Two\\two.exe",
      "C:\\a b c",
  };
  return existing.count(name) ? "FULL:" + std::string(name) : std::string();
}

TEST(LaunchLine, ReadAsTheSystemReadsACommandLine) {
  struct Case {
    std::string_view text;
    std::optional<std::string> program;  // as resolved
    std::string arguments;
  };
  const Case cases[] = {
      {"notepad.exe readme.txt", "FULL:notepad.exe", "readme.txt"},
      {"notepad.exe", "FULL:notepad.exe", ""},
      {"  notepad.exe  a  ", "FULL:notepad.exe", " a"},
      {"\"notepad.exe\" -x \"y z\"", "FULL:notepad.exe", "-x \"y z\""},
      // Unquoted paths with blanks: the shortest leading words naming a program.
      {"C:\\Program Files\\Vorlane Test Tool\\tool.exe /x \"a b\"",
       "FULL:C:\\Program Files\\Vorlane Test Tool\\tool.exe", "/x \"a b\""},
      {"C:\\Program Files\\Vorlane Test Tool\\tool.exe", "FULL:C:\\Program Files\\Vorlane Test Tool\\tool.exe", ""},
      {"C:\\Other Files\\Viewer Two\\two.exe x", "FULL:C:\\Other Files\\Viewer", "Two\\two.exe x"},
      {"C:\\a b c", "FULL:C:\\a b c", ""},
      {"C:\\a  b c", std::nullopt, ""},  // the blanks are part of the name
      // Quoted: only the quoted part is tried.
      {"\"C:\\Other Files\\Viewer Two\\two.exe\" x", "FULL:C:\\Other Files\\Viewer Two\\two.exe", "x"},
      {"\"C:\\Other Files\\Viewer\" Two", "FULL:C:\\Other Files\\Viewer", "Two"},
      {"\"C:\\Program Files\\Vorlane Test Tool\\missing.exe\" x", std::nullopt, ""},
      // Nothing named, or no program at all.
      {"C:\\Program Files\\Vorlane Missing Tool\\tool.exe /x", std::nullopt, ""},
      {"\"unclosed.exe a", std::nullopt, ""},
      {"\"notepad.exe\"b", std::nullopt, ""},
      {"\"\" x", std::nullopt, ""},
      {"\" \" x", std::nullopt, ""},
      {"\"\"\"", std::nullopt, ""},
      {"   \t ", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto line = ReadLaunchLine(c.text, Resolve);
    ASSERT_EQ(line.has_value(), c.program.has_value()) << c.text;
    if (!line) continue;
    EXPECT_EQ(line->program, *c.program) << c.text;
    EXPECT_EQ(line->arguments, c.arguments) << c.text;
  }
}

TEST(LaunchLine, LeadingPartsAreTriedShortestFirstAndBounded) {
  std::vector<std::string> tried;
  const auto record = [&tried](std::string_view name) {
    tried.emplace_back(name);
    return std::string();
  };
  EXPECT_FALSE(ReadLaunchLine("a b\tc  d", record));
  EXPECT_EQ(tried, (std::vector<std::string>{"a", "a b", "a b\tc", "a b\tc  d"}));

  // Nothing longer than a name can be is tried, so a long text costs no more.
  tried.clear();
  const std::string longText = "x" + std::string(kLongestProgramName, ' ') + "y z";
  EXPECT_FALSE(ReadLaunchLine(std::string(kLongestProgramName - 1, 'p') + " q r", record));
  EXPECT_EQ(tried.size(), 1u);
  EXPECT_EQ(tried.front().size(), kLongestProgramName - 1);
  tried.clear();
  EXPECT_FALSE(ReadLaunchLine(longText, record));
  EXPECT_EQ(tried, std::vector<std::string>{"x"});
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
