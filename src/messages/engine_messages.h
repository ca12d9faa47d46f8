#pragma once
// The messages the engine's main window takes, numbered in one place so two
// subsystems cannot pick the same number, and the registered query message
// other programs and the player's patched calls use to find the engine.
// Every engine folder may include this header; it includes nothing of theirs.

#include <windows.h>

namespace vorlane::messages {

inline constexpr char kEngineQueryMessageName[] = "TalvenorSRunnerSvrMessage";
// The registered query message, registered on first use.
[[nodiscard]] UINT engineQueryMessage() noexcept;

// From outside: bring the player's frame timer in line with the movie.
inline constexpr UINT kWmAdjustFrameTimer = WM_USER + 1;
// Posted to the main window whenever the frame timer is adjusted.
inline constexpr UINT kWmFrameTimerAdjusted = WM_USER + 2;
inline constexpr UINT kWmCloseRequest = WM_USER + 12;
// The tray icon's callback (the portable tray rules carry the same number).
inline constexpr UINT kWmTrayCallback = WM_USER + 30;
inline constexpr UINT kWmAppBarNotify = WM_USER + 100;
// Probe: answered with 1, so a sender can tell a running engine.
inline constexpr UINT kWmEngineProbe = WM_USER + 119;
// wParam 1 enters full-screen, anything else leaves.
inline constexpr UINT kWmSetFullScreen = WM_USER + 120;
// Background audio replay step, posted by the audio player's notification.
inline constexpr UINT kWmAudioReplay = WM_USER + 121;
// Empties the clipboard on systems outside the NT family; nothing on NT.
inline constexpr UINT kWmEmptyClipboard = WM_USER + 122;
// Restore from minimised and bring to the front.
inline constexpr UINT kWmRestoreAndForeground = WM_USER + 123;
inline constexpr UINT kWmApplyPendingMove = WM_USER + 124;
// Posted once, at the first painting.
inline constexpr UINT kWmFirstPaint = WM_USER + 125;

}  // namespace vorlane::messages
