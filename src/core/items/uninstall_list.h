#pragma once
// The uninstaller's portable rules: the list file an installer leaves
// behind, the dialog texts with their defaults, and the clean-up batch file
// that removes the executable after the process has ended.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::items {

enum class UninstallKind { Folder, File, IniEntry, RegistryValue, RegistryKey };

// The predefined registry roots an "R:" line can name.
enum class RegistryRoot { None, CurrentUser, ClassesRoot, LocalMachine, Users, CurrentConfig, DynData };

struct UninstallAction {
  UninstallKind kind = UninstallKind::File;
  std::string path;     // folder, file or INI file
  std::string section;  // INI section
  std::string key;      // INI key
  RegistryRoot root = RegistryRoot::None;
  std::string keyPath;    // registry key below the root, "\"-separated
  std::string valueName;  // RegistryValue only
  bool operator==(const UninstallAction&) const = default;
};

// The list's lines ("\r\n", "\n" or "\r"), as a text list would load them.
[[nodiscard]] std::vector<std::string_view> SplitLines(std::string_view text);

// The actions of a list file in the order they are carried out: from the
// last line to the first. Lines of unknown type and entries that have no
// effect (an INI line without file or section, an "R:" line without a known
// root or whose operand begins with "|") yield nothing. A key deletion whose
// key path is empty yields nothing either: it would empty the whole root.
[[nodiscard]] std::vector<UninstallAction> ParseUninstallList(std::string_view text);

// Root name compared without regard to letter case; None when unknown.
[[nodiscard]] RegistryRoot RegistryRootByName(std::string_view name) noexcept;

// The sub-key of "Software\Talvenor" holding the dialog texts: the file name
// before the first ".exe" (any letter case), empty when there is none.
[[nodiscard]] std::string UninstallTextsSubKey(std::string_view executableFileName);

struct UninstallText {
  std::string_view valueName;
  std::string_view defaultText;
};

enum UninstallTextId {
  kConfirmationInfo,
  kConfirmationTitle,
  kConfirmationYes,
  kConfirmationNo,
  kSuccessInfo,
  kSuccessTitle,
  kSuccessOk,
  kUninstallTextCount
};

[[nodiscard]] const std::array<UninstallText, kUninstallTextCount>& UninstallTexts() noexcept;

// The four lines of the clean-up batch file, each ended by CR LF: it keeps
// deleting the executable until that succeeds, then deletes itself. Paths
// are quoted on both sides and "%" is doubled, so spaces, "&", "^",
// parentheses and percent signs in the paths stay literal.
[[nodiscard]] std::string CleanupBatchText(std::string_view executablePath, std::string_view batchPath);

// Text quoted for a batch file line (see CleanupBatchText).
[[nodiscard]] std::string BatchQuoted(std::string_view path);

// "/DELETEEXE" handle arguments: a decimal number, or 0 when the text is
// not one (0 is never closed).
[[nodiscard]] std::uintptr_t ParseHandleArgument(std::string_view text) noexcept;

}  // namespace vorlane::items
