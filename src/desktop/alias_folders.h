#pragma once
// The folders behind the path aliases, from the platform: the engine's own
// folder, the user's documents and application data (looked up at first use
// and kept; an empty answer is looked up again next time) and the working
// folder, which the payload side knows.

#include <functional>
#include <mutex>
#include <string>

#include "core/commands/movie_text.h"

namespace vorlane::desktop {

class ShellAliasFolders final : public commands::AliasFolders {
 public:
  // workingFolder: answers the run's working folder (may be empty before it exists).
  explicit ShellAliasFolders(std::function<std::string()> workingFolder = {});

  std::string EngineFolder() override;
  std::string Documents() override;
  std::string ApplicationData() override;
  std::string WorkingFolder() override;
  void SetWorkingFolder(std::function<std::string()> workingFolder);

  // The special folder lookup itself; tests replace it.
  std::function<std::string(int csidl)> lookUpSpecialFolder;

 private:
  std::string Cached(std::string& slot, int csidl);
  std::function<std::string()> workingFolder_;
  // The player opens files on its own threads as well.
  std::mutex lock_;
  std::string documents_;
  std::string applicationData_;
};

// The process's folders, for the player's file calls; the start-up gives it
// the working folder once that exists.
[[nodiscard]] ShellAliasFolders& ProcessAliasFolders();
void SetProcessWorkingFolder(std::function<std::string()> workingFolder);

// The special folder from the shell without a trailing separator; empty when unknown.
[[nodiscard]] std::string SpecialFolder(int csidl);

}  // namespace vorlane::desktop
