// dde_server: a DDE server for the tests of the movie's DDE form, built on
// the system's DDE management library (as servers commonly are).
//
//   dde_server SERVICE LOG STOPFILE
//
// Registers SERVICE and takes conversations on the topics "Commands" and
// "Stall". Appends to LOG: "ready" once registered, then "execute TOPIC
// TEXT" for every execute string it receives. An execute on "Stall" is held
// (the server answers nothing) until STOPFILE exists; the server ends when
// STOPFILE exists. Exit status 0, 1 when it could not register, 2 on usage.

#include <windows.h>
#include <ddeml.h>

#include <string>
#include <vector>

namespace {

DWORD instance = 0;
HSZ commandsTopic = nullptr;
HSZ stallTopic = nullptr;
std::string logPath;
std::string stopPath;

void Log(const std::string& line) {
  HANDLE file = ::CreateFileA(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

bool Stopped() { return ::GetFileAttributesA(stopPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

HDDEDATA CALLBACK Callback(UINT type, UINT, HCONV, HSZ topic, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(static_cast<INT_PTR>(
          ::DdeCmpStringHandles(topic, commandsTopic) == 0 || ::DdeCmpStringHandles(topic, stallTopic) == 0));
    case XTYP_EXECUTE: {
      const DWORD size = ::DdeGetData(data, nullptr, 0, 0);
      std::vector<char> text(size + 1, '\0');
      if (size) ::DdeGetData(data, reinterpret_cast<LPBYTE>(text.data()), size, 0);
      const bool stall = ::DdeCmpStringHandles(topic, stallTopic) == 0;
      Log(std::string("execute ") + (stall ? "Stall " : "Commands ") + text.data());
      while (stall && !Stopped()) ::Sleep(50);
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    default:
      return nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  logPath = argv[2];
  stopPath = argv[3];
  if (::DdeInitializeA(&instance, Callback,
                       APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_POKES | CBF_FAIL_REQUESTS |
                           CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS,
                       0) != DMLERR_NO_ERROR)
    return 1;
  HSZ service = ::DdeCreateStringHandleA(instance, argv[1], CP_WINANSI);
  commandsTopic = ::DdeCreateStringHandleA(instance, "Commands", CP_WINANSI);
  stallTopic = ::DdeCreateStringHandleA(instance, "Stall", CP_WINANSI);
  if (!service || !::DdeNameService(instance, service, nullptr, DNS_REGISTER)) return 1;
  Log("ready");
  ::SetTimer(nullptr, 0, 100, nullptr);
  MSG message;
  while (!Stopped() && ::GetMessageA(&message, nullptr, 0, 0) > 0) ::DispatchMessageA(&message);
  ::DdeNameService(instance, service, nullptr, DNS_UNREGISTER);
  ::DdeUninitialize(instance);
  return 0;
}
