#pragma once
// The engine's ties to the Windows shell: the shortcut on the user's
// desktop, the entry in the current user's Run key and the named mutex of
// the single-instance rule. Every failure is silent; the program goes on.

#include <string>

#include "win_shared/handles.h"

namespace vorlane::desktop {

inline constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The running program's full path.
[[nodiscard]] std::string ProgramPath();

// The user's desktop folder (CSIDL_DESKTOPDIRECTORY); empty when the shell
// cannot locate it.
[[nodiscard]] std::string DesktopFolder();

// Makes "<base>.lnk" in desktopFolder pointing at programPath, described by
// the base name. An existing file of that name is never touched. True when
// a shortcut was written.
bool CreateDesktopShortcut(const std::string& programPath, const std::string& desktopFolder);
// Deletes "<base>.lnk" from desktopFolder when it exists.
void RemoveDesktopShortcut(const std::string& programPath, const std::string& desktopFolder);

// On: the value named after the program, holding its quoted lower-cased
// path, in the Run key under HKEY_CURRENT_USER (created when needed).
// Off: that value deleted; a missing one is no error. False on failure.
bool SetStartupEntry(bool on, const std::string& programPath, const char* runKey = kRunKey);

// True when a mutex of this name exists (another copy of the program runs).
[[nodiscard]] bool InstanceMutexExists(const std::string& name);
// A mutex of this name, initially owned, or the existing one when another
// copy made it first; empty when the system refuses the name.
[[nodiscard]] framework::Handle CreateInstanceMutex(const std::string& name);

}  // namespace vorlane::desktop
