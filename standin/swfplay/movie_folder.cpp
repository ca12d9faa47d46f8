/*
 * Finds and reads files that a movie names, limited to one folder. Read calls Resolve, which first
 * has RelativeParts turn the name into plain path parts without touching the disk, then walks
 * these down from the folder, ignoring letter case where the exact name is absent. The path found
 * is then resolved through its links and compared with the folder. A name that fails at any stage
 * gives nullopt, with no reason told.
 */
#include "swfplay/movie_folder.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

namespace vorlane::swfplay {

namespace fs = std::filesystem;

namespace {

// Changes ASCII letters only, whatever the locale; other bytes must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != Lower(prefix[i])) return false;
    return true;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Decodes once, from left to right: "%41" becomes "A", "%2541" becomes "%41", and a percent sign
// without two hexadecimal digits stays as it is.
std::string PercentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The folder-relative path a name stands for, as its parts; nullopt when it names no place inside the folder.
std::optional<std::vector<std::string>> RelativeParts(std::string name) {
    // A local file has no query or fragment.
    name = name.substr(0, name.find_first_of("?#"));
    if (StartsWithNoCase(name, "file:")) {
        std::string rest = name.substr(5);
        if (rest.rfind("//", 0) == 0) {
            const std::size_t slash = rest.find('/', 2);
            const std::string authority = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
            if (!authority.empty() && !EqualNoCase(authority, "localhost")) return std::nullopt;
            rest = slash == std::string::npos ? std::string() : rest.substr(slash);
        }
        // The address's root is the movie's folder.
        name = PercentDecoded(rest);
        while (!name.empty() && name[0] == '/') name.erase(0, 1);
    } else {
        // Another scheme, or a drive letter: not a file of this folder.
        const std::size_t colon = name.find(':');
        // A colon ahead of the first slash marks a scheme or drive, as in "http:" or "c:x".
        // Without any slash, find_first_of gives npos, which is greater than the colon's place
        // too.
        if (colon != std::string::npos && name.find_first_of("/\\") > colon) return std::nullopt;
        if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return std::nullopt;
    }
    // Done after the decoding, so that a backslash written as %5C also separates parts and cannot
    // hide a "..".
    for (char& c : name)
        if (c == '\\') c = '/';
    // A decoded %00 would cut the name short where the system reads it as a C string.
    if (name.find('\0') != std::string::npos) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (begin <= name.size()) {
        std::size_t end = name.find('/', begin);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(begin, end - begin);
        if (part == "..") {
            // Going up is allowed only within the parts gathered so far: "a/../b" gives "b", while
            // "a/../../b" is refused.
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            if (part.find(':') != std::string::npos) return std::nullopt;  // a drive or a stream name
            parts.push_back(part);
        }
        begin = end + 1;
    }
    // Names such as "." or "a/.." mean the folder itself, which is no file.
    if (parts.empty()) return std::nullopt;
    return parts;
}

}  // namespace

MovieFolder::MovieFolder(fs::path folder) {
    std::error_code error;
    // Links and dots are resolved here because Resolve compares this path, part by part, with a
    // canonical one.
    folder_ = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, error);
    if (error) folder_ = folder;
}

std::optional<fs::path> MovieFolder::Resolve(const std::string& name) const {
    std::optional<std::vector<std::string>> parts = RelativeParts(name);
    if (!parts) return std::nullopt;
    std::error_code error;
    fs::path at = folder_;
    for (const std::string& part : *parts) {
        fs::path next = at / part;
        if (!fs::exists(next, error)) {
            // The name as the movie wrote it, in another letter case.
            next.clear();
            // Each part is matched on its own, so folders may differ in case as well. If several
            // entries fit, the first one the directory yields is taken, and that order is
            // unspecified. An error ends the search as if nothing matched.
            for (fs::directory_iterator it(at, error), end; !error && it != end; it.increment(error))
                if (EqualNoCase(it->path().filename().string(), part)) {
                    next = it->path();
                    break;
                }
            if (next.empty()) return std::nullopt;
        }
        at = next;
    }
    if (!fs::is_regular_file(at, error)) return std::nullopt;
    // A link inside the folder may point out of it.
    const fs::path real = fs::canonical(at, error);
    if (error) return std::nullopt;
    // Every part of the folder must stand at the front of the real path. Comparing parts and not
    // text matters: "/m/show2/a.swf" begins with the text "/m/show" but differs from it in the
    // second name.
    auto [folderEnd, realAt] = std::mismatch(folder_.begin(), folder_.end(), real.begin(), real.end());
    if (folderEnd != folder_.end()) return std::nullopt;
    return real;
}

std::optional<std::string> MovieFolder::Read(const std::string& name, std::size_t maxBytes) const {
    std::optional<fs::path> path = Resolve(name);
    if (!path) return std::nullopt;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(*path, error);
    // Tested before the buffer is allocated, so maxBytes bounds the memory as well; a file of
    // exactly that size is accepted.
    if (error || size > maxBytes) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Getting fewer bytes than the size promised counts as a failure. An empty file skips the read
    // and gives an empty string, which is distinct from nullopt.
    if (size > 0 && !in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    return bytes;
}

}  // namespace vorlane::swfplay
