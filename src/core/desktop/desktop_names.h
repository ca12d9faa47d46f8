#pragma once
// The names the desktop services derive from the program's own file: the
// desktop shortcut's base name and the Run entry's value name and data.

#include <string>
#include <string_view>

namespace vorlane::desktop {

// The part after the last folder or drive separator.
[[nodiscard]] std::string_view FileNameOf(std::string_view path) noexcept;

// The file name (without folder) up to the first ".exe", found without
// regard to letter case and kept as written; empty when ".exe" is absent.
[[nodiscard]] std::string ShortcutBaseName(std::string_view programPath);

// "<desktop>\<base>.lnk"; empty when there is no base name, so no nameless
// ".lnk" is ever made or deleted.
[[nodiscard]] std::string ShortcutPath(std::string_view desktopFolder, std::string_view programPath);

// The Run value's name: the file name lower-cased, without folder and
// without its (last) extension.
[[nodiscard]] std::string RunValueName(std::string_view programPath);

// The Run value's data: the full path lower-cased, in double quotes, so a
// path with spaces starts the program and nothing else.
[[nodiscard]] std::string RunValueData(std::string_view programPath);

}  // namespace vorlane::desktop
