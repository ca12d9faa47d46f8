// Fuzzes the settings description parser: any text must give either a
// record or errors that name a line inside the text, never a crash; and a
// record it gives is described back to the same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pack/rules/describe.h"
#include "pack/rules/description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vorlane::pack::Description description;
  std::vector<vorlane::pack::DescriptionError> errors;
  const bool ok = vorlane::pack::ParseDescription(text, description, errors);
  if (ok != errors.empty() || errors.size() > vorlane::pack::kMaxErrors) std::abort();
  const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  for (const auto& error : errors) {
    if (error.line < 0 || error.line > lines || error.message.empty()) std::abort();
  }
  if (ok) {
    if (!description.hasMovie) std::abort();
    // Every text field keeps a zero byte inside it, unless written raw.
    const bool raw = text.find(".raw") != std::string_view::npos;
    for (const auto& field : vorlane::settings::Layout()) {
      if (!raw && field.type == vorlane::settings::FieldType::Text &&
          description.record.Bytes()[field.offset + field.size - 1] != 0) {
        std::abort();
      }
    }
    // Described again, the record reads back byte for byte.
    std::string again;
    for (const auto& line : vorlane::pack::DescribeRecord(description.record)) again += line + "\n";
    vorlane::pack::Description reread;
    if (!vorlane::pack::ParseDescription(again + "movie = m.swf\n", reread, errors)) std::abort();
    const auto a = reread.record.Bytes();
    const auto b = description.record.Bytes();
    if (!std::equal(a.begin(), a.end(), b.begin())) std::abort();
  }
  return 0;
}
