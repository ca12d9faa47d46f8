#include "desktop/alias_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "framework/text.h"

namespace vorlane::desktop {

using commands::WithoutTrailingSeparator;

std::string SpecialFolder(int csidl) {
  char path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  path[MAX_PATH - 1] = '\0';
  return WithoutTrailingSeparator(path);
}

ShellAliasFolders::ShellAliasFolders(std::function<std::string()> workingFolder)
    : lookUpSpecialFolder(SpecialFolder), workingFolder_(std::move(workingFolder)) {}

std::string ShellAliasFolders::EngineFolder() {
  const std::string path = framework::ExecutablePath();
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::string ShellAliasFolders::Cached(std::string& slot, int csidl) {
  std::lock_guard guard(lock_);
  if (slot.empty() && lookUpSpecialFolder) slot = lookUpSpecialFolder(csidl);
  return slot;
}

std::string ShellAliasFolders::Documents() { return Cached(documents_, CSIDL_PERSONAL); }
std::string ShellAliasFolders::ApplicationData() { return Cached(applicationData_, CSIDL_APPDATA); }

std::string ShellAliasFolders::WorkingFolder() {
  std::function<std::string()> source;
  {
    std::lock_guard guard(lock_);
    source = workingFolder_;
  }
  return source ? source() : std::string();
}

void ShellAliasFolders::SetWorkingFolder(std::function<std::string()> workingFolder) {
  std::lock_guard guard(lock_);
  workingFolder_ = std::move(workingFolder);
}

ShellAliasFolders& ProcessAliasFolders() {
  static ShellAliasFolders folders;
  return folders;
}

void SetProcessWorkingFolder(std::function<std::string()> workingFolder) {
  ProcessAliasFolders().SetWorkingFolder(std::move(workingFolder));
}

}  // namespace vorlane::desktop
