#pragma once
// The nine per-user preferences: process-wide 32-bit values (1 on, 0 off),
// their defaults in the settings record and the policy fields that force them.
// Loading follows one fixed order: defaults, stored values, then policies.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/settings/settings_record.h"

namespace vorlane::prefs {

enum class PolicyKind {
  Forces,         // 0 or 1 (signed: anything below 2) forces that value
  ForcesInverse,  // below 2 forces 1 minus the policy (the sound switches)
  ForcesOffOnly,  // only 0 forces, to 0
};

struct PreferenceInfo {
  std::string_view name;  // the registry value name
  std::uint32_t defaultOffset;  // byte in the settings record
  std::uint32_t policyOffset;   // int32 in the settings record
  PolicyKind policy;
};

inline constexpr std::size_t kPreferenceCount = 9;

// In the order the policies are applied.
[[nodiscard]] std::span<const PreferenceInfo, kPreferenceCount> PreferenceTable() noexcept;

struct Preferences {
  std::int32_t MouseInteraction = 1;
  std::int32_t KeyboardInteraction = 1;
  std::int32_t DisplayRight = 1;
  std::int32_t Mute = 0;
  std::int32_t AudioMute = 0;
  std::int32_t Desktop_Icon = 0;
  std::int32_t SystemTray_Icon = 0;
  std::int32_t AlwaysOnTop = 0;
  std::int32_t WindowsStartup = 0;

  // By the position in PreferenceTable().
  [[nodiscard]] std::int32_t& At(std::size_t index) noexcept;
  [[nodiscard]] std::int32_t At(std::size_t index) const noexcept;
  // nullptr for an unknown name.
  [[nodiscard]] std::int32_t* Find(std::string_view name) noexcept;
};

// The nine defaults from their settings bytes.
void SetDefaults(Preferences& prefs, const settings::SettingsRecord& record) noexcept;
// Forced values overwrite whatever the user chose.
void ApplyPolicies(Preferences& prefs, const settings::SettingsRecord& record) noexcept;
// Whether the Setup dialog shows the option (its policy leaves it to the user).
[[nodiscard]] bool UserMayChoose(const PreferenceInfo& info, const settings::SettingsRecord& record) noexcept;
// The value the policy forces, or nothing when the user may choose. A
// negative policy forces too (the comparison is signed), so the Setup dialog
// hides every option this returns a value for.
[[nodiscard]] std::optional<std::int32_t> ForcedValue(const PreferenceInfo& info,
                                                      const settings::SettingsRecord& record) noexcept;

// The per-user key below HKEY_CURRENT_USER: "Software\Talvenor\V2\" and the
// file name (with extension, without folder) of the program's executable.
[[nodiscard]] std::string PreferencesKeyPath(std::string_view executablePath);

// The four values the menu toggles change and save.
inline constexpr std::array<std::string_view, 4> kToggledPreferences = {"Mute", "AudioMute", "AlwaysOnTop",
                                                                        "WindowsStartup"};

// Where stored preferences live (the per-user registry key on Windows).
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  // Nothing for a missing value (or one that is no 32-bit integer).
  [[nodiscard]] virtual std::optional<std::int32_t> Read(std::string_view name) = 0;
  // False when the value could not be written.
  virtual bool Write(std::string_view name, std::int32_t value) = 0;
};

// Defaults, then the stored values (or, on the first run of a program whose
// reset-once switch is on, the marker and the defaults written), then policies.
// A marker that cannot be written resets nothing: the stored values count,
// as they would on every later run.
void Load(Preferences& prefs, const settings::SettingsRecord& record, PreferenceStore* store);

// The process-wide values the window procedures consult on every message.
[[nodiscard]] Preferences& Current() noexcept;

}  // namespace vorlane::prefs
