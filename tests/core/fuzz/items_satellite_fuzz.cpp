// Satellite descriptions and the item path rule over arbitrary bytes: a
// tool name never leads outside the tool's folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/items/item_rules.h"
#include "core/items/satellite_rules.h"

// Feeds the same text to the description reader, the path rule and the tag folder chain, aborting
// when an accepted result breaks its rule.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane::items;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto name = ToolNameFromDescription(text);
  if (name) {
    if (name->empty() || name->find_first_of("\\/:\r\n") != std::string::npos) std::abort();
    // One satellite tagged for this tool must yield exactly two copies, the first placed under
    // W\t\.
    const auto copies = PlanToolFolder("W\\t\\", text, "W\\", {{"W\\s.bin", SatelliteTagFor(ToolExecutableName(*name))}});
    if (copies.size() != 2 || copies[0].destination.rfind("W\\t\\", 0) != 0) std::abort();
  }
  // Only accepted paths are checked; a refusal proves nothing. Accepting "a\..\b", for instance,
  // would abort.
  if (IsContainedRelativePath(text)) {
    if (text.empty() || text.front() == '\\' || text.front() == '/' || text.find(':') != std::string_view::npos ||
        text == ".." || text.find("\\..\\") != std::string_view::npos || text.starts_with("../"))
      std::abort();
  }
  (void)TagFolderChain(text);
  return 0;
}
