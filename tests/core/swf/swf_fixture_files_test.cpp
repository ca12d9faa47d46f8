// The committed feature movies (tests/core/swf/fixtures/*.swf, drawn by the
// end-to-end render test) are what the fixture functions write today; run
// with VORLANE_WRITE_FIXTURES=1 to rewrite them after a change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/swf/fixtures/swf_feature_fixtures.h"

namespace {

TEST(SwfFixtureFiles, CommittedMoviesMatchTheirGenerators) {
    const char* source = std::getenv("VORLANE_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "VORLANE_SOURCE_DIR is not set";
    const bool write = std::getenv("VORLANE_WRITE_FIXTURES") != nullptr;
    for (const auto& [name, movie] : vorlane::testing::fixtures::All()) {
        const std::string path = std::string(source) + "/tests/core/swf/fixtures/" + name + ".swf";
        const vorlane::testing::Bytes bytes = movie.Build();
        if (write) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        vorlane::testing::Bytes committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(committed, bytes) << name << ": rewrite with VORLANE_WRITE_FIXTURES=1";
    }
}

}  // namespace
