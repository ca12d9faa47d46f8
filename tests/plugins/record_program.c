/* A test program for the program runner: appends the text after its own
 * name on its command line, as one line, to the file named by the
 * environment variable VORLANE_TEST_RECORD. */
#include <windows.h>

#include <string.h>

int main(void) {
  char path[MAX_PATH];
  if (!GetEnvironmentVariableA("VORLANE_TEST_RECORD", path, MAX_PATH)) return 1;
  const char* line = GetCommandLineA();
  /* Skip the program's own name, quoted or not. */
  if (*line == '"') {
    line = strchr(line + 1, '"');
    line = line ? line + 1 : "";
  } else {
    while (*line && *line != ' ') ++line;
  }
  while (*line == ' ') ++line;
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, "started ", 8, &written, NULL);
  WriteFile(file, line, (DWORD)strlen(line), &written, NULL);
  WriteFile(file, "\n", 1, &written, NULL);
  CloseHandle(file);
  return 0;
}
