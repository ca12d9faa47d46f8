// What the action machine shares between its files: the clip properties by
// number and name, URL-encoded variables, and the 32-bit integer forms.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/display/instance.h"
#include "runtime/player.h"

namespace vorlane::swf {

// The clip properties scripts reach by number (_x .. _ymouse) and by name.
inline constexpr int kPropertyCountForScripts = 22;
int PropertyIndexOf(const std::string& name);  // -1 for a name that is no property
bool StartsWithNoCaseText(const std::string& text, const std::string& prefix);
std::string UrlDecodeText(const std::string& in);  // + as space, %XX as the byte
// Each name=value of a&b-joined, URL-encoded text (names that decode empty are skipped).
void ForEachUrlVariable(const std::string& text, const std::function<void(std::string, std::string)>& each);

// A number as the 32-bit integer the bit operations work on (modulo 2^32; NaN and infinities are 0).
inline std::int32_t ToInt32(double v) {
    if (!std::isfinite(v)) return 0;
    double m = std::fmod(std::trunc(v), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}
inline std::uint32_t ToUint32(double v) { return static_cast<std::uint32_t>(ToInt32(v)); }

}  // namespace vorlane::swf
