// Building the window region of a full-HD frame, against one plain pass that
// reads the same pixels. Run: region_bench; the "ratio" line compares the two
// medians of the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/median_timing.h"
#include "core/render/frame_region.h"

namespace {

using vorlane::render::ImageView;
using vorlane::render::RegionBuilder;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A movie frame: a large opaque circle with a translucent ring, on a
// transparent stage, and a row of small glyph-like marks.
std::vector<std::uint32_t> CircleFrame() {
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(kWidth) * kHeight, 0u);
  const int cx = kWidth / 2, cy = kHeight / 2, r = 500;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      std::uint32_t& p = bits[static_cast<std::size_t>(y) * kWidth + x];
      if (d2 < (r - 20) * (r - 20)) p = 0xFFFF0000u;
      else if (d2 < r * r) p = 0x80800000u;
      if (y > 40 && y < 60 && x % 9 < 3) p = 0xFF000000u;
    }
  }
  return bits;
}

// Vertical stripes: every other column opaque, the most rectangles a row
// holds, but every row the same (one band for the whole frame).
std::vector<std::uint32_t> StripeFrame() {
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(kWidth) * kHeight, 0u);
  for (std::size_t i = 0; i < bits.size(); i += 2) bits[i] = 0xFF00FF00u;
  return bits;
}

// The true worst case: a one-pixel checkerboard, the most rectangles per row
// and no two consecutive rows alike.
std::vector<std::uint32_t> CheckerboardFrame() {
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(kWidth) * kHeight, 0u);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = y % 2; x < kWidth; x += 2) bits[static_cast<std::size_t>(y) * kWidth + x] = 0xFF00FF00u;
  }
  return bits;
}

// The plain pass: visit every pixel once and count the opaque ones.
std::size_t CountOpaque(const std::vector<std::uint32_t>& bits) {
  std::size_t n = 0;
  for (std::uint32_t p : bits) n += (p >> 24) != 0;
  return n;
}

void BM_PlainPass(benchmark::State& state, std::vector<std::uint32_t> (*make)()) {
  const auto bits = make();
  for (auto _ : state) benchmark::DoNotOptimize(CountOpaque(bits));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bits.size() * 4));
}

void BM_Region(benchmark::State& state, std::vector<std::uint32_t> (*make)()) {
  const auto bits = make();
  RegionBuilder builder;
  std::size_t rects = 0;
  for (auto _ : state) {
    const auto* data = builder.Build(ImageView{bits.data(), kWidth, kHeight, 1});
    rects = data->Count();
    benchmark::DoNotOptimize(data);
  }
  state.counters["rects"] = static_cast<double>(rects);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bits.size() * 4));
}

BENCHMARK_CAPTURE(BM_PlainPass, circle, CircleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Region, circle, CircleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainPass, stripes, StripeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Region, stripes, StripeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainPass, checkerboard, CheckerboardFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Region, checkerboard, CheckerboardFrame)->Unit(benchmark::kMicrosecond);

constexpr int kRatioRuns = 101;

void ReportRatio(const char* name, std::vector<std::uint32_t> (*make)()) {
  const auto bits = make();
  RegionBuilder builder;
  const double plain = MedianMicros([&] { benchmark::DoNotOptimize(CountOpaque(bits)); }, kRatioRuns);
  const double region = MedianMicros([&] { benchmark::DoNotOptimize(builder.Build({bits.data(), kWidth, kHeight, 1})); }, kRatioRuns);
  const std::uint32_t rects = builder.Build({bits.data(), kWidth, kHeight, 1})->Count();
  std::printf("ratio %-12s region %.0f us (%u rectangles) / plain pass %.0f us = %.2fx (goal: within 2x)\n", name,
              region, rects, plain, region / plain);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReportRatio("circle", CircleFrame);
  ReportRatio("stripes", StripeFrame);
  ReportRatio("checkerboard", CheckerboardFrame);
  return 0;
}
