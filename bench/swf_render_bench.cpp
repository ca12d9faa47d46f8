// Drawing a full-HD frame of 200 overlapping shapes (rectangles and circles,
// opaque and translucent) against a plain copy of the same frame buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/player.h"
#include "support/swf_writer.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kShapes = 200;

vt::Bytes OverlappingShapes() {
    std::mt19937 random(7);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    vt::Movie m(kWidth, kHeight);
    std::vector<std::uint16_t> ids;
    for (int i = 0; i < kShapes; ++i) {
        vt::Rgba color{static_cast<std::uint8_t>(between(0, 255)), static_cast<std::uint8_t>(between(0, 255)),
                       static_cast<std::uint8_t>(between(0, 255)),
                       static_cast<std::uint8_t>(i % 3 == 0 ? 255 : between(40, 220))};
        int size = between(80, 500);
        int x = between(-100, kWidth - 100), y = between(-100, kHeight - 100);
        ids.push_back(i % 2 ? m.DefineCircle(x + size / 2.0, y + size / 2.0, size / 2.0, color)
                            : m.DefineRect(x, y, size, size * 0.7, color));
    }
    for (int i = 0; i < kShapes; ++i) m.Place(ids[static_cast<std::size_t>(i)], static_cast<std::uint16_t>(i + 1));
    m.ShowFrame();
    return m.Build(true);
}

void BM_RenderFrame(benchmark::State& state) {
    Player player;
    vt::Bytes movie = OverlappingShapes();
    if (!player.Load(movie)) {
        state.SkipWithError("movie did not load");
        return;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0);
    Canvas canvas{reinterpret_cast<std::uint8_t*>(pixels.data()), kWidth * 4, kWidth, kHeight};
    for (auto _ : state) {
        player.Render(canvas, {0, 0, kWidth, kHeight}, false);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_PlainCopyOfTheFrame(benchmark::State& state) {
    std::vector<std::uint32_t> from(static_cast<std::size_t>(kWidth) * kHeight, 0x80402010u);
    std::vector<std::uint32_t> to(from.size(), 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCopyOfTheFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
