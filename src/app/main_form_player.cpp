// The main window's steps that belong to the player host.

#include "app/main_form.h"
#include "core/settings/offsets.h"
#include "player/missing_player.h"

namespace vorlane::app {

namespace offsets = vorlane::settings;

namespace {
constexpr long kVersion6 = 0x00060000;
}

bool TfrmMain::CreateAndCheckPlayer() {
  if (!flashPlayer) flashPlayer = std::make_unique<player::FlashPlayerControl>();
  RECT client = ClientBounds();
  return player::CreateAndCheckPlayer(*flashPlayer, Handle(), client, movieHeader.version);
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

void TfrmMain::InstallPlayerInterception() {}

void TfrmMain::PlayerSetUpBeforeLoad() {
  if (!flashPlayer) return;
  flashPlayer->SetWMode(player::kWModeTransparent);
}

void TfrmMain::ColourMatching() {}

void TfrmMain::LoadMovieAndFinishSetUp() {
  if (!flashPlayer || !flashPlayer->Exists()) return;
  player::LoadMovieFromMemory(*flashPlayer, itemPasses.MovieStream());
  player::playerVersion6() = flashPlayer->FlashVersion() >= kVersion6;
  player::FinishAfterLoad(*flashPlayer, settings.Flag(offsets::kRectangularMode), startupColours.keyColour());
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
