#pragma once
// The player control as the engine uses it: a C++ class over the control's
// COM interface. It creates the control in place inside a window of its own
// (a child of the main window), hosts it windowless through our own site
// objects, reaches the properties by their dispatch ids and the methods by
// name, and delivers the control's events (FSCommand, ReadyStateChange,
// Progress) through a connection-point sink.
//
// After the movie is loaded the engine destroys the control's own window
// (DestroyOwnWindow); from then on the control draws into and invalidates
// the main window, and its messages arrive through OnWindowMessage.

#include <windows.h>
#include <ocidl.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "framework/window.h"
#include "win_shared/flash_control_ids.h"
#include "win_shared/handles.h"

namespace vorlane::player {

class ControlSite;
class ControlEventSink;

// The window modes the engine sets.
inline constexpr wchar_t kWModeTransparent[] = L"Transparent";
inline constexpr wchar_t kWModeOpaque[] = L"Opaque";

class FlashPlayerControl {
 public:
  FlashPlayerControl();
  ~FlashPlayerControl();
  FlashPlayerControl(const FlashPlayerControl&) = delete;
  FlashPlayerControl& operator=(const FlashPlayerControl&) = delete;

  // Creates the control in place, its own window a child of parent at bounds
  // (parent's client coordinates). False (the player is missing) when the
  // class is not registered or any creation step fails; nothing is kept then.
  // The class is the control's own unless a test names another.
  [[nodiscard]] bool Create(HWND parent, const RECT& bounds, const CLSID& clsid = kFlashControlClsid) noexcept;
  // The same, with the control made by a class factory of a library the
  // engine loaded itself (the built-in player), not looked up in the registry.
  [[nodiscard]] bool Create(HWND parent, const RECT& bounds, IClassFactory& factory) noexcept;
  [[nodiscard]] bool Exists() const noexcept { return static_cast<bool>(oleObject_); }
  // Releases the control and destroys its window.
  void Free() noexcept;

  // The control's own window; its window procedure can be replaced (the
  // control window procedure of the main window's behaviour).
  [[nodiscard]] framework::Window& OwnWindow() noexcept;
  [[nodiscard]] HWND OwnWindowHandle() const noexcept;
  // Destroys the control's own window; the control then lives windowless
  // in the parent.
  void DestroyOwnWindow() noexcept;
  [[nodiscard]] bool Windowless() const noexcept { return windowless_; }
  // Where the control draws and what it invalidates: its own window while
  // it has one, the parent afterwards.
  [[nodiscard]] HWND ContainerWindow() const noexcept;
  [[nodiscard]] HWND ParentWindow() const noexcept { return parent_; }

  // Position in the parent's client area.
  void SetBounds(int left, int top, int width, int height) noexcept;
  void SetWidth(int width) noexcept { SetBounds(bounds_.left, bounds_.top, width, Height()); }
  void SetHeight(int height) noexcept { SetBounds(bounds_.left, bounds_.top, Width(), height); }
  [[nodiscard]] int Width() const noexcept { return bounds_.right - bounds_.left; }
  [[nodiscard]] int Height() const noexcept { return bounds_.bottom - bounds_.top; }
  [[nodiscard]] RECT BoundsInParent() const noexcept { return bounds_; }
  // The control's rectangle in its container window's client coordinates.
  [[nodiscard]] RECT ObjectRect() const noexcept;

  // COM objects of the control (null when there is none).
  [[nodiscard]] IOleObject* OleObject() const noexcept { return oleObject_.Get(); }
  // The control's own (dispatch) interface, the one plug-ins are handed.
  [[nodiscard]] IDispatch* ControlInterface() const noexcept { return dispatch_.Get(); }
  [[nodiscard]] framework::ComPtr<IOleInPlaceObjectWindowless> QueryWindowlessObject() const noexcept;

  // The library the control's code lives in (null without a control): the
  // one whose calls are replaced, even when another library of the same
  // name was loaded first (a registered control tried and found too old).
  [[nodiscard]] HMODULE Module() const noexcept;

  // The control's version: major version in the high 16 bits; 0 on failure.
  [[nodiscard]] long FlashVersion() noexcept;

  // Properties by dispatch id. Setters return false when the control refused.
  bool SetWMode(const std::wstring& mode) noexcept;
  [[nodiscard]] std::wstring WMode() noexcept;
  bool SetBackgroundColor(long colour) noexcept;
  [[nodiscard]] long BackgroundColor() noexcept;
  bool SetQuality(int quality) noexcept;
  [[nodiscard]] int Quality() noexcept;
  bool SetQuality2(const std::wstring& quality) noexcept;
  [[nodiscard]] std::wstring Quality2() noexcept;
  bool SetLoop(bool loop) noexcept;
  [[nodiscard]] bool Loop() noexcept;
  bool SetPlaying(bool playing) noexcept;
  [[nodiscard]] bool Playing() noexcept;
  bool SetMenu(bool menu) noexcept;
  [[nodiscard]] bool Menu() noexcept;
  bool SetScale(const std::wstring& scale) noexcept;
  [[nodiscard]] std::wstring Scale() noexcept;
  bool SetScaleMode(int mode) noexcept;
  [[nodiscard]] int ScaleMode() noexcept;

  // Methods by name.
  bool Play() noexcept;
  bool Stop() noexcept;
  bool Back() noexcept;
  bool Forward() noexcept;
  bool Rewind() noexcept;
  bool Zoom(int factor) noexcept;
  bool SetZoomRect(long left, long top, long right, long bottom) noexcept;
  bool SetVariable(const std::wstring& name, const std::wstring& value) noexcept;
  // Empty when the variable does not exist (the control fails the call).
  [[nodiscard]] std::optional<std::wstring> GetVariable(const std::wstring& name) noexcept;
  bool TCallLabel(const std::wstring& target, const std::wstring& label) noexcept;

  // IPersistStreamInit::Load with a stream holding the persisted form.
  HRESULT LoadMovie(IStream* stream) noexcept;
  // IOleInPlaceObjectWindowless::OnWindowMessage; S_FALSE = not handled.
  HRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) noexcept;
  // IViewObjectEx::Draw with the content aspect into dc at rect.
  HRESULT Draw(HDC dc, const RECT& rect) noexcept;
  // UI activation follows the window: focus and menus.
  HRESULT UIActivate() noexcept;
  HRESULT UIDeactivate() noexcept;

  // Events, on the UI thread. Unset handlers drop the event.
  std::function<void(const std::wstring& command, const std::wstring& arguments)> OnFSCommand;
  std::function<void(long state)> OnReadyStateChange;
  std::function<void(long percent)> OnProgress;

  // Low-level access for the Parts that need a call not listed above.
  HRESULT Invoke(DISPID id, WORD flags, VARIANT* arguments, UINT count, VARIANT* result) noexcept;
  [[nodiscard]] std::optional<DISPID> IdOfName(const std::wstring& name) noexcept;
  HRESULT InvokeByName(const std::wstring& name, VARIANT* arguments, UINT count, VARIANT* result) noexcept;

 private:
  friend class ControlSite;
  friend class ControlEventSink;

  // Sites, events and in-place activation of a newly made control.
  [[nodiscard]] bool SetUp(HWND parent, const RECT& bounds, framework::ComPtr<IOleObject> object) noexcept;

  class OwnWindowImpl : public framework::Window {
   public:
    explicit OwnWindowImpl(FlashPlayerControl& owner) : owner_(owner) {}
    void Create(HWND parent, const RECT& bounds);

   protected:
    void WndProc(framework::Message& message) override;

   private:
    FlashPlayerControl& owner_;
  };

  bool PutProperty(DISPID id, VARIANT& value) noexcept;
  bool GetProperty(DISPID id, VARIANT& value) noexcept;
  bool PutBool(DISPID id, bool value) noexcept;
  bool PutLong(DISPID id, long value) noexcept;
  bool PutText(DISPID id, const std::wstring& value) noexcept;
  std::optional<long> GetLong(DISPID id) noexcept;
  std::optional<std::wstring> GetText(DISPID id) noexcept;
  bool CallNoArguments(const wchar_t* name) noexcept;
  void UpdateObjectRects() noexcept;

  HWND parent_ = nullptr;
  RECT bounds_{};
  bool windowless_ = false;
  OwnWindowImpl ownWindow_;
  framework::ComPtr<ControlSite> site_;
  framework::ComPtr<ControlEventSink> sink_;
  framework::ComPtr<IOleObject> oleObject_;
  framework::ComPtr<IDispatch> dispatch_;
  framework::ComPtr<IConnectionPoint> eventPoint_;
  DWORD eventCookie_ = 0;
  std::map<std::wstring, DISPID> idsByName_;
};

}  // namespace vorlane::player
