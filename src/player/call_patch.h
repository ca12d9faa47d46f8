#pragma once
// The engine's replacements of the player's system calls. The player and the
// two system libraries it loads files with ("urlmon.dll", "SHLWAPI.dll") get
// the engine's routines in their import slots, so that the player reads the
// in-memory files and aliased paths, falls silent with the sound-off flag,
// leaves a custom cursor alone, names a made-up host executable and shows
// its context menu with the engine's items. Installed once after the player
// is created and never undone; the drawing calls are replaced separately
// (gdi_patch.h).

#include <windows.h>
#include <mmsystem.h>
#include <urlmon.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "core/player/player_menu_edit.h"
#include "core/settings/settings_record.h"

namespace vorlane::player {

// The libraries patched, in the order they are patched.
enum class PatchedLibrary : std::uint8_t { Player, Urlmon, Shlwapi };
inline constexpr std::size_t kPatchedLibraryCount = 3;
[[nodiscard]] const char* PatchedLibraryName(PatchedLibrary library) noexcept;
// Replacements after which a library's walk stops.
[[nodiscard]] int ReplacementLimit(PatchedLibrary library) noexcept;

// Patches the three libraries in order; per library, the slots replaced. A
// library that is not loaded is skipped, and a second call replaces nothing.
// playerModule is the player's library; null looks it up by name.
std::array<int, kPatchedLibraryCount> InstallPlayerCallReplacements(HMODULE playerModule = nullptr) noexcept;
// One module with the replacements of `library` (tests patch themselves).
int PatchModuleCalls(HMODULE module, PatchedLibrary library) noexcept;
// Puts the system routines back into the module's slots (tests only).
int RestoreModuleCalls(HMODULE module) noexcept;

// While set, the player cannot change the mouse cursor.
void SetCustomCursorInUse(bool inUse) noexcept;
[[nodiscard]] bool CustomCursorInUse() noexcept;

// What the edit of the player's own menu and its owner procedure need from
// the main window. Called on the UI thread only.
class PlayerMenuHost {
 public:
  virtual ~PlayerMenuHost() = default;
  // The window engine command codes are posted to.
  [[nodiscard]] virtual HWND MainWindow() = 0;
  [[nodiscard]] virtual const settings::SettingsRecord& MenuSettings() = 0;
  [[nodiscard]] virtual EngineMenuState MenuState() = 0;
  // A custom menu line (41000 + i) was chosen.
  virtual void ChooseCustomLine(std::uint32_t id) = 0;
};
// Not owned; null detaches (the menu is then left as the player made it).
void SetPlayerMenuHost(PlayerMenuHost* host) noexcept;

// What the menu owner procedure answers the engine query message with
// wParam 5 and lParam -5; the main window never gives it.
inline constexpr LRESULT kMenuOwnerIdentification = 0x4D4C5256;  // "VRLM"
// The engine's menu edit applied to a native menu (step by step as the
// replacement of TrackPopupMenu does it before the menu is shown).
void EditPlayerMenu(HMENU menu, PlayerMenuHost& host);
// Gives the owner window the menu owner procedure unless it already has it
// or identifies itself as the engine's; false when nothing was installed.
bool AdoptMenuOwner(HWND owner) noexcept;

// The replacements, with the system routines' signatures.
namespace call_replacement {
HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE templateFile);
HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE templateFile);
DWORD WINAPI GetFileAttributesA(LPCSTR name);
DWORD WINAPI GetFileAttributesW(LPCWSTR name);
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL WINAPI CloseHandle(HANDLE handle);
HANDLE WINAPI CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD sizeHigh,
                                 DWORD sizeLow, LPCSTR name);
HANDLE WINAPI FindFirstFileA(LPCSTR name, LPWIN32_FIND_DATAA data);
HANDLE WINAPI FindFirstFileW(LPCWSTR name, LPWIN32_FIND_DATAW data);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
MMRESULT WINAPI waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT headerSize);
HRESULT WINAPI CreateURLMoniker(LPMONIKER context, LPCWSTR url, LPMONIKER* moniker);
HRESULT WINAPI HlinkSimpleNavigateToMoniker(LPMONIKER target, LPCWSTR location, LPCWSTR frame, IUnknown* hlink,
                                            IBindCtx* bindContext, IBindStatusCallback* callback, DWORD flags,
                                            DWORD reserved);
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
HCURSOR WINAPI SetCursor(HCURSOR cursor);
}  // namespace call_replacement

}  // namespace vorlane::player
