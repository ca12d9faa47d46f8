// The in-process server: class factory, unload check and registration of
// the control under HKEY_CLASSES_ROOT.

#include <windows.h>

#include <atomic>
#include <string>

#include "flash_control.h"
#include "win_shared/flash_control_ids.h"

namespace standin {

namespace {

// Serves the control to COM from one static class factory and keeps its registration. DllMain
// stores the module handle, which the path lookups here rely on. DllGetClassObject hands out the
// factory, whose CreateInstance makes the controls. Factory references and server locks both raise
// liveCount, and DllCanUnloadNow refuses with S_FALSE while it is above zero. Registering writes
// this module's own path, the value RegisteredAsTheControl later compares against.
std::atomic<long> liveCount{0};
HINSTANCE moduleInstance = nullptr;

class ClassFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!::IsEqualIID(iid, IID_IUnknown) && !::IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // One static factory; its references keep the module loaded.
  STDMETHODIMP_(ULONG) AddRef() override {
    ModuleAddRef();
    // A fixed number, since the static factory is never deleted and no caller's last Release may
    // destroy it; the real count is the module's.
    return 2;
  }
  STDMETHODIMP_(ULONG) Release() override {
    ModuleRelease();
    return 1;
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    FlashControl* control = nullptr;
    // A C++ exception must not cross the COM boundary, so whatever the constructor throws becomes
    // E_OUTOFMEMORY.
    try {
      control = new FlashControl();
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    // The control starts with one reference. A successful query makes it two and Release leaves
    // the caller's one; after a failed query, Release drops the last.
    HRESULT hr = control->QueryInterface(iid, object);
    control->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock)
      ModuleAddRef();
    else
      ModuleRelease();
    return S_OK;
  }
};

ClassFactory factory;

// Gives the braced registry form, 38 characters and a terminator, which fits the 64-element
// buffers.
std::string GuidText(const GUID& guid) {
  wchar_t wide[64] = {};
  ::StringFromGUID2(guid, wide, 64);
  char text[64] = {};
  ::WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

// Creates the key along with any absent parents; a null name sets the key's default value.
bool SetValue(const std::string& key, const char* name, const std::string& value) {
  HKEY handle = nullptr;
  if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG status = ::RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
  ::RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

}  // namespace

void ModuleAddRef() noexcept { ++liveCount; }
void ModuleRelease() noexcept { --liveCount; }
bool ModuleInUse() noexcept { return liveCount.load() > 0; }
HINSTANCE ModuleInstance() noexcept { return moduleInstance; }

bool RegisteredAsTheControl() noexcept {
  char own[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(moduleInstance, own, MAX_PATH);
  // A length of MAX_PATH means the path was cut short, so it can't be compared.
  if (length == 0 || length >= MAX_PATH) return false;
  const std::string key = "CLSID\\" + GuidText(vorlane::player::kFlashControlClsid) + "\\InprocServer32";
  char registered[MAX_PATH] = {};
  LONG size = sizeof registered;
  if (::RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), registered, &size) != ERROR_SUCCESS) return false;
  // Compares text without regard to case; another spelling of the same file, such as a short 8.3
  // path, counts as different.
  return ::lstrcmpiA(own, registered) == 0;
}

}  // namespace standin

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    standin::moduleInstance = instance;
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!::IsEqualCLSID(clsid, vorlane::player::kFlashControlClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  return standin::factory.QueryInterface(iid, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return standin::ModuleInUse() ? S_FALSE : S_OK; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  char path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameA(standin::moduleInstance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return SELFREG_E_CLASS;
  std::string clsid = standin::GuidText(vorlane::player::kFlashControlClsid);
  std::string classKey = "CLSID\\" + clsid;
  // The chain stops at the first failed write, and keys already written stay.
  bool ok = standin::SetValue(classKey, nullptr, "Vorlane stand-in player control") &&
            standin::SetValue(classKey + "\\InprocServer32", nullptr, path) &&
            standin::SetValue(classKey + "\\InprocServer32", "ThreadingModel", "Apartment") &&
            standin::SetValue(classKey + "\\Control", nullptr, "");
  return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  std::string clsid = standin::GuidText(vorlane::player::kFlashControlClsid);
  std::string classKey = "CLSID\\" + clsid;
  // Subkeys go first, because RegDeleteKeyA refuses a key that still has any. Results are ignored,
  // so unregistering twice still succeeds.
  for (const std::string& key : {classKey + "\\InprocServer32", classKey + "\\Control", classKey})
    ::RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
  return S_OK;
}
