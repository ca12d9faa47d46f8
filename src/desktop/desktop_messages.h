#pragma once
// Window messages of the main window that belong to the desktop
// integration. Three of them are for other programs; nothing inside the
// engine sends them.

#include <windows.h>

namespace vorlane::desktop {

// Probe: answered with 1, so a sender can tell a running engine.
inline constexpr UINT kWmEngineProbe = WM_USER + 119;
// Background audio replay step, posted by the audio player's notification.
inline constexpr UINT kWmAudioReplay = WM_USER + 121;
// Empties the clipboard on systems outside the NT family; nothing on NT.
inline constexpr UINT kWmEmptyClipboard = WM_USER + 122;

}  // namespace vorlane::desktop
