// The main window's start-up and shut-down sequence in-process, over
// payload files built for each test: the state flags and quit codes of a
// good and of a missing payload, the command line reaching the movie, the
// environment for child programs, the size and place of the window, and the
// record copied again when the window is re-created.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "commands/movie_commands.h"
#include "core/items/item_rules.h"
#include "core/settings/offsets.h"
#include "framework/application.h"
#include "framework/text.h"
#include "main_form_fixture.h"
#include "support/payload_builder.h"
#include "support/swf_writer.h"
#include "win_shared/handles.h"

namespace vorlane::app {
namespace {

using framework::Application;

std::string TemporaryFile(const std::string& name) {
  char folder[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name + std::to_string(::GetCurrentProcessId()) + ".exe";
}

std::string Environment(const std::string& name) {
  char value[1024] = {};
  DWORD length = ::GetEnvironmentVariableA(name.c_str(), value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string("(unset)");
}

bool FolderExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::uint8_t> Movie() {
  testing::Movie movie(400, 300, 24, 6);
  movie.SetBackgroundColor(testing::Rgba{0x33, 0x66, 0x99});
  movie.ShowFrame();
  return movie.Build();
}

class MainFormTest : public testing::MainFormFixture {
 protected:
  void TearDown() override {
    MainFormFixture::TearDown();
    for (const std::string& file : files_) ::DeleteFileA(file.c_str());
  }

  std::string WritePayload(const std::string& name, const testing::PayloadBuilder& builder) {
    std::string path = TemporaryFile(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(builder.Bytes().data()), static_cast<std::streamsize>(builder.Bytes().size()));
    files_.push_back(path);
    return path;
  }

  std::string PackedProgram(const std::string& name, const settings::SettingsRecord& record,
                            const std::vector<std::uint8_t>& movie, const std::string& movieName = "movie.swf") {
    std::vector<std::uint8_t> recordBytes(record.Bytes().begin(), record.Bytes().end());
    testing::PayloadBuilder builder;
    builder.Session("DurOdavi", {testing::ItemSpec("settings.ini", recordBytes, items::kTagSettings),
                                 testing::ItemSpec(movieName, movie, items::kTagMovie)});
    return WritePayload(name, builder);
  }

  static StartupOptions Options(const std::string& payload, std::vector<std::string> arguments) {
    StartupOptions options;
    options.arguments = std::move(arguments);
    options.commandLine = startup::ParseCommandLine(options.arguments);
    options.payloadFile = payload;
    return options;
  }

  std::vector<std::string> files_;
};

TEST_F(MainFormTest, GoodPayloadRunsTheWholeStartUp) {
  settings::SettingsRecord record;
  record.SetText(settings::kCaption, "Main form test");
  record.SetInt32(settings::kHorizontalPlacement, 2);
  record.SetInt32(settings::kVerticalPlacement, 2);
  record.SetInt32(settings::kMonitorNumber, 1);
  std::string payload = PackedProgram("vorlane_app_good", record, Movie());
  std::string workingFolder;
  {
    TfrmMain form(Options(payload, {"alpha", "/m:1", "two words"}));
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    EXPECT_FALSE(form.abortFlag);
    EXPECT_FALSE(form.abandonFlag);
    EXPECT_FALSE(form.setupOnly);
    EXPECT_TRUE(form.formReady);
    EXPECT_EQ(form.settings.Text(settings::kCaption), "Main form test");
    EXPECT_EQ(Application::Instance().Title(), "Main form test");
    EXPECT_EQ(framework::WindowText(form.Handle()), "Main form test");
    EXPECT_EQ(framework::WindowClassName(form.Handle()), "V_AXEngine main");
    EXPECT_EQ(form.movieHeader.version, 6);
    EXPECT_FLOAT_EQ(form.frameRate, 24.0f);
    EXPECT_EQ(form.monitorRect.right - form.monitorRect.left, ::GetSystemMetrics(SM_CXSCREEN));

    ASSERT_TRUE(form.flashPlayer && form.flashPlayer->Exists());
    EXPECT_EQ(form.flashPlayer->GetVariable(L"Param1").value_or(L"?"), L"alpha");
    EXPECT_EQ(form.flashPlayer->GetVariable(L"Param2").value_or(L"?"), L"/m:1");
    EXPECT_EQ(form.flashPlayer->GetVariable(L"Param3").value_or(L"?"), L"two words");
    EXPECT_EQ(form.flashPlayer->GetVariable(L"ParamCount").value_or(L"?"), L"3");

    std::string handle = std::to_string(reinterpret_cast<std::uintptr_t>(form.Handle()));
    EXPECT_EQ(Environment("VorlaneEngine_WH"), handle);
    std::string executable = framework::ExecutablePath();
    EXPECT_EQ(Environment(executable.substr(executable.find_last_of('\\') + 1)), handle);
    EXPECT_EQ(Environment("VorlaneEngine_ID"), std::to_string(::GetCurrentProcessId()));
    EXPECT_EQ(Environment("VorlaneLocalDir_Engine"), framework::ExecutablePath());
    workingFolder = form.workingFolder.folder.path;
    ASSERT_FALSE(workingFolder.empty());
    EXPECT_TRUE(FolderExists(workingFolder));
    EXPECT_EQ(Environment("VorlaneLocalDir_RootDir"), workingFolder + "\\");
    std::string initial = Environment("VorlaneLocalDir_InitialDir");
    EXPECT_TRUE(initial.empty() || initial.back() != '\\' || initial.size() == 3) << initial;
    EXPECT_EQ(Environment("VorlaneAppWindow"), "(unset)");

    form.RunShowStep();
    RECT client{};
    ::GetClientRect(form.Handle(), &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    RECT bounds = form.Bounds();
    EXPECT_EQ(bounds.left, (0 + ::GetSystemMetrics(SM_CXSCREEN) - (bounds.right - bounds.left)) / 2);
    EXPECT_EQ(bounds.top, (0 + ::GetSystemMetrics(SM_CYSCREEN) - (bounds.bottom - bounds.top)) / 2);
  }
  // The destroy step removed the working folder.
  EXPECT_FALSE(FolderExists(workingFolder)) << workingFolder;
  MSG quit;
  EXPECT_FALSE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no quit request for a good start";
}

TEST_F(MainFormTest, MissingPayloadSetsAbortQuitCodeTwoAndReportsTheReadersError) {
  testing::PayloadBuilder imageOnly;
  std::string payload = WritePayload("vorlane_app_plain", imageOnly);
  {
    TfrmMain form(Options(payload, {}));
    EXPECT_TRUE(form.abortFlag);
    EXPECT_FALSE(form.abandonFlag);
    EXPECT_FALSE(form.formReady);
    for (std::uint8_t byte : form.settings.Bytes()) ASSERT_EQ(byte, 0);
    EXPECT_EQ(form.itemPasses.SettingsStream().Size(), settings::kRecordSize);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], "Session not found on extract from " + payload);
    // The show step does nothing with the abort flag set.
    form.RunShowStep();
    RECT bounds = form.Bounds();
    EXPECT_EQ(bounds.right - bounds.left, 0);
    Application::Instance().ProcessMessages();
    EXPECT_TRUE(Application::Instance().Terminated());
    EXPECT_EQ(Application::Instance().QuitCode(), kQuitPayloadFailed);
  }
}

TEST_F(MainFormTest, ARecreatedWindowStartsAgainFromThePayloadsRecord) {
  settings::SettingsRecord record;
  record.SetInt32(settings::kMovementMode, 0);
  record.SetText(settings::kCaption, "Recreated");
  std::string payload = PackedProgram("vorlane_app_recreate", record, Movie());
  TfrmMain form(Options(payload, {}));
  ASSERT_FALSE(form.abortFlag);
  form.settings.SetInt32(settings::kMovementMode, 5);
  form.settings.SetText(settings::kCaption, "changed");
  form.RecreateHandle();
  EXPECT_EQ(form.settings.Int32(settings::kMovementMode), 0);
  EXPECT_EQ(form.settings.Text(settings::kCaption), "Recreated");
  EXPECT_EQ(framework::WindowClassName(form.Handle()), "V_AXEngine main");
}

TEST_F(MainFormTest, SetupOnlyLoadsNoMovieButExportsTheEnvironment) {
  settings::SettingsRecord record;
  std::string payload = PackedProgram("vorlane_app_setup", record, Movie());
  TfrmMain form(Options(payload, {"/c"}));
  EXPECT_TRUE(form.setupOnly);
  EXPECT_FALSE(form.abortFlag);
  EXPECT_TRUE(form.formReady);
  RECT bounds = form.Bounds();
  EXPECT_EQ(bounds.left, -32000);
  EXPECT_EQ(bounds.right - bounds.left, 0);
  ASSERT_TRUE(form.flashPlayer);
  // No movie was loaded: the player still has the window the load step destroys.
  EXPECT_NE(form.flashPlayer->OwnWindowHandle(), nullptr);
  EXPECT_FALSE(form.flashPlayer->Windowless());
  EXPECT_EQ(Environment("VorlaneEngine_WH"), std::to_string(reinterpret_cast<std::uintptr_t>(form.Handle())));
}

// The start-up copies of the record: the bouncing step into both bounce steps
// (in movement mode 3 only), the joysticks' disabled flags, and a dock edge
// switching keeping the aspect ratio off.
TEST_F(MainFormTest, StartUpCopiesOfTheRecord) {
  struct Case {
    std::int32_t movement, bouncing;
    std::uint8_t joystick1Disabled, joystick2Disabled;
    std::int32_t dockTop, keepAspect;
    std::int32_t steps, keepAspectAfter;
  };
  const Case cases[] = {
      {3, 7, 1, 0, 0, 1, 7, 1},
      {2, 7, 0, 1, 1, 1, 0, 0},
      {3, -4, 1, 1, 0, 0, -4, 0},
  };
  int row = 0;
  for (const Case& c : cases) {
    settings::SettingsRecord record;
    record.SetInt32(settings::kMovementMode, c.movement);
    record.SetInt32(settings::kBouncingStep, c.bouncing);
    record.SetByte(settings::kJoystick1Disabled, c.joystick1Disabled);
    record.SetByte(settings::kJoystick2Disabled, c.joystick2Disabled);
    record.SetInt32(settings::kDockTop, c.dockTop);
    record.SetInt32(settings::kKeepAspectRatio, c.keepAspect);
    const std::string payload = PackedProgram("vorlane_app_copies" + std::to_string(row++), record, Movie());
    TfrmMain form(Options(payload, {}));
    ASSERT_TRUE(reports_.empty()) << reports_.front();
    EXPECT_EQ(form.Movement().stepX, c.steps) << "row " << row;
    EXPECT_EQ(form.Movement().stepY, c.steps) << "row " << row;
    EXPECT_EQ(form.MovieCommands().State().joystickDisabled,
              (std::array<bool, 2>{c.joystick1Disabled != 0, c.joystick2Disabled != 0}))
        << "row " << row;
    EXPECT_EQ(form.settings.Int32(settings::kKeepAspectRatio), c.keepAspectAfter) << "row " << row;
  }
}

// The pointer's show count: one lower with offset 5648 at 1, one higher otherwise.
TEST_F(MainFormTest, TheMousePointerIsHiddenOnlyWhenTheRecordAsks) {
  const auto showCount = [] {
    const int count = ::ShowCursor(TRUE) - 1;
    ::ShowCursor(FALSE);
    return count;
  };
  const std::pair<std::int32_t, int> cases[] = {{1, -1}, {0, 1}, {2, 1}};
  int row = 0;
  for (const auto& [hide, change] : cases) {
    settings::SettingsRecord record;
    record.SetInt32(settings::kHideMousePointer, hide);
    const std::string payload = PackedProgram("vorlane_app_pointer" + std::to_string(row++), record, Movie());
    const int before = showCount();
    {
      TfrmMain form(Options(payload, {}));
      EXPECT_EQ(showCount(), before + change) << "offset 5648 = " << hide;
    }
    ::ShowCursor(change < 0 ? TRUE : FALSE);
    ASSERT_EQ(showCount(), before);
  }
}

TEST_F(MainFormTest, StartMaximisedShowsTheWindowMaximised) {
  for (std::uint8_t maximised : {1, 0}) {
    settings::SettingsRecord record;
    record.SetByte(settings::kStartMaximised, maximised);
    record.SetInt32(settings::kNoFrame, 0);
    const std::string payload = PackedProgram("vorlane_app_maximised" + std::to_string(maximised), record, Movie());
    TfrmMain form(Options(payload, {}));
    form.Show();
    EXPECT_TRUE(::IsWindowVisible(form.Handle()));
    EXPECT_EQ(::IsZoomed(form.Handle()) != 0, maximised != 0);
  }
}

// "VorlaneLocalDir_Projector": the movie's name in the initial directory
// while no usable file of that name is there, the temporary path otherwise.
// Folder mode 2 makes the current directory the initial one.
TEST_F(MainFormTest, ProjectorVariableNamesTheMovieBesideTheProgramOnlyWhileItIsNotThere) {
  const std::string movieName = "vorlane_projector_" + std::to_string(::GetCurrentProcessId()) + ".swf";
  settings::SettingsRecord record;
  record.SetInt32(settings::kFolderMode, 2);
  const std::string payload = PackedProgram("vorlane_app_projector", record, Movie(), movieName);
  char current[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, current);
  std::string folder = current;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const std::string beside = folder + "\\" + movieName;
  files_.push_back(beside);
  char temporary[MAX_PATH + 1] = {};
  ::GetTempPathA(sizeof temporary, temporary);
  struct Case {
    const char* file;  // nullptr: no file
    std::string expected;
  };
  const Case cases[] = {{nullptr, beside}, {"", beside}, {"FWS", temporary}};
  for (const Case& c : cases) {
    ::DeleteFileA(beside.c_str());
    if (c.file) {
      std::ofstream out(beside, std::ios::binary);
      out << c.file;
      ASSERT_TRUE(out.good()) << beside;
    }
    TfrmMain form(Options(payload, {}));
    EXPECT_EQ(Environment("VorlaneLocalDir_InitialDir"), folder);
    EXPECT_EQ(Environment("VorlaneLocalDir_Projector"), c.expected) << (c.file ? c.file : "(no file)");
  }
}

// A registered hot key arrives while Alt is held: the window lets Alt go.
TEST_F(MainFormTest, HotKeyReleasesAlt) {
  const std::string payload = PackedProgram("vorlane_app_hotkey", settings::SettingsRecord(), Movie());
  TfrmMain form(Options(payload, {}));
  INPUT alt{};
  alt.type = INPUT_KEYBOARD;
  alt.ki.wVk = VK_MENU;
  ASSERT_EQ(::SendInput(1, &alt, sizeof alt), 1u);
  ASSERT_TRUE(::GetAsyncKeyState(VK_MENU) & 0x8000) << "Alt is held";
  EXPECT_EQ(::SendMessageA(form.Handle(), WM_HOTKEY, 1, MAKELPARAM(MOD_ALT, VK_TAB)), 0);
  EXPECT_FALSE(::GetAsyncKeyState(VK_MENU) & 0x8000) << "Alt was let go";
  alt.ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(1, &alt, sizeof alt);
}

}  // namespace
}  // namespace vorlane::app
