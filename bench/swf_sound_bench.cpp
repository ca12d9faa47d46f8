// Mixing the movie's sound: one frame's length (1/12 s at 44.1 kHz stereo)
// of eight looping voices at 11 and 44 kHz, half of them with envelopes, and
// of the same with a script's volume and pan on every voice.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/player.h"
#include "support/swf_writer.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;

namespace {

// Sample frames, not values: exactly 3675, each a left and right pair.
constexpr std::size_t kFrame = 44100 / 12;

vt::Bytes EightVoices(bool volumeAndPan) {
    vt::Movie m(10, 10);
    for (int v = 0; v < 8; ++v) {
        std::vector<std::int16_t> samples;
        // Each voice has its own pitch and peaks at 3000, so eight at full level sum to at most
        // 24000, within 16 bits.
        for (int i = 0; i < 22050; ++i) samples.push_back(static_cast<std::int16_t>(3000 * std::sin(i * (0.01 + 0.003 * v))));
        auto sound = m.DefineSound({.samples = samples, .rateIndex = v % 2 ? 1 : 3});
        // At 44.1 kHz the 22050 samples last only six mixes of 3675, so without loops those voices
        // would fall silent early in the run.
        vt::SoundInfo info{.loops = 65535};
        // Even voices are also the 44 kHz ones, so the envelope cost is measured only at that
        // rate.
        if (v % 2 == 0) info.envelope = {{0, 0, 32768}, {20000, 32768, 0}, {40000, 16000, 16000}};
        m.StartSound(sound, info);
    }
    if (volumeAndPan) {
        using V = vt::Value;
        vt::Actions a;
        a.Push({V::Str("s"), V::Int(0), V::Str("Sound")}).NewObject().SetVariable();
        // Arguments go on the stack first, then their count, the object and the method name; Pop
        // discards the call's result.
        a.Push({V::Int(70), V::Int(1)}).Get("s").Push(V::Str("setVolume")).CallMethod().Pop();
        a.Push({V::Int(-30), V::Int(1)}).Get("s").Push(V::Str("setPan")).CallMethod().Pop();
        m.Do(a);
    }
    m.Do(vt::Actions().Stop()).ShowFrame();
    return m.Build(true);
}

void MixFrameOf(benchmark::State& state, const vt::Bytes& movie) {
    Player player;
    if (!player.Load(movie)) {
        state.SkipWithError("movie did not load");
        return;
    }
    std::vector<std::int16_t> out(kFrame * 2);
    for (auto _ : state) {
        // This clear is inside the timed loop, so its cost is part of the result.
        std::fill(out.begin(), out.end(), 0);
        benchmark::DoNotOptimize(player.MixSound(out));
        benchmark::ClobberMemory();
    }
    // Counts sample frames, so the rate divided by 44100 is the speed against real time: 12000
    // mixes a second give 44.1 million, or 1000 times.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFrame));
}

void BM_MixEightVoices(benchmark::State& state) { MixFrameOf(state, EightVoices(false)); }
void BM_MixEightVoicesWithVolumeAndPan(benchmark::State& state) { MixFrameOf(state, EightVoices(true)); }

BENCHMARK(BM_MixEightVoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixEightVoicesWithVolumeAndPan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
