#pragma once
// The stand-in control's COM shell: the object the host creates from the
// control's class id. It speaks the host-facing interfaces (dispatch with
// the fixed ids and the named methods, OLE object, windowless in-place
// object, view object, stream persistence, the event connection point) and
// leaves everything about the movie to a MoviePlayer.

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "movie_player.h"

namespace standin {

// Module-wide count of live objects and server locks, for DllCanUnloadNow.
void ModuleAddRef() noexcept;
void ModuleRelease() noexcept;
[[nodiscard]] bool ModuleInUse() noexcept;
[[nodiscard]] HINSTANCE ModuleInstance() noexcept;

// Whether this module is the one registered for the control's class (a
// built-in copy loaded from a program's working folder is not).
[[nodiscard]] bool RegisteredAsTheControl() noexcept;

// The version the control reports: 8.0 unless FLASH_STANDIN_VERSION says
// otherwise ("6.0" as major.minor, or a number such as "0x00050000"). The
// setting stands for an older or newer installed player, so only the
// registered control follows it; a built-in copy always tells the truth.
[[nodiscard]] long StandinVersion() noexcept;

// The window class of the auxiliary top-level window (its name begins
// "ATL:"), whose timer 1 is the frame clock.
inline constexpr char kClockWindowClass[] = "ATL:VorlaneStandinClock";
inline constexpr UINT_PTR kFrameTimerId = 1;

class FlashControl final : public IDispatch,
                           public IOleObject,
                           public IOleInPlaceObjectWindowless,
                           public IViewObjectEx,
                           public IPersistStreamInit,
                           public IConnectionPointContainer,
                           private MovieEvents {
 public:
  FlashControl();
  ~FlashControl();

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                      EXCEPINFO* exception, UINT* argumentError) override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** site) override;
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD) override;
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject** data) override;
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override;
  STDMETHODIMP GetUserType(DWORD, LPOLESTR* type) override;
  STDMETHODIMP SetExtent(DWORD, SIZEL* size) override;
  STDMETHODIMP GetExtent(DWORD, SIZEL* size) override;
  STDMETHODIMP Advise(IAdviseSink*, DWORD* connection) override;
  STDMETHODIMP Unadvise(DWORD) override { return S_OK; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** advise) override;
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow / IOleInPlaceObject / IOleInPlaceObjectWindowless
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override;
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  STDMETHODIMP GetDropTarget(IDropTarget** target) override;

  // IViewObject / IViewObject2 / IViewObjectEx
  STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                    BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override;
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return S_FALSE; }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) override;
  STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL size) override;
  STDMETHODIMP GetRect(DWORD, LPRECTL rect) override;
  STDMETHODIMP GetViewStatus(DWORD* status) override;
  STDMETHODIMP QueryHitPoint(DWORD, LPCRECT bounds, POINT location, LONG, DWORD* hit) override;
  STDMETHODIMP QueryHitRect(DWORD, LPCRECT bounds, LPCRECT location, LONG, DWORD* hit) override;
  STDMETHODIMP GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override {
    return E_NOTIMPL;
  }

  // IPersist / IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(LPSTREAM stream) override;
  STDMETHODIMP Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP InitNew() override { return S_OK; }

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // The frame clock's tick (from the clock window's timer 1).
  void FrameTick();
  // A context-menu choice sent to the clock window; false when not the movie's.
  bool MenuCommand(UINT id);

 private:
  // The event connection point; lives inside the control and shares its count.
  class EventPoint final : public IConnectionPoint {
   public:
    explicit EventPoint(FlashControl& owner) : owner_(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return owner_.AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return owner_.Release(); }
    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

    void Fire(DISPID id, VARIANT* arguments, UINT count);
    void ReleaseAll() noexcept;

   private:
    FlashControl& owner_;
    std::vector<std::pair<DWORD, IDispatch*>> sinks_;  // each holds a reference
    DWORD nextCookie_ = 1;
  };

  // MovieEvents
  void FSCommand(const std::wstring& command, const std::wstring& arguments) override;
  void Invalidate(const RECT* rect) override;

  HRESULT InvokeProperty(DISPID id, WORD flags, DISPPARAMS* parameters, VARIANT* result);
  HRESULT InvokeMethod(DISPID id, DISPPARAMS* parameters, VARIANT* result);
  void FireReadyState(long state);
  void CreateClockWindow();
  void SetClockInterval();
  void ReleaseSite() noexcept;

  ULONG references_ = 1;
  std::unique_ptr<MoviePlayer> movie_;
  EventPoint events_;
  IOleClientSite* clientSite_ = nullptr;                    // referenced
  IOleInPlaceSiteWindowless* windowlessSite_ = nullptr;     // referenced
  IOleInPlaceSite* inPlaceSite_ = nullptr;                  // referenced
  HWND containerWindow_ = nullptr;
  HWND clockWindow_ = nullptr;
  RECT position_{};
  SIZEL extent_{};
  bool inPlaceActive_ = false;
  bool uiActive_ = false;
  long readyState_ = 0;

  // Properties, read back exactly as written.
  std::wstring wmode_ = L"Window";
  long backgroundColor_ = -1;
  long quality_ = 1;
  std::wstring quality2_ = L"High";
  bool loop_ = true;
  bool menu_ = true;
  std::wstring scale_ = L"ShowAll";
  long scaleMode_ = 0;
};

}  // namespace standin
