// Shared pieces of the runtime tests: a host that records what the player asks
// of it, and a pixel buffer to draw into.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "runtime/host.h"
#include "runtime/player.h"
#include "support/swf_writer.h"

namespace vorlane::swf::test {

// Calls are kept in order of arrival and nothing here clears them, so a test that renders twice
// must empty a list itself to see only the second pass.
struct RecordingHost : Host {
    std::vector<std::pair<std::string, std::string>> commands;
    // Filled by the test, unlike the lists around it: what ReadFile finds, by exact name.
    std::map<std::string, std::string> files;
    std::vector<std::string> filesRead;
    std::vector<TextRun> texts;
    std::vector<SoundBlock> sounds;
    std::vector<int> frames;
    std::vector<std::string> urls;
    std::vector<std::string> traces;
    double zoneMinutes = 0;  // the local time zone the movie sees: universal time unless a test says


    void FsCommand(const std::string& command, const std::string& arguments) override {
        commands.emplace_back(command, arguments);
    }
    std::optional<std::string> ReadFile(const std::string& name) override {
        // Noted before the lookup, so a request for a file that is not there is recorded too.
        filesRead.push_back(name);
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    // One string for both parts; an empty target still leaves the bar at the end.
    void OpenUrl(const std::string& url, const std::string& target) override { urls.push_back(url + "|" + target); }
    // Nothing is drawn on the canvas: device text shows up in texts, not in an Image's pixels.
    void DrawText(const Canvas&, const TextRun& run) override { texts.push_back(run); }
    void PlaySound(const SoundBlock& block) override { sounds.push_back(block); }
    void FrameEntered(int frame) override { frames.push_back(frame); }
    void Trace(const std::string& text) override { traces.push_back(text); }
    // Shares the list with Trace, which keeps their relative order but not which of the two a line
    // came from.
    void Warning(const std::string& text) override { traces.push_back(text); }
    double LocalTimeOffsetMinutes(double) override { return zoneMinutes; }

    std::vector<std::string> CommandNames() const {
        std::vector<std::string> out;
        for (const auto& c : commands) out.push_back(c.first);
        return out;
    }
};

// Rows lie one after another without padding, each pixel with its alpha in the top byte:
// 0xFFFF0000 is opaque red.
struct Image {
    int width, height;
    std::vector<std::uint32_t> pixels;

    Image(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    // The canvas points into pixels, so the image must outlive it. The stride is in bytes: 120
    // pixels make 480.
    Canvas AsCanvas() {
        return {reinterpret_cast<std::uint8_t*>(pixels.data()), static_cast<std::ptrdiff_t>(width) * 4, width, height};
    }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    static std::uint8_t Alpha(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 24); }
};

// Null when the movie does not load, with the error text dropped, so callers check the result
// before using it.
inline std::unique_ptr<Player> LoadPlayer(const testing::Movie& movie, Host* host, bool compressed = false) {
    auto player = std::make_unique<Player>(host);
    auto bytes = movie.Build(compressed);
    std::string error;
    if (!player->Load(bytes, &error)) return nullptr;
    return player;
}

// Renders at the movie's own size, transparent unless asked.
inline Image RenderMovie(Player& player, bool opaque = false, std::uint32_t fill = 0) {
    Image image(player.WidthPixels(), player.HeightPixels(), fill);
    player.Render(image.AsCanvas(), {0, 0, image.width, image.height}, opaque);
    return image;
}

inline Image Draw(const testing::Movie& m, RecordingHost* host = nullptr) {
    auto player = LoadPlayer(m, host);
    EXPECT_TRUE(player);
    // A failed load has already been recorded above; the blank image only gives the caller
    // something to hold.
    return player ? RenderMovie(*player) : Image(1, 1);
}

// Columns (or rows) along a line through the image where alpha is above half.
inline std::pair<int, int> OpaqueSpanX(const Image& image, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width; ++x)
        if (Image::Alpha(image.At(x, y)) > 127) {
            if (first < 0) first = x;
            last = x;
        }
    // Outermost columns only, so a gap between them does not show; {-1, -1} means the row has
    // none.
    return {first, last};
}

inline std::pair<int, int> OpaqueSpanY(const Image& image, int x) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height; ++y)
        if (Image::Alpha(image.At(x, y)) > 127) {
            if (first < 0) first = y;
            last = y;
        }
    return {first, last};
}

}  // namespace vorlane::swf::test
