// The stand-in control playing real movies, hosted the way the engine hosts
// it: drawing with alpha into a 32-bit DIB section, frames on the clock
// window's timer 1, variables loaded through the module's file calls, the
// trace file, buttons, the context menu and the render tool.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/text.h"
#include "player/flash_player_control.h"
#include "win_shared/flash_control_ids.h"
#include "win_shared/handles.h"
#include "support/swf_writer.h"
#include "control_test_support.h"
#include "win32_test_helpers.h"
#include "mp3_tone_fixture.h"

namespace vorlane::player {
namespace {

namespace vt = vorlane::testing;
using framework::ComPtr;
using V = vt::Value;

// The control's container window.
struct Parent : vt::HiddenWindow {
  Parent() : HiddenWindow(200, 100) {}
};

using vt::PersistedStream;

// Stops at the first window of the thread whose class name starts with "ATL:" and hands it back
// through the parameter. If none matches, the caller's handle stays null, which SetUp asserts
// against.
BOOL CALLBACK FindClock(HWND window, LPARAM data) {
  if (framework::WindowClassName(window).rfind("ATL:", 0) != 0) return TRUE;
  *reinterpret_cast<HWND*>(data) = window;
  return FALSE;
}

// A 32-bit top-down DIB section in a memory DC, filled with a marker value.
using Image = vt::Dib32;

// Binary mode keeps the carriage returns, which some tests use to mark the end of a trace field. A
// missing file reads as an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class StandinSwfTest : public ::testing::Test {
 protected:
  // Each process gets a folder of its own, made the current directory so that relative names in
  // the movies, such as "vars.txt", resolve inside it. The folder and the trace variable are set
  // before the control is created. The clock window can only be looked for afterwards, since the
  // control brings it along.
  void SetUp() override {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "standin_swf_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    ::GetCurrentDirectoryA(MAX_PATH, previousFolder_);
    ::SetCurrentDirectoryA(folder_.c_str());
    tracePath_ = folder_ + "\\trace.txt";
    ::SetEnvironmentVariableA("FLASH_STANDIN_TRACE", tracePath_.c_str());
    ASSERT_TRUE(SUCCEEDED(ole_.Result()));
    ASSERT_TRUE(player_.Create(parent_.Get(), RECT{0, 0, 200, 100})) << "stand-in Flash.ocx not registered?";
    // The tests drive the control without a window of its own: input goes in through
    // OnWindowMessage and pictures come out through Draw.
    player_.DestroyOwnWindow();
    // Each command is kept as one string, "command|arguments", so a test can compare the order and
    // the contents in a single check. Empty arguments leave a trailing bar.
    player_.OnFSCommand = [this](const std::wstring& command, const std::wstring& arguments) {
      commands_.push_back(command + L"|" + arguments);
    };
    ::EnumThreadWindows(::GetCurrentThreadId(), FindClock, reinterpret_cast<LPARAM>(&clock_));
    ASSERT_NE(clock_, nullptr);
  }
  // The control is freed before its files are deleted. The current directory is changed back first
  // as well, because Windows does not remove a folder that is a process's current directory, nor
  // one that still has files in it.
  void TearDown() override {
    player_.Free();
    ::SetEnvironmentVariableA("FLASH_STANDIN_TRACE", nullptr);
    ::SetCurrentDirectoryA(previousFolder_);
    ::DeleteFileA(tracePath_.c_str());
    ::DeleteFileA((folder_ + "\\vars.txt").c_str());
    ::DeleteFileA((folder_ + "\\child.swf").c_str());
    ::RemoveDirectoryA(folder_.c_str());
  }
  void Load(const vt::Movie& movie) { ASSERT_EQ(player_.LoadMovie(PersistedStream(movie.Build(true)).Get()), S_OK); }
  // Sends the timer message directly, so frames advance as fast as the test asks. SendMessage
  // returns after the clock window has handled it, and the frame's effects can be checked at once.
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) ::SendMessageA(clock_, WM_TIMER, 1, 0);
  }

  // Members are destroyed in reverse order: the control goes before its parent window, and OLE is
  // closed last.
  framework::OleInitializer ole_;
  Parent parent_;
  FlashPlayerControl player_;
  HWND clock_ = nullptr;
  std::vector<std::wstring> commands_;
  std::string folder_, tracePath_;
  char previousFolder_[MAX_PATH] = {};
};

// One frame with two rectangles of 40 by 30: opaque red over x 10 to 50 and blue with alpha 128
// over x 100 to 140, both over y 10 to 40. The pixels probed in several tests are picked from
// these ranges.
vt::Movie Shapes() {
  vt::Movie m(200, 100);
  m.SetBackgroundColor({0x10, 0x20, 0x30});
  auto red = m.DefineRect(10, 10, 40, 30, {255, 0, 0});
  auto blue = m.DefineRect(100, 10, 40, 30, {0, 0, 255, 128});
  m.PlaceAt(red, 1, 0, 0).PlaceAt(blue, 2, 0, 0).ShowFrame();
  return m;
}

TEST_F(StandinSwfTest, DrawsShapesWithAlphaIntoADibSection) {
  Load(Shapes());
  Tick();
  ASSERT_TRUE(player_.SetWMode(kWModeTransparent));
  // The marker shows which pixels were touched and what was blended. Half blue over it leaves
  // 127/255 of each marker byte: 01, 02, 03 and 04 become 0, 1, 1 and 2, and adding alpha 0x80 and
  // blue 0x80 gives 0x80010182.
  Image transparent(200, 100, 0x01020304u);
  ASSERT_EQ(player_.Draw(transparent.Dc(), RECT{0, 0, 200, 100}), S_OK);
  EXPECT_EQ(transparent.At(20, 20), 0xFFFF0000u);
  // Half blue over the marker: premultiplied source-over.
  EXPECT_EQ(transparent.At(120, 20), 0x80010182u);
  EXPECT_EQ(transparent.At(5, 5), 0x01020304u);  // untouched
  EXPECT_EQ(transparent.At(60, 80), 0x01020304u);

  // In opaque mode the stage colour is painted first with full alpha, so the corner that kept the
  // marker above now shows 0x102030.
  ASSERT_TRUE(player_.SetWMode(kWModeOpaque));
  Image opaque(200, 100, 0x01020304u);
  ASSERT_EQ(player_.Draw(opaque.Dc(), RECT{0, 0, 200, 100}), S_OK);
  EXPECT_EQ(opaque.At(5, 5), 0xFF102030u);
  EXPECT_EQ(opaque.At(20, 20), 0xFFFF0000u);
}

// The small movie the installation page shows once the player works, as the
// engine carries it (the "SUCCESSSWF" resource): an uncompressed version-6
// movie whose header gives its own length, a green bar on a white stage.
TEST_F(StandinSwfTest, TheEnginesInstallationPageMovieShowsAGreenBarOnWhite) {
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string engine = self;
  // The engine is expected beside the test program. The + 1 keeps the backslash in the folder
  // part.
  engine = engine.substr(0, engine.find_last_of('\\') + 1) + "engine.exe";
  // Loaded as data, the program is mapped for its resources and none of its code runs.
  const HMODULE image = ::LoadLibraryExA(engine.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr) << engine;
  const HRSRC resource = ::FindResourceA(image, "SUCCESSSWF", MAKEINTRESOURCEA(10));
  ASSERT_NE(resource, nullptr);
  const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(image, resource)));
  // The resource pointer leads into the mapped image, so the bytes are copied before the library
  // is freed.
  const std::vector<std::uint8_t> movie(bytes, bytes + ::SizeofResource(image, resource));
  ::FreeLibrary(image);
  // The header fields below are read by index, so at least the eight bytes of signature, version
  // and length have to be there.
  ASSERT_GE(movie.size(), 8u);
  EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), "FWS");
  EXPECT_EQ(movie[3], 6);
  // The length is stored low byte first: 2C 01 00 00 would mean 300. It has to equal the size of
  // the resource.
  EXPECT_EQ(movie[4] | movie[5] << 8 | movie[6] << 16 | movie[7] << 24, static_cast<int>(movie.size()));

  ASSERT_EQ(player_.LoadMovie(PersistedStream(movie).Get()), S_OK);
  Tick();
  ASSERT_TRUE(player_.SetWMode(kWModeOpaque));
  // The 550 x 400 stage drawn at its own size.
  Image frame(550, 400, 0x01020304u);
  ASSERT_EQ(player_.Draw(frame.Dc(), RECT{0, 0, 550, 400}), S_OK);
  EXPECT_EQ(frame.At(20, 20), 0xFFFFFFFFu) << "white stage";
  EXPECT_EQ(frame.At(530, 380), 0xFFFFFFFFu);
  EXPECT_EQ(frame.At(275, 200), 0xFF20A040u) << "the green bar";
  // Forty rows above the centre the stage is white again, so the green at the centre is a bar and
  // not the background.
  EXPECT_EQ(frame.At(275, 160), 0xFFFFFFFFu) << "above the bar";
}

TEST_F(StandinSwfTest, TagsNoVersionPlaysArePassedOverAndTheRestPlays) {
  vt::Movie m(200, 100);
  m.SetBackgroundColor({0x10, 0x20, 0x30});
  auto red = m.DefineRect(10, 10, 40, 30, {255, 0, 0});
  // At 300,000 bytes this tag dwarfs the rest of the movie, which is what makes the limit of 1000
  // kept bytes further down telling.
  m.RawTag(777, vt::Bytes(300000, 0x55));     // no version defines it
  m.RawTag(82, vt::Bytes(100, 0x3F));         // ActionScript 3 code
  m.RawTag(95, vt::Bytes(10, 0x3F));
  m.PlaceAt(red, 1, 0, 0).Do(vt::Actions().FsCommand("after", "skipped")).ShowFrame();
  // The uncompressed movie goes first. The trace is searched from its start below, so the first
  // "movie kept" entry found belongs to that load.
  for (const bool compressed : {false, true}) {
    // The commands of the previous round would otherwise still be in the list and break the
    // comparison.
    commands_.clear();
    ASSERT_EQ(player_.LoadMovie(PersistedStream(m.Build(compressed)).Get()), S_OK) << compressed;
    Tick();
    EXPECT_EQ(commands_, (std::vector<std::wstring>{L"after|skipped"})) << compressed;
    ASSERT_TRUE(player_.SetWMode(kWModeOpaque));
    Image image(200, 100, 0x01020304u);
    ASSERT_EQ(player_.Draw(image.Dc(), RECT{0, 0, 200, 100}), S_OK);
    EXPECT_EQ(image.At(20, 20), 0xFFFF0000u) << compressed;
    EXPECT_EQ(image.At(5, 5), 0xFF102030u) << compressed;
  }
  // Uncompressed, the passed-over tags were never copied.
  const std::string trace = ReadText(tracePath_);
  const auto kept = trace.find("\tmovie kept ");
  ASSERT_NE(kept, std::string::npos) << trace;
  // Twelve characters are skipped: the tab and "movie kept " with its closing space. stoul then
  // stops at the first character that is no digit.
  EXPECT_LT(std::stoul(trace.substr(kept + 12)), 1000u) << trace;
  // A stream that ends inside a tag the player would keep is refused, as before.
  vt::Bytes cut = m.Build(false);
  // Four bytes are taken off the end while the stream below still announces the full size, so the
  // player runs out of data before the movie is complete.
  cut.resize(cut.size() - 4);
  EXPECT_EQ(player_.LoadMovie(PersistedStream(cut, static_cast<std::uint32_t>(cut.size() + 4),
                                              player::kPersistedMovieMagic).Get()),
            E_FAIL);
}

TEST_F(StandinSwfTest, FramesComeFromTheClockWindowsTimerAndFsCommandsFollowThem) {
  vt::Movie m(50, 50);
  m.Do(vt::Actions().FsCommand("one", "1")).ShowFrame();
  m.Do(vt::Actions().FsCommand("two", "2").Stop()).ShowFrame();
  m.Do(vt::Actions().FsCommand("three", "3")).ShowFrame();
  Load(m);
  EXPECT_TRUE(commands_.empty());  // the first frame waits for the clock
  // Five ticks for a movie of three frames: the Stop in the second frame has to hold the remaining
  // ticks there, or the third command would appear.
  Tick(5);
  EXPECT_EQ(commands_, (std::vector<std::wstring>{L"one|1", L"two|2"}));
  EXPECT_FALSE(player_.Playing());
  std::string trace = ReadText(tracePath_);
  EXPECT_NE(trace.find("Frame\t1\t"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Frame\t2\t"), std::string::npos);
  EXPECT_EQ(trace.find("Frame\t3\t"), std::string::npos);
}

TEST_F(StandinSwfTest, VariablesLoadedFromAFileReachTheMovieAndTheHost) {
  {
    // The block closes the file, and so flushes it, before the movie asks for it.
    std::ofstream file(folder_ + "\\vars.txt", std::ios::binary);
    // The text is form-encoded, so the plus sign arrives as a space. It is 28 bytes long, the
    // count the trace entry for the read must show.
    file << "greeting=hello+world&count=3";
  }
  vt::Movie m(50, 50);
  // The first frame pushes the file name and the target and requests the variables. The second
  // frame reads one of them, which gives the load the time between two ticks to finish.
  m.Do(vt::Actions().Push({V::Str("vars.txt"), V::Str("_level0")}).GetUrl2(true)).ShowFrame();
  m.Do(vt::Actions().Push({V::Str("FSCommand:got"), V::Str("greeting")}).GetVariable().GetUrl2(false).Stop())
      .ShowFrame();
  Load(m);
  Tick(2);
  EXPECT_EQ(commands_, (std::vector<std::wstring>{L"got|hello world"}));
  EXPECT_EQ(player_.GetVariable(L"count").value_or(L"?"), L"3");
  EXPECT_FALSE(player_.GetVariable(L"nothing").has_value());
  std::string trace = ReadText(tracePath_);
  EXPECT_NE(trace.find("OpenFile\t" + folder_ + "\\vars.txt"), std::string::npos) << trace;
  EXPECT_NE(trace.find("FileRead\t" + folder_ + "\\vars.txt\t28"), std::string::npos) << trace;
  EXPECT_NE(trace.find("GetVariable\tcount\t3"), std::string::npos) << trace;
}

TEST_F(StandinSwfTest, SharedObjectsAreSavedUnderApplicationDataAndFoundByTheNextMovie) {
  const std::string appData = folder_ + "\\appdata";
  ::CreateDirectoryA(appData.c_str(), nullptr);
  char previousAppData[MAX_PATH] = {};
  // A result of 0 is taken to mean that the variable was not set. The restore below then passes
  // null, which removes it again. Until then the control saves into the test's own folder.
  const DWORD hadAppData = ::GetEnvironmentVariableA("APPDATA", previousAppData, MAX_PATH);
  ::SetEnvironmentVariableA("APPDATA", appData.c_str());
  // Builds so = SharedObject.getLocal("save"). "so" is pushed first and waits at the bottom of the
  // stack for SetVariable. Above it lie the argument, the argument count 1 and the object's name,
  // which GetVariable turns into the object before the method name is added.
  auto getLocal = [] {
    return vt::Actions().Push({V::Str("so"), V::Str("save"), V::Int(1), V::Str("SharedObject")}).GetVariable()
        .Push(V::Str("getLocal")).CallMethod().SetVariable();
  };
  // The first movie saves and ends without a flush of its own; the next finds the save.
  vt::Movie saves(50, 50);
  // Stores so.data.score = 42 and stops, with no call to flush.
  saves.Do(getLocal().Get("so").Push(V::Str("data")).GetMember().Push({V::Str("score"), V::Int(42)}).SetMember().Stop())
      .ShowFrame();
  vt::Movie reads(50, 50);
  reads.Do(getLocal().Push(V::Str("FSCommand:score")).Get("so").Push(V::Str("data")).GetMember()
               .Push(V::Str("score")).GetMember().GetUrl2(false).Stop())
      .ShowFrame();
  Load(saves);
  Tick();
  // Loading the second movie ends the first one, and this has to write the save before the second
  // movie's first frame asks for it.
  Load(reads);
  Tick();
  EXPECT_EQ(commands_, (std::vector<std::wstring>{L"score|42"}));
  const std::string trace = ReadText(tracePath_);
  const std::string folder = appData + "\\Vorlane\\Shared Objects\\localhost\\";
  EXPECT_NE(trace.find("SharedObjectWrite\t" + folder), std::string::npos) << trace;
  EXPECT_NE(trace.find("SharedObjectRead\t" + folder), std::string::npos) << trace;
  ::SetEnvironmentVariableA("APPDATA", hadAppData ? previousAppData : nullptr);
  std::error_code ignored;
  // Removes the tree the control made below the folder. TearDown can only remove an empty folder.
  std::filesystem::remove_all(appData, ignored);
}

TEST_F(StandinSwfTest, MoviesLoadedIntoAClipAndALevelAreReadThroughTheModulesFileCalls) {
  // A movie larger than a variable file may be: 1.5 MB of a tag the runtime skips.
  vt::Movie child(50, 50);
  // 1536 shifted by 10 is 1,572,864 bytes of filler in front of the one frame that matters.
  child.RawTag(255, vt::Bytes(1536u << 10, 0x5A));
  // The variable is set on whichever timeline the movie is loaded into, so the parent can look for
  // it under each target's path.
  child.Do(vt::Actions().Push({V::Str("here"), V::Str("loaded")}).SetVariable()).ShowFrame();
  const vt::Bytes bytes = child.Build();
  {
    std::ofstream file(folder_ + "\\child.swf", std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  vt::Movie m(50, 50);
  // An empty clip named "holder" gives the second load a target to replace.
  vt::Sprite empty;
  empty.ShowFrame();
  m.PlaceAt(m.DefineSprite(empty), 1, 0, 0, "holder");
  // The same file is requested in two ways: GetUrl with a fixed level, and GetUrl2 with the clip's
  // name taken from the stack. The next frame reads "here" from both places and sends one command
  // for each.
  m.Do(vt::Actions().GetUrl("child.swf", "_level1").Push({V::Str("child.swf"), V::Str("holder")}).GetUrl2(false, true))
      .ShowFrame();
  m.Do(vt::Actions().Push({V::Str("FSCommand:got"), V::Str("_level1.here")}).GetVariable().GetUrl2(false)
           .Push({V::Str("FSCommand:got"), V::Str("holder.here")}).GetVariable().GetUrl2(false).Stop())
      .ShowFrame();
  Load(m);
  Tick(3);
  EXPECT_EQ(commands_, (std::vector<std::wstring>{L"got|loaded", L"got|loaded"}));
  std::string trace = ReadText(tracePath_);
  // The traced size must be the whole file, filler included, though the runtime skips that tag.
  EXPECT_NE(trace.find("FileRead\t" + folder_ + "\\child.swf\t" + std::to_string(bytes.size())), std::string::npos) << trace;
  EXPECT_EQ(trace.find("FileText\tFWS"), std::string::npos) << "a movie is not traced as text";
}

TEST_F(StandinSwfTest, TCallLabelAndHostVariablesThroughTheInterface) {
  vt::Movie m(50, 50);
  vt::Sprite clip;
  // The clip stops on its first frame, so the actions under the label "act" in its second frame
  // run only if the host calls them.
  clip.Do(vt::Actions().Stop()).ShowFrame();
  // "/:input" names the variable input on the main timeline, where the host's SetVariable puts it,
  // although the action runs inside the clip.
  clip.Label("act").Do(vt::Actions().Push({V::Str("FSCommand:called"), V::Str("/:input")}).GetVariable().GetUrl2(false))
      .ShowFrame();
  auto id = m.DefineSprite(clip);
  m.PlaceAt(id, 1, 0, 0, "box").ShowFrame();
  Load(m);
  Tick();
  ASSERT_TRUE(player_.SetVariable(L"input", L"from host"));
  EXPECT_TRUE(player_.TCallLabel(L"/box", L"act"));
  EXPECT_EQ(commands_, (std::vector<std::wstring>{L"called|from host"}));
  // Calling a label runs that frame's actions without moving the playhead, so the clip is still on
  // frame 1.
  EXPECT_EQ(player_.GetVariable(L"box._currentframe").value_or(L"?"), L"1");
  EXPECT_FALSE(player_.TCallLabel(L"/box", L"nowhere"));
}

TEST_F(StandinSwfTest, ButtonPressesThroughOnWindowMessage) {
  vt::Movie m(200, 100);
  auto face = m.DefineRect(0, 0, 50, 20, {0, 128, 0});
  // One button with two triggers: a mouse press on its face and the key code 13, which is Enter.
  vt::ButtonAction press{.onPress = true, .actions = vt::Actions().FsCommand("pressed", "")};
  vt::ButtonAction key{.keyCode = 13, .actions = vt::Actions().FsCommand("enter", "")};
  auto button = m.DefineButton({{.characterId = face}}, {press, key});
  // The face is 50 by 20 and placed at (20, 20), so it covers x 20 to 70 and y 20 to 40. Of the
  // points used below, (30, 30) hits it and (5, 5) misses.
  m.PlaceAt(button, 1, 20, 20).Do(vt::Actions().Stop()).ShowFrame();
  Load(m);
  Tick();
  Image image(200, 100, 0);
  ASSERT_EQ(player_.Draw(image.Dc(), player_.ObjectRect()), S_OK);
  LRESULT result = 0;
  // S_FALSE means that the control did nothing with the message and leaves it to the host. S_OK
  // means the movie took it, as the click on the button and the Enter key show. F5 has no action
  // here and is passed back.
  EXPECT_EQ(player_.OnWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5), &result), S_FALSE);
  EXPECT_EQ(player_.OnWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30), &result), S_OK);
  EXPECT_EQ(player_.OnWindowMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 30), &result), S_OK);
  EXPECT_EQ(player_.OnWindowMessage(WM_KEYDOWN, VK_RETURN, 0, &result), S_OK);
  EXPECT_EQ(player_.OnWindowMessage(WM_KEYDOWN, VK_F5, 0, &result), S_FALSE);
  EXPECT_EQ(commands_, (std::vector<std::wstring>{L"pressed|", L"enter|"}));
}

TEST_F(StandinSwfTest, TextLinesSoundCursorAndUrlsGoThroughTheSystemCalls) {
  vt::Movie m(200, 100);
  auto text = m.DefineEditText({.x = 100, .y = 50, .width = 90, .height = 30, .variable = "caption",
                                .text = "Hi", .color = {0, 0, 0}, .fontHeight = 16});
  auto outline = m.DefineShape({{vt::Path::Rect(10, 10, 40, 40), std::nullopt, vt::LineStyle{1, {0, 0, 255}}}});
  auto face = m.DefineRect(60, 10, 30, 30, {0, 128, 0});
  // The host name ends in the reserved "invalid", so it cannot lead to a real site. What is
  // checked is the traced request.
  vt::ButtonAction press{.onPress = true, .actions = vt::Actions().GetUrl("http://example.invalid/page", "_blank")};
  auto button = m.DefineButton({{.characterId = face}}, {press});
  // 441 samples of 16 bits are 882 bytes, the size the trace must give for the block, in 44100 Hz
  // mono.
  auto sound = m.DefineSound({.samples = std::vector<std::int16_t>(441, 1000), .rateIndex = 3});
  m.Place(text, 1).Place(outline, 2).Place(button, 3).StartSound(sound).Do(vt::Actions().Stop()).ShowFrame();
  Load(m);
  Tick();
  ASSERT_TRUE(player_.SetWMode(kWModeTransparent));
  Image image(200, 100, 0);
  ASSERT_EQ(player_.Draw(image.Dc(), RECT{0, 0, 200, 100}), S_OK);
  // The outline is drawn by LineTo: its colour is there, its alpha is what GDI leaves (the host gives it one).
  EXPECT_EQ(::GetPixel(image.Dc(), 10, 30), RGB(0, 0, 255));
  // The outline has no fill, so the middle of the square keeps the zero the image started with.
  EXPECT_EQ(::GetPixel(image.Dc(), 30, 30), RGB(0, 0, 0));
  LRESULT result = 0;
  // (70, 20) lies on the button's face, which gives the hand. (150, 20) lies right of the button
  // and above the text field, which gives the arrow. The system's cursors are shared, so comparing
  // handles is enough.
  EXPECT_EQ(player_.OnWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(70, 20), &result), S_OK);
  EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_HAND));
  EXPECT_EQ(player_.OnWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(150, 20), &result), S_OK);
  EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(player_.OnWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 20), &result), S_OK);
  std::string trace = ReadText(tracePath_);
  EXPECT_NE(trace.find("Text	Hi	"), std::string::npos) << trace;
  EXPECT_NE(trace.find("SoundBlock	882	44100/16/1"), std::string::npos) << trace;
  EXPECT_NE(trace.find("OpenURL	http://example.invalid/page	_blank"), std::string::npos) << trace;
  EXPECT_NE(trace.find("HostName	"), std::string::npos) << trace;
}

TEST_F(StandinSwfTest, Mp3GoesThroughTheAudioCompressionManagerAndDamagedFramesPlayNothing) {
  vt::Movie m(20, 20);
  // Seek samples, then one MPEG-1 layer III frame header (128 kbit/s, 44.1 kHz) and bytes that are no audio.
  vt::Bytes data = {0, 0, 0xFF, 0xFB, 0x90, 0x64};
  // A frame at this rate takes 144 * 128000 / 44100 = 417 whole bytes. With the two bytes for the
  // seek samples in front, the data holds exactly one frame.
  data.resize(2 + 417, 0x55);
  auto sound = m.DefineSoundData(2, 3, true, false, 1152, data);
  auto box = m.DefineRect(0, 0, 20, 20, {255, 0, 0});
  m.Place(box, 1).StartSound(sound).Do(vt::Actions().Stop()).ShowFrame();
  Load(m);
  Tick();
  std::string trace = ReadText(tracePath_);
  // Whatever the codec made of it (or nothing, without one), the movie goes on drawing.
  EXPECT_NE(trace.find("SoundMp3\t417\t"), std::string::npos) << trace;
  Image image(20, 20, 0);
  ASSERT_EQ(player_.Draw(image.Dc(), RECT{0, 0, 20, 20}), S_OK);
  // The picture is the point of the test: a sound that cannot be decoded must not keep the frame
  // from being drawn.
  EXPECT_EQ(image.At(10, 10), 0xFFFF0000u);
}

// What the control wrote to the sound device: 44.1 kHz stereo, the left side.
struct Heard {
  std::vector<std::int16_t> left;
  std::size_t loud = 0;      // samples above a tenth of full scale
  double frequency = 0;      // from the rising zero crossings between the first and last loud sample
};

// Measures the tone instead of comparing samples, because codecs differ in delay and rounding. If
// nothing was loud, first stays at the end of the data, both loops below find nothing and the
// frequency stays 0.
Heard Listen(const std::string& path) {
  const std::string bytes = ReadText(path);
  Heard heard;
  // Each step of four bytes is one stereo pair of 16-bit samples, of which the left comes first.
  // An incomplete pair at the end is dropped.
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::int16_t sample;
    std::memcpy(&sample, bytes.data() + i, 2);
    heard.left.push_back(sample);
  }
  std::size_t first = heard.left.size(), last = 0;
  for (std::size_t i = 0; i < heard.left.size(); ++i) {
    // A tenth of 32768 is about 3277. Quieter samples do not mark the start or end of the tone,
    // which keeps padding out of the measurement.
    if (std::abs(heard.left[i]) < 3277) continue;
    ++heard.loud;
    first = std::min(first, i);
    last = i;
  }
  std::size_t crossings = 0, firstCrossing = 0, lastCrossing = 0;
  for (std::size_t i = first + 1; i <= last && i < heard.left.size(); ++i) {
    // Counts a step from below zero to zero or above, which a clean tone makes once in each
    // period.
    if (heard.left[i - 1] >= 0 || heard.left[i] < 0) continue;
    if (crossings++ == 0) firstCrossing = i;
    lastCrossing = i;
  }
  // n crossings enclose n - 1 periods: 111 crossings spread over 11,000 samples give 44100 * 110 /
  // 11000 = 441 Hz. With fewer than two there is no distance to divide by.
  if (crossings > 1) heard.frequency = 44100.0 * static_cast<double>(crossings - 1) / static_cast<double>(lastCrossing - firstCrossing);
  return heard;
}

// The tone's frames grouped for a sound stream: each block holds `perBlock` frames.
std::vector<vt::Bytes> Mp3StreamBlocks(int perBlock) {
  std::vector<vt::Bytes> blocks;
  std::size_t at = 0;
  const std::size_t size = sizeof kMp3Tone;
  // A frame's length depends on its third header byte, so the walk stops when fewer than the four
  // header bytes are left.
  while (at + 4 <= size) {
    // A block starts with its sample count, low byte first, and a seek offset of 0. Three frames
    // of 1152 samples are 3456, or 0x0D80, so the first two bytes are 80 and 0D.
    vt::Bytes block = {static_cast<std::uint8_t>(1152 * perBlock & 0xFF), static_cast<std::uint8_t>(1152 * perBlock >> 8), 0, 0};
    for (int n = 0; n < perBlock && at + 4 <= size; ++n) {
      // 128 kbit/s at 44.1 kHz: 417 bytes, one more when padded.
      const std::size_t length = std::min<std::size_t>(417 + ((kMp3Tone[at + 2] >> 1) & 1), size - at);
      block.insert(block.end(), kMp3Tone + at, kMp3Tone + at + length);
      at += length;
    }
    blocks.push_back(block);
  }
  return blocks;
}

// Asks for the size only. A result other than 0 means the variable exists, whatever it is set to.
bool NoMp3CodecExpected() { return ::GetEnvironmentVariableA("VORLANE_NO_MP3_CODEC", nullptr, 0) != 0; }

// Runs where the system has an MP3 decoder. A defined sound and a stream are both decoded and the
// samples meant for the device are written to a file, which is then measured. The companion test
// below covers a system without the decoder, and the environment variable decides which of the two
// is skipped.
TEST_F(StandinSwfTest, Mp3SoundsAndStreamsAreDecodedByTheSystemsCodecIntoTheTone) {
  if (NoMp3CodecExpected()) GTEST_SKIP() << "this run has no MP3 codec";
  const std::string wavePath = folder_ + "\\wave.pcm";
  ::SetEnvironmentVariableA("FLASH_STANDIN_WAVE", wavePath.c_str());
  struct Case {
    const char* name;
    bool stream;
  } cases[] = {{"a defined sound", false}, {"a sound stream, three frames a block", true}};
  for (const Case& c : cases) {
    ::DeleteFileA(wavePath.c_str());
    vt::Movie m(20, 20);
    auto box = m.DefineRect(0, 0, 20, 20, {255, 0, 0});
    m.Place(box, 1);
    if (c.stream) {
      m.SoundStreamHead(2, 3, true, false, 3 * 1152);
      // One block goes with each frame, so the stream is fed piece by piece as the ticks advance.
      for (const vt::Bytes& block : Mp3StreamBlocks(3)) m.SoundStreamBlock(block).ShowFrame();
      m.Do(vt::Actions().Stop()).ShowFrame();
    } else {
      // A defined sound starts with two bytes of seek samples where a stream block has four bytes,
      // so the tone is copied in behind a different prefix.
      vt::Bytes data = {0, 0};  // no seek samples
      data.insert(data.end(), kMp3Tone, kMp3Tone + sizeof kMp3Tone);
      auto sound = m.DefineSoundData(2, 3, true, false, kMp3ToneSamples, data);
      m.StartSound(sound).Do(vt::Actions().Stop()).ShowFrame();
    }
    Load(m);
    Tick(8);
    // A quarter second is 11,025 samples. A sine is near zero for part of each period and the
    // codec may drop some at the ends, so a third of that number is enough to prove the tone was
    // played.
    const Heard heard = Listen(wavePath);
    // A quarter second of the tone, give or take the codec's delay and the frames' padding.
    EXPECT_GT(heard.loud, 11025u / 3) << c.name << ": " << heard.left.size() << " samples written";
    EXPECT_NEAR(heard.frequency, kMp3ToneHz, kMp3ToneHz * 0.03) << c.name;
    const std::string trace = ReadText(tracePath_);
    EXPECT_NE(trace.find("SoundMp3\t"), std::string::npos) << c.name;
    // An entry ending in a size of 0 samples would mean that the codec took the data and returned
    // nothing. The stream's four-byte prefix is no audio and is left out of the expected byte
    // count.
    EXPECT_EQ(trace.find("SoundMp3\t" + std::to_string(c.stream ? Mp3StreamBlocks(3)[0].size() - 4 : sizeof kMp3Tone) + "\t0\r"),
              std::string::npos)
        << c.name << ": the codec gave samples\n" << trace;
  }
  ::SetEnvironmentVariableA("FLASH_STANDIN_WAVE", nullptr);
  ::DeleteFileA(wavePath.c_str());
}

TEST_F(StandinSwfTest, WithoutAnMp3CodecTheMovieGoesOnSilently) {
  if (!NoMp3CodecExpected()) GTEST_SKIP() << "run by win_tests.without_mp3_codec, with the system's MP3 decoder off";
  // The system really has no decoder for it in this run.
  MPEGLAYER3WAVEFORMAT mp3{};
  // Describes the tone's format to the system: 16,000 bytes a second are 128 kbit/s, and a block
  // is one frame of 417 bytes.
  mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  mp3.wfx.nChannels = 1;
  mp3.wfx.nSamplesPerSec = 44100;
  mp3.wfx.nAvgBytesPerSec = 16000;
  mp3.wfx.nBlockAlign = 1;
  mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  mp3.wID = MPEGLAYER3_ID_MPEG;
  mp3.nBlockSize = 417;
  mp3.nFramesPerBlock = 1;
  WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
  HACMSTREAM stream = nullptr;
  // Opening must fail, which shows that the run really lacks a decoder and the checks below are
  // about that case. On failure there is no stream to close.
  ASSERT_NE(::acmStreamOpen(&stream, nullptr, &mp3.wfx, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME), 0u);

  const std::string wavePath = folder_ + "\\wave.pcm";
  ::DeleteFileA(wavePath.c_str());
  ::SetEnvironmentVariableA("FLASH_STANDIN_WAVE", wavePath.c_str());
  vt::Movie m(20, 20);
  vt::Bytes data = {0, 0};
  data.insert(data.end(), kMp3Tone, kMp3Tone + sizeof kMp3Tone);
  auto sound = m.DefineSoundData(2, 3, true, false, kMp3ToneSamples, data);
  // Red is shown in the first frame and replaced by green in the second, so a green pixel at the
  // end proves that playback went past the sounds that could not be decoded.
  auto red = m.DefineRect(0, 0, 20, 20, {255, 0, 0});
  auto green = m.DefineRect(0, 0, 20, 20, {0, 255, 0});
  m.Place(red, 1).StartSound(sound).SoundStreamHead(2, 3, true, false, 3 * 1152);
  m.SoundStreamBlock(Mp3StreamBlocks(3)[0]).ShowFrame();
  m.Remove(1).Place(green, 2).SoundStreamBlock(Mp3StreamBlocks(3)[1]).Do(vt::Actions().Stop()).ShowFrame();
  Load(m);
  Tick(3);
  ::SetEnvironmentVariableA("FLASH_STANDIN_WAVE", nullptr);
  const std::string trace = ReadText(tracePath_);
  // The sound did reach the decoding step, with its full byte count, and gave 0 samples. It was
  // not simply left out.
  EXPECT_NE(trace.find("SoundMp3\t" + std::to_string(sizeof kMp3Tone) + "\t0\r"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Frame\t2\t"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("WaveOut\t"), std::string::npos) << "nothing was written to the device\n" << trace;
  // Holds for an empty file as well as for one that was never created, since ReadText gives an
  // empty string for both.
  EXPECT_TRUE(ReadText(wavePath).empty());
  Image image(20, 20, 0);
  ASSERT_EQ(player_.Draw(image.Dc(), RECT{0, 0, 20, 20}), S_OK);
  EXPECT_EQ(image.At(10, 10), 0xFF00FF00u) << "the second frame is drawn";
  ::DeleteFileA(wavePath.c_str());
}

// The longest run of near-silence between the first and the last loud sample.
std::size_t LongestSilence(const Heard& heard) {
  std::size_t first = heard.left.size(), last = 0;
  for (std::size_t i = 0; i < heard.left.size(); ++i)
    if (std::abs(heard.left[i]) >= 3277) first = std::min(first, i), last = i;
  // The run starts again at the first sample that is not quiet. In the 441 Hz test tone the
  // samples near a zero crossing lie about 1000 apart, so an unbroken tone hardly ever stays below
  // 100, while a gap in the mix adds up quickly.
  std::size_t longest = 0, run = 0;
  for (std::size_t i = first; i <= last && i < heard.left.size(); ++i) {
    run = std::abs(heard.left[i]) < 100 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// A 441 Hz tone at half scale, 44.1 kHz mono.
std::vector<std::int16_t> Tone(std::size_t frames) {
  // At 441 Hz and 44,100 samples a second one period is exactly 100 samples, so pieces cut
  // anywhere from this buffer join without a jump.
  std::vector<std::int16_t> tone(frames);
  for (std::size_t i = 0; i < frames; ++i) tone[i] = static_cast<std::int16_t>(16000 * std::sin(2 * 3.14159265358979 * 441.0 * i / 44100.0));
  return tone;
}

TEST_F(StandinSwfTest, LateTicksFindTheSoundDeviceStillPlayingAndTheToneUnbroken) {
  const std::string wavePath = folder_ + "\\wave.pcm";
  struct Case {
    const char* name;
    bool stream;
  } cases[] = {{"an event sound", false}, {"a sound stream, a block a frame", true}};
  // The wave file and the trace are deleted for each case, because the counts and lengths below
  // must come from this case alone.
  for (const Case& c : cases) {
    ::DeleteFileA(wavePath.c_str());
    ::DeleteFileA(tracePath_.c_str());
    ::SetEnvironmentVariableA("FLASH_STANDIN_WAVE", wavePath.c_str());
    // 12 frames a second; the tone lasts longer than the ticks below.
    vt::Movie m(20, 20, 12);
    constexpr int kTicks = 24;
    // At 12 frames a second a frame lasts 3675 samples, or 7350 bytes in 16-bit mono.
    constexpr std::size_t kPerFrame = 44100 / 12;
    // 32 frames of tone are about 2.7 seconds. The 24 ticks sleep 70 ms on average, some 1.7
    // seconds in total, so the sound should still be playing when they end.
    const std::vector<std::int16_t> tone = Tone(kPerFrame * (kTicks + 8));
    if (c.stream) {
      m.SoundStreamHead(3, 3, true, false, kPerFrame);
      for (int f = 0; f < kTicks + 8; ++f) {
        vt::Bytes block(kPerFrame * 2);
        std::memcpy(block.data(), tone.data() + f * kPerFrame, block.size());
        m.SoundStreamBlock(block).ShowFrame();
      }
    } else {
      auto sound = m.DefineSound({.samples = tone, .rateIndex = 3});
      m.StartSound(sound).Do(vt::Actions().Stop()).ShowFrame();
    }
    Load(m);
    // The player's thread is held up: every tick comes 60 to 80 ms after the last, against the frame's 83.
    LARGE_INTEGER frequency, begin, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&begin);
    // Real time matters here, unlike in the other tests: the pauses run 60, 70, 80 ms and start
    // over, and the control has to mix by the time that has passed.
    for (int i = 0; i < kTicks; ++i) {
      Tick();
      ::Sleep(60 + 10 * (i % 3));
    }
    ::QueryPerformanceCounter(&end);
    ::SetEnvironmentVariableA("FLASH_STANDIN_WAVE", nullptr);
    const double elapsed = static_cast<double>(end.QuadPart - begin.QuadPart) / static_cast<double>(frequency.QuadPart);

    // Each tick found the mix still ahead of the clock: what the device was given had not run out.
    std::istringstream lines(ReadText(tracePath_));
    // Each entry tells how much sound was still queued when a tick arrived. The number follows the
    // eleven characters of the name and its tab.
    std::vector<long long> ahead;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("SoundAhead\t", 0) == 0) ahead.push_back(std::stoll(line.substr(11)));
    ASSERT_GE(ahead.size(), static_cast<std::size_t>(kTicks - 1)) << c.name << ReadText(tracePath_);
    EXPECT_EQ(ahead.front(), 0) << c.name << ": nothing queued before the first tick";
    for (std::size_t i = 1; i < ahead.size(); ++i) EXPECT_GT(ahead[i], 0) << c.name << ": the queue ran dry before tick " << i;

    // What was written is the tone without a silent run, as long as the time played and the queue ahead.
    const Heard heard = Listen(wavePath);
    // A queue that ran dry would leave silence in the file, or a jump that shifts the measured
    // frequency, so the two checks complement each other.
    EXPECT_LT(LongestSilence(heard), 20u) << c.name;
    EXPECT_NEAR(heard.frequency, 441.0, 5.0) << c.name;
    const double written = static_cast<double>(heard.left.size()) / 44100.0;
    EXPECT_GT(written, elapsed - 0.1) << c.name;
    // Mixing one frame for each tick would write 24 / 12 = 2 seconds in about 1.7 seconds of
    // playing, which is beyond the quarter second allowed for the queue.
    EXPECT_LT(written, elapsed + 0.25) << c.name << ": mixed by the clock, not a frame's length a tick";
  }
  ::DeleteFileA(wavePath.c_str());
}

TEST_F(StandinSwfTest, DrawsIntoACompatibleBitmapSmallerThanTheMovieAndKeepsToTheClipBox) {
  Load(Shapes());
  Tick();
  ASSERT_TRUE(player_.SetWMode(kWModeOpaque));
  // A device-dependent bitmap half the movie's size: the whole movie scaled into it.
  framework::CreatedDC screen(::CreateCompatibleDC(nullptr));
  HDC display = ::GetDC(nullptr);
  // Made from the screen's DC on purpose: a fresh memory DC holds a one-bit bitmap, and a bitmap
  // compatible with that would be black and white.
  framework::Bitmap small(::CreateCompatibleBitmap(display, 100, 50));
  ::ReleaseDC(nullptr, display);
  // The old bitmap is selected again at the end, because GDI does not delete a bitmap that is
  // still selected into a DC.
  HGDIOBJ previous = ::SelectObject(screen.Get(), small.Get());
  ASSERT_EQ(player_.Draw(screen.Get(), RECT{0, 0, 100, 50}), S_OK);
  // At half size (12, 12) shows the movie's point (24, 24), which is inside the red rectangle.
  EXPECT_EQ(::GetPixel(screen.Get(), 12, 12), RGB(255, 0, 0));    // the red rectangle, at half size
  EXPECT_EQ(::GetPixel(screen.Get(), 2, 2), RGB(0x10, 0x20, 0x30));
  ::SelectObject(screen.Get(), previous);

  // Into a DIB section with a clip region: nothing outside it changes.
  Image clipped(200, 100, 0x01020304u);
  // The region covers x 0 to 99, and the blue rectangle starts at 100, right at its edge.
  // Selecting a clip region copies it, so the original can be deleted at once.
  HRGN region = ::CreateRectRgn(0, 0, 100, 100);
  ::SelectClipRgn(clipped.Dc(), region);
  ::DeleteObject(region);
  ASSERT_EQ(player_.Draw(clipped.Dc(), RECT{0, 0, 200, 100}), S_OK);
  EXPECT_EQ(clipped.At(20, 20), 0xFFFF0000u);
  EXPECT_EQ(clipped.At(120, 20), 0x01020304u);  // the blue rectangle lies outside the clip
  // The stage colour must respect the clip too, although opaque mode otherwise paints the full
  // frame.
  EXPECT_EQ(clipped.At(150, 80), 0x01020304u);
  ::SelectClipRgn(clipped.Dc(), nullptr);
}

// Killing the timer first makes it fire once only. The callback is run by the menu's own message
// loop, on the thread that shows the menu, which is the thread EndMenu works on.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::EndMenu();
}

TEST_F(StandinSwfTest, TypingIntoAnInputFieldThroughOnWindowMessage) {
  vt::Movie m(200, 100);
  vt::EditText input{.x = 10, .y = 10, .width = 150, .height = 60, .variable = "typed", .text = "",
                     .color = {0, 0, 0}, .fontHeight = 16};
  input.readOnly = false;
  input.multiline = true;
  m.Place(m.DefineEditText(input), 1).Do(vt::Actions().Stop()).ShowFrame();
  Load(m);
  Tick();
  Image image(200, 100, 0);
  // This picture of the empty field is what the final one is compared with.
  ASSERT_EQ(player_.Draw(image.Dc(), player_.ObjectRect()), S_OK);
  LRESULT result = 0;
  // A character is taken only when a field has the focus. The click further down gives it, after
  // which the same kind of message returns S_OK.
  EXPECT_EQ(player_.OnWindowMessage(WM_CHAR, 'x', 0, &result), S_FALSE);  // no field has the focus yet
  // Over the field the pointer is the text beam.
  player_.OnWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30, 20), &result);
  EXPECT_NE(ReadText(tracePath_).find("Cursor\tibeam"), std::string::npos);
  EXPECT_EQ(player_.OnWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20), &result), S_OK);
  player_.OnWindowMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 20), &result);
  for (wchar_t c : std::wstring(L"hix\u00e9")) EXPECT_EQ(player_.OnWindowMessage(WM_CHAR, c, 0, &result), S_OK);
  // Left over the accented letter, backspace over the x; then a new line and more.
  EXPECT_EQ(player_.OnWindowMessage(WM_KEYDOWN, VK_LEFT, 0, &result), S_OK);
  EXPECT_EQ(player_.OnWindowMessage(WM_KEYDOWN, VK_BACK, 0, &result), S_OK);
  EXPECT_EQ(player_.OnWindowMessage(WM_KEYDOWN, VK_END, 0, &result), S_OK);
  EXPECT_EQ(player_.OnWindowMessage(WM_KEYDOWN, VK_RETURN, 0, &result), S_OK);
  EXPECT_EQ(player_.OnWindowMessage(WM_CHAR, 'z', 0, &result), S_OK);
  EXPECT_EQ(player_.GetVariable(L"typed").value_or(L"?"), L"hi\u00e9\rz");
  ::DeleteFileA(tracePath_.c_str());
  // The trace was deleted just before this, so the text entries found below come from this drawing
  // and not from an earlier one.
  Image after(200, 100, 0);
  ASSERT_EQ(player_.Draw(after.Dc(), player_.ObjectRect()), S_OK);
  // Each line through the system's text call, the second one line lower.
  std::string trace = ReadText(tracePath_);
  // The trace is written as UTF-8, where the accented letter takes the two bytes C3 A9.
  EXPECT_NE(trace.find("Text\thi\xC3\xA9\t"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Text\tz\t"), std::string::npos) << trace;
  // Pixels the text changed (beyond the one-pixel caret's line height).
  int inked = 0;
  // Counts the pixels inside the field that differ from the empty picture. More than 60 cannot
  // come from a thin caret alone, so letters were drawn.
  for (int y = 10; y < 70; ++y)
    for (int x = 10; x < 160; ++x) inked += after.At(x, y) != image.At(x, y);
  EXPECT_GT(inked, 60);
}

// The clipboard's text, or "(none)".
std::wstring ClipboardText() {
  std::wstring text = L"(none)";
  if (!::OpenClipboard(nullptr)) return text;
  // The handle still belongs to the clipboard, so it is locked and copied but not freed.
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = wide;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

// The owner must be a real window: after EmptyClipboard with no owner, SetClipboardData fails.
bool SetClipboardText(HWND owner, const std::wstring& text) {
  if (!::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  // The clipboard requires movable memory, and the size includes the closing zero.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(::GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  // Once this succeeds the memory belongs to the system, so it is not freed here.
  bool set = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  ::CloseClipboard();
  return set;
}

TEST_F(StandinSwfTest, EditCommandsCutAndPasteThroughTheClipboard) {
  vt::Movie m(200, 100);
  vt::EditText input{.x = 10, .y = 10, .width = 150, .height = 30, .variable = "typed", .text = "cut me",
                     .color = {0, 0, 0}, .fontHeight = 16};
  input.readOnly = false;
  m.Place(m.DefineEditText(input), 1).Do(vt::Actions().Stop()).ShowFrame();
  Load(m);
  Tick();
  Image image(200, 100, 0);
  ASSERT_EQ(player_.Draw(image.Dc(), player_.ObjectRect()), S_OK);
  LRESULT result = 0;
  // The ids a host sends for Ctrl+A, X and V; without a focused field nobody takes them.
  constexpr WPARAM kCopy = 0xE122, kCut = 0xE123, kPaste = 0xE125, kSelectAll = 0xE12A;
  EXPECT_EQ(player_.OnWindowMessage(WM_COMMAND, kSelectAll, 0, &result), S_FALSE);
  // The click gives the field the focus, and the command that was refused a line earlier is then
  // accepted.
  player_.OnWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20), &result);
  EXPECT_EQ(player_.OnWindowMessage(WM_COMMAND, kSelectAll, 0, &result), S_OK);
  EXPECT_EQ(player_.OnWindowMessage(WM_COMMAND, kCut, 0, &result), S_OK);
  EXPECT_EQ(ClipboardText(), L"cut me");
  EXPECT_EQ(player_.GetVariable(L"typed").value_or(L"?"), L"");
  // The parent window serves as the clipboard's owner. The text has two lines to show what a
  // single-line field does with the second.
  ASSERT_TRUE(SetClipboardText(parent_.Get(), L"pasted\r\nsecond line"));
  EXPECT_EQ(player_.OnWindowMessage(WM_COMMAND, kPaste, 0, &result), S_OK);
  EXPECT_EQ(player_.GetVariable(L"typed").value_or(L"?"), L"pasted");  // one line in a single-line field
  EXPECT_EQ(player_.OnWindowMessage(WM_COMMAND, kCopy, 0, &result), S_OK);  // nothing selected: nothing copied
  // The clipboard still holds both lines, so copying without a selection did not replace it, not
  // even with the shorter text in the field.
  EXPECT_EQ(ClipboardText(), L"pasted\r\nsecond line");
}

TEST_F(StandinSwfTest, TheContextMenuIsShownOnARightReleaseAndItsChoicesReachTheMovie) {
  Load(Shapes());
  Tick();
  // The menu is modal; a timer closes it again.
  ::SetTimer(nullptr, 0, 300, CloseMenu);
  LRESULT result = 0;
  // The call returns only after the menu has closed, so the trace can be read right away.
  EXPECT_EQ(player_.OnWindowMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10), &result), S_OK);
  std::string trace = ReadText(tracePath_);
  EXPECT_NE(trace.find("Menu\tZoom In|Zoom Out|100%|-|Quality|-|Play|Loop|-|Rewind|Forward|Back|-|About"),
            std::string::npos)
      << trace;
  EXPECT_TRUE(player_.Playing());
  ::SendMessageA(clock_, WM_COMMAND, 20039, 0);  // Play: toggles
  EXPECT_FALSE(player_.Playing());
  ASSERT_TRUE(player_.SetMenu(false));
  // With the menu switched off the release is handed back to the host, and no menu opens that
  // would need closing.
  EXPECT_EQ(player_.OnWindowMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10), &result), S_FALSE);
}

TEST_F(StandinSwfTest, ZoomFromTheMenuChangesTheDrawing) {
  Load(Shapes());
  Tick();
  ASSERT_TRUE(player_.SetWMode(kWModeTransparent));
  Image before(200, 100, 0);
  player_.Draw(before.Dc(), RECT{0, 0, 200, 100});
  EXPECT_EQ(before.At(5, 5), 0u);
  ::SendMessageA(clock_, WM_COMMAND, 20042, 0);  // Zoom In
  Image zoomed(200, 100, 0);
  player_.Draw(zoomed.Dc(), RECT{0, 0, 200, 100});
  // The middle half of the frame, (50..150, 25..75), doubled: the red rectangle is out of view and the
  // half-blue one, (100..140, 10..40), lands at (100..180, -30..30).
  EXPECT_EQ(zoomed.At(120, 20), 0x80000080u);
  // The enlarged blue rectangle ends at y 30, so row 40 is empty. At normal size the red one
  // filled neither of these points.
  EXPECT_EQ(zoomed.At(120, 40), 0u);
  ::SendMessageA(clock_, WM_COMMAND, 20046, 0);  // 100%
  // Drawn at 100% again, the red rectangle is back in its first place, so the zoom left nothing
  // behind.
  Image reset(200, 100, 0);
  player_.Draw(reset.Dc(), RECT{0, 0, 200, 100});
  EXPECT_EQ(reset.At(20, 20), 0xFFFF0000u);
}

// The render tool is a separate program: run it on a movie file and read what it wrote.
class RenderToolTest : public ::testing::Test {
 protected:
  // The tool is expected in the same folder as the test program.
  static std::string ToolPath() {
    char path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1) + "render.exe";
  }
  // Runs the tool; returns its exit code and fills its standard output.
  static DWORD Run(const std::string& arguments, std::string& output) {
    // The pipe's handles are made inheritable so that the tool can write to one of them. The
    // reading end is then taken out of the inheritance, since only this process uses it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    // 9999, 9998 and 9997 mark failures of the helper itself, so they cannot be mistaken for the
    // exit codes 0 and 1 the tests expect from the tool.
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return 9999;
    framework::Handle reader(readEnd), writer(writeEnd);
    ::SetHandleInformation(reader.Get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writer.Get();
    // Errors go into the same pipe as normal output, which lets the tests look for messages
    // without knowing which stream carried them.
    startup.hStdError = writer.Get();
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::string command = "\"" + ToolPath() + "\" " + arguments;
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
      return 9998;
    framework::Handle processHandle(process.hProcess), thread(process.hThread);
    // This process has to give up its writing end, or ReadFile would wait for more output after
    // the tool has ended. Reading to the end comes before waiting, because a tool that fills the
    // pipe would block until somebody reads.
    writer.Reset();
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(reader.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    ::WaitForSingleObject(processHandle.Get(), 60000);
    DWORD code = 9997;
    ::GetExitCodeProcess(processHandle.Get(), &code);
    return code;
  }
  void SetUp() override {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "render_tool_" + std::to_string(::GetCurrentProcessId()) + "\\";
    ::CreateDirectoryA(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    for (const char* name : {"movie.swf", "out.bmp", "bad.swf"}) ::DeleteFileA((folder_ + name).c_str());
    ::RemoveDirectoryA(folder_.c_str());
  }
  std::string folder_;
};

TEST_F(RenderToolTest, RendersTheFrameAsA32BitBmpAndPrintsFsCommands) {
  vt::Movie m = Shapes();
  // Shapes() already closes one frame, so these two are frames 2 and 3. Rendering frame 3 must run
  // the actions of both on the way, in order.
  m.Do(vt::Actions().FsCommand("first", "a b")).ShowFrame();
  m.Do(vt::Actions().FsCommand("second", "c")).ShowFrame();
  std::vector<std::uint8_t> bytes = m.Build(true);
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // tool opens it.
  std::ofstream(folder_ + "movie.swf", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::string output;
  ASSERT_EQ(Run("\"" + folder_ + "movie.swf\" \"" + folder_ + "out.bmp\" --frame 3", output), 0u) << output;
  EXPECT_EQ(output, "FSCommand\tfirst\ta b\nFSCommand\tsecond\tc\n");
  std::string bmp = ReadText(folder_ + "out.bmp");
  // 14 bytes of file header and 40 of the basic picture header make 54, followed by 200 * 100
  // pixels of four bytes.
  ASSERT_GT(bmp.size(), 54u + 200u * 100u * 4u);
  DWORD offset;
  std::int32_t width, height;
  std::uint16_t bits;
  // Fixed places in a BMP header: the start of the pixels at byte 10, the width at 18, the height
  // at 22 and the bits per pixel at 28. They are copied out because the string's bytes need not be
  // aligned for these types.
  std::memcpy(&offset, bmp.data() + 10, 4);
  std::memcpy(&width, bmp.data() + 18, 4);
  std::memcpy(&height, bmp.data() + 22, 4);
  std::memcpy(&bits, bmp.data() + 28, 2);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
  EXPECT_EQ(bits, 32);
  auto pixel = [&](int x, int y) {  // rows bottom-up
    std::uint32_t p;
    // The file's first row is the lowest. For (20, 20) the row is 99 - 20 = 79, so the pixel
    // starts (79 * 200 + 20) * 4 = 63,280 bytes after the offset.
    std::memcpy(&p, bmp.data() + offset + ((99 - y) * 200 + x) * 4, 4);
    return p;
  };
  EXPECT_EQ(pixel(20, 20), 0xFFFF0000u);
  EXPECT_EQ(pixel(120, 20), 0x800000FFu);  // straight colour with its alpha
  EXPECT_EQ(pixel(5, 5), 0u);              // transparent unless --opaque

  output.clear();
  ASSERT_EQ(Run("\"" + folder_ + "movie.swf\" \"" + folder_ + "out.bmp\" --opaque --width 100 --height 50", output),
            0u);
  bmp = ReadText(folder_ + "out.bmp");
  std::memcpy(&width, bmp.data() + 18, 4);
  EXPECT_EQ(width, 100);
  std::uint32_t corner;
  // Row 49 is the last of the 50 in the file and thus the top of the picture. It begins 49 * 100 *
  // 4 = 19,600 bytes into the pixels.
  std::memcpy(&corner, bmp.data() + offset + (49 * 100) * 4, 4);  // top-left
  EXPECT_EQ(corner, 0xFF102030u);
}

TEST_F(RenderToolTest, ABadMovieGetsAMessageAndExitCodeOne) {
  std::ofstream(folder_ + "bad.swf", std::ios::binary) << "<html>not a movie</html>";
  std::string output;
  EXPECT_EQ(Run("\"" + folder_ + "bad.swf\" \"" + folder_ + "out.bmp\"", output), 1u);
  EXPECT_NE(output.find("not a movie"), std::string::npos) << output;
  output.clear();
  // A file that does not exist gives the same exit code as one that is no movie, so only the
  // message tells the two apart.
  EXPECT_EQ(Run("\"" + folder_ + "missing.swf\" \"" + folder_ + "out.bmp\"", output), 1u);
  EXPECT_NE(output.find("cannot read"), std::string::npos) << output;
}

}  // namespace
}  // namespace vorlane::player

