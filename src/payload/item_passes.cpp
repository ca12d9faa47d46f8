#include "payload/item_passes.h"

#include <windows.h>

#include <vector>

namespace vorlane::payload {

ItemPasses::ItemPasses(ContainerFileSystem& fileSystem) : fileSystem_(fileSystem), router_(ownPlatform_) {}

ItemPasses::ItemPasses(ContainerFileSystem& fileSystem, items::ItemPlatform& platform)
    : fileSystem_(fileSystem), router_(platform) {}

void ItemPasses::RunPass(const std::string& extractPath) {
  TOxaExeAppender appender(fileSystem_);
  appender.UseCurrentExeOnExtract = sourceFile_.empty();
  appender.ExeFile = sourceFile_;
  appender.ExtractPath = extractPath;
  sawTaggedItem_ = false;
  appender.OnExtractFile = [this](TOxaExeAppender& sender, std::string& fileName, std::string& directory,
                                  bool& ignore) {
    if (!sender.ItemTag.empty()) sawTaggedItem_ = true;
    router_.OnExtractFile(sender.ItemTag, sender.ExtractPath, sender.ExtractStream, fileName, directory, ignore);
  };
  appender.Extract(items::kPayloadSession);
}

void ItemPasses::PadSettingsStream() {
  static constexpr std::uint8_t kZeros[8] = {};
  settingsStream_.Seek(settingsStream_.Size());
  while (settingsStream_.Size() < items::kSettingsSize) settingsStream_.Write(kZeros, sizeof kZeros);
}

ItemPasses::~ItemPasses() { (void)FinishStartedSettingsPass(); }

bool ItemPasses::ReadSettingsAndMovie() noexcept {
  bool result = false;
  try {
    settingsStream_ = MemoryStream();
    movieStream_ = ChunkedMemoryStream(std::vector<std::uint8_t>(items::kMovieReserved, 0));
    movieStream_.Seek(items::kMovieReserved);
    router_.tagScan = false;
    router_.fullExtraction = false;
    router_.installerPass = 0;
    router_.settingsStream = &settingsStream_;
    router_.movieStream = &movieStream_;
    RunPass(std::string());
    result = true;
    router_.taggedPayload = sawTaggedItem_;
  } catch (...) {
    result = false;
  }
  try {
    PadSettingsStream();
  } catch (...) {
    result = false;
  }
  return result;
}

unsigned long __stdcall ItemPasses::RunStartedPass(void* passes) noexcept {
  auto& self = *static_cast<ItemPasses*>(passes);
  ::SetEvent(self.startedPassRunning_);
  self.startedPassResult_ = self.ReadSettingsAndMovie();
  return 0;
}

void ItemPasses::StartSettingsPass() noexcept {
  if (settingsPassRan_ || startedPass_) return;
  startedPassRunning_ = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!startedPassRunning_) return;
  startedPass_ = ::CreateThread(nullptr, 0, RunStartedPass, this, 0, nullptr);
  // A thread only runs once the loader lets it in; waiting for that here
  // keeps it from waiting behind the libraries that COM loads next.
  if (startedPass_) {
    ::WaitForSingleObject(startedPassRunning_, 1000);
  } else {
    ::CloseHandle(startedPassRunning_);
    startedPassRunning_ = nullptr;
  }
}

bool ItemPasses::FinishStartedSettingsPass() noexcept {
  if (!startedPass_) return false;
  ::WaitForSingleObject(startedPass_, INFINITE);
  ::CloseHandle(startedPass_);
  ::CloseHandle(startedPassRunning_);
  startedPass_ = startedPassRunning_ = nullptr;
  return true;
}

bool ItemPasses::SettingsPass() noexcept {
  if (settingsPassRan_) return settingsPassResult_;
  settingsPassRan_ = true;
  settingsPassResult_ = FinishStartedSettingsPass() ? startedPassResult_ : ReadSettingsAndMovie();
  return settingsPassResult_;
}

void ItemPasses::InstallerPass() {
  struct Reset {
    items::ItemRouter& router;
    ~Reset() { router.installerPass = 0; }
  } reset{router_};
  router_.installerPass = 1;
  router_.fullExtraction = false;
  router_.tagScan = false;
  RunPass(std::string());
}

const std::string& ItemPasses::PlayerPass(const std::string& workingFolder) {
  struct Reset {
    items::ItemRouter& router;
    ~Reset() { router.playerPass = false; }
  } reset{router_};
  router_.builtInPlayerPath.clear();
  router_.playerPass = true;
  router_.fullExtraction = false;
  router_.tagScan = false;
  RunPass(items::WithTrailingBackslash(workingFolder));
  return router_.builtInPlayerPath;
}

bool ItemPasses::TagScanPass() {
  if (settingsPassRan_ && settingsPassResult_) return router_.taggedPayload;
  struct Reset {
    items::ItemRouter& router;
    ~Reset() { router.tagScan = false; }
  } reset{router_};
  router_.tagScan = true;
  RunPass(std::string());
  return router_.taggedPayload;
}

void ItemPasses::FullPass(const std::string& workingFolder, bool keyLockWanted) {
  router_.lists.Clear();
  router_.keyLockWanted = keyLockWanted;
  router_.tagScan = false;
  router_.installerPass = 0;
  router_.fullExtraction = true;
  RunPass(items::WithTrailingBackslash(workingFolder));
}

}  // namespace vorlane::payload
