#include "prefs/registry_preference_store.h"

#include "framework/text.h"

namespace vorlane::prefs {

// The wide calls throughout: the single-byte ones may be limited to a path's
// length, shorter than a key path with a long program name or a long
// application identifier as a value name.
RegistryPreferenceStore::RegistryPreferenceStore(const std::string& keyPath, HKEY root) {
  const std::wstring path = framework::WideFromAnsi(keyPath);
  HKEY key = nullptr;
  if (::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS ||
      ::RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    key_.Reset(key);
  }
}

std::optional<std::int32_t> RegistryPreferenceStore::Read(std::string_view name) {
  if (!key_) return std::nullopt;
  const std::wstring valueName = framework::WideFromAnsi(name);
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  const LONG status =
      ::RegQueryValueExW(key_.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

bool RegistryPreferenceStore::Write(std::string_view name, std::int32_t value) {
  if (!key_) return false;
  const std::wstring valueName = framework::WideFromAnsi(name);
  const DWORD data = static_cast<DWORD>(value);
  return ::RegSetValueExW(key_.Get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

}  // namespace vorlane::prefs
