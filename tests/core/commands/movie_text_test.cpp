#include "core/commands/movie_text.h"

#include <gtest/gtest.h>

namespace vorlane::commands {
namespace {

TEST(CommandPrefix, FourFormsInOrderIgnoringCase) {
  struct Case {
    std::string_view text;
    std::size_t length;
    bool wait;
  };
  const Case cases[] = {
      {"vcommandw:setup", 10, true}, {"VW:setup", 3, true},   {"vcommand:setup", 9, false},
      {"VCommand:Setup", 9, false},  {"v:setup", 2, false},   {"vcommand_3asetup", 0, false},
      {"setup", 0, false},           {"v", 0, false},         {"", 0, false},
      {" v:setup", 0, false},        {"vcommandx:setup", 0, false},
  };
  for (const auto& c : cases) {
    const CommandPrefix prefix = FindCommandPrefix(c.text);
    EXPECT_EQ(prefix.length, c.length) << c.text;
    EXPECT_EQ(prefix.wait, c.wait) << c.text;
  }
}

TEST(Escapes, DecodeOrReturnTheInputUnchanged) {
  struct Case {
    std::string_view text;
    std::size_t start;
    std::string_view decoded;
  };
  const Case cases[] = {
      {"vcommand_3asetup", 1, "vcommand:setup"},
      {"my_file_2e.txt", 1, "my_file_2e.txt"},  // "_fi" is no escape: the whole decoding fails
      {"end_4", 1, "end_4"},                     // fewer than two characters after "_"
      {"a_41_42", 1, "aAB"},
      {"_3A_3a", 1, "::"},
      {"x_zz_41", 4, "x_zzA"},                  // characters before the start are copied
      {"mydoc_25\\a.txt", 1, "mydoc%\\a.txt"},
      {"_", 1, "_"},
      {"__41", 1, "__41"},
      {"", 1, ""},
      {"abc", 10, "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeEscapes(c.text, c.start), c.decoded) << c.text;
  EXPECT_EQ(DecodeEscapes("a_00b"), std::string("a\0b", 3));
}

TEST(DdeForm, ServiceAndTopicMustMatchExactly) {
  const DdeNames empty{};
  const DdeNames named{"Srv", "Top"};
  struct Case {
    std::string_view text;
    const DdeNames* names;
    bool consumed;
  };
  const Case cases[] = {
      {"dde:::whatever", &empty, true},
      {"DDE:::whatever", &empty, true},
      {"dde:::\"cmd\"", &empty, false},     // nothing after the closing quote
      {"dde:::\"cmd\" x", &empty, true},
      {"dde:::\"unclosed", &empty, false},
      {"dde:::", &empty, true},             // no quote: the parameter part is a blank
      {"dde::", &empty, false},
      {"dde:Srv:Top:run", &named, true},
      {"dde:srv:Top:run", &named, false},   // case counts
      {"dde:Srv:Top", &named, false},
      {"dde:Srv:Top:  \"a\"b", &named, true},
      {"exec:Srv:Top:run", &named, false},
      {"notepad.exe", &empty, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDdeForm(c.text, *c.names), c.consumed) << c.text;
}

TEST(DdeForm, WithoutTheLockBlockEveryDdeTextIsConsumed) {
  EXPECT_TRUE(IsDdeForm("dde:Srv:Top:run", std::nullopt));
  EXPECT_TRUE(IsDdeForm("DDE:", std::nullopt));
  EXPECT_FALSE(IsDdeForm("notepad.exe dde:", std::nullopt));
}

TEST(DdeForm, ExecuteTextIsWhatFollowsTheNamesAndNeedsBothNames) {
  const std::optional<DdeNames> named = DdeNames{"Srv", "Top"};
  const std::optional<DdeNames> empty = DdeNames{};
  const std::optional<DdeNames> noTopic = DdeNames{"Srv", ""};
  struct Case {
    std::string_view text;
    const std::optional<DdeNames>* names;
    std::optional<std::string> execute;
  };
  const Case cases[] = {
      {"dde:Srv:Top:[open(\"a.txt\")]", &named, "[open(\"a.txt\")]"},
      {"DDE:Srv:Top:  \"quoted\" rest  ", &named, "\"quoted\" rest"},
      {"dde:Srv:Top:", &named, ""},
      {"dde:Srv:Top:a:b:c", &named, "a:b:c"},
      {"dde:Srv:Top:\"nothing after\"", &named, std::nullopt},  // not consumed: launched instead
      {"dde:Other:Top:x", &named, std::nullopt},
      {"dde:::x", &empty, std::nullopt},  // consumed, but no name to send to
      {"dde:Srv::x", &noTopic, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DdeExecuteText(c.text, *c.names), c.execute) << c.text;
  EXPECT_EQ(DdeExecuteText("dde:Srv:Top:x", std::nullopt), std::nullopt);
}

class FixedFolders : public AliasFolders {
 public:
  std::string engine = "C:\\Games\\Engine";
  std::string documents = "C:\\Users\\Me\\Documents";
  std::string appData = "C:\\Users\\Me\\AppData";
  std::string working = "C:\\Temp\\Vrl_Rt\\";
  std::string EngineFolder() override { return engine; }
  std::string Documents() override { return documents; }
  std::string ApplicationData() override { return appData; }
  std::string WorkingFolder() override { return working; }
};

TEST(PathAlias, ExpandsTheFiveAliases) {
  FixedFolders folders;
  struct Case {
    std::string_view path;
    bool version6;
    std::optional<std::string> expanded;
  };
  const Case cases[] = {
      {"C:\\Movies\\Game\\local%/data/level1.txt", false, "C:\\Games\\Engine\\data\\level1.txt"},
      {"x\\mydoc%\\a.txt", false, "C:\\Users\\Me\\Documents\\a.txt"},
      {"MYAPPDATA%b.txt", false, "C:\\Users\\Me\\AppData\\b.txt"},
      {"mysol%/game.sol", false, "C:\\Users\\Me\\AppData\\Macromedia\\Flash Player\\localhost\\game.sol"},
      {"vtemp%x", false, "C:\\Temp\\Vrl_Rt\\x"},
      {"a\\mysol%\\x\\local%\\y", false, "C:\\Games\\Engine\\y"},  // "local" comes first in table order
      {"mydoc_25\\a.txt", true, "C:\\Users\\Me\\Documents\\a.txt"},
      {"mydoc_25\\a.txt", false, std::nullopt},
      {"local%", false, "C:\\Games\\Engine\\"},
      {"plain\\file.txt", false, std::nullopt},
      {"local", false, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandAlias(c.path, 1, c.version6, folders), c.expanded) << c.path;
}

TEST(PathAlias, StartPositionAndEmptyFolders) {
  FixedFolders folders;
  // The first occurrence lies before the start: that alias is not taken.
  EXPECT_EQ(ExpandAlias("local%a\\local%b", 3, false, folders), std::nullopt);
  EXPECT_EQ(ExpandAlias("xx\\local%b", 3, false, folders), "C:\\Games\\Engine\\b");
  folders.documents.clear();
  EXPECT_EQ(ExpandAlias("mydoc%/a/b.txt", 1, false, folders), "\\a\\b.txt");
  folders.appData.clear();
  EXPECT_EQ(ExpandAlias("mysol%a.sol", 1, false, folders), "a.sol");
}

TEST(PathAlias, UpperCasedPathsExpandToo) {
  FixedFolders folders;
  EXPECT_EQ(ExpandAlias("C:\\X\\LOCAL%\\DATA.TXT", 1, false, folders), "C:\\Games\\Engine\\DATA.TXT");
  EXPECT_EQ(ExpandAlias("VTEMP_25/A.TXT", 1, true, folders), "C:\\Temp\\Vrl_Rt\\A.TXT");
}

}  // namespace
}  // namespace vorlane::commands
