// The files a movie loads, served from the movie's own folder: names relative
// to it and file:/// addresses mapped onto it, letter case matched as the
// Windows file system the movies were made for would match it. Anything that
// would leave the folder is missing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vorlane::swfplay {

class MovieFolder {
public:
    explicit MovieFolder(std::filesystem::path folder);

    // The file a name or address stands for, when it is a file inside the folder.
    std::optional<std::filesystem::path> Resolve(const std::string& name) const;
    // Its bytes, when it is there and no larger than maxBytes.
    std::optional<std::string> Read(const std::string& name, std::size_t maxBytes) const;

private:
    std::filesystem::path folder_;  // canonical
};

}  // namespace vorlane::swfplay
