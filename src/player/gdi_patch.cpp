/*
 * Rewrites import slots of a loaded module so that selected GDI and USER32 calls land in the
 * functions of gdi_replacement. A slot is matched against Targets() by name or by address, and the
 * replacements reach the system through Real(), which is looked up independently of the slots and
 * so does not lead back into them. Text is drawn into a scratch DIB and merged into the selected
 * image, while thin lines are plotted straight into its bits. CreateDIBSection records the
 * orientation in lastOrientation, and the text and line paths read it later to interpret the
 * image's rows.
 */
#include "player/gdi_patch.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/render/alpha_merge.h"
#include "player/import_slots.h"
#include "win_shared/handles.h"

namespace vorlane::player {

namespace {

using vorlane::render::kUntouchedPixel;

// The values index both Targets() and Real(), so their order must match the rows of the table in
// Targets(). kTargetCount stays last because it sizes both arrays.
enum TargetIndex : std::size_t {
  kGetDeviceCaps,
  kSetBkMode,
  kSetTextColor,
  kExtTextOutA,
  kExtTextOutW,
  kCreateCompatibleBitmap,
  kRectangle,
  kLineTo,
  kCreateDIBSection,
  kFillRect,
  kTargetCount,
};

struct Target {
  const char* library;
  const char* name;
  void* replacement;
};

// A function-local static, so the table is built on first use and does not depend on the
// initialization order of other files.
const std::array<Target, kTargetCount>& Targets() noexcept {
  namespace r = gdi_replacement;
  static const std::array<Target, kTargetCount> targets = {{
      {"gdi32.dll", "GetDeviceCaps", reinterpret_cast<void*>(&r::GetDeviceCaps)},
      {"gdi32.dll", "SetBkMode", reinterpret_cast<void*>(&r::SetBkMode)},
      {"gdi32.dll", "SetTextColor", reinterpret_cast<void*>(&r::SetTextColor)},
      {"gdi32.dll", "ExtTextOutA", reinterpret_cast<void*>(&r::ExtTextOutA)},
      {"gdi32.dll", "ExtTextOutW", reinterpret_cast<void*>(&r::ExtTextOutW)},
      {"gdi32.dll", "CreateCompatibleBitmap", reinterpret_cast<void*>(&r::CreateCompatibleBitmap)},
      {"gdi32.dll", "Rectangle", reinterpret_cast<void*>(&r::Rectangle)},
      {"gdi32.dll", "LineTo", reinterpret_cast<void*>(&r::LineTo)},
      {"gdi32.dll", "CreateDIBSection", reinterpret_cast<void*>(&r::CreateDIBSection)},
      {"user32.dll", "FillRect", reinterpret_cast<void*>(&r::FillRect)},
  }};
  return targets;
}

// The system routines, looked up once by name; the replacements call these.
const std::array<void*, kTargetCount>& Real() noexcept {
  static const std::array<void*, kTargetCount> real = [] {
    std::array<void*, kTargetCount> found{};
    // GetModuleHandleA does not load anything: a library absent at the first call leaves its
    // entries null for the rest of the run, since the result is cached. TargetOf and the restore
    // loop skip null entries.
    for (std::size_t i = 0; i < kTargetCount; ++i) {
      const HMODULE library = ::GetModuleHandleA(Targets()[i].library);
      if (library)
        found[i] = reinterpret_cast<void*>(::GetProcAddress(library, Targets()[i].name));
    }
    return found;
  }();
  return real;
}

// The saved system routine of a target, typed as the system declares it.
#define VORLANE_REAL(index, function) reinterpret_cast<decltype(&::function)>(Real()[index])

// Shared by the whole process and atomic, because the replacements run on whichever thread calls
// them. Holds the orientation of the last successful creation, not that of the bitmap currently
// selected.
std::atomic<std::int32_t> lastOrientation{1};

// Which target a slot is: by its import name within the target's library,
// or by the address it holds.
int TargetOf(std::string_view library, std::string_view name, ULONG_PTR value) noexcept {
  for (std::size_t i = 0; i < kTargetCount; ++i) {
    // Without a system address the replacement would have nothing to call, so such a target is
    // never matched.
    if (!Real()[i]) continue;
    if (!name.empty() && SameLibraryName(library, Targets()[i].library) && name == Targets()[i].name)
      return static_cast<int>(i);
    // Catches slots the name test cannot, such as an import by ordinal, which arrives with an
    // empty name, or one listed under another library that resolves to the same routine.
    if (value == reinterpret_cast<ULONG_PTR>(Real()[i])) return static_cast<int>(i);
  }
  return -1;
}

// The 32-bit DIB section selected into dc, if that is what it holds.
bool Selected32BitDib(HDC dc, HBITMAP& bitmap, DIBSECTION& section) noexcept {
  bitmap = static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP));
  if (!bitmap) return false;
  std::memset(&section, 0, sizeof section);
  // For a DIB section GetObject fills the whole DIBSECTION; for a device-dependent bitmap it
  // returns only the size of BITMAP, so the comparison rejects it.
  if (::GetObjectA(bitmap, sizeof section, &section) != sizeof section) return false;
  return section.dsBm.bmBits != nullptr && section.dsBm.bmBitsPixel == 32 && section.dsBmih.biBitCount == 32 &&
         section.dsBm.bmWidth > 0 && section.dsBm.bmHeight != 0;
}

std::size_t PixelCount(const DIBSECTION& section) noexcept {
  // Counts by stride: a 100 by 50 image has 400 bytes per row, giving 100 * 50 = 5000 pixels. The
  // height is taken without its sign.
  return static_cast<std::size_t>(section.dsBm.bmWidthBytes / 4) *
         static_cast<std::size_t>(std::abs(section.dsBm.bmHeight));
}

// Draws text through `draw` into a scratch copy of the DC's image and copies
// every pixel it changed back with alpha 0xFF.
template <typename Draw>
BOOL TextWithAlpha(HDC dc, Draw&& draw) {
  HBITMAP own = nullptr;
  DIBSECTION section;
  // Anything but a 32-bit DIB section has no alpha to repair here, so the text goes directly to
  // the DC.
  if (!Selected32BitDib(dc, own, section)) return draw();

  // Laid out as a BITMAPINFO with three colour masks directly behind the header, where
  // CreateDIBSection expects them for a bitfields format. That is why biSize is reset to the plain
  // header size below.
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{};
  info.header = section.dsBmih;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  const LONG height = std::abs(section.dsBm.bmHeight);
  // The sign decides the row order of the scratch image, and the merge pairs pixels by index. With
  // a height of 600, orientation 1 gives 600 and -1 gives -600.
  info.header.biHeight = lastOrientation.load() > 0 ? height : -height;
  std::memcpy(info.masks, section.dsBitfields, sizeof info.masks);

  void* scratchBits = nullptr;
  // Calls the system routine rather than the replacement, so making the scratch image does not
  // change lastOrientation.
  const auto createDib = VORLANE_REAL(kCreateDIBSection, CreateDIBSection);
  framework::Bitmap scratch(createDib(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      &scratchBits, nullptr, 0));
  if (!scratch || !scratchBits) return draw();
  const std::size_t count = PixelCount(section);
  // Every scratch pixel starts as 0xFFFFFFFF. GDI text leaves alpha 0, so even white text,
  // 0x00FFFFFF, differs from the fill and is recognised as drawn.
  std::memset(scratchBits, 0xFF, count * sizeof(std::uint32_t));

  ::SelectObject(dc, scratch.Get());
  const BOOL result = draw();
  ::GdiFlush();
  // The GdiFlush above matters because GDI may batch calls, and the bits are read directly here.
  // Afterwards the original bitmap goes back into the DC before scratch leaves scope, since GDI
  // does not delete a bitmap that is still selected.
  render::MergeDrawnPixels({static_cast<const std::uint32_t*>(scratchBits), count},
                           {static_cast<std::uint32_t*>(section.dsBm.bmBits), count});
  ::SelectObject(dc, own);
  return result;
}

struct LinePlot {
  render::MutableImage image;
  std::uint32_t pixel;
};

// LineDDA calls this for each point before it returns, so data may point to a LinePlot on the
// stack of LineTo.
void CALLBACK PlotLinePoint(int x, int y, LPARAM data) {
  const auto* plot = reinterpret_cast<const LinePlot*>(data);
  render::StorePoint(plot->image, x, y, plot->pixel);
}

// Width, colour and style of the DC's pen; false when it cannot be read.
bool PenOf(HDC dc, DWORD& width, COLORREF& colour, DWORD& style) noexcept {
  const HGDIOBJ pen = ::GetCurrentObject(dc, OBJ_PEN);
  if (!pen) return false;
  // Asking with a null buffer returns the size, which tells a simple pen (LOGPEN) from an extended
  // one (EXTLOGPEN, variable length).
  const int size = ::GetObjectA(pen, 0, nullptr);
  if (size == sizeof(LOGPEN)) {
    LOGPEN logical{};
    if (::GetObjectA(pen, sizeof logical, &logical) != sizeof logical) return false;
    width = static_cast<DWORD>(logical.lopnWidth.x);
    colour = logical.lopnColor;
    style = logical.lopnStyle;
    return true;
  }
  // EXTLOGPEN already contains one style entry, so a pen without any may be one DWORD shorter than
  // the structure. The buffer below leaves room for 64 entries more; a larger pen is reported as
  // unreadable.
  if (size < static_cast<int>(sizeof(EXTLOGPEN)) - static_cast<int>(sizeof(DWORD))) return false;
  alignas(EXTLOGPEN) BYTE buffer[sizeof(EXTLOGPEN) + 64 * sizeof(DWORD)];
  if (size > static_cast<int>(sizeof buffer) || ::GetObjectA(pen, size, buffer) != size) return false;
  const auto* extended = reinterpret_cast<const EXTLOGPEN*>(buffer);
  width = extended->elpWidth;
  colour = extended->elpColor;
  style = extended->elpPenStyle;
  return true;
}

}  // namespace

std::int32_t lastDibOrientation() noexcept { return lastOrientation.load(); }
void SetLastDibOrientation(std::int32_t orientation) noexcept { lastOrientation.store(orientation > 0 ? 1 : -1); }

GdiPatchResult PatchModuleGdiImports(HMODULE module, bool rectangularMode) noexcept {
  GdiPatchResult result;
  if (!module) return result;
  ForEachImportSlot(module, [&](std::string_view library, std::string_view name, ULONG_PTR* slot) {
    const int target = TargetOf(library, name, *slot);
    // Rectangular mode leaves text, lines and DIB creation with the system and changes only the
    // reported depth.
    if (target < 0 || (rectangularMode && target != kGetDeviceCaps)) return;
    const auto replacement = reinterpret_cast<ULONG_PTR>(Targets()[target].replacement);
    // A slot that already holds the replacement is not counted, so a second pass over the same
    // module returns replaced 0 and gdiPatched false.
    if (*slot == replacement || !WriteImportSlot(slot, replacement)) return;
    ++result.replaced;
    if (target == kGetDeviceCaps) result.gdiPatched = true;
  });
  return result;
}

// The name yields a single module. When two loaded libraries share it, pass the wanted handle to
// PatchModuleGdiImports instead.
GdiPatchResult PatchPlayerGdiImports(bool rectangularMode, const char* moduleName) noexcept {
  return PatchModuleGdiImports(::GetModuleHandleA(moduleName), rectangularMode);
}

int RestoreModuleGdiImports(HMODULE module) noexcept {
  int restored = 0;
  if (!module) return restored;
  ForEachImportSlot(module, [&](std::string_view, std::string_view, ULONG_PTR* slot) {
    for (std::size_t i = 0; i < kTargetCount; ++i) {
      // Recognises slots by the replacement's address, so slots that were never rewritten stay as
      // they are.
      if (*slot == reinterpret_cast<ULONG_PTR>(Targets()[i].replacement) && Real()[i] &&
          WriteImportSlot(slot, reinterpret_cast<ULONG_PTR>(Real()[i])))
        ++restored;
    }
  });
  return restored;
}

namespace gdi_replacement {

int WINAPI GetDeviceCaps(HDC dc, int index) {
  const auto real = VORLANE_REAL(kGetDeviceCaps, GetDeviceCaps);
  // Only a raster display is answered with 32, so a 16-bit screen reports 32 while a printer DC
  // keeps its real depth.
  if (index == BITSPIXEL && real(dc, TECHNOLOGY) == DT_RASDISPLAY) return 32;
  return real(dc, index);
}

// Forwards unchanged, though its slot is still rewritten and counted.
int WINAPI SetBkMode(HDC dc, int mode) { return VORLANE_REAL(kSetBkMode, SetBkMode)(dc, mode); }

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
  return VORLANE_REAL(kSetTextColor, SetTextColor)(dc, colour);
}

BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                        const INT* dx) {
  return TextWithAlpha(dc, [&] { return VORLANE_REAL(kExtTextOutA, ExtTextOutA)(dc, x, y, options, rect, text, count, dx); });
}

BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                        const INT* dx) {
  return TextWithAlpha(dc, [&] { return VORLANE_REAL(kExtTextOutW, ExtTextOutW)(dc, x, y, options, rect, text, count, dx); });
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
  return VORLANE_REAL(kCreateCompatibleBitmap, CreateCompatibleBitmap)(dc, width, height);
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return VORLANE_REAL(kRectangle, Rectangle)(dc, left, top, right, bottom);
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
  const auto real = VORLANE_REAL(kLineTo, LineTo);
  DWORD width = 0, style = 0;
  COLORREF colour = 0;
  // Width 0 is GDI's one-pixel cosmetic pen; a null pen draws nothing.
  if (!PenOf(dc, width, colour, style) || width > 1 || (style & PS_STYLE_MASK) == PS_NULL) return real(dc, x, y);
  HBITMAP bitmap = nullptr;
  DIBSECTION section;
  if (!Selected32BitDib(dc, bitmap, section)) return real(dc, x, y);

  // The current position and the target are logical coordinates, while the bits are addressed in
  // device pixels, hence the conversion. LineDDA does not move the current position, so MoveToEx
  // does it at the end, as LineTo would; it takes the logical x and y.
  POINT ends[2]{};
  ::GetCurrentPositionEx(dc, &ends[0]);
  ends[1] = POINT{x, y};
  ::LPtoDP(dc, ends, 2);
  const LinePlot plot{{static_cast<std::uint32_t*>(section.dsBm.bmBits), section.dsBm.bmWidthBytes / 4,
                       std::abs(section.dsBm.bmHeight), lastOrientation.load()},
                      render::OpaquePixelOf(colour)};
  ::GdiFlush();
  ::LineDDA(ends[0].x, ends[0].y, ends[1].x, ends[1].y, &PlotLinePoint, reinterpret_cast<LPARAM>(&plot));
  ::MoveToEx(dc, x, y, nullptr);
  return TRUE;
}

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD offset) {
  const HBITMAP bitmap = VORLANE_REAL(kCreateDIBSection, CreateDIBSection)(dc, info, usage, bits, section, offset);
  // A failed call leaves the recorded orientation as it was.
  if (bitmap && info) lastOrientation.store(render::DibOrientationFor(info->bmiHeader.biHeight));
  return bitmap;
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  return VORLANE_REAL(kFillRect, FillRect)(dc, rect, brush);
}

}  // namespace gdi_replacement

}  // namespace vorlane::player
