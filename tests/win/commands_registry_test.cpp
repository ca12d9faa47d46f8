// The registry commands against the real registry of the test prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include "commands/registry_access.h"
#include "core/commands/registry_commands.h"

namespace vorlane::commands {
namespace {

constexpr const char* kBase = "Software\\VorlaneTests\\Registry";

class RegistryCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kBase); }
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kBase); }

  std::string Read(const std::string& spec) { return ReadRegistryValue(spec, registry); }
  void Write(const std::string& spec, bool lazy = true) { WriteRegistryValue(spec, lazy, registry); }

  static bool KeyExists(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
  }
  static std::optional<DWORD> StoredDword(const std::string& path, const char* name) {
    DWORD value = 0, size = sizeof(value), type = 0;
    if (::RegGetValueA(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_ANY, &type, &value, &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
      return std::nullopt;
    return value;
  }
  static std::optional<std::string> StoredString(const std::string& path, const char* name) {
    char buffer[512] = {};
    DWORD size = sizeof(buffer), type = 0;
    if (::RegGetValueA(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_ANY, &type, buffer, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      return std::nullopt;
    return std::string(buffer);
  }

  WinRegistryAccess registry;
  const std::string base = kBase;
};

TEST_F(RegistryCommandsTest, ReadOfAMissingKeyAnswersNothingWithTheDataPart) {
  EXPECT_EQ(Read("HKEY_CURRENT_USER\\" + base + "\\Example\\Level=1"), "RegFound=nothing&RegValue=1");
}

TEST_F(RegistryCommandsTest, IntegerRoundTripLeavesADwordInTheRegistry) {
  Write("INTEGER:HKEY_CURRENT_USER\\" + base + "\\Example\\Count=42", false);
  EXPECT_EQ(StoredDword(base + "\\Example", "Count"), 42u);
  EXPECT_EQ(Read("INT:HKEY_CURRENT_USER\\" + base + "\\Example\\Count"), "RegFound=value&RegValue=42");
  Write("int:" + base + "\\Example\\Count=-5");
  EXPECT_EQ(Read("int:" + base + "\\Example\\Count"), "RegFound=value&RegValue=-5");
}

TEST_F(RegistryCommandsTest, StatusWordsAgainstTheRealRegistry) {
  Write(base + "\\Example\\Name=Ann&Bob=1");
  Write("INT:" + base + "\\Example\\Count=7");
  struct Case {
    std::string spec;
    std::string answer;
  };
  const Case cases[] = {
      {base + "\\Example\\Name", "RegFound=value&RegValue=Ann&Bob=1"},
      {base + "\\Example\\Missing=fallback", "RegFound=key&RegValue=fallback"},
      {base + "\\Nowhere\\Name=x", "RegFound=nothing&RegValue=x"},
      // A value of another type than asked for: the status stays "value", the data part answers.
      {"INT:" + base + "\\Example\\Name=9", "RegFound=value&RegValue=9"},
      {base + "\\Example\\Count=s", "RegFound=value&RegValue=s"},
      {"STRING:HKEY_CURRENT_USER\\" + base + "\\Example\\Name", "RegFound=value&RegValue=Ann&Bob=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.spec), c.answer) << c.spec;
}

TEST_F(RegistryCommandsTest, IntegerWriteOfANonNumberCreatesOnlyTheKey) {
  Write("int:" + base + "\\Example\\Count=abc");
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, base + "\\Example"));
  EXPECT_EQ(StoredDword(base + "\\Example", "Count"), std::nullopt);
  EXPECT_EQ(Read(base + "\\Example\\Count=none"), "RegFound=key&RegValue=none");
}

TEST_F(RegistryCommandsTest, UnknownRootBecomesPartOfTheKeyPath) {
  Write("HKEY_USERS\\" + base + "\\X\\Y=1");
  EXPECT_EQ(StoredString("HKEY_USERS\\" + base + "\\X", "Y"), "1");
  EXPECT_FALSE(KeyExists(HKEY_USERS, base + "\\X"));
  ::RegDeleteTreeA(HKEY_CURRENT_USER, "HKEY_USERS");
}

TEST_F(RegistryCommandsTest, NoBackslashAddressesTheDefaultValueOfThatKey) {
  Write(base + "\\Level=3");  // key "...\Registry", value "Level", data "3"
  EXPECT_EQ(StoredString(base, "Level"), "3");
  // Without any backslash the whole text is the key path.
  Write("VorlaneTestsLevel=3");
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "VorlaneTestsLevel=3"));
  EXPECT_EQ(Read("VorlaneTestsLevel=3"), "RegFound=value&RegValue=");
  ::RegDeleteTreeA(HKEY_CURRENT_USER, "VorlaneTestsLevel=3");
}

TEST_F(RegistryCommandsTest, DefaultValueAndEmptyData) {
  Write(base + "\\Example\\=default text");
  EXPECT_EQ(StoredString(base + "\\Example", nullptr), "default text");
  EXPECT_EQ(Read(base + "\\Example\\"), "RegFound=value&RegValue=default text");
  Write(base + "\\Example\\Empty=");
  EXPECT_EQ(Read(base + "\\Example\\Empty=unused"), "RegFound=value&RegValue=");
}

TEST_F(RegistryCommandsTest, ClassesRootIsReachable) {
  EXPECT_EQ(Read("HKEY_CLASSES_ROOT\\VorlaneNoSuchClass\\X=1"), "RegFound=nothing&RegValue=1");
  EXPECT_EQ(Read("HKEY_CLASSES_ROOT\\CLSID\\NoSuchValue=2"), "RegFound=key&RegValue=2");
}

}  // namespace
}  // namespace vorlane::commands
