// Arbitrary bytes as swfplay's events file: read whole, or refused with a
// message that names the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "swfplay/input_events.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto events = vorlane::swfplay::ReadInputEvents(
        std::string_view(reinterpret_cast<const char*>(data), size), "events.json", error);
    if (!events && error.rfind("events.json: ", 0) != 0) std::abort();
    return 0;
}
