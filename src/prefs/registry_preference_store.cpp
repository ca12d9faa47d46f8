#include "prefs/registry_preference_store.h"

namespace vorlane::prefs {

RegistryPreferenceStore::RegistryPreferenceStore(const std::string& keyPath, HKEY root) {
  HKEY key = nullptr;
  if (::RegCreateKeyExA(root, keyPath.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS ||
      ::RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    key_.Reset(key);
  }
}

std::optional<std::int32_t> RegistryPreferenceStore::Read(std::string_view name) {
  if (!key_) return std::nullopt;
  const std::string valueName(name);
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  const LONG status =
      ::RegQueryValueExA(key_.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

bool RegistryPreferenceStore::Write(std::string_view name, std::int32_t value) {
  if (!key_) return false;
  const std::string valueName(name);
  const DWORD data = static_cast<DWORD>(value);
  return ::RegSetValueExA(key_.Get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

}  // namespace vorlane::prefs
