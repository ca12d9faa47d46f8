// A movie's FSCommands through the stand-in control's event into the
// commands: registry, caption, answers in movie variables, number-or-variable
// fields read from the movie, "exec" starting a program and "quit".
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "commands/movie_commands.h"
#include "core/settings/settings_record.h"
#include "framework/text.h"
#include "player/flash_player_control.h"
#include "win_shared/flash_control_ids.h"
#include "win_shared/handles.h"
#include "support/swf_writer.h"
#include "control_test_support.h"

namespace vorlane::commands {
namespace {

constexpr const char* kKey = "Software\\VorlaneTests\\Player";

// The main window stand-in: counts close requests instead of closing.
class MainWindow {
 public:
  MainWindow() {
    WNDCLASSA info{};
    info.lpfnWndProc = &MainWindow::Procedure;
    info.hInstance = ::GetModuleHandleA(nullptr);
    info.lpszClassName = "VorlaneCommandsPlayerMain";
    ::RegisterClassA(&info);
    window_.Reset(::CreateWindowExA(0, info.lpszClassName, "start", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                    info.hInstance, nullptr));
  }
  HWND Get() const { return window_.Get(); }
  static inline int closeRequests = 0;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
      ++closeRequests;
      return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
  }
  framework::OwnedWindow window_;
};

using testing::PersistedStream;
using testing::PumpUntil;

std::optional<std::string> StoredText(const char* name) {
  char buffer[256] = {};
  DWORD size = sizeof(buffer);
  if (::RegGetValueA(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::string(buffer);
}

std::optional<DWORD> StoredNumber(const char* name) {
  DWORD value = 0, size = sizeof(value);
  if (::RegGetValueA(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

TEST(CommandsPlayer, MovieCommandsArriveThroughTheControlsEvent) {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
  framework::OleInitializer ole;
  ASSERT_TRUE(SUCCEEDED(ole.Result()));
  MainWindow main;
  player::FlashPlayerControl control;
  ASSERT_TRUE(control.Create(main.Get(), RECT{0, 0, 400, 300})) << "stand-in Flash.ocx not registered?";

  EngineCommandHandlers handlers([&main] { return main.Get(); });
  handlers.SetPlayer(&control);
  settings::SettingsRecord settings;
  MemoryFileTable files;
  MovieCommands commands(handlers, settings, files);
  ConnectFSCommand(control, commands);
  int delivered = 0;
  auto forward = control.OnFSCommand;
  control.OnFSCommand = [&](const std::wstring& command, const std::wstring& arguments) {
    forward(command, arguments);
    ++delivered;
  };

  const std::string key = std::string("HKEY_CURRENT_USER\\") + kKey;
  testing::Movie movie(400, 300, 12, 6);
  movie.Do(testing::Actions()
               .FsCommand("exec", "vcommand:writereg:INTEGER:" + key + "\\Count=42")
               .FsCommand("EXEC", "vcommand:setcaption:My Title")
               .FsCommand("exec", "vcommandw:readreg:INT:" + key + "\\Count")
               .FsCommand("setmovement", "Follow_The Mouse_Cursor,abc")
               .FsCommand("getmovement", "m,p")
               .FsCommand("fullscreen", "w,240")
               .FsCommand("exec", std::string("reg.exe add HKCU\\") + kKey + " /v Started /d yes /f")
               .FsCommand("quit", "")
               .Stop());
  movie.ShowFrame();
  MainWindow::closeRequests = 0;
  ASSERT_EQ(control.LoadMovie(PersistedStream(movie.Build()).Get()), S_OK);
  ASSERT_TRUE(control.SetVariable(L"w", L"320.75"));
  ASSERT_TRUE(PumpUntil([&] { return delivered >= 8 && MainWindow::closeRequests > 0; }));

  EXPECT_EQ(StoredNumber("Count"), 42u);
  EXPECT_EQ(framework::WindowText(main.Get()), "my title");
  EXPECT_EQ(files.ContentOf("ReadReg.txt"), "RegFound=value&RegValue=42");
  EXPECT_EQ(settings.Int32(16), 4);
  EXPECT_EQ(control.GetVariable(L"m").value_or(L"?"), L"followthemousecursor");
  EXPECT_EQ(control.GetVariable(L"p").value_or(L"?"), L"5");
  EXPECT_EQ(handlers.CustomDisplayMode().width, 320);
  EXPECT_EQ(handlers.CustomDisplayMode().height, 240);
  EXPECT_EQ(MainWindow::closeRequests, 1);
  // The started program runs on its own; wait for what it leaves behind.
  EXPECT_TRUE(PumpUntil([] { return StoredText("Started").has_value(); }, 3000));
  EXPECT_EQ(StoredText("Started"), "yes");
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
}

}  // namespace
}  // namespace vorlane::commands
