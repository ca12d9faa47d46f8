#include "app/main_form.h"

#include <exception>

#include "app/startup_trace.h"
#include "app/target_monitor.h"
#include "core/settings/offsets.h"
#include "framework/application.h"
#include "framework/message_box.h"
#include "framework/text.h"
#include "messages/engine_messages.h"
#include "window/fullscreen.h"

namespace vorlane::app {

namespace offsets = vorlane::settings;
using framework::Application;

namespace {

std::unique_ptr<payload::ItemPasses> TakeItemPasses(StartupOptions& options) {
  if (options.startedPasses) return std::move(options.startedPasses);
  auto passes = std::make_unique<payload::ItemPasses>();
  if (!options.payloadFile.empty()) passes->SetSourceFile(options.payloadFile);
  return passes;
}

}  // namespace

TfrmMain::TfrmMain(StartupOptions options)
    : ownedPasses_(TakeItemPasses(options)), itemPasses(*ownedPasses_), options_(std::move(options)) {
  OnShow = [this] { FormShow(); };
  OnClose = [this](framework::CloseAction& action) { FormClose(action); };
  OnDestroy = [this] { FormDestroy(); };
  ConnectApplicationEvents();
  OnResize = [this] {
    if (mainWindow) {
      RECT client = ClientBounds();
      mainWindow->FitPlayerToClient(client.right, client.bottom, false);
    }
  };
  CreateHandle();
  // The start-up routine runs once, right after the window is built; an
  // error escaping it is shown and ends the routine, not the program.
  try {
    FormCreate();
  } catch (const std::exception& error) {
    Application::Instance().ShowException(error.what());
  } catch (...) {
    Application::Instance().ShowException("Unknown error during start-up");
  }
}

TfrmMain::~TfrmMain() {
  Destroy();
  windowlessObject_.Reset();
  if (flashPlayer) flashPlayer->Free();
  RemoveBuiltInPlayer();
}

// Creation-parameters step: every time the native window is made.
void TfrmMain::CreateParamsHook(framework::CreateParams& params) {
  // 1. The framework's ordinary parameters are already in params.
  // 2. First time only: the settings pass fills the settings and movie
  //    streams; any error sets the abort flag and posts quit code 2. The
  //    stream is padded to the record's size either way.
  if (!itemPasses.SettingsPassRan() && !RunSettingsPass()) {
    abortFlag = true;
    Application::Instance().RequestQuit(kQuitPayloadFailed);
  }
  // 3. Every time: the record from the stream, so a re-created window starts
  //    again from the payload's values.
  settings.Load(itemPasses.SettingsStream().Bytes());
  // 1 and 4: class name, background brush and the styles the record decides.
  window::ApplyMainWindowParams(params, settings);
}

// Start-up routine; each step runs only when the ones before did not end it.
void TfrmMain::FormCreate() {
  // 1.
  ClearAudioAndCursorPaths();
  StartupTrace("\r\n" + CurrentDateTimeText());
  StartupTrace("1");
  // 2.
  ReadBrowserCommand();
  // 3.
  CreateItemLists();
  abandonFlag = false;
  // 4. Docking and keeping the aspect ratio exclude each other.
  for (std::uint32_t edge : {offsets::kDockTop, offsets::kDockLeft, offsets::kDockBottom, offsets::kDockRight}) {
    if (settings.Int32(edge) != 0) {
      settings.SetInt32(offsets::kKeepAspectRatio, 0);
      break;
    }
  }
  StartupTrace("2");
  // 5.
  if (AnotherInstanceRunning()) {
    abandonFlag = true;
    return;
  }
  // 6.
  setupOnly = options_.commandLine.mode == startup::RunMode::SetupOnly;
  CreateSingleInstanceMutex();
  StartupTrace("3");
  // 7.
  if (!PasswordCheck()) {
    abandonFlag = true;
    abortFlag = true;
    return;
  }
  CopyJoystickDisabledFlags();
  StartupTrace("4");
  // 8.
  HideOrShowMousePointer();
  // 9.
  SetCaptionAndTitle();
  TakeDesktopRect();
  if (settings.Int32(offsets::kMovementMode) == 3) CopyBounceSteps();
  CreateWindowList();
  StartupTrace("5");
  // 10.
  ScanMovieHeader();
  // 11.
  if (window::layeredAvailable() && !settings.Flag(offsets::kRectangularMode)) LookUpLayeredFunctions();
  StartupTrace("6");
  // 12.
  if (!CreateAndCheckPlayer()) {
    RunPlayerAvailabilityFlow();
    if (!flashPlayer || !flashPlayer->Exists()) {
      abortFlag = true;
      Application::Instance().RequestQuit(kQuitPlayerMissing);
      return;
    }
  }
  // 13.
  InstallPlayerInterception();
  PatchPlayerGdiImports();
  if (settings.Byte(offsets::kTopmostAtStart) != 0)
    ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // 14.
  SetUpWorkingFolder();
  // 15. "1" to "7".
  StartupTrace("7");
  PlayerSetUpBeforeLoad();
  DecideBackgroundColour();
  // 16.
  if (abortFlag) return;
  // 17. "7a" to "10".
  StartupTrace("7a");
  ColourMatching();
  ReplaceWindowProcedures();
  StartupTrace("10");
  // 18. "10a", "12", "13".
  StartupTrace("10a");
  AddWorkingFolderBackslash();
  ClearItemLists();
  StartupTrace("12");
  Application::Instance().ProcessMessages();
  StartupTrace("13");
  // 19.
  RunFullPass();
  // 20. "14".
  StartupTrace("14");
  PrepareSatelliteTools();
  LoadPreferences();
  // 21.
  if (!setupOnly) {
    ReadPluginTable();
    ::SetEnvironmentVariableA("VorlaneAppWindow", nullptr);
    LoadPlugins();
  }
  // 22.
  ApplyStartupEntry();
  if (AlwaysOnTopPreference())
    ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetSoundOffFromPreferences();
  InstallSystemKeyLock();
  if (setupOnly) {
    // 23. The window stays out of sight; continue at step 27.
    ::SetWindowPos(Handle(), nullptr, -32000, -32000, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // 24. "22".
    StartupTrace("22");
    ChooseTargetMonitor();
    ConnectCommandEvent();
    // 25.
    ShowSplashScreen();
    // 26.
    StartupTrace("Load flash");
    LoadMovieAndFinishSetUp();
  }
  // 27. "11".
  ReleaseColourSampling();
  SetStartQuality();
  ExportCommandLineToMovie();
  StartupTrace("11");
  // 28.
  if (!settings.Flag(offsets::kRectangularMode)) GiveInitialTransparency();
  // 29.
  StartPlayback();
  // 30.
  RunBeforeShowCommand();
  // 31. "15".
  StartupTrace("15");
  SetEnvironmentForChildren();
  // 32. "16".
  StartupTrace("16");
  SetUpDocking();
  // 33. "17".
  StartupTrace("17");
  formReady = true;
  CallPluginsBeforeShow();
}

void TfrmMain::RunShowStep() { FormShow(); }

// Show step.
void TfrmMain::FormShow() {
  // 1.
  StartupTrace("18");
  if (abortFlag || abandonFlag) return;
  // 2.
  StartupTrace("19");
  if (settings.Int32(offsets::kHideTaskbarButton) == 1) ::ShowWindow(Application::Instance().Handle(), SW_HIDE);
  LoadPreferences();
  // 3.
  InstallCustomCursor();
  // 4.
  StartupTrace("20");
  RegisterEngineVarsFile();
  // 5.
  if (setupOnly) {
    EnableSetupDelayTimer();
    return;
  }
  // 6.
  StartBackgroundAudio();
  StartupTrace("21");
  if (SystemTrayIconPreference()) MoveToTrayIfWanted();
  UpdateDesktopShortcut();
  // 7. and 8.
  ComputeMovieSize();
  const startup::WindowSize size = SizeAndPlaceWindow();
  // 9. "23", also after a full-screen start.
  StartupTrace("23");
  PlaceAtRememberedPosition(size);
  // 10.
  SetShowCommand(settings.Byte(offsets::kStartMaximised) != 0 ? SW_SHOWMAXIMIZED : SW_SHOW);
  RegisterAppBarIfAllowed();
  // 11.
  SetJoystickKeys();
  // 12.
  StartupTrace("24");
  RememberWindowBounds();
  FitPlayerToClientForced();
  StartupTrace("25");
  ::SetActiveWindow(Handle());
  StartupTrace("26");
  CreateEngineTimer();
  ResolveWindowColour();
  // 13.
  if (settings.Int32(offsets::kFullScreenPending) == 1 && !Application::Instance().Minimized()) {
    settings.SetInt32(offsets::kFullScreenPending, 0);
    ::PostMessageA(Handle(), messages::kWmSetFullScreen, 1, 0);
  }
  StartupTrace("27");
}

// Close step: the window may always close.
void TfrmMain::FormClose(framework::CloseAction&) {
  // 1.
  LeaveFullScreen();
  RemoveAppBar();
  // 2.
  DeactivatePlayerUserInterface();
  // 3.
  ShowCreditsScreen();
}

// Destroy step.
void TfrmMain::FormDestroy() {
  // 1.
  DisablePlayerFitting();
  CloseSingleInstanceMutex();
  UnloadPlugins();
  // 2.
  if (abortFlag) return;
  // 3.
  RestoreDisplayMode();
  RemoveKeyboardHooks();
  // 4.
  StopBackgroundAudio();
  // 5.
  FreeWindowList();
  FreeShapeBuffers();
  RemoveTrayIcon();
  // 6.
  RemoveExtractedItems();
  RemoveSystemKeyLock();
  RemoveWorkingFolder();
}

// --- Steps owned here ---

void TfrmMain::HideOrShowMousePointer() {
  ::ShowCursor(settings.Int32(offsets::kHideMousePointer) == 1 ? FALSE : TRUE);
}

void TfrmMain::SetCaptionAndTitle() {
  std::string caption = settings.Text(offsets::kCaption);
  SetCaption(caption);
  Application::Instance().SetTitle(caption);
}

void TfrmMain::TakeDesktopRect() {
  int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  desktopRect = RECT{left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void TfrmMain::ScanMovieHeader() {
  frameRate = 12.0f;
  ChunkedMemoryStream& movie = itemPasses.MovieStream();
  movieHeader = player::MovieHeader{};
  if (movie.Size() > player::kPersistedMoviePrefixSize) {
    movie.Seek(player::kPersistedMoviePrefixSize);
    movieHeader = player::ScanMovieHeader(movie);
    movie.Seek(0);
  }
  if (movieHeader.version >= 3) frameRate = player::FrameRateOf(movieHeader);
}

void TfrmMain::ChooseTargetMonitor() {
  startup::MonitorChoice choice =
      startup::ChooseMonitor(GatherMonitors(), options_.commandLine.monitorChoice,
                             settings.Int32(offsets::kAllMonitors) == 1, settings.Int32(offsets::kMonitorNumber));
  for (const std::string& message : choice.messages) framework::ShowMessage(message);
  monitorRect = RECT{choice.monitorRect.left, choice.monitorRect.top, choice.monitorRect.right,
                     choice.monitorRect.bottom};
}

void TfrmMain::ExportCommandLineToMovie() {
  if (!flashPlayer || !flashPlayer->Exists()) return;
  const std::vector<std::string>& arguments = options_.arguments;
  for (std::size_t i = 0; i < arguments.size(); ++i)
    flashPlayer->SetVariable(L"Param" + std::to_wstring(i + 1), framework::WideFromAnsi(arguments[i]));
  flashPlayer->SetVariable(L"ParamCount", std::to_wstring(arguments.size()));
}

void TfrmMain::RunBeforeShowCommand() {
  if (std::optional<std::string> command = startup::BeforeShowCommand(settings.Text(offsets::kBeforeShowCommand)))
    RunProgram(*command);
}

void TfrmMain::ComputeMovieSize() {
  movieWidth = player::MovieWidth(movieHeader);
  movieHeight = player::MovieHeight(movieHeader);
}

// Size and placement (show step 8, with step 9's remembered position).
startup::WindowSize TfrmMain::SizeAndPlaceWindow() {
  startup::PlacementInput input;
  input.fullScreenStart = settings.Byte(offsets::kForcedFullScreen) != 0;
  input.customSize = settings.Byte(offsets::kCustomWindowSize) != 0;
  input.width = settings.Int32(offsets::kWindowWidth);
  input.height = settings.Int32(offsets::kWindowHeight);
  input.percentSize = settings.Int32(offsets::kSizeInPercent) != 0;
  input.movieWidth = movieWidth;
  input.movieHeight = movieHeight;
  input.monitor = startup::Rect{monitorRect.left, monitorRect.top, monitorRect.right, monitorRect.bottom};
  input.horizontalMode = settings.Int32(offsets::kHorizontalPlacement);
  input.verticalMode = settings.Int32(offsets::kVerticalPlacement);
  input.left = settings.Int32(offsets::kHorizontalPosition);
  input.top = settings.Int32(offsets::kVerticalPosition);
  // The frame of the window's current style, without a menu.
  RECT frame{0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongA(Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongA(Handle(), GWL_EXSTYLE)));
  input.frameWidth = frame.right - frame.left;
  input.frameHeight = frame.bottom - frame.top;

  startup::WindowSize size = startup::InitialSize(input);
  // 1. Full-screen start: the monitor, and full-screen is requested.
  if (input.fullScreenStart) {
    settings.SetInt32(offsets::kFullScreenPending, 1);
    ::SetWindowPos(Handle(), nullptr, monitorRect.left, monitorRect.top, size.width, size.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return size;
  }
  // 3. to 6. The floating rectangle, the remembered position, docking at start.
  RememberFloatingRect(size);
  bool placed = false;
  if (settings.Byte(offsets::kRememberPosition) == 0) placed = DockAtStart(size);
  if (!placed) {
    startup::WindowPosition position = startup::AlignedPosition(input, size);
    ::SetWindowPos(Handle(), nullptr, position.left, position.top, size.width, size.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return size;
}

// Show step 9: the remembered position, or the settings' position when
// there is none. Without one the window still gets the size computed in
// step 8, so it never keeps the size it was created with.
void TfrmMain::PlaceAtRememberedPosition(const startup::WindowSize& size) {
  if (settings.Byte(offsets::kRememberPosition) != 0 && !RestoreRememberedPosition()) {
    ::SetWindowPos(Handle(), nullptr, settings.Int32(offsets::kHorizontalPosition),
                   settings.Int32(offsets::kVerticalPosition), size.width, size.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// --- Answers to the main window's procedures ---

void TfrmMain::SetPlayerMenu(bool menu) {
  if (flashPlayer) flashPlayer->SetMenu(menu);
}

SIZE TfrmMain::PlayerSize() {
  if (!flashPlayer) return SIZE{};
  return SIZE{flashPlayer->Width(), flashPlayer->Height()};
}

void TfrmMain::SetPlayerHeight(int height) {
  if (flashPlayer) flashPlayer->SetHeight(height);
}

void TfrmMain::SetPlayerWidth(int width) {
  if (flashPlayer) flashPlayer->SetWidth(width);
}

void TfrmMain::AlignPlayerToClient() {
  if (!flashPlayer) return;
  RECT client = ClientBounds();
  flashPlayer->SetBounds(0, 0, client.right, client.bottom);
}

void TfrmMain::UiActivatePlayer() {
  if (flashPlayer) flashPlayer->UIActivate();
}

void TfrmMain::DrawPlayer(HDC dc, const RECT* bounds) {
  if (!flashPlayer) return;
  flashPlayer->Draw(dc, bounds ? *bounds : flashPlayer->ObjectRect());
}

}  // namespace vorlane::app
