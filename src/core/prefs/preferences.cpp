/*
 * Fills the preferences from three layers, each overriding the one before: defaults from the
 * settings record, values from the store, and policies. Load runs the layers in that order, and
 * the policies must come last or a stored value could undo a forced one. One table drives all of
 * it, giving each preference its name, its two offsets and the way its policy is read. Current
 * holds the instance shared by the whole process.
 */
#include "core/prefs/preferences.h"

#include "core/settings/offsets.h"

namespace vorlane::prefs {

namespace {
using namespace settings;
// The rows must stay in the order of the field list in Preferences::At, since the same index is
// used for both; a swapped row would load one preference into another's field.
constexpr std::array<PreferenceInfo, kPreferenceCount> kTable{{
    {"MouseInteraction", kDefaultMouseInteraction, kPolicyMouseInteraction, PolicyKind::Forces},
    {"KeyboardInteraction", kDefaultKeyboardInteraction, kPolicyKeyboardInteraction, PolicyKind::Forces},
    {"DisplayRight", kDefaultDisplayRight, kPolicyDisplayRight, PolicyKind::Forces},
    {"Mute", kDefaultMute, kPolicySound, PolicyKind::ForcesInverse},
    {"AudioMute", kDefaultAudioMute, kPolicyBackgroundAudio, PolicyKind::ForcesInverse},
    {"Desktop_Icon", kDefaultDesktopIcon, kPolicyDesktopIcon, PolicyKind::Forces},
    {"SystemTray_Icon", kDefaultSystemTrayIcon, kPolicyTrayIcon, PolicyKind::Forces},
    {"AlwaysOnTop", kDefaultAlwaysOnTop, kPolicyAlwaysOnTop, PolicyKind::Forces},
    {"WindowsStartup", kDefaultWindowsStartup, kWindowsStartupAllowed, PolicyKind::ForcesOffOnly},
}};
}  // namespace

std::span<const PreferenceInfo, kPreferenceCount> PreferenceTable() noexcept { return kTable; }

// An index out of range gives the first field, MouseInteraction, rather than reading past the
// array.
std::int32_t& Preferences::At(std::size_t index) noexcept {
  std::int32_t* const fields[kPreferenceCount] = {&MouseInteraction, &KeyboardInteraction, &DisplayRight,
                                                  &Mute,             &AudioMute,           &Desktop_Icon,
                                                  &SystemTray_Icon,  &AlwaysOnTop,         &WindowsStartup};
  return *fields[index < kPreferenceCount ? index : 0];
}

std::int32_t Preferences::At(std::size_t index) const noexcept { return const_cast<Preferences*>(this)->At(index); }

// Names match exactly, including letter case. The pointer refers into this object and is valid
// only as long as it lives.
std::int32_t* Preferences::Find(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (kTable[i].name == name) return &At(i);
  return nullptr;
}

void SetDefaults(Preferences& prefs, const settings::SettingsRecord& record) noexcept {
  for (std::size_t i = 0; i < kTable.size(); ++i) prefs.At(i) = record.Byte(kTable[i].defaultOffset);
}

// The same policy value can mean different things: 1 forces AlwaysOnTop to 1 but leaves
// WindowsStartup to the user.
bool UserMayChoose(const PreferenceInfo& info, const settings::SettingsRecord& record) noexcept {
  const std::int32_t policy = record.Int32(info.policyOffset);
  return info.policy == PolicyKind::ForcesOffOnly ? policy != 0 : policy >= 2;
}

// For the inverse kind, policy 0 forces Mute to 1 and policy 1 forces it to 0. With ForcesOffOnly
// only policy 0 gets past the first check, hence the constant result.
std::optional<std::int32_t> ForcedValue(const PreferenceInfo& info, const settings::SettingsRecord& record) noexcept {
  if (UserMayChoose(info, record)) return std::nullopt;
  const std::int32_t policy = record.Int32(info.policyOffset);
  switch (info.policy) {
    case PolicyKind::Forces: return policy;
    // 1 - INT32_MIN does not fit; that one policy saturates.
    case PolicyKind::ForcesInverse: return policy == INT32_MIN ? INT32_MAX : 1 - policy;
    case PolicyKind::ForcesOffOnly: return 0;
  }
  return std::nullopt;
}

void ApplyPolicies(Preferences& prefs, const settings::SettingsRecord& record) noexcept {
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (const auto forced = ForcedValue(kTable[i], record)) prefs.At(i) = *forced;
}

std::string PreferencesKeyPath(std::string_view executablePath) {
  // The colon covers a drive without a folder: "C:demo.exe" gives "demo.exe". Without any
  // delimiter the whole text is the name.
  const std::size_t slash = executablePath.find_last_of("\\/:");
  const std::string_view fileName = slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
  return "Software\\Talvenor\\V2\\" + std::string(fileName);
}

void Load(Preferences& prefs, const settings::SettingsRecord& record, PreferenceStore* store) {
  SetDefaults(prefs, record);
  if (store) {
    const std::string applicationId = record.Text(settings::kApplicationId);
    // The order of the tests matters: the marker is read only when the switch is on and written
    // only when it is missing. Any stored integer counts as a marker, whatever its value.
    if (record.Byte(settings::kWriteDefaultsOnce) != 0 && !store->Read(applicationId) &&
        store->Write(applicationId, 1)) {
      for (std::size_t i = 0; i < kTable.size(); ++i) store->Write(kTable[i].name, prefs.At(i));
    } else {
      // A value missing from the store keeps its default.
      for (std::size_t i = 0; i < kTable.size(); ++i)
        if (const auto value = store->Read(kTable[i].name)) prefs.At(i) = *value;
    }
  }
  // Forced values stay in memory and are not written to the store, so the user's own choice
  // returns once the policy is lifted.
  ApplyPolicies(prefs, record);
}

Preferences& Current() noexcept {
  static Preferences current;
  return current;
}

}  // namespace vorlane::prefs
