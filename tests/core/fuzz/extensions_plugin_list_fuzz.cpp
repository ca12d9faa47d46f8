// The plug-in list and program runner texts come from the settings record:
// any bytes must parse within the table's bounds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/extensions/plugin_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane::extensions;
  const auto rows = ParsePluginList(std::span(data, size));
  if (rows.size() > kMaxPlugins) __builtin_trap();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const PluginDefinition& row : rows) (void)PluginNameMatches(text, row.name);
  const ProgramRequest request = ParseProgramText(text);
  if (request.file.size() + request.parameters.size() > size) __builtin_trap();
  return 0;
}
