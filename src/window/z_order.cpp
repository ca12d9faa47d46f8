/*
 * Sets a window's z-order place without moving or resizing it, repeating the request without its
 * owner if the window stays topmost.
 */
#include "window/z_order.h"

namespace vorlane::window {
namespace {

bool Topmost(HWND window) { return (::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

}  // namespace

BOOL PlaceInZOrder(HWND window, HWND insertAfter, UINT flags) noexcept {
  flags |= SWP_NOMOVE | SWP_NOSIZE;
  const BOOL placed = ::SetWindowPos(window, insertAfter, 0, 0, 0, 0, flags);
  const bool leavesBand = insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM;
  if (!placed || !leavesBand || (flags & SWP_NOZORDER) || !Topmost(window)) return placed;
  const HWND owner = ::GetWindow(window, GW_OWNER);
  if (!owner) return placed;
  ::SetWindowLongPtrA(window, GWLP_HWNDPARENT, 0);
  // The owner is put back whether or not this call succeeds, and its result replaces the first
  // one.
  const BOOL again = ::SetWindowPos(window, insertAfter, 0, 0, 0, 0, flags);
  ::SetWindowLongPtrA(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  return again;
}

}  // namespace vorlane::window
