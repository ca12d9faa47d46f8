// Where a shared object is kept: its key is "domain/movie path/name", every part
// a plain file name, so a host that keeps the object as a file under its folder
// cannot be led outside it by the movie's address or the name a script gives.
#pragma once

#include <optional>
#include <string>

namespace vorlane::swf {

// The key for SharedObject.getLocal(name, localPath) in a movie at movieUrl; nullopt when the name holds a
// character the player refuses (~ % & \ ; : " ' , < > ? # or a space), an empty, "." or ".." part, or when
// localPath is not a leading part of the movie's own path.
std::optional<std::string> SharedObjectKey(const std::string& movieUrl, const std::string& name,
                                           const std::optional<std::string>& localPath);
// Whether a key is one SharedObjectKey could give: relative, "/"-separated, with no empty, "." or ".." part,
// no backslash, colon or control character. Hosts check it again before touching a file.
bool SharedObjectKeyIsSafe(const std::string& key);

}  // namespace vorlane::swf
