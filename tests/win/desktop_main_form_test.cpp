// The desktop integration inside the running main window: the key-down
// handler behind the player, the messages other programs send, the
// single-instance rule between two windows of one process, and the joystick
// poll posting its keys (simulated sticks; this machine has none).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/main_form.h"
#include "core/prefs/preferences.h"
#include "messages/engine_messages.h"
#include "desktop_audio_files.h"
#include "desktop/joystick_input.h"
#include "framework/application.h"
#include "main_form_fixture.h"
#include "win_shared/handles.h"
#include "payload_fixture.h"
#include "support/swf_writer.h"

namespace vorlane::app {
namespace {

using framework::Application;
namespace s = settings;

std::vector<std::uint8_t> Movie() {
  testing::Movie movie(200, 150, 12, 6);
  movie.ShowFrame();
  return movie.Build();
}

// Holds the keys down in this thread's keyboard state for the scope.
class HeldKeys {
 public:
  explicit HeldKeys(std::initializer_list<BYTE> keys) {
    ::GetKeyboardState(saved_);
    BYTE state[256];
    std::copy(std::begin(saved_), std::end(saved_), state);
    for (BYTE key : keys) state[key] = 0x80;
    ::SetKeyboardState(state);
  }
  ~HeldKeys() { ::SetKeyboardState(saved_); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  BYTE saved_[256] = {};
};

class DesktopMainForm : public testing::MainFormFixture {
 protected:

  // Keyboard interaction on, as a new program has it: only then do keys reach the form.
  std::string Program(s::SettingsRecord record, const std::string& name,
                      std::vector<testing::ItemSpec> items = {}) {
    record.SetByte(s::kDefaultKeyboardInteraction, 1);
    record.SetInt32(s::kPolicyKeyboardInteraction, 2);  // left to the user
    record.SetInt32(s::kPolicyBackgroundAudio, 2);
    items.insert(items.begin(), {items_test::SettingsItem(record), {"movie.swf", Movie(), items::kTagMovie}});
    return items_test::WritePayload(scratch_, items, name);
  }

  // Runs the message loop until done() or a generous bound passes.
  template <typename Done>
  static bool PumpUntil(Done done, DWORD boundMs = 20000) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
      if (::GetTickCount() - start > boundMs) return false;
      Application::Instance().ProcessMessages();
      ::Sleep(5);
    }
    return true;
  }

  // Closing the main form is what ends the program.
  static void MakeMainForm(TfrmMain& form) { Application::Instance().SetMainForm(&form); }

  static StartupOptions Options(const std::string& payload, std::vector<std::string> arguments = {}) {
    StartupOptions options;
    options.arguments = std::move(arguments);
    options.commandLine = startup::ParseCommandLine(options.arguments);
    options.payloadFile = payload;
    return options;
  }

  static bool ClosePosted(HWND window) {
    MSG msg;
    return ::PeekMessageA(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
  }

  items_test::Scratch scratch_;
};

TEST_F(DesktopMainForm, MessagesFromOtherPrograms) {
  const std::string program = Program(s::SettingsRecord(), "messages.exe");
  TfrmMain form(Options(program));
  ASSERT_TRUE(form.formReady);
  MakeMainForm(form);
  EXPECT_EQ(::SendMessageA(form.Handle(), messages::kWmEngineProbe, 0, 0), 1);
  ::SendMessageA(form.Handle(), messages::kWmEmptyClipboard, 0, 0);  // nothing on NT, and no harm
  ::SendMessageA(form.Handle(), WM_USER + 12, 1, 0);
  Application::Instance().ProcessMessages();
  EXPECT_FALSE(Application::Instance().Terminated());
  ::SendMessageA(form.Handle(), WM_USER + 12, 0, 0);
  Application::Instance().ProcessMessages();
  EXPECT_TRUE(Application::Instance().Terminated());
}

TEST_F(DesktopMainForm, CtrlShortcutsNeedExactlyCtrlAndTheEnabledList) {
  s::SettingsRecord record;
  record.SetInt32(s::kEnabledShortcutsCount, 1);
  record.SetInt32(s::kEnabledShortcuts, 20007);  // Ctrl+Q
  TfrmMain form(Options(Program(record, "shortcuts.exe")));
  const HWND window = form.Handle();
  {
    HeldKeys ctrl{VK_CONTROL};
    ::SendMessageA(window, WM_KEYDOWN, 'Q', 0);
    EXPECT_TRUE(ClosePosted(window));
    ::SendMessageA(window, WM_KEYDOWN, 'R', 0);  // not enabled
    EXPECT_FALSE(ClosePosted(window));
  }
  {
    HeldKeys ctrlShift{VK_CONTROL, VK_SHIFT};
    ::SendMessageA(window, WM_KEYDOWN, 'Q', 0);
    EXPECT_FALSE(ClosePosted(window));
  }
  ::SendMessageA(window, WM_KEYDOWN, 'Q', 0);  // no Ctrl
  EXPECT_FALSE(ClosePosted(window));

  s::SettingsRecord none;
  none.SetInt32(s::kEnabledShortcuts, 20007);  // in the list, but the count is 0
  TfrmMain empty(Options(Program(none, "noshortcuts.exe")));
  HeldKeys ctrl{VK_CONTROL};
  ::SendMessageA(empty.Handle(), WM_KEYDOWN, 'Q', 0);
  EXPECT_FALSE(ClosePosted(empty.Handle()));
}

TEST_F(DesktopMainForm, CtrlShortcutsReachThePlayerAndFullScreen) {
  s::SettingsRecord record;
  const std::int32_t enabled[] = {20039, 20037, 20048};  // Ctrl+Enter, Ctrl+H, Ctrl+F
  record.SetInt32(s::kEnabledShortcutsCount, 3);
  for (std::uint32_t i = 0; i < 3; ++i) record.SetInt32(s::kEnabledShortcuts + 4 * i, enabled[i]);
  record.SetByte(s::kStartPlaying, 1);
  record.SetInt32(s::kStartQuality, 0);
  TfrmMain form(Options(Program(record, "player.exe")));
  ASSERT_TRUE(form.flashPlayer && form.flashPlayer->Exists());
  const HWND window = form.Handle();
  HeldKeys ctrl{VK_CONTROL};
  const bool playing = form.flashPlayer->Playing();
  ::SendMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_NE(form.flashPlayer->Playing(), playing);
  ::SendMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(form.flashPlayer->Playing(), playing);
  form.flashPlayer->SetQuality(0);
  ::SendMessageA(window, WM_KEYDOWN, 'H', 0);
  EXPECT_EQ(form.flashPlayer->Quality(), 1);
  ASSERT_FALSE(form.FullScreen());
  ::SendMessageA(window, WM_KEYDOWN, 'F', 0);
  EXPECT_TRUE(form.FullScreen());
  ::SendMessageA(window, WM_KEYDOWN, 'F', 0);
  EXPECT_FALSE(form.FullScreen());
}

TEST_F(DesktopMainForm, EscapeAndAltF4FollowTheirSwitches) {
  struct Case {
    std::int32_t escapeCloses, ignoreAltF4;
    UINT msg;
    WPARAM key;
    bool closes;
  } cases[] = {
      {1, 0, WM_KEYDOWN, VK_ESCAPE, true},
      {0, 0, WM_KEYDOWN, VK_ESCAPE, false},
      {0, 0, WM_SYSKEYDOWN, VK_F4, true},
      {0, 1, WM_SYSKEYDOWN, VK_F4, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    Application::Instance().ResetQuitState();
    s::SettingsRecord record;
    record.SetInt32(s::kEscapeCloses, c.escapeCloses);
    record.SetInt32(s::kIgnoreAltF4, c.ignoreAltF4);
    TfrmMain form(Options(Program(record, "keys" + std::to_string(n++) + ".exe")));
    MakeMainForm(form);
    {
      HeldKeys alt{static_cast<BYTE>(c.msg == WM_SYSKEYDOWN ? VK_MENU : 0)};
      ::SendMessageA(form.Handle(), c.msg, c.key, c.msg == WM_SYSKEYDOWN ? 1 << 29 : 0);
    }
    Application::Instance().ProcessMessages();
    EXPECT_EQ(Application::Instance().Terminated(), c.closes) << c.escapeCloses << c.ignoreAltF4 << " key " << c.key;
  }
}

TEST_F(DesktopMainForm, SingleInstanceStopsASecondCopyOfTheSameIdentifierOnly) {
  const std::string id = "VorlaneDesktopTest" + std::to_string(::GetCurrentProcessId());
  s::SettingsRecord single;
  single.SetInt32(s::kSingleInstance, 1);
  single.SetText(s::kApplicationId, id);
  s::SettingsRecord other = single;
  other.SetText(s::kApplicationId, id + "-other");
  s::SettingsRecord multiple = single;
  multiple.SetInt32(s::kSingleInstance, 0);

  TfrmMain first(Options(Program(single, "first.exe")));
  ASSERT_FALSE(first.abandonFlag);
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"/C"}}) {
    TfrmMain second(Options(Program(single, "second.exe"), arguments));
    EXPECT_TRUE(second.abandonFlag) << arguments.size();
    EXPECT_FALSE(second.formReady);
    EXPECT_TRUE(second.workingFolder.folder.path.empty()) << second.workingFolder.folder.path;
  }
  TfrmMain differentId(Options(Program(other, "other.exe")));
  EXPECT_FALSE(differentId.abandonFlag);
  TfrmMain switchedOff(Options(Program(multiple, "multiple.exe")));
  EXPECT_FALSE(switchedOff.abandonFlag);
  EXPECT_TRUE(switchedOff.formReady);

  // A name the system refuses (the whole 1,024-byte field): no mutex, so no
  // rule, and both copies run.
  s::SettingsRecord huge = single;
  huge.SetText(s::kApplicationId, std::string(1100, 'n'));
  TfrmMain hugeFirst(Options(Program(huge, "huge1.exe")));
  TfrmMain hugeSecond(Options(Program(huge, "huge2.exe")));
  EXPECT_FALSE(hugeFirst.abandonFlag);
  EXPECT_FALSE(hugeSecond.abandonFlag);
  EXPECT_TRUE(hugeSecond.formReady);
  EXPECT_TRUE(reports_.empty()) << reports_.front();
}

s::SettingsRecord Looping(std::int32_t playCount) {
  s::SettingsRecord record;
  record.SetInt32(s::kAudioReplay, 1);
  record.SetInt32(s::kAudioPlayCount, playCount);
  return record;
}

TEST_F(DesktopMainForm, BackgroundAudioPlaysTheCountedTimesThenClosesTheDevice) {
  TfrmMain form(Options(Program(Looping(3), "audio3.exe", {{"music.wav", desktop::Wave(200), items::kTagAudio}})));
  framework::MediaPlayer& player = form.BackgroundAudioPlayer();
  int ends = 0;
  auto engine = player.OnNotify;
  player.OnNotify = [&](framework::MediaPlayer& sender, WPARAM code) {
    if (code == MCI_NOTIFY_SUCCESSFUL) ++ends;
    engine(sender, code);
  };
  form.RunShowStep();
  ASSERT_TRUE(player.IsOpen()) << "MCI error " << player.Error();
  EXPECT_NE(player.FileName().find("music.wav"), std::string::npos) << player.FileName();
  ASSERT_TRUE(PumpUntil([&] { return !player.IsOpen(); })) << ends << " plays ended";
  EXPECT_EQ(ends, 3);
}

TEST_F(DesktopMainForm, MutingStopsTheAudioAndUnmutingResumesWhereItStopped) {
  TfrmMain form(Options(Program(Looping(0), "audiomute.exe", {{"long.wav", desktop::Wave(8000), items::kTagAudio}})));
  framework::MediaPlayer& player = form.BackgroundAudioPlayer();
  form.RunShowStep();
  ASSERT_TRUE(PumpUntil([&] { return player.Position() > 200; }));
  prefs::Current().AudioMute = 1;
  form.ApplyAudioMutePreference();
  EXPECT_EQ(player.GetMode(), framework::MediaPlayer::Mode::Stopped);
  const DWORD stoppedAt = player.Position();
  PumpUntil([] { return false; }, 300);  // whatever the stop reports restarts nothing
  EXPECT_EQ(player.GetMode(), framework::MediaPlayer::Mode::Stopped);
  prefs::Current().AudioMute = 0;
  form.ApplyAudioMutePreference();
  EXPECT_EQ(player.GetMode(), framework::MediaPlayer::Mode::Playing);
  EXPECT_GE(player.Position(), stoppedAt);
  EXPECT_TRUE(player.IsOpen());
}

TEST_F(DesktopMainForm, NoAudioItemOrMutedAtStartOpensNoDevice) {
  TfrmMain plain(Options(Program(Looping(3), "noaudio.exe")));
  plain.RunShowStep();
  EXPECT_FALSE(plain.BackgroundAudioPlayer().IsOpen());

  s::SettingsRecord muted = Looping(3);
  muted.SetByte(s::kDefaultAudioMute, 1);
  TfrmMain form(Options(Program(muted, "muted.exe", {{"music.wav", desktop::Wave(200), items::kTagAudio}})));
  form.RunShowStep();
  EXPECT_FALSE(form.BackgroundAudioPlayer().IsOpen());
}

// --- Joystick input on a window of its own ---

class JoystickWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = framework::OwnedWindow(
        ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    ASSERT_TRUE(window_);
  }

  // Posted key messages, as "down 37 0x0" / "up 39 0xC0000000".
  std::vector<std::string> PostedKeys() {
    std::vector<std::string> keys;
    MSG msg;
    while (::PeekMessageA(&msg, window_.Get(), WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
      char line[64];
      std::snprintf(line, sizeof line, "%s %u 0x%lX", msg.message == WM_KEYDOWN ? "down" : "up",
                    static_cast<unsigned>(msg.wParam), static_cast<unsigned long>(msg.lParam));
      keys.push_back(line);
    }
    return keys;
  }

  framework::OwnedWindow window_;
};

TEST_F(JoystickWindow, ASwingFromLeftToRightReleasesLeftBeforePressingRight) {
  desktop::JoystickInput input(window_.Get(), [] { return RECT{0, 0, 100, 100}; },
                               [] { return std::array<bool, 2>{false, true}; });
  std::deque<std::pair<WORD, WORD>> readings{{0x8000 + 10000, 0x8000}, {0, 0x8000}, {65535, 0x8000}, {0x8000, 0x8000}};
  std::vector<UINT> ids;
  input.SetReader([&](UINT id, JOYINFO& info) {
    ids.push_back(id);
    if (readings.empty()) return false;
    info.wXpos = readings.front().first;
    info.wYpos = readings.front().second;
    info.wButtons = 0;
    readings.pop_front();
    return true;
  });
  desktop::JoystickKeys keys;
  keys.directions[0] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
  input.Start(desktop::JoystickMode::Keys, keys);
  for (int i = 0; i < 4; ++i) input.Tick();
  EXPECT_EQ(PostedKeys(), (std::vector<std::string>{"down 39 0x0", "up 39 0xC0000000", "down 37 0x0",
                                                    "up 37 0xC0000000", "down 39 0x0", "up 39 0xC0000000"}));
  EXPECT_EQ(ids, std::vector<UINT>(4, JOYSTICKID1));
}

TEST_F(JoystickWindow, AbsoluteMouseModePutsThePointerOverTheControl) {
  desktop::JoystickInput input(window_.Get(), [] { return RECT{100, 100, 301, 201}; },
                               [] { return std::array<bool, 2>{false, false}; });
  std::deque<std::pair<WORD, WORD>> readings{{0x8000 + 10000, 0x8000}, {0, 0}, {65535, 65535}};
  input.SetReader([&](UINT, JOYINFO& info) {
    if (readings.empty()) return false;
    info.wXpos = readings.front().first;
    info.wYpos = readings.front().second;
    readings.pop_front();
    return true;
  });
  input.Start(desktop::JoystickMode::MouseAbsolute, desktop::JoystickKeys{});
  POINT pointer{};
  input.Tick();  // partly deflected: the stick counts from now on
  input.Tick();
  ::GetCursorPos(&pointer);
  EXPECT_EQ(pointer.x, 100);
  EXPECT_EQ(pointer.y, 100);
  input.Tick();
  ::GetCursorPos(&pointer);
  EXPECT_EQ(pointer.x, 300);
  EXPECT_EQ(pointer.y, 200);
}

TEST_F(JoystickWindow, WithoutAStickTheSystemReaderGivesNoInput) {
  desktop::JoystickInput input(window_.Get(), [] { return RECT{0, 0, 100, 100}; },
                               [] { return std::array<bool, 2>{false, false}; });
  desktop::JoystickKeys keys;
  keys.directions[0] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
  keys.buttons[0] = {'1', '2', '3', '4'};
  input.Start(desktop::JoystickMode::Keys, keys);
  for (int i = 0; i < 6; ++i) input.Tick();
  EXPECT_TRUE(PostedKeys().empty());
}

}  // namespace
}  // namespace vorlane::app
