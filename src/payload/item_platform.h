#pragma once
// The Win32 side of the item rules: folders and the temporary path.

#include <string>

#include "core/items/item_router.h"

namespace vorlane::payload {

class Win32ItemPlatform final : public items::ItemPlatform {
 public:
  bool FolderExists(const std::string& path) override;
  void CreateFolder(const std::string& path) noexcept override;
  std::string TemporaryPath() override;
};

// GetTempPathA (at most 260 characters) with a trailing backslash.
[[nodiscard]] std::string SystemTemporaryPath();
// The folder of this program's executable, without a trailing backslash.
[[nodiscard]] std::string ExecutableFolder();

}  // namespace vorlane::payload
