// Libraries that are not a usable player, for the built-in player's bad-input
// tests: built without VORLANE_REFUSING_FACTORY it exports no class factory
// at all; with it, its class factory refuses every class.
#include <windows.h>

#ifdef VORLANE_REFUSING_FACTORY
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID, REFIID, void** object) {
  if (object) *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
