#include <windows.h>

// Placeholder entry point until the program's start-up lands.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
