#pragma once
// Help when the player is missing or older than the movie: offer the packed
// installer, or a generated web page that makes the browser install the
// control, or say that it is missing. The browser and the download location
// of the control's cabinet are settings of ours (environment variables
// VORLANE_BROWSER and VORLANE_PLAYER_CABINET replace the defaults), so tests
// can put a program of their own in the browser's place.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/settings/settings_record.h"

namespace vorlane::player {

struct InstallHelpSettings {
  std::string browser = "iexplore.exe";
  std::string cabinetLocation = "http://download.invalid/player/install.cab";
};

// The defaults, replaced by the environment variables when they are set.
[[nodiscard]] InstallHelpSettings InstallHelpFromEnvironment();

// The system temporary folder, with its trailing backslash.
[[nodiscard]] std::string TemporaryFolder();

// ShellExecuteEx "Open" of file with parameters, waiting for the program to
// end while the application's messages are processed; its exit code, or -1
// when it could not be started or its exit code not read.
int RunAndWait(const std::string& file, const std::string& parameters, int show);

// The "SUCCESSSWF" resource of this executable; empty when absent.
[[nodiscard]] std::span<const std::uint8_t> SuccessMovieResource() noexcept;

// Places the success movie and the page in the temporary folder (reusing
// unchanged files of earlier runs) and returns the page's path, in double
// quotes when it holds a space. Throws when a file cannot be written.
[[nodiscard]] std::string BuildInstallationPage(const InstallHelpSettings& help,
                                                std::span<const std::uint8_t> successMovie);

struct InstallOffer {
  HWND owner = nullptr;
  std::uint8_t movieVersion = 0;
  InstallHelpSettings help;
  // Extracts the packed installer into the temporary folder; its path, or empty.
  std::function<std::string()> extractInstaller;
  // Creates and checks the player again; true when it is now usable.
  std::function<bool()> playerAvailable;
  // The question box; the default is a message box with Yes and Cancel.
  std::function<bool(HWND owner, const std::string& text)> confirm;
  // The box when nothing is offered; the default is an error message box.
  std::function<void(HWND owner, const std::string& text)> report;
};

// Runs the offer the settings choose (offset 4512 installer, 4513 web page,
// otherwise the error box). The caller checks for a player afterwards.
void OfferInstallation(const settings::SettingsRecord& record, const InstallOffer& offer);

// The error box's text when no installation is offered.
[[nodiscard]] std::string MissingPlayerText(std::uint8_t movieVersion);

}  // namespace vorlane::player
