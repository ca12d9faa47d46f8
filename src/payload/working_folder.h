#pragma once
// The per-run working folder in the system temporary folder: "Vrl_Rt",
// "Vrl_Rt1", ... The first candidate that can be created, or that exists
// but is not in use by a running copy (and can be reclaimed), is taken.
//
// A running copy also holds a named mutex for its folder as long as it runs.
// A copy that holds none of its files open would otherwise look unused, and
// the next copy would delete the files it is still running from; copies
// started at once would even take each other's folders half-way through
// their extraction. The system releases the mutex of a copy that ends in any
// way, so a killed copy's folder is reclaimed by the next run as before.

#include <string>

#include "win_shared/handles.h"

namespace vorlane::payload {

struct WorkingFolder {
  std::string path;  // without a trailing backslash
  int folderNumber = 0;
  std::string instanceSuffix;  // "_VRL_RT", "_VRL_RT1", ...
  framework::Handle claim;     // the folder's mutex, owned while the folder is ours
};

// The name of the mutex a running copy holds for a working folder path.
[[nodiscard]] std::string FolderClaimName(const std::string& folder);

// Creates the working folder below temporaryPath (the system's by default).
// Throws std::runtime_error("Can't create dir " + candidate) when a
// candidate can neither be created nor found existing.
[[nodiscard]] WorkingFolder CreateWorkingFolder();
[[nodiscard]] WorkingFolder CreateWorkingFolder(const std::string& temporaryPath);

// True when some file in the folder or below it cannot be opened for
// reading and writing with exclusive sharing. Names beginning with "." are
// passed over; links (reparse points) are tested themselves, never entered.
[[nodiscard]] bool FolderInUse(const std::string& folder);

// Deletes the folder with everything in it. Links inside it (junctions,
// symbolic links) are removed themselves; what they point to is never
// touched. True only when the folder is gone afterwards.
[[nodiscard]] bool DeleteFolderTree(const std::string& folder);

}  // namespace vorlane::payload
