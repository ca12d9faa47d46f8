/*
 * Applies bitmap filters in place to premultiplied images and works out how much room they need
 * around the source. ApplyFilter picks the routine by kind. Shadows, glows and bevels blur the
 * image's alpha plane, turn it into a separate plane of effect pixels and let Composite lay that
 * with the source; blur, convolution and the colour matrix rewrite the pixels directly. MarginsOf
 * uses the same limits, box sizes and offsets as the drawing code, so the two have to change
 * together. A caller asks for the margins first, makes the image that much larger, and then
 * applies the filter.
 */
#include "runtime/draw/filters.h"

#include <algorithm>
#include <cmath>

namespace vorlane::swf {
namespace {

// NaN and both infinities give the fallback rather than the nearest limit, so an infinite blur
// counts as 0. This comes before casts to int, where an out-of-range or NaN value would be
// undefined.
double Finite(double v, double low, double high, double fallback = 0) {
    return std::isfinite(v) ? std::clamp(v, low, high) : fallback;
}

// A box of width w: `full` whole taps each side of the centre, and the taps one further weighed by `edge`.
struct Box {
    int full = 0;
    float edge = 0;
    float width = 1;
    // A box of one tap changes nothing, so the blur functions skip that direction altogether.
    bool Identity() const { return full == 0 && edge <= 0; }
    // How far one pass spreads a pixel to each side; MarginsOf multiplies it by the number of
    // passes.
    int Reach() const { return full + (edge > 0 ? 1 : 0); }
};

// A blur of width w averages the 2 * floor((w - 1) / 2) + 1 pixels centred on each: whole pixels, so an
// edge blurred once ramps in equal steps.
Box BoxOf(double width) {
    Box b;
    width = Finite(width, 0, 1e4);
    if (width <= 1) return b;
    // Width 5 gives full = 2 and five taps; width 6 also gives five, since floor(2.5) is 2. Widths
    // below 3 give a single tap, which is an identity box.
    b.full = static_cast<int>(std::floor((width - 1) / 2));
    b.width = static_cast<float>(2 * b.full + 1);
    return b;
}

// One pass of a box along a row of n values, as a running sum over a copy of the row.
void BoxLine(float* v, int n, const Box& box, std::vector<float>& line) {
    // The caller owns this scratch buffer, so it is allocated once and reused from row to row. The
    // copy is needed because v is overwritten while older values must still be subtracted from the
    // sum.
    line.resize(static_cast<std::size_t>(n));
    bool any = false;
    for (int i = 0; i < n; ++i) {
        line[static_cast<std::size_t>(i)] = v[i];
        any = any || line[static_cast<std::size_t>(i)] != 0;
    }
    if (!any) return;  // a line the source does not reach stays empty
    const float inverse = 1.0f / box.width;
    const int k = box.full;
    double sum = 0;
    // Starts with the right half of the window around pixel 0. Taps left of the row count as zero,
    // yet the sum is still divided by the full width, so values fade towards the border.
    for (int i = 0; i <= k && i < n; ++i) sum += line[static_cast<std::size_t>(i)];
    for (int i = 0; i < n; ++i) {
        v[i] = static_cast<float>(sum) * inverse;
        // Moves the window on to i + 1: the value k + 1 ahead enters and the one k behind leaves.
        // With k = 1 the row 0, 0, 255, 0, 0 becomes 0, 85, 85, 85, 0.
        if (i + k + 1 < n) sum += line[static_cast<std::size_t>(i + k + 1)];
        if (i - k >= 0) sum -= line[static_cast<std::size_t>(i - k)];
    }
}

// BoxLine on a row of n pixels of four interleaved channels.
void BoxRow4(float* v, int n, const Box& box, std::vector<float>& line) {
    const std::size_t count = static_cast<std::size_t>(n) * 4;
    line.assign(v, v + count);
    bool any = false;
    for (std::size_t i = 0; i < count && !any; ++i) any = line[i] != 0;
    if (!any) return;
    const float inverse = 1.0f / box.width;
    const int k = box.full;
    float sum[4] = {0, 0, 0, 0};
    for (int i = 0; i <= k && i < n; ++i)
        for (int c = 0; c < 4; ++c) sum[c] += line[static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(c)];
    for (int i = 0; i < n; ++i) {
        float* out = v + static_cast<std::size_t>(i) * 4;
        // A null pointer marks a pixel beyond the row's end, entering or leaving, which adds or
        // removes nothing.
        const float* in = i + k + 1 < n ? line.data() + static_cast<std::size_t>(i + k + 1) * 4 : nullptr;
        const float* outgoing = i - k >= 0 ? line.data() + static_cast<std::size_t>(i - k) * 4 : nullptr;
        for (int c = 0; c < 4; ++c) {
            out[c] = sum[c] * inverse;
            if (in) sum[c] += in[c];
            if (outgoing) sum[c] -= outgoing[c];
        }
    }
}

// One pass of a box down every column at once, row by row (so memory is read in order): a running sum
// per column over a copy of the plane.
void BoxColumns(std::vector<float>& values, int width, int height, const Box& box) {
    // The rows above are already blurred in values when they leave the window, so their old
    // contents must come from this copy.
    const std::vector<float> source = values;
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<float> sums(w, 0.0f);
    const int k = box.full;
    // The sums start with rows 0 to k, the part of the window around row 0 that lies inside the
    // plane.
    for (int y = 0; y <= k && y < height; ++y) {
        const float* row = source.data() + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x) sums[x] += row[x];
    }
    const float inverse = 1.0f / box.width;
    for (int y = 0; y < height; ++y) {
        float* out = values.data() + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x) out[x] = sums[x] * inverse;
        if (y + k + 1 < height) {
            const float* in = source.data() + static_cast<std::size_t>(y + k + 1) * w;
            for (std::size_t x = 0; x < w; ++x) sums[x] += in[x];
        }
        if (y - k >= 0) {
            const float* in = source.data() + static_cast<std::size_t>(y - k) * w;
            for (std::size_t x = 0; x < w; ++x) sums[x] -= in[x];
        }
    }
}

// Takes channels in 0..255 that are already premultiplied. Each is clamped before rounding, so the
// cast gets at most 255.5, and colours are capped at the rounded alpha to keep the premultiplied
// rule.
std::uint32_t Pack(float a, float r, float g, float b) {
    auto q = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    std::uint32_t qa = q(a);
    auto c = [&](float v) { return std::min(q(v), qa); };
    return qa << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// Gives alpha as 0..1, unlike Straight::a, which stays in 0..255.
float Alpha(std::uint32_t p) { return static_cast<float>(p >> 24) / 255.0f; }

struct Straight {
    float r, g, b, a;
};

// Divides the alpha back out: alpha 128 with red 64 gives 64 * 255 / 128 = 127.5. A transparent
// pixel has no colour to recover and returns zeros, which also avoids dividing by zero.
Straight Unpremultiply(std::uint32_t p) {
    const float a = static_cast<float>(p >> 24);
    if (a <= 0) return {0, 0, 0, 0};
    const float k = 255.0f / a;
    return {std::min(255.0f, static_cast<float>((p >> 16) & 0xFF) * k), std::min(255.0f, static_cast<float>((p >> 8) & 0xFF) * k),
            std::min(255.0f, static_cast<float>(p & 0xFF) * k), a};
}

// The alpha plane of an image, blurred as the filter says.
std::vector<float> BlurredAlpha(const PixelImage& image, const Filter& f, double scaleX, double scaleY) {
    std::vector<float> alpha(image.pixels.size());
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = Alpha(image.pixels[i]);
    // The blur is limited in stage pixels before scaling, exactly as MarginsOf does, so the drawn
    // blur stays within the margins computed for it.
    BoxBlurChannel(alpha, image.width, image.height, Finite(f.blurX, 0, kMaxFilterBlur) * scaleX,
                   Finite(f.blurY, 0, kMaxFilterBlur) * scaleY, std::clamp(f.passes, 0, kMaxFilterPasses));
    return alpha;
}

// The offset a shadow or bevel is cast by, whole device pixels.
void OffsetOf(const Filter& f, double scaleX, double scaleY, int& dx, int& dy) {
    const double distance = Finite(f.distance, -kMaxFilterDistance, kMaxFilterDistance);
    const double angle = Finite(f.angle, -1e6, 1e6);
    // The angle is in radians and positive y points down the image. Angle 0 with distance 4 at
    // scale 2 gives dx = 8 and dy = 0. A negative distance casts the opposite way.
    dx = static_cast<int>(std::lround(std::cos(angle) * distance * Finite(scaleX, 0, 1e3)));
    dy = static_cast<int>(std::lround(std::sin(angle) * distance * Finite(scaleY, 0, 1e3)));
}

float Sample(const std::vector<float>& plane, int w, int h, int x, int y) {
    // Shifted lookups may fall outside the plane, where the image counts as transparent.
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
}

// A 256-entry premultiplied ramp from gradient stops.
void RampOf(const std::vector<GradientStop>& stops, std::uint32_t ramp[256]) {
    if (stops.empty()) {
        std::fill(ramp, ramp + 256, 0u);
        return;
    }
    for (int i = 0; i < 256; ++i) {
        // Finds the last stop below i, which relies on the stops being sorted by ascending ratio.
        // Entries before the first stop take its colour, and entries after the last stop keep the
        // last colour.
        std::size_t k = 0;
        while (k + 1 < stops.size() && stops[k + 1].ratio < i) ++k;
        const GradientStop& a = stops[k];
        const GradientStop& b = k + 1 < stops.size() ? stops[k + 1] : stops[k];
        float t = 0;
        // The ratio test keeps two stops at the same position from dividing by zero. Between stops
        // at 0 and 255, entry 128 gets t = 128 / 255, about 0.5.
        if (i > a.ratio && b.ratio > a.ratio) t = std::min(1.0f, static_cast<float>(i - a.ratio) / static_cast<float>(b.ratio - a.ratio));
        if (i <= a.ratio) t = 0;
        auto mix = [&](std::uint8_t x, std::uint8_t y) { return static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t; };
        const float al = mix(a.color.a, b.color.a);
        // Stops are mixed as straight colours and multiplied by the mixed alpha afterwards, so a
        // ramp entry can be used directly as an effect pixel.
        const float k2 = al / 255.0f;
        ramp[i] = Pack(al, mix(a.color.r, b.color.r) * k2, mix(a.color.g, b.color.g) * k2, mix(a.color.b, b.color.b) * k2);
    }
}

std::uint32_t Scaled(std::uint32_t p, float k) {
    // Scales the alpha along with the colours, so the pixel stays premultiplied. The two end cases
    // return exact values without rounding.
    if (k >= 1) return p;
    if (k <= 0) return 0;
    return Pack(static_cast<float>(p >> 24) * k, static_cast<float>((p >> 16) & 0xFF) * k,
                static_cast<float>((p >> 8) & 0xFF) * k, static_cast<float>(p & 0xFF) * k);
}

// Source-over of premultiplied top onto bottom.
std::uint32_t Over(std::uint32_t top, std::uint32_t bottom) {
    // The bottom shows through by what the top leaves uncovered; a top with zero alpha returns the
    // bottom unchanged.
    const float k = 1 - Alpha(top);
    if (k >= 1) return bottom;
    auto ch = [&](int shift) { return static_cast<float>((top >> shift) & 0xFF) + static_cast<float>((bottom >> shift) & 0xFF) * k; };
    return Pack(ch(24), ch(16), ch(8), ch(0));
}

std::uint32_t Premultiplied(Rgba c, float alpha) {
    // The effect's strength at a pixel multiplies the colour's own alpha: a colour of alpha 128 at
    // strength 0.5 gives a = 64.
    const float a = static_cast<float>(c.a) * std::clamp(alpha, 0.0f, 1.0f);
    const float k = a / 255.0f;
    return Pack(a, c.r * k, c.g * k, c.b * k);
}

// The shadow family: what the effect's alpha (0..1) and colour per pixel are, then laid with the source.
void Composite(const Filter& f, PixelImage& image, const std::vector<std::uint32_t>& effect, bool behindSource) {
    // Needs one effect pixel for each image pixel, in the same order. The source is read before
    // its slot is overwritten, so this can work in place.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint32_t src = image.pixels[i];
        const float srcA = Alpha(src);
        std::uint32_t e = effect[i];
        std::uint32_t out;
        if (f.inner) {
            // Inside the source only.
            e = Scaled(e, srcA);
            out = f.knockout || !f.compositeSource ? e : Over(e, src);
        } else if (behindSource) {
            // Knockout is tested first and so wins over compositeSource: the effect stays only
            // where the source does not cover, and the source itself is dropped.
            if (f.knockout) {
                out = Scaled(e, 1 - srcA);
            } else if (!f.compositeSource) {
                out = e;
            } else {
                out = Over(src, e);
            }
        } else {
            // A full bevel: on both sides of the edge, over the source (or alone, knocked out).
            out = f.knockout || !f.compositeSource ? e : Over(e, src);
        }
        image.pixels[i] = out;
    }
}

void ShadowOrGlow(const Filter& f, PixelImage& image, double scaleX, double scaleY) {
    const int w = image.width, h = image.height;
    std::vector<float> blurred = BlurredAlpha(image, f, scaleX, scaleY);
    int dx = 0, dy = 0;
    // Only the plain drop shadow is shifted; both glows keep a zero offset whatever distance the
    // filter holds.
    if (f.kind == Filter::kDropShadow) OffsetOf(f, scaleX, scaleY, dx, dy);
    const float strength = static_cast<float>(Finite(f.strength, 0, 255));
    std::uint32_t ramp[256];
    const bool gradient = f.kind == Filter::kGradientGlow;
    if (gradient) RampOf(f.gradient, ramp);
    std::vector<std::uint32_t> effect(image.pixels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Reading at x - dx moves the effect by +dx, so a positive offset casts to the right
            // and downwards.
            float a = Sample(blurred, w, h, x - dx, y - dy);
            // An inner effect is strongest where the blurred shape is weakest, near its edge;
            // Composite then keeps it inside the source. Strength applies after the inversion.
            if (f.inner) a = 1 - a;
            // Strength steepens the falloff and then saturates: at strength 2, 0.3 becomes 0.6 and
            // 0.6 becomes 1. The upper limit also keeps the ramp index below within 255.
            a = std::min(1.0f, a * strength);
            std::uint32_t& e = effect[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
            e = gradient ? ramp[static_cast<int>(a * 255 + 0.5f)] : Premultiplied(f.color, a);
        }
    Composite(f, image, effect, true);
}

void Bevel(const Filter& f, PixelImage& image, double scaleX, double scaleY) {
    const int w = image.width, h = image.height;
    std::vector<float> blurred = BlurredAlpha(image, f, scaleX, scaleY);
    int dx = 0, dy = 0;
    OffsetOf(f, scaleX, scaleY, dx, dy);
    // The lit side looks the distance towards the light, the shaded side the distance away from it.
    const int hx = dx, hy = dy, sx = dx, sy = dy;
    const float strength = static_cast<float>(Finite(f.strength, 0, 255));
    std::uint32_t ramp[256];
    const bool gradient = f.kind == Filter::kGradientBevel;
    if (gradient) RampOf(f.gradient, ramp);
    std::vector<std::uint32_t> effect(image.pixels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The difference between blurred alpha on opposite sides of the pixel: near zero where
            // the shape is flat, and positive or negative on facing edges. A zero offset gives no
            // bevel at all.
            const float lit = Sample(blurred, w, h, x + sx, y + sy) - Sample(blurred, w, h, x - hx, y - hy);
            const float v = std::clamp(lit * strength, -1.0f, 1.0f);
            std::uint32_t& e = effect[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
            if (gradient) {
                // The full highlight v = 1 reads ramp entry 0, flat areas read 128 and full shade
                // v = -1 reads 255, so the gradient runs from lit to shaded.
                e = ramp[std::clamp(static_cast<int>(std::lround(127.5f - v * 127.5f)), 0, 255)];
            } else {
                // At v = 0 the second branch yields a transparent pixel, so flat areas are left
                // alone.
                e = v > 0 ? Premultiplied(f.highlight, v) : Premultiplied(f.color, -v);
            }
        }
    // The last argument matters only for effects that are not inner, since Composite tests f.inner
    // before it.
    if (f.onTop && !f.inner) {
        Composite(f, image, effect, false);
    } else {
        Composite(f, image, effect, true);
    }
}

void Convolve(const Filter& f, PixelImage& image) {
    const int mx = std::clamp(f.matrixX, 0, kMaxConvolutionSide), my = std::clamp(f.matrixY, 0, kMaxConvolutionSide);
    // A matrix with a zero side, or with fewer values than its sides call for, leaves the image
    // unchanged.
    if (mx == 0 || my == 0 || f.matrix.size() < static_cast<std::size_t>(mx) * static_cast<std::size_t>(my)) return;
    const int w = image.width, h = image.height;
    const double divisor = std::isfinite(f.divisor) && f.divisor != 0 ? f.divisor : 1;
    const double bias = Finite(f.bias, -1e6, 1e6);
    const Straight fallback{static_cast<float>(f.defaultColor.r), static_cast<float>(f.defaultColor.g),
                            static_cast<float>(f.defaultColor.b), static_cast<float>(f.defaultColor.a)};
    // The kernel has to read unfiltered neighbours while results are written into the image, hence
    // a full copy. It holds straight colours, and the result is premultiplied again at the end.
    std::vector<Straight> src(image.pixels.size());
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = Unpremultiply(image.pixels[i]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < my; ++j)
                for (int i = 0; i < mx; ++i) {
                    // The kernel is centred on cell mx / 2, my / 2: a side of 3 reads offsets -1
                    // to 1, and a side of 2 reads -1 and 0.
                    int sx = x + i - mx / 2, sy = y + j - my / 2;
                    Straight s;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                        // Outside the image the kernel sees either the filter's default colour or,
                        // with clamp set, the nearest border pixel.
                        if (!f.clamp) {
                            s = fallback;
                        } else {
                            s = src[static_cast<std::size_t>(std::clamp(sy, 0, h - 1)) * static_cast<std::size_t>(w) +
                                    static_cast<std::size_t>(std::clamp(sx, 0, w - 1))];
                        }
                    } else {
                        s = src[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)];
                    }
                    const double k = Finite(f.matrix[static_cast<std::size_t>(j) * static_cast<std::size_t>(mx) + static_cast<std::size_t>(i)], -1e6, 1e6);
                    r += s.r * k;
                    g += s.g * k;
                    b += s.b * k;
                    a += s.a * k;
                }
            const Straight& self = src[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
            // Bias is added after the division, in 0..255 units. A 3 by 3 matrix of ones with
            // divisor 9 and bias 0 is a plain average.
            auto out = [&](double v) { return static_cast<float>(std::clamp(v / divisor + bias, 0.0, 255.0)); };
            const float oa = f.preserveAlpha ? self.a : out(a);
            const float k = oa / 255.0f;
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                Pack(oa, out(r) * k, out(g) * k, out(b) * k);
        }
}

}  // namespace

std::uint32_t ColorMatrixPixel(const double m[20], std::uint32_t premultiplied) {
    const Straight s = Unpremultiply(premultiplied);
    auto row = [&](int i) {
        // Four rows of five in the order r, g, b, a. The fifth column is a constant in 0..255
        // units, so it can make even a fully transparent pixel visible.
        double v = m[i * 5] * s.r + m[i * 5 + 1] * s.g + m[i * 5 + 2] * s.b + m[i * 5 + 3] * s.a + m[i * 5 + 4];
        return std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0;
    };
    // The new alpha comes first because the colour rows are premultiplied by it.
    const double a = row(3);
    const float k = static_cast<float>(a / 255.0);
    return Pack(static_cast<float>(a), static_cast<float>(row(0)) * k, static_cast<float>(row(1)) * k,
                static_cast<float>(row(2)) * k);
}

void BoxBlurChannel(std::vector<float>& values, int width, int height, double blurX, double blurY, int passes) {
    if (width <= 0 || height <= 0) return;
    const Box bx = BoxOf(blurX), by = BoxOf(blurY);
    std::vector<float> sums;
    for (int pass = 0; pass < std::clamp(passes, 0, kMaxFilterPasses); ++pass) {
        // A pass is rows first and then columns; the next pass blurs that result again, which
        // brings the box's shape closer to a smooth bell.
        if (!bx.Identity())
            for (int y = 0; y < height; ++y) BoxLine(values.data() + static_cast<std::size_t>(y) * width, width, bx, sums);
        if (!by.Identity()) BoxColumns(values, width, height, by);
    }
}

void BoxBlur(PixelImage& image, double blurX, double blurY, int passes) {
    const Box bx = BoxOf(blurX), by = BoxOf(blurY);
    // Leaves before the image is unpacked when neither direction would change it.
    if (bx.Identity() && by.Identity()) return;
    const int w = image.width, h = image.height;
    // The four channels side by side: the rows' running sums go four at a time, and the columns' pass takes
    // the plane as 4 * w columns.
    std::vector<float> plane(image.pixels.size() * 4);
    // Channels are stored as a, r, g, b, the order Pack takes them in at the end. They stay
    // premultiplied, so transparent pixels bleed no colour into their neighbours.
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        for (int c = 0; c < 4; ++c) plane[i * 4 + static_cast<std::size_t>(c)] = static_cast<float>((image.pixels[i] >> (24 - 8 * c)) & 0xFF);
    std::vector<float> line;
    for (int pass = 0; pass < std::clamp(passes, 0, kMaxFilterPasses); ++pass) {
        if (!bx.Identity())
            for (int y = 0; y < h; ++y) BoxRow4(plane.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4, w, bx, line);
        if (!by.Identity()) BoxColumns(plane, w * 4, h, by);
    }
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = Pack(plane[i * 4], plane[i * 4 + 1], plane[i * 4 + 2], plane[i * 4 + 3]);
}

FilterMargins MarginsOf(const Filter& f, double scaleX, double scaleY) {
    FilterMargins m;
    scaleX = Finite(scaleX, 0, 1e3);
    scaleY = Finite(scaleY, 0, 1e3);
    if (f.kind == Filter::kConvolution) {
        const int mx = std::clamp(f.matrixX, 0, kMaxConvolutionSide), my = std::clamp(f.matrixY, 0, kMaxConvolutionSide);
        m.left = m.right = mx / 2;
        m.top = m.bottom = my / 2;
        return m;
    }
    if (f.kind == Filter::kColorMatrix) return m;
    const int passes = std::clamp(f.passes, 0, kMaxFilterPasses);
    // Each pass widens the result by the box's reach. Blur 5 at scale 2 is a width of 10, which
    // reaches 4 pixels, so three passes need 12 on that side.
    const int rx = BoxOf(Finite(f.blurX, 0, kMaxFilterBlur) * scaleX).Reach() * passes;
    const int ry = BoxOf(Finite(f.blurY, 0, kMaxFilterBlur) * scaleY).Reach() * passes;
    m = {rx, ry, rx, ry};
    // Inner effects are cut to the source and need no room outside it.
    if (f.inner) return FilterMargins{};
    if (f.kind == Filter::kDropShadow || f.kind == Filter::kBevel || f.kind == Filter::kGradientBevel) {
        int dx = 0, dy = 0;
        OffsetOf(f, scaleX, scaleY, dx, dy);
        const int ax = std::abs(dx), ay = std::abs(dy);
        if (f.kind == Filter::kDropShadow) {
            // A shadow moves one way only, so the offset is added on just the side it moves
            // towards.
            if (dx > 0) m.right += ax; else m.left += ax;
            if (dy > 0) m.bottom += ay; else m.top += ay;
        } else {
            // A bevel reads the blurred alpha on both sides of a pixel, so it can draw past either
            // edge.
            m.left += ax;
            m.right += ax;
            m.top += ay;
            m.bottom += ay;
        }
    }
    return m;
}

FilterMargins MarginsOf(const std::vector<Filter>& filters, double scaleX, double scaleY) {
    FilterMargins total;
    for (const Filter& f : filters) {
        FilterMargins m = MarginsOf(f, scaleX, scaleY);
        // Margins are added rather than maximised, because one filter can spread further what the
        // previous one drew outside the source.
        total.left += m.left;
        total.top += m.top;
        total.right += m.right;
        total.bottom += m.bottom;
    }
    return total;
}

void ApplyFilter(const Filter& f, PixelImage& image, double scaleX, double scaleY) {
    if (image.width <= 0 || image.height <= 0) return;
    // Held to the same range as in MarginsOf, so a non-finite scale counts as 0 in both.
    scaleX = Finite(scaleX, 0, 1e3);
    scaleY = Finite(scaleY, 0, 1e3);
    switch (f.kind) {
    case Filter::kBlur:
        BoxBlur(image, Finite(f.blurX, 0, kMaxFilterBlur) * scaleX, Finite(f.blurY, 0, kMaxFilterBlur) * scaleY,
                std::clamp(f.passes, 0, kMaxFilterPasses));
        return;
    case Filter::kDropShadow:
    case Filter::kGlow:
    case Filter::kGradientGlow: ShadowOrGlow(f, image, scaleX, scaleY); return;
    case Filter::kBevel:
    case Filter::kGradientBevel: Bevel(f, image, scaleX, scaleY); return;
    case Filter::kConvolution: Convolve(f, image); return;
    case Filter::kColorMatrix:
        for (std::uint32_t& p : image.pixels) p = ColorMatrixPixel(f.colorMatrix, p);
        return;
    }
}

}  // namespace vorlane::swf
