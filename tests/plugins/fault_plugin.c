/* A test plug-in that raises an access violation in the export named by
 * "fault=" in its parameters (init, command, beforeshow, aftershow,
 * uninit), and records its calls like the recording plug-in. Named with
 * "attach" in its file name it faults while being loaded. As a command
 * function it can also hand back texts the engine must refuse:
 * "fault=longtext" returns 64 KB without a terminating zero, right before
 * memory that cannot be read, and "fault=badtext" an unreadable address. */
#include <windows.h>

#include <string.h>

#include "plugin_log.h"
#include "vorlane_plugin.h"

static char fault_[32];
/* Read at run time, so the compiler cannot prove the write undefined and drop it. */
static int* volatile nowhere_ = NULL;

static void FaultIf(const char* where) {
  if (strcmp(fault_, where) == 0) *nowhere_ = 1;
}

void VORLANE_CALL VorlaneInit(VorlaneCallback callback, const char* parameters) {
  (void)callback;
  PluginLogSetParameters(parameters);
  PluginLogValue("fault", fault_, sizeof fault_);
  PluginLogLine2("init ", parameters);
  FaultIf("init");
}

static const char* LongText(void) {
  enum { kSize = 65536 };
  char* block = (char*)VirtualAlloc(NULL, 2 * kSize, MEM_RESERVE, PAGE_NOACCESS);
  if (!block || !VirtualAlloc(block, kSize, MEM_COMMIT, PAGE_READWRITE)) return NULL;
  memset(block, 'x', kSize);
  return block;
}

const char* VORLANE_CALL FSCommandFunction(const char* command, unsigned char* handled) {
  (void)handled;
  PluginLogLine2("command ", command);
  FaultIf("command");
  if (strcmp(fault_, "longtext") == 0) return LongText();
  if (strcmp(fault_, "badtext") == 0) return (const char*)16;
  return NULL;
}

void VORLANE_CALL BeforeShow(void) {
  PluginLogLine("beforeshow");
  FaultIf("beforeshow");
}

void VORLANE_CALL AfterShow(void) {
  PluginLogLine("aftershow");
  FaultIf("aftershow");
}

void VORLANE_CALL VorlaneUninit(unsigned long reserved) {
  (void)reserved;
  PluginLogLine("uninit");
  FaultIf("uninit");
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(instance, path, MAX_PATH);
    CharLowerA(path);
    if (strstr(path, "attach")) *nowhere_ = 1;
  }
  if (reason == DLL_PROCESS_DETACH && reserved == NULL) PluginLogLine("freed");
  return TRUE;
}
