// Pictures as PNG files: a frame the player drew (premultiplied 0xAARRGGBB
// pixels) written with straight colour, and a PNG read back as RGBA bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlane::swfplay {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows top down, four bytes a pixel, straight colour
};

Picture FromPremultiplied(const std::vector<std::uint32_t>& pixels, int width, int height);
bool WritePng(const std::string& path, const Picture& picture);
std::optional<Picture> ReadPng(const std::string& path, std::string& error);

}  // namespace vorlane::swfplay
