// Shared-object files over arbitrary bytes: never a crash or a read out of
// bounds; what reads writes back to bytes that read again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/amf/amf0.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace amf0 = vorlane::swf::amf0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t used = 0;
  (void)amf0::ReadValue(bytes, used);
  if (std::optional<amf0::SolFile> file = amf0::ReadSol(bytes)) {
    const std::string again = amf0::WriteSol(*file);
    std::optional<amf0::SolFile> reread = amf0::ReadSol(again);
    if (!reread || amf0::WriteSol(*reread) != again) std::abort();
  }
  return 0;
}
