#include "window/ddraw_display.h"

#include <ddraw.h>

#include <cstdio>

namespace vorlane::window {

namespace {

using DirectDrawCreateFunction = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);

HRESULT CALLBACK CollectMode(LPDDSURFACEDESC description, LPVOID context) {
  auto* modes = static_cast<std::vector<render::DisplayMode>*>(context);
  if (description)
    modes->push_back({static_cast<std::int32_t>(description->dwWidth), static_cast<std::int32_t>(description->dwHeight),
                      static_cast<std::int32_t>(description->ddpfPixelFormat.dwRGBBitCount)});
  return DDENUMRET_OK;
}

}  // namespace

std::string DirectDrawErrorText(HRESULT result) {
  struct Entry {
    HRESULT code;
    const char* text;
  };
  static constexpr Entry kTexts[] = {
      {DD_OK, "no error"},
      {DDERR_INVALIDMODE, "the display mode is not supported"},
      {DDERR_UNSUPPORTEDMODE, "the display mode is not supported"},
      {DDERR_NOEXCLUSIVEMODE, "exclusive mode is required"},
      {DDERR_EXCLUSIVEMODEALREADYSET, "another application holds exclusive mode"},
      {DDERR_HWNDALREADYSET, "the cooperative level is already set"},
      {DDERR_INVALIDPARAMS, "invalid parameters"},
      {DDERR_INVALIDOBJECT, "invalid DirectDraw object"},
      {DDERR_NODIRECTDRAWHW, "no DirectDraw hardware"},
      {DDERR_OUTOFMEMORY, "out of memory"},
      {DDERR_UNSUPPORTED, "not supported"},
      {DDERR_GENERIC, "generic failure"},
      {DDERR_NOCOOPERATIVELEVELSET, "no cooperative level set"},
      {DDERR_WRONGMODE, "the surface was created in another mode"},
  };
  for (const Entry& entry : kTexts)
    if (entry.code == result) return entry.text;
  char text[48];
  std::snprintf(text, sizeof text, "DirectDraw error 0x%08lX", static_cast<unsigned long>(result));
  return text;
}

bool DirectDrawDisplay::Open() {
  Close();
  if (!library_) library_.Reset(::LoadLibraryA("ddraw.dll"));
  if (!library_) {
    lastError_ = HRESULT_FROM_WIN32(::GetLastError());
    return false;
  }
  const auto create =
      reinterpret_cast<DirectDrawCreateFunction>(reinterpret_cast<void*>(::GetProcAddress(library_.Get(), "DirectDrawCreate")));
  if (!create) {
    lastError_ = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return false;
  }
  HRESULT result = create(nullptr, directDraw_.Put(), nullptr);
  if (FAILED(result) || !directDraw_) {
    lastError_ = FAILED(result) ? result : E_POINTER;
    directDraw_.Reset();
    return false;
  }
  result = directDraw_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  if (FAILED(result)) {
    lastError_ = result;
    directDraw_.Reset();
    return false;
  }
  return true;
}

std::int32_t DirectDrawDisplay::CurrentDepth() {
  if (directDraw_) {
    DDSURFACEDESC description{};
    description.dwSize = sizeof description;
    if (SUCCEEDED(directDraw_->GetDisplayMode(&description)) && description.ddpfPixelFormat.dwRGBBitCount != 0)
      return static_cast<std::int32_t>(description.ddpfPixelFormat.dwRGBBitCount);
  }
  framework::WindowDC screen(nullptr);
  return screen ? ::GetDeviceCaps(screen.Get(), BITSPIXEL) : 32;
}

bool DirectDrawDisplay::SetDisplayMode(const render::DisplayMode& mode) {
  if (!directDraw_ || mode.width <= 0 || mode.height <= 0 || mode.depth <= 0) return false;
  const HRESULT result = directDraw_->SetDisplayMode(static_cast<DWORD>(mode.width), static_cast<DWORD>(mode.height),
                                                     static_cast<DWORD>(mode.depth));
  if (FAILED(result)) lastError_ = result;
  return SUCCEEDED(result);
}

bool DirectDrawDisplay::RestoreDisplayMode() {
  if (!directDraw_) return false;
  const HRESULT result = directDraw_->RestoreDisplayMode();
  if (FAILED(result)) lastError_ = result;
  return SUCCEEDED(result);
}

void DirectDrawDisplay::Close() {
  if (directDraw_) directDraw_->SetCooperativeLevel(window_, DDSCL_NORMAL);
  directDraw_.Reset();
}

std::vector<render::DisplayMode> DirectDrawDisplay::ListModes() {
  std::vector<render::DisplayMode> modes;
  framework::ComPtr<IDirectDraw> lister;
  IDirectDraw* source = directDraw_.Get();
  if (!source) {
    if (!library_) library_.Reset(::LoadLibraryA("ddraw.dll"));
    const auto create = library_ ? reinterpret_cast<DirectDrawCreateFunction>(
                                       reinterpret_cast<void*>(::GetProcAddress(library_.Get(), "DirectDrawCreate")))
                                 : nullptr;
    if (!create || FAILED(create(nullptr, lister.Put(), nullptr)) || !lister) return modes;
    source = lister.Get();
  }
  source->EnumDisplayModes(0, nullptr, &modes, &CollectMode);
  return modes;
}

}  // namespace vorlane::window
