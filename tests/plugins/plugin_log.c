/*
 * Keeps the parameter text and the log path in static buffers and appends lines to that log.
 * PluginLogSetParameters has to run first: before it, a value lookup finds nothing and a line is
 * dropped, because no path is known.
 */
#include "plugin_log.h"

#include <string.h>

static char parameters_[4096];
static char logPath_[MAX_PATH];

/* The base name of the library itself, which tells the copies apart. */
static void OwnName(char* out, int size) {
  HMODULE self = NULL;
  char path[MAX_PATH] = {0};
  /* The module is found by an address inside it. Leaving the reference count alone means that
     logging does not keep the library loaded. */
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCSTR)&OwnName, &self);
  GetModuleFileNameA(self, path, MAX_PATH);
  const char* base = strrchr(path, '\\');
  lstrcpynA(out, base ? base + 1 : path, size);
}

void PluginLogSetParameters(const char* parameters) {
  lstrcpynA(parameters_, parameters ? parameters : "", sizeof parameters_);
  const char* log = strstr(parameters_, "log=");
  if (log) lstrcpynA(logPath_, log + 4, sizeof logPath_);
}

const char* PluginLogValue(const char* key, char* out, int size) {
  out[0] = 0;
  size_t keyLength = strlen(key);
  const char* at = parameters_;
  while ((at = strstr(at, key)) != NULL) {
    /* A hit counts only as a whole word followed by '='. For the key fault, "default=1 fault=init"
       passes over the hit inside default and yields init. */
    if ((at == parameters_ || at[-1] == ' ') && at[keyLength] == '=') {
      const char* value = at + keyLength + 1;
      int length = 0;
      while (value[length] && value[length] != ' ' && length < size - 1) ++length;
      memcpy(out, value, (size_t)length);
      out[length] = 0;
      return out;
    }
    at += keyLength;
  }
  return out;
}

void PluginLogLine2(const char* first, const char* second) {
  if (!logPath_[0]) return;
  /* The file is opened for appending and closed again for each line, with sharing on, so several
     plug-ins can record into one file. */
  HANDLE file = CreateFileA(logPath_, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  char name[64];
  OwnName(name, sizeof name);
  DWORD written = 0;
  WriteFile(file, name, (DWORD)strlen(name), &written, NULL);
  WriteFile(file, " ", 1, &written, NULL);
  WriteFile(file, first, (DWORD)strlen(first), &written, NULL);
  if (second) WriteFile(file, second, (DWORD)strlen(second), &written, NULL);
  WriteFile(file, "\n", 1, &written, NULL);
  CloseHandle(file);
}

void PluginLogLine(const char* text) { PluginLogLine2(text, NULL); }
