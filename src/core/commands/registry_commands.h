#pragma once
// The movie's registry commands: the value path text
// ([type:][root\]key\path\name[=data]), and the write and read steps over a
// small registry interface so the rules run natively and against the real
// registry alike.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::commands {

enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };
enum class RegistryType { String, Integer };

struct RegistrySpec {
  RegistryType type = RegistryType::String;
  RegistryRoot root = RegistryRoot::CurrentUser;
  std::string keyPath;    // empty: the root itself
  std::string valueName;  // empty: the key's default value
  std::string data;       // write: the value; read: the answer when nothing is read
};

[[nodiscard]] RegistrySpec ParseRegistrySpec(std::string_view text);

// An open key. Reads answer nullopt and writes false on a registry error
// (for example a value of another type than requested).
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  [[nodiscard]] virtual bool ValueExists(const std::string& name) = 0;
  [[nodiscard]] virtual std::optional<std::string> ReadString(const std::string& name) = 0;
  [[nodiscard]] virtual std::optional<std::int32_t> ReadInteger(const std::string& name) = 0;
  [[nodiscard]] virtual bool WriteString(const std::string& name, const std::string& data) = 0;
  [[nodiscard]] virtual bool WriteInteger(const std::string& name, std::int32_t data) = 0;
  // Closes the key; flushes it to disk first unless it was opened for lazy writing.
  virtual void Close() = 0;
};

class RegistryAccess {
 public:
  virtual ~RegistryAccess() = default;
  // Opens for writing, creating missing keys; nullptr when it cannot be opened.
  [[nodiscard]] virtual std::unique_ptr<RegistryKey> OpenForWrite(RegistryRoot root, const std::string& path,
                                                                  bool lazyWrite) = 0;
  // Opens read-only; nullptr when it cannot be opened.
  [[nodiscard]] virtual std::unique_ptr<RegistryKey> OpenForRead(RegistryRoot root, const std::string& path) = 0;
};

// Silent: every failure leaves nothing written.
void WriteRegistryValue(std::string_view specification, bool lazyWrite, RegistryAccess& registry);

// "RegFound=" nothing|key|value "&RegValue=" value; always an answer.
[[nodiscard]] std::string ReadRegistryValue(std::string_view specification, RegistryAccess& registry);

inline constexpr std::string_view kReadRegFileName = "ReadReg.txt";

}  // namespace vorlane::commands
