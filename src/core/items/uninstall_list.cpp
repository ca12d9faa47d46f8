#include "core/items/uninstall_list.h"

#include <algorithm>
#include <limits>

#include "core/items/item_rules.h"

namespace vorlane::items {

namespace {

constexpr std::size_t kMaxKeyPath = 255;

bool EqualsNoCase(std::string_view a, std::string_view b) noexcept { return LowerAscii(a) == LowerAscii(b); }

void AddIniEntry(std::string_view operand, std::vector<UninstallAction>& out) {
  const std::size_t firstBar = operand.find('|');
  if (firstBar == std::string_view::npos) return;
  const std::string_view file = operand.substr(0, firstBar);
  std::string_view rest = operand.substr(firstBar + 1);
  const std::size_t secondBar = rest.find('|');
  const std::string_view section = rest.substr(0, secondBar);
  const std::string_view key = secondBar == std::string_view::npos ? std::string_view() : rest.substr(secondBar + 1);
  if (file.empty() || section.empty()) return;
  UninstallAction action;
  action.kind = UninstallKind::IniEntry;
  action.path = file;
  action.section = section;
  action.key = key;
  out.push_back(std::move(action));
}

void AddRegistryEntry(std::string_view operand, std::vector<UninstallAction>& out) {
  if (operand.empty() || operand.front() == '|') return;
  const std::size_t bar = operand.find('|');
  const std::string_view keyPart = operand.substr(0, bar);
  const std::string_view valueName = bar == std::string_view::npos ? std::string_view() : operand.substr(bar + 1);
  const std::size_t slash = keyPart.find('/');
  if (slash == std::string_view::npos) return;
  const RegistryRoot root = RegistryRootByName(keyPart.substr(0, slash));
  if (root == RegistryRoot::None) return;
  std::string keyPath(keyPart.substr(slash + 1, kMaxKeyPath));
  std::replace(keyPath.begin(), keyPath.end(), '/', '\\');
  UninstallAction action;
  action.root = root;
  action.keyPath = keyPath;
  if (!valueName.empty()) {
    action.kind = UninstallKind::RegistryValue;
    action.valueName = valueName;
  } else {
    if (keyPath.find_first_not_of('\\') == std::string::npos) return;
    action.kind = UninstallKind::RegistryKey;
  }
  out.push_back(std::move(action));
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

RegistryRoot RegistryRootByName(std::string_view name) noexcept {
  struct Row {
    std::string_view name;
    RegistryRoot root;
  };
  static constexpr Row kRoots[] = {
      {"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},     {"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
      {"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},   {"HKEY_USERS", RegistryRoot::Users},
      {"HKEY_CURRENT_CONFIG", RegistryRoot::CurrentConfig}, {"HKEY_DYN_DATA", RegistryRoot::DynData},
  };
  for (const Row& row : kRoots) {
    if (EqualsNoCase(row.name, name)) return row.root;
  }
  return RegistryRoot::None;
}

std::vector<UninstallAction> ParseUninstallList(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::vector<UninstallAction> actions;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->size() < 2) continue;
    const std::string type = LowerAscii(line->substr(0, 2));
    const std::string_view operand = line->substr(2);
    if (type == "d:" || type == "f:") {
      UninstallAction action;
      action.kind = type == "d:" ? UninstallKind::Folder : UninstallKind::File;
      action.path = operand;
      actions.push_back(std::move(action));
    } else if (type == "i:") {
      AddIniEntry(operand, actions);
    } else if (type == "r:") {
      AddRegistryEntry(operand, actions);
    }
  }
  return actions;
}

std::string UninstallTextsSubKey(std::string_view executableFileName) {
  const std::string lower = LowerAscii(executableFileName);
  const std::size_t at = lower.find(".exe");
  if (at == std::string::npos) return std::string();
  return std::string(executableFileName.substr(0, at));
}

const std::array<UninstallText, kUninstallTextCount>& UninstallTexts() noexcept {
  static constexpr std::array<UninstallText, kUninstallTextCount> kTexts = {{
      {"lblUninstallConfirmationInfo", "Are you sure you want to remove %2 from your machine?"},
      {"lblUninstallConfirmationTitle", "Uninstall Confirmation"},
      {"lblUninstallConfirmationYes", "&Yes"},
      {"lblUninstallConfirmationNo", "&No"},
      {"lblUninstallSuccessInfo", "Uninstall completed successfully"},
      {"lblUninstallSuccessTitle", "Uninstall Complete"},
      {"lblUninstallSuccessOK", "&OK"},
  }};
  return kTexts;
}

std::string BatchQuoted(std::string_view path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CleanupBatchText(std::string_view executablePath, std::string_view batchPath) {
  const std::string exe = BatchQuoted(executablePath);
  std::string text;
  text += ":f\r\n";
  text += "del " + exe + "\r\n";
  text += "if exist " + exe + " goto f\r\n";
  text += "del " + BatchQuoted(batchPath) + "\r\n";
  return text;
}

std::uintptr_t ParseHandleArgument(std::string_view text) noexcept {
  if (text.empty() || text.size() > 19) return 0;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > std::numeric_limits<std::uintptr_t>::max()) return 0;
  return static_cast<std::uintptr_t>(value);
}

}  // namespace vorlane::items
