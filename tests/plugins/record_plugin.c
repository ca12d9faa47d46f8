/* A test plug-in that records every call it gets into the file named by
 * "log=" in its parameters, one line per call, and acts on what follows
 * its name in a command:
 *   handle              sets the handled flag
 *   reply TEXT          returns TEXT (the rest of the command)
 *   file NAME CONTENT   adds an in-memory file through the callback
 *   fullscreen          records the callback's answer to selector 2
 *   selectors           records what selectors -1, 0, 1, 3 and 7 answer
 *   thread              calls the callback from a thread of its own */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "plugin_log.h"
#include "vorlane_plugin.h"

static VorlaneCallback callback_;
static char reply_[1024];

void VORLANE_CALL VorlaneInit(VorlaneCallback callback, const char* parameters) {
  callback_ = callback;
  PluginLogSetParameters(parameters);
  PluginLogLine2("init ", parameters);
}

static DWORD WINAPI FromThread(LPVOID unused) {
  (void)unused;
  const char* name = "thread.txt";
  return (DWORD)callback_(VORLANE_ADD_MEMORY_FILE, &name, "from=thread") + 1;
}

static void RecordSelectors(void) {
  char line[256];
  snprintf(line, sizeof line, "selectors app=%d main=%d one=%ld player=%d other=%ld",
           IsWindow((HWND)(INT_PTR)callback_(VORLANE_APPLICATION_WINDOW, 0, 0)) ? 1 : 0,
           IsWindow((HWND)(INT_PTR)callback_(VORLANE_MAIN_WINDOW, 0, 0)) ? 1 : 0, callback_(VORLANE_RESERVED, 0, 0),
           callback_(VORLANE_PLAYER_INTERFACE, 0, 0) != 0 ? 1 : 0, callback_(7, 0, 0));
  PluginLogLine(line);
}

const char* VORLANE_CALL FSCommandFunction(const char* command, unsigned char* handled) {
  PluginLogLine2("command ", command);
  const char* blank = strchr(command, ' ');
  const char* action = blank ? blank + 1 : "";
  if (strncmp(action, "handle", 6) == 0) {
    *handled = 1;
  } else if (strncmp(action, "reply ", 6) == 0) {
    lstrcpynA(reply_, action + 6, sizeof reply_);
    return reply_;
  } else if (strncmp(action, "file ", 5) == 0) {
    char name[256];
    lstrcpynA(name, action + 5, sizeof name);
    char* content = strchr(name, ' ');
    if (content) *content++ = 0;
    const char* namePointer = name;
    callback_(VORLANE_ADD_MEMORY_FILE, &namePointer, content ? content : "");
  } else if (strcmp(action, "fullscreen") == 0) {
    char line[64];
    snprintf(line, sizeof line, "fullscreen %ld", callback_(VORLANE_FULL_SCREEN, 0, 0));
    PluginLogLine(line);
  } else if (strcmp(action, "selectors") == 0) {
    RecordSelectors();
  } else if (strcmp(action, "thread") == 0) {
    HANDLE thread = CreateThread(NULL, 0, FromThread, NULL, 0, NULL);
    DWORD result = 0;
    if (thread) {
      WaitForSingleObject(thread, 10000);
      GetExitCodeThread(thread, &result);
      CloseHandle(thread);
    }
    PluginLogLine(result == 1 ? "thread done" : "thread failed");
  }
  return NULL;
}

void VORLANE_CALL BeforeShow(void) { PluginLogLine("beforeshow"); }

void VORLANE_CALL AfterShow(void) { PluginLogLine("aftershow"); }

void VORLANE_CALL VorlaneUninit(unsigned long reserved) {
  char line[32];
  snprintf(line, sizeof line, "uninit %lu", reserved);
  PluginLogLine(line);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  /* Only a FreeLibrary detaches with a null reserved pointer, not the process's end. */
  if (reason == DLL_PROCESS_DETACH && reserved == NULL) PluginLogLine("freed");
  return TRUE;
}
