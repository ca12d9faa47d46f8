#pragma once
// Password numbers the packer stores and the engine (built with mingw for
// i686) must compute the very same; the native and the Windows tests both
// check them.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlane::testing {

inline const std::vector<std::pair<std::string_view, std::uint32_t>> kKnownPasswordNumbers = {
    {"", 414477190},
    {"a", 582327281},
    {"secret", 211355637},
    {"Vorlane demo", 472773859},
    {"pass word", 950172089},
    {"\xE4\xF6\xFC", 565172967},
    {"0123456789abcdefghijklmnopqrstuvwxyz", 411042369},
};

}  // namespace vorlane::testing
