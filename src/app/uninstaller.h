#pragma once
// Uninstaller mode ("/UNINSTALL" <list file>): confirm with the texts an
// installer stored in the registry, carry out the list file from its last
// line to its first, leave a batch file that deletes the executable once
// this process has ended, schedule the executable's folder for removal at
// the next restart (NT family), report success. The main window is never
// created and the payload never read.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlane::app {

// What the uninstaller does to the outside world that tests replace. Every
// empty member means the real thing.
struct UninstallerSeams {
  // A modal message dialog with the given button captions (in the order of
  // the buttons of `type`); returns the button id (IDYES, IDNO, IDOK, ...).
  std::function<int(const std::string& text, const std::string& caption, UINT type,
                    const std::vector<std::string>& buttonCaptions)>
      showDialog;
  // The framework's error report.
  std::function<void(const std::string& text)> reportError;
  std::function<std::string()> executablePath;
  // Starts the clean-up batch file with its window hidden.
  std::function<void(const std::string& batchPath)> startBatch;
  // Delay-until-reboot removal of a folder (called on the NT family only).
  std::function<void(const std::string& folder)> scheduleFolderRemoval;
  std::function<bool()> isNtFamily;
};

// arguments[0] is the first argument ("/UNINSTALL"), arguments[1] the list
// file or "/DELETEEXE". Returns the process exit status, 0 in every case.
int RunUninstaller(const std::vector<std::string>& arguments, const UninstallerSeams& seams = {});

// The same for the process's own command line.
int RunUninstaller();

}  // namespace vorlane::app
