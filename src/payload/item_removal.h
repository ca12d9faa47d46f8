#pragma once
// Removal of what the full pass extracted, at the destroy step. Errors are
// ignored throughout; files that a closing program may still hold are
// retried 22 times, 111 ms apart, and a file still held after that is
// marked for deletion at the next restart, so it is not left behind for good.

#include <functional>
#include <string>

#include "core/items/item_router.h"

namespace vorlane::payload {

inline constexpr int kDeleteAttempts = 22;
inline constexpr unsigned kDeleteRetryMilliseconds = 111;

struct RemovalHooks {
  // Lets pending window messages be processed (before each listed file).
  std::function<void()> processMessages;
  // Waits between attempts; Sleep by default. Tests count instead.
  std::function<void(unsigned milliseconds)> sleep;
};

// Deletes a file with up to `attempts` tries; true once one succeeds or the
// file is gone. When every try fails the file is marked for deletion at the
// next restart (which the system grants only to administrators).
bool DeleteFileWithRetries(const std::string& path, const RemovalHooks& hooks, int attempts = kDeleteAttempts);

// Steps 1 to 4: the extracted files (first to last; one try each, one that
// fails marked for deletion at the next restart), the tool-ini list (last
// to first; folders without their backslash), the satellites (last to
// first) and the tag folders with their parents inside workingFolder.
void RemoveExtractedItems(const items::ItemLists& lists, const std::string& workingFolder, const RemovalHooks& hooks);

// Steps 5 and 6: the executable's folder becomes current, then the working
// folder is removed; that succeeds only when it is empty.
void RemoveWorkingFolder(const std::string& workingFolder, const std::string& executableFolder);

}  // namespace vorlane::payload
