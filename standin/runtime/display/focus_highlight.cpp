// The rectangle the player draws round a button or clip that has the keyboard
// focus: three device pixels of yellow just inside its bounds, over everything.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/display/stage.h"

namespace vorlane::swf {

// Works out the focused object's box in device pixels, then paints four strips along its edges,
// each cut to the clip rectangle. Text fields and top clips get no highlight, and the object's own
// focusRect setting wins over the stage's.
void Stage::RenderFocusHighlight(const Canvas& canvas, const ClipRect& clip) {
    if (!focusHighlighted) return;
    const Instance* inst = Lookup(focus);
    if (!inst || inst->field || !inst->parent) return;
    if (!inst->focusRect.value_or(focusRect)) return;
    // Hidden with anything it sits in.
    std::vector<const Instance*> chain;
    // The object itself stays out of the chain because InstanceBounds already gives its box in its
    // parent's space; adding its matrix would apply it twice.
    for (const Instance* i = inst; i; i = i->parent) {
        if (!i->visible || i->removed) return;
        if (i != inst) chain.push_back(i);
    }
    Matrix toDevice = renderView_;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) toDevice = toDevice * (*it)->matrix;
    const Bounds b = toDevice.Apply(InstanceBounds(*inst));
    if (b.Empty() || !std::isfinite(b.xMin) || !std::isfinite(b.yMin) || !std::isfinite(b.xMax) ||
        !std::isfinite(b.yMax))
        return;
    // Clamped before the cast, since converting a double outside the range of int is undefined;
    // 1e7 also leaves room to add the thickness.
    auto pixel = [](double v) { return static_cast<int>(std::clamp(std::round(v), -1e7, 1e7)); };
    const int left = pixel(b.xMin), top = pixel(b.yMin), right = pixel(b.xMax), bottom = pixel(b.yMax);
    constexpr int kThickness = 3;
    const Rgba yellow{255, 255, 0, 255};
    auto fill = [&](int l, int t, int r, int btm) {
        ClipRect part{std::max(l, clip.left), std::max(t, clip.top), std::min(r, clip.right), std::min(btm, clip.bottom)};
        if (part.left < part.right && part.top < part.bottom) rasterizer.FillRect(canvas, part, yellow);
    };
    // The inner min and max keep strips inside a thin box: with top 10 and bottom 12, both
    // horizontal strips cover 10 to 12.
    fill(left, top, right, std::min(top + kThickness, bottom));
    fill(left, std::max(bottom - kThickness, top), right, bottom);
    fill(left, top, std::min(left + kThickness, right), bottom);
    fill(std::max(right - kThickness, left), top, right, bottom);
}

}  // namespace vorlane::swf
