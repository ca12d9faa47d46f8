#include "core/desktop/desktop_names.h"

namespace vorlane::desktop {
namespace {

char LowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

}  // namespace

std::string_view FileNameOf(std::string_view path) noexcept {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string ShortcutBaseName(std::string_view programPath) {
  const std::string_view name = FileNameOf(programPath);
  const std::size_t exe = Lower(name).find(".exe");
  return exe == std::string::npos ? std::string() : std::string(name.substr(0, exe));
}

std::string ShortcutPath(std::string_view desktopFolder, std::string_view programPath) {
  const std::string base = ShortcutBaseName(programPath);
  if (base.empty() || desktopFolder.empty()) return {};
  std::string path(desktopFolder);
  if (path.back() != '\\') path += '\\';
  return path + base + ".lnk";
}

std::string RunValueName(std::string_view programPath) {
  std::string_view name = FileNameOf(programPath);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return Lower(name);
}

std::string RunValueData(std::string_view programPath) { return "\"" + Lower(programPath) + "\""; }

}  // namespace vorlane::desktop
