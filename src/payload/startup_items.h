#pragma once
// The start-up routine's item steps, in the order the main window runs them:
// folder mode, tag scan, working folder and initial directory (step 14);
// the full pass behind the wait window (step 19); and the removal at the
// destroy step.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "core/settings/settings_record.h"
#include "framework/form.h"
#include "payload/item_passes.h"
#include "payload/item_removal.h"
#include "payload/working_folder.h"

namespace vorlane::payload {

struct WorkingFolderSetup {
  WorkingFolder folder;
  // True: the program keeps the current directory instead of switching to
  // the working folder.
  bool initialDirectoryMode = false;
  // The current directory after this step, without a trailing backslash.
  std::string initialDirectory;
};

// Step 14: with folder mode (record offset 4604) 0 the executable's folder
// becomes current and the tag scan runs; then the working folder is made
// and, unless the initial-directory mode keeps it, becomes current.
// Throws the reader's errors and "Can't create dir " + path.
[[nodiscard]] WorkingFolderSetup SetUpWorkingFolder(ItemPasses& passes, const settings::SettingsRecord& record);

struct WaitWindowHooks {
  // Processes pending window messages; the application's by default.
  std::function<void()> processMessages;
  // Sleeps between the rounds that keep the wait window up; Sleep by default.
  std::function<void(unsigned milliseconds)> sleep;
  // Makes the wait window from its caption and message; the start-up gives the
  // screens' one, so this folder needs no screen of its own. Without it no
  // window is shown, and the rounds are not waited.
  std::function<std::unique_ptr<framework::Form>(const std::string& caption, const std::string& message)>
      makeWaitWindow;
  // Called with the wait window's handle once it is shown (tests look at it).
  std::function<void(HWND window)> shown;
};

// Step 19: when record offset 9312 is 1, the wait window (caption from
// offset 20, message from 9316) is shown first and, for a payload file
// smaller than 20,000,000 bytes, kept up for ten rounds of processing
// messages and sleeping 100 ms; then the full pass runs. The window is
// freed also when the pass fails.
void RunFullPass(ItemPasses& passes, const settings::SettingsRecord& record, const std::string& workingFolder,
                 bool keyLockWanted, const WaitWindowHooks& hooks = {});

// The system-key lock library is extracted only when the lock is wanted:
// record offset 4572 or 4612 non-zero.
[[nodiscard]] bool KeyLockWanted(const settings::SettingsRecord& record) noexcept;

// The path of the file the passes read (the running executable by default).
[[nodiscard]] std::string PayloadFilePath(const ItemPasses& passes);

}  // namespace vorlane::payload
