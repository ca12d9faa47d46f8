// flash.display.BitmapData for ActionScript 2: a bitmap a script makes, reads
// and draws into, and MovieClip.attachBitmap, which shows one in a clip.
// Methods answer -1 when they are given too little or the bitmap was disposed,
// else 0, as the reference's do; pixels are kept premultiplied.
#include <algorithm>
#include <cmath>

#include "runtime/avm1/natives.h"
#include "runtime/draw/blend.h"
#include "runtime/draw/filters.h"
#include "runtime/units.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::BitmapDataLibrary {
    static ScriptBitmap* BitmapOf(const Value& v) {
        if (!v.IsObject() || v.object->kind != Object::kBitmapData || !v.object->bitmap) return nullptr;
        return v.object->bitmap->disposed ? nullptr : v.object->bitmap.get();
    }

    static bool IsBitmapData(const Value& v) { return v.IsObject() && v.object->kind == Object::kBitmapData && v.object->bitmap; }

    // Whether a value is an object of a class (its prototype in the object's chain).
    static bool InstanceOf(const Value& v, const Object* proto) {
        if (!v.IsObject() || !proto) return false;
        int guard = 0;
        for (const Object* o = v.object->proto; o && guard < 256; o = o->proto, ++guard)
            if (o == proto) return true;
        return false;
    }

    // A number as a pixel coordinate: NaN and non-numbers count as 0, as the reference reads them.
    static int Coordinate(Avm1Machine& p, const Value& v, int version) {
        const double d = p.Primitive(v).ToNumber(version);
        return std::isfinite(d) ? static_cast<int>(std::clamp(std::trunc(d), -1e9, 1e9)) : 0;
    }

    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // False for anything that is not a rectangle: not an object, or one without the four members.
    static bool AreaOf(Avm1Machine& p, const Value& v, int version, Area& out) {
        if (!v.IsObject()) return false;
        for (const char* name : {"x", "y", "width", "height"})
            if (p.GetMember(v, name).type == Value::kUndefined) return false;
        out.x = Coordinate(p, p.GetMember(v, "x"), version);
        out.y = Coordinate(p, p.GetMember(v, "y"), version);
        out.width = Coordinate(p, p.GetMember(v, "width"), version);
        out.height = Coordinate(p, p.GetMember(v, "height"), version);
        return true;
    }

    // The part of an area inside a bitmap.
    static Area Clipped(Area a, const PixelImage& image) {
        int x0 = std::max(a.x, 0), y0 = std::max(a.y, 0);
        int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(a.x) + std::max(a.width, 0), image.width));
        int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(a.y) + std::max(a.height, 0), image.height));
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }

    static std::uint32_t Stored(const ScriptBitmap& b, std::uint32_t argb) {
        return PremultiplyArgb(b.transparent ? argb : (argb | 0xFF000000u));
    }

    static void Describe(Avm1Machine& p, Object* o) {
        const ScriptBitmap& b = *o->bitmap;
        const bool gone = b.disposed;
        o->properties["width"] = Value::Number(gone ? -1 : b.image.width);
        o->properties["height"] = Value::Number(gone ? -1 : b.image.height);
        o->properties["transparent"] = gone ? Value::Number(-1) : Value::Bool(b.transparent);
        o->properties["rectangle"] = gone ? Value::Number(-1) : Value::Of(NewRectangle(p, 0, 0, b.image.width, b.image.height));
    }

    static Object* Make(Avm1Machine& p, std::shared_ptr<ScriptBitmap> bitmap) {
        Object* o = p.NewObject(Object::kBitmapData, p.bitmapDataProto);
        if (!o) return nullptr;
        o->bitmap = std::move(bitmap);
        Describe(p, o);
        return o;
    }

    // new BitmapData(width, height, transparent = true, fillColor = 0xFFFFFFFF)
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        if (call.args.size() < 2) return Value::Undefined();
        const double w = std::trunc(call.Number(0)), h = std::trunc(call.Number(1));
        if (!BitmapSizeAllowed(w, h, call.version)) return Value::Undefined();
        auto bitmap = std::make_shared<ScriptBitmap>();
        // All bitmaps together are held to a budget: past it, no more are made.
        if (!bitmap->Claim(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))) return Value::Undefined();
        bitmap->transparent = call.args.size() < 3 || p.Primitive(call.Arg(2)).ToBool(call.version);
        const std::uint32_t fill = call.args.size() < 4 ? 0xFFFFFFFFu : ToUint32(call.Number(3));
        bitmap->image = PixelImage(static_cast<int>(w), static_cast<int>(h), Stored(*bitmap, fill));
        return Value::Of(Make(p, std::move(bitmap)));
    }

    static Value GetPixel(Avm1Machine& p, NativeCall& call, bool withAlpha) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b || call.args.size() < 2) return Value::Number(-1);
        const int x = Coordinate(p, call.Arg(0), call.version), y = Coordinate(p, call.Arg(1), call.version);
        if (x < 0 || y < 0 || x >= b->image.width || y >= b->image.height) return Value::Number(0);
        const std::uint32_t argb = UnpremultiplyArgb(b->image.At(x, y));
        return withAlpha ? Value::Number(static_cast<std::int32_t>(argb)) : Value::Number(argb & 0xFFFFFF);
    }
    static Value GetPixelRgb(Avm1Machine& p, NativeCall& call) { return GetPixel(p, call, false); }
    static Value GetPixel32(Avm1Machine& p, NativeCall& call) { return GetPixel(p, call, true); }

    static Value SetPixel(Avm1Machine& p, NativeCall& call, bool withAlpha) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b || call.args.size() < 3) return Value::Number(-1);
        const int x = Coordinate(p, call.Arg(0), call.version), y = Coordinate(p, call.Arg(1), call.version);
        if (x < 0 || y < 0 || x >= b->image.width || y >= b->image.height) return Value::Number(0);
        std::uint32_t colour = ToUint32(call.Number(2));
        std::uint32_t& pixel = b->image.Row(y)[x];
        // setPixel keeps the pixel's alpha.
        if (!withAlpha) colour = (UnpremultiplyArgb(pixel) & 0xFF000000u) | (colour & 0xFFFFFF);
        pixel = Stored(*b, colour);
        return Value::Number(0);
    }
    static Value SetPixelRgb(Avm1Machine& p, NativeCall& call) { return SetPixel(p, call, false); }
    static Value SetPixel32(Avm1Machine& p, NativeCall& call) { return SetPixel(p, call, true); }

    static Value FillRect(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        Area area;
        if (!b || call.args.size() < 2 || !AreaOf(p, call.Arg(0), call.version, area)) return Value::Number(-1);
        const std::uint32_t colour = Stored(*b, ToUint32(call.Number(1)));
        // A negative size reaches back from the corner given (coordinates are within +-1e9: no overflow).
        if (area.width < 0) {
            area.x += area.width;
            area.width = -area.width;
        }
        if (area.height < 0) {
            area.y += area.height;
            area.height = -area.height;
        }
        const Area c = Clipped(area, b->image);
        for (int y = c.y; y < c.y + c.height; ++y) std::fill(b->image.Row(y) + c.x, b->image.Row(y) + c.x + c.width, colour);
        return Value::Number(0);
    }

    // scroll(x, y): the pixels move by (x, y); where nothing moves in, the old pixels stay.
    static Value Scroll(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b || call.args.size() < 2) return Value::Number(-1);
        const long long dx = Coordinate(p, call.Arg(0), call.version), dy = Coordinate(p, call.Arg(1), call.version);
        PixelImage& image = b->image;
        if ((dx == 0 && dy == 0) || std::llabs(dx) >= image.width || std::llabs(dy) >= image.height) return Value::Number(0);
        const std::vector<std::uint32_t> before = image.pixels;
        const int w = image.width, h = image.height;
        const int x0 = static_cast<int>(std::max(0LL, dx)), x1 = static_cast<int>(std::min<long long>(w, w + dx));
        const int y0 = static_cast<int>(std::max(0LL, dy)), y1 = static_cast<int>(std::min<long long>(h, h + dy));
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t* from = before.data() + static_cast<std::size_t>(y - dy) * static_cast<std::size_t>(w);
            std::copy(from + (x0 - dx), from + (x1 - dx), image.Row(y) + x0);
        }
        return Value::Number(0);
    }

    // getColorBoundsRect(mask, colour, findColour = true): the box round the pixels whose bits under the mask
    // equal the colour (or, finding false, differ from it). The colour is taken as the bitmap holds its
    // pixels: premultiplied in a transparent one, as given in an opaque one.
    static Value GetColorBoundsRect(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b || call.args.size() < 2) return Value::Number(-1);
        const std::uint32_t mask = ToUint32(call.Number(0));
        const std::uint32_t given = ToUint32(call.Number(1));
        const std::uint32_t colour = b->transparent ? PremultiplyArgb(given) : given;
        const bool find = call.args.size() < 3 || call.Arg(2).ToBool(call.version);
        const PixelImage& image = b->image;
        int left = image.width, top = image.height, right = -1, bottom = -1;
        for (int y = 0; y < image.height; ++y) {
            const std::uint32_t* row = image.Row(y);
            for (int x = 0; x < image.width; ++x) {
                if (((row[x] & mask) == colour) != find) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < 0) return Value::Of(NewRectangle(p, 0, 0, 0, 0));
        return Value::Of(NewRectangle(p, left, top, right - left + 1, bottom - top + 1));
    }

    // copyPixels(source, sourceRect, destPoint, alphaBitmap, alphaPoint, mergeAlpha = false)
    static Value CopyPixels(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        ScriptBitmap* source = BitmapOf(call.Arg(0));
        Area from;
        if (!b || call.args.size() < 3) return Value::Number(-1);
        // What the reference answers for a source that is not a bitmap, one disposed, and a source area that
        // is not one; a destination that is not a point counts as (0, 0).
        if (!source) return Value::Number(IsBitmapData(call.Arg(0)) ? -3 : -2);
        if (!AreaOf(p, call.Arg(1), call.version, from)) return Value::Number(-4);
        const int dx = call.Arg(2).IsObject() ? Coordinate(p, p.GetMember(call.Arg(2), "x"), call.version) : 0;
        const int dy = call.Arg(2).IsObject() ? Coordinate(p, p.GetMember(call.Arg(2), "y"), call.version) : 0;
        const bool merge = call.args.size() >= 6 && p.Primitive(call.Arg(5)).ToBool(call.version);
        // An alpha bitmap scales the source's alpha by its own, from alphaPoint on.
        ScriptBitmap* alphaSource = call.args.size() >= 4 ? BitmapOf(call.Arg(3)) : nullptr;
        int ax = 0, ay = 0;
        if (alphaSource && call.Arg(4).IsObject()) {
            ax = Coordinate(p, p.GetMember(call.Arg(4), "x"), call.version);
            ay = Coordinate(p, p.GetMember(call.Arg(4), "y"), call.version);
        }
        const PixelImage alphaCopy = alphaSource ? alphaSource->image : PixelImage();
        const PixelImage copy = source->image;  // the source may be this bitmap
        const Area s = Clipped(from, copy);
        for (int y = 0; y < s.height; ++y) {
            const int ty = dy + (s.y - from.y) + y;
            if (ty < 0 || ty >= b->image.height) continue;
            for (int x = 0; x < s.width; ++x) {
                const int tx = dx + (s.x - from.x) + x;
                if (tx < 0 || tx >= b->image.width) continue;
                std::uint32_t pixel = copy.At(s.x + x, s.y + y);
                std::uint32_t& out = b->image.Row(ty)[tx];
                if (alphaSource) {
                    const int px = ax + (s.x - from.x) + x, py = ay + (s.y - from.y) + y;
                    const std::uint32_t k =
                        px >= 0 && py >= 0 && px < alphaCopy.width && py < alphaCopy.height ? alphaCopy.At(px, py) >> 24 : 0;
                    pixel = BlendPixel(0, pixel, k + (k >> 7));
                }
                // A bitmap without alpha cannot take the source's: it is laid over what is there.
                out = merge || !b->transparent ? BlendPixels(BlendMode::kNormal, pixel, out) : pixel;
                if (!b->transparent) out |= 0xFF000000u;
            }
        }
        return Value::Number(0);
    }

    // The source, area and destination point that copyChannel and merge share, with the answers the reference
    // gives for each that is wrong; the point counts as (0, 0) when it is not an object.
    struct CopyArgs {
        ScriptBitmap* source = nullptr;
        Area from;
        int dx = 0, dy = 0;
    };
    static int ReadCopyArgs(Avm1Machine& p, NativeCall& call, CopyArgs& out) {
        out.source = BitmapOf(call.Arg(0));
        if (!out.source) return IsBitmapData(call.Arg(0)) ? -3 : -2;
        if (!AreaOf(p, call.Arg(1), call.version, out.from)) return -4;
        if (call.Arg(2).IsObject()) {
            out.dx = Coordinate(p, p.GetMember(call.Arg(2), "x"), call.version);
            out.dy = Coordinate(p, p.GetMember(call.Arg(2), "y"), call.version);
        }
        return 0;
    }

    // Calls visit(source pixel, destination pixel) for each source pixel of the area that lands in this bitmap.
    template <typename Visit>
    static void EachCopied(ScriptBitmap& b, const CopyArgs& a, Visit visit) {
        const PixelImage copy = a.source->image;  // the source may be this bitmap
        const Area s = Clipped(a.from, copy);
        for (int y = 0; y < s.height; ++y) {
            const int ty = a.dy + (s.y - a.from.y) + y;
            if (ty < 0 || ty >= b.image.height) continue;
            for (int x = 0; x < s.width; ++x) {
                const int tx = a.dx + (s.x - a.from.x) + x;
                if (tx < 0 || tx >= b.image.width) continue;
                visit(copy.At(s.x + x, s.y + y), b.image.Row(ty)[tx]);
            }
        }
    }

    // Channel flags as scripts give them (red 1, green 2, blue 4, alpha 8) to a shift in 0xAARRGGBB; -1 for
    // anything but one channel.
    static int ChannelShift(std::uint32_t flag) {
        switch (flag) {
        case 1: return 16;
        case 2: return 8;
        case 4: return 0;
        case 8: return 24;
        default: return -1;
        }
    }

    // copyChannel(source, sourceRect, destPoint, sourceChannel, destChannel): one channel of the source, read
    // unpremultiplied, replaces one of this bitmap's. A source channel that is not one channel reads as 0; a
    // destination that is not one is left alone, as is an opaque bitmap's alpha. Answers -1 when done.
    static Value CopyChannel(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b || call.args.size() < 5) return Value::Number(-1);
        CopyArgs a;
        if (const int bad = ReadCopyArgs(p, call, a)) return Value::Number(bad);
        const int from = ChannelShift(ToUint32(call.Number(3))), to = ChannelShift(ToUint32(call.Number(4)));
        if (to < 0 || (to == 24 && !b->transparent)) return Value::Number(-1);
        EachCopied(*b, a, [&](std::uint32_t source, std::uint32_t& out) {
            const std::uint32_t value = from < 0 ? 0 : (UnpremultiplyArgb(source) >> from) & 0xFF;
            const std::uint32_t argb = (UnpremultiplyArgb(out) & ~(0xFFu << to)) | value << to;
            out = Stored(*b, argb);
        });
        return Value::Number(-1);
    }

    // merge(source, sourceRect, destPoint, redMultiplier, greenMultiplier, blueMultiplier, alphaMultiplier = 256):
    // each channel, unpremultiplied, becomes (source * m + this * (256 - m)) / 256, rounded down, with each
    // multiplier held to 0..256. An opaque bitmap keeps its alpha. Answers -1 when done.
    static Value Merge(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b || call.args.size() < 6) return Value::Number(-1);
        CopyArgs a;
        if (const int bad = ReadCopyArgs(p, call, a)) return Value::Number(bad);
        auto multiplier = [&](std::size_t i) {
            const double d = p.Primitive(call.Arg(i)).ToNumber(call.version);
            return std::isfinite(d) ? static_cast<std::uint32_t>(std::clamp(std::trunc(d), 0.0, 256.0)) : 0u;
        };
        // Per shift 24 (alpha), 16, 8, 0.
        const std::uint32_t m[4] = {call.args.size() < 7 ? 256u : multiplier(6), multiplier(3), multiplier(4), multiplier(5)};
        EachCopied(*b, a, [&](std::uint32_t source, std::uint32_t& out) {
            const std::uint32_t s = UnpremultiplyArgb(source), d = UnpremultiplyArgb(out);
            std::uint32_t argb = 0;
            for (int i = 0; i < 4; ++i) {
                const int shift = 24 - 8 * i;
                const std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                argb |= ((sc * m[i] + dc * (256 - m[i])) >> 8) << shift;
            }
            if (!b->transparent) argb |= 0xFF000000u;
            out = Stored(*b, argb);
        });
        return Value::Number(-1);
    }

    // threshold(source, sourceRect, destPoint, operation, threshold, colour = 0, mask = 0xFFFFFFFF,
    // copySource = false): each source pixel whose bits under the mask compare (as the operation says) with
    // the threshold's under the mask makes its destination pixel the colour; the others copy the source
    // pixel when copySource is set. Answers how many passed.
    static Value Threshold(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b || call.args.size() < 5) return Value::Number(-1);
        ScriptBitmap* source = BitmapOf(call.Arg(0));
        if (!source) return Value::Number(IsBitmapData(call.Arg(0)) ? -3 : -2);
        Area from;
        if (!AreaOf(p, call.Arg(1), call.version, from)) return Value::Number(-4);
        const int dx = call.Arg(2).IsObject() ? Coordinate(p, p.GetMember(call.Arg(2), "x"), call.version) : 0;
        const int dy = call.Arg(2).IsObject() ? Coordinate(p, p.GetMember(call.Arg(2), "y"), call.version) : 0;
        const std::string operation = p.Primitive(call.Arg(3)).ToString(call.version);
        enum { kLess, kLessEqual, kGreater, kGreaterEqual, kEqual, kNotEqual } op;
        if (operation == "<") op = kLess;
        else if (operation == "<=") op = kLessEqual;
        else if (operation == ">") op = kGreater;
        else if (operation == ">=") op = kGreaterEqual;
        else if (operation == "==") op = kEqual;
        else if (operation == "!=") op = kNotEqual;
        else return Value::Number(0);
        const std::uint32_t mask = call.args.size() >= 7 ? ToUint32(call.Number(6)) : 0xFFFFFFFFu;
        const std::uint32_t limit = ToUint32(call.Number(4)) & mask;
        const std::uint32_t colour = Stored(*b, call.args.size() >= 6 ? ToUint32(call.Number(5)) : 0);
        const bool copySource = call.args.size() >= 8 && p.Primitive(call.Arg(7)).ToBool(call.version);
        const PixelImage copy = source->image;  // the source may be this bitmap
        const Area s = Clipped(from, copy);
        int passed = 0;
        for (int y = 0; y < s.height; ++y) {
            const int ty = dy + (s.y - from.y) + y;
            if (ty < 0 || ty >= b->image.height) continue;
            for (int x = 0; x < s.width; ++x) {
                const int tx = dx + (s.x - from.x) + x;
                if (tx < 0 || tx >= b->image.width) continue;
                const std::uint32_t pixel = copy.At(s.x + x, s.y + y);
                const std::uint32_t value = UnpremultiplyArgb(pixel) & mask;
                bool pass = false;
                switch (op) {
                case kLess: pass = value < limit; break;
                case kLessEqual: pass = value <= limit; break;
                case kGreater: pass = value > limit; break;
                case kGreaterEqual: pass = value >= limit; break;
                case kEqual: pass = value == limit; break;
                case kNotEqual: pass = value != limit; break;
                }
                std::uint32_t& out = b->image.Row(ty)[tx];
                if (pass) {
                    out = colour;
                    ++passed;
                } else if (copySource) {
                    out = b->transparent ? pixel : Stored(*b, UnpremultiplyArgb(pixel));
                }
            }
        }
        return Value::Number(passed);
    }

    // floodFill(x, y, colour): the pixels joined to (x, y) by sides, of its colour, take the new one. 1 when
    // it filled, 0 for a point outside or a colour already there.
    static Value FloodFill(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b || call.args.size() < 3) return Value::Number(-1);
        const int x = Coordinate(p, call.Arg(0), call.version), y = Coordinate(p, call.Arg(1), call.version);
        PixelImage& image = b->image;
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return Value::Number(0);
        const std::uint32_t colour = Stored(*b, ToUint32(call.Number(2)));
        const std::uint32_t old = image.At(x, y);
        if (old == colour) return Value::Number(0);
        // An explicit stack: each pixel is pushed at most once per neighbour, so it stays within 4 per pixel.
        std::vector<std::pair<int, int>> pending{{x, y}};
        while (!pending.empty()) {
            const auto [px, py] = pending.back();
            pending.pop_back();
            std::uint32_t& pixel = image.Row(py)[px];
            if (pixel != old) continue;
            pixel = colour;
            if (px > 0) pending.emplace_back(px - 1, py);
            if (px + 1 < image.width) pending.emplace_back(px + 1, py);
            if (py > 0) pending.emplace_back(px, py - 1);
            if (py + 1 < image.height) pending.emplace_back(px, py + 1);
        }
        return Value::Number(1);
    }

    static Value ColorTransformMethod(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        Area area;
        if (!b || call.args.size() < 2) return Value::Number(-1);
        if (!AreaOf(p, call.Arg(0), call.version, area)) return Value::Number(-2);
        if (!InstanceOf(call.Arg(1), p.colorTransformProto)) return Value::Number(-3);
        static constexpr const char* kNames[8] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                                  "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};
        ColorTransform cx;
        for (int i = 0; i < 4; ++i) {
            const double m = p.Primitive(p.GetMember(call.Arg(1), kNames[i])).ToNumber(call.version);
            const double a = p.Primitive(p.GetMember(call.Arg(1), kNames[i + 4])).ToNumber(call.version);
            cx.mul[i] = std::isfinite(m) ? m : 0;
            cx.add[i] = std::isfinite(a) ? a : 0;
        }
        const Area c = Clipped(area, b->image);
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) {
                std::uint32_t& pixel = b->image.Row(y)[x];
                const std::uint32_t argb = UnpremultiplyArgb(pixel);
                Rgba in{static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb),
                        static_cast<std::uint8_t>(argb >> 24)};
                const Rgba o = cx.Apply(in);
                pixel = Stored(*b, static_cast<std::uint32_t>(o.a) << 24 | static_cast<std::uint32_t>(o.r) << 16 |
                                       static_cast<std::uint32_t>(o.g) << 8 | o.b);
            }
        // The reference answers -1 here even when it transformed the pixels.
        return Value::Number(-1);
    }

    // applyFilter(source, sourceRect, destPoint, filter)
    static Value ApplyFilterMethod(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        ScriptBitmap* source = BitmapOf(call.Arg(0));
        Area from;
        Filter filter;
        if (!b || !source || call.args.size() < 4 || !AreaOf(p, call.Arg(1), call.version, from) || !call.Arg(2).IsObject() ||
            !FilterOf(p, call.Arg(3), call.version, filter))
            return Value::Number(-1);
        const int dx = Coordinate(p, p.GetMember(call.Arg(2), "x"), call.version);
        const int dy = Coordinate(p, p.GetMember(call.Arg(2), "y"), call.version);
        const Area s = Clipped(from, source->image);
        if (s.width == 0 || s.height == 0) return Value::Number(0);
        PixelImage work(s.width, s.height);
        for (int y = 0; y < s.height; ++y)
            std::copy(source->image.Row(s.y + y) + s.x, source->image.Row(s.y + y) + s.x + s.width, work.Row(y));
        ApplyFilter(filter, work, 1, 1);
        for (int y = 0; y < s.height; ++y) {
            const int ty = dy + y;
            if (ty < 0 || ty >= b->image.height) continue;
            for (int x = 0; x < s.width; ++x) {
                const int tx = dx + x;
                if (tx < 0 || tx >= b->image.width) continue;
                const std::uint32_t pixel = work.At(x, y);
                b->image.Row(ty)[tx] = b->transparent ? pixel : Stored(*b, UnpremultiplyArgb(pixel));
            }
        }
        return Value::Number(0);
    }

    // compare(other): 0 when alike, else a bitmap of differences: where the colours differ, opaque this
    // colour minus the other's per channel; where only the alpha does, white with this alpha minus the other's;
    // elsewhere clear. -1 for this not a live bitmap, -2 for the other, -3 and -4 for widths and heights.
    static Value Compare(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b || call.args.empty()) return Value::Number(-1);
        ScriptBitmap* other = BitmapOf(call.Arg(0));
        if (!other) return Value::Number(-2);
        if (other->image.width != b->image.width) return Value::Number(-3);
        if (other->image.height != b->image.height) return Value::Number(-4);
        auto difference = std::make_shared<ScriptBitmap>();
        difference->image = PixelImage(b->image.width, b->image.height, 0);
        bool any = false;
        for (std::size_t i = 0; i < b->image.pixels.size(); ++i) {
            const std::uint32_t u = UnpremultiplyArgb(b->image.pixels[i]), v = UnpremultiplyArgb(other->image.pixels[i]);
            if (u == v) continue;
            any = true;
            std::uint32_t d;
            if ((u & 0xFFFFFF) != (v & 0xFFFFFF)) {
                d = 0xFF000000u;
                for (int shift : {16, 8, 0}) d |= (((u >> shift) - (v >> shift)) & 0xFF) << shift;
            } else {
                d = (((u >> 24) - (v >> 24)) & 0xFF) << 24 | 0xFFFFFF;
            }
            difference->image.pixels[i] = PremultiplyArgb(d);
        }
        if (!any) return Value::Number(0);
        if (!difference->Claim(difference->image.pixels.size())) return Value::Undefined();
        return Value::Of(Make(p, std::move(difference)));
    }

    static Value Clone(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b) return Value::Undefined();
        auto copy = std::make_shared<ScriptBitmap>(*b);
        if (!copy->Claim(copy->image.pixels.size())) return Value::Undefined();
        return Value::Of(Make(p, std::move(copy)));
    }

    static Value Dispose(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b) return Value::Undefined();
        b->disposed = true;
        b->image = PixelImage();
        Describe(p, call.self.object);
        return Value::Undefined();
    }

    // draw(source clip or bitmap, matrix): drawn as the display list draws it, the source's own
    // placement left out.
    static Value Draw(Avm1Machine& p, NativeCall& call) {
        ScriptBitmap* b = BitmapOf(call.self);
        if (!b || call.args.empty()) return Value::Number(-1);
        Matrix user;
        if (call.Arg(1).IsObject()) {
            auto n = [&](const char* name, double fallback) {
                Value v = p.GetMember(call.Arg(1), name);
                const double d = v.type == Value::kUndefined ? fallback : p.Primitive(v).ToNumber(call.version);
                return std::isfinite(d) ? d : 0.0;
            };
            user = {n("a", 1), n("b", 0), n("c", 0), n("d", 1), n("tx", 0), n("ty", 0)};
        }
        PixelImage& image = b->image;
        Canvas canvas{reinterpret_cast<std::uint8_t*>(image.pixels.data()), static_cast<std::ptrdiff_t>(image.width) * 4,
                      image.width, image.height, 0, 0};
        const ClipRect clip{0, 0, image.width, image.height};
        if (ScriptBitmap* other = BitmapOf(call.Arg(0))) {
            const ScriptBitmap copy = *other;
            p.stage.RenderBitmap(canvas, clip, copy, false, user * Matrix{1 / kTwipsPerPixel, 0, 0, 1 / kTwipsPerPixel, 0, 0},
                                 ColorTransform{});
            return Value::Number(0);
        }
        Instance* clipInstance = p.ClipOf(call.Arg(0));
        if (!clipInstance) return Value::Number(-1);
        Matrix own;
        if (!clipInstance->matrix.Invert(own)) return Value::Number(0);
        const Matrix toDevice = user * Matrix{1 / kTwipsPerPixel, 0, 0, 1 / kTwipsPerPixel, 0, 0} * own;
        const Matrix savedView = p.stage.renderView_;
        p.stage.renderView_ = Matrix{1 / kTwipsPerPixel, 0, 0, 1 / kTwipsPerPixel, 0, 0};
        ++p.stage.offscreen;
        p.stage.RenderInstance(canvas, clip, *clipInstance, toDevice, ColorTransform{}, 0);
        --p.stage.offscreen;
        p.stage.renderView_ = savedView;
        if (!b->transparent)
            for (std::uint32_t& px : image.pixels) px = BlendPixels(BlendMode::kNormal, px, 0xFF000000u) | 0xFF000000u;
        return Value::Number(0);
    }

    // BitmapData.loadBitmap(linkage name): a copy of an exported bitmap.
    static Value LoadBitmap(Avm1Machine& p, NativeCall& call) {
        const MovieDef& dict = p.stage.Dict();
        auto it = dict.exports.find(call.Text(0));
        if (it == dict.exports.end()) return Value::Undefined();
        const Character* c = dict.Find(it->second);
        if (!c || c->kind != Character::kBitmap || c->bitmap.pixels.empty()) return Value::Undefined();
        auto bitmap = std::make_shared<ScriptBitmap>();
        if (!bitmap->Claim(c->bitmap.pixels.size())) return Value::Undefined();
        bitmap->image.width = c->bitmap.width;
        bitmap->image.height = c->bitmap.height;
        bitmap->image.pixels = c->bitmap.pixels;
        bitmap->transparent = true;
        return Value::Of(Make(p, std::move(bitmap)));
    }

    static constexpr auto kPrototype = Members({
        {"getPixel", GetPixelRgb},
        {"getPixel32", GetPixel32},
        {"setPixel", SetPixelRgb},
        {"setPixel32", SetPixel32},
        {"fillRect", FillRect},
        {"scroll", Scroll},
        {"compare", Compare},
        {"threshold", Threshold},
        {"floodFill", FloodFill},
        {"getColorBoundsRect", GetColorBoundsRect},
        {"copyPixels", CopyPixels},
        {"copyChannel", CopyChannel},
        {"merge", Merge},
        {"colorTransform", ColorTransformMethod},
        {"applyFilter", ApplyFilterMethod},
        {"clone", Clone},
        {"dispose", Dispose},
        {"draw", Draw},
    });
};

Value Avm1Machine::Libraries::AttachBitmap(Avm1Machine& p, Instance& clip, NativeCall& call) {
    if (call.args.size() < 2 || !call.Arg(0).IsObject() || call.Arg(0).object->kind != Object::kBitmapData ||
        !call.Arg(0).object->bitmap)
        return Value::Undefined();
    const double d = call.Number(1);
    const int depth = std::isfinite(d) ? static_cast<int>(std::clamp(d, -16384.0, 1048575.0)) : 0;
    // Script depth 0 is the timeline's 16384.
    const int internal = std::clamp(depth + 16384, 0, 65535);
    PlaceTag place;
    Instance* made = p.stage.CreateInstance(&clip, 0, static_cast<std::uint16_t>(internal), place, p.stage.emptySprite.get());
    if (!made) return Value::Undefined();
    made->dynamic = true;
    made->bitmap = call.Arg(0).object->bitmap;
    made->bitmapSmoothing = call.args.size() >= 4 && p.Primitive(call.Arg(3)).ToBool(call.version);
    return Value::Undefined();
}

void Avm1Machine::Libraries::OpenFlashPackages(Avm1Machine& p, Object* flashPackage) {
    Object* display = Plain(p, {});
    Object* geom = display ? Plain(p, {}) : nullptr;
    Object* filters = geom ? Plain(p, {}) : nullptr;
    if (!filters) return;
    flashPackage->properties["display"] = Value::Of(display);
    flashPackage->properties["geom"] = Value::Of(geom);
    flashPackage->properties["filters"] = Value::Of(filters);
    OpenGeom(p, geom);
    OpenFilters(p, filters);
    Object* bitmapData = Class(p, BitmapDataLibrary::Construct, p.bitmapDataProto, BitmapDataLibrary::kPrototype);
    if (!bitmapData) return;
    bitmapData->properties["loadBitmap"] = Value::Of(p.NewNative(BitmapDataLibrary::LoadBitmap, "loadBitmap", p.global));
    display->properties["BitmapData"] = Value::Of(bitmapData);
}

}  // namespace vorlane::swf
