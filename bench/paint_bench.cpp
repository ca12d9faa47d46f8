// A whole layered paint of a 1920 x 1080 frame, step by step, against the
// stand-in player's own drawing of that frame. The engine's share of a paint
// is: clearing the frame image, the player's drawing (the stand-in here),
// the bounds scan of the full-screen paint (or the region of the region
// path); UpdateLayeredWindow itself runs in the system and is not part of
// this native run. The "share" lines give each step against the drawing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/median_timing.h"
#include "core/render/frame_region.h"
#include "runtime/player.h"
#include "support/swf_writer.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A movie of the kind the shaped window is made for: a red disc with a
// translucent halo and a few small shapes on a transparent stage.
std::vector<std::uint8_t> ShapedMovie() {
  using vorlane::testing::Movie;
  using vorlane::testing::Rgba;
  Movie movie(kWidth, kHeight, 24);
  const auto halo = movie.DefineCircle(960, 540, 520, Rgba{255, 0, 0, 128});
  const auto disc = movie.DefineCircle(960, 540, 480, Rgba{255, 0, 0, 255});
  const auto dot = movie.DefineCircle(0, 0, 30, Rgba{0, 0, 255, 255});
  movie.Place(halo, 1).Place(disc, 2);
  for (int i = 0; i < 8; ++i) {
    vorlane::testing::PlaceOptions at;
    at.matrix = vorlane::testing::Matrix::Translate(120 + i * 220, 60);
    movie.Place(dot, static_cast<std::uint16_t>(10 + i), at);
  }
  movie.ShowFrame();
  return movie.Build();
}

struct Frame {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight);
  // The frame image is stored bottom-up; the stand-in draws rows top to
  // bottom through a negative stride, as it does into a bottom-up DIB.
  vorlane::swf::Canvas Canvas() {
    vorlane::swf::Canvas canvas;
    canvas.origin = reinterpret_cast<std::uint8_t*>(pixels.data() + static_cast<std::size_t>(kHeight - 1) * kWidth);
    canvas.strideBytes = -static_cast<std::ptrdiff_t>(kWidth * 4);
    canvas.width = kWidth;
    canvas.height = kHeight;
    return canvas;
  }
  vorlane::render::ImageView View() const { return {pixels.data(), kWidth, kHeight, 1}; }
};

struct Scene {
  vorlane::swf::Player player;
  Frame frame;
  vorlane::render::RegionBuilder regions;
  Scene() {
    const auto movie = ShapedMovie();
    if (!player.Load(movie)) std::abort();
  }
  void Clear() { std::memset(frame.pixels.data(), 0, frame.pixels.size() * 4); }
  void Draw() { player.Render(frame.Canvas(), {0, 0, kWidth, kHeight}, false); }
  vorlane::render::Rect Bounds() { return vorlane::render::OpaqueBounds(frame.View()); }
  std::size_t Region() { return regions.Build(frame.View())->Count(); }
};

void BM_StandInDraw(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.Clear();
    scene.Draw();
    benchmark::ClobberMemory();
  }
}

void BM_LayeredPaintEngineSteps(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.Clear();
    scene.Draw();
    benchmark::DoNotOptimize(scene.Bounds());
  }
}

void BM_RegionPaintEngineSteps(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.Clear();
    scene.Draw();
    benchmark::DoNotOptimize(scene.Region());
  }
}

BENCHMARK(BM_StandInDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayeredPaintEngineSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionPaintEngineSteps)->Unit(benchmark::kMillisecond);

constexpr int kRatioRuns = 41;

void ReportShares() {
  Scene scene;
  scene.Clear();
  scene.Draw();
  const double draw = MedianMicros([&] { scene.Draw(); }, kRatioRuns);
  const double clear = MedianMicros([&] { scene.Clear(); }, kRatioRuns);
  scene.Draw();
  const double bounds = MedianMicros([&] { benchmark::DoNotOptimize(scene.Bounds()); }, kRatioRuns);
  const double region = MedianMicros([&] { benchmark::DoNotOptimize(scene.Region()); }, kRatioRuns);
  std::printf("share stand-in drawing   %8.0f us (1.00)\n", draw);
  std::printf("share clear frame image  %8.0f us (%.2f of the drawing)\n", clear, clear / draw);
  std::printf("share opaque bounds scan %8.0f us (%.2f of the drawing)\n", bounds, bounds / draw);
  std::printf("share region build       %8.0f us (%.2f of the drawing, %zu rectangles)\n", region, region / draw,
              scene.Region());
  std::printf("ratio layered paint (engine steps, no system call) / stand-in drawing = %.2f\n",
              (clear + draw + bounds) / draw);
  std::printf("ratio region paint (engine steps, no system call) / stand-in drawing = %.2f\n",
              (clear + draw + region) / draw);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReportShares();
  return 0;
}
