#include "commands/registry_access.h"

#include <windows.h>

#include <vector>

#include "win_shared/handles.h"

namespace vorlane::commands {
namespace {

// A string value larger than this is treated as unreadable.
constexpr DWORD kMaxStringBytes = 1u << 20;

HKEY RootKey(RegistryRoot root) noexcept {
  switch (root) {
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser: break;
  }
  return HKEY_CURRENT_USER;
}

class WinKey final : public RegistryKey {
 public:
  WinKey(HKEY key, bool lazyWrite) noexcept : key_(key), lazyWrite_(lazyWrite) {}
  ~WinKey() override { Close(); }

  bool ValueExists(const std::string& name) override {
    return key_ && ::RegQueryValueExA(key_.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }

  std::optional<std::string> ReadString(const std::string& name) override {
    if (!key_) return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      return std::nullopt;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > kMaxStringBytes) return std::nullopt;
    std::vector<char> buffer(size + 1, '\0');
    DWORD got = size;
    if (::RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
        ERROR_SUCCESS)
      return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    std::string text(buffer.data(), std::min<DWORD>(got, size));
    // The stored terminator(s) are not part of the value.
    while (!text.empty() && text.back() == '\0') text.pop_back();
    if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    return text;
  }

  std::optional<std::int32_t> ReadInteger(const std::string& name) override {
    if (!key_) return std::nullopt;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (::RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS)
      return std::nullopt;
    if (type != REG_DWORD || size != sizeof(value)) return std::nullopt;
    return static_cast<std::int32_t>(value);
  }

  bool WriteString(const std::string& name, const std::string& data) override {
    if (!key_ || data.size() >= kMaxStringBytes) return false;
    return ::RegSetValueExA(key_.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
  }

  bool WriteInteger(const std::string& name, std::int32_t data) override {
    if (!key_) return false;
    const auto value = static_cast<DWORD>(data);
    return ::RegSetValueExA(key_.Get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof(value)) == ERROR_SUCCESS;
  }

  void Close() override {
    if (!key_) return;
    if (!lazyWrite_) ::RegFlushKey(key_.Get());
    key_.Reset();
  }

 private:
  framework::RegKey key_;
  bool lazyWrite_;
};

}  // namespace

std::unique_ptr<RegistryKey> WinRegistryAccess::OpenForWrite(RegistryRoot root,
                                                                       const std::string& path, bool lazyWrite) {
  HKEY key = nullptr;
  if (::RegCreateKeyExA(RootKey(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<WinKey>(key, lazyWrite);
}

std::unique_ptr<RegistryKey> WinRegistryAccess::OpenForRead(RegistryRoot root,
                                                                      const std::string& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(RootKey(root), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  return std::make_unique<WinKey>(key, true);
}

}  // namespace vorlane::commands
