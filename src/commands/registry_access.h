#pragma once
// The registry commands' access to the platform registry. Every call answers
// with a value or a failure; nothing throws.

#include "core/commands/registry_commands.h"

namespace vorlane::commands {

class WinRegistryAccess final : public RegistryAccess {
 public:
  std::unique_ptr<RegistryKey> OpenForWrite(RegistryRoot root, const std::string& path,
                                                      bool lazyWrite) override;
  std::unique_ptr<RegistryKey> OpenForRead(RegistryRoot root, const std::string& path) override;
};

}  // namespace vorlane::commands
