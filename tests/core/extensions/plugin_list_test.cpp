// The plug-in list, name matching and program runner texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/extensions/plugin_list.h"

namespace vorlane::extensions {
namespace {

std::vector<PluginDefinition> Parse(const std::string& list) {
  return ParsePluginList(std::span(reinterpret_cast<const std::uint8_t*>(list.data()), list.size()));
}

TEST(PluginList, DefinitionsInListOrder) {
  struct Case {
    std::string list;
    std::vector<std::vector<std::string>> rows;  // name, file, parameters
  };
  const Case cases[] = {
      {"calc\vcalc.dll mode=1\n", {{"calc", "calc.dll", "mode=1"}}},
      // The file is lower-cased, the parameters keep everything after the first blank.
      {"Db\vDB.DLL  a b\n", {{"Db", "db.dll", " a b"}}},
      // Without a blank: no file, the whole text as parameters.
      {"x\vnoblank\n", {{"x", "", "noblank"}}},
      // Without a name: an empty one; the name does not carry over to the next row.
      {"a\va.dll 1\nb.dll 2\n", {{"a", "a.dll", "1"}, {"", "b.dll", "2"}}},
      // A second VT replaces the name; zero bytes are text like any other.
      {std::string("old\vnew\vn.dll p\0q\n", 19), {{"new", "n.dll", std::string("p\0q", 3)}}},
      // Whatever follows the last LF is ignored.
      {"a\va.dll\ntail\vtail.dll x", {{"a", "", "a.dll"}}},
      {"", {}},
      {"\n", {{"", "", ""}}},
  };
  for (const Case& c : cases) {
    const auto rows = Parse(c.list);
    ASSERT_EQ(rows.size(), c.rows.size()) << c.list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].name, c.rows[i][0]) << c.list;
      EXPECT_EQ(rows[i].file, c.rows[i][1]) << c.list;
      EXPECT_EQ(rows[i].parameters, c.rows[i][2]) << c.list;
    }
  }
}

TEST(PluginList, NoMoreThanAHundredRows) {
  std::string list;
  for (int i = 0; i < 150; ++i) list += "p" + std::to_string(i) + "\vp" + std::to_string(i) + ".dll\n";
  const auto rows = Parse(list);
  ASSERT_EQ(rows.size(), kMaxPlugins);
  EXPECT_EQ(rows.front().name, "p0");
  EXPECT_EQ(rows.back().name, "p99");
  // A whole field of separators, and one name filling the field without an LF.
  std::string separators;
  for (int i = 0; i < 16384; ++i) separators.push_back(i % 2 ? '\n' : '\v');
  EXPECT_EQ(Parse(separators).size(), kMaxPlugins);
  EXPECT_TRUE(Parse(std::string(16384, 'n')).empty());
}

TEST(PluginList, NameMatchesTheLowerCasedStartOfTheText) {
  struct Case {
    const char* text;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"calc add 1", "calc", true},   {"CALC add", "calc", true},     {"calcx go", "calc", true},
      {"calcx go", "calcx", true},    {"calc add", "Calc", false},    {"cal", "calc", false},
      {"calc", "calc", true},         {"x", "", true},                {"db.query", "db", true},
  };
  for (const Case& c : cases) EXPECT_EQ(PluginNameMatches(c.text, c.name), c.matches) << c.text << " / " << c.name;
}

TEST(ProgramText, FileParametersAndKind) {
  struct Case {
    const char* text;
    const char* file;
    const char* parameters;
    ProgramKind kind;
  };
  const Case cases[] = {
      {"tool.exe /q", "tool.exe", "/q", ProgramKind::Executable},
      {"TOOL.EXE", "TOOL.EXE", "", ProgramKind::Executable},
      {"tool.dat /q", "tool.dat", "/q", ProgramKind::Other},
      {"run.dll logo.bmp 5", "run.dll", "logo.bmp 5", ProgramKind::Library},
      {"Run.Dll", "Run.Dll", "", ProgramKind::Library},
      {"logo.bmp", "logo.bmp", "", ProgramKind::Other},
      {"sub.dll\\tool", "sub.dll\\tool", "", ProgramKind::Other},
      {"dll", "dll", "", ProgramKind::Other},
      {"", "", "", ProgramKind::Other},
      {" tool.exe", "", "tool.exe", ProgramKind::Other},
  };
  for (const Case& c : cases) {
    const ProgramRequest request = ParseProgramText(c.text);
    EXPECT_EQ(request.file, c.file) << c.text;
    EXPECT_EQ(request.parameters, c.parameters) << c.text;
    EXPECT_EQ(request.kind, c.kind) << c.text;
  }
  EXPECT_EQ(DoubleZeroTerminated("a b"), std::string("a b\0\0", 5));
}

TEST(FaultText, NamesTheFaultAndWhere) {
  FaultReport fault;
  fault.code = 0xC0000005u;
  fault.address = 0x1000123F;
  fault.module = "calc.dll";
  fault.accessAddress = 0;
  EXPECT_EQ(FaultText(fault), "Access violation at address 1000123F in module 'calc.dll'. Read of address 00000000.");
  fault.accessWrite = true;
  fault.accessAddress = 0x10;
  EXPECT_EQ(FaultText(fault), "Access violation at address 1000123F in module 'calc.dll'. Write of address 00000010.");
  fault.code = 0xE0001234u;
  fault.module.clear();
  EXPECT_EQ(FaultText(fault), "External exception E0001234 at address 1000123F.");
}

}  // namespace
}  // namespace vorlane::extensions
