#include "desktop/menu_trace.h"

#include <string>

#include "core/menus/menu_builder.h"
#include "desktop/native_menu.h"

namespace vorlane::desktop {

void AppendMenuTrace(std::string_view text) {
  char path[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableA("VORLANE_MENU_TRACE", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  const HANDLE file = ::CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

void TraceShownMenu(std::string_view name, HMENU menu) {
  AppendMenuTrace("menu " + std::string(name) + "\n" + menus::DescribeMenu(ReadNativeMenu(menu)) + "end\n");
}

}  // namespace vorlane::desktop
