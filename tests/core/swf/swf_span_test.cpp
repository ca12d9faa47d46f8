// The drawing fast paths: spans laid on the canvas four pixels at a time give
// what the one-pixel blends give; bitmap spans stepped in fixed point sample
// where each pixel's own centre lands (repeating and clipped, nearest and
// smoothed, any matrix); gradients reach their ends and spread as the modes
// say; damaged paints never read outside their bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "runtime/draw/rasterizer.h"
#include "runtime/units.h"

using namespace vorlane::swf;

namespace {

// The result is signed so that two channels can be subtracted without wrapping round. Shift 24
// gives alpha, 16 red, 8 green and 0 blue.
int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// One pixel in six is fully clear and one in six is sure to be opaque, since blends may treat
// these apart. In the others no colour channel exceeds alpha, the rule that premultiplied pixels
// must keep.
std::uint32_t RandomPremultiplied(std::mt19937& random) {
    const int kind = std::uniform_int_distribution<int>(0, 5)(random);
    if (kind == 0) return 0;
    const std::uint32_t a = kind == 1 ? 255 : std::uniform_int_distribution<std::uint32_t>(1, 255)(random);
    auto channel = [&] { return std::uniform_int_distribution<std::uint32_t>(0, a)(random); };
    return a << 24 | channel() << 16 | channel() << 8 | channel();
}

TEST(SwfSpans, VectorBlendsMatchThePixelBlends) {
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (std::uint32_t coverage : {1u, 77u, 128u, 255u, 256u}) {
        // Lengths sit around the step of four: 1 and 3 are leftovers only, 4 is one whole step, 5
        // and 17 leave one pixel over, and 64 leaves none.
        for (int count : {1, 3, 4, 5, 17, 64}) {
            std::vector<std::uint32_t> src(static_cast<std::size_t>(count)), dst(src.size());
            for (std::size_t i = 0; i < src.size(); ++i) {
                src[i] = RandomPremultiplied(random);
                dst[i] = RandomPremultiplied(random);
            }
            // Runs of one kind too, so the all-opaque and all-clear steps are taken.
            if (count >= 8) {
                // Only the lengths 17 and 64 get here. Four opaque pixels and then four clear ones
                // each fill one whole step.
                for (int i = 0; i < 4; ++i) src[static_cast<std::size_t>(i)] = 0xFF102030u;
                for (int i = 4; i < 8; ++i) src[static_cast<std::size_t>(i)] = 0;
            }
            // The span functions write in place, so each gets its own copy and dst stays as the
            // input for the one-pixel reference.
            std::vector<std::uint32_t> over = dst, add = dst, addColour = dst;
            BlendSpan(over.data(), src.data(), count, coverage);
            AddSpan(add.data(), src.data(), count, coverage);
            // The run adds a single colour to all its pixels, so it is compared with src[0]
            // throughout and not with src[i].
            AddColorRun(addColour.data(), count, src[0], coverage);
            for (std::size_t i = 0; i < src.size(); ++i) {
                EXPECT_EQ(over[i], BlendPixel(dst[i], src[i], coverage)) << "over, coverage " << coverage << " at " << i;
                EXPECT_EQ(add[i], AddPixel(dst[i], src[i], coverage)) << "add, coverage " << coverage << " at " << i;
                EXPECT_EQ(addColour[i], AddPixel(dst[i], src[0], coverage)) << "add colour, coverage " << coverage;
            }
        }
    }
}

// A bitmap whose pixels all differ.
std::vector<std::uint32_t> Distinct(int w, int h) {
    // Red grows by 40 a column and green by 60 a row, so a wrong pixel shows which one was
    // sampled. Sizes beyond 7 by 5 would overflow a channel into its neighbour: column 7 would
    // need 280.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 40 << 16 | y * 60 << 8 | (x + y) * 9));
    return pixels;
}

Paint BitmapPaint(const std::vector<std::uint32_t>& pixels, int w, int h, Matrix toPaint, bool repeat, bool smooth) {
    Paint p;
    p.kind = Paint::Kind::kBitmap;
    // The paint only points at the caller's pixels, so the vector must outlive it.
    p.pixels = pixels.data();
    p.bitmapWidth = w;
    p.bitmapHeight = h;
    p.toPaint = toPaint;
    p.repeat = repeat;
    p.smooth = smooth;
    return p;
}

// A long span steps its position from pixel to pixel, which could drift. Each pixel is therefore
// shaded again as a span of length one, which has nothing to step, and the two are compared.
TEST(SwfSpans, SteppedBitmapSpansSampleEachPixelsOwnCentre) {
    const int w = 5, h = 3;
    const auto pixels = Distinct(w, h);
    const double angle = 0.52;
    struct Case {
        const char* what;
        // The matrix goes from canvas to bitmap, so a scale below 1 enlarges: at 0.37, one canvas
        // pixel moves about a third of a bitmap pixel.
        Matrix toPaint;
    } cases[] = {
        {"shifted a quarter", {1, 0, 0, 1, 0.25, 0.25}},
        {"enlarged", {0.37, 0, 0, 0.37, 1.1, -0.3}},
        {"shrunk", {2.3, 0.4, 0, 1.7, 0.1, 0.2}},
        {"rotated", {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 3.3, -7.1}},
        {"mirrored", {-1.3, 0, 0, -0.9, -0.4, 0.7}},
        {"far away", {0.61, 0.2137, 0, 1, -2.5e7, 3.1e6 + 0.13}},
        {"beyond the fixed-point range", {1, 0, 0, 1, 3e9, -3e9}},
        {"steps longer than the bitmap", {7.3, 3.9, 0, 1, 0.2, 0.1}},
    };
    for (const Case& c : cases) {
        for (bool repeat : {true, false}) {
            for (bool smooth : {false, true}) {
                const Paint paint = BitmapPaint(pixels, w, h, c.toPaint, repeat, smooth);
                for (int y : {0, 2, 9}) {
                    std::vector<std::uint32_t> span(60);
                    // Covers x from -20 to 39, so that spans also start left of the origin.
                    ShadeSpan(paint, -20, y, static_cast<int>(span.size()), span.data());
                    for (int i = 0; i < static_cast<int>(span.size()); ++i) {
                        std::uint32_t alone = 0;
                        ShadeSpan(paint, -20 + i, y, 1, &alone);
                        // Nearest sampling must agree exactly, as another texel would be another
                        // colour; smoothing may round differently by one step a channel.
                        for (int shift : {24, 16, 8, 0})
                            EXPECT_NEAR(Channel(span[static_cast<std::size_t>(i)], shift), Channel(alone, shift), smooth ? 1 : 0)
                                << c.what << (repeat ? " repeating" : " clipped") << (smooth ? " smoothed" : "") << " row " << y
                                << " pixel " << i;
                    }
                }
            }
        }
    }
}

TEST(SwfSpans, UnscaledBitmapSpansAreTheBitmapsPixels) {
    const int w = 5, h = 3;
    const auto pixels = Distinct(w, h);
    for (bool smooth : {false, true}) {
        // Device pixel centres on texel centres: smoothing changes nothing.
        const Paint repeating = BitmapPaint(pixels, w, h, {1, 0, 0, 1, 0, 0}, true, smooth);
        const Paint clipped = BitmapPaint(pixels, w, h, {1, 0, 0, 1, 0, 0}, false, smooth);
        std::vector<std::uint32_t> span(23);
        for (int y = -4; y < 7; ++y) {
            ShadeSpan(repeating, -9, y, static_cast<int>(span.size()), span.data());
            for (int i = 0; i < static_cast<int>(span.size()); ++i) {
                const int x = -9 + i;
                // The remainder keeps the sign of a negative number in C++, hence the extra
                // addition: for y = -4 and h = 3, -4 % 3 is -1, plus 3 is 2, the last row.
                EXPECT_EQ(span[static_cast<std::size_t>(i)], pixels[static_cast<std::size_t>(((y % h + h) % h) * w + (x % w + w) % w)])
                    << "repeating at " << x << "," << y;
            }
            ShadeSpan(clipped, -9, y, static_cast<int>(span.size()), span.data());
            for (int i = 0; i < static_cast<int>(span.size()); ++i) {
                // Past its edges a clipped bitmap goes on with its border pixels, not with clear
                // ones: x = -9 takes column 0 and x = 13 takes column 4.
                const int x = std::clamp(-9 + i, 0, w - 1), row = std::clamp(y, 0, h - 1);
                EXPECT_EQ(span[static_cast<std::size_t>(i)], pixels[static_cast<std::size_t>(row * w + x)]) << "clipped at " << -9 + i << "," << y;
            }
        }
    }
}

TEST(SwfSpans, DamagedBitmapPaintsStayInsideTheBitmap) {
    const std::vector<std::uint32_t> one{0x80402010u};
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Matrices that collapse to a point, mirror, overflow or hold NaN and infinity, none of which
    // may lead to an index outside the bitmap.
    const Matrix matrices[] = {
        {0, 0, 0, 0, 0, 0}, {-1, 0, 0, -1, 0, 0}, {1e300, -1e300, 1e300, 1e300, 0, 0}, {nan, 0, 0, nan, nan, 0},
        {inf, 0, 0, 1, -inf, 0}, {1, 0, 0, 1, 2.1e9, -2.1e9}, {1e-300, 0, 0, 1e-300, 0, 0},
    };
    for (const Matrix& m : matrices) {
        for (bool repeat : {true, false}) {
            for (bool smooth : {false, true}) {
                // The filler differs from the bitmap's pixel, so a pixel that the span leaves
                // unwritten fails the check too.
                std::vector<std::uint32_t> span(37, 0xDEADBEEFu);
                // The span starts near the top of the int range, yet its last x, 2147483036, still
                // fits, so the strain falls on the position in the bitmap.
                ShadeSpan(BitmapPaint(one, 1, 1, m, repeat, smooth), 2147483000, -5, static_cast<int>(span.size()), span.data());
                // Whatever the position, a bitmap of one pixel has only that pixel to give.
                for (std::uint32_t p : span) EXPECT_EQ(p, one[0]);
            }
        }
    }
}

// A ramp whose blue channel is its index.
std::vector<std::uint32_t> IndexRamp() {
    std::vector<std::uint32_t> ramp;
    for (std::uint32_t i = 0; i < 256; ++i) ramp.push_back(0xFF000000u | i);
    return ramp;
}

// The ramp index a gradient gives at a point of the gradient square (its units: the rim at 1).
int IndexAt(Paint paint, double x, double y) {
    const double s = kGradientHalfSize / 100;
    // Shading samples the centre of canvas pixel (0, 0), which is (0.5, 0.5). Taking off half a
    // step cancels that: 0.5 * s + x * kGradientHalfSize - 0.5 * s is just x * kGradientHalfSize.
    // The paint was passed by value, so the caller's matrix is untouched.
    paint.toPaint = {s, 0, 0, s, x * kGradientHalfSize - 0.5 * s, y * kGradientHalfSize - 0.5 * s};
    std::uint32_t out = 0;
    ShadeSpan(paint, 0, 0, 1, &out);
    return static_cast<int>(out & 0xFF);
}

TEST(SwfSpans, FocalGradientsRunFromTheFocalPointToTheRim) {
    const auto ramp = IndexRamp();
    // Focal points run from the centre, through both sides, up to the rim itself, where the
    // distance from focal point to rim shrinks to nothing in one direction.
    for (double focal : {0.0, 0.5, -0.75, 0.97, 0.9999999, 1.0}) {
        Paint paint;
        paint.kind = Paint::Kind::kFocal;
        paint.ramp = ramp.data();
        paint.focal = focal;
        for (double angle : {0.3, 1.9, 3.0, 4.4}) {
            const double rimX = std::cos(angle), rimY = std::sin(angle);
            EXPECT_NEAR(IndexAt(paint, rimX, rimY), 255, 1) << "rim, focal " << focal << " angle " << angle;
            // The index grows evenly along the line from the focal point to the rim, whatever its
            // direction: halfway is 255 / 2, about 128, and a quarter of the way is about 64.
            EXPECT_NEAR(IndexAt(paint, (focal + rimX) / 2, rimY / 2), 128, 1) << "halfway, focal " << focal << " angle " << angle;
            EXPECT_NEAR(IndexAt(paint, focal + (rimX - focal) / 4, rimY / 4), 64, 1) << "a quarter, focal " << focal;
        }
        // With the focal point practically on the rim, both ends of the ramp meet there, so index
        // 0 can be expected only further in.
        if (focal < 0.99) EXPECT_NEAR(IndexAt(paint, focal, 0), 0, 1) << "focal point " << focal;
    }
}

TEST(SwfSpans, GradientSpreadModes) {
    const auto ramp = IndexRamp();
    struct Case {
        double t;  // along the ramp: 0 at its start, 1 at its end
        // Past the end, t = 1.25 stays at 255 when padded, turns back to 0.75 (191) when reflected
        // and starts again at 0.25 (64) when repeated. At 2.5 reflecting and repeating both land
        // on 0.5, so both give 128.
        int pad, reflect, repeat;
    } cases[] = {
        {0.25, 64, 64, 64}, {0.75, 191, 191, 191}, {1.25, 255, 191, 64}, {1.75, 255, 64, 191}, {2.5, 255, 128, 128},
    };
    for (Paint::Kind kind : {Paint::Kind::kLinear, Paint::Kind::kRadial}) {
        for (const Case& c : cases) {
            for (int spread : {0, 1, 2}) {
                Paint paint;
                paint.kind = kind;
                paint.ramp = ramp.data();
                paint.spread = spread;
                // Linear runs -1..1 across the square; radial 0..1 out from the centre.
                const double x = kind == Paint::Kind::kLinear ? 2 * c.t - 1 : c.t;
                // Spread 0 pads, 1 reflects and 2 repeats.
                const int want = spread == 0 ? c.pad : spread == 1 ? c.reflect : c.repeat;
                // The same t sits at different places: 1.25 is x = 1.5 for the linear gradient but
                // x = 1.25 for the radial one.
                EXPECT_NEAR(IndexAt(paint, x, 0), want, 1) << (kind == Paint::Kind::kLinear ? "linear" : "radial") << " t "
                                                           << c.t << " spread " << spread;
            }
        }
    }
}

TEST(SwfSpans, FillsNearTheCoordinateLimitsDrawInsideTheCanvas) {
    const auto pixels = Distinct(1, 1);
    // The canvas starts fully clear and the paint is opaque, so a pixel equal to the paint can
    // only have come from the fill.
    std::vector<std::uint32_t> canvasPixels(64 * 32, 0);
    Canvas canvas{reinterpret_cast<std::uint8_t*>(canvasPixels.data()), 64 * 4, 64, 32};
    Rasterizer rasterizer;
    // A clipped bitmap of one pixel gives the same colour everywhere, so the huge offset tests the
    // arithmetic without changing the expected result.
    const Paint paint = BitmapPaint(pixels, 1, 1, {1, 0, 0, 1, -1e9, 1e9}, false, true);
    // A triangle from far outside to a corner inside: only pixels of the canvas change, all to the pixel's colour.
    rasterizer.Fill(canvas, {0, 0, 64, 32}, {{{-2e9, -2e9}, {2e9, 5}, {10, 2e9}, {-2e9, -2e9}}}, paint);
    int covered = 0;
    // Only fully covered pixels are counted here; partly covered ones hold a scaled colour and are
    // left to the last check.
    for (std::uint32_t p : canvasPixels) covered += p == pixels[0];
    EXPECT_GT(covered, 0);
    // Edge pixels are the colour scaled by their coverage, never more.
    for (std::uint32_t p : canvasPixels)
        for (int shift : {24, 16, 8, 0}) EXPECT_LE(Channel(p, shift), Channel(pixels[0], shift)) << std::hex << p;
}

}  // namespace
