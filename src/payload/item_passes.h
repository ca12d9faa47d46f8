#pragma once
// The engine's reads of its own payload (session "DurOdavi"): the settings
// pass (settings and movie streams), the installer pass, the tag scan and
// the full pass into the working folder. Every pass makes its own reader,
// routes each item through the one handler (core/items/item_router.h) and
// frees the reader afterwards. This object holds the two streams, the
// lists of what was extracted and the paths later steps read; it lives as
// long as the main window.

#include <string>

#include "core/io/stream.h"
#include "core/items/item_router.h"
#include "core/payload/container.h"
#include "payload/item_platform.h"

namespace vorlane::payload {

class ItemPasses {
 public:
  // fileSystem and platform are not owned; the defaults are the system's.
  explicit ItemPasses(ContainerFileSystem& fileSystem = NativeFileSystem());
  ItemPasses(ContainerFileSystem& fileSystem, items::ItemPlatform& platform);
  ItemPasses(const ItemPasses&) = delete;
  ItemPasses& operator=(const ItemPasses&) = delete;
  // Waits for a settings pass still running on its own thread.
  ~ItemPasses();

  // The file whose payload is read; empty (the default) reads the running
  // executable, as the engine does. Tests point it at a built file.
  void SetSourceFile(std::string path) { sourceFile_ = std::move(path); }
  [[nodiscard]] const std::string& SourceFile() const noexcept { return sourceFile_; }

  // Settings pass, for the creation-parameters step. Runs once: the streams
  // are created and filled the first time; later calls read nothing and
  // return the first result, so a re-created window reuses the streams.
  // Every error is caught (false); the settings stream is padded with zeros
  // to at least 49,088 bytes in every case.
  [[nodiscard]] bool SettingsPass() noexcept;
  [[nodiscard]] bool SettingsPassRan() const noexcept { return settingsPassRan_; }
  // Starts the settings pass's reading on a thread of its own, so that the
  // payload is read while the program sets up COM and its first windows;
  // the next SettingsPass() waits for it and returns what it found. Nothing
  // else of this object may be used in between. When no thread can be
  // made, SettingsPass() reads as usual.
  void StartSettingsPass() noexcept;

  // The settings stream (the record is its first 49,088 bytes) and the movie
  // stream (8 reserved bytes, then the movie; in chunks, so that loading the
  // player can free it as the player takes it over).
  [[nodiscard]] MemoryStream& SettingsStream() noexcept { return settingsStream_; }
  [[nodiscard]] ChunkedMemoryStream& MovieStream() noexcept { return movieStream_; }
  [[nodiscard]] const std::string& MovieFileName() const noexcept { return router_.movieFileName; }

  // Installer pass (missing player control, the user accepted): extracts
  // the item "Flash ActiveX Installer" into the system temporary folder.
  // Throws the reader's errors; the pass is switched off again either way.
  void InstallerPass();
  [[nodiscard]] const std::string& InstallerPath() const noexcept { return router_.installerPath; }

  // The built-in player packed into the program, as the settings pass saw it.
  [[nodiscard]] bool BuiltInPlayerPacked() const noexcept { return router_.builtInPlayerPacked; }
  [[nodiscard]] const std::string& BuiltInPlayerOrder() const noexcept { return router_.builtInPlayerOrder; }
  // Extracts the built-in player into the working folder's root; its path
  // afterwards, empty when the payload has none. Throws the reader's errors.
  [[nodiscard]] const std::string& PlayerPass(const std::string& workingFolder);

  // Tag scan (folder mode 0): true when any item carries a tag. Throws the
  // reader's errors. After a settings pass that read the whole session the
  // answer is the one that pass saw (every item passed through it), so the
  // file is not opened and searched again.
  [[nodiscard]] bool TagScanPass();
  [[nodiscard]] bool TaggedPayload() const noexcept { return router_.taggedPayload; }

  // Full pass into workingFolder (trailing backslash added when missing).
  // The four lists are cleared first. Throws the reader's errors; items
  // finished before an error stay on disk and in the lists, so the removal
  // at exit still finds them.
  void FullPass(const std::string& workingFolder, bool keyLockWanted);

  // Start-up step 1: forget the audio and cursor paths.
  void ClearAudioAndCursorPaths() noexcept {
    router_.audioFilePath.clear();
    router_.cursorFilePath.clear();
  }

  [[nodiscard]] items::ItemLists& Lists() noexcept { return router_.lists; }
  [[nodiscard]] const items::ItemLists& Lists() const noexcept { return router_.lists; }
  [[nodiscard]] const std::string& KeyLockLibraryPath() const noexcept { return router_.keyLockLibraryPath; }
  void ClearKeyLockLibraryPath() noexcept { router_.keyLockLibraryPath.clear(); }
  [[nodiscard]] const std::string& AudioFilePath() const noexcept { return router_.audioFilePath; }
  [[nodiscard]] const std::string& CursorFilePath() const noexcept { return router_.cursorFilePath; }
  // Items the full or installer pass skipped because their name or tag
  // would have placed a file outside its folder.
  [[nodiscard]] const std::vector<std::string>& RejectedItems() const noexcept { return router_.rejectedItems; }

 private:
  void RunPass(const std::string& extractPath);
  void PadSettingsStream();
  // The settings pass's work: fills both streams; false on any error.
  bool ReadSettingsAndMovie() noexcept;
  bool FinishStartedSettingsPass() noexcept;
  static unsigned long __stdcall RunStartedPass(void* passes) noexcept;

  ContainerFileSystem& fileSystem_;  // not owned
  Win32ItemPlatform ownPlatform_;
  items::ItemRouter router_;
  std::string sourceFile_;
  MemoryStream settingsStream_;
  ChunkedMemoryStream movieStream_;
  bool settingsPassRan_ = false;
  bool settingsPassResult_ = false;
  bool sawTaggedItem_ = false;  // in the current pass
  void* startedPass_ = nullptr;         // the thread of a started settings pass
  void* startedPassRunning_ = nullptr;  // set once that thread runs
  bool startedPassResult_ = false;
};

}  // namespace vorlane::payload
