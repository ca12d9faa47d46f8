#pragma once
// Move-only owners for the Win32 handles the engine and the stand-in control
// hold. Copying an owner does not compile, so a handle is released exactly
// once. They keep the framework's namespace, the name the engine knows them by.

#include <windows.h>
#include <ole2.h>

#include <utility>

namespace vorlane::framework {

// One owner type per handle kind; Traits supply the empty value and the
// release call.
template <typename Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Type handle) noexcept : handle_(handle) {}
  ~UniqueHandle() { Reset(); }

  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  [[nodiscard]] Type Get() const noexcept { return handle_; }
  [[nodiscard]] bool Valid() const noexcept { return handle_ != Traits::Empty(); }
  explicit operator bool() const noexcept { return Valid(); }

  // Gives up ownership without releasing.
  [[nodiscard]] Type Release() noexcept { return std::exchange(handle_, Traits::Empty()); }
  void Reset(Type handle = Traits::Empty()) noexcept {
    Type old = std::exchange(handle_, handle);
    if (old != Traits::Empty()) Traits::Close(old);
  }

 private:
  Type handle_ = Traits::Empty();
};

namespace traits {
struct KernelHandle {  // CreateMutex, CreateEvent, OpenProcess ...: null when empty
  using Type = HANDLE;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::CloseHandle(h); }
};
struct FileHandle {  // CreateFile: INVALID_HANDLE_VALUE when empty
  using Type = HANDLE;
  static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) noexcept { ::CloseHandle(h); }
};
struct FindHandle {
  using Type = HANDLE;
  static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) noexcept { ::FindClose(h); }
};
struct RegistryKey {
  using Type = HKEY;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::RegCloseKey(h); }
};
struct CreatedDC {  // CreateDC / CreateCompatibleDC
  using Type = HDC;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DeleteDC(h); }
};
template <typename T>
struct GdiObject {
  using Type = T;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DeleteObject(h); }
};
struct Menu {
  using Type = HMENU;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DestroyMenu(h); }
};
struct Module {
  using Type = HMODULE;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::FreeLibrary(h); }
};
struct Icon {
  using Type = HICON;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DestroyIcon(h); }
};
struct Window {  // a native window we created and did not hand to an object
  using Type = HWND;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DestroyWindow(h); }
};
struct GlobalMemory {
  using Type = HGLOBAL;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::GlobalFree(h); }
};
}  // namespace traits

using Handle = UniqueHandle<traits::KernelHandle>;
using FileHandle = UniqueHandle<traits::FileHandle>;
using FindHandle = UniqueHandle<traits::FindHandle>;
using RegKey = UniqueHandle<traits::RegistryKey>;
using CreatedDC = UniqueHandle<traits::CreatedDC>;
using Bitmap = UniqueHandle<traits::GdiObject<HBITMAP>>;
using Region = UniqueHandle<traits::GdiObject<HRGN>>;
using Brush = UniqueHandle<traits::GdiObject<HBRUSH>>;
using Font = UniqueHandle<traits::GdiObject<HFONT>>;
using Pen = UniqueHandle<traits::GdiObject<HPEN>>;
using Menu = UniqueHandle<traits::Menu>;
using Module = UniqueHandle<traits::Module>;
using Icon = UniqueHandle<traits::Icon>;
using OwnedWindow = UniqueHandle<traits::Window>;
using GlobalMemory = UniqueHandle<traits::GlobalMemory>;

// A device context from GetDC/GetWindowDC: released to its window, not deleted.
class WindowDC {
 public:
  WindowDC() noexcept = default;
  explicit WindowDC(HWND window) noexcept : window_(window), dc_(::GetDC(window)) {}
  // For GetWindowDC and GetDCEx results: hand over the DC and its window.
  WindowDC(HWND window, HDC dc) noexcept : window_(window), dc_(dc) {}
  ~WindowDC() { Reset(); }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  WindowDC(WindowDC&& other) noexcept
      : window_(std::exchange(other.window_, nullptr)), dc_(std::exchange(other.dc_, nullptr)) {}
  WindowDC& operator=(WindowDC&& other) noexcept {
    if (this != &other) {
      Reset();
      window_ = std::exchange(other.window_, nullptr);
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }
  [[nodiscard]] HDC Get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }
  void Reset() noexcept {
    if (dc_) ::ReleaseDC(window_, dc_);
    dc_ = nullptr;
    window_ = nullptr;
  }

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};

// BeginPaint/EndPaint around a WM_PAINT.
class PaintDC {
 public:
  explicit PaintDC(HWND window) noexcept : window_(window) { dc_ = ::BeginPaint(window, &paint_); }
  ~PaintDC() { ::EndPaint(window_, &paint_); }
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  [[nodiscard]] HDC Get() const noexcept { return dc_; }
  [[nodiscard]] const PAINTSTRUCT& Paint() const noexcept { return paint_; }

 private:
  HWND window_;
  HDC dc_;
  PAINTSTRUCT paint_{};
};

// Selects an object into a DC for a scope and puts the previous one back.
class SelectionRestorer {
 public:
  SelectionRestorer(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~SelectionRestorer() {
    if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }
  SelectionRestorer(const SelectionRestorer&) = delete;
  SelectionRestorer& operator=(const SelectionRestorer&) = delete;
  [[nodiscard]] bool Selected() const noexcept { return previous_ && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// An owned reference to a COM object: Release on destruction, AddRef on copy
// is deliberately absent (take another reference with Share()).
template <typename T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  // Takes over a reference the caller already holds.
  explicit ComPtr(T* object) noexcept : object_(object) {}
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.object_, nullptr));
    return *this;
  }

  // Adds a reference to an object owned elsewhere.
  static ComPtr AddRefFrom(T* object) noexcept {
    if (object) object->AddRef();
    return ComPtr(object);
  }
  [[nodiscard]] ComPtr Share() const noexcept { return AddRefFrom(object_); }

  [[nodiscard]] T* Get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  // For out-parameters: releases what is held, then lends the slot.
  [[nodiscard]] T** Put() noexcept {
    Reset();
    return &object_;
  }
  [[nodiscard]] void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

  [[nodiscard]] T* Detach() noexcept { return std::exchange(object_, nullptr); }
  void Reset(T* object = nullptr) noexcept {
    T* old = std::exchange(object_, object);
    if (old) old->Release();
  }

  template <typename U>
  [[nodiscard]] ComPtr<U> As(REFIID iid) const noexcept {
    ComPtr<U> result;
    if (object_) object_->QueryInterface(iid, result.PutVoid());
    return result;
  }

 private:
  T* object_ = nullptr;
};

// OleInitialize for the thread's lifetime of this object.
class OleInitializer {
 public:
  OleInitializer() noexcept : result_(::OleInitialize(nullptr)) {}
  ~OleInitializer() {
    if (SUCCEEDED(result_)) ::OleUninitialize();
  }
  OleInitializer(const OleInitializer&) = delete;
  OleInitializer& operator=(const OleInitializer&) = delete;
  [[nodiscard]] HRESULT Result() const noexcept { return result_; }

 private:
  HRESULT result_;
};

// A BSTR owned for a scope.
class Bstr {
 public:
  Bstr() noexcept = default;
  explicit Bstr(const wchar_t* text) noexcept : text_(::SysAllocString(text)) {}
  Bstr(const wchar_t* text, UINT length) noexcept : text_(::SysAllocStringLen(text, length)) {}
  ~Bstr() { ::SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept {
    if (this != &other) {
      ::SysFreeString(text_);
      text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
  }
  [[nodiscard]] BSTR Get() const noexcept { return text_; }
  [[nodiscard]] UINT Length() const noexcept { return ::SysStringLen(text_); }
  [[nodiscard]] BSTR* Put() noexcept {
    ::SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }
  [[nodiscard]] BSTR Detach() noexcept { return std::exchange(text_, nullptr); }

 private:
  BSTR text_ = nullptr;
};

// A VARIANT cleared at scope end.
class Variant {
 public:
  Variant() noexcept { ::VariantInit(&value_); }
  ~Variant() { ::VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  [[nodiscard]] VARIANT* Get() noexcept { return &value_; }
  [[nodiscard]] const VARIANT& Value() const noexcept { return value_; }

 private:
  VARIANT value_;
};

}  // namespace vorlane::framework
