#pragma once
// SetWindowPos for the main window's place in the z-order, with one repair.
// The main window is owned by the application window, and some systems
// (Wine 8) keep an owned window above its owner by turning a request to
// leave the topmost band (HWND_NOTOPMOST, HWND_BOTTOM) into "after the window
// just above the owner". While the owned window itself sits there, that is
// "after itself", and the request is dropped: the window stays topmost
// though the call succeeded. When a window asked to leave the band is still
// topmost, the request is made again with the window briefly unowned, so
// nothing rewrites it; Windows takes the first request, and the repair does
// not run there.

#include <windows.h>

namespace vorlane::window {

// As SetWindowPos(window, insertAfter, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE).
BOOL PlaceInZOrder(HWND window, HWND insertAfter, UINT flags) noexcept;

}  // namespace vorlane::window
