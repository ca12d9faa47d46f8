/* A lock library for the tests of the movie's DDE form: it puts the DDE
 * service and topic names into the engine's shared block, as a lock library
 * may. When the engine loads it (the block is made and cleared just before),
 * it copies the 512 bytes of "dde_names.bin" beside itself (the two name
 * fields, each a length byte and up to 255 characters) to offset 640 of the
 * block, so a test can put any bytes there. Its hook procedures let
 * everything through. */
#include <windows.h>

#include <string.h>

enum { kViewSize = 2524, kNamesOffset = 640, kNamesSize = 512, kProcessIdOffset = 116 };

static void PutNames(HINSTANCE self) {
  char path[MAX_PATH] = {0};
  if (!GetModuleFileNameA(self, path, MAX_PATH)) return;
  char* file = strrchr(path, '\\');
  if (!file) return;
  *file = 0;
  const char* folder = strrchr(path, '\\');
  folder = folder ? folder + 1 : path;
  char name[MAX_PATH + 32] = "TalvenorAXRunnerMapping_";
  lstrcatA(name, folder);
  CharUpperA(name + 24);
  *file = '\\';
  lstrcpyA(file + 1, "dde_names.bin");

  unsigned char names[kNamesSize];
  DWORD read = 0;
  HANDLE source = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (source == INVALID_HANDLE_VALUE) return;
  const BOOL whole = ReadFile(source, names, kNamesSize, &read, NULL) && read == kNamesSize;
  CloseHandle(source);
  if (!whole) return;

  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
  if (!mapping) return;
  unsigned char* block = (unsigned char*)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kViewSize);
  /* Only while the engine has not filled the block yet: the engine's own
   * load, not a process the hooks bring the library into later. */
  if (block && !(block[kProcessIdOffset] | block[kProcessIdOffset + 1] | block[kProcessIdOffset + 2] |
                 block[kProcessIdOffset + 3]))
    memcpy(block + kNamesOffset, names, kNamesSize);
  if (block) UnmapViewOfFile(block);
  CloseHandle(mapping);
}

LRESULT CALLBACK LLKProc(int code, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(NULL, code, wParam, lParam); }
LRESULT CALLBACK KProc(int code, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(NULL, code, wParam, lParam); }
LRESULT CALLBACK GProc(int code, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(NULL, code, wParam, lParam); }
LRESULT CALLBACK CProc(int code, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(NULL, code, wParam, lParam); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    PutNames(instance);
  }
  return TRUE;
}
