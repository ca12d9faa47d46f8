#include "player/flash_player_control.h"

#include <olectl.h>

#include "player/control_site.h"
#include "win_shared/flash_control_ids.h"

namespace vorlane::player {

using framework::ComPtr;

namespace {
constexpr char kOwnWindowClass[] = "VorlanePlayerControl";
}

FlashPlayerControl::FlashPlayerControl() : ownWindow_(*this) {}

FlashPlayerControl::~FlashPlayerControl() { Free(); }

void FlashPlayerControl::OwnWindowImpl::Create(HWND parent, const RECT& bounds) {
  framework::CreateParams params;
  params.className = kOwnWindowClass;
  params.classStyle = CS_DBLCLKS;
  params.cursor = ::LoadCursor(nullptr, IDC_ARROW);
  params.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  params.x = bounds.left;
  params.y = bounds.top;
  params.width = bounds.right - bounds.left;
  params.height = bounds.bottom - bounds.top;
  params.parent = parent;
  CreateNativeWindow(params);
}

// The control's own window hands its input to the windowless control and
// paints it; what the control does not handle gets the default processing.
void FlashPlayerControl::OwnWindowImpl::WndProc(framework::Message& message) {
  if (message.msg == WM_PAINT) {
    framework::PaintDC paint(Handle());
    RECT rect = owner_.ObjectRect();
    owner_.Draw(paint.Get(), rect);
    message.result = 0;
    return;
  }
  if (message.msg == WM_ERASEBKGND) {
    message.result = 1;
    return;
  }
  bool input = (message.msg >= WM_MOUSEFIRST && message.msg <= WM_MOUSELAST) ||
               (message.msg >= WM_KEYFIRST && message.msg <= WM_KEYLAST) || message.msg == WM_SETCURSOR ||
               message.msg == WM_SETFOCUS || message.msg == WM_KILLFOCUS;
  if (input && owner_.OnWindowMessage(message.msg, message.wParam, message.lParam, &message.result) == S_OK)
    return;
  DefaultHandler(message);
}

bool FlashPlayerControl::Create(HWND parent, const RECT& bounds, const CLSID& clsid) noexcept {
  if (Exists()) Free();
  ComPtr<IOleObject> object;
  if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, object.PutVoid())) || !object)
    return false;
  return SetUp(parent, bounds, std::move(object));
}

bool FlashPlayerControl::Create(HWND parent, const RECT& bounds, IClassFactory& factory) noexcept {
  if (Exists()) Free();
  ComPtr<IOleObject> object;
  if (FAILED(factory.CreateInstance(nullptr, IID_IOleObject, object.PutVoid())) || !object) return false;
  return SetUp(parent, bounds, std::move(object));
}

bool FlashPlayerControl::SetUp(HWND parent, const RECT& bounds, ComPtr<IOleObject> object) noexcept {
  try {
    parent_ = parent;
    bounds_ = bounds;
    windowless_ = false;
    oleObject_ = std::move(object);
    site_ = ComPtr<ControlSite>(new ControlSite(this));
    sink_ = ComPtr<ControlEventSink>(new ControlEventSink(this));
    ownWindow_.Create(parent, bounds);

    oleObject_->SetClientSite(static_cast<IOleClientSite*>(site_.Get()));
    if (auto persist = oleObject_.As<IPersistStreamInit>(IID_IPersistStreamInit)) persist->InitNew();
    dispatch_ = oleObject_.As<IDispatch>(IID_IDispatch);
    if (!dispatch_) {
      Free();
      return false;
    }

    if (auto container = oleObject_.As<IConnectionPointContainer>(IID_IConnectionPointContainer)) {
      if (SUCCEEDED(container->FindConnectionPoint(kFlashEventsIid, eventPoint_.Put())) && eventPoint_) {
        if (FAILED(eventPoint_->Advise(static_cast<IDispatch*>(sink_.Get()), &eventCookie_))) {
          eventPoint_.Reset();
          eventCookie_ = 0;
        }
      }
    }

    RECT rect = ObjectRect();
    if (FAILED(oleObject_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(site_.Get()), 0,
                                  ownWindow_.Handle(), &rect))) {
      Free();
      return false;
    }
    UpdateObjectRects();
    return true;
  } catch (...) {
    // The own window could not be created (or memory ran out).
    Free();
    return false;
  }
}

HMODULE FlashPlayerControl::Module() const noexcept {
  if (!oleObject_) return nullptr;
  // A COM object's first word is its table of methods, inside its library.
  const void* methods = *reinterpret_cast<void* const*>(oleObject_.Get());
  HMODULE module = nullptr;
  if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const char*>(methods), &module))
    return nullptr;
  return module;
}

void FlashPlayerControl::Free() noexcept {
  if (eventPoint_) {
    eventPoint_->Unadvise(eventCookie_);
    eventPoint_.Reset();
    eventCookie_ = 0;
  }
  dispatch_.Reset();
  if (oleObject_) {
    if (auto inPlace = oleObject_.As<IOleInPlaceObject>(IID_IOleInPlaceObject)) inPlace->InPlaceDeactivate();
    oleObject_->Close(OLECLOSE_NOSAVE);
    oleObject_->SetClientSite(nullptr);
    oleObject_.Reset();
  }
  if (site_) site_->Detach();
  if (sink_) sink_->Detach();
  site_.Reset();
  sink_.Reset();
  ownWindow_.DestroyHandle();
  idsByName_.clear();
  windowless_ = false;
}

framework::Window& FlashPlayerControl::OwnWindow() noexcept { return ownWindow_; }

HWND FlashPlayerControl::OwnWindowHandle() const noexcept { return ownWindow_.Handle(); }

void FlashPlayerControl::DestroyOwnWindow() noexcept {
  ownWindow_.DestroyHandle();
  windowless_ = true;
  UpdateObjectRects();
}

HWND FlashPlayerControl::ContainerWindow() const noexcept {
  return ownWindow_.HandleAllocated() ? ownWindow_.Handle() : parent_;
}

RECT FlashPlayerControl::ObjectRect() const noexcept {
  if (ownWindow_.HandleAllocated()) return RECT{0, 0, Width(), Height()};
  return bounds_;
}

void FlashPlayerControl::SetBounds(int left, int top, int width, int height) noexcept {
  bounds_ = RECT{left, top, left + width, top + height};
  if (ownWindow_.HandleAllocated())
    ::SetWindowPos(ownWindow_.Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateObjectRects();
}

void FlashPlayerControl::UpdateObjectRects() noexcept {
  if (!oleObject_) return;
  if (auto inPlace = oleObject_.As<IOleInPlaceObject>(IID_IOleInPlaceObject)) {
    RECT rect = ObjectRect();
    inPlace->SetObjectRects(&rect, &rect);
  }
}

ComPtr<IOleInPlaceObjectWindowless> FlashPlayerControl::QueryWindowlessObject() const noexcept {
  return oleObject_.As<IOleInPlaceObjectWindowless>(IID_IOleInPlaceObjectWindowless);
}

HRESULT FlashPlayerControl::Invoke(DISPID id, WORD flags, VARIANT* arguments, UINT count, VARIANT* result) noexcept {
  if (!dispatch_) return E_UNEXPECTED;
  DISPPARAMS parameters{arguments, nullptr, count, 0};
  DISPID named = DISPID_PROPERTYPUT;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    parameters.rgdispidNamedArgs = &named;
    parameters.cNamedArgs = 1;
  }
  EXCEPINFO exception{};
  UINT argumentError = 0;
  HRESULT hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result, &exception,
                                 &argumentError);
  ::SysFreeString(exception.bstrSource);
  ::SysFreeString(exception.bstrDescription);
  ::SysFreeString(exception.bstrHelpFile);
  return hr;
}

std::optional<DISPID> FlashPlayerControl::IdOfName(const std::wstring& name) noexcept {
  if (!dispatch_) return std::nullopt;
  try {
    auto found = idsByName_.find(name);
    if (found != idsByName_.end()) return found->second;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    if (FAILED(dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return std::nullopt;
    idsByName_.emplace(name, id);
    return id;
  } catch (...) {
    return std::nullopt;
  }
}

HRESULT FlashPlayerControl::InvokeByName(const std::wstring& name, VARIANT* arguments, UINT count,
                                         VARIANT* result) noexcept {
  std::optional<DISPID> id = IdOfName(name);
  if (!id) return DISP_E_UNKNOWNNAME;
  return Invoke(*id, DISPATCH_METHOD, arguments, count, result);
}

bool FlashPlayerControl::PutProperty(DISPID id, VARIANT& value) noexcept {
  return SUCCEEDED(Invoke(id, DISPATCH_PROPERTYPUT, &value, 1, nullptr));
}

bool FlashPlayerControl::GetProperty(DISPID id, VARIANT& value) noexcept {
  return SUCCEEDED(Invoke(id, DISPATCH_PROPERTYGET, nullptr, 0, &value));
}

bool FlashPlayerControl::PutBool(DISPID id, bool value) noexcept {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return PutProperty(id, v);
}

bool FlashPlayerControl::PutLong(DISPID id, long value) noexcept {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return PutProperty(id, v);
}

bool FlashPlayerControl::PutText(DISPID id, const std::wstring& value) noexcept {
  framework::Bstr text(value.c_str(), static_cast<UINT>(value.size()));
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text.Get();
  return PutProperty(id, v);
}

std::optional<long> FlashPlayerControl::GetLong(DISPID id) noexcept {
  framework::Variant value;
  if (!GetProperty(id, *value.Get())) return std::nullopt;
  framework::Variant converted;
  if (FAILED(::VariantChangeType(converted.Get(), value.Get(), 0, VT_I4))) return std::nullopt;
  return converted.Value().lVal;
}

std::optional<std::wstring> FlashPlayerControl::GetText(DISPID id) noexcept {
  try {
    framework::Variant value;
    if (!GetProperty(id, *value.Get())) return std::nullopt;
    framework::Variant converted;
    if (FAILED(::VariantChangeType(converted.Get(), value.Get(), 0, VT_BSTR))) return std::nullopt;
    BSTR text = converted.Value().bstrVal;
    return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  } catch (...) {
    return std::nullopt;
  }
}

long FlashPlayerControl::FlashVersion() noexcept {
  framework::Variant result;
  if (FAILED(Invoke(dispid::kFlashVersion, DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr, 0, result.Get())))
    return 0;
  framework::Variant converted;
  if (FAILED(::VariantChangeType(converted.Get(), result.Get(), 0, VT_I4))) return 0;
  return converted.Value().lVal;
}

bool FlashPlayerControl::SetWMode(const std::wstring& mode) noexcept { return PutText(dispid::kWMode, mode); }
std::wstring FlashPlayerControl::WMode() noexcept { return GetText(dispid::kWMode).value_or(L""); }
bool FlashPlayerControl::SetBackgroundColor(long colour) noexcept {
  return PutLong(dispid::kBackgroundColor, colour);
}
long FlashPlayerControl::BackgroundColor() noexcept { return GetLong(dispid::kBackgroundColor).value_or(-1); }
bool FlashPlayerControl::SetQuality(int quality) noexcept { return PutLong(dispid::kQuality, quality); }
int FlashPlayerControl::Quality() noexcept { return static_cast<int>(GetLong(dispid::kQuality).value_or(0)); }
bool FlashPlayerControl::SetQuality2(const std::wstring& quality) noexcept {
  return PutText(dispid::kQuality2, quality);
}
std::wstring FlashPlayerControl::Quality2() noexcept { return GetText(dispid::kQuality2).value_or(L""); }
bool FlashPlayerControl::SetLoop(bool loop) noexcept { return PutBool(dispid::kLoop, loop); }
bool FlashPlayerControl::Loop() noexcept { return GetLong(dispid::kLoop).value_or(0) != 0; }
bool FlashPlayerControl::SetPlaying(bool playing) noexcept { return PutBool(dispid::kPlaying, playing); }
bool FlashPlayerControl::Playing() noexcept { return GetLong(dispid::kPlaying).value_or(0) != 0; }
bool FlashPlayerControl::SetMenu(bool menu) noexcept { return PutBool(dispid::kMenu, menu); }
bool FlashPlayerControl::Menu() noexcept { return GetLong(dispid::kMenu).value_or(0) != 0; }
bool FlashPlayerControl::SetScale(const std::wstring& scale) noexcept { return PutText(dispid::kScale, scale); }
std::wstring FlashPlayerControl::Scale() noexcept { return GetText(dispid::kScale).value_or(L""); }
bool FlashPlayerControl::SetScaleMode(int mode) noexcept { return PutLong(dispid::kScaleMode, mode); }
int FlashPlayerControl::ScaleMode() noexcept { return static_cast<int>(GetLong(dispid::kScaleMode).value_or(0)); }

bool FlashPlayerControl::CallNoArguments(const wchar_t* name) noexcept {
  return SUCCEEDED(InvokeByName(name, nullptr, 0, nullptr));
}

bool FlashPlayerControl::Play() noexcept { return CallNoArguments(L"Play"); }
bool FlashPlayerControl::Stop() noexcept { return CallNoArguments(L"Stop"); }
bool FlashPlayerControl::Back() noexcept { return CallNoArguments(L"Back"); }
bool FlashPlayerControl::Forward() noexcept { return CallNoArguments(L"Forward"); }
bool FlashPlayerControl::Rewind() noexcept { return CallNoArguments(L"Rewind"); }

bool FlashPlayerControl::Zoom(int factor) noexcept {
  VARIANT argument;
  ::VariantInit(&argument);
  argument.vt = VT_I4;
  argument.lVal = factor;
  return SUCCEEDED(InvokeByName(L"Zoom", &argument, 1, nullptr));
}

bool FlashPlayerControl::SetZoomRect(long left, long top, long right, long bottom) noexcept {
  // DISPPARAMS holds the arguments last to first.
  VARIANT arguments[4];
  const long values[4] = {bottom, right, top, left};
  for (int i = 0; i < 4; ++i) {
    ::VariantInit(&arguments[i]);
    arguments[i].vt = VT_I4;
    arguments[i].lVal = values[i];
  }
  return SUCCEEDED(InvokeByName(L"SetZoomRect", arguments, 4, nullptr));
}

namespace {
// Two text arguments, first to last; the BSTRs live in the owners.
struct TwoTexts {
  TwoTexts(const std::wstring& first, const std::wstring& second)
      : firstText(first.c_str(), static_cast<UINT>(first.size())),
        secondText(second.c_str(), static_cast<UINT>(second.size())) {
    ::VariantInit(&arguments[0]);
    ::VariantInit(&arguments[1]);
    arguments[0].vt = VT_BSTR;
    arguments[0].bstrVal = secondText.Get();
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = firstText.Get();
  }
  framework::Bstr firstText;
  framework::Bstr secondText;
  VARIANT arguments[2];
};
}  // namespace

bool FlashPlayerControl::SetVariable(const std::wstring& name, const std::wstring& value) noexcept {
  try {
    TwoTexts texts(name, value);
    return SUCCEEDED(InvokeByName(L"SetVariable", texts.arguments, 2, nullptr));
  } catch (...) {
    return false;
  }
}

std::optional<std::wstring> FlashPlayerControl::GetVariable(const std::wstring& name) noexcept {
  try {
    framework::Bstr text(name.c_str(), static_cast<UINT>(name.size()));
    VARIANT argument;
    ::VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = text.Get();
    framework::Variant result;
    if (FAILED(InvokeByName(L"GetVariable", &argument, 1, result.Get()))) return std::nullopt;
    framework::Variant converted;
    if (FAILED(::VariantChangeType(converted.Get(), result.Get(), 0, VT_BSTR))) return std::nullopt;
    BSTR value = converted.Value().bstrVal;
    return value ? std::wstring(value, ::SysStringLen(value)) : std::wstring();
  } catch (...) {
    return std::nullopt;
  }
}

bool FlashPlayerControl::TCallLabel(const std::wstring& target, const std::wstring& label) noexcept {
  try {
    TwoTexts texts(target, label);
    return SUCCEEDED(InvokeByName(L"TCallLabel", texts.arguments, 2, nullptr));
  } catch (...) {
    return false;
  }
}

HRESULT FlashPlayerControl::LoadMovie(IStream* stream) noexcept {
  if (!oleObject_ || !stream) return E_UNEXPECTED;
  auto persist = oleObject_.As<IPersistStreamInit>(IID_IPersistStreamInit);
  if (!persist) return E_NOINTERFACE;
  return persist->Load(stream);
}

HRESULT FlashPlayerControl::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) noexcept {
  auto windowless = QueryWindowlessObject();
  if (!windowless) return E_NOINTERFACE;
  LRESULT ignored = 0;
  return windowless->OnWindowMessage(msg, wParam, lParam, result ? result : &ignored);
}

HRESULT FlashPlayerControl::Draw(HDC dc, const RECT& rect) noexcept {
  if (!oleObject_) return E_UNEXPECTED;
  auto view = oleObject_.As<IViewObjectEx>(IID_IViewObjectEx);
  if (!view) return E_NOINTERFACE;
  RECTL bounds{rect.left, rect.top, rect.right, rect.bottom};
  return view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
}

HRESULT FlashPlayerControl::UIActivate() noexcept {
  if (!oleObject_ || !site_) return E_UNEXPECTED;
  RECT rect = ObjectRect();
  return oleObject_->DoVerb(OLEIVERB_UIACTIVATE, nullptr, static_cast<IOleClientSite*>(site_.Get()), 0,
                            ContainerWindow(), &rect);
}

HRESULT FlashPlayerControl::UIDeactivate() noexcept {
  if (!oleObject_) return E_UNEXPECTED;
  auto inPlace = oleObject_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
  return inPlace ? inPlace->UIDeactivate() : E_NOINTERFACE;
}

}  // namespace vorlane::player
