/* Example plug-in: a clock for the movie.
 *
 * The movie asks with  fscommand("exec", "vcommand:clock show")  and the
 * plug-in puts the local time into the main window's title and into the
 * in-memory file "clock.txt" ("time=HH:MM:SS"), which the movie can load
 * with loadVariables("clock.txt", ...). The command is reported as handled,
 * so the engine does nothing more with it.
 *
 * Build (32-bit):  i686-w64-mingw32-gcc -shared -O2 -I../../sdk
 *                  -o clock_plugin.dll clock_plugin.c clock_plugin.def
 * List it in the settings description:  plugin_list = clock | clock_plugin.dll |
 * and pack the library as an item (see clock.settings). */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "vorlane_plugin.h"

static VorlaneCallback engine;

void VORLANE_CALL VorlaneInit(VorlaneCallback callback, const char* parameters) {
  (void)parameters;
  engine = callback;
}

const char* VORLANE_CALL FSCommandFunction(const char* command, unsigned char* handled) {
  if (strcmp(command, "clock show") != 0) return NULL;
  SYSTEMTIME now;
  GetLocalTime(&now);
  char time[16];
  snprintf(time, sizeof time, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
  SetWindowTextA((HWND)(INT_PTR)engine(VORLANE_MAIN_WINDOW, 0, 0), time);
  char content[32];
  snprintf(content, sizeof content, "time=%s", time);
  const char* name = "clock.txt";
  engine(VORLANE_ADD_MEMORY_FILE, &name, content);
  *handled = 1;
  return NULL;
}
