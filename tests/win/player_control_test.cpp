// The player control interface against the stand-in control (registered in
// the test prefix): creation, properties, the persisted-stream load, events
// through the connection point, the ATL clock window, drawing and the
// version the stand-in reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/text.h"
#include "player/flash_player_control.h"
#include "win_shared/flash_control_ids.h"
#include "win_shared/handles.h"
#include "support/swf_writer.h"
#include "control_test_support.h"
#include "win32_test_helpers.h"

namespace vorlane::player {
namespace {

using framework::ComPtr;

// The control's container window.
struct ParentWindow : testing::HiddenWindow {
  ParentWindow() : HiddenWindow(400, 300) {}
};

std::vector<std::uint8_t> TestMovie() {
  testing::Movie movie(400, 300, 12, 6);
  movie.SetBackgroundColor(testing::Rgba{0x33, 0x66, 0x99});
  movie.Do(testing::Actions().FsCommand("hello", "world"));
  movie.ShowFrame();
  movie.Do(testing::Actions().FsCommand("second", "frame"));
  movie.ShowFrame();
  return movie.Build();
}

using testing::PersistedStream;
using testing::PumpUntil;

struct FoundWindow {
  HWND window = nullptr;
};

BOOL CALLBACK FindAtlWindow(HWND window, LPARAM data) {
  if (framework::WindowClassName(window).rfind("ATL:", 0) != 0) return TRUE;
  reinterpret_cast<FoundWindow*>(data)->window = window;
  return FALSE;
}

class PlayerControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(ole_.Result()));
    ASSERT_TRUE(player_.Create(parent_.Get(), RECT{0, 0, 400, 300})) << "stand-in Flash.ocx not registered?";
  }
  framework::OleInitializer ole_;
  ParentWindow parent_;
  FlashPlayerControl player_;
};

TEST_F(PlayerControlTest, CreatedInPlaceAsAChildOfTheParent) {
  EXPECT_TRUE(player_.Exists());
  ASSERT_NE(player_.OwnWindowHandle(), nullptr);
  EXPECT_EQ(::GetParent(player_.OwnWindowHandle()), parent_.Get());
  EXPECT_EQ(player_.ContainerWindow(), player_.OwnWindowHandle());
  EXPECT_TRUE(player_.QueryWindowlessObject());
  EXPECT_NE(::GetModuleHandleA(kFlashModuleName), nullptr);

  player_.DestroyOwnWindow();
  EXPECT_TRUE(player_.Windowless());
  EXPECT_EQ(player_.OwnWindowHandle(), nullptr);
  EXPECT_EQ(player_.ContainerWindow(), parent_.Get());
}

TEST_F(PlayerControlTest, PropertiesReadBackExactlyAsWritten) {
  for (const wchar_t* mode : {L"Transparent", L"Opaque"}) {
    EXPECT_TRUE(player_.SetWMode(mode));
    EXPECT_EQ(player_.WMode(), mode);
  }
  for (long colour : {0x00FF00L, 0x123456L, 0L}) {
    EXPECT_TRUE(player_.SetBackgroundColor(colour));
    EXPECT_EQ(player_.BackgroundColor(), colour);
  }
  for (int quality : {0, 1}) {
    EXPECT_TRUE(player_.SetQuality(quality));
    EXPECT_EQ(player_.Quality(), quality);
  }
  for (const wchar_t* quality : {L"Low", L"Medium", L"High"}) {
    EXPECT_TRUE(player_.SetQuality2(quality));
    EXPECT_EQ(player_.Quality2(), quality);
  }
  for (bool value : {false, true}) {
    EXPECT_TRUE(player_.SetLoop(value));
    EXPECT_EQ(player_.Loop(), value);
    EXPECT_TRUE(player_.SetPlaying(value));
    EXPECT_EQ(player_.Playing(), value);
    EXPECT_TRUE(player_.SetMenu(value));
    EXPECT_EQ(player_.Menu(), value);
  }
  EXPECT_TRUE(player_.SetScale(L"noScale"));
  EXPECT_EQ(player_.Scale(), L"noScale");
  EXPECT_NE(player_.ScaleMode(), 0);
  EXPECT_TRUE(player_.SetScale(L"showAll"));
  EXPECT_EQ(player_.ScaleMode(), 0);
  EXPECT_TRUE(player_.Stop());
  EXPECT_FALSE(player_.Playing());
  EXPECT_TRUE(player_.Play());
  EXPECT_TRUE(player_.Playing());
  for (bool ok : {player_.Back(), player_.Forward(), player_.Rewind(), player_.Zoom(50), player_.Zoom(0),
                  player_.SetZoomRect(0, 0, 8000, 6000)})
    EXPECT_TRUE(ok);
}

TEST_F(PlayerControlTest, LoadAcceptsExactlyThePersistedPrefixFollowedByTheMovie) {
  std::vector<std::uint8_t> movie = TestMovie();
  EXPECT_EQ(player_.LoadMovie(PersistedStream(movie, static_cast<std::uint32_t>(movie.size()), 0x55665567).Get()),
            E_FAIL);
  EXPECT_EQ(player_.LoadMovie(PersistedStream(movie, static_cast<std::uint32_t>(movie.size() + 1),
                                              kPersistedMovieMagic)
                                  .Get()),
            E_FAIL);
  EXPECT_EQ(player_.LoadMovie(PersistedStream({}, 0x7FFFFFF0u, kPersistedMovieMagic).Get()), E_OUTOFMEMORY);
  EXPECT_EQ(player_.LoadMovie(PersistedStream(movie).Get()), S_OK);
  // Empty and non-movie bodies are accepted; they show nothing.
  EXPECT_EQ(player_.LoadMovie(PersistedStream({}).Get()), S_OK);
  EXPECT_EQ(player_.LoadMovie(PersistedStream({'<', 'h', 't', 'm', 'l', '>'}).Get()), S_OK);
}

TEST_F(PlayerControlTest, VariablesAndTheMissingVariable) {
  ASSERT_EQ(player_.LoadMovie(PersistedStream(TestMovie()).Get()), S_OK);
  EXPECT_FALSE(player_.GetVariable(L"Param1").has_value());
  EXPECT_TRUE(player_.SetVariable(L"Param1", L"/m:2"));
  EXPECT_TRUE(player_.SetVariable(L"ParamCount", L"1"));
  EXPECT_EQ(player_.GetVariable(L"Param1").value_or(L"?"), L"/m:2");
  EXPECT_EQ(player_.GetVariable(L"ParamCount").value_or(L"?"), L"1");
  EXPECT_TRUE(player_.SetVariable(L"empty", L""));
  EXPECT_EQ(player_.GetVariable(L"empty").value_or(L"?"), L"");
}

TEST_F(PlayerControlTest, EventsArriveThroughTheConnectionPointInFrameOrder) {
  std::vector<std::wstring> events;
  player_.OnFSCommand = [&](const std::wstring& command, const std::wstring& arguments) {
    events.push_back(command + L"|" + arguments);
  };
  player_.OnReadyStateChange = [&](long state) { events.push_back(L"ready " + std::to_wstring(state)); };
  player_.OnProgress = [&](long percent) { events.push_back(L"progress " + std::to_wstring(percent)); };
  ASSERT_EQ(player_.LoadMovie(PersistedStream(TestMovie()).Get()), S_OK);
  player_.SetLoop(false);
  ASSERT_TRUE(PumpUntil([&] { return events.size() >= 4; }, 300));
  const std::vector<std::wstring> expected = {L"progress 100", L"ready 4", L"hello|world", L"second|frame"};
  EXPECT_EQ(events, expected);
}

TEST_F(PlayerControlTest, KeepsAnAtlClockWindowAfterActivation) {
  FoundWindow found;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindAtlWindow, reinterpret_cast<LPARAM>(&found));
  ASSERT_NE(found.window, nullptr);
  EXPECT_EQ(::GetParent(found.window), nullptr);
  EXPECT_FALSE(::IsWindowVisible(found.window));
  // Timer 1 is its frame clock: the host may set its interval.
  EXPECT_NE(::SetTimer(found.window, 1, 83, nullptr), 0u);
  player_.Free();
  EXPECT_FALSE(::IsWindow(found.window));
}

TEST_F(PlayerControlTest, DrawPaintsTheMovieBackgroundColour) {
  ASSERT_EQ(player_.LoadMovie(PersistedStream(TestMovie()).Get()), S_OK);
  testing::Dib32 canvas(40, 30);
  ASSERT_TRUE(canvas);
  EXPECT_EQ(player_.Draw(canvas.Dc(), RECT{0, 0, 40, 30}), S_OK);
  EXPECT_EQ(::GetPixel(canvas.Dc(), 5, 5), RGB(0x33, 0x66, 0x99));
  player_.SetBackgroundColor(0x102030);  // 0x00RRGGBB
  EXPECT_EQ(player_.Draw(canvas.Dc(), RECT{0, 0, 40, 30}), S_OK);
  EXPECT_EQ(::GetPixel(canvas.Dc(), 39, 29), RGB(0x10, 0x20, 0x30));
}

TEST_F(PlayerControlTest, UnhandledWindowMessagesAnswerSFalse) {
  LRESULT result = 1;
  EXPECT_EQ(player_.OnWindowMessage(WM_USER + 77, 0, 0, &result), S_FALSE);
}

TEST(PlayerControlVersion, ReportsNineUnlessTheEnvironmentSaysOtherwise) {
  framework::OleInitializer ole;
  ParentWindow parent;
  struct Case {
    const char* setting;  // null: unset
    long version;
  };
  const Case cases[] = {{nullptr, 0x00080000}, {"6.0", 0x00060000},      {"0x00050000", 0x00050000},
                        {"7", 0x00070000},     {"0x0005FFFF", 0x0005FFFF}, {"garbage", 0x00080000},
                        {"6.x", 0x00080000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    ::SetEnvironmentVariableA("FLASH_STANDIN_VERSION", c.setting);
    FlashPlayerControl player;
    ASSERT_TRUE(player.Create(parent.Get(), RECT{0, 0, 10, 10}));
    EXPECT_EQ(player.FlashVersion(), c.version);
  }
  ::SetEnvironmentVariableA("FLASH_STANDIN_VERSION", nullptr);
}

TEST(PlayerControlMissing, AClassThatIsNotRegisteredCountsAsMissingAndKeepsNothing) {
  framework::OleInitializer ole;
  ParentWindow parent;
  constexpr CLSID kUnregistered = {0x0BADF00D, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78}};
  FlashPlayerControl player;
  EXPECT_FALSE(player.Create(parent.Get(), RECT{0, 0, 10, 10}, kUnregistered));
  EXPECT_FALSE(player.Exists());
  EXPECT_EQ(player.OwnWindowHandle(), nullptr);
  EXPECT_EQ(player.FlashVersion(), 0);
  EXPECT_FALSE(player.SetVariable(L"a", L"b"));
}

}  // namespace
}  // namespace vorlane::player
