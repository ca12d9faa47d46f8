#pragma once
// Win32 pieces the Windows tests share: a hidden parent window for the
// controls and forms under test, and a 32-bit DIB section in a memory DC of
// its own to draw into and read back.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "win_shared/handles.h"

namespace vorlane::testing {

// A hidden top-level popup of a plain window class (DefWindowProc), of the
// given client size at the screen origin; destroyed with the object.
class HiddenWindow {
 public:
  HiddenWindow(int width, int height, const char* title = "") {
    WNDCLASSA info{};
    info.lpfnWndProc = ::DefWindowProcA;
    info.hInstance = ::GetModuleHandleA(nullptr);
    info.lpszClassName = kClassName;
    // A second registration fails harmlessly: the class is the same.
    ::RegisterClassA(&info);
    window_.Reset(::CreateWindowExA(0, kClassName, title, WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                    info.hInstance, nullptr));
  }
  HWND Get() const { return window_.Get(); }
  explicit operator bool() const { return window_.Get() != nullptr; }

  static constexpr char kClassName[] = "VorlaneTestHiddenWindow";

 private:
  framework::OwnedWindow window_;
};

// A 32-bit DIB section selected into a memory DC, every pixel set to fill.
// At() takes window coordinates whichever way the rows run.
class Dib32 {
 public:
  enum class Rows { kTopDown, kBottomUp };

  Dib32(int width, int height, std::uint32_t fill = 0, Rows rows = Rows::kTopDown)
      : width_(width), height_(height), bottomUp_(rows == Rows::kBottomUp), dc_(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = bottomUp_ ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.Reset(::CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<std::uint32_t*>(bits);
    if (bits_) std::fill(bits_, bits_ + PixelCount(), fill);
    previous_ = ::SelectObject(dc_.Get(), bitmap_.Get());
  }
  ~Dib32() { ::SelectObject(dc_.Get(), previous_); }
  Dib32(const Dib32&) = delete;
  Dib32& operator=(const Dib32&) = delete;

  explicit operator bool() const { return bits_ != nullptr; }
  HDC Dc() const { return dc_.Get(); }
  HBITMAP Bitmap() const { return bitmap_.Get(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t PixelCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
  // The pixels in memory order (bottom row first when bottomUp).
  std::uint32_t* Pixels() const { return bits_; }
  // The pixel at window point (x, y), after GDI's pending drawing.
  std::uint32_t At(int x, int y) const {
    ::GdiFlush();
    const int row = bottomUp_ ? height_ - 1 - y : y;
    return bits_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
  }

 private:
  int width_;
  int height_;
  bool bottomUp_;
  framework::CreatedDC dc_;
  framework::Bitmap bitmap_;
  std::uint32_t* bits_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace vorlane::testing
