// Drawing the display list: instances, their characters and masks, through
// the rasteriser into the host's canvas.
#include <algorithm>
#include <cmath>

#include "runtime/display/stage.h"
#include "runtime/draw/blend.h"
#include "runtime/draw/filters.h"
#include "runtime/draw/stroke.h"
#include "runtime/units.h"

namespace vorlane::swf {

namespace {

bool IsIdentityTransform(const ColorTransform& cx) {
    for (int i = 0; i < 4; ++i)
        if (cx.mul[i] != 1 || cx.add[i] != 0) return false;
    return true;
}

}  // namespace

// ---- Drawing ----

void Stage::Render(const Canvas& canvas, const Viewport& viewport, bool paintBackground, const ClipRect* within) {
    lastViewport = viewport;
    viewportSet = true;
    if (!root) return;
    // Right and bottom are one past the last pixel. A viewport 550 wide at 0, cut by a rectangle
    // from 500 to 600, leaves 500 to 550; when nothing is left, not even the background is
    // painted.
    ClipRect clip{viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
    if (within) {
        clip.left = std::max(clip.left, within->left);
        clip.top = std::max(clip.top, within->top);
        clip.right = std::min(clip.right, within->right);
        clip.bottom = std::min(clip.bottom, within->bottom);
        if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    }
    if (paintBackground) rasterizer.FillRect(canvas, clip, Background());
    // Set before the first RenderInstance: script masks start their matrix chain from this view,
    // and DrawLayered takes its filter scale from it. The filter budget starts anew here as well.
    renderView_ = ViewMatrix(viewport);
    filterWork_ = 0;
    RenderInstance(canvas, clip, *root, renderView_, ColorTransform{}, 0);
    for (auto& [n, level] : levels) RenderInstance(canvas, clip, *level, renderView_, ColorTransform{}, 0);
    RenderFocusHighlight(canvas, clip);
}

// Settles whether an instance is drawn and through which script mask, then hands over to
// RenderLooked for filters and blending, and from there to RenderInstanceBody. toDevice and cx are
// the parent's; the instance's own matrix and colours are multiplied in by the body.
void Stage::RenderInstance(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& toDevice,
                            const ColorTransform& cx, int nesting) {
    if (!inst.visible || nesting > limits.maxNesting) return;
    // While a script mask is being drawn these rules are off. Otherwise the mask, which is marked
    // as masking, would return here and cover nothing.
    if (!drawingMask_) {
        // setMask: a mask is not drawn itself; a masked clip shows only where its mask covers.
        if (inst.masking && Lookup(inst.masking)) return;
        if (const Instance* mask = inst.maskedBy ? Lookup(inst.maskedBy) : nullptr) {
            // The mask can sit elsewhere in the tree, so toDevice may not fit it. Its parents'
            // matrices are multiplied from the top down onto the view: for a mask in b in a, view
            // * a * b. The mask's own matrix is left out, as InstanceBounds and RenderInstance
            // bring it in.
            Matrix maskParent = renderView_;
            std::vector<const Instance*> chain;
            for (const Instance* i = mask->parent; i; i = i->parent) chain.push_back(i);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) maskParent = maskParent * (*it)->matrix;
            ColorTransform solid;
            // Alpha becomes alpha * 0 + 255, so a shape at alpha 64, or even 0, still covers
            // fully.
            solid.mul[3] = 0;
            solid.add[3] = 255;
            CompositeMasked(
                canvas, clip, maskParent.Apply(InstanceBounds(*mask)),
                [&](const Canvas& layer, const ClipRect& area) {
                    drawingMask_ = true;
                    RenderInstance(layer, area, *mask, maskParent, solid, nesting + 1);
                    // Cleared before the content is drawn, because script masks inside the content
                    // must work again. A plain flag is enough: while it is set, no further script
                    // mask is started.
                    drawingMask_ = false;
                },
                [&](const Canvas& layer, const ClipRect& area) { RenderLooked(layer, area, inst, toDevice, cx, nesting); });
            return;
        }
    }
    RenderLooked(canvas, clip, inst, toDevice, cx, nesting);
}

// Fills the bitmap's outline as a four-cornered polygon, so rotation and skew need no special
// case. The paint needs the way back from device to bitmap pixel, so a matrix without an inverse,
// such as one with zero scale, draws nothing. The paint points into the image and at cx, so both
// must stay in place until Fill returns.
void Stage::RenderBitmap(const Canvas& canvas, const ClipRect& clip, const ScriptBitmap& bitmap, bool smoothing,
                         const Matrix& m, const ColorTransform& cx) {
    const PixelImage& image = bitmap.image;
    if (bitmap.disposed || image.width <= 0 || image.height <= 0) return;
    const Matrix toPixels = m * Matrix{kTwipsPerPixel, 0, 0, kTwipsPerPixel, 0, 0};
    Paint paint;
    if (!toPixels.Invert(paint.toPaint)) return;
    paint.kind = Paint::Kind::kBitmap;
    paint.pixels = image.pixels.data();
    paint.bitmapWidth = image.width;
    paint.bitmapHeight = image.height;
    paint.repeat = false;
    paint.smooth = smoothing && Rasterizer::SmoothsBitmaps(rasterizer.GetQuality());
    if (!IsIdentityTransform(cx)) paint.transform = &cx;
    const double w = image.width, h = image.height;
    std::vector<std::vector<Point>> box{{toPixels.Apply(Point{0, 0}), toPixels.Apply(Point{w, 0}), toPixels.Apply(Point{w, h}),
                                         toPixels.Apply(Point{0, h}), toPixels.Apply(Point{0, 0})}};
    rasterizer.Fill(canvas, clip, box, paint);
}

namespace {

// DefineScalingGrid along one axis: where a coordinate of the clip goes so that, after the clip's scale,
// the parts before and after the grid keep their size and the grid's part stretches over the rest.
struct GridAxis {
    // Map gives positions before the clip's scale, which is why it divides by scale. With bounds 0
    // to 100, grid 20 to 80 and scale 2, 10 goes to 5 and 20 to 10, which the scale brings back to
    // 10 and 20, while the middle spans 10 to 90. The scale must be above zero; RenderScalingGrid
    // checks that.
    double boundsMin, boundsMax, gridMin, gridMax, scale;
    double Map(double v) const {
        const double before = gridMin - boundsMin, after = boundsMax - gridMax;
        // Scaled down past the fixed parts' own size, those shrink together.
        const double fixed = before + after;
        // At scale 0.2 the same clip has 20 units for 40 of fixed parts, so k is 0.5: both a and b
        // come to 50, the middle vanishes and the two sides share the space evenly.
        const double k = fixed > 0 ? std::min(1.0, (boundsMax - boundsMin) * scale / fixed) : 1.0;
        const double a = boundsMin + before * k / scale, b = boundsMax - after * k / scale;
        if (v < gridMin) return boundsMin + (v - boundsMin) * k / scale;
        if (v > gridMax) return boundsMax - (boundsMax - v) * k / scale;
        return a + (v - gridMin) * (b - a) / (gridMax - gridMin);
    }
};

}  // namespace

void Stage::RenderScalingGrid(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& m,
                              const ColorTransform& cx, int nesting) {
    const Bounds& grid = *inst.character->scalingGrid;
    // Lengths of the matrix's two axes, so a turned clip has the same scale as an upright one. The
    // parents' scale does not count here.
    const double sx = std::hypot(inst.matrix.a, inst.matrix.b), sy = std::hypot(inst.matrix.c, inst.matrix.d);
    Bounds content;
    for (const auto& [depth, child] : inst.children) content.Add(InstanceBounds(*child, nesting + 1));
    // The grid has to lie strictly inside the content, with a part before and after it on both
    // axes. Without that, or with a zero or non-finite scale that Map would divide by, the
    // children are drawn plainly.
    if (content.Empty() || !(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy) || grid.xMin <= content.xMin ||
        grid.xMax >= content.xMax || grid.yMin <= content.yMin || grid.yMax >= content.yMax) {
        RenderChildren(canvas, clip, inst, m, cx, nesting);
        return;
    }
    const GridAxis ax{content.xMin, content.xMax, grid.xMin, grid.xMax, sx};
    const GridAxis ay{content.yMin, content.yMax, grid.yMin, grid.yMax, sy};
    auto warp = [&](const Matrix& place, Point p) {
        const Point q = place.Apply(p);
        return Point{ax.Map(q.x), ay.Map(q.y)};
    };
    for (const auto& [depth, childPtr] : inst.children) {
        const Instance& child = *childPtr;
        if (!child.visible) continue;
        // Shapes are cut by the grid; anything else scales as a whole.
        if (child.timeline || !child.character || child.character->kind != Character::kShape || child.clipDepth) {
            RenderInstance(canvas, clip, child, m, cx, nesting + 1);
            continue;
        }
        ShapeDef shape = child.character->shape;
        for (FillLayer& layer : shape.fills)
            for (Edge& e : layer.edges) e = {warp(child.matrix, e.from), warp(child.matrix, e.control), warp(child.matrix, e.to), e.curved};
        for (StrokeLayer& layer : shape.strokes)
            for (Edge& e : layer.edges) e = {warp(child.matrix, e.from), warp(child.matrix, e.control), warp(child.matrix, e.to), e.curved};
        // Fills' paints follow the shape's own placement.
        for (FillLayer& layer : shape.fills) {
            // The child's matrix is now baked into the edges, and RenderShape is given m alone.
            // The paints need the same matrix put in front, or gradients and bitmaps would slide
            // off the shape.
            layer.style.gradient.matrix = child.matrix * layer.style.gradient.matrix;
            layer.style.bitmapMatrix = child.matrix * layer.style.bitmapMatrix;
        }
        // Map leaves the content's outer limits where they are, so the content box still covers
        // the warped edges, as RenderShape needs for its clipping test.
        shape.bounds = content;
        RenderShape(canvas, clip, shape, m, cx * child.colorTransform);
    }
}

// A tag changes just the parts of the look it carries and leaves the rest as set before. A filter
// list that is present but empty takes the filters away.
void Stage::ApplyLook(Instance& inst, const PlaceTag& place) {
    if (place.filters) inst.filters = *place.filters;
    if (place.blend) inst.blend = *place.blend;
    if (place.cacheAsBitmap) inst.cacheAsBitmap = *place.cacheAsBitmap;
    if (place.opaqueBackground) inst.opaqueBackground = place.opaqueBackground;
}

void Stage::RenderLooked(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& toDevice,
                         const ColorTransform& cx, int nesting) {
    const bool layered = !drawingMask_ && (!inst.filters.empty() || (inst.blend != BlendMode::kNormal && inst.blend != BlendMode::kLayer));
    if (layered || (inst.opaqueBackground && !drawingMask_)) {
        RenderThroughLayer(canvas, clip, inst, toDevice, cx, nesting);
    } else {
        RenderInstanceBody(canvas, clip, inst, toDevice, cx, nesting);
    }
}

namespace {

// What filtering one frame may cost: pixels times box passes over all its layers.
constexpr std::size_t kFilterWorkPerFrame = std::size_t{1} << 28;
constexpr int kMaxFilterMargin = 4096;  // device pixels a filter may reach past its object
constexpr std::size_t kMaxLayerPixels = std::size_t{1} << 24;

// Estimates a filter's cost before it runs, in the unit DrawLayered counts its budget in. A blur
// with 2 passes costs 4 * 2 + 1 = 9 per pixel. The clamp comes before the cast, so a negative
// count becomes 0 and not a huge unsigned number.
std::size_t WorkOf(const Filter& f, std::size_t pixels) {
    const std::size_t passes = static_cast<std::size_t>(std::clamp(f.passes, 0, kMaxFilterPasses));
    switch (f.kind) {
    case Filter::kColorMatrix: return pixels;
    case Filter::kConvolution:
        return pixels * static_cast<std::size_t>(std::clamp(f.matrixX, 0, kMaxConvolutionSide) * std::clamp(f.matrixY, 0, kMaxConvolutionSide) + 1);
    case Filter::kBlur: return pixels * (4 * passes + 1);
    default: return pixels * (passes + 2);
    }
}

}  // namespace

void Stage::RenderThroughLayer(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& toDeviceIn,
                               const ColorTransform& cx, int nesting) {
    // A filtered object is drawn as a bitmap placed on whole pixels.
    Matrix toDevice = toDeviceIn;
    // Moves the parent's matrix so that the object's origin lands on a whole pixel: 10.7 becomes
    // 10 by adding -0.7. The shift can go into toDevice because its translation is added last.
    if (!inst.filters.empty()) {
        const Matrix placed = toDevice * inst.matrix;
        if (std::isfinite(placed.tx) && std::isfinite(placed.ty)) {
            toDevice.tx += std::floor(placed.tx) - placed.tx;
            toDevice.ty += std::floor(placed.ty) - placed.ty;
        }
    }
    const Bounds device = toDevice.Apply(InstanceBounds(inst));
    DrawLayered(canvas, clip, device, inst.filters, inst.blend, inst.opaqueBackground,
                [&](const Canvas& target, const ClipRect& area) { RenderInstanceBody(target, area, inst, toDevice, cx, nesting); });
}

// Draws into a layer of its own, runs the filters over it in order, then blends the part inside
// the clip onto the canvas. The callback gets the layer and its area. Instances and button records
// both come through here.
void Stage::DrawLayered(const Canvas& canvas, const ClipRect& clipIn, const Bounds& device, const std::vector<Filter>& filters,
                        BlendMode blend, const std::optional<Rgba>& background,
                        const std::function<void(const Canvas&, const ClipRect&)>& draw) {
    // Alpha and erase act on the layer they are drawn into; on the stage itself there is none.
    if ((blend == BlendMode::kAlpha || blend == BlendMode::kErase) && offscreen == 0) return;
    // Cut to the canvas as well, because the rows at the end are written through canvas.At for
    // this range.
    const ClipRect clip{std::max(clipIn.left, canvas.left), std::max(clipIn.top, canvas.top),
                        std::min(clipIn.right, canvas.left + canvas.width), std::min(clipIn.bottom, canvas.top + canvas.height)};
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    // Filters grow with the stage's scale, not with the object's own.
    const double scaleX = std::hypot(renderView_.a, renderView_.b) * kTwipsPerPixel;
    const double scaleY = std::hypot(renderView_.c, renderView_.d) * kTwipsPerPixel;
    FilterMargins margins = MarginsOf(filters, scaleX, scaleY);
    for (int* m : {&margins.left, &margins.top, &margins.right, &margins.bottom}) *m = std::clamp(*m, 0, kMaxFilterMargin);
    if (device.Empty() || !std::isfinite(device.xMin) || !std::isfinite(device.yMax)) return;
    // What can reach the clip: the object grown by what its filters draw outside it, and only as far
    // past the clip as a filter carries content into it.
    ClipRect area{std::max(FloorPixel(device.xMin) - margins.left, clip.left - margins.right),
                  std::max(FloorPixel(device.yMin) - margins.top, clip.top - margins.bottom),
                  std::min(CeilPixel(device.xMax) + 1 + margins.right, clip.right + margins.left),
                  std::min(CeilPixel(device.yMax) + 1 + margins.bottom, clip.bottom + margins.top)};
    // With margins of 60, a clip from 0 to 100 and an object from 150 to 200, the area runs from
    // 90 to 160: content beyond the clip is kept as far as a filter can carry it back in.
    if (area.left >= area.right || area.top >= area.bottom) return;
    const int w = area.right - area.left, h = area.bottom - area.top;
    const std::size_t layerPixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The layer's own pixels use up the budget too, even without filters: 256 layers of 1024 by
    // 1024 reach 2^28, and the next is drawn plainly.
    if (layerPixels > kMaxLayerPixels || filterWork_ + layerPixels > kFilterWorkPerFrame) {
        // Too large to hold, or past the frame's budget: the object as it is, without its look.
        draw(canvas, clip);
        return;
    }
    filterWork_ += layerPixels;
    PixelImage layer(w, h);
    // The layer carries the area's corner as its origin, so the callback draws with the same
    // device coordinates and matrices as on the canvas.
    Canvas layerCanvas{reinterpret_cast<std::uint8_t*>(layer.pixels.data()), static_cast<std::ptrdiff_t>(w) * 4, w, h,
                       area.left, area.top};
    // Tells what is drawn inside that it has a layer: nested alpha and erase blends take effect,
    // and thin strokes are not handed to the host's DrawLine.
    ++offscreen;
    if (background) {
        // The background goes in first and covers the object's box without the margins, so the
        // filters treat it as part of the object.
        ClipRect box{FloorPixel(device.xMin), FloorPixel(device.yMin), CeilPixel(device.xMax), CeilPixel(device.yMax)};
        rasterizer.FillRect(layerCanvas, box, *background);
    }
    draw(layerCanvas, area);
    --offscreen;
    for (const Filter& f : filters) {
        const std::size_t work = WorkOf(f, layer.pixels.size());
        if (filterWork_ + work > kFilterWorkPerFrame) break;
        filterWork_ += work;
        ApplyFilter(f, layer, scaleX, scaleY);
    }
    const int left = std::max(area.left, clip.left), right = std::min(area.right, clip.right);
    if (left >= right) return;
    for (int y = std::max(area.top, clip.top); y < std::min(area.bottom, clip.bottom); ++y)
        BlendRow(blend, layer.Row(y - area.top) + (left - area.left), canvas.At(left, y), right - left);
}

void Stage::RenderInstanceBody(const Canvas& canvas, const ClipRect& clipIn, const Instance& inst, const Matrix& toDevice,
                                const ColorTransform& cx, int nesting) {
    // An instance can belong to a loaded movie with ids of its own. Characters, fonts and bitmaps
    // are looked up through Dict(), so the scope is opened before anything below is drawn.
    DictScope dictionary(dict_, inst.def);
    Matrix m = toDevice * inst.matrix;
    ClipRect clip = clipIn;
    if (inst.scrollRect) {
        // Only the rectangle shows, moved to the origin: the clip is cut to its box on the device.
        const Bounds& r = *inst.scrollRect;
        const double w = (r.xMax - r.xMin) * kTwipsPerPixel, h = (r.yMax - r.yMin) * kTwipsPerPixel;
        const Bounds box = m.Apply(Bounds{0, 0, w, h});
        if (box.Empty() || !(w > 0) || !(h > 0)) return;
        clip.left = std::max(clip.left, static_cast<int>(std::lround(std::clamp(box.xMin, -1e8, 1e8))));
        clip.top = std::max(clip.top, static_cast<int>(std::lround(std::clamp(box.yMin, -1e8, 1e8))));
        clip.right = std::min(clip.right, static_cast<int>(std::lround(std::clamp(box.xMax, -1e8, 1e8))));
        clip.bottom = std::min(clip.bottom, static_cast<int>(std::lround(std::clamp(box.yMax, -1e8, 1e8))));
        if (clip.left >= clip.right || clip.top >= clip.bottom) return;
        m = m * Matrix{1, 0, 0, 1, -r.xMin * kTwipsPerPixel, -r.yMin * kTwipsPerPixel};
    }
    ColorTransform c = cx * inst.colorTransform;
    // A clip shows its attached bitmap first, its drawing over that and its children on top. The
    // scaling grid bends the children alone.
    if (inst.timeline) {
        if (inst.bitmap) RenderBitmap(canvas, clip, *inst.bitmap, inst.bitmapSmoothing, m, c);
        if (inst.drawing) RenderShape(canvas, clip, inst.drawing->shape, m, c);
        if (inst.character && inst.character->scalingGrid) {
            RenderScalingGrid(canvas, clip, inst, m, c, nesting);
            return;
        }
        RenderChildren(canvas, clip, inst, m, c, nesting);
        return;
    }
    if (inst.character) RenderCharacter(canvas, clip, *inst.character, &inst, m, c, nesting);
}

// Goes through the children in depth order. One at depth 3 with clipDepth 7 is a mask for those at
// depths 4 to 7, which are drawn with it and then skipped.
void Stage::RenderChildren(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& m,
                            const ColorTransform& cx, int nesting) {
    for (auto it = inst.children.begin(); it != inst.children.end();) {
        const Instance& child = *it->second;
        ++it;
        // A timeline mask that setMask has made a mask or a masked clip no longer masks the depths above it.
        const bool scriptMasked = (child.masking && Lookup(child.masking)) || (child.maskedBy && Lookup(child.maskedBy));
        if (child.clipDepth == 0 || scriptMasked) {
            RenderInstance(canvas, clip, child, m, cx, nesting + 1);
            continue;
        }
        auto last = it;
        while (last != inst.children.end() && last->first <= child.clipDepth) ++last;
        RenderMasked(canvas, clip, child, it, last, m, cx, nesting + 1);
        it = last;
    }
}

template <typename Iterator>
void Stage::RenderMasked(const Canvas& canvas, const ClipRect& clip, const Instance& mask, Iterator first,
                          Iterator last, const Matrix& m, const ColorTransform& cx, int nesting) {
    if (first == last || nesting > limits.maxNesting) return;
    // A mask counts by its shapes' coverage alone, whatever their colours and alpha.
    ColorTransform solid;
    solid.mul[3] = 0;
    solid.add[3] = 255;
    CompositeMasked(
        canvas, clip, m.Apply(InstanceBounds(mask)),
        [&](const Canvas& layer, const ClipRect& area) { RenderInstance(layer, area, mask, m, solid, nesting); },
        [&](const Canvas& layer, const ClipRect& area) {
            for (auto it = first; it != last; ++it) RenderInstance(layer, area, *it->second, m, cx, nesting);
        });
}

// Draws mask and content into two layers of equal size and carries the content over weighted by
// the mask's alpha. RenderInstance uses it for script masks and RenderMasked for timeline masks.
void Stage::CompositeMasked(const Canvas& canvas, const ClipRect& clip, const Bounds& device,
                             const std::function<void(const Canvas&, const ClipRect&)>& drawMask,
                             const std::function<void(const Canvas&, const ClipRect&)>& drawContent) {
    if (device.Empty()) return;
    // The mask's box alone sets the size, since content outside it could not show. Keeping the
    // area on the canvas also bounds the memory and the rows written.
    ClipRect area{std::max({clip.left, canvas.left, FloorPixel(device.xMin)}),
                  std::max({clip.top, canvas.top, FloorPixel(device.yMin)}),
                  std::min({clip.right, canvas.left + canvas.width, CeilPixel(device.xMax) + 1}),
                  std::min({clip.bottom, canvas.top + canvas.height, CeilPixel(device.yMax) + 1})};
    if (area.left >= area.right || area.top >= area.bottom) return;
    const int w = area.right - area.left, h = area.bottom - area.top;
    // The canvas points into the vector, so both vectors are declared outside and must not be
    // resized while in use.
    auto layerCanvas = [&](std::vector<std::uint32_t>& pixels) {
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        return Canvas{reinterpret_cast<std::uint8_t*>(pixels.data()), static_cast<std::ptrdiff_t>(w) * 4, w, h,
                      area.left, area.top};
    };
    std::vector<std::uint32_t> maskPixels, layerPixels;
    Canvas maskCanvas = layerCanvas(maskPixels), layer = layerCanvas(layerPixels);
    ++offscreen;
    drawMask(maskCanvas, area);
    drawContent(layer, area);
    --offscreen;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* from = layer.Row(y);
        const std::uint32_t* cover = maskCanvas.Row(y);
        std::uint32_t* out = canvas.At(area.left, area.top + y);
        for (int x = 0; x < w; ++x) {
            std::uint32_t a = cover[x] >> 24;
            if (a == 0 || from[x] == 0) continue;
            // Stretches 0 to 255 into 0 to 256, so full cover has full weight: 255 gives 255 + 1 =
            // 256, 128 gives 129 and 127 stays 127.
            out[x] = BlendPixel(out[x], from[x], a + (a >> 7));
        }
    }
}

// owner is the placed instance whose state picks the look, such as the morph ratio or button
// state. It is null for characters inside a static sprite, which are drawn without such state.
void Stage::RenderCharacter(const Canvas& canvas, const ClipRect& clip, const Character& ch, const Instance* owner,
                             const Matrix& m, const ColorTransform& cx, int nesting) {
    switch (ch.kind) {
    case Character::kShape: RenderShape(canvas, clip, ch.shape, m, cx); break;
    case Character::kMorph: {
        int ratio = owner ? owner->ratio : 0;
        if (!owner) {
            ShapeDef shape;
            InterpolateMorph(ch.morph, 0, shape);
            RenderShape(canvas, clip, shape, m, cx);
            break;
        }
        // The interpolated shape is kept in the instance and made again just when its ratio has
        // changed. 65535 is the end shape, and 32768 lies about halfway.
        if (owner->morphRatio != ratio) {
            InterpolateMorph(ch.morph, ratio / 65535.0, owner->morphShape);
            owner->morphRatio = ratio;
        }
        RenderShape(canvas, clip, owner->morphShape, m, cx);
        break;
    }
    case Character::kText: {
        Matrix textMatrix = m * ch.text.matrix;
        for (const TextRecord& record : ch.text.records) {
            const Character* font = Dict().Find(record.fontId);
            if (font && font->kind == Character::kFont) RenderGlyphs(canvas, clip, font->font, record, textMatrix, cx);
        }
        break;
    }
    case Character::kEditText: RenderEditText(canvas, clip, ch, owner, m, cx); break;
    case Character::kVideo: RenderVideo(canvas, clip, ch, owner, m, cx); break;
    case Character::kSprite: RenderStaticSprite(canvas, clip, ch.sprite, owner, m, cx, nesting + 1); break;
    case Character::kButton: {
        if (nesting > limits.maxNesting) break;
        // One bit for each state: 1 up, 2 over, 4 down. A record with states 3 shows in the first
        // two.
        int bit = 1;
        if (owner && owner->buttonState == Instance::ButtonState::kOver) bit = 2;
        if (owner && owner->buttonState == Instance::ButtonState::kDown) bit = 4;
        std::vector<const ButtonRecord*> records;
        for (const auto& rec : ch.button.records)
            if (rec.states & bit) records.push_back(&rec);
        std::stable_sort(records.begin(), records.end(),
                         [](const ButtonRecord* a, const ButtonRecord* b) { return a->depth < b->depth; });
        for (const ButtonRecord* rec : records) {
            const Character* inner = Dict().Find(rec->character);
            if (!inner || inner->kind == Character::kButton) continue;
            const Matrix placed = m * rec->matrix;
            const ColorTransform colours = cx * rec->colorTransform;
            auto drawRecord = [&](const Canvas& target, const ClipRect& area) {
                RenderCharacter(target, area, *inner, owner, placed, colours, nesting + 1);
            };
            // A state's record may have filters and a blend mode of its own (format 8).
            if (!drawingMask_ && (!rec->filters.empty() || (rec->blend != BlendMode::kNormal && rec->blend != BlendMode::kLayer))) {
                DrawLayered(canvas, clip, placed.Apply(CharacterBounds(*inner, nesting + 1)), rec->filters, rec->blend,
                            std::nullopt, drawRecord);
            } else {
                drawRecord(canvas, clip);
            }
        }
        break;
    }
    default: break;
    }
}

// A clip inside a button state: its first frame, drawn as it stands.
void Stage::RenderStaticSprite(const Canvas& canvas, const ClipRect& clip, const SpriteDef& sprite,
                                const Instance* owner, const Matrix& m, const ColorTransform& cx, int nesting) {
    if (nesting > limits.maxNesting) return;
    struct Placed {
        std::uint16_t character = 0;
        Matrix matrix;
        ColorTransform colorTransform;
    };
    // The first frame's tags are replayed by depth before anything is drawn. If one places
    // character 5 at depth 2 and a later one at that depth has just a matrix, 5 stays and moves.
    // The timeline needs at least one frame for this.
    std::map<std::uint16_t, Placed> list;
    for (const auto& tag : sprite.timeline.frames.front().displayTags) {
        if (tag.kind == ControlTag::kRemove) {
            list.erase(tag.remove.depth);
            continue;
        }
        const PlaceTag& p = tag.place;
        Placed& placed = list[p.depth];
        if (p.character) placed.character = *p.character;
        if (p.matrix) placed.matrix = *p.matrix;
        if (p.colorTransform) placed.colorTransform = *p.colorTransform;
    }
    for (const auto& [depth, placed] : list) {
        const Character* inner = Dict().Find(placed.character);
        // No owner is passed on, so a morph in here shows its start shape; nested buttons are left
        // out.
        if (inner && inner->kind != Character::kButton)
            RenderCharacter(canvas, clip, *inner, nullptr, m * placed.matrix, cx * placed.colorTransform, nesting + 1);
    }
}

void Stage::RenderGlyphs(const Canvas& canvas, const ClipRect& clip, const FontDef& font, const TextRecord& record,
                          const Matrix& m, const ColorTransform& cx) {
    // Glyph outlines are in units of the font's em square: a height of 240 on a square of 1024
    // gives a scale of 0.234375.
    const double scale = record.height / font.emSquare;
    FillStyle fill;
    fill.color = record.color;
    const std::vector<FillStyle> fills{fill};
    for (const TextGlyph& g : record.glyphs) {
        if (g.index >= font.glyphs.size()) continue;
        ShapeDef shape;
        BuildShape(font.glyphs[g.index].records, fills, {}, shape);
        if (shape.fills.empty()) continue;
        Matrix place{scale, 0, 0, scale, record.x + g.x, record.y};
        // The glyph's real bounds are not worked out. A box this large gets past RenderShape's
        // early test, and the clip does the cutting.
        shape.bounds = Bounds{-1e7, -1e7, 1e7, 1e7};
        RenderShape(canvas, clip, shape, m * place, cx);
    }
}

// Returns false when the fill would show nothing: a fully transparent colour, a matrix without an
// inverse or a bitmap that is not found. A gradient paint points into ramp, which belongs to the
// caller and is overwritten by the next gradient, so the paint has to be used before MakePaint is
// called again.
bool Stage::MakePaint(const FillStyle& fill, const Matrix& m, const ColorTransform& cx, Paint& paint,
                       std::vector<std::uint32_t>& ramp) const {
    switch (fill.kind) {
    case FillStyle::kSolid:
        paint.kind = Paint::Kind::kSolid;
        paint.color = cx.Apply(fill.color);
        return paint.color.a != 0;
    case FillStyle::kGradient: {
        const Gradient& g = fill.gradient;
        if (!(m * g.matrix).Invert(paint.toPaint)) return false;
        ramp.resize(256);
        // The colour transform is worked into the ramp here, and into solid colours above; bitmaps
        // get it through paint.transform, set by the caller.
        BuildGradientRamp(g, cx, ramp.data());
        paint.ramp = ramp.data();
        paint.kind = g.kind == Gradient::kLinear ? Paint::Kind::kLinear
                     : g.kind == Gradient::kFocal ? Paint::Kind::kFocal
                                                  : Paint::Kind::kRadial;
        paint.spread = g.spread;
        paint.focal = g.focal;
        return true;
    }
    case FillStyle::kBitmap: {
        const Character* c = Dict().Find(fill.bitmapId);
        if (!c || c->kind != Character::kBitmap || c->bitmap.pixels.empty()) {
            // A missing bitmap shows as the format's fallback: nothing.
            return false;
        }
        if (!(m * fill.bitmapMatrix).Invert(paint.toPaint)) return false;
        paint.kind = Paint::Kind::kBitmap;
        paint.pixels = c->bitmap.pixels.data();
        paint.bitmapWidth = c->bitmap.width;
        paint.bitmapHeight = c->bitmap.height;
        paint.repeat = fill.repeat;
        paint.smooth = fill.smooth && Rasterizer::SmoothsBitmaps(rasterizer.GetQuality());
        return true;
    }
    }
    return false;
}

namespace {

bool IsIdentity(const ColorTransform& cx) {
    for (int i = 0; i < 4; ++i)
        if (cx.mul[i] != 1 || cx.add[i] != 0) return false;
    return true;
}

}  // namespace

// Draws the fills, then the strokes over them, both as outlines in device space for the
// rasteriser. shape.bounds must be set by the caller: with an empty box nothing is drawn.
void Stage::RenderShape(const Canvas& canvas, const ClipRect& clip, const ShapeDef& shape, const Matrix& m,
                         const ColorTransform& cx) {
    Bounds device = m.Apply(shape.bounds);
    // Strokes may reach past the bounds a little; the check stays generous.
    if (device.Empty() || device.xMax < clip.left - 2 || device.yMax < clip.top - 2 || device.xMin > clip.right + 2 ||
        device.yMin > clip.bottom + 2)
        return;
    std::vector<std::vector<Point>> polylines;
    auto flatten = [&](const std::vector<Edge>& edges) {
        polylines.clear();
        for (const Edge& e : edges) {
            std::vector<Point> line{m.Apply(e.from)};
            if (e.curved) {
                FlattenQuad(m.Apply(e.from), m.Apply(e.control), m.Apply(e.to), line);
            } else {
                line.push_back(m.Apply(e.to));
            }
            polylines.push_back(std::move(line));
        }
    };
    std::vector<std::uint32_t> ramp;
    const FillRule rule = shape.nonZeroWinding ? FillRule::kNonZero : FillRule::kEvenOdd;
    const bool plainColours = IsIdentity(cx);
    // One fill goes straight onto the canvas; several are summed in a layer of their own first, then laid on.
    std::vector<std::uint32_t> layerPixels;
    Canvas target = canvas;
    ClipRect area = clip;
    // Where two fills meet inside a pixel, adding keeps it solid: half cover from both makes 0.5 +
    // 0.5 = 1, while laying one over the other would give 0.5 + 0.25 = 0.75 and let the background
    // show through.
    if (shape.fills.size() > 1) {
        area = {std::max({clip.left, canvas.left, FloorPixel(device.xMin)}),
                std::max({clip.top, canvas.top, FloorPixel(device.yMin)}),
                std::min({clip.right, canvas.left + canvas.width, CeilPixel(device.xMax) + 1}),
                std::min({clip.bottom, canvas.top + canvas.height, CeilPixel(device.yMax) + 1})};
        if (area.left < area.right && area.top < area.bottom) {
            const int w = area.right - area.left, h = area.bottom - area.top;
            layerPixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
            target = Canvas{reinterpret_cast<std::uint8_t*>(layerPixels.data()), static_cast<std::ptrdiff_t>(w) * 4, w, h,
                            area.left, area.top};
        }
    }
    const Compositing mode = layerPixels.empty() ? Compositing::kOver : Compositing::kAdd;
    for (const FillLayer& fill : shape.fills) {
        Paint paint;
        if (!MakePaint(fill.style, m, cx, paint, ramp)) continue;
        if (paint.kind == Paint::Kind::kBitmap && !plainColours) paint.transform = &cx;
        flatten(fill.edges);
        rasterizer.Fill(target, area, polylines, paint, rule, mode);
    }
    if (!layerPixels.empty()) {
        for (int y = 0; y < target.height; ++y) {
            const std::uint32_t* from = target.Row(y);
            std::uint32_t* out = canvas.At(target.left, target.top + y);
            for (int x = 0; x < target.width; ++x)
                if (from[x]) out[x] = BlendPixel(out[x], from[x], 256);
        }
    }
    // The geometric mean of the two axes, for a line's width: scales of 4 and 1 give 2.
    const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    for (const StrokeLayer& stroke : shape.strokes) {
        const LineStyle& style = stroke.style;
        Paint paint;
        if (style.fill) {
            if (!MakePaint(*style.fill, m, cx, paint, ramp)) continue;
            if (paint.kind == Paint::Kind::kBitmap && !plainColours) paint.transform = &cx;
        } else {
            paint.color = cx.Apply(style.color);
            if (paint.color.a == 0) continue;
        }
        const bool scaled = style.scaleHorizontally || style.scaleVertically;
        // Hairlines and lines that do not scale keep their width in pixels.
        double width = style.width == 0 ? 1.0 : std::max(1.0, style.width * (scaled ? scale : 1.0 / kTwipsPerPixel));
        // Anti-aliased, a line of odd whole width sits on pixel centres, so a 1-pixel line at a whole position is
        // one pixel wide; without anti-aliasing it covers the pixels its centre line runs through.
        const double rounded = std::round(width);
        // Widths within 0.25 of an odd number count: 2.9 is taken as 3 and shifted, 2.5 is not.
        const double shift = Rasterizer::AntiAliases(rasterizer.GetQuality()) && std::fabs(width - rounded) < 0.25 &&
                                     static_cast<long long>(rounded) % 2 == 1
                                 ? 0.5
                                 : 0;        const bool thin = width <= 1.5 && paint.kind == Paint::Kind::kSolid && offscreen == 0;
        // Under a transform that scales its axes apart (or shears), a scaled line is stroked in the shape's
        // own space and the outline transformed, so it is wider along the axis that grows more.
        const double axisX = std::hypot(m.a, m.b), axisY = std::hypot(m.c, m.d);
        const bool stretched = scaled && style.width > 0 && !thin && style.scaleHorizontally && style.scaleVertically &&
                               std::min(axisX, axisY) * style.width >= 1 &&
                               (std::fabs(axisX - axisY) > 0.02 * std::max(axisX, axisY) ||
                                std::fabs(m.a * m.c + m.b * m.d) > 0.02 * axisX * axisY);
        StrokeShape geometry{stretched ? style.width : width, style.startCap, style.endCap, style.join, style.miterLimit};
        const double pathShift = stretched ? 0 : shift;
        auto place = [&](Point p) { return stretched ? p : m.Apply(p); };
        std::vector<std::vector<Point>> outline;
        std::vector<Point> path;
        // Ends the current path: strokes it into outline, which gathers the paths of this layer,
        // and empties it for the next. The closed test needs at least three points, so that a
        // single straight edge is not taken for a ring.
        auto finish = [&] {
            if (path.empty()) return;
            const double same = stretched ? 1e-3 : 1e-6;
            bool closed = path.size() > 2 && std::fabs(path.front().x - path.back().x) < same &&
                          std::fabs(path.front().y - path.back().y) < same;
            for (Point& p : path) {
                p.x += pathShift;
                p.y += pathShift;
            }
            StrokePath(path, closed, geometry, outline);
            path.clear();
        };
        for (const Edge& e : stroke.edges) {
            Point from = place(e.from);
            // Edges that do not continue the path before them start a new one.
            if (!path.empty() && (std::fabs(path.back().x - from.x) > 1e-6 || std::fabs(path.back().y - from.y) > 1e-6))
                finish();
            std::vector<Point> pieces{from};
            if (e.curved) {
                FlattenQuad(from, place(e.control), place(e.to), pieces);
            } else {
                pieces.push_back(place(e.to));
            }
            // The host is offered thin lines first. An edge it draws is left out of the path; one
            // it refuses is stroked here like the rest.
            if (thin) {
                bool drawn = true;
                for (std::size_t i = 0; i + 1 < pieces.size() && drawn; ++i)
                    drawn = host->DrawLine(canvas, pieces[i], pieces[i + 1], paint.color);
                if (drawn) continue;
            }
            path.insert(path.end(), pieces.begin() + (path.empty() ? 0 : 1), pieces.end());
        }
        finish();
        if (stretched)
            for (auto& poly : outline)
                for (Point& p : poly) p = m.Apply(p);
        // One non-zero fill for the whole outline, so that parts that overlap neither cancel out
        // nor darken a translucent line.
        if (!outline.empty()) rasterizer.Fill(canvas, clip, outline, paint, FillRule::kNonZero);
    }
}

}  // namespace vorlane::swf
