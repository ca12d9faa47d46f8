#include "app/shaped_form_link.h"

#include "app/main_form.h"
#include "core/window/window_commands.h"
#include "core/render/movie_bounds.h"
#include "core/settings/offsets.h"
#include "framework/application.h"
#include "framework/message_box.h"
#include "messages/engine_messages.h"
#include "player/gdi_patch.h"
#include "window/main_window.h"

namespace vorlane::app {

// The shaped painting and full-screen this glue drives.
using namespace window;

namespace {

namespace s = settings;

std::wstring Widen(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (char c : text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

ShapedFormLink::ShapedFormLink(TfrmMain& form)
    : form_(form), painter_(form.Handle(), *this), fullScreen_(form.Handle(), form.settings, *this) {
  // A restore from minimised may take the pending full-screen request.
  framework::Application& application = framework::Application::Instance();
  previousRestore_ = std::move(application.OnRestore);
  application.OnRestore = [this] {
    if (previousRestore_) previousRestore_();
    ApplicationRestored();
  };
}

ShapedFormLink::~ShapedFormLink() { framework::Application::Instance().OnRestore = std::move(previousRestore_); }

void ShapedFormLink::WindowCreated() {
  painter_.SetWindow(form_.Handle());
  fullScreen_.SetWindow(form_.Handle());
}

bool ShapedFormLink::Rectangular() const { return form_.settings.Flag(s::kRectangularMode); }

void ShapedFormLink::LookUpLayeredFunctions() {
  if (!LookUpUpdateLayeredWindow()) layeredAvailable() = false;
}

void ShapedFormLink::PatchPlayerGdiImports(HMODULE playerModule) {
  if (gdiPatched_) return;
  gdiPatched_ = (playerModule ? player::PatchModuleGdiImports(playerModule, Rectangular())
                              : player::PatchPlayerGdiImports(Rectangular()))
                    .gdiPatched;
}

void ShapedFormLink::GiveInitialTransparency() {
  if (!Rectangular() && !layeredAvailable()) painter_.SetEmptyRegion();
}

void ShapedFormLink::LeaveFullScreen() { fullScreen_.Set(false); }

void ShapedFormLink::RestoreDisplayMode() { fullScreen_.RestoreDisplayMode(); }

void ShapedFormLink::FreeShapeBuffers() { painter_.ReleaseFrameImage(); }

void ShapedFormLink::Paint() { painter_.Paint(layeredAvailable() && UpdateLayeredWindowFound()); }

bool ShapedFormLink::HandleMessage(UINT msg, WPARAM wParam) {
  if (msg == messages::kWmSetFullScreen) {
    fullScreen_.OnSetFullScreenMessage(wParam);
    return true;
  }
  if (msg == messages::kWmApplyPendingMove) {
    painter_.ApplyPendingMove();
    return true;
  }
  return false;
}

// The scripted move's target, kept such that the window still touches the desktop.
POINT ShapedFormLink::MoveTarget(std::int64_t left, std::int64_t top) {
  RECT bounds{};
  ::GetWindowRect(form_.Handle(), &bounds);
  const RECT& desktop = form_.desktopRect;
  const window::ScreenRect kept = window::KeepOnDesktop(
      left, top, std::int64_t{bounds.right} - bounds.left, std::int64_t{bounds.bottom} - bounds.top,
      {desktop.left, desktop.top, desktop.right, desktop.bottom}, {INT32_MAX, INT32_MAX});
  return POINT{kept.left, kept.top};
}

void ShapedFormLink::MovePlayerTo(std::string_view arguments, const commands::VariableReader& getVariable) {
  const std::int32_t x = commands::ReadNumberOrVariable(commands::ArgumentField(arguments, 1), getVariable);
  const std::int32_t y = commands::ReadNumberOrVariable(commands::ArgumentField(arguments, 2), getVariable);
  painter_.RequestPendingMove(MoveTarget(x, y), Rectangular());
}

void ShapedFormLink::MovePlayerBy(std::string_view arguments, const commands::VariableReader& getVariable) {
  const std::int32_t dx = commands::ReadNumberOrVariable(commands::ArgumentField(arguments, 1), getVariable);
  const std::int32_t dy = commands::ReadNumberOrVariable(commands::ArgumentField(arguments, 2), getVariable);
  RECT bounds{};
  ::GetWindowRect(form_.Handle(), &bounds);
  painter_.RequestPendingMove(MoveTarget(std::int64_t{bounds.left} + dx, std::int64_t{bounds.top} + dy), Rectangular());
}

void ShapedFormLink::SetBoundsFunction(std::string_view arguments) {
  const render::BoundsFunction bounds =
      render::ParseBoundsFunction(commands::ArgumentField(arguments, 1), commands::ArgumentField(arguments, 2));
  painter_.SetBoundsFunction(Widen(bounds.target), Widen(bounds.function), Widen(bounds.object));
}

SIZE ShapedFormLink::PlayerSize() { return form_.PlayerSize(); }

void ShapedFormLink::DrawPlayer(HDC dc) { form_.DrawPlayer(dc, nullptr); }

RECT ShapedFormLink::DesktopRect() { return form_.desktopRect; }

COLORREF ShapedFormLink::FormColour() { return form_.startupColours.formColour(); }

std::optional<std::array<std::wstring, 4>> ShapedFormLink::CallBoundsFunction(const std::wstring& target,
                                                                              const std::wstring& function,
                                                                              const std::wstring& object) {
  if (!form_.flashPlayer || !form_.flashPlayer->Exists()) return std::nullopt;
  return CallMovieBoundsFunction(*form_.flashPlayer, target, function, object);
}

int ShapedFormLink::PlayerScaleMode() {
  return form_.flashPlayer && form_.flashPlayer->Exists() ? form_.flashPlayer->ScaleMode() : -1;
}

render::MovieFrame ShapedFormLink::MovieFrame() {
  const auto& h = form_.movieHeader;
  return render::MovieFrame{static_cast<std::int32_t>(h.xMin), static_cast<std::int32_t>(h.xMax),
                            static_cast<std::int32_t>(h.yMin), static_cast<std::int32_t>(h.yMax)};
}

void ShapedFormLink::EnsureEngineTimer() {
  if (form_.mainWindow) form_.mainWindow->EnsureEngineTimer();
}

void ShapedFormLink::UiDeactivatePlayer() {
  if (form_.flashPlayer && form_.flashPlayer->Exists()) form_.flashPlayer->UIDeactivate();
}

void ShapedFormLink::UiActivatePlayer() { form_.UiActivatePlayer(); }

void ShapedFormLink::RefreshDesktopRect() {
  const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  form_.desktopRect = RECT{left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                           top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void ShapedFormLink::FitPlayer(int width, int height) {
  if (form_.mainWindow) form_.mainWindow->FitPlayerToClient(width, height, false);
}

void ShapedFormLink::FitPlayerToClient() {
  if (!form_.mainWindow) return;
  const RECT client = form_.ClientBounds();
  form_.mainWindow->FitPlayerToClient(client.right, client.bottom, false);
}

RECT ShapedFormLink::MonitorRect() { return form_.monitorRect; }

void ShapedFormLink::ReportDisplayInitFailure() { framework::ShowMessage(kDirectDrawInitFailed); }

HWND ShapedFormLink::PlayerWindow() {
  return form_.flashPlayer && form_.flashPlayer->Exists() ? form_.flashPlayer->OwnWindowHandle() : nullptr;
}

POINT ShapedFormLink::LastMousePoint() {
  return form_.mainWindow ? form_.mainWindow->lastMousePoint() : POINT{-1, -1};
}

}  // namespace vorlane::app
