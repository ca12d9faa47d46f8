#pragma once
// The one OnExtractFile handler of the engine's payload passes. Each pass
// sets the selectors, runs the reader and lets this decide per item, by its
// tag and file name, whether it is skipped, read into a memory stream, or
// written to disk and where. Portable: folders are reached through
// FolderSystem and the system's temporary path through ItemPlatform.

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/stream.h"
#include "core/items/item_rules.h"

namespace vorlane::items {

class ItemPlatform : public FolderSystem {
 public:
  // The system temporary folder as the system reports it (trailing "\").
  [[nodiscard]] virtual std::string TemporaryPath() = 0;
};

struct SatelliteFile {
  std::string path;  // full path of the extracted file
  std::string tag;   // the item's tag, beginning "QUORV."
  bool operator==(const SatelliteFile&) const = default;
};

// The lists the full pass fills and the removal at exit walks.
struct ItemLists {
  std::vector<std::string> extractedFiles;
  std::vector<std::string> folderTags;
  std::vector<std::string> toolIni;  // folders end in "\", the rest are files
  std::vector<SatelliteFile> satellites;

  void Clear() {
    extractedFiles.clear();
    folderTags.clear();
    toolIni.clear();
    satellites.clear();
  }
};

class ItemRouter {
 public:
  explicit ItemRouter(ItemPlatform& platform) : platform_(platform) {}

  // Pass selectors, set immediately before each extraction.
  bool tagScan = false;
  bool fullExtraction = false;
  int installerPass = 0;  // 0 off, 1 on
  // The built-in player pass: only that item, into the working folder's root.
  bool playerPass = false;
  // Result of the tag scan.
  bool taggedPayload = false;
  // Whether the system-key lock library is extracted in the full pass.
  bool keyLockWanted = false;

  MemoryStream* settingsStream = nullptr;  // not owned
  MemoryStream* movieStream = nullptr;     // not owned

  std::string movieFileName;
  std::string keyLockLibraryPath;
  std::string installerPath;
  std::string audioFilePath;   // a single blank while its item is handled
  std::string cursorFilePath;  // likewise
  // The built-in player item: seen (any pass but the player pass), its
  // order text, and where the player pass put it.
  bool builtInPlayerPacked = false;
  std::string builtInPlayerOrder;
  std::string builtInPlayerPath;
  ItemLists lists;

  // Items skipped because their name or tag would leave the working folder
  // (or the temporary folder for the installer), in payload order.
  std::vector<std::string> rejectedItems;

  // The handler. itemTag, extractPath and extractStream are the reader's
  // ItemTag, ExtractPath and ExtractStream.
  void OnExtractFile(std::string& itemTag, const std::string& extractPath, ByteSink*& extractStream,
                     std::string& fileName, std::string& directory, bool& ignore);

 private:
  void FullExtraction(std::string& itemTag, const std::string& extractPath, std::string& fileName,
                      std::string& directory, bool& ignore);

  ItemPlatform& platform_;  // not owned
};

}  // namespace vorlane::items
