#pragma once
// The main window, TfrmMain, and the fixed order in which it comes to life
// and goes away.
//
// Five hooks carry the order: the creation-parameters step (every time the
// native window is made), the start-up routine (once, right after the window
// is built), the show step, the close step and the destroy step. Each runs
// its numbered steps in order; a step that belongs to another subsystem is a
// named member function defined in the file of that subsystem
// (main_form_<subsystem>.cpp), so that subsystem fills it in without
// touching the order here. An unfilled step does nothing.
//
// Start-up errors travel as exceptions carrying the exact message text; the
// framework shows them and the rest of the start-up routine is skipped.

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/player/movie_header.h"
#include "core/settings/settings_record.h"
#include "core/startup/command_line.h"
#include "core/startup/placement.h"
#include "extensions/plugins.h"
#include "framework/form.h"
#include "framework/media_player.h"
#include "framework/timer.h"
#include "payload/item_passes.h"
#include "payload/startup_items.h"
#include "player/builtin_player.h"
#include "player/flash_player_control.h"
#include "player/movie_loading.h"
#include "core/window/docking.h"
#include "core/window/movement.h"
#include "screens/splash_screens.h"
#include "window/key_lock.h"
#include "window/main_window.h"
#include "app/shaped_form_link.h"

namespace vorlane::commands {
class MovieCommands;
struct BalloonRequest;
struct DdeNames;
}
namespace vorlane::player {
class PlayerMenuHost;
}
namespace vorlane::prefs {
class TSetupFrm;
}

namespace vorlane::app {

// What the program entry hands to the main window.
struct StartupOptions {
  startup::CommandLine commandLine;
  std::vector<std::string> arguments;  // without the program's own name
  // The file whose payload is read; empty = the running executable.
  std::string payloadFile;
  // Item passes whose settings pass the entry has already started (their
  // source is then the running executable); null: the window makes its own.
  std::unique_ptr<payload::ItemPasses> startedPasses;
};

// Quit codes carried by the quit request (the exit status stays 0).
inline constexpr int kQuitPayloadFailed = 2;
inline constexpr int kQuitPlayerMissing = 3;

class TfrmMain : public framework::Form, public window::MainWindowHooks {
 public:
  // Builds the window (creation-parameters step) and runs the start-up routine.
  explicit TfrmMain(StartupOptions options);
  ~TfrmMain() override;

  // The show step, for the program entry's tray start (the window stays hidden).
  void RunShowStep();

  // --- State of the start-up and shut-down sequence ---
  bool abortFlag = false;    // start-up failed: no show step, destroy does its first step only
  bool abandonFlag = false;  // another instance or a failed password: no message loop
  bool setupOnly = false;    // the first argument was "/C"
  bool formReady = false;    // set once, at the start-up routine's last step
  RECT monitorRect{};        // the target monitor
  RECT desktopRect{};        // the virtual desktop
  float frameRate = 12.0f;
  player::MovieHeader movieHeader;
  std::int32_t movieWidth = 0;
  std::int32_t movieHeight = 0;

  // The settings record, copied from the settings stream at every window creation.
  settings::SettingsRecord settings;
  // The payload's streams and item lists (the settings pass runs at the
  // first creation, or was started by the program entry).
 private:
  std::unique_ptr<payload::ItemPasses> ownedPasses_;

 public:
  payload::ItemPasses& itemPasses;
  payload::WorkingFolderSetup workingFolder;
  // The player control; null until start-up creates it.
  std::unique_ptr<player::FlashPlayerControl> flashPlayer;
  // The main window's replacement procedures, installed at start-up step 17.
  std::unique_ptr<window::MainWindow> mainWindow;
  player::StartupColours startupColours;
  // The movie commands' state, custom items and dispatcher (main_form_commands.cpp).
  [[nodiscard]] commands::MovieCommands& MovieCommands();

  [[nodiscard]] const StartupOptions& Options() const noexcept { return options_; }

  // --- MainWindowHooks the spine answers ---
  bool FormReady() override { return formReady; }
  SIZE MovieSize() override { return SIZE{movieWidth, movieHeight}; }
  void SetPlayerMenu(bool menu) override;
  SIZE PlayerSize() override;
  void SetPlayerHeight(int height) override;
  void SetPlayerWidth(int width) override;
  void AlignPlayerToClient() override;
  void UiActivatePlayer() override;
  void DrawPlayer(HDC dc, const RECT* bounds) override;
  HCURSOR CustomCursor() override { return customCursor_; }

  // --- MainWindowHooks of shaped painting and full-screen (main_form_window.cpp) ---
  void PaintShaped() override;
  bool FullScreen() override;
  bool MovieBoundsInUse() override;
  void FullScreenActivate(WPARAM wParam) override;
  void FullScreenPointerFeed() override;
  // Shaped painting and full-screen of this window, made on first use.
  [[nodiscard]] ShapedFormLink& Shaped();
  void AdjustFrameTimer() override;

  // --- MainWindowHooks of the movie notifications and movement (main_form_window.cpp) ---
  void DragNotification(bool moving) override;
  bool ResizeNotification(int widthTwips, int heightTwips) override;
  void ResizeKey(bool down) override;
  std::int32_t MovementMode() override;
  void MovementStep() override;
  void SetThrowVelocity(POINT velocity) override;
  // --- MainWindowHooks of docking (main_form_window.cpp) ---
  bool DockSizingClamp(RECT& sizing, WPARAM edge) override;
  void DockWindowDestroyed() override;
  bool AppBarRegistered() override;
  void AppBarNotification(WPARAM code, LPARAM) override;
  void DockActivate(WPARAM) override;
  bool Docked() override;
  RECT FloatRect() override;
  bool AnyDockEdgeEnabled() override;
  void RecordDockEdge() override;
  void RedockAfterDrag() override;
  void DockWindowPosChanged() override;
  // Docking to the screen edges (`requestedEdge`, `edgeState`, `floatRect` ...).
  [[nodiscard]] window::Docking& Docking();
  // `ApplyDockEdge`: set dock edge to the effective edge.
  virtual void ApplyDockEdge();

  // The DDE service and topic the lock library put into its shared block;
  // nullopt without the block or with unusable names (main_form_window.cpp).
  [[nodiscard]] std::optional<commands::DdeNames> KeyLockDdeNames();

  // The movement behaviours' state (`perchPhase`, `stepX`, `throwVelocity` ...).
  [[nodiscard]] window::MovementBehaviour& Movement();
  // Where the notifications write and send their keys: the movie's
  // variables and the main window.
  [[nodiscard]] window::NotificationSink& Notifications();
  // The player's SetVariable (main_form_commands.cpp); false when it failed.
  [[nodiscard]] bool SetMovieVariable(std::string_view name, std::string_view value);

 protected:
  void CreateParamsHook(framework::CreateParams& params) override;
  // The end of the main window's chain: the custom messages of shaped
  // painting and full-screen (WM_USER+120, WM_USER+124), and the menus' and
  // the tray's (WM_CONTEXTMENU, WM_USER+30, WM_USER+123).
  void WndProc(framework::Message& message) override;

 private:
  // The five hooks.
  void FormCreate();
  void FormShow();
  void FormClose(framework::CloseAction& action);
  void FormDestroy();

  // Start-up steps owned here.
  void HideOrShowMousePointer();
  void SetCaptionAndTitle();
  void TakeDesktopRect();
  void ScanMovieHeader();
  void ChooseTargetMonitor();
  void ExportCommandLineToMovie();
  void RunBeforeShowCommand();
  void SetEnvironmentForChildren();
  // Show steps owned here.
  void ComputeMovieSize();
  // Step 8; answers the size it gave the window.
  [[nodiscard]] startup::WindowSize SizeAndPlaceWindow();
  void PlaceAtRememberedPosition(const startup::WindowSize& size);

  // --- Steps of other subsystems, each defined in main_form_<subsystem>.cpp ---

  // Embedded items and working folder (main_form_payload.cpp).
  [[nodiscard]] bool RunSettingsPass();
  void ClearAudioAndCursorPaths();
  void CreateItemLists();
  void SetUpWorkingFolder();
  void AddWorkingFolderBackslash();
  void ClearItemLists();
  void RunFullPass();
  void InstallCustomCursor();
  void RemoveExtractedItems();
  void RemoveWorkingFolder();

  // Player host (main_form_player.cpp).
  [[nodiscard]] bool CreateAndCheckPlayer();
  // The built-in player extracted into the working folder (made early for
  // it) and loaded; false when it cannot be.
  [[nodiscard]] bool LoadBuiltInPlayer();
  // After the control is gone: the built-in player unloaded, its file and
  // then the working folder removed.
  void RemoveBuiltInPlayer();
  void RunPlayerAvailabilityFlow();
  void InstallPlayerInterception();
  void PlayerSetUpBeforeLoad();
  void ColourMatching();
  void LoadMovieAndFinishSetUp();
  void SetStartQuality();
  void StartPlayback();
  void DeactivatePlayerUserInterface();

  // Movie commands (main_form_commands.cpp).
  void ReadBrowserCommand();
  void CreateWindowList();
  void ConnectCommandEvent();
  void RegisterEngineVarsFile();
  void FreeWindowList();

  // Window behaviour (main_form_window.cpp).
  void CopyBounceSteps();
  void LookUpLayeredFunctions();
  void PatchPlayerGdiImports();
  void DecideBackgroundColour();
  void ReplaceWindowProcedures();
  void ReleaseColourSampling();
  void GiveInitialTransparency();
  void SetUpDocking();
  void RememberFloatingRect(const startup::WindowSize& size);
  [[nodiscard]] bool DockAtStart(const startup::WindowSize& size);
  [[nodiscard]] bool RestoreRememberedPosition();
  void RegisterAppBarIfAllowed();
  void RememberWindowBounds();
  void FitPlayerToClientForced();
  void CreateEngineTimer();
  void ResolveWindowColour();
  void LeaveFullScreen();
  void RemoveAppBar();
  void DisablePlayerFitting();
  void RestoreDisplayMode();
  void FreeShapeBuffers();
  void InstallSystemKeyLock();
  void RemoveSystemKeyLock();

  // Desktop integration (main_form_desktop.cpp).
  [[nodiscard]] bool AnotherInstanceRunning();
  void CreateSingleInstanceMutex();
  void CloseSingleInstanceMutex();
  void ApplyStartupEntry();
  void SetSoundOffFromPreferences();
  void StartBackgroundAudio();
  void MoveToTrayIfWanted();
  void UpdateDesktopShortcut();
  void SetJoystickKeys();
  void RemoveKeyboardHooks();
  void StopBackgroundAudio();
  void RemoveTrayIcon();
  // After the password step: the joysticks' disabled flags from the settings.
  void CopyJoystickDisabledFlags();
  // The end of the main window's chain for the desktop integration: the
  // key-down handler and the messages WM_USER+119, +121 and +122. True when
  // the message is done with.
  [[nodiscard]] bool DesktopMessage(framework::Message& message);
  // Key-down handler (`FormKeyDown`) with the message's key data; may set
  // key to 0 to suppress the key.
  void FormKeyDown(WORD& key, LPARAM keyData);
  // The player control's rectangle on the screen.
  [[nodiscard]] RECT PlayerScreenRect();
  struct DesktopPart;
  struct DesktopPartDeleter {
    void operator()(DesktopPart* part) const noexcept;
  };
  std::unique_ptr<DesktopPart, DesktopPartDeleter> desktopPart;
  // The single-instance mutex, the audio player, the joystick poll; made at first use.
  [[nodiscard]] DesktopPart& Desktop();

  // Preferences (main_form_prefs.cpp).
  void LoadPreferences();
  [[nodiscard]] bool AlwaysOnTopPreference();
  void EnableSetupDelayTimer();
  void LoadSettingsFromRegistry();
  // The nine values from the dialog's boxes (checked 1, else 0), hidden ones included.
  void SaveSettingsToRegistry(const std::array<bool, 9>& choices);
  // The four values the menu toggles change, from memory.
  void SaveSettingsToRegistry2();
  void TogglePreference(std::int32_t& value);
  void SetTopmostFromPreference();
  void ApplySetupChanges(const std::array<bool, 9>& choices);
  void Timer1Timer();

 public:
  // The menu toggles of engine commands 135 to 138 and the Setup dialog
  // (main_form_prefs.cpp); the menus and the tray call them.
  void ToggleAlwaysOnTop();
  void ToggleSound();
  void ToggleWindowsStartup();
  void ToggleMidi();
  // Destroys any open dialog without applying it, then shows a new one.
  void OpenSetupDialog();
  [[nodiscard]] bool SetupDialogVisible();
  // Destroys an open dialog without applying its changes.
  void DiscardSetupDialog();

  // The "then" steps of the toggles that belong to the desktop integration
  // (main_form_desktop.cpp): the start-up entry written or removed per
  // `WindowsStartup`, background audio stopped or resumed per `AudioMute`.
  void ApplyWindowsStartupPreference();
  void ApplyAudioMutePreference();
  // The background audio's media player (its device, mode and position).
  [[nodiscard]] framework::MediaPlayer& BackgroundAudioPlayer();

  // Engine commands 135 to 144 from any of the three menus (main_form_menus.cpp).
  void EngineCommand(UINT code) override;

  // --- Menus and the tray icon (main_form_menus.cpp) ---
  // The main context menu (`PopupMenu1`): rebuilt from the record, the
  // preferences and the player's state at each opening, then shown at `at`
  // (screen coordinates) and the choice carried out.
  void PopupMenu1Popup(POINT at);
  // The tray menu, once a single click on the icon is confirmed (`Timer2`).
  void ShowTrayMenu();
  // `MoveToTray`: adds the tray icon, replacing one already there; does not
  // hide the main window.
  void MoveToTray();
  // `Restore1Click2` (engine command 140): restores and raises the main window.
  void Restore1Click2();
  // The tray balloon of the movie's "balloon" command; only while the icon is there.
  void ShowBalloon(const commands::BalloonRequest& balloon);
  // The menu notification: `menuVariable` set to the caption, then `menuKey`
  // pressed and released on the main window; nothing while `menuKey` is 0.
  void SendMenuNotification(const std::string& caption);
  // The choice of custom menu line 41000 + i from any menu; false when no
  // line carries the identifier.
  bool ChooseCustomLine(UINT id);

 private:
  void ConnectApplicationEvents();
  void ApplicationEvents1Minimize();
  void ApplicationEvents1Restore();
  void ApplicationEvents1Deactivate();
  // The main window's messages of the menus and the tray; true when handled.
  bool MenusMessage(framework::Message& message);
  void TrayCallback(LPARAM mouseMessage);
  void CarryOutMenuChoice(UINT id);
  struct MenusPart;
  struct MenusPartDeleter {
    void operator()(MenusPart* part) const noexcept;
  };
  std::unique_ptr<MenusPart, MenusPartDeleter> menusPart;
  [[nodiscard]] MenusPart& Menus();

 private:

  // Extensions (main_form_extensions.cpp).
  void PrepareSatelliteTools();
  void ReadPluginTable();
  void LoadPlugins();
  void RunProgram(const std::string& command);
  void CallPluginsBeforeShow();
  void UnloadPlugins();

 public:
  // The program runner with the window about to be shown (the splash and
  // credits screens give their own); the custom item list is emptied first.
  void RunProgram(HWND window, std::string_view programText);
  // A prefixed command's text after its prefix, offered to the plug-ins;
  // true when one handled it (the text may have been replaced).
  [[nodiscard]] bool OfferCommandToPlugins(std::string& workingText);
  // WM_USER+125, posted at the first painting.
  void CallPluginsAfterShow();

 private:
  // The plug-in table and its libraries; made when the table is read.
  std::unique_ptr<extensions::PluginHost> plugins_;

  // Screens (main_form_screens.cpp).
  [[nodiscard]] bool PasswordCheck();
  void ShowSplashScreen();
  void ShowCreditsScreen();
  void ShowScreen(screens::ScreenKind kind);

 public:
  // The preference `SystemTray_Icon` (main_form_prefs.cpp), read by the
  // program entry for the tray start.
  [[nodiscard]] bool SystemTrayIconPreference();

 private:
  struct CommandsPart;
  struct CommandsPartDeleter {
    void operator()(CommandsPart* part) const noexcept;
  };
  std::unique_ptr<CommandsPart, CommandsPartDeleter> commandsPart;
  struct BehaviourPart;
  struct BehaviourPartDeleter {
    void operator()(BehaviourPart* part) const noexcept;
  };
  std::unique_ptr<BehaviourPart, BehaviourPartDeleter> behaviourPart_;
  StartupOptions options_;
  framework::ComPtr<IOleInPlaceObjectWindowless> windowlessObject_;
  std::unique_ptr<player::BuiltInPlayer> builtInPlayer_;
  bool workingFolderReady_ = false;
  std::unique_ptr<ShapedFormLink> shaped_;
  // What the edit of the player's own menu asks of this window (main_form_player.cpp).
  struct PlayerMenuPart;
  struct PlayerMenuPartDeleter {
    void operator()(PlayerMenuPart* part) const noexcept;
  };
  std::unique_ptr<PlayerMenuPart, PlayerMenuPartDeleter> playerMenuPart_;
  // The program's own cursor (show step 3), kept for the whole process; null without one.
  HCURSOR customCursor_ = nullptr;
  // The Setup delay of setup-only mode (one-shot, 333 ms) and the one Setup
  // dialog; the dialog reads settings, so it goes first.
  framework::Timer Timer1;
  struct SetupFormDeleter {
    void operator()(prefs::TSetupFrm* form) const noexcept;
  };
  std::unique_ptr<prefs::TSetupFrm, SetupFormDeleter> setupForm_;
  // Installed at start-up step 22, removed at the destroy step (main_form_window.cpp).
  window::SystemKeyLock keyLock_;
};

}  // namespace vorlane::app
