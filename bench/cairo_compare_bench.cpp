// Each benchmark frame drawn by the stand-in player and by cairo's image
// backend into the same premultiplied 1920 x 1080 buffer, single-threaded.
// Cairo gets the very fills the player's rasteriser was given (recorded once
// through the rasteriser's fill observer): the same flattened outlines, fill
// rules, solid colours, gradient matrices and stops, and bitmap pixels. The
// two are timed interleaved in one run; the "ratio" lines give the player's
// median time over cairo's, and the mean difference of the two frames per
// channel (0..255), which says the work compared is the same. With
// VORLANE_BENCH_FRAMES naming a folder, the player's frames are kept there
// the first time and compared with on later runs (the difference a change
// of the drawing makes).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/median_timing.h"
#include "support/render_scenes.h"
#include "runtime/draw/rasterizer.h"
#include "runtime/player.h"

using namespace vorlane::swf;
using vorlane::testing::scenes::kHeight;
using vorlane::testing::scenes::kWidth;

namespace {

struct Recorded {
    std::vector<std::vector<Point>> polylines;
    Paint paint;
    std::vector<std::uint32_t> ramp;  // a copy: the player's ramp lives only while it draws
    FillRule rule;
    Compositing mode;
};

struct Recorder : FillObserver {
    const std::uint8_t* frame = nullptr;
    std::vector<Recorded> fills;
    int elsewhere = 0;  // fills into layers of their own (not replayed)
    void Filled(const Canvas& canvas, const ClipRect&, const std::vector<std::vector<Point>>& polylines, const Paint& paint,
                FillRule rule, Compositing mode) override {
        if (canvas.origin != frame) {
            ++elsewhere;
            return;
        }
        Recorded r{polylines, paint, {}, rule, mode};
        if (paint.ramp) r.ramp.assign(paint.ramp, paint.ramp + 256);
        fills.push_back(std::move(r));
    }
};

cairo_matrix_t CairoMatrix(const Matrix& m) {
    cairo_matrix_t out;
    cairo_matrix_init(&out, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return out;
}

// The frame's fills as cairo sources and paths, made once; drawn again on every run.
class CairoFrame {
public:
    explicit CairoFrame(const std::vector<Recorded>& fills) : fills_(fills) {
        for (const Recorded& f : fills_) patterns_.push_back(MakePattern(f));
    }
    ~CairoFrame() {
        for (cairo_pattern_t* p : patterns_) cairo_pattern_destroy(p);
        for (cairo_surface_t* s : surfaces_) cairo_surface_destroy(s);
    }
    void Draw(std::uint32_t* pixels) const {
        cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                       CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
        cairo_t* cr = cairo_create(surface);
        for (std::size_t i = 0; i < fills_.size(); ++i) {
            const Recorded& f = fills_[i];
            AddPath(cr, f.polylines);
            cairo_set_fill_rule(cr, f.rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_set_operator(cr, f.mode == Compositing::kAdd ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER);
            cairo_set_source(cr, patterns_[i]);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

private:
    // The rasteriser's polylines together form closed loops, but one need not be closed by itself, and
    // cairo closes every subpath it fills. Runs of polylines that join up are one subpath; a run that
    // does not close is taken out from and back to one anchor point, and those added edges cancel over
    // the whole path (as many runs start at each point as end there), so the winding is the same.
    static void AddPath(cairo_t* cr, const std::vector<std::vector<Point>>& polylines) {
        cairo_new_path(cr);
        const Point* anchor = nullptr;
        std::vector<Point> run;
        auto finish = [&] {
            if (run.size() < 2) {
                run.clear();
                return;
            }
            const bool closed = run.front().x == run.back().x && run.front().y == run.back().y;
            if (closed) {
                cairo_move_to(cr, run[0].x, run[0].y);
            } else {
                cairo_move_to(cr, anchor->x, anchor->y);
                cairo_line_to(cr, run[0].x, run[0].y);
            }
            for (std::size_t k = 1; k < run.size(); ++k) cairo_line_to(cr, run[k].x, run[k].y);
            cairo_close_path(cr);
            run.clear();
        };
        for (const auto& line : polylines) {
            if (line.size() < 2) continue;
            if (!anchor) anchor = &line[0];
            if (!run.empty() && (run.back().x != line[0].x || run.back().y != line[0].y)) finish();
            run.insert(run.end(), run.empty() ? line.begin() : line.begin() + 1, line.end());
        }
        finish();
    }

    cairo_pattern_t* MakePattern(const Recorded& f) {
        const Paint& p = f.paint;
        cairo_pattern_t* pattern = nullptr;
        switch (p.kind) {
        case Paint::Kind::kSolid:
            return cairo_pattern_create_rgba(p.color.r / 255.0, p.color.g / 255.0, p.color.b / 255.0, p.color.a / 255.0);
        case Paint::Kind::kLinear: pattern = cairo_pattern_create_linear(-16384, 0, 16384, 0); break;
        case Paint::Kind::kRadial: pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 16384); break;
        case Paint::Kind::kFocal: pattern = cairo_pattern_create_radial(p.focal * 16384, 0, 0, 0, 0, 16384); break;
        case Paint::Kind::kBitmap: {
            cairo_surface_t* image = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(p.pixels)), CAIRO_FORMAT_ARGB32, p.bitmapWidth,
                p.bitmapHeight, p.bitmapWidth * 4);
            surfaces_.push_back(image);
            pattern = cairo_pattern_create_for_surface(image);
            cairo_pattern_set_extend(pattern, p.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(pattern, p.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
            const cairo_matrix_t m = CairoMatrix(p.toPaint);
            cairo_pattern_set_matrix(pattern, &m);
            return pattern;
        }
        }
        // Stops read back from the ramp: the fewest along it between which straight lines stay within
        // two levels of every entry (premultiplied), given to cairo in straight colour.
        auto channel = [&](int k, int shift) { return static_cast<double>((f.ramp[static_cast<std::size_t>(k)] >> shift) & 0xFF); };
        auto fits = [&](int from, int to) {
            for (int k = from + 1; k < to; ++k)
                for (int shift = 0; shift < 32; shift += 8) {
                    const double line = channel(from, shift) + (channel(to, shift) - channel(from, shift)) * (k - from) / (to - from);
                    if (std::fabs(line - channel(k, shift)) > 2) return false;
                }
            return true;
        };
        auto stop = [&](int k) {
            const double a = channel(k, 24) / 255.0;
            auto straight = [&](int shift) { return a > 0 ? channel(k, shift) / 255.0 / a : 0.0; };
            cairo_pattern_add_color_stop_rgba(pattern, k / 255.0, straight(16), straight(8), straight(0), a);
        };
        stop(0);
        for (int from = 0; from < 255;) {
            int to = from + 1;
            while (to < 255 && fits(from, to + 1)) ++to;
            stop(to);
            from = to;
        }
        cairo_pattern_set_extend(pattern, p.spread == 1   ? CAIRO_EXTEND_REFLECT
                                          : p.spread == 2 ? CAIRO_EXTEND_REPEAT
                                                          : CAIRO_EXTEND_PAD);
        const cairo_matrix_t m = CairoMatrix(p.toPaint);
        cairo_pattern_set_matrix(pattern, &m);
        return pattern;
    }

    const std::vector<Recorded>& fills_;
    std::vector<cairo_pattern_t*> patterns_;
    std::vector<cairo_surface_t*> surfaces_;
};

struct Scene {
    const char* name;
    Player player;
    std::vector<std::uint32_t> ours = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight);
    std::vector<std::uint32_t> theirs = std::vector<std::uint32_t>(ours.size());
    Recorder recorder;
    std::unique_ptr<CairoFrame> cairo;

    Scene(const char* sceneName, const vorlane::testing::Bytes& movie) : name(sceneName) {
        if (!player.Load(movie)) std::abort();
        recorder.frame = reinterpret_cast<std::uint8_t*>(ours.data());
        ThreadFillObserver() = &recorder;
        DrawOurs();
        ThreadFillObserver() = nullptr;
        cairo = std::make_unique<CairoFrame>(recorder.fills);
    }
    Canvas OurCanvas() { return Canvas{reinterpret_cast<std::uint8_t*>(ours.data()), kWidth * 4, kWidth, kHeight}; }
    void DrawOurs() {
        std::memset(ours.data(), 0, ours.size() * 4);
        player.Render(OurCanvas(), {0, 0, kWidth, kHeight}, false);
    }
    void DrawCairo() {
        std::memset(theirs.data(), 0, theirs.size() * 4);
        cairo->Draw(theirs.data());
    }
    static double MeanDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        double sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                sum += std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
        return sum / (static_cast<double>(a.size()) * 4);
    }
    double MeanDifference() const { return MeanDifference(ours, theirs); }
    // Against the kept frame of an earlier run, kept now when there is none; negative when not asked for.
    double DifferenceFromKept(int index) {
        const char* folder = std::getenv("VORLANE_BENCH_FRAMES");
        if (!folder) return -1;
        DrawOurs();
        const std::string path = std::string(folder) + "/frame" + std::to_string(index) + ".raw";
        std::vector<std::uint32_t> kept(ours.size());
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            const bool whole = std::fread(kept.data(), 4, kept.size(), f) == kept.size();
            std::fclose(f);
            return whole ? MeanDifference(ours, kept) : -1;
        }
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(ours.data(), 4, ours.size(), f);
            std::fclose(f);
        }
        return 0;
    }
};

std::vector<std::unique_ptr<Scene>>& Scenes() {
    static std::vector<std::unique_ptr<Scene>> scenes;
    if (scenes.empty()) {
        using vorlane::testing::scenes::Paints;
        scenes.push_back(std::make_unique<Scene>("solid shapes", vorlane::testing::scenes::OverlappingShapes()));
        scenes.push_back(std::make_unique<Scene>("gradients and bitmaps", vorlane::testing::scenes::OverlappingPaints()));
        scenes.push_back(std::make_unique<Scene>("bitmaps", vorlane::testing::scenes::OverlappingPaints(Paints::kBitmapsOnly)));
        scenes.push_back(std::make_unique<Scene>("linear gradients", vorlane::testing::scenes::OverlappingPaints(Paints::kLinearOnly)));
        scenes.push_back(std::make_unique<Scene>("text fields", vorlane::testing::scenes::TextFields()));
    }
    return scenes;
}

void BM_Ours(benchmark::State& state) {
    Scene& scene = *Scenes()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(scene.name);
    for (auto _ : state) {
        scene.DrawOurs();
        benchmark::ClobberMemory();
    }
}

void BM_Cairo(benchmark::State& state) {
    Scene& scene = *Scenes()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(scene.name);
    for (auto _ : state) {
        scene.DrawCairo();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Ours)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

constexpr int kRatioRuns = 15;

void ReportRatios() {
    int index = 0;
    for (auto& scene : Scenes()) {
        std::vector<double> ours, theirs;
        // Interleaved, so a change in the machine's load falls on both.
        for (int i = 0; i < kRatioRuns; ++i) {
            ours.push_back(MedianMicros([&] { scene->DrawOurs(); }, 1));
            theirs.push_back(MedianMicros([&] { scene->DrawCairo(); }, 1));
        }
        auto median = [](std::vector<double> v) {
            std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
            return v[v.size() / 2];
        };
        const double a = median(ours), b = median(theirs);
        std::printf("ratio %-22s ours %8.2f ms  cairo %8.2f ms  ours/cairo %.2f  mean difference %.3f (%zu fills, %d in layers)\n",
                    scene->name, a / 1000, b / 1000, a / b, scene->MeanDifference(), scene->recorder.fills.size(),
                    scene->recorder.elsewhere);
        const double kept = scene->DifferenceFromKept(index++);
        if (kept >= 0) std::printf("      %-22s mean difference from the kept frame %.4f\n", scene->name, kept);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReportRatios();
    return 0;
}
