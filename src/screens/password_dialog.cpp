#include "screens/password_dialog.h"

#include <vector>

#include "framework/application.h"

namespace vorlane::screens {
namespace {

TfrmPWDialog* current = nullptr;

}  // namespace

TfrmPWDialog* TfrmPWDialog::Current() noexcept { return current; }

TfrmPWDialog::~TfrmPWDialog() {
  if (dialog_ && ::IsWindow(dialog_)) ::DestroyWindow(dialog_);
  if (font_) ::DeleteObject(font_);
}

std::optional<std::string> TfrmPWDialog::Ask(HWND owner) {
  framework::Application& application = framework::Application::Instance();
  dialog_ = ::CreateDialogParamA(application.InstanceHandle(), "PW_DIALOG", owner, &DialogProc,
                                 reinterpret_cast<LPARAM>(this));
  if (!dialog_) {
    ::MessageBoxA(nullptr, "Error creating PW dialog", "Error", MB_OK);
    return std::nullopt;
  }
  ::SetWindowTextA(dialog_, caption_.c_str());
  ::ShowWindow(dialog_, SW_SHOWNORMAL);
  while (::IsWindow(dialog_) && !application.Terminated()) {
    MSG msg;
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // The quit request belongs to the application's loop: hand it back.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (::IsDialogMessageA(dialog_, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  if (result_ == 1) return typed_;
  return std::nullopt;
}

void TfrmPWDialog::Initialise(HWND dialog) {
  dialog_ = dialog;
  edit_ = ::GetDlgItem(dialog, kPasswordEditId);
  font_ = ::CreateFontA(12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
  const HWND label = ::GetDlgItem(dialog, kPasswordLabelId);
  if (font_ && label) ::SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  RECT bounds{};
  ::GetWindowRect(dialog, &bounds);
  width_ = static_cast<short>(bounds.right - bounds.left);
  height_ = static_cast<short>(bounds.bottom - bounds.top);
  RECT work{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int workWidth = work.right - work.left;
  const int workHeight = work.bottom - work.top;
  ::SetWindowPos(dialog, nullptr, workWidth / 2 - width_ / 2, workHeight / 2 - height_ / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
  if (label) ::SetWindowTextA(label, prompt_.c_str());
  editOldProc_ = edit_ ? reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(edit_, GWLP_WNDPROC,
                                                                       reinterpret_cast<LONG_PTR>(&EditProc)))
                       : nullptr;
  if (!editOldProc_) ::MessageBeep(MB_ICONASTERISK);
  icon_ = ::LoadIconA(framework::Application::Instance().InstanceHandle(), "MAINICON");
  if (icon_) ::SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
}

void TfrmPWDialog::Accept() {
  result_ = 1;
  std::vector<char> text(kMaxTypedPassword + 1);
  const int length = edit_ ? ::GetWindowTextA(edit_, text.data(), static_cast<int>(text.size())) : 0;
  typed_.assign(text.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
  ::SendMessageA(dialog_, WM_CLOSE, 0, 0);
}

INT_PTR CALLBACK TfrmPWDialog::DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TfrmPWDialog*>(::GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      self = reinterpret_cast<TfrmPWDialog*>(lParam);
      ::SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      self->Initialise(dialog);
      return TRUE;
    case WM_COMMAND:
      if (!self) return FALSE;
      switch (LOWORD(wParam)) {
        case kPasswordOkId: self->Accept(); return TRUE;
        case kPasswordCancelId:
          self->result_ = 0;
          ::SendMessageA(dialog, WM_CLOSE, 0, 0);
          return TRUE;
        default: return TRUE;  // Esc and the dialog manager's Enter do nothing
      }
    case WM_CLOSE: ::DestroyWindow(dialog); return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) ::SendMessageA(dialog, WM_CANCELMODE, 0, 0);
      return FALSE;
    case WM_DESTROY:
      if (self) {
        if (self->edit_ && self->editOldProc_)
          ::SetWindowLongPtrA(self->edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self->editOldProc_));
        if (self->font_) ::DeleteObject(self->font_);
        self->font_ = nullptr;
      }
      return FALSE;
    default: return FALSE;
  }
}

LRESULT CALLBACK TfrmPWDialog::EditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  TfrmPWDialog* self = current;
  const WNDPROC old = self ? self->editOldProc_ : nullptr;
  if (!self || !old) return ::DefWindowProcA(edit, msg, wParam, lParam);
  // Enter is the box's own, so the dialog manager does not turn it into a default-button press.
  if (msg == WM_GETDLGCODE && lParam && reinterpret_cast<const MSG*>(lParam)->wParam == VK_RETURN)
    return ::CallWindowProcA(old, edit, msg, wParam, lParam) | DLGC_WANTALLKEYS;
  if (msg == WM_KEYDOWN && wParam == VK_RETURN) return 0;
  if (msg == WM_CHAR && wParam == '\r') {
    self->Accept();
    return 0;
  }
  return ::CallWindowProcA(old, edit, msg, wParam, lParam);
}

std::optional<std::string> AskForPassword(HWND owner, const std::string& caption, const std::string& prompt) {
  TfrmPWDialog dialog(caption, prompt);
  current = &dialog;
  std::optional<std::string> typed = dialog.Ask(owner);
  current = nullptr;
  return typed;
}

}  // namespace vorlane::screens
