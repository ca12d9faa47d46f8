// The main window's steps that belong to the player host.

#include "app/main_form.h"
#include "core/player/movie_loading_rules.h"
#include "core/player/player_choice.h"
#include "core/prefs/preferences.h"
#include "core/settings/offsets.h"
#include "player/call_patch.h"
#include "player/missing_player.h"

namespace vorlane::app {

namespace offsets = vorlane::settings;

// The sources in the author's order; one that is missing or older than the
// movie gives way to the next. The last one tried stays as it is, so the
// missing-player flow sees what it always saw.
bool TfrmMain::CreateAndCheckPlayer() {
  if (!flashPlayer) flashPlayer = std::make_unique<player::FlashPlayerControl>();
  const RECT client = ClientBounds();
  const auto choices = player::PlayerChoices(itemPasses.BuiltInPlayerPacked(), itemPasses.BuiltInPlayerOrder());
  for (std::size_t i = 0; i < choices.size(); ++i) {
    bool ready = false;
    if (choices[i] == player::PlayerSource::System) {
      ready = player::CreateAndCheckPlayer(*flashPlayer, Handle(), client, movieHeader.version);
    } else if (LoadBuiltInPlayer()) {
      (void)flashPlayer->Create(Handle(), client, *builtInPlayer_->Factory());
      ready = flashPlayer->Exists() && player::PlayerMeetsMovie(flashPlayer->FlashVersion(), movieHeader.version);
    } else {
      flashPlayer->Free();
    }
    if (ready) return true;
    if (i + 1 < choices.size()) flashPlayer->Free();
  }
  return false;
}

bool TfrmMain::LoadBuiltInPlayer() {
  if (builtInPlayer_ && builtInPlayer_->Loaded()) return true;
  try {
    SetUpWorkingFolder();
    const std::string path = itemPasses.PlayerPass(workingFolder.folder.path);
    if (path.empty()) return false;
    if (!builtInPlayer_) builtInPlayer_ = std::make_unique<player::BuiltInPlayer>();
    if (builtInPlayer_->Load(path, workingFolder.folder.path)) return true;
    // A damaged or foreign file is not left behind.
    builtInPlayer_->UnloadAndRemove();
  } catch (...) {
    // A damaged item: the next choice, or the missing-player help.
  }
  return false;
}

void TfrmMain::RemoveBuiltInPlayer() {
  // A start-up that ended early (the destroy step then removes nothing) may
  // still have made the working folder for the built-in player.
  if (!builtInPlayer_ && !(abortFlag && workingFolderReady_)) return;
  flashPlayer.reset();
  if (builtInPlayer_) builtInPlayer_->UnloadAndRemove();
  builtInPlayer_.reset();
  RemoveWorkingFolder();
}

void TfrmMain::RunPlayerAvailabilityFlow() {
  // A player older than the movie counts as missing.
  if (flashPlayer) flashPlayer->Free();
  player::InstallOffer offer;
  offer.owner = Handle();
  offer.movieVersion = movieHeader.version;
  offer.help = player::InstallHelpFromEnvironment();
  offer.extractInstaller = [this] {
    itemPasses.InstallerPass();
    return itemPasses.InstallerPath();
  };
  offer.playerAvailable = [this] { return CreateAndCheckPlayer(); };
  player::OfferInstallation(settings, offer);
  if (flashPlayer && flashPlayer->Exists() && !CreateAndCheckPlayer()) flashPlayer->Free();
}

struct TfrmMain::PlayerMenuPart final : player::PlayerMenuHost {
  explicit PlayerMenuPart(TfrmMain& form) : form(form) {}
  ~PlayerMenuPart() override { player::SetPlayerMenuHost(nullptr); }

  HWND MainWindow() override { return form.Handle(); }
  const settings::SettingsRecord& MenuSettings() override { return form.settings; }
  player::EngineMenuState MenuState() override {
    const prefs::Preferences& current = prefs::Current();
    return {current.AlwaysOnTop == 1, current.Mute == 0, current.AudioMute == 0, current.WindowsStartup == 1,
            ::IsZoomed(form.Handle()) != FALSE};
  }
  void ChooseCustomLine(std::uint32_t id) override { (void)form.ChooseCustomLine(id); }

  TfrmMain& form;
};

void TfrmMain::PlayerMenuPartDeleter::operator()(PlayerMenuPart* part) const noexcept {
  std::default_delete<PlayerMenuPart>()(part);
}

// The player's calls for files, sound, the cursor, its host name and its
// menu become the engine's, from here to the end of the process.
void TfrmMain::InstallPlayerInterception() {
  if (!playerMenuPart_) playerMenuPart_.reset(std::make_unique<PlayerMenuPart>(*this).release());
  player::SetPlayerMenuHost(playerMenuPart_.get());
  (void)player::InstallPlayerCallReplacements(flashPlayer ? flashPlayer->Module() : nullptr);
}

// Window mode "Transparent" (the control is already a child of the main
// window); the windowless in-place object is queried once, here.
void TfrmMain::PlayerSetUpBeforeLoad() {
  if (!flashPlayer || !flashPlayer->Exists()) return;
  flashPlayer->SetWMode(player::kWModeTransparent);
  windowlessObject_ = flashPlayer->QueryWindowlessObject();
}

// The key colour on the form's device context, and the player's background
// in it unless rectangular.
void TfrmMain::ColourMatching() {
  framework::WindowDC dc(Handle());
  const std::uint32_t key = startupColours.Match(dc.Get());
  if (flashPlayer && flashPlayer->Exists() && !settings.Flag(offsets::kRectangularMode))
    flashPlayer->SetBackgroundColor(static_cast<long>(key));
}

void TfrmMain::LoadMovieAndFinishSetUp() {
  if (!flashPlayer || !flashPlayer->Exists()) return;
  (void)player::LoadMovieFromMemory(*flashPlayer, itemPasses.MovieStream());
  player::playerVersion6() = player::IsVersion6OrLater(flashPlayer->FlashVersion());
  // The loaded movie drawn over the form's size into the sampling bitmap.
  const RECT bounds = Bounds();
  startupColours.Sample(*flashPlayer, bounds.right - bounds.left, bounds.bottom - bounds.top);
  player::FinishAfterLoad(*flashPlayer, settings.Flag(offsets::kRectangularMode), startupColours.keyColour());
}

void TfrmMain::AdjustFrameTimer() {
  player::AdjustFrameTimer(Handle(), frameRate, flashPlayer && flashPlayer->Windowless());
}

void TfrmMain::SetStartQuality() {
  if (flashPlayer && flashPlayer->Exists())
    player::ApplyStartQuality(*flashPlayer, settings, window::layeredAvailable());
}

void TfrmMain::StartPlayback() {
  if (flashPlayer && flashPlayer->Exists()) player::StartPlayback(*flashPlayer, settings);
}

void TfrmMain::DeactivatePlayerUserInterface() {
  if (flashPlayer && flashPlayer->Exists()) flashPlayer->UIDeactivate();
}

}  // namespace vorlane::app
