#include "core/items/uninstall_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::items {
namespace {

UninstallAction Folder(std::string path) {
  UninstallAction a;
  a.kind = UninstallKind::Folder;
  a.path = std::move(path);
  return a;
}
UninstallAction File(std::string path) {
  UninstallAction a;
  a.kind = UninstallKind::File;
  a.path = std::move(path);
  return a;
}
UninstallAction Ini(std::string file, std::string section, std::string key) {
  UninstallAction a;
  a.kind = UninstallKind::IniEntry;
  a.path = std::move(file);
  a.section = std::move(section);
  a.key = std::move(key);
  return a;
}
UninstallAction Registry(RegistryRoot root, std::string keyPath, std::string value = "") {
  UninstallAction a;
  a.kind = value.empty() ? UninstallKind::RegistryKey : UninstallKind::RegistryValue;
  a.root = root;
  a.keyPath = std::move(keyPath);
  a.valueName = std::move(value);
  return a;
}

TEST(UninstallList, WalksFromTheLastLineToTheFirst) {
  const auto actions = ParseUninstallList("D:C:\\Program Files\\Show\r\nF:C:\\Program Files\\Show\\show.exe\r\n");
  EXPECT_EQ(actions, (std::vector<UninstallAction>{File("C:\\Program Files\\Show\\show.exe"),
                                                   Folder("C:\\Program Files\\Show")}));
}

TEST(UninstallList, TypesIgnoreLetterCaseAndUnknownLinesAreSkipped) {
  const auto actions = ParseUninstallList("f:a.txt\nX:zzz\n\nd:dir\rF\nhello\nD:\n");
  EXPECT_EQ(actions, (std::vector<UninstallAction>{Folder(""), Folder("dir"), File("a.txt")}));
}

TEST(UninstallList, IniLines) {
  struct Case {
    const char* line;
    std::vector<UninstallAction> expected;
  };
  const std::vector<Case> cases = {
      {"I:C:\\x.ini|Main|Count", {Ini("C:\\x.ini", "Main", "Count")}},
      {"i:C:\\x.ini|Main|", {Ini("C:\\x.ini", "Main", "")}},
      {"I:C:\\x.ini|Main", {Ini("C:\\x.ini", "Main", "")}},
      {"I:C:\\x.ini|Main|a|b", {Ini("C:\\x.ini", "Main", "a|b")}},
      {"I:|Main|Count", {}},
      {"I:C:\\x.ini||Count", {}},
      {"I:C:\\x.ini", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseUninstallList(c.line), c.expected) << c.line;
}

TEST(UninstallList, RegistryLines) {
  struct Case {
    const char* line;
    std::vector<UninstallAction> expected;
  };
  const std::vector<Case> cases = {
      {"R:HKEY_CURRENT_USER/Software/Foo|Bar", {Registry(RegistryRoot::CurrentUser, "Software\\Foo", "Bar")}},
      {"r:hkey_current_user/Software/Foo", {Registry(RegistryRoot::CurrentUser, "Software\\Foo")}},
      {"R:HKEY_LOCAL_MACHINE/Software/A/B|", {Registry(RegistryRoot::LocalMachine, "Software\\A\\B")}},
      {"R:HKEY_CLASSES_ROOT/.vrl|x|y", {Registry(RegistryRoot::ClassesRoot, ".vrl", "x|y")}},
      {"R:HKEY_USERS/S", {Registry(RegistryRoot::Users, "S")}},
      {"R:HKEY_CURRENT_CONFIG/S", {Registry(RegistryRoot::CurrentConfig, "S")}},
      {"R:HKEY_DYN_DATA/S", {Registry(RegistryRoot::DynData, "S")}},
      {"R:HKLM/Software/Foo", {}},
      {"R:HKEY_CURRENT_USER", {}},
      {"R:|HKEY_CURRENT_USER/Software/Foo", {}},
      // A key deletion with no key path would empty the whole root.
      {"R:HKEY_CURRENT_USER/", {}},
      {"R:HKEY_CURRENT_USER///", {}},
      {"R:HKEY_CURRENT_USER/|Value", {Registry(RegistryRoot::CurrentUser, "", "Value")}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseUninstallList(c.line), c.expected) << c.line;
}

TEST(UninstallList, KeyPathIsCutTo255Characters) {
  const std::string longPath(300, 'k');
  const auto actions = ParseUninstallList("R:HKEY_CURRENT_USER/" + longPath);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].keyPath, std::string(255, 'k'));
}

TEST(UninstallTexts, SubKeyIsTheNameBeforeTheFirstExe) {
  EXPECT_EQ(UninstallTextsSubKey("MyShow.exe"), "MyShow");
  EXPECT_EQ(UninstallTextsSubKey("MyShow.EXE"), "MyShow");
  EXPECT_EQ(UninstallTextsSubKey("a.exe.b.exe"), "a");
  EXPECT_EQ(UninstallTextsSubKey("noext"), "");
  EXPECT_EQ(UninstallTextsSubKey("x.ex"), "");
}

TEST(UninstallTexts, DefaultsTable) {
  const auto& texts = UninstallTexts();
  EXPECT_EQ(texts[kConfirmationInfo].valueName, "lblUninstallConfirmationInfo");
  EXPECT_EQ(texts[kConfirmationInfo].defaultText, "Are you sure you want to remove %2 from your machine?");
  EXPECT_EQ(texts[kConfirmationYes].defaultText, "&Yes");
  EXPECT_EQ(texts[kSuccessOk].valueName, "lblUninstallSuccessOK");
  EXPECT_EQ(texts[kSuccessTitle].defaultText, "Uninstall Complete");
}

TEST(CleanupBatch, FourLinesEndedByCrLf) {
  EXPECT_EQ(CleanupBatchText("C:\\Show\\show.exe", "C:\\Show\\VSS1A.bat"),
            ":f\r\n"
            "del \"C:\\Show\\show.exe\"\r\n"
            "if exist \"C:\\Show\\show.exe\" goto f\r\n"
            "del \"C:\\Show\\VSS1A.bat\"\r\n");
}

TEST(CleanupBatch, AwkwardCharactersStayLiteral) {
  struct Case {
    const char* path;
    const char* quoted;
  };
  for (const Case& c : std::vector<Case>{{"C:\\My Show\\a.exe", "\"C:\\My Show\\a.exe\""},
                                         {"C:\\R&D\\a.exe", "\"C:\\R&D\\a.exe\""},
                                         {"C:\\100%\\a%PATH%.exe", "\"C:\\100%%\\a%%PATH%%.exe\""},
                                         {"C:\\x^y\\(1)\\a.exe", "\"C:\\x^y\\(1)\\a.exe\""}}) {
    EXPECT_EQ(BatchQuoted(c.path), c.quoted);
  }
}

TEST(DeleteExeArguments, DecimalHandlesOnly) {
  EXPECT_EQ(ParseHandleArgument("1234"), 1234u);
  EXPECT_EQ(ParseHandleArgument("0"), 0u);
  EXPECT_EQ(ParseHandleArgument(""), 0u);
  EXPECT_EQ(ParseHandleArgument("12a"), 0u);
  EXPECT_EQ(ParseHandleArgument("-5"), 0u);
  EXPECT_EQ(ParseHandleArgument("99999999999999999999999"), 0u);
}

TEST(UninstallList, SplitLinesKnowsAllThreeEndings) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string_view>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
}

}  // namespace
}  // namespace vorlane::items
