// Drawing big fills in bands of rows on a pool of threads gives the very
// pixels one thread gives: the feature movies and the benchmark frames,
// drawn both ways, compared byte for byte. And the pool runs every band once,
// also when two stages share it at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/swf/fixtures/swf_feature_fixtures.h"
#include "core/swf/swf_test_host.h"
#include "runtime/draw/band_pool.h"
#include "support/render_scenes.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

std::vector<std::uint32_t> Draw(const vt::Bytes& movie, BandPool* pool, Rasterizer::Quality quality) {
    Player player;
    EXPECT_TRUE(player.Load(movie));
    player.SetQuality(quality);
    player.SetBandPool(pool);
    Image image(player.WidthPixels(), player.HeightPixels(), 0xFF336699u);
    player.Render(image.AsCanvas(), {0, 0, image.width, image.height}, false);
    return image.pixels;
}

TEST(SwfBands, BandsDrawTheSamePixelsAsOneThread) {
    std::vector<std::pair<std::string, vt::Bytes>> movies;
    for (const auto& [name, movie] : vt::fixtures::All()) movies.emplace_back(name, movie.Build());
    movies.emplace_back("solid shapes", vt::scenes::OverlappingShapes());
    movies.emplace_back("gradients and bitmaps", vt::scenes::OverlappingPaints());
    movies.emplace_back("bitmaps", vt::scenes::OverlappingPaints(vt::scenes::Paints::kBitmapsOnly));
    movies.emplace_back("linear gradients", vt::scenes::OverlappingPaints(vt::scenes::Paints::kLinearOnly));
    movies.emplace_back("text fields", vt::scenes::TextFields());
    BandPool three(3), eight(8);
    for (const auto& [name, bytes] : movies) {
        for (Rasterizer::Quality quality : {Rasterizer::Quality::kLow, Rasterizer::Quality::kHigh}) {
            const auto alone = Draw(bytes, nullptr, quality);
            std::size_t changed = 0;
            for (std::uint32_t p : alone) changed += p != 0xFF336699u;
            EXPECT_GT(changed, 0u) << name << " draws nothing";
            for (BandPool* pool : {&three, &eight}) {
                const auto banded = Draw(bytes, pool, quality);
                ASSERT_EQ(banded.size(), alone.size());
                std::size_t differ = 0;
                for (std::size_t i = 0; i < alone.size(); ++i) differ += banded[i] != alone[i];
                EXPECT_EQ(differ, 0u) << name << " on " << pool->Threads() << " threads, quality "
                                      << static_cast<int>(quality);
            }
        }
    }
}

TEST(SwfBands, ThePoolRunsEveryBandOnceForEachCaller) {
    BandPool pool(4);
    EXPECT_EQ(pool.Threads(), 4);
    constexpr int kBands = 37;
    // Two callers at once: one of them finds the pool busy and draws its bands itself.
    auto caller = [&](std::vector<std::atomic<int>>& runs) {
        for (int round = 0; round < 200; ++round)
            pool.Run(kBands, [&](int band) { runs[static_cast<std::size_t>(band)].fetch_add(1); });
    };
    std::vector<std::atomic<int>> first(kBands), second(kBands);
    std::thread other([&] { caller(second); });
    caller(first);
    other.join();
    for (int band = 0; band < kBands; ++band) {
        EXPECT_EQ(first[static_cast<std::size_t>(band)].load(), 200) << band;
        EXPECT_EQ(second[static_cast<std::size_t>(band)].load(), 200) << band;
    }
    EXPECT_GE(BandPool::DefaultThreads(), 1);
    EXPECT_LE(BandPool::DefaultThreads(), 8);
}

}  // namespace
