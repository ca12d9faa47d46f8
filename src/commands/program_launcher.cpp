#include "commands/program_launcher.h"

#include <windows.h>

#include <vector>

#include "core/commands/launch_line.h"

namespace vorlane::commands {

std::string ResolveProgram(std::string_view program) {
  if (program.empty() || program.size() >= MAX_PATH) return {};
  const std::string name(program);
  std::vector<char> buffer(MAX_PATH);
  char* filePart = nullptr;
  DWORD length = ::SearchPathA(nullptr, name.c_str(), ".exe", static_cast<DWORD>(buffer.size()), buffer.data(),
                               &filePart);
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = ::SearchPathA(nullptr, name.c_str(), ".exe", static_cast<DWORD>(buffer.size()), buffer.data(), &filePart);
  }
  if (length == 0 || length >= buffer.size()) return {};
  const DWORD attributes = ::GetFileAttributesA(buffer.data());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  return std::string(buffer.data(), length);
}

framework::Handle LaunchProgram(std::string_view text) {
  const auto resolved = ReadLaunchLine(text, ResolveProgram);
  if (!resolved || !MayLaunch(*resolved)) return {};
  std::string commandLine = ProcessCommandLine(*resolved);
  std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
  mutableLine.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(resolved->program.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return {};
  framework::Handle thread(process.hThread);
  return framework::Handle(process.hProcess);
}

}  // namespace vorlane::commands
