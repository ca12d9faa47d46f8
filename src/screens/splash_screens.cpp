#include "screens/splash_screens.h"

#include "core/screens/screen_rules.h"
#include "desktop/sound_control.h"
#include "screens/screen_window_class.h"

namespace vorlane::screens {
namespace {

constexpr DWORD kWaitRoundMs = 100;

// The splash keeps the player silent; the flag is put back however the step ends.
class SoundOffDuringSplash {
 public:
  explicit SoundOffDuringSplash(bool splash) : active_(splash) {
    if (active_) saved_ = desktop::soundOff().exchange(true);
  }
  ~SoundOffDuringSplash() {
    if (active_) desktop::soundOff().store(saved_);
  }
  SoundOffDuringSplash(const SoundOffDuringSplash&) = delete;
  SoundOffDuringSplash& operator=(const SoundOffDuringSplash&) = delete;

 private:
  bool active_;
  bool saved_ = false;
};

// Destroys the window, raises the main window and releases the image,
// whatever happened before.
class ScreenCleanUp {
 public:
  explicit ScreenCleanUp(HWND mainWindow) : mainWindow_(mainWindow) {}
  ~ScreenCleanUp() {
    ScreenState& screen = Screen();
    if (screen.window && ::IsWindow(screen.window)) ::DestroyWindow(screen.window);
    screen.window = nullptr;
    if (mainWindow_) ::SetForegroundWindow(mainWindow_);
    if (screen.image) ::DeleteObject(screen.image);
    screen.image = nullptr;
  }
  ScreenCleanUp(const ScreenCleanUp&) = delete;
  ScreenCleanUp& operator=(const ScreenCleanUp&) = delete;

 private:
  HWND mainWindow_;
};

}  // namespace

std::string MissingImageText(ScreenKind kind, const std::string& path) {
  return std::string(kind == ScreenKind::Splash ? "Splash" : "Credits") + " Screen Image " + path + " not found!";
}

const char* MissingImageCaption(ScreenKind kind) noexcept {
  return kind == ScreenKind::Splash ? "Splash Screen Error" : "Credits Screen Error";
}

void ShowScreen(const ScreenRequest& request) {
  if (request.settingText.empty()) return;
  SoundOffDuringSplash silence(request.kind == ScreenKind::Splash);
  if (request.kind == ScreenKind::Credits && request.mainWindow) ::ShowWindow(request.mainWindow, SW_HIDE);

  const std::string path = request.workingFolder + ScreenImageName(request.settingText);
  if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    ::MessageBoxA(request.mainWindow, MissingImageText(request.kind, path).c_str(), MissingImageCaption(request.kind),
                  MB_OK);
    return;
  }
  ScreenCleanUp cleanUp(request.mainWindow);
  ScreenState& screen = Screen();
  screen.image = static_cast<HBITMAP>(::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  BITMAP info{};
  if (!screen.image || !::GetObjectA(screen.image, sizeof info, &info)) return;
  RECT desktop{};
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  const int left = (desktop.right - desktop.left - info.bmWidth) / 2;
  const int top = (desktop.bottom - desktop.top - info.bmHeight) / 2;
  screen.window = ::CreateWindowExA(WS_EX_PALETTEWINDOW, kScreenWindowClass, "", WS_POPUP, left, top, info.bmWidth,
                                    info.bmHeight, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  if (!screen.window) return;
  if (request.runProgram) request.runProgram(screen.window, request.settingText);
  ::ShowWindow(screen.window, SW_SHOW);
  const std::int64_t rounds = ScreenWaitRounds(request.durationSeconds);
  for (std::int64_t round = 0; round < rounds; ++round) {
    ::Sleep(kWaitRoundMs);
    if (request.processMessages) request.processMessages();
    // A screen closed by the user, or a program that is ending, waits no longer.
    if (!::IsWindow(screen.window) || (request.terminated && request.terminated())) break;
  }
}

}  // namespace vorlane::screens
