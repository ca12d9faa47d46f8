// Creating and checking the stand-in player, loading a movie from memory,
// the set-up around the load, the start-up colours and the frame timer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/io/stream.h"
#include "core/settings/offsets.h"
#include "framework/form.h"
#include "core/prefs/preferences.h"
#include "player/movie_loading.h"
#include "window/main_window.h"
#include "win_shared/handles.h"
#include "support/swf_writer.h"

namespace vorlane::player {
namespace {

namespace s = settings;

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    char old[1024];
    const DWORD length = ::GetEnvironmentVariableA(name, old, sizeof old);
    if (length > 0 && length < sizeof old) old_ = std::string(old, length);
    hadOld_ = length > 0;
    ::SetEnvironmentVariableA(name, value.c_str());
  }
  ~ScopedEnvironment() { ::SetEnvironmentVariableA(name_, hadOld_ ? old_.c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

ChunkedMemoryStream MovieStream(const std::vector<std::uint8_t>& movie) {
  std::vector<std::uint8_t> block(8, 0);  // the reserved bytes, as the settings pass leaves them
  block.insert(block.end(), movie.begin(), movie.end());
  return ChunkedMemoryStream(block);
}

std::vector<std::uint8_t> SmallMovie(int version = 6) {
  testing::Movie movie(400, 300, 12, version);
  movie.SetBackgroundColor({0x33, 0x66, 0x99, 0xFF});
  movie.PlaceAt(movie.DefineRect(0, 0, 50, 50, {0xFF, 0, 0, 0xFF}), 1, 100, 100);
  movie.ShowFrame();
  return movie.Build();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MovieLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.OnCreateParams = [](framework::CreateParams& params) {
      params.className = "VorlaneMovieLoadingTest";
      params.style = WS_POPUP;
      params.x = params.y = 0;
      params.width = 400;
      params.height = 300;
    };
    form_.CreateHandle();
  }
  void TearDown() override {
    control_.Free();
    form_.Destroy();
  }
  bool Create(std::uint8_t movieVersion) {
    return CreateAndCheckPlayer(control_, form_.Handle(), RECT{0, 0, 400, 300}, movieVersion);
  }

  framework::OleInitializer ole_;
  framework::Form form_;
  FlashPlayerControl control_;
};

TEST_F(MovieLoadingTest, PlayerOlderThanTheMovieCountsAsMissing) {
  {
    ScopedEnvironment version("FLASH_STANDIN_VERSION", "6.0");
    EXPECT_FALSE(Create(7));
    EXPECT_TRUE(control_.Exists());  // created, judged missing; start-up frees it
    EXPECT_EQ(control_.FlashVersion(), 0x60000);
    EXPECT_TRUE(Create(6));
  }
  // Unset, the stand-in reports what it plays: movies up to version 8.
  EXPECT_TRUE(Create(8));
  EXPECT_FALSE(Create(9));
}

TEST_F(MovieLoadingTest, MovieGoesToThePlayerThroughTheReceivingBlock) {
  ASSERT_TRUE(Create(6));
  char tempFolder[MAX_PATH];
  ::GetTempPathA(MAX_PATH, tempFolder);
  const std::string trace = std::string(tempFolder) + "moviewin_loading_trace.txt";
  ::DeleteFileA(trace.c_str());
  ScopedEnvironment tracing("FLASH_STANDIN_TRACE", trace);

  const std::vector<std::uint8_t> movie = SmallMovie();
  ChunkedMemoryStream stream = MovieStream(movie);
  EXPECT_EQ(LoadMovieFromMemory(control_, stream), S_OK);
  // The stream's memory is freed after the load.
  EXPECT_EQ(stream.HeldBytes(), 0u);
  EXPECT_EQ(stream.Size(), 0u);
  EXPECT_NE(ReadAll(trace).find("Load\t" + std::to_string(movie.size()) + "\tmovie"), std::string::npos)
      << ReadAll(trace);

  // No movie item: only the prefix with length 0 reaches the player.
  ChunkedMemoryStream empty;
  (void)LoadMovieFromMemory(control_, empty);
  EXPECT_NE(ReadAll(trace).find("Load\t0\t"), std::string::npos) << ReadAll(trace);
  ::DeleteFileA(trace.c_str());
}

TEST(MemoryBlockStream, ReadsTheBlockAndRefusesEverythingElse) {
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
  ChunkedMemoryStream block(bytes);
  auto stream = MemoryBlockStream::Create(block);
  ASSERT_TRUE(stream);
  std::uint8_t buffer[8] = {};
  ULONG got = 0;
  EXPECT_EQ(stream->Read(buffer, 2, &got), S_OK);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(stream->Read(buffer, 8, &got), S_FALSE);  // short at the end
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(buffer[0], 3);
  LARGE_INTEGER move{};
  move.QuadPart = -1;
  ULARGE_INTEGER position{};
  EXPECT_EQ(stream->Seek(move, STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 4u);
  move.QuadPart = -10;
  EXPECT_NE(stream->Seek(move, STREAM_SEEK_SET, &position), S_OK);
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 5u);
  ULONG written = 1;
  EXPECT_TRUE(FAILED(stream->Write(buffer, 1, &written)));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(block.CopyAll(), bytes);
  IStream* asStream = nullptr;
  EXPECT_EQ(stream->QueryInterface(IID_IStream, reinterpret_cast<void**>(&asStream)), S_OK);
  asStream->Release();
  stream->Close();
  EXPECT_TRUE(FAILED(stream->Read(buffer, 1, &got)));
  EXPECT_EQ(got, 0u);
}

// The reader's copy grows while the block shrinks: each chunk is given back
// once read past, so the movie is held about once while the control copies it.
TEST(MemoryBlockStream, GivesBackEachChunkReadPast) {
  constexpr std::size_t kChunk = ChunkedMemoryStream::kChunkSize;
  std::vector<std::uint8_t> bytes(3 * kChunk + 100);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  ChunkedMemoryStream block(bytes);
  auto stream = MemoryBlockStream::Create(block);
  ASSERT_TRUE(stream);
  std::vector<std::uint8_t> copy;
  std::vector<std::uint64_t> held;
  std::vector<std::uint8_t> buffer(kChunk / 2 + 3);  // reads that straddle chunk ends
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &got)) && got > 0) {
    copy.insert(copy.end(), buffer.begin(), buffer.begin() + got);
    held.push_back(block.HeldBytes());
    EXPECT_LE(block.HeldBytes() + (copy.size() / kChunk) * kChunk, bytes.size() + kChunk) << copy.size();
  }
  EXPECT_EQ(copy, bytes);
  ASSERT_GE(held.size(), 3u);
  EXPECT_EQ(held.front(), 4 * kChunk);  // half a chunk read: nothing given back yet
  EXPECT_EQ(held.back(), kChunk);       // the last, partly read chunk stays until the block is cleared
  // Seeking back into given-back bytes: reads fail rather than invent bytes.
  LARGE_INTEGER start{};
  ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(stream->Read(buffer.data(), 1, &got), STG_E_READFAULT);
  EXPECT_EQ(got, 0u);
}

TEST_F(MovieLoadingTest, SetUpAroundTheLoad) {
  ASSERT_TRUE(Create(6));
  PrepareBeforeLoad(control_, false, 0x336699);
  EXPECT_EQ(control_.WMode(), L"Transparent");
  EXPECT_EQ(control_.BackgroundColor(), 0x336699);
  ChunkedMemoryStream stream = MovieStream(SmallMovie());
  (void)LoadMovieFromMemory(control_, stream);
  FinishAfterLoad(control_, true, 0x112233);
  EXPECT_TRUE(control_.Windowless());
  EXPECT_EQ(control_.OwnWindowHandle(), nullptr);
  EXPECT_TRUE(control_.Menu());
  EXPECT_EQ(control_.WMode(), L"Opaque");
  EXPECT_EQ(control_.BackgroundColor(), 0x336699);  // rectangular: left alone
}

TEST_F(MovieLoadingTest, ShapedModeTakesTheSampledColour) {
  ASSERT_TRUE(Create(6));
  ChunkedMemoryStream stream = MovieStream(SmallMovie());
  (void)LoadMovieFromMemory(control_, stream);
  FinishAfterLoad(control_, false, 0x00ABCDEF);
  EXPECT_EQ(control_.WMode(), L"Transparent");
  EXPECT_EQ(control_.BackgroundColor(), 0xABCDEF);
}

TEST_F(MovieLoadingTest, StartQualityFromTheSettingsElement) {
  ASSERT_TRUE(Create(6));
  struct Case {
    std::int32_t element0, element1;
    bool layered;
    int quality;
    std::wstring quality2;
  } cases[] = {
      {1, 3, false, 0, L""}, {1, 3, true, 1, L""}, {3, 0, false, 1, L""}, {0, 2, true, -1, L"Medium"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Create(6));
    const int before = control_.Quality();
    s::SettingsRecord record;
    record.SetInt32(s::kStartQuality, c.element0);
    record.SetInt32(s::kStartQuality + 4, c.element1);
    ApplyStartQuality(control_, record, c.layered);
    if (c.quality >= 0)
      EXPECT_EQ(control_.Quality(), c.quality) << c.element0 << "/" << c.element1;
    else
      EXPECT_EQ(control_.Quality(), before);
    if (!c.quality2.empty()) EXPECT_EQ(control_.Quality2(), c.quality2);
  }
}

TEST_F(MovieLoadingTest, LoopAndPlayFromTheSettings) {
  ASSERT_TRUE(Create(6));
  ChunkedMemoryStream stream = MovieStream(SmallMovie());
  (void)LoadMovieFromMemory(control_, stream);
  control_.SetLoop(false);
  control_.Stop();
  s::SettingsRecord record;
  StartPlayback(control_, record);
  EXPECT_FALSE(control_.Loop());
  EXPECT_FALSE(control_.Playing());
  record.SetByte(s::kLoop, 1);
  record.SetByte(s::kStartPlaying, 1);
  StartPlayback(control_, record);
  EXPECT_TRUE(control_.Loop());
  EXPECT_TRUE(control_.Playing());
}

TEST_F(MovieLoadingTest, StartupColoursKeyAndFormColour) {
  framework::WindowDC dc(form_.Handle());
  struct Case {
    std::uint32_t header;
    bool layered;
    std::uint32_t setting;
    std::uint32_t key, form;
  } cases[] = {
      {0x336699, false, 0x1FFFFFFF, 0x336699, 0x996633},
      {0x336699, true, 0x1FFFFFFF, 0x000000, 0x000000},
      {0x336699, false, 0x00112233, 0x332211, 0x112233},  // the override is a COLORREF
  };
  for (const auto& c : cases) {
    StartupColours colours;
    EXPECT_EQ(colours.Decide(dc.Get(), c.header, c.layered, c.setting), c.key);
    EXPECT_EQ(colours.keyColour(), c.key);
    EXPECT_EQ(colours.formColour(), c.form);
    colours.Release();
  }
}

TEST_F(MovieLoadingTest, SamplingAfterTheLoadReadsWhatThePlayerDrew) {
  ASSERT_TRUE(Create(6));
  framework::WindowDC dc(form_.Handle());
  StartupColours colours;
  PrepareBeforeLoad(control_, false, colours.Decide(dc.Get(), 0x336699, false, 0x1FFFFFFF));
  ChunkedMemoryStream stream = MovieStream(SmallMovie());
  (void)LoadMovieFromMemory(control_, stream);
  colours.Sample(control_, 400, 300);
  // The movie does not draw at (2, 2): the key colour stays what the bitmap held.
  EXPECT_EQ(colours.keyColour(), 0x336699u);
  EXPECT_EQ(colours.formColour(), 0x996633u);
}

TEST_F(MovieLoadingTest, FrameTimerAdjustmentFindsTheAtlWindowOnce) {
  ASSERT_TRUE(Create(6));
  ChunkedMemoryStream stream = MovieStream(SmallMovie());
  (void)LoadMovieFromMemory(control_, stream);
  control_.DestroyOwnWindow();
  atlWindowFound() = false;
  AdjustFrameTimer(form_.Handle(), 12.0f, true);
  EXPECT_TRUE(atlWindowFound());
  MSG msg;
  EXPECT_TRUE(::PeekMessageA(&msg, form_.Handle(), WM_USER + 2, WM_USER + 2, PM_REMOVE));
  AdjustFrameTimer(form_.Handle(), 12.0f, true);
  EXPECT_TRUE(::PeekMessageA(&msg, form_.Handle(), WM_USER + 2, WM_USER + 2, PM_REMOVE));
}

// The control window procedure, while the control still has a window of its own.
TEST_F(MovieLoadingTest, ControlWindowProcedureAppliesTheSwitches) {
  ASSERT_TRUE(Create(6));
  char tempFolder[MAX_PATH];
  ::GetTempPathA(MAX_PATH, tempFolder);
  const std::string trace = std::string(tempFolder) + "moviewin_control_trace.txt";
  ::DeleteFileA(trace.c_str());
  ScopedEnvironment tracing("FLASH_STANDIN_TRACE", trace);
  const prefs::Preferences saved = prefs::Current();

  s::SettingsRecord record;
  record.SetByte(s::kRectangularMode, 1);
  record.SetByte(s::kClickToMove, 1);
  record.SetByte(s::kDragAnywhere, 1);
  window::MainWindowHooks hooks;
  window::MainWindow main(form_, record, hooks);
  main.InstallProcedures(&control_.OwnWindow());
  const HWND own = control_.OwnWindowHandle();
  ASSERT_NE(own, nullptr);

  prefs::Current().KeyboardInteraction = 0;
  EXPECT_EQ(::SendMessageA(own, WM_KEYDOWN, VK_F10, 0), 1);
  prefs::Current().KeyboardInteraction = 1;
  ::SendMessageA(own, WM_KEYDOWN, 'A', 0);
  // Rectangular: right presses get the system's default, not the player's menu.
  ::SendMessageA(own, WM_RBUTTONDOWN, 0, 0);
  ::SendMessageA(own, WM_RBUTTONUP, 0, 0);
  const std::string seen = ReadAll(trace);
  EXPECT_EQ(seen.find("WindowMessage\t0x0100\t0x79"), std::string::npos) << seen;
  EXPECT_NE(seen.find("WindowMessage\t0x0100\t0x41"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("WindowMessage\t0x0204"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("WindowMessage\t0x0205"), std::string::npos) << seen;

  // A left press on the control's window starts the drag.
  ::SendMessageA(own, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(main.Drag().Armed());
  ::SendMessageA(own, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(::GetCapture(), nullptr);
  main.StopDrag();
  prefs::Current() = saved;
  ::DeleteFileA(trace.c_str());
}

}  // namespace
}  // namespace vorlane::player
