#pragma once
// Satellite tools: after the full pass, each tool description's folder is
// completed with the tool's executable and its extra files. The copies are
// appended to the tool-ini list, so the removal at exit deletes them.

#include <string>

#include "core/items/item_router.h"

namespace vorlane::extensions {

// workingFolder with or without its trailing backslash.
void PrepareSatelliteTools(items::ItemLists& lists, const std::string& workingFolder);

}  // namespace vorlane::extensions
