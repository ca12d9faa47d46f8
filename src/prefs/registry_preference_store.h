#pragma once
// The preferences' home in the registry: one key below HKEY_CURRENT_USER per
// program file, created when missing. A key that can only be read is read;
// one that cannot be opened at all leaves the caller with no store, so the
// program runs on its defaults.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/prefs/preferences.h"
#include "win_shared/handles.h"

namespace vorlane::prefs {

class RegistryPreferenceStore final : public PreferenceStore {
 public:
  explicit RegistryPreferenceStore(const std::string& keyPath, HKEY root = HKEY_CURRENT_USER);

  [[nodiscard]] bool Opened() const noexcept { return key_.Valid(); }

  // Only a REG_DWORD of four bytes counts; any other type or size reads as missing.
  [[nodiscard]] std::optional<std::int32_t> Read(std::string_view name) override;
  bool Write(std::string_view name, std::int32_t value) override;

 private:
  framework::RegKey key_;
};

}  // namespace vorlane::prefs
