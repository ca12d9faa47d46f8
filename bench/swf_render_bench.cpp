// Drawing a full-HD frame of 200 overlapping shapes (rectangles and circles,
// opaque and translucent), the same frame with gradient and bitmap fills,
// a frame of wrapped text fields in an embedded font, a frame of 40 clips
// blurred, glowing, shadowed and blended, against a plain copy of the same
// frame buffer; and the frames drawn in bands on 1, 2 and 4 threads (the
// "bands" lines give each against one thread, interleaved).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/median_timing.h"
#include "runtime/draw/band_pool.h"
#include "runtime/player.h"
#include "support/render_scenes.h"
#include "support/swf_writer.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;

namespace {

using namespace vorlane::testing::scenes;

// PlaceObject3 filter records.
void PutFixed(vt::Bytes& out, double v) {
    // Writes 16.16 fixed point, low byte first: 6 becomes 0x00060000 and goes out as 00 00 06 00.
    // The step through int32 matters for negative values, as converting a negative double straight
    // to unsigned is undefined.
    const auto n = static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 65536));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

void PutBlur(vt::Bytes& out, double blur, int passes) {
    out.push_back(1);
    PutFixed(out, blur);
    PutFixed(out, blur);
    // The pass count sits in the upper five bits, so 3 passes give 24; more than 31 would not fit.
    out.push_back(static_cast<std::uint8_t>(passes << 3));
}

void PutGlow(vt::Bytes& out, vt::Rgba colour, double blur, int passes) {
    out.insert(out.end(), {2, colour.r, colour.g, colour.b, colour.a});
    PutFixed(out, blur);
    PutFixed(out, blur);
    // The 0, 2 pair is 2.0 in 8.8 fixed point, low byte first. Passes share the last byte with the
    // flags above them, so they must stay under 32.
    out.insert(out.end(), {0, 2, static_cast<std::uint8_t>(0x20 | passes)});  // strength 2, with the source
}

void PutDropShadow(vt::Bytes& out, double blur, double distance, int passes) {
    out.insert(out.end(), {0, 0, 0, 0, 160});
    PutFixed(out, blur);
    PutFixed(out, blur);
    // The angle in radians, 45 degrees.
    PutFixed(out, 0.785398);
    PutFixed(out, distance);
    out.insert(out.end(), {0, 1, static_cast<std::uint8_t>(0x20 | passes)});
}

// 40 clips of a circle and a rectangle, each blurred (3 passes), glowing or shadowed, and laid on the
// others by multiply, screen, add or layer.
vt::Bytes FilteredClips() {
    // The fixed seed repeats the scene from run to run, though another standard library's
    // distribution may map the same numbers differently.
    std::mt19937 random(11);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    vt::Movie m(kWidth, kHeight, 12, 8);
    m.Place(m.DefineRect(0, 0, kWidth, kHeight, {200, 210, 220, 255}), 1);
    for (int i = 0; i < 40; ++i) {
        // Declarators are evaluated left to right, so size is drawn before x and y use it to keep
        // the clip's box inside the frame. Reordering the draws changes the scene.
        const int size = between(120, 320), x = between(0, kWidth - size), y = between(0, kHeight - size);
        const vt::Rgba colour{static_cast<std::uint8_t>(between(0, 255)), static_cast<std::uint8_t>(between(0, 255)),
                              static_cast<std::uint8_t>(between(0, 255)), 255};
        vt::Sprite clip;
        clip.Place(m.DefineCircle(x + size / 2.0, y + size / 2.0, size / 2.0, colour), 1);
        // Centred in the circle: for size 200 the radius is 100 and the square runs from 50 to
        // 150, its corners about 71 from the centre, so it lies wholly inside.
        clip.Place(m.DefineRect(x + size / 4.0, y + size / 4.0, size / 2.0, size / 2.0, {255, 255, 255, 200}), 2);
        clip.ShowFrame();
        vt::PlaceOptions o;
        // The list starts with its record count, which must match the records added below: a blur,
        // then a glow or a shadow.
        o.filters = {2};
        PutBlur(o.filters, 6, 3);
        if (i % 2) {
            PutGlow(o.filters, {255, 200, 0, 255}, 12, 2);
        } else {
            PutDropShadow(o.filters, 10, 8, 2);
        }
        const std::uint8_t modes[] = {3, 4, 8, 2};
        // Filters alternate with i % 2 and modes with i % 4, so shadowed clips get only multiply
        // (3) or add (8), and glowing ones screen (4) or layer (2).
        o.blendMode = modes[i % 4];
        // Depth 1 holds the backdrop, so the clips take 2 to 41.
        m.Place(m.DefineSprite(clip), static_cast<std::uint16_t>(i + 2), o);
    }
    m.ShowFrame();
    return m.Build(true);
}

// Loading and allocation come before the loop, so their cost is not timed. Nothing ticks the movie
// between iterations, so each one draws over the last result. A pool passed in must outlive the
// player made here.
void RenderFrameOf(benchmark::State& state, const vt::Bytes& movie, BandPool* pool = nullptr) {
    Player player;
    player.SetBandPool(pool);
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

void BM_RenderFrame(benchmark::State& state) { RenderFrameOf(state, OverlappingShapes()); }
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_RenderGradientAndBitmapFrame(benchmark::State& state) { RenderFrameOf(state, OverlappingPaints()); }
BENCHMARK(BM_RenderGradientAndBitmapFrame)->Unit(benchmark::kMillisecond);

void BM_RenderTextFieldsFrame(benchmark::State& state) { RenderFrameOf(state, TextFields()); }
BENCHMARK(BM_RenderTextFieldsFrame)->Unit(benchmark::kMillisecond);

void BM_RenderFilteredAndBlendedFrame(benchmark::State& state) { RenderFrameOf(state, FilteredClips()); }
BENCHMARK(BM_RenderFilteredAndBlendedFrame)->Unit(benchmark::kMillisecond);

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

void BM_RenderGradientAndBitmapFrameInBands(benchmark::State& state) {
    // Its threads are set up outside the timed loop, and it outlives the player inside
    // RenderFrameOf.
    BandPool pool(static_cast<int>(state.range(0)));
    RenderFrameOf(state, OverlappingPaints(), &pool);
}
BENCHMARK(BM_RenderGradientAndBitmapFrameInBands)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// Odd, so the median is a true middle element, index 7 of 15.
constexpr int kBandRuns = 15;

void ReportBands() {
    const struct {
        const char* name;
        vt::Bytes movie;
    } frames[] = {{"solid shapes", OverlappingShapes()}, {"gradients and bitmaps", OverlappingPaints()}, {"text fields", TextFields()}};
    BandPool one(1), two(2), four(4);
    BandPool* pools[] = {&one, &two, &four};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0);
    Canvas canvas{reinterpret_cast<std::uint8_t*>(pixels.data()), kWidth * 4, kWidth, kHeight};
    for (const auto& frame : frames) {
        Player player;
        if (!player.Load(frame.movie)) continue;
        std::vector<double> times[3];
        for (int run = 0; run < kBandRuns; ++run)
            for (int p = 0; p < 3; ++p) {
                // Changing pools on each run spreads slow drift, such as in processor clock or
                // heat, over the three thread counts alike.
                player.SetBandPool(pools[p]);
                times[p].push_back(MedianMicros([&] { player.Render(canvas, {0, 0, kWidth, kHeight}, false); }, 1));
            }
        double median[3];
        for (int p = 0; p < 3; ++p) {
            std::nth_element(times[p].begin(), times[p].begin() + kBandRuns / 2, times[p].end());
            median[p] = times[p][kBandRuns / 2];
        }
        // Times are in microseconds, hence the division by 1000. Each ratio is the one-thread time
        // over the other: 12 ms against 6 ms prints 2.00x, and below 1 means slower.
        std::printf("bands %-22s 1 thread %8.2f ms  2 threads %8.2f ms (%.2fx)  4 threads %8.2f ms (%.2fx)\n", frame.name,
                    median[0] / 1000, median[1] / 1000, median[0] / median[1], median[2] / 1000, median[0] / median[2]);
    }
}

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the band report can follow; it runs whatever
// benchmark filter was given.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReportBands();
    return 0;
}
