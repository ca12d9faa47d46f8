#include "framework/controls.h"

#include <stdexcept>

namespace vorlane::framework {

namespace {
// The property that ties a child window to its control object.
constexpr char kControlProperty[] = "VorlaneControl";
}  // namespace

Control::~Control() {
  // The parent may have destroyed the window already, and the handle may
  // since name another window: only ours is destroyed.
  if (handle_ && ::IsWindow(handle_) && ::GetPropA(handle_, kControlProperty) == this) {
    ::RemovePropA(handle_, kControlProperty);
    ::DestroyWindow(handle_);
  }
}

void Control::CreateChild(HWND parent, const char* className, DWORD style, std::string_view text, int id) {
  if (handle_) return;
  std::string caption(text);
  handle_ = ::CreateWindowExA(0, className, caption.c_str(), WS_CHILD | style, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleA(nullptr), nullptr);
  if (!handle_) throw std::runtime_error(std::string("Error creating control ") + className);
  ::SetPropA(handle_, kControlProperty, this);
}

Control* Control::FromHandle(HWND window) noexcept {
  if (!window) return nullptr;
  return static_cast<Control*>(::GetPropA(window, kControlProperty));
}

void Control::SetBounds(int left, int top, int width, int height) {
  if (handle_)
    ::SetWindowPos(handle_, nullptr, left, top, width < 0 ? 0 : width, height < 0 ? 0 : height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Control::Bounds() const noexcept {
  RECT rect{};
  if (!handle_) return rect;
  ::GetWindowRect(handle_, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(handle_), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void Control::SetVisible(bool visible) {
  if (handle_) ::ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

bool Control::Visible() const noexcept {
  return handle_ && (::GetWindowLongA(handle_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Control::SetBackgroundColour(COLORREF colour) {
  backgroundColour_ = colour;
  background_.Reset(colour == CLR_INVALID ? nullptr : ::CreateSolidBrush(colour));
  if (handle_) ::InvalidateRect(handle_, nullptr, TRUE);
}

HBRUSH Control::PaintColours(HDC dc) noexcept {
  if (textColour_ != CLR_INVALID) ::SetTextColor(dc, textColour_);
  if (!background_) return nullptr;
  ::SetBkColor(dc, backgroundColour_);
  return background_.Get();
}

// --- CheckBox ---

void CheckBox::Create(HWND parent, int id) { CreateChild(parent, "BUTTON", BS_AUTOCHECKBOX, "", id); }

bool CheckBox::Checked() const noexcept {
  return Handle() && ::SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::SetChecked(bool checked) {
  if (Handle()) ::SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBox::Notify(WORD code) {
  if (code == BN_CLICKED && OnClick) OnClick();
}

// --- Label ---

void Label::Create(HWND parent, int id, bool centred) {
  centred_ = centred;
  // The author's texts are shown as written: an ampersand is no access key.
  CreateChild(parent, "STATIC", SS_NOTIFY | SS_NOPREFIX | (centred ? SS_CENTER : SS_LEFT), "", id);
}

void Label::SetText(std::string text) {
  text_ = std::move(text);
  if (Handle()) ::SetWindowTextA(Handle(), text_.c_str());
  AdjustHeight();
}

void Label::SetFont(Font font) {
  font_ = std::move(font);
  if (Handle()) ::SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
  AdjustHeight();
}

int Label::MeasureHeight(int width) const {
  WindowDC dc(Handle());
  if (!dc) return 0;
  HGDIOBJ font = font_ ? static_cast<HGDIOBJ>(font_.Get()) : ::GetStockObject(SYSTEM_FONT);
  SelectionRestorer selected(dc.Get(), font);
  RECT rect{0, 0, width < 1 ? 1 : width, 0};
  const std::string measured = text_.empty() ? std::string(" ") : text_;
  ::DrawTextA(dc.Get(), measured.c_str(), static_cast<int>(measured.size()), &rect,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | (centred_ ? DT_CENTER : DT_LEFT));
  return rect.bottom - rect.top;
}

void Label::AdjustHeight() {
  if (!Handle()) return;
  RECT bounds = Bounds();
  SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, MeasureHeight(bounds.right - bounds.left));
}

void Label::Notify(WORD code) {
  // A quick second click arrives as a double click; it is a click all the same.
  if ((code == STN_CLICKED || code == STN_DBLCLK) && OnClick) OnClick();
}

// --- Image ---

void Image::Create(HWND parent, int id) { CreateChild(parent, "STATIC", SS_ICON | SS_REALSIZECONTROL, "", id); }

void Image::SetIcon(HICON icon) {
  if (Handle()) ::SendMessageA(Handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

// --- ColourBar ---

void ColourBar::Create(HWND parent, int id) { CreateChild(parent, "STATIC", SS_LEFT, "", id); }

// --- Fonts ---

Font MakeFont(int height, std::string_view faceName, int pitch, bool bold, bool italic, bool underline,
              bool strikeOut) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = italic ? TRUE : FALSE;
  font.lfUnderline = underline ? TRUE : FALSE;
  font.lfStrikeOut = strikeOut ? TRUE : FALSE;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = static_cast<BYTE>(pitch == 1 ? VARIABLE_PITCH : pitch == 2 ? FIXED_PITCH : DEFAULT_PITCH);
  std::string face(faceName.substr(0, LF_FACESIZE - 1));
  lstrcpynA(font.lfFaceName, face.c_str(), LF_FACESIZE);
  return Font(::CreateFontIndirectA(&font));
}

int ScreenPixelsPerInch() {
  WindowDC screen(nullptr);
  int dpi = screen ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : 96;
}

}  // namespace vorlane::framework
