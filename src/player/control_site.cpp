#include "player/control_site.h"

#include <olectl.h>

#include <string>

#include "player/flash_player_control.h"
#include "win_shared/flash_control_ids.h"

namespace vorlane::player {

namespace {

struct InterfaceEntry {
  const IID* iid;
  void* (*cast)(ControlSite* site);
};

// Every interface the site answers, each reached along one path (IUnknown
// and IOleWindow through the in-place site).
const InterfaceEntry kSiteInterfaces[] = {
    {&IID_IUnknown, [](ControlSite* s) -> void* { return static_cast<IOleClientSite*>(s); }},
    {&IID_IOleClientSite, [](ControlSite* s) -> void* { return static_cast<IOleClientSite*>(s); }},
    {&IID_IOleWindow, [](ControlSite* s) -> void* { return static_cast<IOleInPlaceSiteWindowless*>(s); }},
    {&IID_IOleInPlaceSite, [](ControlSite* s) -> void* { return static_cast<IOleInPlaceSiteWindowless*>(s); }},
    {&IID_IOleInPlaceSiteEx, [](ControlSite* s) -> void* { return static_cast<IOleInPlaceSiteWindowless*>(s); }},
    {&IID_IOleInPlaceSiteWindowless,
     [](ControlSite* s) -> void* { return static_cast<IOleInPlaceSiteWindowless*>(s); }},
    {&IID_IOleInPlaceUIWindow, [](ControlSite* s) -> void* { return static_cast<IOleInPlaceFrame*>(s); }},
    {&IID_IOleInPlaceFrame, [](ControlSite* s) -> void* { return static_cast<IOleInPlaceFrame*>(s); }},
    {&IID_IDispatch, [](ControlSite* s) -> void* { return static_cast<IDispatch*>(s); }},
};

void SetBool(VARIANT* result, bool value) {
  if (!result) return;
  ::VariantInit(result);
  result->vt = VT_BOOL;
  result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

STDMETHODIMP ControlSite::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const InterfaceEntry& entry : kSiteInterfaces) {
    if (::IsEqualIID(iid, *entry.iid)) {
      *object = entry.cast(this);
      AddRef();
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ControlSite::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) ControlSite::Release() {
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HWND ControlSite::Container() const noexcept { return owner_ ? owner_->ContainerWindow() : nullptr; }

STDMETHODIMP ControlSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP ControlSite::GetContainer(IOleContainer** container) {
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP ControlSite::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = Container();
  return *window ? S_OK : E_FAIL;
}

STDMETHODIMP ControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                           LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) {
  if (!frame || !document || !position || !clip) return E_POINTER;
  *frame = static_cast<IOleInPlaceFrame*>(this);
  AddRef();
  *document = nullptr;
  RECT rect = owner_ ? owner_->ObjectRect() : RECT{};
  *position = rect;
  *clip = rect;
  if (frameInfo) {
    frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = Container();
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
  }
  return S_OK;
}

STDMETHODIMP ControlSite::OnInPlaceActivateEx(BOOL* noRedraw, DWORD) {
  if (noRedraw) *noRedraw = FALSE;
  return S_OK;
}

STDMETHODIMP ControlSite::GetCapture() {
  return hasCapture_ && ::GetCapture() == Container() ? S_OK : S_FALSE;
}

STDMETHODIMP ControlSite::SetCapture(BOOL capture) {
  HWND window = Container();
  if (!window) return E_FAIL;
  if (capture) {
    ::SetCapture(window);
    hasCapture_ = true;
  } else if (hasCapture_) {
    hasCapture_ = false;
    if (::GetCapture() == window) ::ReleaseCapture();
  }
  return S_OK;
}

STDMETHODIMP ControlSite::GetFocus() { return ::GetFocus() == Container() ? S_OK : S_FALSE; }

STDMETHODIMP ControlSite::SetFocus(BOOL focus) {
  HWND window = Container();
  if (!window) return E_FAIL;
  if (focus) ::SetFocus(window);
  return S_OK;
}

STDMETHODIMP ControlSite::GetDC(LPCRECT, DWORD, HDC* dc) {
  if (!dc) return E_POINTER;
  HWND window = Container();
  *dc = window ? ::GetDC(window) : nullptr;
  return *dc ? S_OK : E_FAIL;
}

STDMETHODIMP ControlSite::ReleaseDC(HDC dc) {
  HWND window = Container();
  if (dc) ::ReleaseDC(window, dc);
  return S_OK;
}

STDMETHODIMP ControlSite::InvalidateRect(LPCRECT rect, BOOL erase) {
  HWND window = Container();
  if (window) ::InvalidateRect(window, rect, erase);
  return S_OK;
}

STDMETHODIMP ControlSite::InvalidateRgn(HRGN region, BOOL erase) {
  HWND window = Container();
  if (window) ::InvalidateRgn(window, region, erase);
  return S_OK;
}

STDMETHODIMP ControlSite::OnDefWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!result) return E_POINTER;
  HWND window = Container();
  *result = window ? ::DefWindowProcA(window, msg, wParam, lParam) : 0;
  return S_OK;
}

STDMETHODIMP ControlSite::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

STDMETHODIMP ControlSite::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP ControlSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                 UINT*) {
  if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  switch (id) {
    case DISPID_AMBIENT_USERMODE:
      SetBool(result, true);
      return S_OK;
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_MESSAGEREFLECT:
    case DISPID_AMBIENT_DISPLAYASDEFAULT:
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
      SetBool(result, false);
      return S_OK;
    case DISPID_AMBIENT_LOCALEID:
      if (result) {
        ::VariantInit(result);
        result->vt = VT_I4;
        result->lVal = static_cast<LONG>(::GetUserDefaultLCID());
      }
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

STDMETHODIMP ControlEventSink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, IID_IDispatch) || ::IsEqualIID(iid, kFlashEventsIid)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ControlEventSink::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) ControlEventSink::Release() {
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP ControlEventSink::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

STDMETHODIMP ControlEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

namespace {

// Argument i counted from the first one (DISPPARAMS holds them in reverse).
const VARIANT* Argument(const DISPPARAMS* parameters, UINT i) {
  if (!parameters || i >= parameters->cArgs) return nullptr;
  return &parameters->rgvarg[parameters->cArgs - 1 - i];
}

std::wstring TextOf(const VARIANT* value) {
  if (!value) return {};
  VARIANT converted;
  ::VariantInit(&converted);
  std::wstring text;
  if (SUCCEEDED(::VariantChangeType(&converted, const_cast<VARIANT*>(value), 0, VT_BSTR)) && converted.bstrVal)
    text.assign(converted.bstrVal, ::SysStringLen(converted.bstrVal));
  ::VariantClear(&converted);
  return text;
}

long LongOf(const VARIANT* value) {
  if (!value) return 0;
  VARIANT converted;
  ::VariantInit(&converted);
  long number = 0;
  if (SUCCEEDED(::VariantChangeType(&converted, const_cast<VARIANT*>(value), 0, VT_I4))) number = converted.lVal;
  ::VariantClear(&converted);
  return number;
}

}  // namespace

STDMETHODIMP ControlEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result,
                                      EXCEPINFO*, UINT*) {
  if (result) ::VariantInit(result);
  if (!owner_) return S_OK;
  // The handlers are the engine's; nothing they throw may reach the control.
  try {
    switch (id) {
      case dispid::kFSCommand:
        if (owner_->OnFSCommand) owner_->OnFSCommand(TextOf(Argument(parameters, 0)), TextOf(Argument(parameters, 1)));
        return S_OK;
      case dispid::kOnReadyStateChange:
        if (owner_->OnReadyStateChange) owner_->OnReadyStateChange(LongOf(Argument(parameters, 0)));
        return S_OK;
      case dispid::kOnProgress:
        if (owner_->OnProgress) owner_->OnProgress(LongOf(Argument(parameters, 0)));
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  } catch (...) {
    return S_OK;
  }
}

}  // namespace vorlane::player
