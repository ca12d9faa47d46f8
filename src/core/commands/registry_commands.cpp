#include "core/commands/registry_commands.h"

#include "core/commands/text_rules.h"

namespace vorlane::commands {

RegistrySpec ParseRegistrySpec(std::string_view text) {
  RegistrySpec spec;
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    const std::string_view word = text.substr(0, colon);
    if (EqualsIgnoreCase(word, "STRING")) {
      text.remove_prefix(colon + 1);
    } else if (EqualsIgnoreCase(word, "INT") || EqualsIgnoreCase(word, "INTEGER")) {
      spec.type = RegistryType::Integer;
      text.remove_prefix(colon + 1);
    }
  }
  if (const std::size_t slash = text.find('\\'); slash != std::string_view::npos) {
    const std::string_view word = text.substr(0, slash);
    bool known = true;
    if (EqualsIgnoreCase(word, "HKEY_CURRENT_USER"))
      spec.root = RegistryRoot::CurrentUser;
    else if (EqualsIgnoreCase(word, "HKEY_LOCAL_MACHINE"))
      spec.root = RegistryRoot::LocalMachine;
    else if (EqualsIgnoreCase(word, "HKEY_CLASSES_ROOT"))
      spec.root = RegistryRoot::ClassesRoot;
    else
      known = false;
    if (known) text.remove_prefix(slash + 1);
  }
  std::string_view valuePart;
  if (const std::size_t last = text.rfind('\\'); last != std::string_view::npos) {
    spec.keyPath = std::string(text.substr(0, last));
    valuePart = text.substr(last + 1);
  } else {
    spec.keyPath = std::string(text);
  }
  if (const std::size_t equals = valuePart.find('='); equals != std::string_view::npos) {
    spec.valueName = std::string(valuePart.substr(0, equals));
    spec.data = std::string(valuePart.substr(equals + 1));
  } else {
    spec.valueName = std::string(valuePart);
  }
  return spec;
}

void WriteRegistryValue(std::string_view specification, bool lazyWrite, RegistryAccess& registry) {
  const RegistrySpec spec = ParseRegistrySpec(specification);
  auto key = registry.OpenForWrite(spec.root, spec.keyPath, lazyWrite);
  if (!key) return;
  if (spec.type == RegistryType::String) {
    (void)key->WriteString(spec.valueName, spec.data);
  } else if (const auto number = ReadDecimalInteger(spec.data)) {
    (void)key->WriteInteger(spec.valueName, *number);
  }
  key->Close();
}

std::string ReadRegistryValue(std::string_view specification, RegistryAccess& registry) {
  const RegistrySpec spec = ParseRegistrySpec(specification);
  std::string_view status = "nothing";
  std::string value = spec.data;
  if (auto key = registry.OpenForRead(spec.root, spec.keyPath)) {
    status = "key";
    if (key->ValueExists(spec.valueName)) {
      status = "value";
      if (spec.type == RegistryType::String) {
        if (auto text = key->ReadString(spec.valueName)) value = std::move(*text);
      } else if (const auto number = key->ReadInteger(spec.valueName)) {
        value = std::to_string(*number);
      }
    }
    key->Close();
  }
  std::string answer = "RegFound=";
  answer += status;
  answer += "&RegValue=";
  answer += value;
  return answer;
}

}  // namespace vorlane::commands
