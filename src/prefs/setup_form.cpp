#include "prefs/setup_form.h"

#include <algorithm>

#include "core/prefs/setup_dialog_style.h"
#include "core/settings/offsets.h"

namespace vorlane::prefs {

namespace {
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;

// The widths the labels have before the first layout: those of a dialog of
// the smallest width (338: header 338 - 55 - 10, options 338 / 2 - 10 - 40).
constexpr int kHeaderDesignWidth = kSetupMinimumClientWidth - kSetupHeaderLeft - 10;
constexpr int kLabelDesignWidth = kSetupMinimumClientWidth / 2 - 10 - 40;

COLORREF ToColorRef(const SetupColour& colour) {
  return colour.system ? ::GetSysColor(static_cast<int>(colour.value)) : static_cast<COLORREF>(colour.value);
}

void ApplyBounds(framework::Control& control, const ControlBounds& bounds) {
  control.SetBounds(bounds.left, bounds.top, bounds.width, bounds.height);
}
}  // namespace

TSetupFrm::TSetupFrm(HWND owner, const settings::SettingsRecord& record, const Preferences& preferences)
    : owner_(owner), record_(record), preferences_(preferences) {
  OnShow = [this] { FormShow(); };
  OnClose = [this](framework::CloseAction& action) { FormClose(action); };
  OnKeyPreview = [this](WPARAM key) {
    if (key != VK_ESCAPE) return false;
    Close();
    return true;
  };
  CreateHandle();
  CreateControls();
  RunLayout();
}

TSetupFrm::~TSetupFrm() { Destroy(); }

// 1. Window set-up: owned by the main window, its stay-on-top style, a fixed
// dialog frame with a close box only, the record's size, centred.
void TSetupFrm::CreateParamsHook(framework::CreateParams& params) {
  params.className = "TSetupFrm";
  params.caption = record_.Text(settings::kSetupCaption);
  params.style = kStyle;
  params.exStyle = kExStyle;
  if (owner_ && (::GetWindowLongA(owner_, GWL_EXSTYLE) & WS_EX_TOPMOST)) params.exStyle |= WS_EX_TOPMOST;
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  params.width = ClampDialogExtent(record_.Int32(settings::kSetupWidth), screenWidth);
  params.height = ClampDialogExtent(record_.Int32(settings::kSetupHeight), screenHeight);
  params.x = (screenWidth - params.width) / 2;
  params.y = (screenHeight - params.height) / 2;
  params.parent = owner_;
  params.background = nullptr;
  Form::CreateParamsHook(params);
}

void TSetupFrm::CreateControls() {
  const HWND self = Handle();
  const COLORREF dialogColour = ToColorRef(ResolveColour(record_.Colour(settings::kSetupBackgroundColour),
                                                         kSystemButtonFace));
  background_.Reset(::CreateSolidBrush(dialogColour));

  // 2. The program's icon and the header beside it.
  icon_.Create(self, kSetupIconId);
  icon_.SetIcon(::LoadIconA(::GetModuleHandleA(nullptr), "MAINICON"));
  ApplyBounds(icon_, kSetupIconBounds);
  icon_.SetVisible(true);
  header_.Create(self, kSetupHeaderId, true);
  header_.SetBounds(kSetupHeaderLeft, kSetupHeaderTop, kHeaderDesignWidth, 0);
  header_.SetText(record_.Text(settings::kSetupHeader));
  header_.SetVisible(true);
  separator_.Create(self, kSetupSeparatorId);
  separator_.SetVisible(true);

  const auto& table = PreferenceTable();
  const auto& options = SetupOptionTable();
  for (std::size_t i = 0; i < kPreferenceCount; ++i) {
    boxes_[i].Create(self, kSetupFirstBoxId + static_cast<int>(i));
    boxes_[i].SetBounds(0, 0, kSetupBoxWidth, kSetupBoxHeight);
    labels_[i].Create(self, kSetupFirstLabelId + static_cast<int>(i), false);
    labels_[i].SetBounds(0, 0, kLabelDesignWidth, 0);
    // 3. and 4. The label's text, the box from its preference.
    labels_[i].SetText(record_.Text(options[i].labelTextOffset));
    boxes_[i].SetChecked(preferences_.At(i) == 1);
    boxes_[i].OnClick = [this] { optionsChanged_ = true; };
    labels_[i].OnClick = [this, i] {
      boxes_[i].SetChecked(!boxes_[i].Checked());
      optionsChanged_ = true;
    };
  }

  // 5. The ten fonts, then the separator's and the dialog's colours.
  for (std::size_t i = 0; i < kPreferenceCount; ++i) ApplyFont(labels_[i], options[i].fontOffset);
  ApplyFont(header_, settings::kFontSetupHeader);
  separator_.SetBackgroundColour(
      ToColorRef(ResolveColour(record_.Colour(settings::kSetupSeparatorColour), kSystemButtonShadow)));
  icon_.SetBackgroundColour(dialogColour);
  header_.SetBackgroundColour(dialogColour);
  for (std::size_t i = 0; i < kPreferenceCount; ++i) {
    boxes_[i].SetBackgroundColour(dialogColour);
    labels_[i].SetBackgroundColour(dialogColour);
  }

  // 6. A forced option is hidden and shows the value it is forced to; every
  // other one is the user's to choose.
  for (std::size_t i = 0; i < kPreferenceCount; ++i) {
    const std::optional<std::int32_t> forced = ForcedValue(table[i], record_);
    layout_.visible[i] = !forced.has_value();
    if (forced) boxes_[i].SetChecked(*forced == 1);
    boxes_[i].SetVisible(layout_.visible[i]);
  }

  // The layout starts from the controls as they now stand.
  const RECT header = header_.Bounds();
  layout_.header = {header.left, header.top, header.right - header.left, header.bottom - header.top};
  for (std::size_t i = 0; i < kPreferenceCount; ++i) {
    const RECT label = labels_[i].Bounds();
    layout_.labels[i] = {label.left, label.top, label.right - label.left, label.bottom - label.top};
  }
}

void TSetupFrm::ApplyFont(framework::Label& label, std::uint32_t fontOffset) {
  const SetupFont font = ResolveSetupFont(record_.FontAt(fontOffset), framework::ScreenPixelsPerInch());
  label.SetTextColour(ToColorRef(font.colour));
  label.SetFont(framework::MakeFont(font.height, font.faceName, font.pitch, font.bold, font.italic, font.underline,
                                    font.strikeOut));
}

// Runs on creation, on each showing and on each activation; moving the
// controls may bring messages that would run it again meanwhile.
void TSetupFrm::RunLayout() {
  if (layoutRunning_ || !HandleAllocated()) return;
  layoutRunning_ = true;
  const RECT client = ClientBounds();
  RunSetupLayout(layout_, client.right, client.bottom, [this](std::size_t label, int width) {
    return label == kHeaderLabel ? header_.MeasureHeight(width) : labels_[label].MeasureHeight(width);
  });
  ApplyBounds(header_, layout_.header);
  ApplyBounds(separator_, layout_.separator);
  for (std::size_t i = 0; i < kPreferenceCount; ++i) {
    if (!layout_.visible[i]) {
      labels_[i].SetVisible(false);
      continue;
    }
    ApplyBounds(boxes_[i], layout_.boxes[i]);
    ApplyBounds(labels_[i], layout_.labels[i]);
    labels_[i].SetVisible(true);
  }
  layoutRunning_ = false;
}

void TSetupFrm::FormShow() {
  optionsChanged_ = false;
  RunLayout();
  const RECT client = ClientBounds();
  const int width = std::max<int>(client.right, kSetupMinimumClientWidth);
  const int height = std::max<int>(client.bottom, layout_.minimumClientHeight);
  if (width != client.right || height != client.bottom) {
    SetClientSize(width, height);
    // The rows were spread over the smaller area; spread them over this one.
    RunLayout();
  }
  CentreOnScreen();
}

void TSetupFrm::FormClose(framework::CloseAction& action) {
  action = framework::CloseAction::Free;
  if (closing_) return;
  closing_ = true;
  // The boxes are read, then the window goes before the owner applies them:
  // while a window it owns stands above it, the owner cannot be raised into
  // the topmost band on every system.
  const SetupChoices choices = Choices();
  DestroyHandle();
  if (optionsChanged_ && OnApply) OnApply(choices);
  if (OnClosed) OnClosed();
}

SetupChoices TSetupFrm::Choices() const {
  SetupChoices choices{};
  for (std::size_t i = 0; i < kPreferenceCount; ++i) choices[i] = boxes_[i].Checked();
  return choices;
}

void TSetupFrm::SetClientSize(int width, int height) {
  RECT outer{0, 0, width, height};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongA(Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongA(Handle(), GWL_EXSTYLE)));
  ::SetWindowPos(Handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centred, but never with the caption above or left of the screen.
void TSetupFrm::CentreOnScreen() {
  const RECT bounds = Bounds();
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  const int left = std::max(0, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  const int top = std::max(0, (::GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  ::SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TSetupFrm::WndProc(framework::Message& message) {
  switch (message.msg) {
    case WM_ERASEBKGND: {
      RECT client = ClientBounds();
      ::FillRect(reinterpret_cast<HDC>(message.wParam), &client, background_.Get());
      message.result = 1;
      return;
    }
    case WM_ACTIVATE:
      if (LOWORD(message.wParam) != WA_INACTIVE) RunLayout();
      break;
    default:
      break;
  }
  Form::WndProc(message);
}

}  // namespace vorlane::prefs
