#include "app/startup_trace.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace vorlane::app {
namespace {

std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The trace file, opened at the first label; invalid while the trace is inert.
HANDLE TraceFile() {
  static const HANDLE file = [] {
    char path[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableA("VORLANE_STARTUP_TRACE", path, sizeof path);
    if (length == 0 || length >= sizeof path) return INVALID_HANDLE_VALUE;
    return ::CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }();
  return file;
}

}  // namespace

void StartupTrace(std::string_view label) noexcept {
  const HANDLE file = TraceFile();
  if (file == INVALID_HANDLE_VALUE) return;
  FILETIME created{}, exited{}, kernel{}, user{}, now{};
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  ::GetSystemTimeAsFileTime(&now);
  const unsigned long long milliseconds = (Ticks(now) - Ticks(created)) / 10000;
  char suffix[32];
  const int length = std::snprintf(suffix, sizeof suffix, "\t%llu\r\n", milliseconds);
  DWORD written = 0;
  ::WriteFile(file, label.data(), static_cast<DWORD>(label.size()), &written, nullptr);
  if (length > 0) ::WriteFile(file, suffix, static_cast<DWORD>(length), &written, nullptr);
}

std::string CurrentDateTimeText() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  return text;
}

}  // namespace vorlane::app
