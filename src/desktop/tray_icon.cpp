#include "desktop/tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/menus/tray_rules.h"
#include "desktop/menu_trace.h"
#include "messages/engine_messages.h"

namespace vorlane::desktop {

namespace {

BOOL WINAPI ShellNotify(DWORD message, void* record) {
  return ::Shell_NotifyIconA(message, static_cast<NOTIFYICONDATAA*>(record));
}

template <std::size_t N>
void CopyText(CHAR (&field)[N], std::string_view text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, N - length);
}

const char* MessageName(DWORD message) {
  switch (message) {
    case NIM_ADD: return "add";
    case NIM_MODIFY: return "modify";
    case NIM_DELETE: return "delete";
    default: return "other";
  }
}

std::string FieldText(const CHAR* field, std::size_t size) {
  return std::string(field, strnlen(field, size));
}

}  // namespace

TrayIcon::TrayIcon(NotifyIconFunction notify) noexcept : notify_(notify ? notify : &ShellNotify) {}

bool TrayIcon::Notify(DWORD message) {
  const bool done = notify_(message, &record_) != FALSE;
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, " size=%lu id=%u flags=0x%X callback=0x%X icon=%d info=0x%lX timeout=%u result=%d",
                static_cast<unsigned long>(record_.cbSize), record_.uID, record_.uFlags, record_.uCallbackMessage,
                record_.hIcon != nullptr, static_cast<unsigned long>(record_.dwInfoFlags), record_.uTimeout, done);
  AppendMenuTrace(std::string("tray ") + MessageName(message) + numbers + " tip=" +
                  FieldText(record_.szTip, sizeof record_.szTip) + " title=" +
                  FieldText(record_.szInfoTitle, sizeof record_.szInfoTitle) + " text=" +
                  FieldText(record_.szInfo, sizeof record_.szInfo) + "\n");
  return done;
}

bool TrayIcon::Add(HWND window, HICON icon, std::string_view tip) {
  Remove();
  record_ = TrayIconRecord{};
  record_.cbSize = sizeof(TrayIconRecord);
  record_.hWnd = window;
  record_.uID = menus::kTrayIconId;
  record_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record_.uCallbackMessage = messages::kWmTrayCallback;
  record_.hIcon = icon;
  CopyText(record_.szTip, tip);
  present_ = Notify(NIM_ADD);
  return present_;
}

void TrayIcon::Remove() {
  if (present_ && Notify(NIM_DELETE)) present_ = false;
}

bool TrayIcon::ShowBalloon(const commands::BalloonRequest& balloon) {
  if (!present_) return false;
  record_.uFlags = NIF_INFO;
  record_.uTimeout = commands::BalloonRequest::kTimeoutMs;
  CopyText(record_.szInfo, balloon.text);
  CopyText(record_.szInfoTitle, balloon.title);
  record_.dwInfoFlags = balloon.InfoFlags();
  return Notify(NIM_MODIFY);
}

}  // namespace vorlane::desktop
