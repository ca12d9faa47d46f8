// Looks at and drives a running engine from outside, for the end-to-end
// tests of the movie window:
//   moviewin_probe wait [seconds]          waits for a visible main window
//   moviewin_probe query <wParam> <lParam> the answer to the engine's query message
//   moviewin_probe rect                    window and client rectangles (screen)
//   moviewin_probe gone [seconds]          waits until no main window exists
//   moviewin_probe dialog [seconds]        waits for a message box; prints its texts
//   moviewin_probe press <button> [secs]   presses a message box button by its text
//   moviewin_probe close                   posts WM_CLOSE to the main window
//   moviewin_probe icon-of <exe> <size>    the centre pixel (r g b) of the program's
//                                          MAINICON loaded at that size
//   moviewin_probe sizing <edge> <l> <t> <r> <b>
//                                          sends WM_SIZING (WMSZ_* edge) with that
//                                          rectangle; prints it as the window left it
// Exit status 0 on success, 1 when the window (or box) was not found.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HWND MainWindow() { return ::FindWindowA("V_AXEngine main", nullptr); }

template <typename Found>
bool WaitFor(double seconds, Found found) {
  const DWORD until = ::GetTickCount() + static_cast<DWORD>(seconds * 1000);
  while (!found()) {
    if (static_cast<LONG>(::GetTickCount() - until) >= 0) return false;
    ::Sleep(50);
  }
  return true;
}

BOOL CALLBACK MatchDialog(HWND window, LPARAM context) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "#32770") == 0 && ::IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(context) = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindDialog() {
  HWND found = nullptr;
  ::EnumWindows(&MatchDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string Text(HWND window) {
  char text[4096] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

double Seconds(int argc, char** argv, int index, double fallback) {
  return argc > index ? std::atof(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string command = argv[1];
  if (command == "wait") {
    return WaitFor(Seconds(argc, argv, 2, 20), [] { return MainWindow() && ::IsWindowVisible(MainWindow()); }) ? 0 : 1;
  }
  if (command == "gone") return WaitFor(Seconds(argc, argv, 2, 20), [] { return !MainWindow(); }) ? 0 : 1;
  if (command == "query" && argc >= 4) {
    const HWND window = MainWindow();
    if (!window) return 1;
    const UINT message = ::RegisterWindowMessageA("TalvenorSRunnerSvrMessage");
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutA(window, message, std::strtoul(argv[2], nullptr, 0), std::strtol(argv[3], nullptr, 0),
                               SMTO_ABORTIFHUNG, 5000, &result))
      return 1;
    std::printf("%ld\n", static_cast<long>(static_cast<LONG>(result)));
    return 0;
  }
  if (command == "rect") {
    const HWND window = MainWindow();
    if (!window) return 1;
    RECT bounds{};
    RECT client{};
    ::GetWindowRect(window, &bounds);
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    std::printf("window %ld %ld %ld %ld\nclient %ld %ld %ld %ld\n", bounds.left, bounds.top, bounds.right,
                bounds.bottom, origin.x, origin.y, origin.x + client.right, origin.y + client.bottom);
    return 0;
  }
  if (command == "dialog") {
    HWND dialog = nullptr;
    if (!WaitFor(Seconds(argc, argv, 2, 20), [&] { return (dialog = FindDialog()) != nullptr; })) return 1;
    std::printf("caption %s\n", Text(dialog).c_str());
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      char name[64] = {};
      ::GetClassNameA(child, name, sizeof name);
      const std::string text = Text(child);
      if (!text.empty()) std::printf("%s %s\n", name, text.c_str());
    }
    return 0;
  }
  if (command == "press" && argc >= 3) {
    HWND dialog = nullptr;
    if (!WaitFor(Seconds(argc, argv, 3, 20), [&] { return (dialog = FindDialog()) != nullptr; })) return 1;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      std::string text = Text(child);
      text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
      if (text == argv[2]) {
        ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(child), BN_CLICKED),
                       reinterpret_cast<LPARAM>(child));
        return 0;
      }
    }
    return 1;
  }
  if (command == "sizing" && argc >= 7) {
    const HWND window = MainWindow();
    if (!window) return 1;
    RECT rect{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
    // The system carries the rectangle to the other process and back.
    ::SendMessageA(window, WM_SIZING, std::strtoul(argv[2], nullptr, 0), reinterpret_cast<LPARAM>(&rect));
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    return 0;
  }
  if (command == "icon-of" && argc >= 4) {
    // The loader's own view of a program's icon: MAINICON at the given size,
    // as the program's windows load it.
    const HMODULE module = ::LoadLibraryExA(argv[2], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 1;
    const int size = std::atoi(argv[3]);
    const auto icon = static_cast<HICON>(::LoadImageA(module, "MAINICON", IMAGE_ICON, size, size, 0));
    if (!icon) return 1;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    std::memset(bits, 0xFF, static_cast<std::size_t>(size) * size * 4);
    ::DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
    const auto* pixel = static_cast<const std::uint8_t*>(bits) + (static_cast<std::size_t>(size / 2) * size + size / 2) * 4;
    std::printf("%u %u %u\n", pixel[2], pixel[1], pixel[0]);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::DestroyIcon(icon);
    return 0;
  }
  if (command == "close") {
    const HWND window = MainWindow();
    if (!window) return 1;
    ::PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  return 2;
}
