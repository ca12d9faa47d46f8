#pragma once
// The tray icon: one shell notification-icon record in the 488-byte ANSI
// layout (shell version 5), kept for the whole run, through which the icon
// is added, given balloons and removed. There is never more than one icon:
// adding deletes the one present first.

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "core/commands/command_handlers.h"

namespace vorlane::desktop {

// The record exactly as the shell of version 5 reads it (ANSI).
struct TrayIconRecord {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  CHAR szInfo[256];
  UINT uTimeout;
  CHAR szInfoTitle[64];
  DWORD dwInfoFlags;
};
#ifndef _WIN64
static_assert(sizeof(TrayIconRecord) == 488, "the shell reads exactly this layout");
#endif

// The shell call, replaceable by tests.
using NotifyIconFunction = BOOL(WINAPI*)(DWORD message, void* record);

class TrayIcon {
 public:
  explicit TrayIcon(NotifyIconFunction notify = nullptr) noexcept;

  // Deletes an icon already present, fills the record and adds the icon;
  // the present flag takes the result. tip: at most 127 characters are kept.
  bool Add(HWND window, HICON icon, std::string_view tip);
  // Deletes the icon when present; the flag stays set if that failed.
  void Remove();
  // Text, title and kind into the record's info fields, then NIM_MODIFY;
  // nothing while no icon is present.
  bool ShowBalloon(const commands::BalloonRequest& balloon);

  [[nodiscard]] bool Present() const noexcept { return present_; }
  [[nodiscard]] const TrayIconRecord& Record() const noexcept { return record_; }

 private:
  bool Notify(DWORD message);

  NotifyIconFunction notify_;
  TrayIconRecord record_{};
  bool present_ = false;
};

}  // namespace vorlane::desktop
