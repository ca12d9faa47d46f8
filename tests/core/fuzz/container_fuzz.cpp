// The payload reader over arbitrary files: never crashes, hangs or
// allocates without bound; the only failures are PayloadErrors; the source
// is closed and no unfinished file is left behind, however Extract ends.
// The input's first byte (part of the "image") picks the reader's settings
// and what the handler does with each item.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/payload/container.h"
#include "support/memory_file_system.h"

namespace {

constexpr char kExe[] = "C:\\fuzz\\packed.exe";
constexpr std::uint64_t kCap = 16u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t flags = size > 0 ? data[0] : 0;
  vorlane::testing::MemoryFileSystem files(kCap);
  files.AddFile(kExe, std::vector<std::uint8_t>(data, data + size));
  files.SetCurrentExecutable(kExe);
  vorlane::testing::CappedSink sink(kCap);

  vorlane::TOxaExeAppender reader(files);
  reader.ExtractPath = (flags & 1) != 0 ? "" : "C:\\out";
  reader.AdvancedSessionSearch = (flags & 2) == 0;
  reader.MaxSearchBytes = (flags & 4) != 0 ? 300 : 16384;
  int item = 0;
  reader.OnExtractFile = [&](vorlane::TOxaExeAppender& sender, std::string&, std::string&, bool& ignore) {
    switch (((flags >> 3) + item++) % 3) {
      case 0:
        break;
      case 1:
        ignore = true;
        break;
      default:
        sender.ExtractStream = &sink;
        break;
    }
  };
  int progress = 0;
  if ((flags & 0x80) != 0) {
    reader.OnProgressFile = [&](vorlane::TOxaExeAppender&, const std::string&, int percentage, bool& abort) {
      if (percentage < 0 || percentage > 100) std::abort();
      abort = ++progress == 7;
    };
  }

  try {
    reader.Extract("DurOdavi");
  } catch (const vorlane::PayloadError&) {
  }

  if (files.OpenSources() != 0) std::abort();
  for (const auto& [path, output] : files.Files()) {
    if (!output.closed || !output.lastWriteTime) std::abort();
  }
  return 0;
}
