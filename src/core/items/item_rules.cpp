#include "core/items/item_rules.h"

namespace vorlane::items {

std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

bool StartsWith(std::string_view text, std::string_view prefix) noexcept { return text.starts_with(prefix); }

bool EndsWith(std::string_view text, std::string_view suffix) noexcept { return text.ends_with(suffix); }

namespace {

bool IsSeparator(char c) noexcept { return c == '\\' || c == '/'; }

// ".." and its look-alikes ("...", ".. ", ". .") that path normalisation may
// turn into a step up.
bool IsParentLike(std::string_view component) noexcept {
  int dots = 0;
  for (char c : component) {
    if (c == '.') {
      ++dots;
    } else if (c != ' ') {
      return false;
    }
  }
  return dots >= 2;
}

// CON, NUL, COM1 ... name devices in every folder, also with an extension.
bool IsDeviceName(std::string_view component) {
  std::string base = LowerAscii(component.substr(0, component.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static constexpr std::string_view kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (std::string_view device : kDevices) {
    if (base == device) return true;
  }
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '1' &&
         base[3] <= '9';
}

}  // namespace

bool IsContainedRelativePath(std::string_view path) noexcept {
  if (path.empty() || IsSeparator(path.front())) return false;
  if (path.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view component = path.substr(start, end - start);
    if (IsParentLike(component) || IsDeviceName(component)) return false;
    start = end + 1;
  }
  return true;
}

std::string WorkingFolderName(int folderNumber) {
  std::string name = "Vrl_Rt";
  if (folderNumber != 0) name += std::to_string(folderNumber);
  return name;
}

std::string InstanceSuffix(int folderNumber) {
  std::string suffix = "_VRL_RT";
  if (folderNumber != 0) suffix += std::to_string(folderNumber);
  return suffix;
}

bool InitialDirectoryMode(std::int32_t folderMode, bool taggedPayload) noexcept {
  switch (folderMode) {
    case 0:
      return !taggedPayload;
    case 2:
      return true;
    default:
      return false;
  }
}

std::vector<std::string> TagFolderChain(std::string_view tag) {
  std::vector<std::string> chain;
  std::string rest(tag);
  while (!rest.empty()) {
    chain.push_back(rest);
    const std::size_t cut = rest.rfind('\\');
    if (cut == std::string::npos) break;
    rest.resize(cut);
  }
  return chain;
}

void CreateFolderWithParents(std::string path, FolderSystem& folders) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (path.size() <= 2 || folders.FolderExists(path)) return;
  const std::size_t cut = path.rfind('\\');
  if (cut != std::string::npos) CreateFolderWithParents(path.substr(0, cut + 1), folders);
  folders.CreateFolder(path);
}

std::string WithTrailingBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string WithoutTrailingBackslash(std::string path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace vorlane::items
