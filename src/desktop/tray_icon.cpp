#include "desktop/tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "core/menus/tray_rules.h"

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

}  // namespace

TrayIcon::TrayIcon(NotifyIconFunction notify) noexcept : notify_(notify ? notify : &ShellNotify) {}

bool TrayIcon::Notify(DWORD message) { return notify_(message, &record_) != FALSE; }

bool TrayIcon::Add(HWND window, HICON icon, std::string_view tip) {
  Remove();
  record_ = TrayIconRecord{};
  record_.cbSize = sizeof(TrayIconRecord);
  record_.hWnd = window;
  record_.uID = menus::kTrayIconId;
  record_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record_.uCallbackMessage = menus::kTrayCallbackMessage;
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
