// The edge rule. A reference drawn without anti-aliasing puts each edge pixel
// wholly on one side; a renderer that covers pixels by another rule, or blends
// them, puts the edge up to one pixel away or in between. Neither is a wrong
// picture, but a strict comparison counts every such pixel. So a channel that
// differs by more than the tolerance is forgiven when all of these hold:
//   - the reference has an edge there: within its 3x3 neighbourhood the
//     reference's values span more than the tolerance;
//   - our value lies within the range the reference shows in that
//     neighbourhood (a colour that is there, or a blend of two that are);
//   - the reference's value lies within the range our picture shows in the
//     same neighbourhood.
// The last condition keeps the rule fair both ways: a one-pixel line or dot
// that one picture has and the other lacks is still counted (the picture that
// lacks it shows no such value nearby), and so is an edge moved by two pixels
// or more. Flat areas are judged strictly, since their range is a point.
#include "swfplay/picture_compare.h"

#include <algorithm>
#include <cstdlib>

namespace vorlane::swfplay {

namespace {

struct Range {
    int low = 255, high = 0;
};

Range Neighbourhood(const Picture& p, int x, int y, int channel) {
    Range r;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
            const int v = p.rgba[(static_cast<std::size_t>(ny) * p.width + nx) * 4 + channel];
            r.low = std::min(r.low, v);
            r.high = std::max(r.high, v);
        }
    return r;
}

bool Within(int v, Range r, int tolerance) { return v >= r.low - tolerance && v <= r.high + tolerance; }

}  // namespace

CompareResult ComparePictures(const Picture& expected, const Picture& actual, int tolerance, bool forgiveEdges) {
    CompareResult result;
    result.sameSize = expected.width == actual.width && expected.height == actual.height &&
                      expected.rgba.size() == actual.rgba.size();
    if (!result.sameSize) return result;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * expected.width + x) * 4;
            // Where both are fully transparent, their colours are nothing anyone sees.
            if (expected.rgba[at + 3] == 0 && actual.rgba[at + 3] == 0) continue;
            for (int c = 0; c < 4; ++c) {
                const int e = expected.rgba[at + c], a = actual.rgba[at + c];
                if (std::abs(e - a) <= tolerance) continue;
                if (forgiveEdges) {
                    const Range reference = Neighbourhood(expected, x, y, c);
                    if (reference.high - reference.low > tolerance && Within(a, reference, tolerance) &&
                        Within(e, Neighbourhood(actual, x, y, c), tolerance)) {
                        ++result.forgiven;
                        continue;
                    }
                }
                ++result.outliers;
            }
        }
    return result;
}

}  // namespace vorlane::swfplay
