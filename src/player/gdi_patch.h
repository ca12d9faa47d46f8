#pragma once
// Redirecting the player's drawing calls so that shaped painting works.
//
// The player asks GetDeviceCaps for the display's depth and draws text and
// thin lines with GDI, which leaves alpha 0 in a 32-bit image: those pixels
// would be holes in the shape. Ten of its GDI32/USER32 imports are replaced
// through the import slots of its module: GetDeviceCaps reports 32 bits for
// the display, text and one-pixel lines land in the image with full alpha,
// and CreateDIBSection records the orientation of the player's images. The
// replacements stay for the whole run.

#include <windows.h>

#include <cstdint>

namespace vorlane::player {

inline constexpr char kPlayerModuleName[] = "Flash.ocx";

// Process-wide: +1 when the last DIB section the player created was
// bottom-up, -1 when top-down; 1 at start.
[[nodiscard]] std::int32_t lastDibOrientation() noexcept;
void SetLastDibOrientation(std::int32_t orientation) noexcept;

struct GdiPatchResult {
  bool gdiPatched = false;  // the GetDeviceCaps import was replaced
  int replaced = 0;         // import slots rewritten
};

// Replaces the imports of the module loaded under `moduleName` (compared
// without regard to case): GetDeviceCaps always, the other nine only when not
// in rectangular mode. Nothing when the module is not loaded.
GdiPatchResult PatchPlayerGdiImports(bool rectangularMode, const char* moduleName = kPlayerModuleName) noexcept;
// The same for a module handle.
GdiPatchResult PatchModuleGdiImports(HMODULE module, bool rectangularMode) noexcept;
// Puts the system's addresses back into the module's slots (tests only: the
// engine never undoes the replacement). Returns the slots restored.
int RestoreModuleGdiImports(HMODULE module) noexcept;

// The replacements themselves, with the system routines' signatures.
namespace gdi_replacement {
int WINAPI GetDeviceCaps(HDC dc, int index);
int WINAPI SetBkMode(HDC dc, int mode);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                        const INT* dx);
BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                        const INT* dx);
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI LineTo(HDC dc, int x, int y);
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD offset);
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
}  // namespace gdi_replacement

}  // namespace vorlane::player
