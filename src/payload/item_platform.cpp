#include "payload/item_platform.h"

#include <windows.h>

#include "framework/text.h"

namespace vorlane::payload {

bool Win32ItemPlatform::FolderExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void Win32ItemPlatform::CreateFolder(const std::string& path) noexcept { ::CreateDirectoryA(path.c_str(), nullptr); }

std::string Win32ItemPlatform::TemporaryPath() { return SystemTemporaryPath(); }

std::string SystemTemporaryPath() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathA(MAX_PATH, buffer);
  std::string path = (length > 0 && length <= MAX_PATH) ? std::string(buffer, length) : std::string();
  return items::WithTrailingBackslash(path);
}

std::string ExecutableFolder() {
  std::string path = framework::ExecutablePath();
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace vorlane::payload
