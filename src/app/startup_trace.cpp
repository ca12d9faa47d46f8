#include "app/startup_trace.h"

#include <windows.h>

#include <cstdio>

namespace vorlane::app {

std::string CurrentDateTimeText() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  return text;
}

}  // namespace vorlane::app
