#include "screens/wait_form.h"

namespace vorlane::screens {

namespace {
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = 0;

framework::Font MakeBoldFont() {
  LOGFONTA font{};
  if (::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) == 0) {
    font.lfHeight = -11;
    lstrcpynA(font.lfFaceName, "MS Sans Serif", LF_FACESIZE);
  }
  font.lfWeight = FW_BOLD;
  return framework::Font(::CreateFontIndirectA(&font));
}
}  // namespace

TfrmWait::TfrmWait(std::string caption, std::string message)
    : caption_(std::move(caption)), message_(std::move(message)) {}

TfrmWait::~TfrmWait() { Destroy(); }

void TfrmWait::CreateParamsHook(framework::CreateParams& params) {
  params.className = "TfrmWait";
  params.caption = caption_;
  params.style = kStyle;
  params.exStyle = kExStyle;
  params.background = ::GetSysColorBrush(COLOR_BTNFACE);
  RECT outer = {0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
  params.width = outer.right - outer.left;
  params.height = outer.bottom - outer.top;
  params.x = (::GetSystemMetrics(SM_CXSCREEN) - params.width) / 2;
  params.y = (::GetSystemMetrics(SM_CYSCREEN) - params.height) / 2;
  Form::CreateParamsHook(params);
}

void TfrmWait::WndProc(framework::Message& message) {
  if (message.msg == WM_CREATE) {
    DefaultHandler(message);
    boldFont_ = MakeBoldFont();
    const RECT& r = kLabelBounds;
    label_ = ::CreateWindowExA(0, "STATIC", message_.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, Handle(), nullptr, ::GetModuleHandleA(nullptr),
                               nullptr);
    if (label_ && boldFont_) ::SendMessageA(label_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_.Get()), FALSE);
    return;
  }
  if (message.msg == WM_CLOSE) {
    // No title-bar buttons, and Alt+F4 must not end the extraction either.
    message.result = 0;
    return;
  }
  if (message.msg == WM_NCDESTROY) label_ = nullptr;
  Form::WndProc(message);
}

}  // namespace vorlane::screens
