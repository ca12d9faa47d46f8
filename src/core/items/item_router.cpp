#include "core/items/item_router.h"

#include <algorithm>

namespace vorlane::items {

namespace {
constexpr std::size_t kToolIniSuffixLength = sizeof(kToolIniSuffix) - 1;

bool IsSatelliteTag(const std::string& tag) { return StartsWith(tag, kTagSatellitePrefix); }
}  // namespace

void ItemRouter::OnExtractFile(std::string& itemTag, const std::string& extractPath, ByteSink*& extractStream,
                               std::string& fileName, std::string& directory, bool& ignore) {
  if (tagScan) {
    if (!itemTag.empty()) taggedPayload = true;
    ignore = true;
    return;
  }
  if (playerPass) {
    // Only a plain file name, and only into the working folder itself.
    if (itemTag == kTagBuiltInPlayer && fileName == kBuiltInPlayerFileName && !extractPath.empty()) {
      directory = extractPath;
      builtInPlayerPath = WithTrailingBackslash(extractPath) + fileName;
    } else {
      ignore = true;
    }
    return;
  }
  if (itemTag == kTagBuiltInPlayer) {
    // Extracted by its own pass when the control is created, never by another.
    if (!fullExtraction && installerPass == 0) {
      builtInPlayerPacked = true;
      builtInPlayerOrder = directory;
    }
    ignore = true;
    return;
  }
  if (installerPass != 0) {
    if (itemTag == kTagPlayerInstaller && IsContainedRelativePath(fileName)) {
      directory = platform_.TemporaryPath();
      installerPath = directory + fileName;
    } else {
      if (itemTag == kTagPlayerInstaller) rejectedItems.push_back(fileName);
      ignore = true;
    }
    return;
  }
  if (itemTag == kTagSettings) {
    if (!fullExtraction && settingsStream != nullptr) {
      extractStream = settingsStream;
    } else {
      ignore = true;
    }
    return;
  }
  if (itemTag == kTagMovie) {
    if (!fullExtraction && movieStream != nullptr) {
      movieFileName = fileName;
      extractStream = movieStream;
    } else {
      ignore = true;
    }
    return;
  }
  if (!fullExtraction) {
    ignore = true;
    return;
  }
  FullExtraction(itemTag, extractPath, fileName, directory, ignore);
}

void ItemRouter::FullExtraction(std::string& itemTag, const std::string& extractPath, std::string& fileName,
                                std::string& directory, bool& ignore) {
  fileName = LowerAscii(fileName);

  const bool special = itemTag == kTagKeyLock || itemTag == kTagAudio || itemTag == kTagCursor;
  const bool tagIsFolder = !special && !itemTag.empty() && !IsSatelliteTag(itemTag) && itemTag != kTagRoot;
  if (!IsContainedRelativePath(fileName) || (tagIsFolder && !IsContainedRelativePath(itemTag))) {
    rejectedItems.push_back(itemTag.empty() ? fileName : itemTag + "|" + fileName);
    ignore = true;
    return;
  }

  if (itemTag == kTagKeyLock) {
    keyLockLibraryPath = directory + fileName;
    if (!keyLockWanted) ignore = true;
    itemTag = kTagRoot;
  } else if (itemTag == kTagAudio) {
    itemTag = kTagRoot;
    audioFilePath = " ";
  } else if (itemTag == kTagCursor) {
    itemTag = kTagRoot;
    cursorFilePath = " ";
  }

  if (!itemTag.empty() && !IsSatelliteTag(itemTag)) {
    if (itemTag != kTagRoot) {
      directory = extractPath + itemTag;
      if (std::find(lists.folderTags.begin(), lists.folderTags.end(), itemTag) == lists.folderTags.end()) {
        CreateFolderWithParents(directory, platform_);
        lists.folderTags.push_back(itemTag);
      }
      directory = WithTrailingBackslash(directory);
    }
    lists.extractedFiles.push_back(directory + fileName);
    if (audioFilePath == " ") audioFilePath = directory + fileName;
    if (cursorFilePath == " ") cursorFilePath = directory + fileName;
    return;
  }

  if (fileName.size() > kToolIniSuffixLength && EndsWith(fileName, kToolIniSuffix)) {
    directory = extractPath + fileName.substr(0, fileName.size() - kToolIniSuffixLength);
    fileName = kToolIniName;
    lists.toolIni.push_back(directory + "\\");
    lists.toolIni.push_back(directory + "\\" + kToolIniName);
    platform_.CreateFolder(directory);
    return;
  }
  if (IsSatelliteTag(itemTag)) lists.satellites.push_back({extractPath + fileName, itemTag});
}

}  // namespace vorlane::items
