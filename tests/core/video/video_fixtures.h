// The committed video fixtures (see fixtures/README.md for the commands that made them).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorlane::swf::video::testing {

inline std::vector<std::uint8_t> ReadFixture(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vorlane::swf::video::testing
