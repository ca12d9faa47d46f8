#include "core/commands/registry_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <variant>

#include "core/commands/text_rules.h"

namespace vorlane::commands {
namespace {

TEST(RegistrySpec, ParsesTypeRootKeyNameAndData) {
  struct Case {
    std::string_view text;
    RegistryType type;
    RegistryRoot root;
    std::string_view keyPath;
    std::string_view valueName;
    std::string_view data;
  };
  using T = RegistryType;
  using R = RegistryRoot;
  const Case cases[] = {
      {"HKEY_CURRENT_USER\\Software\\Example\\Level=1", T::String, R::CurrentUser, "Software\\Example", "Level", "1"},
      {"INTEGER:HKEY_CURRENT_USER\\Software\\Example\\Count=42", T::Integer, R::CurrentUser, "Software\\Example",
       "Count", "42"},
      {"int:Software\\Example\\Count=abc", T::Integer, R::CurrentUser, "Software\\Example", "Count", "abc"},
      {"Int:hkey_local_machine\\A\\B", T::Integer, R::LocalMachine, "A", "B", ""},
      {"string:HKEY_CLASSES_ROOT\\.txt\\=x", T::String, R::ClassesRoot, ".txt", "", "x"},
      {"HKEY_USERS\\Software\\X\\Y=1", T::String, R::CurrentUser, "HKEY_USERS\\Software\\X", "Y", "1"},
      {"Level=3", T::String, R::CurrentUser, "Level=3", "", ""},
      {"DWORD:Software\\A\\B=1", T::String, R::CurrentUser, "DWORD:Software\\A", "B", "1"},
      {"Software\\A\\B=x=y&z", T::String, R::CurrentUser, "Software\\A", "B", "x=y&z"},
      {"Software\\A\\B=C:\\x", T::String, R::CurrentUser, "Software\\A\\B=C:", "x", ""},
      {"HKEY_CURRENT_USER\\Name", T::String, R::CurrentUser, "Name", "", ""},
      {"HKEY_CURRENT_USER\\\\Name", T::String, R::CurrentUser, "", "Name", ""},
      {"", T::String, R::CurrentUser, "", "", ""},
  };
  for (const auto& c : cases) {
    const RegistrySpec spec = ParseRegistrySpec(c.text);
    EXPECT_EQ(spec.type, c.type) << c.text;
    EXPECT_EQ(spec.root, c.root) << c.text;
    EXPECT_EQ(spec.keyPath, c.keyPath) << c.text;
    EXPECT_EQ(spec.valueName, c.valueName) << c.text;
    EXPECT_EQ(spec.data, c.data) << c.text;
  }
}

// A registry in memory: keys by root and lower-cased path, values typed.
class MemoryRegistry : public RegistryAccess {
 public:
  using Value = std::variant<std::string, std::int32_t>;
  using Values = std::map<std::string, Value>;
  std::map<std::pair<RegistryRoot, std::string>, Values> keys;
  std::vector<bool> closedWithFlush;

  class Key : public RegistryKey {
   public:
    Key(MemoryRegistry& owner, Values& values, bool lazy) : owner_(owner), values_(values), lazy_(lazy) {}
    bool ValueExists(const std::string& name) override { return values_.count(LowerAscii(name)) != 0; }
    std::optional<std::string> ReadString(const std::string& name) override {
      const auto it = values_.find(LowerAscii(name));
      if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
      return std::get<std::string>(it->second);
    }
    std::optional<std::int32_t> ReadInteger(const std::string& name) override {
      const auto it = values_.find(LowerAscii(name));
      if (it == values_.end() || !std::holds_alternative<std::int32_t>(it->second)) return std::nullopt;
      return std::get<std::int32_t>(it->second);
    }
    bool WriteString(const std::string& name, const std::string& data) override {
      values_[LowerAscii(name)] = data;
      return true;
    }
    bool WriteInteger(const std::string& name, std::int32_t data) override {
      values_[LowerAscii(name)] = data;
      return true;
    }
    void Close() override { owner_.closedWithFlush.push_back(!lazy_); }

   private:
    MemoryRegistry& owner_;
    Values& values_;
    bool lazy_;
  };

  std::unique_ptr<RegistryKey> OpenForWrite(RegistryRoot root, const std::string& path, bool lazy) override {
    return std::make_unique<Key>(*this, keys[{root, LowerAscii(path)}], lazy);
  }
  std::unique_ptr<RegistryKey> OpenForRead(RegistryRoot root, const std::string& path) override {
    const auto it = keys.find({root, LowerAscii(path)});
    if (it == keys.end()) return nullptr;
    return std::make_unique<Key>(*this, it->second, true);
  }
};

TEST(RegistryCommands, ReadAnswersFollowTheStatusReached) {
  MemoryRegistry registry;
  registry.keys[{RegistryRoot::CurrentUser, "software\\example"}]["name"] = std::string("Ann&Bob");
  registry.keys[{RegistryRoot::CurrentUser, "software\\example"}]["count"] = std::int32_t{-7};
  struct Case {
    std::string_view spec;
    std::string_view answer;
  };
  const Case cases[] = {
      {"HKEY_CURRENT_USER\\Software\\Missing\\Level=1", "RegFound=nothing&RegValue=1"},
      {"HKEY_CURRENT_USER\\Software\\Example\\Level=1", "RegFound=key&RegValue=1"},
      {"Software\\Example\\Name", "RegFound=value&RegValue=Ann&Bob"},
      {"INT:Software\\Example\\Count=0", "RegFound=value&RegValue=-7"},
      // A value of another type: the status stays, the value is the data part.
      {"INT:Software\\Example\\Name=5", "RegFound=value&RegValue=5"},
      {"Software\\Example\\Count=d", "RegFound=value&RegValue=d"},
      {"HKEY_LOCAL_MACHINE\\Software\\Example\\Name", "RegFound=nothing&RegValue="},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadRegistryValue(c.spec, registry), c.answer) << c.spec;
}

TEST(RegistryCommands, WriteThenReadRoundTripsAndHonoursLazyWriting) {
  MemoryRegistry registry;
  WriteRegistryValue("INTEGER:HKEY_CURRENT_USER\\Software\\Example\\Count=42", true, registry);
  WriteRegistryValue("Software\\Example\\Title=Hello, world", false, registry);
  EXPECT_EQ(registry.closedWithFlush, (std::vector<bool>{false, true}));
  EXPECT_EQ(ReadRegistryValue("INT:HKEY_CURRENT_USER\\Software\\Example\\Count", registry),
            "RegFound=value&RegValue=42");
  EXPECT_EQ(ReadRegistryValue("Software\\Example\\Title", registry), "RegFound=value&RegValue=Hello, world");
}

TEST(RegistryCommands, IntegerWriteOfNonNumberCreatesTheKeyOnly) {
  MemoryRegistry registry;
  WriteRegistryValue("int:Software\\Example\\Count=abc", true, registry);
  WriteRegistryValue("int:Software\\Example\\Hex=$10", true, registry);
  const auto key = registry.keys.find({RegistryRoot::CurrentUser, "software\\example"});
  ASSERT_NE(key, registry.keys.end());
  EXPECT_TRUE(key->second.empty());
}

TEST(RegistryCommands, UnknownRootAndNoBackslashFormsAddressWhatTheTextSays) {
  MemoryRegistry registry;
  WriteRegistryValue("HKEY_USERS\\Software\\X\\Y=1", true, registry);
  WriteRegistryValue("Level=3", true, registry);
  EXPECT_EQ(std::get<std::string>(registry.keys[{RegistryRoot::CurrentUser, "hkey_users\\software\\x"}]["y"]), "1");
  EXPECT_EQ(std::get<std::string>(registry.keys[{RegistryRoot::CurrentUser, "level=3"}][""]), "");
}

}  // namespace
}  // namespace vorlane::commands
