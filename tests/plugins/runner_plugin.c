/* A test before-show library for the program runner: its "BeforeShow"
 * takes the runner's three arguments, fills the whole scratch buffer, and
 * records (into the file named by "log=" in the parameters) whether the
 * window exists, the parameters, and whether a second zero follows them. */
#include <windows.h>

#include <string.h>

#include "plugin_log.h"

void __stdcall BeforeShow(char* scratch, HWND window, const char* parameters) {
  memset(scratch, '#', 256);
  PluginLogSetParameters(parameters);
  const size_t length = strlen(parameters);
  PluginLogLine2(IsWindow(window) ? "run window " : "run nowindow ", parameters);
  PluginLogLine(parameters[length + 1] == '\0' ? "double zero" : "single zero");
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  if (reason == DLL_PROCESS_DETACH && reserved == NULL) PluginLogLine("freed");
  return TRUE;
}
