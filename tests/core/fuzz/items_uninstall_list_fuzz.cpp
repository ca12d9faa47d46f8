// Uninstall list parsing over arbitrary bytes: never crashes, and every
// action it yields keeps the parser's promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/items/uninstall_list.h"

// Parses the text as an uninstall list and checks each action by its kind, then passes the same
// text to the sub-key, batch and handle helpers, whose results are ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane::items;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const UninstallAction& action : ParseUninstallList(text)) {
    switch (action.kind) {
      case UninstallKind::IniEntry:
        if (action.path.empty() || action.section.empty()) std::abort();
        break;
      // A key path that is empty or only backslashes aborts, as it would name the root itself. The
      // fall-through then applies the value checks to keys too.
      case UninstallKind::RegistryKey:
        if (action.keyPath.find_first_not_of('\\') == std::string::npos) std::abort();
        [[fallthrough]];
      case UninstallKind::RegistryValue:
        // A path of 255 characters passes, 256 aborts.
        if (action.root == RegistryRoot::None || action.keyPath.size() > 255 ||
            action.keyPath.find('/') != std::string::npos)
          std::abort();
        break;
      case UninstallKind::Folder:
      case UninstallKind::File:
        if (action.path.find_first_of("\r\n") != std::string::npos) std::abort();
        break;
    }
  }
  (void)UninstallTextsSubKey(text);
  (void)CleanupBatchText(text, text);
  (void)ParseHandleArgument(text);
  return 0;
}
