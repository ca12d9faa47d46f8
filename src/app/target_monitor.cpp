#include "app/target_monitor.h"

#include <windows.h>


namespace vorlane::app {

namespace {

using EnumDisplayMonitorsFunction = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
using GetMonitorInfoFunction = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);

struct Collector {
  GetMonitorInfoFunction getInfo;
  std::vector<startup::Rect>* monitors;
};

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* collector = reinterpret_cast<Collector*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (collector->getInfo(monitor, &info))
    collector->monitors->push_back(
        startup::Rect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom});
  return TRUE;
}

bool LegacySystem() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!::GetVersionExA(&version)) return false;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) return version.dwMajorVersion <= 4;
  return version.dwMajorVersion == 4 && version.dwMinorVersion == 0;
}

}  // namespace

startup::MonitorSetup GatherMonitors() {
  startup::MonitorSetup setup;
  setup.screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  setup.screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  setup.legacySystem = LegacySystem();
  if (setup.legacySystem) return setup;
  HMODULE user = ::GetModuleHandleA("user32.dll");
  auto enumMonitors =
      reinterpret_cast<EnumDisplayMonitorsFunction>(reinterpret_cast<void*>(::GetProcAddress(user, "EnumDisplayMonitors")));
  auto getInfo =
      reinterpret_cast<GetMonitorInfoFunction>(reinterpret_cast<void*>(::GetProcAddress(user, "GetMonitorInfoA")));
  if (!enumMonitors || !getInfo) {
    setup.legacySystem = true;
    return setup;
  }
  Collector collector{getInfo, &setup.monitors};
  enumMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&collector));
  return setup;
}

}  // namespace vorlane::app
