// wintool: looks at and drives the windows of other programs, for the
// end-to-end tests that watch the engine from outside.
//
//   wintool windows [CLASS]              every top-level window (or of CLASS), one line each
//   wintool wait CLASS [SECONDS]         waits until a visible window of CLASS exists, prints it
//   wintool wait-gone CLASS [SECONDS]    waits until no window of CLASS exists
//   wintool dialog [SECONDS]             waits for a message box, prints its caption and texts
//   wintool press TEXT [SECONDS]         presses the button labelled TEXT in a message box
//   wintool close CLASS                  posts WM_CLOSE to the first window of CLASS
//   wintool close-all CLASS              posts WM_CLOSE to every window of CLASS
//   wintool resources PID                the process's kernel handles (from the system's
//                                        handle table), GDI and USER objects
//   wintool time-run COMMAND_LINE        starts a program, waits for it to end, prints
//                                        "ms=N" from the start
//   wintool time-to-paint COLOUR COMMAND_LINE
//                                        starts a program and prints "ms=N" once the centre
//                                        of its main window's client area shows RRGGBB on
//                                        the screen (the program is left running)
//   wintool hold FILE SECONDS            holds FILE open, shared with nobody, for SECONDS
//                                        (prints "held" once it is open)
//   wintool post CLASS MSG [WPARAM [LPARAM]]  posts a message to the first window of CLASS
//   wintool send CLASS MSG [WPARAM]      sends it and prints the result
//   wintool shortcut PATH                prints a shell link's target and description
//   wintool children CLASS               the child windows of the first window of CLASS, one line each
//   wintool click CLASS ID               clicks the child with control id ID (a button or a label)
//   wintool settext ID TEXT [REPEAT]     sets the text of control ID in a dialog (TEXT repeated)
//   wintool enter ID                     Enter pressed in control ID of a dialog (posted key messages)
//   wintool keys VK [MS]                 presses key VK (SendInput) in a window of its own, prints
//                                        what of it arrived there and the modules then loaded here
//
// A child's line: control id, class, text, rectangle in the parent's client
// coordinates (left, top, right, bottom), visibility, check state (-1 when
// it is no button).
//
// A window's line: handle, class, title, window rectangle, client rectangle
// in screen coordinates, styles, extended styles, visibility, process id.
// Exit status 0 when the thing looked for was found, 1 when not, 2 on usage.

#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string ClassOf(HWND window) {
  char name[256] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  char text[1024] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

BOOL CALLBACK Collect(HWND window, LPARAM data) {
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
  return TRUE;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  ::EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

HWND FindByClass(const char* className, bool visibleOnly) {
  for (HWND window : TopLevelWindows()) {
    if (ClassOf(window) != className) continue;
    if (visibleOnly && !::IsWindowVisible(window)) continue;
    return window;
  }
  return nullptr;
}

void PrintWindow(HWND window) {
  RECT bounds{}, client{};
  ::GetWindowRect(window, &bounds);
  ::GetClientRect(window, &client);
  POINT topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
  ::ClientToScreen(window, &topLeft);
  ::ClientToScreen(window, &bottomRight);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  std::printf("window=%lu class=\"%s\" title=\"%s\" rect=%ld,%ld,%ld,%ld client=%ld,%ld,%ld,%ld style=0x%08lX "
              "exstyle=0x%08lX visible=%d pid=%lu\n",
              static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window)), ClassOf(window).c_str(),
              TextOf(window).c_str(), bounds.left, bounds.top, bounds.right, bounds.bottom, topLeft.x, topLeft.y,
              bottomRight.x, bottomRight.y, static_cast<unsigned long>(::GetWindowLongA(window, GWL_STYLE)),
              static_cast<unsigned long>(::GetWindowLongA(window, GWL_EXSTYLE)),
              ::IsWindowVisible(window) ? 1 : 0, static_cast<unsigned long>(process));
}

// Polls every 50 ms until found() or the seconds pass.
template <typename Found>
bool WaitFor(double seconds, Found found) {
  DWORD start = ::GetTickCount();
  for (;;) {
    if (found()) return true;
    if (::GetTickCount() - start > static_cast<DWORD>(seconds * 1000)) return false;
    ::Sleep(50);
  }
}

HWND FindMessageBox() {
  for (HWND window : TopLevelWindows())
    if (ClassOf(window) == "#32770" && ::IsWindowVisible(window)) return window;
  return nullptr;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  ::EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&children));
  return children;
}

void PrintChild(HWND child) {
  RECT bounds{};
  ::GetWindowRect(child, &bounds);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&bounds), 2);
  const bool button = ClassOf(child) == "Button";
  std::printf("id=%d class=\"%s\" text=\"%s\" rect=%ld,%ld,%ld,%ld visible=%d checked=%d\n", ::GetDlgCtrlID(child),
              ClassOf(child).c_str(), TextOf(child).c_str(), bounds.left, bounds.top, bounds.right, bounds.bottom,
              (::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) ? 1 : 0,
              button ? static_cast<int>(::SendMessageA(child, BM_GETCHECK, 0, 0)) : -1);
}

double SecondsArgument(int argc, char** argv, int index, double fallback) {
  return argc > index ? std::atof(argv[index]) : fallback;
}

double Milliseconds(const LARGE_INTEGER& from) {
  LARGE_INTEGER now{}, frequency{};
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

bool Launch(const char* commandLine, PROCESS_INFORMATION& process, LARGE_INTEGER& started) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string line = commandLine;
  ::QueryPerformanceCounter(&started);
  return ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
}

// The visible main window of a process, or nullptr.
HWND MainWindowOf(DWORD pid) {
  for (HWND window : TopLevelWindows()) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == pid && ClassOf(window) == "V_AXEngine main" && ::IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// The system's table of every open handle (information class 16), counted for
// one process; -1 when the table cannot be read.
long HandlesOf(DWORD pid) {
  struct Entry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    void* object;
    ULONG access;
  };
  using Query = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  std::vector<unsigned char> buffer(1 << 16);
  for (int attempt = 0; attempt < 12; ++attempt) {
    ULONG needed = 0;
    const LONG status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == 0) {
      ULONG count = 0;
      std::memcpy(&count, buffer.data(), sizeof count);
      const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
      long mine = 0;
      for (ULONG i = 0; i < count && sizeof(ULONG_PTR) + (i + 1) * sizeof(Entry) <= buffer.size(); ++i)
        mine += entries[i].ownerPid == pid;
      return mine;
    }
    buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed));
  }
  return -1;
}

LRESULT CALLBACK ProbeProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(window, msg, wParam, lParam);
}

// Presses the key in a window of this process and reports what came back.
int PressInOwnWindow(UINT key, DWORD milliseconds) {
  WNDCLASSA probeClass{};
  probeClass.lpfnWndProc = ProbeProc;
  probeClass.hInstance = ::GetModuleHandleA(nullptr);
  probeClass.lpszClassName = "VorlaneKeyProbe";
  ::RegisterClassA(&probeClass);
  HWND window = ::CreateWindowExA(0, "VorlaneKeyProbe", "key probe", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100,
                                  nullptr, nullptr, probeClass.hInstance, nullptr);
  if (!window) return 1;
  ::SetForegroundWindow(window);
  ::SetFocus(window);
  auto pump = [&](DWORD span) {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < span) {
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        const bool keyMessage = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP ||
                                msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP;
        if (keyMessage && msg.wParam == key) std::printf("key=0x%02X message=0x%04X\n", key, msg.message);
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      ::Sleep(10);
    }
  };
  pump(200);
  INPUT press[2] = {};
  press[0].type = press[1].type = INPUT_KEYBOARD;
  press[0].ki.wVk = press[1].ki.wVk = static_cast<WORD>(key);
  press[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, press, sizeof press[0]);
  pump(milliseconds);
  HMODULE modules[512];
  DWORD needed = 0;
  if (::K32EnumProcessModules(::GetCurrentProcess(), modules, sizeof modules, &needed)) {
    for (DWORD i = 0; i < needed / sizeof modules[0] && i < 512; ++i) {
      char name[MAX_PATH] = {};
      ::GetModuleBaseNameA(::GetCurrentProcess(), modules[i], name, MAX_PATH);
      std::printf("module=%s\n", name);
    }
  }
  ::DestroyWindow(window);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string command = argv[1];
  if (command == "windows") {
    for (HWND window : TopLevelWindows())
      if (argc < 3 || ClassOf(window) == argv[2]) PrintWindow(window);
    return 0;
  }
  if (command == "wait" && argc >= 3) {
    HWND found = nullptr;
    if (!WaitFor(SecondsArgument(argc, argv, 3, 20), [&] { return (found = FindByClass(argv[2], true)) != nullptr; }))
      return 1;
    PrintWindow(found);
    return 0;
  }
  if (command == "wait-gone" && argc >= 3)
    return WaitFor(SecondsArgument(argc, argv, 3, 20), [&] { return FindByClass(argv[2], false) == nullptr; }) ? 0 : 1;
  if (command == "dialog") {
    HWND box = nullptr;
    if (!WaitFor(SecondsArgument(argc, argv, 2, 20), [&] { return (box = FindMessageBox()) != nullptr; })) return 1;
    std::printf("caption=%s\n", TextOf(box).c_str());
    for (HWND child : Children(box)) {
      std::string kind = ClassOf(child);
      std::string text = TextOf(child);
      if (!text.empty()) std::printf("%s=%s\n", kind == "Button" ? "button" : "text", text.c_str());
    }
    return 0;
  }
  if (command == "press" && argc >= 3) {
    HWND button = nullptr;
    auto find = [&] {
      HWND box = FindMessageBox();
      if (!box) return false;
      for (HWND child : Children(box)) {
        std::string text = TextOf(child);
        std::string wanted = argv[2];
        // Ampersands mark access keys; they are not part of what is seen.
        std::string plain;
        for (char c : text)
          if (c != '&') plain.push_back(c);
        if (ClassOf(child) == "Button" && (plain == wanted || text == wanted)) {
          button = child;
          return true;
        }
      }
      return false;
    };
    if (!WaitFor(SecondsArgument(argc, argv, 3, 20), find)) return 1;
    ::PostMessageA(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    return 0;
  }
  if (command == "close" && argc >= 3) {
    HWND window = FindByClass(argv[2], false);
    if (!window) return 1;
    ::PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == "close-all" && argc >= 3) {
    bool any = false;
    for (HWND window : TopLevelWindows()) {
      if (ClassOf(window) != argv[2]) continue;
      ::PostMessageA(window, WM_CLOSE, 0, 0);
      any = true;
    }
    return any ? 0 : 1;
  }
  if (command == "resources" && argc >= 3) {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, std::strtoul(argv[2], nullptr, 0));
    if (!process) return 1;
    std::printf("handles=%ld gdi=%lu user=%lu\n", HandlesOf(std::strtoul(argv[2], nullptr, 0)),
                ::GetGuiResources(process, GR_GDIOBJECTS), ::GetGuiResources(process, GR_USEROBJECTS));
    ::CloseHandle(process);
    return 0;
  }
  if (command == "time-run" && argc >= 3) {
    PROCESS_INFORMATION process{};
    LARGE_INTEGER started{};
    if (!Launch(argv[2], process, started)) return 1;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    std::printf("ms=%.1f\n", Milliseconds(started));
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
  }
  if (command == "time-to-paint" && argc >= 4) {
    const unsigned long rgb = std::strtoul(argv[2], nullptr, 16);
    const COLORREF wanted = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    PROCESS_INFORMATION process{};
    LARGE_INTEGER started{};
    if (!Launch(argv[3], process, started)) return 1;
    HDC screen = ::GetDC(nullptr);
    bool painted = false;
    while (!painted && Milliseconds(started) < 120000 && ::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
      if (HWND window = MainWindowOf(process.dwProcessId)) {
        RECT client{};
        ::GetClientRect(window, &client);
        POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
        ::ClientToScreen(window, &centre);
        painted = ::GetPixel(screen, centre.x, centre.y) == wanted;
      }
      if (!painted) ::Sleep(1);
    }
    const double elapsed = Milliseconds(started);
    ::ReleaseDC(nullptr, screen);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (!painted) return 1;
    std::printf("ms=%.1f\n", elapsed);
    return 0;
  }
  if (command == "hold" && argc >= 4) {
    HANDLE file = ::CreateFileA(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::printf("held\n");
    std::fflush(stdout);
    ::Sleep(static_cast<DWORD>(SecondsArgument(argc, argv, 3, 1) * 1000));
    ::CloseHandle(file);
    return 0;
  }
  if (command == "send" && argc >= 4) {
    HWND window = FindByClass(argv[2], false);
    if (!window) return 1;
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutA(window, static_cast<UINT>(std::strtoul(argv[3], nullptr, 0)),
                               argc >= 5 ? static_cast<WPARAM>(std::strtoul(argv[4], nullptr, 0)) : 0, 0,
                               SMTO_NORMAL, 5000, &result))
      return 1;
    std::printf("result=%ld\n", static_cast<long>(result));
    return 0;
  }
  if (command == "shortcut" && argc >= 3) {
    if (FAILED(::CoInitialize(nullptr))) return 1;
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    int status = 1;
    wchar_t path[MAX_PATH] = {};
    ::MultiByteToWideChar(CP_ACP, 0, argv[2], -1, path, MAX_PATH);
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                     reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path, STGM_READ))) {
      char target[MAX_PATH] = {}, description[MAX_PATH] = {};
      link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
      link->GetDescription(description, MAX_PATH);
      std::printf("target=%s\ndescription=%s\n", target, description);
      status = 0;
    }
    if (file) file->Release();
    if (link) link->Release();
    ::CoUninitialize();
    return status;
  }
  if (command == "post" && argc >= 4) {
    HWND window = FindByClass(argv[2], false);
    if (!window) return 1;
    ::PostMessageA(window, static_cast<UINT>(std::strtoul(argv[3], nullptr, 0)),
                   argc >= 5 ? static_cast<WPARAM>(std::strtoul(argv[4], nullptr, 0)) : 0,
                   argc >= 6 ? static_cast<LPARAM>(std::strtol(argv[5], nullptr, 0)) : 0);
    return 0;
  }
  if (command == "keys" && argc >= 3)
    return PressInOwnWindow(static_cast<UINT>(std::strtoul(argv[2], nullptr, 0)),
                            argc >= 4 ? static_cast<DWORD>(std::atol(argv[3])) : 500);
  if ((command == "settext" && argc >= 4) || (command == "enter" && argc >= 3)) {
    const int id = std::atoi(argv[2]);
    HWND control = nullptr;
    if (!WaitFor(10, [&] {
          HWND box = FindMessageBox();
          return box && (control = ::GetDlgItem(box, id)) != nullptr;
        }))
      return 1;
    if (command == "enter") {
      ::PostMessageA(control, WM_KEYDOWN, VK_RETURN, 0x001C0001);
      ::PostMessageA(control, WM_CHAR, '\r', 0x001C0001);
      ::PostMessageA(control, WM_KEYUP, VK_RETURN, 0xC01C0001);
      return 0;
    }
    std::string text;
    const long repeat = argc >= 5 ? std::atol(argv[4]) : 1;
    for (long i = 0; i < repeat; ++i) text += argv[3];
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_BLOCK, 5000,
                                 &result)
               ? 0
               : 1;
  }
  if (command == "children" && argc >= 3) {
    HWND window = FindByClass(argv[2], false);
    if (!window) return 1;
    for (HWND child : Children(window)) PrintChild(child);
    return 0;
  }
  if (command == "click" && argc >= 4) {
    HWND window = FindByClass(argv[2], false);
    HWND child = window ? ::GetDlgItem(window, std::atoi(argv[3])) : nullptr;
    if (!child) return 1;
    // Sent, not posted, so the click has happened when the tool ends.
    ::SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageA(child, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    return 0;
  }
  return 2;
}
