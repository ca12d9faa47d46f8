// The files swfplay serves a movie: those inside its folder, by name or by
// file:/// address, in any letter case; nothing outside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "swfplay/movie_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(MovieFolder, ServesNamesAndAddressesInsideTheFolderAndNothingOutsideIt) {
    const fs::path root = fs::temp_directory_path() / ("vorlane_movie_folder_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "movie" / "data");
    std::ofstream(root / "movie" / "vars.txt") << "inside";
    std::ofstream(root / "movie" / "data" / "Level One.txt") << "nested";
    std::ofstream(root / "secret.txt") << "outside";
    // The link's own name lies inside the folder while its target does not, so "link.txt" is
    // refused only if links are followed before the place is checked.
    fs::create_symlink(root / "secret.txt", root / "movie" / "link.txt");
    const vorlane::swfplay::MovieFolder folder(root / "movie");

    struct Case {
        const char* name;
        const char* contents;  // null: missing
    };
    // Dots are resolved before a name is judged: "./data/../vars.txt" ends inside, while
    // "data/../../secret.txt" climbs one step too far. A query and fragment are dropped, %20
    // becomes a space and a backslash separates folders. A folder such as "data" is no file and
    // reads as missing.
    const Case cases[] = {
        {"vars.txt", "inside"},
        {"VARS.TXT", "inside"},
        {"./data/../vars.txt", "inside"},
        {"vars.txt?x=1#top", "inside"},
        {"file:///vars.txt", "inside"},
        {"FILE://localhost/vars.txt", "inside"},
        {"file:///data/Level%20One.txt", "nested"},
        {"data\\level one.txt", "nested"},
        {"../secret.txt", nullptr},
        {"data/../../secret.txt", nullptr},
        {"file:///../secret.txt", nullptr},
        {"file://server/vars.txt", nullptr},
        {"/etc/passwd", nullptr},
        {"\\vars.txt", nullptr},
        {"C:\\vars.txt", nullptr},
        {"C:vars.txt", nullptr},
        {"http://example.com/vars.txt", nullptr},
        {"link.txt", nullptr},
        {"data", nullptr},
        {"", nullptr},
        {"missing.txt", nullptr},
    };
    for (const Case& c : cases) {
        // The limit of 1024 bytes is far above these contents, so a null result here comes from
        // the name alone.
        const auto read = folder.Read(c.name, 1024);
        if (c.contents) {
            ASSERT_TRUE(read) << c.name;
            EXPECT_EQ(*read, c.contents) << c.name;
        } else {
            EXPECT_FALSE(read) << c.name;
        }
    }
    // "inside" has six bytes, one more than allowed, and the read fails instead of returning the
    // first five.
    EXPECT_FALSE(folder.Read("vars.txt", 5)) << "larger than the limit";
    fs::remove_all(root);
}

}  // namespace
