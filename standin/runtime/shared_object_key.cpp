// Shared-object keys: the movie's domain and path made into file-name parts.
#include "runtime/shared_object_key.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace vorlane::swf {

namespace {

// The added slash flushes the last part. Empty, "." and ".." parts are dropped: "a//b/./c" gives
// a, b, c.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text + "/") {
        if (c != '/') {
            part += c;
            continue;
        }
        if (!part.empty() && part != "." && part != "..") parts.push_back(part);
        part.clear();
    }
    return parts;
}

// A part of the movie's address as a file name: what no file name may hold becomes "_".
std::string FileNamePart(std::string part) {
    // The control-character test comes first because strchr would also match a zero byte, at the
    // list's terminator.
    for (char& c : part)
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\\:*?\"<>|", c)) c = '_';
    return part;
}

// The prefix must be given in lower case, as only the text is folded.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

// Builds domain/movie path/name, or nullopt for a refused name or local path. The movie
// "C:\games\a.swf" with the name "save" gives "localhost/C/games/a.swf/save"; with the local path
// "C:\games" it gives "localhost/C/games/save".
std::optional<std::string> SharedObjectKey(const std::string& movieUrl, const std::string& name,
                                           const std::optional<std::string>& localPath) {
    if (name.empty() || name.size() > 1024) return std::nullopt;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("~%&\\;:\"',<>?# ", c)) return std::nullopt;
    const std::vector<std::string> nameParts = Split(name);
    // Empty, "." and ".." parts are refused rather than dropped.
    std::size_t expected = 1 + static_cast<std::size_t>(std::count(name.begin(), name.end(), '/'));
    // "a//b" has two slashes, so three parts are expected, but Split returns two and the name is
    // refused.
    if (nameParts.size() != expected) return std::nullopt;

    std::string domain = "localhost", path = movieUrl;
    if (StartsWithNoCase(path, "file:")) {
        // The domain stays "localhost"; the slashes that follow the scheme vanish in Split.
        path.erase(0, 5);
    } else if (const std::size_t scheme = path.find("://"); scheme != std::string::npos && scheme > 0) {
        path.erase(0, scheme + 3);
        const std::size_t slash = path.find('/');
        domain = path.substr(0, slash);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
        domain = domain.substr(0, domain.find(':'));  // no port
        domain = domain.substr(domain.find('@') + 1);  // no user
        std::transform(domain.begin(), domain.end(), domain.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        domain = FileNamePart(domain);
        // Keeps the key's first part from being empty or a directory step.
        if (domain.empty() || domain == "." || domain == "..") domain = "localhost";
    }
    // Cut before splitting, so slashes inside a query add no parts.
    path = path.substr(0, path.find_first_of("?#"));
    std::replace(path.begin(), path.end(), '\\', '/');
    std::vector<std::string> movieParts = Split(path);
    // A drive's colon has no place in a file name: "C:" is kept as "C".
    if (!movieParts.empty() && movieParts[0].size() == 2 && movieParts[0][1] == ':') movieParts[0].pop_back();
    if (localPath) {
        std::string local = *localPath;
        std::replace(local.begin(), local.end(), '\\', '/');
        std::vector<std::string> localParts = Split(local);
        if (!localParts.empty() && localParts[0].size() == 2 && localParts[0][1] == ':') localParts[0].pop_back();
        // The local path must be a leading run of whole parts, compared with case: "/game" does
        // not match "/games/a.swf". The size test has to come first, since std::equal reads as
        // many movie parts as there are local ones.
        if (localParts.size() > movieParts.size() || !std::equal(localParts.begin(), localParts.end(), movieParts.begin()))
            return std::nullopt;
        // Movies below the same local path thus share a key for the same name.
        movieParts.resize(localParts.size());
    }
    std::string key = domain;
    for (const std::string& part : movieParts) key += "/" + FileNamePart(part);
    key += "/" + name;
    return key;
}

// Checks a finished key by itself: its length, its characters, and then each part between slashes,
// refusing empty, "." and ".." parts.
bool SharedObjectKeyIsSafe(const std::string& key) {
    if (key.empty() || key.size() > 4096 || key.front() == '/' || key.back() == '/') return false;
    for (char c : key)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') return false;
    std::size_t begin = 0;
    while (begin <= key.size()) {
        std::size_t end = key.find('/', begin);
        if (end == std::string::npos) end = key.size();
        const std::string part = key.substr(begin, end - begin);
        if (part.empty() || part == "." || part == "..") return false;
        // After the last part end is key.size(), so begin passes it and the loop ends.
        begin = end + 1;
    }
    return true;
}

}  // namespace vorlane::swf
