#include <windows.h>

#include "app/program_entry.h"

// The engine's entry point: the exit status is 0 in every mode; quit codes
// stay inside the program.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vorlane::app::RunProgram(vorlane::app::ProgramArguments());
  return 0;
}
