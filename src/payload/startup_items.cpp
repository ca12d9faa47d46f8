#include "payload/startup_items.h"

#include <windows.h>

#include <memory>

#include "core/items/item_rules.h"
#include "core/settings/offsets.h"
#include "framework/application.h"
#include "framework/text.h"
#include "payload/item_platform.h"

namespace vorlane::payload {

namespace {

constexpr std::uint64_t kSmallPayload = 20000000;
constexpr int kWaitRounds = 10;
constexpr unsigned kWaitRoundMilliseconds = 100;

std::string CurrentDirectory() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetCurrentDirectoryA(MAX_PATH, buffer);
  return (length > 0 && length <= MAX_PATH) ? std::string(buffer, length) : std::string();
}

std::uint64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void ProcessMessages(const WaitWindowHooks& hooks) {
  if (hooks.processMessages) {
    hooks.processMessages();
  } else {
    framework::Application::Instance().ProcessMessages();
  }
}

}  // namespace

bool KeyLockWanted(const settings::SettingsRecord& record) noexcept {
  return record.Int32(settings::kSuppressTaskSwitching) != 0 || record.Int32(settings::kSuppressScreenSaver) != 0;
}

std::string PayloadFilePath(const ItemPasses& passes) {
  return passes.SourceFile().empty() ? framework::ExecutablePath() : passes.SourceFile();
}

WorkingFolderSetup SetUpWorkingFolder(ItemPasses& passes, const settings::SettingsRecord& record) {
  const std::int32_t folderMode = record.Int32(settings::kFolderMode);
  bool tagged = false;
  if (items::NeedsTagScan(folderMode)) {
    ::SetCurrentDirectoryA(ExecutableFolder().c_str());
    tagged = passes.TagScanPass();
  }
  WorkingFolderSetup setup;
  setup.folder = CreateWorkingFolder();
  setup.initialDirectoryMode = items::InitialDirectoryMode(folderMode, tagged);
  if (setup.initialDirectoryMode) {
    setup.initialDirectory = items::WithoutTrailingBackslash(CurrentDirectory());
  } else {
    setup.initialDirectory = setup.folder.path;
    ::SetCurrentDirectoryA(setup.folder.path.c_str());
  }
  return setup;
}

void RunFullPass(ItemPasses& passes, const settings::SettingsRecord& record, const std::string& workingFolder,
                 bool keyLockWanted, const WaitWindowHooks& hooks) {
  std::unique_ptr<framework::Form> wait;
  if (record.Switch(settings::kShowWaitWindow) && hooks.makeWaitWindow) {
    wait = hooks.makeWaitWindow(record.Text(settings::kCaption), record.Text(settings::kWaitWindowMessage));
    wait->Show();
    if (hooks.shown) hooks.shown(wait->Handle());
    ProcessMessages(hooks);
    if (FileSize(PayloadFilePath(passes)) < kSmallPayload) {
      for (int round = 0; round < kWaitRounds; ++round) {
        ProcessMessages(hooks);
        if (hooks.sleep) {
          hooks.sleep(kWaitRoundMilliseconds);
        } else {
          ::Sleep(kWaitRoundMilliseconds);
        }
      }
    }
  }
  // The wait window goes with `wait`, also when the pass throws.
  passes.FullPass(workingFolder, keyLockWanted);
}

}  // namespace vorlane::payload
