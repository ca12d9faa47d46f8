// The main window's steps that belong to the desktop integration: single
// instance, start-up entry, sound, shortcut, keyboard and joystick (the tray
// icon's steps are with the menus, in main_form_menus.cpp).

#include "app/main_form.h"
#include "commands/movie_commands.h"
#include "core/desktop/background_audio.h"
#include "core/desktop/joystick.h"
#include "core/desktop/key_shortcuts.h"
#include "core/prefs/preferences.h"
#include "core/settings/offsets.h"
#include "desktop/background_audio_player.h"
#include "messages/engine_messages.h"
#include "desktop/desktop_shell.h"
#include "desktop/joystick_input.h"
#include "desktop/sound_control.h"
#include "framework/application.h"
#include "window/fullscreen.h"

namespace vorlane::app {

namespace offsets = vorlane::settings;
using framework::Application;

struct TfrmMain::DesktopPart {
  explicit DesktopPart(TfrmMain& form)
      : audio(audioPlayer,
              [](const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }),
        joystick(
            form.Handle(), [&form] { return form.PlayerScreenRect(); },
            [&form] { return form.MovieCommands().State().joystickDisabled; }) {}

  framework::Handle instanceMutex;
  desktop::BackgroundAudioPlayer audioPlayer;
  desktop::BackgroundAudio audio;
  desktop::JoystickInput joystick;
};

void TfrmMain::DesktopPartDeleter::operator()(DesktopPart* part) const noexcept {
  std::default_delete<DesktopPart>()(part);
}

TfrmMain::DesktopPart& TfrmMain::Desktop() {
  if (!desktopPart) {
    desktopPart.reset(std::make_unique<DesktopPart>(*this).release());
    // The notification only asks for the replay step; the step itself runs
    // from the message queue, after MCI is done with the finished command.
    desktopPart->audioPlayer.Player().OnNotify = [this](framework::MediaPlayer&, WPARAM code) {
      if (desktop::BackgroundAudio::WantsReplay(desktop::AudioNoticeOf(code),
                                                settings.Int32(offsets::kAudioReplay) == 1,
                                                prefs::Current().AudioMute == 1))
        ::PostMessageA(Handle(), messages::kWmAudioReplay, 0, 0);
    };
  }
  return *desktopPart;
}

RECT TfrmMain::PlayerScreenRect() {
  RECT rect = flashPlayer ? flashPlayer->BoundsInParent() : ClientBounds();
  ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// --- Single instance ---

bool TfrmMain::AnotherInstanceRunning() {
  return settings.Int32(offsets::kSingleInstance) == 1 &&
         desktop::InstanceMutexExists(settings.Text(offsets::kApplicationId));
}

void TfrmMain::CreateSingleInstanceMutex() {
  Desktop().instanceMutex = desktop::CreateInstanceMutex(settings.Text(offsets::kApplicationId));
}

void TfrmMain::CloseSingleInstanceMutex() {
  if (desktopPart) desktopPart->instanceMutex.Reset();
}

// --- Start-up entry and desktop shortcut ---

void TfrmMain::ApplyStartupEntry() { ApplyWindowsStartupPreference(); }

void TfrmMain::ApplyWindowsStartupPreference() {
  desktop::SetStartupEntry(prefs::Current().WindowsStartup == 1, desktop::ProgramPath());
}

void TfrmMain::UpdateDesktopShortcut() {
  const std::string desktopFolder = desktop::DesktopFolder();
  if (desktopFolder.empty()) return;
  if (prefs::Current().Desktop_Icon == 1)
    desktop::CreateDesktopShortcut(desktop::ProgramPath(), desktopFolder);
  else
    desktop::RemoveDesktopShortcut(desktop::ProgramPath(), desktopFolder);
}

// --- Sound and background audio ---

void TfrmMain::SetSoundOffFromPreferences() {
  desktop::soundOff() = false;
  if (prefs::Current().Mute == 1) desktop::soundOff() = true;
}

void TfrmMain::StartBackgroundAudio() {
  DesktopPart& part = Desktop();
  if (part.audio.Playing()) part.audio.Stop();
  if (prefs::Current().AudioMute != 1)
    part.audio.Start(itemPasses.AudioFilePath(), settings.Int32(offsets::kAudioPlayCount));
}

void TfrmMain::ApplyAudioMutePreference() {
  DesktopPart& part = Desktop();
  if (prefs::Current().AudioMute == 1)
    part.audio.Stop();
  else
    part.audio.Start(itemPasses.AudioFilePath(), settings.Int32(offsets::kAudioPlayCount));
}

framework::MediaPlayer& TfrmMain::BackgroundAudioPlayer() { return Desktop().audioPlayer.Player(); }

void TfrmMain::StopBackgroundAudio() {
  if (desktopPart) {
    if (desktopPart->audio.Playing()) {
      desktopPart->audio.Stop();
      Application::Instance().ProcessMessages();
    }
    desktopPart->audio.Close();
    desktopPart->audioPlayer.Player().OnNotify = nullptr;
  }
  desktop::soundOff() = false;
}

// --- Keyboard and joystick ---

void TfrmMain::CopyJoystickDisabledFlags() {
  MovieCommands().State().joystickDisabled = {settings.Flag(offsets::kJoystick1Disabled),
                                              settings.Flag(offsets::kJoystick2Disabled)};
}

void TfrmMain::SetJoystickKeys() {
  const desktop::JoystickMode mode = desktop::JoystickModeOf(settings.Int32(offsets::kJoystickMode));
  DesktopPart& part = Desktop();
  part.joystick.SetWindow(Handle());
  part.joystick.Start(mode, desktop::JoystickKeysFrom(settings));
}

// The form sets no keyboard hook of its own (the system-key lock releases
// its hooks with the lock), so there is none to release here.
void TfrmMain::RemoveKeyboardHooks() {}

void TfrmMain::FormKeyDown(WORD& key, LPARAM keyData) {
  desktop::ShiftState shift;
  shift.shift = ::GetKeyState(VK_SHIFT) < 0;
  shift.ctrl = ::GetKeyState(VK_CONTROL) < 0;
  shift.alt = (keyData & (1 << 29)) != 0;  // the context code: Alt was down
  shift.mouseButton = ::GetKeyState(VK_LBUTTON) < 0 || ::GetKeyState(VK_RBUTTON) < 0 || ::GetKeyState(VK_MBUTTON) < 0;
  const desktop::KeyAction action = desktop::KeyDownAction(key, shift, settings);
  player::FlashPlayerControl* flash = flashPlayer && flashPlayer->Exists() ? flashPlayer.get() : nullptr;
  using desktop::KeyAction;
  switch (action) {
    case KeyAction::None: return;
    case KeyAction::CloseWindow: Close(); return;
    case KeyAction::SuppressKey: key = 0; return;
    case KeyAction::ToggleFullScreen: Shaped().FullScreenControl().Set(!FullScreen()); return;
    case KeyAction::PostClose: ::PostMessageA(Handle(), WM_CLOSE, 0, 0); return;
    default: break;
  }
  // Player calls that fail are ignored.
  if (!flash) return;
  switch (action) {
    case KeyAction::TogglePlaying:
      if (flash->Playing())
        flash->Stop();
      else
        flash->Play();
      break;
    case KeyAction::Back: flash->Back(); break;
    case KeyAction::Forward: flash->Forward(); break;
    case KeyAction::ShowWholeMovie:
      flash->SetZoomRect(static_cast<long>(movieHeader.xMin), static_cast<long>(movieHeader.yMin),
                         static_cast<long>(movieHeader.xMax), static_cast<long>(movieHeader.yMax));
      break;
    case KeyAction::HighQuality: flash->SetQuality(1); break;
    case KeyAction::Rewind: flash->Rewind(); break;
    default: break;
  }
}

bool TfrmMain::DesktopMessage(framework::Message& message) {
  switch (message.msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = LOWORD(message.wParam);
      FormKeyDown(key, message.lParam);
      if (key != 0) return false;
      message.result = 0;
      return true;
    }
    case messages::kWmEngineProbe: message.result = 1; return true;
    case messages::kWmAudioReplay:
      if (desktopPart) desktopPart->audio.ReplayStep();
      message.result = 0;
      return true;
    case messages::kWmEmptyClipboard:
      // Only where EmptyClipboard works without owning the clipboard.
      if (window::CurrentOsVersion().platformId != VER_PLATFORM_WIN32_NT) ::EmptyClipboard();
      message.result = 0;
      return true;
    default: return false;
  }
}

}  // namespace vorlane::app
