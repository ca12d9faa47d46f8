#include "core/prefs/preferences.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/settings/offsets.h"

namespace vorlane::prefs {
namespace {

using settings::SettingsRecord;

// Leaves every option to the user: policies at 2 (0 forces, so a zero record forces all).
SettingsRecord Unforced() {
  SettingsRecord record;
  for (const auto& info : PreferenceTable()) record.SetInt32(info.policyOffset, 2);
  return record;
}

class FakeStore final : public PreferenceStore {
 public:
  std::optional<std::int32_t> Read(std::string_view name) override {
    const auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool Write(std::string_view name, std::int32_t value) override {
    if (readOnly) return false;
    values[std::string(name)] = value;
    ++writes;
    return true;
  }
  std::map<std::string, std::int32_t> values;
  int writes = 0;
  bool readOnly = false;
};

TEST(Preferences, TableNamesTheNineValuesInPolicyOrder) {
  const char* names[] = {"MouseInteraction", "KeyboardInteraction", "DisplayRight",    "Mute",          "AudioMute",
                         "Desktop_Icon",     "SystemTray_Icon",     "AlwaysOnTop",     "WindowsStartup"};
  ASSERT_EQ(PreferenceTable().size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(PreferenceTable()[i].name, names[i]);
    EXPECT_EQ(PreferenceTable()[i].defaultOffset, 33436u + i);
  }
  Preferences prefs;
  for (std::size_t i = 0; i < 9; ++i) {
    prefs.At(i) = static_cast<std::int32_t>(100 + i);
    ASSERT_NE(prefs.Find(names[i]), nullptr);
    EXPECT_EQ(*prefs.Find(names[i]), static_cast<std::int32_t>(100 + i));
  }
  EXPECT_EQ(prefs.MouseInteraction, 100);
  EXPECT_EQ(prefs.WindowsStartup, 108);
  EXPECT_EQ(prefs.Find("mouseinteraction"), nullptr);
}

TEST(Preferences, DefaultsComeFromTheSettingsBytes) {
  SettingsRecord record = Unforced();
  record.SetByte(settings::kDefaultMouseInteraction, 1);
  record.SetByte(settings::kDefaultKeyboardInteraction, 0);
  record.SetByte(settings::kDefaultMute, 1);
  record.SetByte(settings::kDefaultWindowsStartup, 1);
  Preferences prefs;
  Load(prefs, record, nullptr);
  EXPECT_EQ(prefs.MouseInteraction, 1);
  EXPECT_EQ(prefs.KeyboardInteraction, 0);
  EXPECT_EQ(prefs.DisplayRight, 0);
  EXPECT_EQ(prefs.Mute, 1);
  EXPECT_EQ(prefs.WindowsStartup, 1);
}

TEST(Preferences, PoliciesForceTheirValues) {
  struct Case {
    std::uint32_t policyOffset;
    std::int32_t policy;
    std::uint8_t userValue;  // the default byte, standing for the user's choice
    std::int32_t Preferences::*field;
    std::int32_t expected;
  } cases[] = {
      {settings::kPolicyMouseInteraction, 0, 1, &Preferences::MouseInteraction, 0},
      {settings::kPolicyMouseInteraction, 1, 0, &Preferences::MouseInteraction, 1},
      {settings::kPolicyMouseInteraction, 2, 0, &Preferences::MouseInteraction, 0},
      {settings::kPolicyMouseInteraction, 7, 1, &Preferences::MouseInteraction, 1},
      {settings::kPolicyMouseInteraction, -1, 1, &Preferences::MouseInteraction, -1},  // signed: forces
      {settings::kPolicyKeyboardInteraction, 0, 1, &Preferences::KeyboardInteraction, 0},
      {settings::kPolicyDisplayRight, 1, 0, &Preferences::DisplayRight, 1},
      {settings::kPolicySound, 0, 0, &Preferences::Mute, 1},  // sound policy 0: muted
      {settings::kPolicySound, 1, 1, &Preferences::Mute, 0},
      {settings::kPolicySound, 2, 1, &Preferences::Mute, 1},
      {settings::kPolicyBackgroundAudio, 0, 0, &Preferences::AudioMute, 1},
      {settings::kPolicyDesktopIcon, 1, 0, &Preferences::Desktop_Icon, 1},
      {settings::kPolicyTrayIcon, 0, 1, &Preferences::SystemTray_Icon, 0},
      {settings::kPolicyAlwaysOnTop, 1, 0, &Preferences::AlwaysOnTop, 1},
      {settings::kWindowsStartupAllowed, 0, 1, &Preferences::WindowsStartup, 0},
      {settings::kWindowsStartupAllowed, 1, 0, &Preferences::WindowsStartup, 0},  // only 0 forces
      {settings::kWindowsStartupAllowed, 1, 1, &Preferences::WindowsStartup, 1},
  };
  for (const auto& c : cases) {
    SettingsRecord record = Unforced();
    record.SetInt32(c.policyOffset, c.policy);
    for (const auto& info : PreferenceTable()) record.SetByte(info.defaultOffset, c.userValue);
    Preferences prefs;
    Load(prefs, record, nullptr);
    EXPECT_EQ(prefs.*c.field, c.expected) << c.policyOffset << " = " << c.policy;
  }
  const SettingsRecord allZero;
  Preferences prefs;
  Load(prefs, allZero, nullptr);
  EXPECT_EQ(prefs.MouseInteraction, 0);
  EXPECT_EQ(prefs.Mute, 1);
  EXPECT_EQ(prefs.AudioMute, 1);
  SettingsRecord extreme = Unforced();
  extreme.SetInt32(settings::kPolicySound, INT32_MIN);
  Load(prefs, extreme, nullptr);
  EXPECT_EQ(prefs.Mute, INT32_MAX);
}

TEST(Preferences, StoredValuesOverrideDefaultsButNotPolicies) {
  SettingsRecord record = Unforced();
  record.SetInt32(settings::kPolicyKeyboardInteraction, 1);
  FakeStore store;
  store.values = {{"MouseInteraction", 0}, {"KeyboardInteraction", 0}, {"AlwaysOnTop", 1}};
  Preferences prefs;
  Load(prefs, record, &store);
  EXPECT_EQ(prefs.MouseInteraction, 0);
  EXPECT_EQ(prefs.KeyboardInteraction, 1);
  EXPECT_EQ(prefs.AlwaysOnTop, 1);
  EXPECT_EQ(prefs.DisplayRight, 0);  // missing value keeps the default
  EXPECT_EQ(store.writes, 0);
}

// Reset-once on for "DemoApp", the mouse on by default.
SettingsRecord ResetOnce() {
  SettingsRecord record = Unforced();
  record.SetByte(settings::kWriteDefaultsOnce, 1);
  record.SetText(settings::kApplicationId, "DemoApp");
  record.SetByte(settings::kDefaultMouseInteraction, 1);
  return record;
}

TEST(Preferences, ResetOnceWritesMarkerAndDefaultsOnlyTheFirstTime) {
  const SettingsRecord record = ResetOnce();
  FakeStore store;
  store.values = {{"MouseInteraction", 0}};
  Preferences prefs;
  Load(prefs, record, &store);
  EXPECT_EQ(prefs.MouseInteraction, 1);  // the stored 0 is replaced by the default
  EXPECT_EQ(store.values["DemoApp"], 1);
  EXPECT_EQ(store.values["MouseInteraction"], 1);
  EXPECT_EQ(store.writes, 10);

  store.values["MouseInteraction"] = 0;
  Load(prefs, record, &store);
  EXPECT_EQ(prefs.MouseInteraction, 0);  // marker present: the user's choice stays
  EXPECT_EQ(store.writes, 10);
}

// A key that can be read but not written: the reset cannot be recorded, so
// it does not happen, and the user's stored values keep counting.
TEST(Preferences, ResetOnceThatCannotBeRecordedKeepsTheStoredValues) {
  const SettingsRecord record = ResetOnce();
  FakeStore store;
  store.readOnly = true;
  store.values = {{"MouseInteraction", 0}};
  Preferences prefs;
  Load(prefs, record, &store);
  EXPECT_EQ(prefs.MouseInteraction, 0);
  EXPECT_EQ(store.values.count("DemoApp"), 0u);
}

TEST(Preferences, UserMayChooseFollowsThePolicyKind) {
  SettingsRecord record = Unforced();
  const auto& mouse = PreferenceTable()[0];
  const auto& startup = PreferenceTable()[8];
  EXPECT_TRUE(UserMayChoose(mouse, record));
  record.SetInt32(mouse.policyOffset, 1);
  EXPECT_FALSE(UserMayChoose(mouse, record));
  record.SetInt32(startup.policyOffset, 1);
  EXPECT_TRUE(UserMayChoose(startup, record));
  record.SetInt32(startup.policyOffset, 0);
  EXPECT_FALSE(UserMayChoose(startup, record));
}

// A forced value is never the user's choice: every policy below 2 (the
// start-up policy: only 0) hides the option, and the value it forces is what
// the hidden box shows (checked exactly when that value is 1).
TEST(Preferences, ForcedValueHidesTheOptionForEveryForcingPolicy) {
  const struct {
    std::size_t index;
    std::int32_t policy;
    std::optional<std::int32_t> forced;
  } cases[] = {
      {0, 0, 0},   {0, 1, 1},   {0, 2, std::nullopt}, {0, 1000, std::nullopt}, {0, -1, -1}, {0, INT32_MIN, INT32_MIN},
      {3, 0, 1},   {3, 1, 0},   {3, 2, std::nullopt}, {3, -1, 2},              {4, 0, 1},  {4, 1, 0},
      {8, 0, 0},   {8, 1, std::nullopt},  {8, -1, std::nullopt}, {8, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    SettingsRecord record = Unforced();
    const PreferenceInfo& info = PreferenceTable()[c.index];
    record.SetInt32(info.policyOffset, c.policy);
    EXPECT_EQ(ForcedValue(info, record), c.forced) << info.name << " policy " << c.policy;
    EXPECT_EQ(UserMayChoose(info, record), !c.forced.has_value()) << info.name << " policy " << c.policy;
  }
}

TEST(Preferences, KeyPathIsTheProgramFileNameWithItsExtension) {
  const struct {
    const char* path;
    std::string expected;
  } cases[] = {
      {"C:\\Games\\Movie.exe", "Software\\Talvenor\\V2\\Movie.exe"},
      {"Movie.exe", "Software\\Talvenor\\V2\\Movie.exe"},
      {"Z:/tmp/run/Two Words.EXE", "Software\\Talvenor\\V2\\Two Words.EXE"},
      {"C:Movie", "Software\\Talvenor\\V2\\Movie"},
      {"", "Software\\Talvenor\\V2\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(PreferencesKeyPath(c.path), c.expected) << c.path;
  const std::string longName(251, 'n');
  EXPECT_EQ(PreferencesKeyPath("C:\\x\\" + longName + ".exe"), "Software\\Talvenor\\V2\\" + longName + ".exe");
}

}  // namespace
}  // namespace vorlane::prefs
