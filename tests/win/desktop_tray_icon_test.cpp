// The tray icon record under Wine: its 488-byte layout and fields, one icon
// at most, what failures of the shell leave behind, and balloons; first
// through a recording stand-in for the shell call, then the real one.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/commands/command_handlers.h"
#include "desktop/tray_icon.h"

namespace vorlane::desktop {
namespace {

static_assert(offsetof(TrayIconRecord, szTip) == 24);
static_assert(offsetof(TrayIconRecord, szInfo) == 160);
static_assert(offsetof(TrayIconRecord, uTimeout) == 416);
static_assert(offsetof(TrayIconRecord, szInfoTitle) == 420);
static_assert(offsetof(TrayIconRecord, dwInfoFlags) == 484);

struct ShellCall {
  DWORD message;
  TrayIconRecord record;
};
std::vector<ShellCall> calls;
std::vector<BOOL> answers;  // taken from the front; TRUE when empty

BOOL WINAPI RecordingShell(DWORD message, void* record) {
  calls.push_back({message, *static_cast<TrayIconRecord*>(record)});
  if (answers.empty()) return TRUE;
  const BOOL answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

std::vector<DWORD> Messages() {
  std::vector<DWORD> out;
  for (const ShellCall& call : calls) out.push_back(call.message);
  return out;
}

class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    answers.clear();
  }
  HWND window = reinterpret_cast<HWND>(0x1234);
  HICON icon = reinterpret_cast<HICON>(0x5678);
};

TEST_F(TrayIconTest, AddFillsTheRecord) {
  TrayIcon tray(&RecordingShell);
  EXPECT_TRUE(tray.Add(window, icon, "Movie"));
  ASSERT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD}));
  const TrayIconRecord& sent = calls[0].record;
  EXPECT_EQ(sent.cbSize, 488u);
  EXPECT_EQ(sent.hWnd, window);
  EXPECT_EQ(sent.uID, 100u);
  EXPECT_EQ(sent.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(sent.uCallbackMessage, 0x41Eu);
  EXPECT_EQ(sent.hIcon, icon);
  EXPECT_STREQ(sent.szTip, "Movie");
  EXPECT_TRUE(tray.Present());
}

TEST_F(TrayIconTest, TipStopsAt127Characters) {
  TrayIcon tray(&RecordingShell);
  tray.Add(window, icon, std::string(300, 't'));
  EXPECT_EQ(std::string(calls[0].record.szTip), std::string(127, 't'));
}

TEST_F(TrayIconTest, PresentFlagFollowsTheShellsAnswers) {
  struct Row {
    const char* name;
    bool removeBetween;
    std::vector<BOOL> answers;
    std::vector<DWORD> expected;
  };
  const Row rows[] = {
      {"add twice replaces the icon", false, {TRUE, TRUE, TRUE}, {NIM_ADD, NIM_DELETE, NIM_ADD}},
      {"a failed add leaves no icon to delete", false, {FALSE}, {NIM_ADD, NIM_ADD}},
      {"a failed delete is tried again at the next add", true, {TRUE, FALSE, TRUE, TRUE},
       {NIM_ADD, NIM_DELETE, NIM_DELETE, NIM_ADD}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    calls.clear();
    answers = row.answers;
    TrayIcon tray(&RecordingShell);
    tray.Add(window, icon, "a");
    if (row.removeBetween) {
      tray.Remove();
      EXPECT_TRUE(tray.Present()) << "the failed delete keeps the flag";
    }
    tray.Add(window, icon, "a");
    EXPECT_EQ(Messages(), row.expected);
    EXPECT_TRUE(tray.Present());
  }
}

TEST_F(TrayIconTest, RemoveOnlyWhenPresentAndKeepsTheFlagOnFailure) {
  TrayIcon tray(&RecordingShell);
  tray.Remove();
  EXPECT_TRUE(calls.empty());
  tray.Add(window, icon, "a");
  answers = {FALSE};
  tray.Remove();
  EXPECT_TRUE(tray.Present());
  tray.Remove();
  EXPECT_FALSE(tray.Present());
  EXPECT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD, NIM_DELETE, NIM_DELETE}));
}

TEST_F(TrayIconTest, BalloonFillsTheInfoFieldsOnlyWhileTheIconIsThere) {
  TrayIcon tray(&RecordingShell);
  commands::BalloonRequest balloon;
  balloon.text = std::string(300, 'x');
  balloon.title = std::string(100, 'y');
  balloon.icon = 2;
  balloon.sound = false;
  EXPECT_FALSE(tray.ShowBalloon(balloon));
  EXPECT_TRUE(calls.empty()) << "no icon, no balloon";
  tray.Add(window, icon, "Movie");
  EXPECT_TRUE(tray.ShowBalloon(balloon));
  ASSERT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
  const TrayIconRecord& sent = calls[1].record;
  EXPECT_EQ(sent.uFlags, static_cast<UINT>(NIF_INFO));
  EXPECT_EQ(sent.uTimeout, 10000u);
  EXPECT_EQ(std::string(sent.szInfo), std::string(255, 'x'));
  EXPECT_EQ(std::string(sent.szInfoTitle), std::string(63, 'y'));
  EXPECT_EQ(sent.dwInfoFlags, 0x12u);
  EXPECT_STREQ(sent.szTip, "Movie");
  EXPECT_EQ(sent.uID, 100u);
  // The next add puts the ordinary flags back.
  tray.Add(window, icon, "Movie");
  EXPECT_EQ(calls.back().record.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
}

TEST(TrayIconShell, WinesTrayTakesTheRecord) {
  const HWND window = ::CreateWindowExA(0, "STATIC", "tray owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  {
    TrayIcon tray;
    ASSERT_TRUE(tray.Add(window, ::LoadIconA(nullptr, IDI_APPLICATION), "Shell test"));
    commands::BalloonRequest balloon;
    balloon.text = "Done";
    balloon.title = "Backup";
    EXPECT_TRUE(tray.ShowBalloon(balloon));
    tray.Remove();
    EXPECT_FALSE(tray.Present());
  }
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace vorlane::desktop
