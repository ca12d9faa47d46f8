// Start-up step 31: the environment variables every program the engine
// starts inherits.

#include <windows.h>

#include <string>

#include "app/main_form.h"
#include "framework/text.h"
#include "win_shared/handles.h"

namespace vorlane::app {

namespace {

std::string FileNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutTrailingBackslash(std::string path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/') && path[path.size() - 2] != ':')
    path.pop_back();
  return path;
}

std::string WithTrailingBackslash(std::string path) {
  if (!path.empty() && path.back() != '\\') path.push_back('\\');
  return path;
}

// Missing, empty or unreadable.
bool FileUnusable(const std::string& path) {
  framework::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return true;
  LARGE_INTEGER size{};
  return !::GetFileSizeEx(file.Get(), &size) || size.QuadPart == 0;
}

std::string SystemTemporaryPath() {
  char buffer[MAX_PATH + 1] = {};
  DWORD length = ::GetTempPathA(sizeof buffer, buffer);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

void Set(const std::string& name, const std::string& value) {
  ::SetEnvironmentVariableA(name.c_str(), value.c_str());
}

}  // namespace

void TfrmMain::SetEnvironmentForChildren() {
  std::string executable = framework::ExecutablePath();
  std::string windowHandle = std::to_string(reinterpret_cast<std::uintptr_t>(Handle()));
  Set("VorlaneLocalDir_Engine", executable);
  Set("VorlaneEngine_ID", std::to_string(::GetCurrentProcessId()));
  Set("VorlaneEngine_WH", windowHandle);
  Set(FileNameOf(executable), windowHandle);

  std::string initialDirectory = WithoutTrailingBackslash(workingFolder.initialDirectory);
  std::string projector = initialDirectory + "\\" + itemPasses.MovieFileName();
  Set("VorlaneLocalDir_Projector", FileUnusable(projector) ? projector : SystemTemporaryPath());
  Set("VorlaneLocalDir_RootDir", WithTrailingBackslash(workingFolder.folder.path));
  Set("VorlaneLocalDir_InitialDir", initialDirectory);
}

}  // namespace vorlane::app
