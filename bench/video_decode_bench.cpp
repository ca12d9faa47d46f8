// Sorenson H.263 at 640 × 480: the I picture and the P pictures after it,
// decoded, and decoded then converted to the drawing path's pixels.
#include <benchmark/benchmark.h>

#include "core/video/video_fixtures.h"
#include "runtime/video/flv.h"
#include "runtime/video/video_decoder.h"

using namespace vorlane::swf::video;

namespace {

std::vector<std::vector<std::uint8_t>> Frames() {
    static const auto file = testing::ReadFixture("h263_moving_640x480.flv");
    std::vector<std::vector<std::uint8_t>> frames;
    if (const auto header = ReadFlvHeader(file)) {
        FlvTagReader reader(file, *header);
        while (auto tag = reader.Next())
            if (tag->type == FlvTagType::Video)
                if (auto packet = ReadVideoPacket(tag->body)) frames.emplace_back(packet->data.begin(), packet->data.end());
    }
    return frames;
}

// One iteration: the whole stream from its I picture; the counter gives the time per frame.
void DecodeStream(benchmark::State& state, bool convert) {
    const auto frames = Frames();
    if (frames.empty()) {
        state.SkipWithError("the 640x480 fixture did not load");
        return;
    }
    auto decoder = MakeVideoDecoder(static_cast<std::uint8_t>(VideoCodec::SorensonH263), 0, 0);
    VideoImage image;
    for (auto _ : state) {
        decoder->Reset();
        for (const auto& frame : frames) {
            benchmark::DoNotOptimize(decoder->Decode(frame));
            if (convert) benchmark::DoNotOptimize(decoder->Image(image));
        }
    }
    state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations() * frames.size()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_H263Decode640x480(benchmark::State& state) { DecodeStream(state, false); }
void BM_H263DecodeAndConvert640x480(benchmark::State& state) { DecodeStream(state, true); }

}  // namespace

BENCHMARK(BM_H263Decode640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_H263DecodeAndConvert640x480)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
