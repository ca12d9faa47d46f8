// How a movie's names compare: without regard to ASCII case before format 7,
// exactly from then on. Shared by the movie's dictionary, the display list and
// the script machines.
#pragma once

#include <algorithm>
#include <string_view>

namespace vorlane::swf {

// Names match without regard to ASCII case. Inline, byte by byte through a
// table (no branch per character): every name a script looks up goes through these.
inline constexpr struct AsciiFold {
    unsigned char lower[256];
    constexpr AsciiFold() : lower() {
        for (int i = 0; i < 256; ++i) lower[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
    }
} kAsciiFold;

inline unsigned char FoldAscii(char c) { return kAsciiFold.lower[static_cast<unsigned char>(c)]; }

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// Names of variables and members: movies of format 7 and later tell case
// apart (exact), earlier ones do not.
struct NoCaseLess {
    using is_transparent = void;  // found by a name's text without making a string of it
    bool exact = false;
    bool operator()(std::string_view a, std::string_view b) const {
        if (exact) return a < b;
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char x = FoldAscii(a[i]), y = FoldAscii(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

// "_levelN", "_root" and the like: a prefix matched without regard to case.
inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace vorlane::swf
