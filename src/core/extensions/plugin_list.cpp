#include "core/extensions/plugin_list.h"

#include <cstdio>

#include "core/commands/text_rules.h"

namespace vorlane::extensions {
namespace {

constexpr std::uint8_t kVerticalTab = 11;
constexpr std::uint8_t kLineFeed = 10;

std::string Hex8(std::uintptr_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(value));
  return text;
}

}  // namespace

std::vector<PluginDefinition> ParsePluginList(std::span<const std::uint8_t> list) {
  std::vector<PluginDefinition> rows;
  std::string current;
  std::string name;
  for (const std::uint8_t byte : list) {
    if (byte == kVerticalTab) {
      name = std::move(current);
      current.clear();
    } else if (byte == kLineFeed) {
      if (rows.size() < kMaxPlugins) {
        PluginDefinition row;
        const std::size_t blank = current.find(' ');
        if (blank == std::string::npos) {
          row.parameters = current;
        } else {
          row.file = commands::LowerAscii(std::string_view(current).substr(0, blank));
          row.parameters = current.substr(blank + 1);
        }
        row.name = std::move(name);
        rows.push_back(std::move(row));
      }
      // A definition without a name of its own has an empty one.
      name.clear();
      current.clear();
    } else {
      current.push_back(static_cast<char>(byte));
    }
  }
  return rows;
}

bool PluginNameMatches(std::string_view workingText, std::string_view name) noexcept {
  if (workingText.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = workingText[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != name[i]) return false;
  }
  return true;
}

ProgramRequest ParseProgramText(std::string_view text) {
  ProgramRequest request;
  const std::size_t blank = text.find(' ');
  request.file = std::string(text.substr(0, blank));
  if (blank != std::string_view::npos) request.parameters = std::string(text.substr(blank + 1));
  const std::size_t dot = request.file.rfind('.');
  const std::size_t separator = request.file.find_last_of("\\/");
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
    const std::string extension = commands::LowerAscii(std::string_view(request.file).substr(dot));
    if (extension == ".dll")
      request.kind = ProgramKind::Library;
    else if (extension == ".exe")
      request.kind = ProgramKind::Executable;
  }
  return request;
}

std::string DoubleZeroTerminated(std::string_view parameters) {
  std::string text(parameters);
  text.push_back('\0');
  text.push_back('\0');
  return text;
}

std::string FaultText(const FaultReport& fault) {
  const std::string where = fault.module.empty() ? std::string() : " in module '" + fault.module + "'";
  switch (fault.code) {
    case 0xC0000005u:
      return "Access violation at address " + Hex8(fault.address) + where + ". " +
             (fault.accessWrite ? "Write" : "Read") + " of address " + Hex8(fault.accessAddress) + ".";
    case 0xC0000094u:
      return "Division by zero at address " + Hex8(fault.address) + where + ".";
    case 0xC0000096u:
      return "Privileged instruction at address " + Hex8(fault.address) + where + ".";
    case 0xC000001Du:
      return "Illegal instruction at address " + Hex8(fault.address) + where + ".";
    case 0xC00000FDu:
      return "Stack overflow at address " + Hex8(fault.address) + where + ".";
    default:
      return "External exception " + Hex8(fault.code) + " at address " + Hex8(fault.address) + where + ".";
  }
}

}  // namespace vorlane::extensions
