/*
 * Combines premultiplied 32-bit ARGB pixels in integer arithmetic, singly or over a row. BlendRow
 * handles the source-over modes itself, with shortcuts for empty and opaque pixels, and sends the
 * other modes to BlendPixels. There the separable modes hand a small formula to Separable, which
 * adds the parts that one side covers alone, while the rest work on the channels directly. Results
 * are built by Pack, or by the rasterizer's BlendPixel for source-over.
 */
#include "runtime/draw/blend.h"

#include <algorithm>

#include "runtime/draw/rasterizer.h"

namespace vorlane::swf {
namespace {

// Channels as 0..255 integers; products divided by 255 with rounding.
inline int Mul(int a, int b) {
    // Adding t >> 8 before the last shift turns a division by 256 into a rounded division by 255.
    // 128 * 128 gives t = 16512, then (16512 + 64) >> 8 = 64, where the exact quotient is 64.25.
    int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

inline std::uint32_t Pack(int a, int r, int g, int b) {
    // Alpha is clamped first because it is the ceiling for the colours: terms rounded separately
    // can add up to one more than the alpha, and a premultiplied channel must not exceed it.
    a = std::clamp(a, 0, 255);
    auto c = [&](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, a)); };
    return static_cast<std::uint32_t>(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// A separable mode: f(s, d, sa, da) gives the blended part where both cover (premultiplied by sa * da).
template <typename F>
std::uint32_t Separable(std::uint32_t src, std::uint32_t dst, F f) {
    const int sa = Channel(src, 24), da = Channel(dst, 24);
    const int a = sa + da - Mul(sa, da);
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        const int s = Channel(src, shift), d = Channel(dst, shift);
        // White at sa = 128 multiplied onto opaque white gives 128 + 0 + 127 = 255, so the
        // backdrop keeps its value.
        out[i] = f(s, d, sa, da) + Mul(s, 255 - da) + Mul(d, 255 - sa);
    }
    return Pack(a, out[0], out[1], out[2]);
}

int Overlay(int s, int d, int sa, int da) {
    // Premultiplied: 2 s d where the backdrop is dark, else sa da - 2 (da - d)(sa - s).
    if (2 * d <= da) return 2 * Mul(s, d);
    return Mul(sa, da) - 2 * Mul(da - d, sa - s);
}

}  // namespace

std::uint32_t BlendPixels(BlendMode mode, std::uint32_t src, std::uint32_t dst) {
    switch (mode) {
    case BlendMode::kNormal:
    case BlendMode::kLayer: return BlendPixel(dst, src, 256);
    case BlendMode::kMultiply: return Separable(src, dst, [](int s, int d, int, int) { return Mul(s, d); });
    case BlendMode::kScreen:
        return Separable(src, dst, [](int s, int d, int sa, int da) { return Mul(s, da) + Mul(d, sa) - Mul(s, d); });
    case BlendMode::kLighten:
        return Separable(src, dst, [](int s, int d, int sa, int da) { return std::max(Mul(s, da), Mul(d, sa)); });
    case BlendMode::kDarken:
        return Separable(src, dst, [](int s, int d, int sa, int da) { return std::min(Mul(s, da), Mul(d, sa)); });
    case BlendMode::kDifference:
        return Separable(src, dst, [](int s, int d, int sa, int da) { return std::abs(Mul(s, da) - Mul(d, sa)); });
    case BlendMode::kOverlay: return Separable(src, dst, [](int s, int d, int sa, int da) { return Overlay(s, d, sa, da); });
    case BlendMode::kHardLight:
        // Hard light is overlay with the two sides exchanged, alphas included, so the source picks
        // the dark or light branch.
        return Separable(src, dst, [](int s, int d, int sa, int da) { return Overlay(d, s, da, sa); });
    case BlendMode::kAdd: {
        const int sa = Channel(src, 24), da = Channel(dst, 24);
        const int a = std::min(255, sa + da);
        return Pack(a, std::min(255, Channel(src, 16) + Channel(dst, 16)), std::min(255, Channel(src, 8) + Channel(dst, 8)),
                    std::min(255, Channel(src, 0) + Channel(dst, 0)));
    }
    case BlendMode::kSubtract: {
        const int sa = Channel(src, 24), da = Channel(dst, 24);
        const int a = sa + da - Mul(sa, da);
        return Pack(a, std::max(0, Channel(dst, 16) - Channel(src, 16)), std::max(0, Channel(dst, 8) - Channel(src, 8)),
                    std::max(0, Channel(dst, 0) - Channel(src, 0)));
    }
    case BlendMode::kInvert: {
        // The backdrop inverted where the source covers; the source's own colours are not used.
        const int sa = Channel(src, 24), da = Channel(dst, 24);
        // da - d is the inverse within the premultiplied range: d = 200 under da = 255 becomes 55
        // at sa = 255 and stays 200 at sa = 0.
        auto one = [&](int d) { return Mul(da - d, sa) + Mul(d, 255 - sa); };
        return Pack(da, one(Channel(dst, 16)), one(Channel(dst, 8)), one(Channel(dst, 0)));
    }
    case BlendMode::kAlpha: {
        const int sa = Channel(src, 24);
        return Pack(Mul(Channel(dst, 24), sa), Mul(Channel(dst, 16), sa), Mul(Channel(dst, 8), sa), Mul(Channel(dst, 0), sa));
    }
    case BlendMode::kErase: {
        const int k = 255 - Channel(src, 24);
        return Pack(Mul(Channel(dst, 24), k), Mul(Channel(dst, 16), k), Mul(Channel(dst, 8), k), Mul(Channel(dst, 0), k));
    }
    }
    return BlendPixel(dst, src, 256);
}

void BlendRow(BlendMode mode, const std::uint32_t* src, std::uint32_t* dst, int count) {
    if (mode == BlendMode::kNormal || mode == BlendMode::kLayer) {
        for (int i = 0; i < count; ++i)
            if (src[i]) dst[i] = src[i] >= 0xFF000000u ? src[i] : BlendPixel(dst[i], src[i], 256);
        return;
    }
    // An empty source pixel leaves a premultiplied backdrop as it was, so it can be skipped,
    // except in kAlpha, where a source alpha of 0 must clear the backdrop.
    const bool keepsUncovered = mode != BlendMode::kAlpha;
    for (int i = 0; i < count; ++i) {
        if (src[i] == 0 && keepsUncovered) continue;
        dst[i] = BlendPixels(mode, src[i], dst[i]);
    }
}

}  // namespace vorlane::swf
