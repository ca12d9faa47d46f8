/*
 * Turns the bytes of a SWF file, or of a plain picture, into a MovieDef. ParseMovie checks the
 * signature, inflates the body if needed, reads the header and hands the rest to Parser, whose
 * Timeline gathers tags into frames and passes character definitions to Definition. Definition
 * fills the dictionary by id, and later tags (font codes, button sounds, scaling grids, video
 * frames) look their targets up there, so tag order matters. Shapes are read as flat records first
 * and then regrouped by BuildShape into edges per style. InterpolateMorph ends in the same step
 * after mixing the two sides of a morph.
 */
#include "runtime/movie/movie.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <zlib.h>

#include "runtime/movie/bit_reader.h"
#include "runtime/movie/bitmap_decode.h"

namespace vorlane::swf {
namespace {

// Tag numbers as they stand in the upper ten bits of a tag header. A number without a case of its
// own falls to a default branch and is counted in tagsSkipped.
enum TagCode : std::uint16_t {
    kEnd = 0, kShowFrame = 1, kDefineShape = 2, kPlaceObject = 4, kRemoveObject = 5, kDefineBits = 6,
    kDefineButton = 7, kJpegTables = 8, kSetBackgroundColor = 9, kDefineFont = 10, kDefineText = 11,
    kDoAction = 12, kDefineFontInfo = 13, kDefineSound = 14, kStartSound = 15, kDefineButtonSound = 17,
    kSoundStreamHead = 18, kSoundStreamBlock = 19, kDefineBitsLossless = 20, kDefineBitsJpeg2 = 21,
    kDefineShape2 = 22, kPlaceObject2 = 26, kRemoveObject2 = 28, kDefineShape3 = 32, kDefineText2 = 33,
    kDefineButton2 = 34, kDefineBitsJpeg3 = 35, kDefineBitsLossless2 = 36, kDefineEditText = 37,
    kDefineSprite = 39, kFrameLabel = 43, kSoundStreamHead2 = 45, kDefineMorphShape = 46, kDefineFont2 = 48,
    kExportAssets = 56, kImportAssets = 57, kImportAssets2 = 71, kDoInitAction = 59, kDefineFontInfo2 = 62, kPlaceObject3 = 70, kDefineFont3 = 75, kDefineFontAlignZones = 73, kCsmTextSettings = 74,
    kDefineFontName = 88, kDefineShape4 = 83, kDefineMorphShape2 = 84, kDefineScalingGrid = 78,
    kScriptLimits = 65, kFileAttributes = 69, kDoAbc = 72, kSymbolClass = 76, kDoAbc2 = 82, kDefineSceneAndFrameLabelData = 86,
    kDefineVideoStream = 60, kVideoFrame = 61,
};

// Indexed by a two-bit field, so the mask with 3 can never reach past the four entries.
constexpr int kSoundRates[] = {5512, 11025, 22050, 44100};

// A SOUNDINFO record. False when it is damaged (runs past its tag): the sound is then not started.
bool ReadSoundInfo(BitReader& r, SoundInfo& info) {
    // The record is cleared first because button sounds are read into an existing slot; fields
    // whose flag is off must not keep old values.
    info = {};
    const std::uint8_t flags = r.U8();
    info.syncStop = flags & 0x20;
    info.syncNoMultiple = flags & 0x10;
    // Each optional field is in the data only when its flag is set, and the fields follow one
    // another in this order, so the reads cannot be rearranged.
    if ((info.hasIn = flags & 0x01)) info.inPoint = r.U32();
    if ((info.hasOut = flags & 0x02)) info.outPoint = r.U32();
    if (flags & 0x04) info.loops = r.U16();
    if (flags & 0x08) {
        const std::size_t count = r.U8();
        // Eight bytes a point; a count the tag cannot hold is not read at all.
        if (!r.Ok() || r.Remaining() < count * 8) return false;
        info.envelope.resize(count);
        for (EnvelopePoint& point : info.envelope) {
            point.position = r.U32();
            // Clamped, so that envelope levels stay within 0 to 32768 whatever the file says.
            point.left = std::min<std::uint16_t>(r.U16(), 32768);
            point.right = std::min<std::uint16_t>(r.U16(), 32768);
        }
    }
    return r.Ok();
}

// Skips a filter list (the filters are not drawn); false when it is damaged.
Rgba ReadRgba(BitReader& r);

}  // namespace

// Decodes a counted list of filters into out. Filters carry no length, so after an unknown kind or
// a short read the next one cannot be located and the list ends with false. Filters decoded before
// that are already in out, which is why ReadPlace reads into a local list and takes it only on
// success.
bool ReadFilterList(BitReader& r, std::vector<Filter>& out) {
    const int count = r.U8();
    // Signed 16.16 fixed point for blur, angle and distance: the raw value 0x00018000 gives 1.5.
    // The strengths use the 8.8 form below, where 0x0180 gives 1.5.
    auto fixed = [&] { return static_cast<std::int32_t>(r.U32()) / 65536.0; };
    auto fixed8 = [&] { return r.S16() / 256.0; };
    for (int i = 0; i < count && r.Ok(); ++i) {
        Filter f;
        const std::uint8_t kind = r.U8();
        if (kind > 7) return false;
        f.kind = static_cast<Filter::Kind>(kind);
        // The shadow, glow and bevel flags: inner, knockout, composite source, (bevel) on top, passes.
        auto flags = [&](int passBits) {
            // The pass count takes the low passBits bits, so the mask is 0x1F for 5 and 0x0F for
            // 4, which frees bit 0x10 for onTop. With 4, the byte 0xB3 means inner, composite
            // source, on top and 3 passes.
            std::uint8_t b = r.U8();
            f.inner = b & 0x80;
            f.knockout = b & 0x40;
            f.compositeSource = b & 0x20;
            if (passBits == 4) f.onTop = b & 0x10;
            f.passes = b & ((1 << passBits) - 1);
        };
        switch (f.kind) {
        case Filter::kDropShadow:
            f.color = ReadRgba(r);
            f.blurX = fixed();
            f.blurY = fixed();
            f.angle = fixed();
            f.distance = fixed();
            f.strength = fixed8();
            flags(5);
            break;
        case Filter::kBlur:
            f.blurX = fixed();
            f.blurY = fixed();
            // The count sits in the upper five bits here, unlike the other filters: 0x18 means 3
            // passes.
            f.passes = r.U8() >> 3;
            break;
        case Filter::kGlow:
            f.color = ReadRgba(r);
            f.blurX = fixed();
            f.blurY = fixed();
            f.strength = fixed8();
            flags(5);
            break;
        case Filter::kBevel:
            // The first colour shows on the side the light falls on (the reference draws it so).
            f.highlight = ReadRgba(r);
            f.color = ReadRgba(r);
            f.blurX = fixed();
            f.blurY = fixed();
            f.angle = fixed();
            f.distance = fixed();
            f.strength = fixed8();
            flags(4);
            break;
        case Filter::kGradientGlow:
        case Filter::kGradientBevel: {
            const int colours = r.U8();
            f.gradient.resize(static_cast<std::size_t>(colours));
            // All the colours come first and then all the ratios, so the two loops cannot be
            // merged.
            for (auto& stop : f.gradient) stop.color = ReadRgba(r);
            for (auto& stop : f.gradient) stop.ratio = r.U8();
            f.blurX = fixed();
            f.blurY = fixed();
            f.angle = fixed();
            f.distance = fixed();
            f.strength = fixed8();
            flags(4);
            break;
        }
        case Filter::kConvolution: {
            f.matrixX = r.U8();
            f.matrixY = r.U8();
            f.divisor = r.Float();
            f.bias = r.Float();
            // Both sizes are single bytes, so at most 255 * 255 = 65025 entries are allocated. If
            // the tag holds fewer, the reads give zeros and the check after the switch rejects the
            // filter.
            f.matrix.resize(static_cast<std::size_t>(f.matrixX) * static_cast<std::size_t>(f.matrixY));
            for (double& v : f.matrix) v = r.Float();
            f.defaultColor = ReadRgba(r);
            std::uint8_t b = r.U8();
            f.clamp = b & 0x02;
            f.preserveAlpha = b & 0x01;
            break;
        }
        case Filter::kColorMatrix:
            for (double& v : f.colorMatrix) v = r.Float();
            break;
        }
        if (!r.Ok()) return false;
        out.push_back(std::move(f));
    }
    return r.Ok();
}

namespace {

// A five-bit width n, then four signed fields of n bits with both x values before both y values.
// With n = 0 the fields take no bits and are 0, so an empty rectangle is one byte long once Align
// has dropped the spare bits.
Bounds ReadRect(BitReader& r) {
    int n = static_cast<int>(r.Bits(5));
    Bounds b;
    b.xMin = r.SignedBits(n);
    b.xMax = r.SignedBits(n);
    b.yMin = r.SignedBits(n);
    b.yMax = r.SignedBits(n);
    r.Align();
    return b;
}

Matrix ReadMatrix(BitReader& r) {
    Matrix m;
    if (r.Bits(1)) {
        int n = static_cast<int>(r.Bits(5));
        m.a = r.SignedBits(n) / 65536.0;
        m.d = r.SignedBits(n) / 65536.0;
    }
    if (r.Bits(1)) {
        int n = static_cast<int>(r.Bits(5));
        m.b = r.SignedBits(n) / 65536.0;
        m.c = r.SignedBits(n) / 65536.0;
    }
    int n = static_cast<int>(r.Bits(5));
    m.tx = r.SignedBits(n);
    m.ty = r.SignedBits(n);
    r.Align();
    return m;
}

// The add flag comes before the multiply flag, but the multiply terms are stored first.
// Multipliers are 8.8 fixed point, so raw 128 is 0.5, while add terms are whole numbers. Without
// alpha only three channels are written and the fourth keeps its default.
ColorTransform ReadColorTransform(BitReader& r, bool withAlpha) {
    ColorTransform cx;
    bool hasAdd = r.Bits(1), hasMul = r.Bits(1);
    int n = static_cast<int>(r.Bits(4));
    int channels = withAlpha ? 4 : 3;
    if (hasMul)
        for (int i = 0; i < channels; ++i) cx.mul[i] = r.SignedBits(n) / 256.0;
    if (hasAdd)
        for (int i = 0; i < channels; ++i) cx.add[i] = r.SignedBits(n);
    r.Align();
    return cx;
}

Rgba ReadRgb(BitReader& r) {
    Rgba c;
    c.r = r.U8();
    c.g = r.U8();
    c.b = r.U8();
    return c;
}

Rgba ReadRgba(BitReader& r) {
    Rgba c = ReadRgb(r);
    c.a = r.U8();
    return c;
}

struct TagHeader {
    std::uint16_t code;
    std::span<const std::uint8_t> body;
};

// Splits a tag header into a code (upper ten bits) and a length (lower six), where 63 means that a
// 32-bit length follows. The word 0x0243 is code 9 with 3 body bytes. Take moves r past the whole
// body here, so the next tag is found however much of this one its handler reads.
bool NextTag(BitReader& r, TagHeader& tag) {
    if (r.Remaining() < 2) return false;
    std::uint16_t word = r.U16();
    std::uint32_t length = word & 0x3F;
    if (length == 0x3F) length = r.U32();
    tag.code = static_cast<std::uint16_t>(word >> 6);
    // A length past the end is cut to what the file holds.
    tag.body = r.Take(length);
    return true;
}

Gradient ReadGradient(BitReader& r, std::uint8_t type, int shapeVersion) {
    Gradient g;
    g.kind = type == 0x10 ? Gradient::kLinear : type == 0x13 ? Gradient::kFocal : Gradient::kRadial;
    g.matrix = ReadMatrix(r);
    // One byte packs the spread (two bits), the interpolation (two bits) and the stop count (four
    // bits): 0x53 is reflect, linear RGB and 3 stops. The unassigned spread 3 is treated as pad.
    std::uint8_t head = r.U8();
    int spread = head >> 6;
    g.spread = spread == 1 ? Gradient::kReflect : spread == 2 ? Gradient::kRepeat : Gradient::kPad;
    g.linearRgb = ((head >> 4) & 3) == 1;
    int stops = head & 0x0F;
    for (int s = 0; s < stops; ++s) {
        GradientStop stop;
        stop.ratio = r.U8();
        stop.color = shapeVersion >= 3 ? ReadRgba(r) : ReadRgb(r);
        g.stops.push_back(stop);
    }
    // Stored after the stops, and only for type 0x13, as signed 8.8 fixed point. The clamp keeps
    // the focal point strictly inside the gradient's circle.
    if (type == 0x13) g.focal = std::clamp(static_cast<std::int16_t>(r.U16()) / 256.0, -0.98, 0.98);
    return g;
}

// One fill style; false for a type the format does not have.
bool ReadFillStyle(BitReader& r, int shapeVersion, FillStyle& f) {
    std::uint8_t type = r.U8();
    if (type == 0x00) {
        f.kind = FillStyle::kSolid;
        f.color = shapeVersion >= 3 ? ReadRgba(r) : ReadRgb(r);
    } else if (type == 0x10 || type == 0x12 || type == 0x13) {
        f.kind = FillStyle::kGradient;
        f.gradient = ReadGradient(r, type, shapeVersion);
        // A gradient without stops becomes a fully transparent solid fill. Code that sees
        // kGradient from here can therefore take stops.front(), as ReadLineStyle does.
        if (f.gradient.stops.empty()) {
            f.kind = FillStyle::kSolid;
            f.color = {0, 0, 0, 0};
        }
    } else if (type >= 0x40 && type <= 0x43) {
        f.kind = FillStyle::kBitmap;
        f.bitmapId = r.U16();
        f.bitmapMatrix = ReadMatrix(r);
        // Bit 0 of the type turns repeating off and bit 1 turns smoothing off: 0x41 is smooth and
        // not repeated, 0x42 is repeated and not smooth.
        f.repeat = type == 0x40 || type == 0x42;
        f.smooth = type == 0x40 || type == 0x41;
    } else {
        // The size of an unknown style cannot be told, so nothing after it could be located and
        // the caller gives up the whole shape.
        return false;
    }
    return r.Ok();
}

// Versions 1 to 3 hold a width and a colour. Version 4 adds two flag bytes, then a miter limit if
// the join is 2, then either a fill style or a colour, in that order.
bool ReadLineStyle(BitReader& r, int shapeVersion, LineStyle& l) {
    l.width = r.U16();
    if (shapeVersion < 4) {
        l.color = shapeVersion >= 3 ? ReadRgba(r) : ReadRgb(r);
        return r.Ok();
    }
    std::uint8_t a = r.U8(), b = r.U8();
    // Caps and joins are two-bit fields; a stored 3 is taken as 2 before the cast.
    l.startCap = static_cast<LineStyle::Cap>(std::min(a >> 6, 2));
    int join = (a >> 4) & 3;
    l.join = static_cast<LineStyle::Join>(std::min(join, 2));
    const bool hasFill = a & 0x08;
    // The stored bits mean "do not scale", hence the negation here and on the next line.
    l.scaleHorizontally = !(a & 0x04);
    l.scaleVertically = !(a & 0x02);
    l.endCap = static_cast<LineStyle::Cap>(std::min(b & 3, 2));
    // 8.8 fixed point, so 0x0300 is a limit of 3; anything below 1 is raised to 1. The test uses
    // the join as stored, since only the value 2 has this field.
    if (join == 2) l.miterLimit = std::max(1.0, r.U16() / 256.0);
    if (hasFill) {
        FillStyle f;
        if (!ReadFillStyle(r, shapeVersion, f)) return false;
        if (f.kind == FillStyle::kSolid) {
            l.color = f.color;
        } else {
            // A stroke with a gradient or bitmap fill still gets a plain colour beside it: the
            // first stop's colour, or opaque black for a bitmap.
            l.color = f.kind == FillStyle::kGradient ? f.gradient.stops.front().color : Rgba{0, 0, 0, 255};
            l.fill = std::move(f);
        }
    } else {
        l.color = ReadRgba(r);
    }
    return r.Ok();
}

// From version 2 on, 255 is an escape to a 16-bit count. In version 1 it simply means 255 styles.
std::size_t ReadCount(BitReader& r, int shapeVersion) {
    std::size_t n = r.U8();
    if (n == 0xFF && shapeVersion >= 2) n = r.U16();
    return n;
}

// Reads the shape records that follow the style arrays. Style indices become
// indices into all the styles so far (new style arrays append to fills and
// lines through readStyles). Fails on a damaged record or too many edges.
template <typename ReadStyles>
bool ReadShapeRecords(BitReader& r, int shapeVersion, std::size_t& fillCount, std::size_t& lineCount,
                      std::vector<ShapeRecord>& out, std::size_t maxEdges, ReadStyles readStyles) {
    // Both index widths are set here and again after each new pair of style arrays. A width of 0
    // reads no bits and gives index 0, which is no style.
    int fillBits = static_cast<int>(r.Bits(4)), lineBits = static_cast<int>(r.Bits(4));
    std::size_t fillBase = 0, lineBase = 0, edges = 0;
    Point pen;
    // An index past the styles defined draws nothing.
    auto style = [](std::uint32_t index, std::size_t base, std::size_t count) {
        // File indices start at 1 within the latest arrays, and results start at 1 within all
        // styles so far. With base 3 and count 5, index 2 gives 5 and index 3 gives 0.
        if (index == 0 || base + index > count) return 0;
        return static_cast<int>(base + index);
    };
    while (r.Ok()) {
        if (r.Bits(1) == 0) {
            // Bits yields 0 past the end of the data, which looks just like an end record.
            // Returning r.Ok() instead of true tells the two apart, and this is the one place
            // where the function can succeed.
            std::uint32_t flags = r.Bits(5);
            if (flags == 0) return r.Ok();  // end of shape
            ShapeRecord rec;
            if (flags & 0x01) {
                int n = static_cast<int>(r.Bits(5));
                // A move is absolute, measured from the shape's origin, while the edges below are
                // relative to the pen.
                pen.x = r.SignedBits(n);
                pen.y = r.SignedBits(n);
                rec.moves = true;
                rec.moveTo = pen;
            }
            if (flags & 0x02) rec.fill0 = style(r.Bits(fillBits), fillBase, fillCount);
            if (flags & 0x04) rec.fill1 = style(r.Bits(fillBits), fillBase, fillCount);
            if (flags & 0x08) rec.line = style(r.Bits(lineBits), lineBase, lineCount);
            if (flags & 0x10) {
                // New style arrays replace the old ones for the edges that follow.
                if (shapeVersion < 2) return false;
                r.Align();
                // The bases must be taken before readStyles runs, because it appends styles and
                // raises fillCount and lineCount. With 3 fills before and 2 new ones, fillBase is
                // 3 and fillCount becomes 5, so index 1 then means fill 4.
                fillBase = fillCount;
                lineBase = lineCount;
                if (!readStyles(r)) return false;
                fillBits = static_cast<int>(r.Bits(4));
                lineBits = static_cast<int>(r.Bits(4));
                rec.fill0 = rec.fill1 = rec.line = 0;
            }
            out.push_back(rec);
            continue;
        }
        ShapeRecord rec;
        rec.edge = true;
        Edge& e = rec.segment;
        e.from = pen;
        if (r.Bits(1)) {
            // The stored width is two less than the real one, so n runs from 2 to 17.
            int n = static_cast<int>(r.Bits(4)) + 2;
            double dx = 0, dy = 0;
            // A set bit means a general line with both deltas. Otherwise one more bit tells
            // vertical from horizontal and only the delta that can differ from 0 is stored.
            if (r.Bits(1)) {
                dx = r.SignedBits(n);
                dy = r.SignedBits(n);
            } else if (r.Bits(1)) {
                dy = r.SignedBits(n);
            } else {
                dx = r.SignedBits(n);
            }
            e.to = {pen.x + dx, pen.y + dy};
            // InterpolateMorph relies on this midpoint when it mixes a straight edge with a curved
            // one.
            e.control = {(e.from.x + e.to.x) / 2, (e.from.y + e.to.y) / 2};
        } else {
            int n = static_cast<int>(r.Bits(4)) + 2;
            // The control point is relative to the pen and the end point is relative to the
            // control point. From (100, 100), deltas (20, 0) and (0, 30) give control (120, 100)
            // and end (120, 130).
            double cx = r.SignedBits(n), cy = r.SignedBits(n), ax = r.SignedBits(n), ay = r.SignedBits(n);
            e.control = {pen.x + cx, pen.y + cy};
            e.to = {e.control.x + ax, e.control.y + ay};
            e.curved = true;
        }
        pen = e.to;
        // The limit counts the edges of the whole shape, across all its style arrays. Passing it
        // fails the shape instead of cutting it short.
        if (!r.Ok() || ++edges > maxEdges) return false;
        out.push_back(rec);
    }
    return false;
}

// Reads the body of one shape tag. The fill and line lists collect the styles of every array in
// the shape and are not cleared, so a parser serves a single shape and Definition makes a new one
// for each tag.
class ShapeParser {
public:
    ShapeParser(int version, const ParseLimits& limits) : shapeVersion(version), limits(limits) {}

    bool Parse(BitReader& r, ShapeDef& shape) {
        shape.bounds = ReadRect(r);
        if (shapeVersion >= 4) {
            // Read only to step over it; the flags byte comes after it.
            ReadRect(r);  // edge bounds
            std::uint8_t flags = r.U8();
            shape.nonZeroWinding = flags & 0x04;
        }
        if (!ReadStyles(r)) return false;
        std::vector<ShapeRecord> records;
        // Both counts are passed by reference, and the callback below refreshes them, so that
        // indices into newly read arrays count as valid.
        std::size_t fillCount = fills.size(), lineCount = lines.size();
        bool ok = ReadShapeRecords(r, shapeVersion, fillCount, lineCount, records, limits.maxEdgesPerShape,
                                   [&](BitReader& in) {
                                       bool read = ReadStyles(in);
                                       fillCount = fills.size();
                                       lineCount = lines.size();
                                       return read;
                                   });
        if (!ok) return false;
        // Built only after all records are read, because the indices in them refer to the complete
        // lists of styles.
        BuildShape(records, fills, lines, shape);
        return true;
    }

private:
    // Appends one array of fills and then one of lines. It runs once before the records and again
    // for each record that brings new styles. On damage the lists stay partly filled, and Parse
    // then gives up the shape.
    bool ReadStyles(BitReader& r) {
        std::size_t n = ReadCount(r, shapeVersion);
        for (std::size_t i = 0; i < n && r.Ok(); ++i) {
            FillStyle f;
            if (!ReadFillStyle(r, shapeVersion, f)) return false;
            fills.push_back(std::move(f));
        }
        std::size_t m = ReadCount(r, shapeVersion);
        for (std::size_t i = 0; i < m && r.Ok(); ++i) {
            LineStyle l;
            if (!ReadLineStyle(r, shapeVersion, l)) return false;
            lines.push_back(std::move(l));
        }
        return r.Ok();
    }

    int shapeVersion;
    const ParseLimits& limits;
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
};

// The styles of a morph shape: each holds a start and an end.
bool ReadMorphFill(BitReader& r, FillStyle& start, FillStyle& end) {
    std::uint8_t type = r.U8();
    if (type == 0x00) {
        // The kind is not set in this branch, so start and end must come in as fresh FillStyle
        // objects, as both callers pass them.
        start.color = ReadRgba(r);
        end.color = ReadRgba(r);
    } else if (type == 0x10 || type == 0x12 || type == 0x13) {
        start.kind = end.kind = FillStyle::kGradient;
        Gradient::Kind kind = type == 0x10 ? Gradient::kLinear : type == 0x13 ? Gradient::kFocal : Gradient::kRadial;
        start.gradient.kind = end.gradient.kind = kind;
        start.gradient.matrix = ReadMatrix(r);
        end.gradient.matrix = ReadMatrix(r);
        std::uint8_t head = r.U8();
        int spread = head >> 6;
        auto s = spread == 1 ? Gradient::kReflect : spread == 2 ? Gradient::kRepeat : Gradient::kPad;
        start.gradient.spread = end.gradient.spread = s;
        start.gradient.linearRgb = end.gradient.linearRgb = ((head >> 4) & 3) == 1;
        // Stops are stored in pairs, start then end, so both gradients have the same number of
        // stops and equal positions belong together. The mixing of fills goes by that position.
        for (int i = 0; i < (head & 0x0F); ++i) {
            GradientStop a, b;
            a.ratio = r.U8();
            a.color = ReadRgba(r);
            b.ratio = r.U8();
            b.color = ReadRgba(r);
            start.gradient.stops.push_back(a);
            end.gradient.stops.push_back(b);
        }
        if (type == 0x13) {
            start.gradient.focal = std::clamp(static_cast<std::int16_t>(r.U16()) / 256.0, -0.98, 0.98);
            end.gradient.focal = std::clamp(static_cast<std::int16_t>(r.U16()) / 256.0, -0.98, 0.98);
        }
        // Both sides lose the gradient kind together, so ReadMorphLine can take the first stop of
        // each whenever the kind is still kGradient.
        if (start.gradient.stops.empty()) start.kind = end.kind = FillStyle::kSolid;
    } else if (type >= 0x40 && type <= 0x43) {
        start.kind = end.kind = FillStyle::kBitmap;
        start.bitmapId = end.bitmapId = r.U16();
        start.bitmapMatrix = ReadMatrix(r);
        end.bitmapMatrix = ReadMatrix(r);
        start.repeat = end.repeat = type == 0x40 || type == 0x42;
        start.smooth = end.smooth = type == 0x40 || type == 0x41;
    } else {
        return false;
    }
    return r.Ok();
}

// Version 1 holds two widths and two colours. In version 2 the caps, join, scaling flags and miter
// limit are stored once and shared by both sides. A fill is reduced to one colour per side: the
// solid colour, the first gradient stop, or opaque black for a bitmap.
bool ReadMorphLine(BitReader& r, int morphVersion, LineStyle& start, LineStyle& end) {
    start.width = r.U16();
    end.width = r.U16();
    if (morphVersion == 1) {
        start.color = ReadRgba(r);
        end.color = ReadRgba(r);
        return r.Ok();
    }
    std::uint8_t a = r.U8(), b = r.U8();
    start.startCap = end.startCap = static_cast<LineStyle::Cap>(std::min(a >> 6, 2));
    int join = (a >> 4) & 3;
    start.join = end.join = static_cast<LineStyle::Join>(std::min(join, 2));
    const bool hasFill = a & 0x08;
    start.scaleHorizontally = end.scaleHorizontally = !(a & 0x04);
    start.scaleVertically = end.scaleVertically = !(a & 0x02);
    start.endCap = end.endCap = static_cast<LineStyle::Cap>(std::min(b & 3, 2));
    if (join == 2) start.miterLimit = end.miterLimit = std::max(1.0, r.U16() / 256.0);
    if (hasFill) {
        FillStyle fs, fe;
        if (!ReadMorphFill(r, fs, fe)) return false;
        start.color = fs.kind == FillStyle::kSolid ? fs.color : Rgba{0, 0, 0, 255};
        end.color = fe.kind == FillStyle::kSolid ? fe.color : Rgba{0, 0, 0, 255};
        if (fs.kind == FillStyle::kGradient) {
            start.color = fs.gradient.stops.front().color;
            end.color = fe.gradient.stops.front().color;
        }
    } else {
        start.color = ReadRgba(r);
        end.color = ReadRgba(r);
    }
    return r.Ok();
}

// Reads bounds, paired styles and two edge lists. Each style pair is pushed to the start and end
// lists together, so the lists have equal length; InterpolateMorph uses one index for both.
bool ReadMorph(BitReader& r, int morphVersion, const ParseLimits& limits, MorphDef& m) {
    m.startBounds = ReadRect(r);
    m.endBounds = ReadRect(r);
    if (morphVersion == 2) {
        // Version 2 has two more rectangles and a flag byte, read only to reach the offset behind
        // them.
        ReadRect(r);
        ReadRect(r);
        r.U8();
    }
    std::uint32_t offset = r.U32();
    const std::size_t stylesStart = r.Position();
    std::size_t n = ReadCount(r, 3);
    for (std::size_t i = 0; i < n && r.Ok(); ++i) {
        FillStyle a, b;
        if (!ReadMorphFill(r, a, b)) return false;
        m.startFills.push_back(std::move(a));
        m.endFills.push_back(std::move(b));
    }
    std::size_t lines = ReadCount(r, 3);
    for (std::size_t i = 0; i < lines && r.Ok(); ++i) {
        LineStyle a, b;
        if (!ReadMorphLine(r, morphVersion, a, b)) return false;
        m.startLines.push_back(std::move(a));
        m.endLines.push_back(std::move(b));
    }
    if (!r.Ok()) return false;
    std::size_t fillCount = m.startFills.size(), lineCount = m.startLines.size();
    // Neither edge list of a morph can bring in style arrays of its own; a record that asks for
    // them fails the morph.
    auto noNewStyles = [](BitReader&) { return false; };
    // The start edges end where the offset (counted from after it) says the end edges begin.
    const std::size_t endStart = stylesStart + offset;
    // With the styles starting at 40 and an offset of 100, the end edges begin at 140; if the
    // styles stop at 70, the start edges get 70 bytes. An offset that points back into the styles
    // gives 0 bytes, and the morph is then dropped.
    const std::size_t startLength = endStart > r.Position() ? endStart - r.Position() : 0;
    BitReader startEdges(r.Take(startLength));
    if (!r.Ok()) return false;
    if (!ReadShapeRecords(startEdges, 3, fillCount, lineCount, m.startRecords, limits.maxEdgesPerShape, noNewStyles))
        return false;
    // With no styles to count, any style index in the end edges becomes 0. The styles come from
    // the start records alone.
    std::size_t none = 0;
    BitReader endEdges(r.Rest());
    return ReadShapeRecords(endEdges, 3, none, none, m.endRecords, limits.maxEdgesPerShape, noNewStyles);
}

// DefineFont's and DefineFont2/3's glyph outlines: a shape with one implied fill style.
bool ReadGlyph(std::span<const std::uint8_t> bytes, const ParseLimits& limits, Glyph& glyph) {
    BitReader r(bytes);
    // One fill and no lines: only fill index 1 is valid and line indices become 0. Version 1 also
    // rules out new style arrays inside a glyph. ReadGlyphs does not look at the result, so a
    // damaged outline keeps the records read before the damage.
    std::size_t fills = 1, lines = 0;
    return ReadShapeRecords(r, 1, fills, lines, glyph.records, limits.maxEdgesPerShape,
                            [](BitReader&) { return false; });
}

// Walks the tags of one movie and writes into the MovieDef it was given. The movie and the limits
// are held by reference and must outlive the parser. The JPEG tables and the count of decoded
// pixels last from tag to tag, so one parser has to see the whole file.
class Parser {
public:
    Parser(MovieDef& movie, const ParseLimits& limits) : movie(movie), limits(limits) {}

    // Gathers tags into the current frame until a ShowFrame moves it to the list. It runs once for
    // the main timeline and once, through Definition, for each sprite. Inside a sprite the default
    // branch skips definitions, so a sprite cannot contain another and the recursion goes only one
    // level deep.
    void Timeline(BitReader& r, TimelineDef& timeline, bool isRoot) {
        Frame current;
        // Tells whether tags have arrived since the last ShowFrame; after the loop it decides
        // whether they need a frame of their own.
        bool pending = false;
        TagHeader tag;
        bool ended = false;
        while (NextTag(r, tag)) {
            if (tag.code == kEnd) {
                ended = true;
                break;
            }
            BitReader body(tag.body);
            switch (tag.code) {
            case kShowFrame:
                timeline.frames.push_back(std::move(current));
                // The frame was moved from, so it is replaced by an empty one before the next tag
                // adds to it.
                current = Frame{};
                pending = false;
                break;
            case kPlaceObject:
            case kPlaceObject2:
            case kPlaceObject3: {
                ControlTag c;
                c.kind = ControlTag::kPlace;
                if (ReadPlace(body, tag.code, c.place)) {
                    current.displayTags.push_back(std::move(c));
                    pending = true;
                } else {
                    ++movie.tagsSkipped;
                }
                break;
            }
            case kRemoveObject:
            case kRemoveObject2: {
                ControlTag c;
                c.kind = ControlTag::kRemove;
                // The older tag stores a character id before the depth. Removal goes by depth, so
                // the id is only stepped over.
                if (tag.code == kRemoveObject) body.U16();
                c.remove.depth = body.U16();
                if (body.Ok()) {
                    current.displayTags.push_back(c);
                    pending = true;
                }
                break;
            }
            case kDoAction:
                current.actions.emplace_back(tag.body.begin(), tag.body.end());
                // Runs in step with actions: entry i is the number of display tags that came
                // before action body i. Two placements, an action and a third placement store 2.
                current.actionsAfter.push_back(current.displayTags.size());
                pending = true;
                break;
            case kDoInitAction:
                // The sprite it belongs to only says where it came from; the code runs on the main timeline.
                if (tag.body.size() > 2) {
                    // The first two bytes are the sprite id, lowest byte first, and the rest is
                    // code. The two lists grow together, so equal positions belong together.
                    current.initActions.emplace_back(tag.body.begin() + 2, tag.body.end());
                    current.initActionSprites.push_back(static_cast<std::uint16_t>(tag.body[0] | tag.body[1] << 8));
                }
                pending = true;
                break;
            case kExportAssets: {
                std::uint16_t count = body.U16();
                // The count comes from the file, but the loop also ends once the tag runs out.
                // Pairs that were read whole before that are kept.
                for (std::uint16_t i = 0; i < count && body.Ok(); ++i) {
                    std::uint16_t id = body.U16();
                    std::string name = body.String();
                    if (body.Ok()) {
                        movie.exports[name] = id;
                        movie.exportNames.emplace(id, name);
                    }
                }
                break;
            }
            case kImportAssets:
            case kImportAssets2: {
                // Only the main timeline's count; the symbols come in when the library is read.
                ImportDef import;
                import.url = body.String();
                import.frame = timeline.frames.size();
                if (tag.code == kImportAssets2) body.U16();  // two reserved bytes
                std::uint16_t count = body.U16();
                for (std::uint16_t i = 0; i < count && body.Ok(); ++i) {
                    std::uint16_t id = body.U16();
                    std::string name = body.String();
                    if (body.Ok()) import.names.emplace_back(std::move(name), id);
                }
                // import.frame holds the number of frames closed so far, which is the 0-based
                // index of the frame this tag sits in. An import without a url or without one
                // whole name is counted as skipped.
                if (isRoot && !import.url.empty() && !import.names.empty()) movie.imports.push_back(std::move(import));
                else ++movie.tagsSkipped;
                break;
            }
            case kDoAbc:
            case kDoAbc2: {
                // The code is kept as it is; the ActionScript 3 machine reads it defensively.
                AbcBlock block;
                // Only the newer tag starts with flags and a name; in the older one the code
                // begins at the first byte.
                if (tag.code == kDoAbc2) {
                    block.flags = body.U32();
                    block.name = body.String();
                }
                auto bytes = body.Rest();
                // Rest cannot fail by itself, so Ok() here tells whether the flags and the name
                // were whole.
                if (!body.Ok() || !isRoot) {
                    ++movie.tagsSkipped;
                    break;
                }
                block.bytes.assign(bytes.begin(), bytes.end());
                current.abc.push_back(std::make_shared<const AbcBlock>(std::move(block)));
                pending = true;
                break;
            }
            case kSymbolClass: {
                std::uint16_t count = body.U16();
                for (std::uint16_t i = 0; i < count && body.Ok(); ++i) {
                    std::uint16_t id = body.U16();
                    std::string name = body.String();
                    if (body.Ok()) current.symbolClasses.emplace_back(id, std::move(name));
                }
                pending = true;
                break;
            }
            case kDefineSceneAndFrameLabelData: {
                if (!isRoot) break;
                // Counts and frames as variable-length numbers of up to five bytes.
                auto encoded = [&body]() {
                    std::uint32_t v = 0;
                    // Seven bits a byte, lowest first, and the top bit says that another byte
                    // follows: 0x85 0x01 is 5 + (1 << 7) = 133. The last shift is 28, so a damaged
                    // number ends after five bytes.
                    for (int shift = 0; shift < 35 && body.Ok(); shift += 7) {
                        std::uint8_t b = body.U8();
                        v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
                        if (!(b & 0x80)) break;
                    }
                    return v;
                };
                // A second tag of this kind replaces the lists of the first instead of adding to
                // them.
                movie.scenes.clear();
                movie.sceneLabels.clear();
                // Scenes and frame labels have the same layout, a count and then pairs of frame
                // and name, so the second pass reads the labels the way the first read the scenes.
                for (int pass = 0; pass < 2 && body.Ok(); ++pass) {
                    auto& into = pass == 0 ? movie.scenes : movie.sceneLabels;
                    const std::uint32_t count = encoded();
                    for (std::uint32_t i = 0; i < count && body.Ok() && into.size() < 65536; ++i) {
                        std::uint32_t frame = encoded();
                        std::string name = body.String();
                        if (body.Ok()) into.emplace_back(frame, std::move(name));
                    }
                }
                break;
            }
            case kFrameLabel: {
                std::string label = body.String();
                current.labels.push_back(label);
                pending = true;
                break;
            }
            case kStartSound: {
                StartSoundTag start;
                start.id = body.U16();
                if (body.Ok() && ReadSoundInfo(body, start.info)) current.sounds.push_back(std::move(start));
                pending = true;
                break;
            }
            case kSoundStreamHead:
            case kSoundStreamHead2: {
                body.U8();  // the playback format the player may choose
                std::uint8_t f = body.U8();
                auto head = std::make_shared<SoundDef>();
                // The format takes the high four bits, then two bits for the rate, one for the
                // sample size and one for stereo: 0x2E is format 2, 44100, sixteen bit, mono.
                // DefineSound packs its byte the same way.
                head->format = f >> 4;
                head->rate = kSoundRates[(f >> 2) & 3];
                head->sixteenBit = f & 2;
                head->stereo = f & 1;
                head->sampleCount = body.U16();
                if (body.Ok()) timeline.stream = std::move(head);
                break;
            }
            case kSoundStreamBlock:
                // A block is kept only after a stream head in the same timeline. A second block
                // within one frame replaces the first.
                if (timeline.stream) current.streamBlock.assign(tag.body.begin(), tag.body.end());
                pending = true;
                break;
            case kVideoFrame:
                // Kept with its stream: a placement's ratio picks the frame shown, so a goto finds it there.
                VideoFrameTag(body);
                break;
            default:
                if (isRoot) {
                    Definition(tag, body);
                } else {
                    ++movie.tagsSkipped;
                }
                break;
            }
        }
        // Tags after the last ShowFrame still make a frame; a timeline always has one.
        // A sprite loops only when it closes its last frame and then ends; else its playhead stays at the end.
        if (!isRoot && (pending || !ended)) timeline.loops = false;
        // Normally pending is false here, because the last ShowFrame cleared it. Without any
        // ShowFrame an empty frame is added, so users of the timeline can rely on frame 0.
        if (pending || timeline.frames.empty()) timeline.frames.push_back(std::move(current));
    }

private:
    // Stores one coded frame under its number in a stream defined by an earlier tag. If the id is
    // missing or is not a video, the tag is skipped; a repeated number replaces the data.
    void VideoFrameTag(BitReader& body) {
        const std::uint16_t stream = body.U16(), number = body.U16();
        auto it = movie.dictionary.find(stream);
        if (!body.Ok() || it == movie.dictionary.end() || it->second->kind != Character::kVideo) {
            ++movie.tagsSkipped;
            return;
        }
        const auto data = body.Rest();
        it->second->video.frames[number].assign(data.begin(), data.end());
    }

    // Reads the three generations of placement tags. Up to the clip depth a short read fails the
    // tag. After that only extras follow, so damage there costs the remaining extras and the
    // placement itself is kept.
    bool ReadPlace(BitReader& r, std::uint16_t code, PlaceTag& p) {
        if (code == kPlaceObject) {
            p.character = r.U16();
            p.depth = r.U16();
            p.matrix = ReadMatrix(r);
            // No flag announces the colour transform in this old tag: it is there if bytes are
            // left, and it has no alpha terms.
            if (r.Remaining() > 0) p.colorTransform = ReadColorTransform(r, false);
            return r.Ok();
        }
        // The two reads happen from left to right, so the second flag byte is the later one. For
        // PlaceObject2 it stays 0, which turns off all the newer fields below.
        std::uint8_t flags = r.U8(), flags3 = code == kPlaceObject3 ? r.U8() : 0;
        p.move = flags & 0x01;
        p.depth = r.U16();
        // The name is not kept, but the character id can only be reached by reading over it.
        if ((flags3 & 0x08) || ((flags3 & 0x10) && (flags & 0x02))) r.String();  // class name
        if (flags & 0x02) p.character = r.U16();
        if (flags & 0x04) p.matrix = ReadMatrix(r);
        if (flags & 0x08) p.colorTransform = ReadColorTransform(r, true);
        if (flags & 0x10) p.ratio = r.U16();
        if (flags & 0x20) p.name = r.String();
        if (flags & 0x40) p.clipDepth = r.U16();
        if (!r.Ok()) return false;
        if (flags3 & 0x01) {
            std::vector<Filter> filters;
            // After a damaged list the position of the next field is unknown, so reading stops
            // here with the filters left unset.
            if (!ReadFilterList(r, filters)) return true;
            p.filters = std::move(filters);
        }
        if (flags3 & 0x02) {
            std::uint8_t mode = r.U8();
            // Modes outside 2 to 14 become normal, so the cast only sees values within that range.
            p.blend = mode >= 2 && mode <= 14 ? static_cast<BlendMode>(mode) : BlendMode::kNormal;
        }
        if (flags3 & 0x04) p.cacheAsBitmap = r.U8() != 0;
        if (flags3 & 0x20) r.U8();
        if (flags3 & 0x40) {
            Rgba c = ReadRgba(r);
            // Alpha 0 means no background, and any other alpha is taken as fully opaque.
            if (c.a != 0) p.opaqueBackground = Rgba{c.r, c.g, c.b, 255};
        }
        if (!r.Ok()) return true;
        if ((flags & 0x80) && r.Ok()) ReadClipActions(r, p.clipActions);
        return true;
    }

    // Event masks are 32 bits wide from version 6 on and 16 bits before; the wrong width would
    // shift everything that follows. The leading word and the combined mask are read and not used.
    // A zero mask ends the list.
    void ReadClipActions(BitReader& r, std::vector<ClipAction>& out) {
        const bool wide = movie.version >= 6;
        r.U16();
        if (wide) r.U32(); else r.U16();
        while (r.Ok() && r.Remaining() >= 2) {
            std::uint32_t events = wide ? r.U32() : r.U16();
            if (events == 0 || !r.Ok()) return;
            std::uint32_t size = r.U32();
            // The record is cut to its size, and a key code counts as part of it: with size 11 and
            // a key event, one byte is the key and 10 are code.
            BitReader record(r.Take(size));
            ClipAction action;
            action.events = events;
            if (events & ClipAction::kKeyPress) action.keyCode = record.U8();
            auto code = record.Rest();
            action.actions = std::make_shared<const ByteVector>(code.begin(), code.end());
            if (!r.Ok()) return;
            out.push_back(std::move(action));
        }
    }

    // Reads the id, fills a new Character and enters it in the dictionary only if it was read
    // well. The cases that change the movie itself or an existing character return early and never
    // reach the end of the function.
    void Definition(const TagHeader& tag, BitReader& body) {
        auto c = std::make_unique<Character>();
        std::uint16_t id = body.U16();
        bool ok = body.Ok();
        switch (tag.code) {
        case kSetBackgroundColor: {
            // This tag has no id, so the two bytes already taken as one belong to its data. A
            // second reader starts again at the first byte, and so do the next two cases.
            BitReader again(tag.body);
            Rgba color = ReadRgb(again);
            if (again.Ok()) movie.background = color;
            return;
        }
        case kScriptLimits: {
            BitReader again(tag.body);
            const std::uint16_t recursion = again.U16();
            if (again.Ok()) movie.scriptRecursionLimit = recursion;
            return;
        }
        case kFileAttributes: {
            BitReader again(tag.body);
            std::uint8_t flags = again.U8();
            if (again.Ok()) movie.actionScript3 = flags & 0x08;
            return;
        }
        case kJpegTables: {
            // The tables (with no id) serve every DefineBits after them.
            jpegTables.assign(tag.body.begin(), tag.body.end());
            return;
        }
        case kDefineFontInfo:
        case kDefineFontInfo2:
            if (ok) ReadFontInfo(body, id, tag.code == kDefineFontInfo2);
            return;
        case kDefineScalingGrid: {
            // The grid of a sprite or button defined before it: what of it stretches when it is scaled.
            auto it = movie.dictionary.find(id);
            const Bounds grid = ReadRect(body);
            // An empty or inverted rectangle changes nothing, and neither does an id that is not
            // yet a sprite or button.
            if (ok && body.Ok() && it != movie.dictionary.end() && grid.xMin < grid.xMax && grid.yMin < grid.yMax &&
                (it->second->kind == Character::kSprite || it->second->kind == Character::kButton))
                it->second->scalingGrid = grid;
            return;
        }
        case kDefineFontAlignZones:
        case kCsmTextSettings:
        case kDefineFontName:
            return;  // hints for another rasteriser's grid fitting, and names for tools: nothing we draw uses them
        case kDefineButtonSound: {
            auto it = movie.dictionary.find(id);
            if (it == movie.dictionary.end() || it->second->kind != Character::kButton) return;
            ButtonDef& button = it->second->button;
            for (int i = 0; i < 4 && body.Ok() && body.Remaining() >= 2; ++i) {
                std::uint16_t sound = body.U16();
                // A zero id leaves this slot without a sound and has no sound record behind it, so
                // the next two bytes are already the next id.
                if (sound == 0) continue;
                // A damaged record ends the list: what follows it cannot be found.
                if (!ReadSoundInfo(body, button.soundInfo[i])) break;
                // Set only after the record was read whole, so a damaged one does not put its
                // sound in the slot.
                button.sounds[i] = sound;
            }
            return;
        }
        case kDefineShape:
        case kDefineShape2:
        case kDefineShape3:
        case kDefineShape4: {
            c->kind = Character::kShape;
            int v = tag.code == kDefineShape ? 1 : tag.code == kDefineShape2 ? 2 : tag.code == kDefineShape3 ? 3 : 4;
            ShapeParser shapes(v, limits);
            ok = ok && shapes.Parse(body, c->shape);
            break;
        }
        case kDefineMorphShape:
        case kDefineMorphShape2:
            c->kind = Character::kMorph;
            ok = ok && ReadMorph(body, tag.code == kDefineMorphShape ? 1 : 2, limits, c->morph);
            break;
        case kDefineBits:
        case kDefineBitsJpeg2:
        case kDefineBitsJpeg3:
        case kDefineBitsLossless:
        case kDefineBitsLossless2: {
            c->kind = Character::kBitmap;
            ok = ok && ReadBitmap(tag.code, body, c->bitmap);
            break;
        }
        case kDefineSprite: {
            c->kind = Character::kSprite;
            body.U16();  // declared frame count; the ShowFrames count
            // The inner reader ends with the sprite's body, so a sprite without an end tag cannot
            // run on into the tags of the main timeline.
            BitReader inner(body.Rest());
            if (ok) Timeline(inner, c->sprite.timeline, false);
            break;
        }
        case kDefineEditText:
            c->kind = Character::kEditText;
            ok = ok && ReadEditText(body, c->editText);
            break;
        case kDefineFont:
            c->kind = Character::kFont;
            ok = ok && ReadFont1(body, c->font);
            break;
        case kDefineFont2:
        case kDefineFont3:
            c->kind = Character::kFont;
            ok = ok && ReadFont2(body, tag.code == kDefineFont3, c->font);
            break;
        case kDefineText:
        case kDefineText2:
            c->kind = Character::kText;
            ok = ok && ReadText(body, tag.code == kDefineText2, c->text);
            break;
        case kDefineButton:
            c->kind = Character::kButton;
            ok = ok && ReadButton1(body, c->button);
            break;
        case kDefineButton2:
            c->kind = Character::kButton;
            ok = ok && ReadButton(body, c->button);
            break;
        case kDefineSound: {
            c->kind = Character::kSound;
            std::uint8_t f = body.U8();
            c->sound.format = f >> 4;
            c->sound.rate = kSoundRates[(f >> 2) & 3];
            c->sound.sixteenBit = f & 2;
            c->sound.stereo = f & 1;
            c->sound.sampleCount = body.U32();
            auto data = body.Rest();
            c->sound.data.assign(data.begin(), data.end());
            ok = ok && body.Ok();
            break;
        }
        case kDefineVideoStream: {
            c->kind = Character::kVideo;
            c->video.frameCount = body.U16();
            c->video.width = body.U16();
            c->video.height = body.U16();
            const std::uint8_t flags = body.U8();
            c->video.deblocking = (flags >> 1) & 7;
            c->video.smoothing = (flags & 1) != 0;
            c->video.codec = body.U8();
            ok = ok && body.Ok();
            break;
        }
        default:
            ++movie.tagsSkipped;
            return;
        }
        // A character that failed is freed along with c, and its id stays undefined or keeps an
        // earlier definition. A good one replaces whatever had the same id.
        if (!ok) {
            ++movie.tagsSkipped;
            return;
        }
        movie.dictionary[id] = std::move(c);
    }

    // Decodes one bitmap under a pixel budget shared by the whole movie. With a total of 100 and
    // 70 already used, the next may have at most 30, or less if the limit for a single bitmap is
    // lower. A spent budget gives 0, which fails the decoder's size check before any pixels are
    // allocated.
    bool ReadBitmap(std::uint16_t code, BitReader& body, BitmapDef& out) {
        BitmapLimits bitmapLimits;
        std::size_t left = limits.maxTotalBitmapPixels > bitmapPixels ? limits.maxTotalBitmapPixels - bitmapPixels : 0;
        bitmapLimits.maxPixels = std::min(limits.maxBitmapPixels, left);
        std::optional<BitmapDef> decoded;
        if (code == kDefineBitsLossless || code == kDefineBitsLossless2) {
            decoded = DecodeLossless(body.Rest(), code == kDefineBitsLossless2, bitmapLimits);
        } else if (code == kDefineBits) {
            // This tag leaves out its encoding tables, so the JPEGTables tag must have come
            // earlier in the file.
            decoded = DecodeJpeg(jpegTables, body.Rest(), {}, bitmapLimits);
        } else if (code == kDefineBitsJpeg2) {
            decoded = DecodeJpeg({}, body.Rest(), {}, bitmapLimits);
        } else {
            // The number is the byte length of the image part; what follows it is the zlib-packed
            // alpha.
            std::uint32_t alphaOffset = body.U32();
            auto image = body.Take(alphaOffset);
            if (!body.Ok()) return false;
            decoded = DecodeJpeg({}, image, body.Rest(), bitmapLimits);
        }
        if (!decoded) return false;
        // Charged only after a successful decode, so a bitmap that fails costs nothing of the
        // budget.
        bitmapPixels += decoded->pixels.size();
        out = std::move(*decoded);
        return true;
    }

    // The glyph shapes after an offset table; offsets count from the table's start.
    bool ReadGlyphs(std::span<const std::uint8_t> table, const std::vector<std::uint32_t>& offsets,
                    std::uint32_t end, FontDef& font) {
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            // A glyph ends where the next one starts, and the last one at end. Offsets 8, 20, 20
            // with end 50 give 12 bytes, an empty glyph and 30 bytes.
            std::uint32_t from = offsets[i], to = i + 1 < offsets.size() ? offsets[i + 1] : end;
            Glyph glyph;
            // The index serves as a provisional code until a code table or a font information tag
            // sets the real one.
            glyph.code = static_cast<std::uint16_t>(i);
            // A glyph whose offsets point outside the table is left empty.
            if (from < to && to <= table.size()) ReadGlyph(table.subspan(from, to - from), limits, glyph);
            // Added even when empty, because static text names glyphs by index and a gap would
            // shift all that follow.
            font.glyphs.push_back(std::move(glyph));
        }
        return true;
    }

    bool ReadFont1(BitReader& r, FontDef& font) {
        auto table = r.Rest();
        if (table.size() < 2) return true;  // a font with no glyphs
        BitReader offsetsReader(table);
        // The table has no count of its own. Its first offset points just past it, so half of that
        // offset is the number of glyphs: 8 means 4.
        std::uint16_t first = offsetsReader.U16();
        std::size_t count = std::min<std::size_t>(first / 2, limits.maxGlyphs);
        std::vector<std::uint32_t> offsets{first};
        for (std::size_t i = 1; i < count && offsetsReader.Ok(); ++i) offsets.push_back(offsetsReader.U16());
        if (!offsetsReader.Ok()) return false;
        return ReadGlyphs(table, offsets, static_cast<std::uint32_t>(table.size()), font);
    }

    bool ReadFont2(BitReader& r, bool font3, FontDef& font) {
        std::uint8_t flags = r.U8();
        r.U8();  // language
        auto name = r.Take(r.U8());
        font.name.assign(name.begin(), name.end());
        while (!font.name.empty() && font.name.back() == '\0') font.name.pop_back();
        font.bold = flags & 0x01;
        font.italic = flags & 0x02;
        if (font3) font.emSquare = 20480;
        std::size_t count = r.U16();
        if (!r.Ok()) return false;
        const bool wideOffsets = flags & 0x08, wideCodes = flags & 0x04, hasLayout = flags & 0x80;
        // Offsets count from this point, so the same range serves both for reading the table and
        // for cutting out the glyphs.
        auto rest = r.Rest();
        BitReader t(rest);
        std::vector<std::uint32_t> offsets;
        for (std::size_t i = 0; i < count && t.Ok(); ++i) offsets.push_back(wideOffsets ? t.U32() : t.U16());
        // The offset of the code table follows the glyph offsets and also marks the end of the
        // last glyph.
        std::uint32_t codeTable = count == 0 ? 0 : (wideOffsets ? t.U32() : t.U16());
        if (!t.Ok()) return count == 0;
        if (count > limits.maxGlyphs) return false;
        // The end is cut to the data at hand, so an offset that points too far does not cost the
        // last glyph its outline.
        ReadGlyphs(rest, offsets, std::min<std::uint32_t>(codeTable, static_cast<std::uint32_t>(rest.size())), font);
        if (codeTable > rest.size()) {  // glyphs without codes draw nothing
            for (auto& g : font.glyphs) g.hasCode = false;
            return true;
        }
        BitReader codes(rest.subspan(codeTable));
        for (auto& g : font.glyphs) {
            std::uint16_t code = wideCodes ? codes.U16() : codes.U8();
            // A table shorter than the glyphs leaves the rest without a character to draw.
            g.code = code;
            g.hasCode = codes.Ok();
        }
        // Layout is an extra: from here on a table that is cut short still returns true, and the
        // font keeps its glyphs and codes.
        if (!codes.Ok() || !hasLayout) return true;
        font.ascent = codes.U16();
        font.descent = codes.U16();
        font.leading = codes.S16();
        for (auto& g : font.glyphs) g.advance = codes.U16();  // unsigned: a wide glyph of a large em stays wide
        // A short table resets every advance to 0, so real widths are not mixed with zeros read
        // past the end.
        if (!codes.Ok()) {
            for (auto& g : font.glyphs) g.advance = 0;
            return true;
        }
        for (std::size_t i = 0; i < font.glyphs.size() && codes.Ok(); ++i) ReadRect(codes);  // glyph bounds, unused
        // Each pair is stored under one key with the first code in the high half: codes 65 and 86
        // give 0x00410056. The keys are character codes, not glyph indices.
        std::size_t pairs = codes.U16();
        for (std::size_t i = 0; i < pairs && codes.Ok(); ++i) {
            std::uint16_t first = wideCodes ? codes.U16() : codes.U8();
            std::uint16_t second = wideCodes ? codes.U16() : codes.U8();
            std::int16_t adjustment = codes.S16();
            // A table cut short keeps the pairs read whole.
            if (codes.Ok()) font.kerning[std::uint32_t{first} << 16 | second] = adjustment;
        }
        return true;
    }

    // Gives a name, style and codes to a font defined by an earlier tag, one code for each glyph
    // in glyph order. The bold and italic bits are not the ones ReadFont2 uses. The second form
    // has one more byte after the flags, and its codes are always 16 bits.
    void ReadFontInfo(BitReader& r, std::uint16_t id, bool second) {
        auto it = movie.dictionary.find(id);
        if (it == movie.dictionary.end() || it->second->kind != Character::kFont) return;
        FontDef& font = it->second->font;
        auto name = r.Take(r.U8());
        std::uint8_t flags = r.U8();
        if (second) r.U8();
        const bool wide = second || (flags & 0x01);
        if (!r.Ok()) return;
        font.name.assign(name.begin(), name.end());
        while (!font.name.empty() && font.name.back() == '\0') font.name.pop_back();
        font.bold = flags & 0x02;
        font.italic = flags & 0x04;
        for (auto& g : font.glyphs) {
            std::uint16_t code = wide ? r.U16() : r.U8();
            g.code = code;
            g.hasCode = r.Ok();  // past a short table: no character
        }
    }

    // Reads runs of glyphs. A run stores only what differs from the one before, so state carries
    // font, colour, position and height along and each record starts as a copy of it.
    bool ReadText(BitReader& r, bool withAlpha, StaticTextDef& text) {
        text.bounds = ReadRect(r);
        text.matrix = ReadMatrix(r);
        int glyphBits = r.U8(), advanceBits = r.U8();
        // A wider field would not fit the 32-bit value that Bits returns.
        if (glyphBits > 32 || advanceBits > 32) return false;
        TextRecord state;
        while (r.Ok()) {
            std::uint8_t flags = r.U8();
            if (flags == 0 || !r.Ok()) break;
            if (flags & 0x08) state.fontId = r.U16();
            if (flags & 0x04) state.color = withAlpha ? ReadRgba(r) : ReadRgb(r);
            if (flags & 0x01) state.x = r.S16();
            if (flags & 0x02) state.y = r.S16();
            // The font flag governs two fields that are not adjacent: the id comes first and the
            // height only after the offsets.
            if (flags & 0x08) state.height = r.U16();
            int count = r.U8();
            TextRecord record = state;
            record.glyphs.clear();
            // Positions within a run start at 0, and each glyph takes its place before its own
            // advance is added. Advances 100, 120 and 90 put the glyphs at 0, 100 and 220 and move
            // the state on by 310.
            double x = 0;
            for (int i = 0; i < count && r.Ok(); ++i) {
                TextGlyph g;
                g.index = static_cast<std::uint16_t>(r.Bits(glyphBits));
                g.x = x;
                x += r.SignedBits(advanceBits);
                record.glyphs.push_back(g);
            }
            r.Align();
            // The next record starts where this one's glyphs end unless it says otherwise.
            state.x += x;
            if (r.Ok()) text.records.push_back(std::move(record));
        }
        // A tag that is cut short still gives a text, made of the records that were read whole.
        return true;
    }

    bool ReadButton1(BitReader& r, ButtonDef& b) {
        while (r.Ok()) {
            std::uint8_t flags = r.U8();
            if (flags == 0) break;
            ButtonRecord rec;
            rec.states = flags & 0x0F;
            rec.character = r.U16();
            rec.depth = r.U16();
            rec.matrix = ReadMatrix(r);
            b.records.push_back(rec);
        }
        // A read past the end also gives flags of 0 and leaves the loop, so this check tells a
        // damaged list from a finished one.
        if (!r.Ok()) return false;
        // One action list, run when the button is released over it.
        ButtonCondition cond;
        // This is the bit that OnRelease() tests.
        cond.conditions = 0x0800;
        auto code = r.Rest();
        cond.actions.assign(code.begin(), code.end());
        if (!cond.actions.empty()) b.conditions.push_back(std::move(cond));
        return true;
    }

    // The two flag bytes decide which fields follow. The fields carry no marks of their own, so
    // each must be read in file order, even one that is not kept.
    bool ReadEditText(BitReader& r, EditTextDef& t) {
        t.bounds = ReadRect(r);
        std::uint8_t flags = r.U8(), flags2 = r.U8();
        t.wordWrap = flags & 0x40;
        t.multiline = flags & 0x20;
        t.password = flags & 0x10;
        t.readOnly = flags & 0x08;
        t.autoSize = flags2 & 0x40;
        t.noSelect = flags2 & 0x10;
        t.border = t.background = flags2 & 0x08;
        t.html = flags2 & 0x02;
        t.useOutlines = flags2 & 0x01;
        if (flags & 0x01) t.fontId = r.U16();
        if (flags2 & 0x80) r.String();  // font class
        // The height depends on the same flag as the font id but is stored behind the font class.
        if (flags & 0x01) t.fontHeight = r.U16();
        if (flags & 0x04) t.color = ReadRgba(r);
        if (flags & 0x02) t.maxLength = r.U16();
        if (flags2 & 0x20) {
            t.align = static_cast<EditTextDef::Align>(std::min<int>(r.U8(), 3));
            t.leftMargin = r.U16();
            t.rightMargin = r.U16();
            t.indent = r.U16();
            t.leading = r.S16();
        }
        // The variable name has no flag: it is in each tag, if only as an empty string, and must
        // be read before the initial text.
        t.variable = r.String();
        if (flags & 0x80) {
            t.initialText = r.String();
            t.hasText = true;
        }
        return r.Ok();
    }

    // Reads the character records up to a zero flags byte and then the condition records. Damage
    // in the first part fails the button; in the second part the conditions read so far are kept.
    bool ReadButton(BitReader& r, ButtonDef& b) {
        b.trackAsMenu = r.U8() & 1;
        std::uint16_t actionOffset = r.U16();
        while (r.Ok()) {
            std::uint8_t flags = r.U8();
            if (flags == 0) break;
            ButtonRecord rec;
            rec.states = flags & 0x0F;
            rec.character = r.U16();
            rec.depth = r.U16();
            rec.matrix = ReadMatrix(r);
            rec.colorTransform = ReadColorTransform(r, true);
            if ((flags & 0x10) && !ReadFilterList(r, rec.filters)) return false;
            if (flags & 0x20) {
                std::uint8_t mode = r.U8();
                rec.blend = mode >= 2 && mode <= 14 ? static_cast<BlendMode>(mode) : BlendMode::kNormal;
            }
            b.records.push_back(rec);
        }
        if (!r.Ok()) return false;
        // The offset is not used for jumping. It only tells whether conditions exist, since they
        // directly follow the records just read.
        if (actionOffset == 0) return true;
        while (r.Ok() && r.Remaining() >= 4) {
            std::uint16_t size = r.U16();
            ButtonCondition cond;
            std::uint8_t high = r.U8(), low = r.U8();
            // The first byte goes high, and only the lowest bit of the second is a transition
            // flag; its other seven bits are the key code. Bytes 0x04 0x41 give conditions 0x0401
            // and key code 32.
            cond.conditions = static_cast<std::uint16_t>((high << 8) | (low & 1));
            cond.keyCode = low >> 1;
            // The record's size counts from its own size field; the last has 0.
            auto code = size == 0 ? r.Rest() : r.Take(size >= 4 ? size - 4u : 0u);
            cond.actions.assign(code.begin(), code.end());
            b.conditions.push_back(std::move(cond));
            if (size == 0) break;
        }
        return true;
    }

    MovieDef& movie;
    const ParseLimits& limits;
    ByteVector jpegTables;
    std::size_t bitmapPixels = 0;
};

}  // namespace

// Regroups records into one list of edges per style. The current styles carry over from record to
// record until a change replaces them. Styles that no edge uses get no layer, so a position in
// shape.fills is not a style index, though the layers keep the order of the styles.
void BuildShape(const std::vector<ShapeRecord>& records, const std::vector<FillStyle>& fills,
                const std::vector<LineStyle>& lines, ShapeDef& shape) {
    std::vector<std::vector<Edge>> fillEdges(fills.size()), lineEdges(lines.size());
    int fill0 = 0, fill1 = 0, line = 0;
    auto valid = [](int index, std::size_t count) { return index > 0 && static_cast<std::size_t>(index) <= count; };
    for (const ShapeRecord& rec : records) {
        if (!rec.edge) {
            // A negative index means that the record leaves this style as it was, while 0 switches
            // it off.
            if (rec.fill0 >= 0) fill0 = rec.fill0;
            if (rec.fill1 >= 0) fill1 = rec.fill1;
            if (rec.line >= 0) line = rec.line;
            continue;
        }
        const Edge& e = rec.segment;
        // An edge with one style on both sides bounds nothing.
        if (fill0 != fill1) {
            // The edge is stored as it is for fill0 and reversed for fill1, so that each fill lies
            // on the same side of all its edges. An edge from A to B with fill0 = 2 and fill1 = 1
            // goes to style 2 as A to B and to style 1 as B to A.
            if (valid(fill0, fills.size())) fillEdges[static_cast<std::size_t>(fill0 - 1)].push_back(e);
            if (valid(fill1, fills.size()))
                fillEdges[static_cast<std::size_t>(fill1 - 1)].push_back({e.to, e.control, e.from, e.curved});
        }
        // Lines do not depend on the sides, so an edge between two equal fills is still stroked.
        if (valid(line, lines.size())) lineEdges[static_cast<std::size_t>(line - 1)].push_back(e);
    }
    for (std::size_t i = 0; i < fills.size(); ++i)
        if (!fillEdges[i].empty()) shape.fills.push_back({fills[i], std::move(fillEdges[i])});
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lineEdges[i].empty()) shape.strokes.push_back({lines[i], std::move(lineEdges[i])});
}

namespace {

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

Point Lerp(Point a, Point b, double t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }

// Channels are rounded, not cut: 10 to 21 at 0.5 is 15.5 and gives 16. The clamp comes before the
// cast, which would otherwise wrap.
Rgba Lerp(Rgba a, Rgba b, double t) {
    auto one = [&](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(Lerp(x, y, t)), 0L, 255L));
    };
    return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b), one(a.a, b.a)};
}

Matrix Lerp(const Matrix& a, const Matrix& b, double t) {
    return {Lerp(a.a, b.a, t), Lerp(a.b, b.b, t), Lerp(a.c, b.c, t), Lerp(a.d, b.d, t), Lerp(a.tx, b.tx, t),
            Lerp(a.ty, b.ty, t)};
}

// Starts as a copy of a, so the kind, bitmap id, spread and similar settings come from the start
// side; ReadMorphFill gives them to both sides alike.
FillStyle Lerp(const FillStyle& a, const FillStyle& b, double t) {
    FillStyle f = a;
    f.color = Lerp(a.color, b.color, t);
    f.bitmapMatrix = Lerp(a.bitmapMatrix, b.bitmapMatrix, t);
    f.gradient.matrix = Lerp(a.gradient.matrix, b.gradient.matrix, t);
    f.gradient.focal = Lerp(a.gradient.focal, b.gradient.focal, t);
    for (std::size_t i = 0; i < f.gradient.stops.size() && i < b.gradient.stops.size(); ++i) {
        f.gradient.stops[i].ratio = static_cast<std::uint8_t>(
            std::clamp(std::lround(Lerp(a.gradient.stops[i].ratio, b.gradient.stops[i].ratio, t)), 0L, 255L));
        f.gradient.stops[i].color = Lerp(a.gradient.stops[i].color, b.gradient.stops[i].color, t);
    }
    return f;
}

}  // namespace

// Builds the shape of a morph at t, where 0 is the start and 1 the end. Styles are paired by index
// and edges by walking both record lists side by side; the mixed records then go through
// BuildShape like those of a plain shape.
void InterpolateMorph(const MorphDef& m, double t, ShapeDef& out) {
    t = std::clamp(t, 0.0, 1.0);
    // BuildShape only appends layers, so an out that was used before has to be emptied first.
    out = ShapeDef{};
    out.bounds.Add(Lerp(Point{m.startBounds.xMin, m.startBounds.yMin}, Point{m.endBounds.xMin, m.endBounds.yMin}, t));
    out.bounds.Add(Lerp(Point{m.startBounds.xMax, m.startBounds.yMax}, Point{m.endBounds.xMax, m.endBounds.yMax}, t));
    std::vector<FillStyle> fills;
    for (std::size_t i = 0; i < m.startFills.size(); ++i) fills.push_back(Lerp(m.startFills[i], m.endFills[i], t));
    std::vector<LineStyle> lines;
    for (std::size_t i = 0; i < m.startLines.size(); ++i) {
        // Width and colour are mixed; caps, joins and the rest come from the start side.
        LineStyle l = m.startLines[i];
        l.width = Lerp(m.startLines[i].width, m.endLines[i].width, t);
        l.color = Lerp(m.startLines[i].color, m.endLines[i].color, t);
        lines.push_back(l);
    }
    // The end list has the same edges in the same order; its style changes carry only moves.
    std::vector<ShapeRecord> records;
    records.reserve(m.startRecords.size());
    // The end list gets its own position, because its style changes need not stand where those of
    // the start list do.
    std::size_t j = 0;
    const auto& end = m.endRecords;
    for (const ShapeRecord& rec : m.startRecords) {
        ShapeRecord mixed = rec;
        if (!rec.edge) {
            if (rec.moves) {
                // The start position is the default target, so a move without a partner in the end
                // list stays where it is at any t.
                Point endMove = rec.moveTo;
                if (j < end.size() && !end[j].edge) {
                    if (end[j].moves) endMove = end[j].moveTo;
                    ++j;
                }
                mixed.moveTo = Lerp(rec.moveTo, endMove, t);
            }
            records.push_back(mixed);
            continue;
        }
        while (j < end.size() && !end[j].edge) ++j;
        // Edge counts that differ: the start edges past the end list's stay as they are.
        const Edge& to = j < end.size() ? end[j++].segment : rec.segment;
        const Edge& from = rec.segment;
        mixed.segment.from = Lerp(from.from, to.from, t);
        mixed.segment.control = Lerp(from.control, to.control, t);
        mixed.segment.to = Lerp(from.to, to.to, t);
        // Mixing works even if only one side is curved, since a straight edge has a control point
        // too; the result then counts as a curve.
        mixed.segment.curved = from.curved || to.curved;
        records.push_back(mixed);
    }
    BuildShape(records, fills, lines, out);
}

// Builds a list of codes and glyph indices sorted by code for GlyphFor. Once it is built, the
// glyphs themselves are no longer searched, so it must be built again after any change to the
// codes.
void FontDef::IndexCodes() {
    byCode.clear();
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].hasCode) byCode.emplace_back(glyphs[i].code, static_cast<std::uint32_t>(i));
    // The first glyph with a code is the one drawn, as a search in order finds it.
    std::stable_sort(byCode.begin(), byCode.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    indexed = true;
}

// Searches by halves in an indexed font and from the front otherwise. Both find the same glyph,
// because lower_bound lands on the first of several equal codes.
std::optional<std::size_t> FontDef::GlyphFor(std::uint16_t code) const {
    if (indexed) {
        auto it = std::lower_bound(byCode.begin(), byCode.end(), code,
                                   [](const auto& entry, std::uint16_t c) { return entry.first < c; });
        if (it != byCode.end() && it->first == code) return it->second;
        return std::nullopt;
    }
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].code == code && glyphs[i].hasCode) return i;
    return std::nullopt;
}

// If a label occurs more than once, the earliest frame wins.
std::optional<std::size_t> TimelineDef::FindLabel(const std::string& label) const {
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (const auto& l : frames[i].labels)
            if (EqualsNoCase(l, label)) return i;
    return std::nullopt;
}

const Character* MovieDef::Find(std::uint16_t id) const {
    const MovieDef* owner = this;
    return FindWithOwner(id, owner);
}

// Follows imports until some movie has the id in its own dictionary. Each step changes both the id
// and the movie: id 5 here may be id 12 in the library. The owner is returned because ids inside
// the character belong to that movie, and it is null when nothing is found.
const Character* MovieDef::FindWithOwner(std::uint16_t id, const MovieDef*& owner) const {
    // A library may import from another; a chain that comes back on itself ends after a few steps.
    const MovieDef* def = this;
    for (int hop = 0; hop < 8 && def; ++hop) {
        // The movie's own dictionary is asked first, so a definition of its own hides an import
        // with the same id.
        if (auto it = def->dictionary.find(id); it != def->dictionary.end()) {
            owner = def;
            return it->second.get();
        }
        auto imported = def->imported.find(id);
        if (imported == def->imported.end()) break;
        id = imported->second.id;
        def = imported->second.from;
    }
    owner = nullptr;
    return nullptr;
}

// Checks the eight plain bytes of the header, inflates or trims what follows, then reads the frame
// size, rate and count. From there on the movie is always returned, since a damaged tag costs only
// itself.
std::unique_ptr<MovieDef> ParseMovie(std::span<const std::uint8_t> file, ParseError* error, const ParseLimits& limits) {
    auto fail = [&](const char* message) -> std::unique_ptr<MovieDef> {
        if (error) error->message = message;
        return nullptr;
    };
    if (file.size() < 8) return fail("The file is too short to be a movie.");
    bool compressed = file[0] == 'C';
    if ((file[0] != 'F' && !compressed) || file[1] != 'W' || file[2] != 'S')
        return fail("The file is not a movie (no FWS or CWS signature).");
    auto movie = std::make_unique<MovieDef>();
    movie->version = file[3];
    movie->compressed = compressed;
    movie->fileBytes = file.size();
    std::uint32_t declared = file[4] | (file[5] << 8) | (file[6] << 16) | (static_cast<std::uint32_t>(file[7]) << 24);

    ByteVector inflated;
    std::span<const std::uint8_t> rest = file.subspan(8);
    if (compressed) {
        // The declared length includes the eight header bytes, so 1008 allows 1000 bytes here. A
        // length of 8 or less allows none, and the movie is refused as empty.
        std::size_t limit = std::min<std::size_t>(declared > 8 ? declared - 8 : 0, limits.maxUncompressed);
        if (!InflateBounded(rest, limit, inflated) || inflated.empty()) return fail("The compressed movie cannot be inflated.");
        // rest now points into inflated, which has to live until parsing ends. The parser copies
        // the bytes it keeps, so the movie does not depend on either buffer afterwards.
        rest = inflated;
    } else if (declared >= 8 && declared - 8u < rest.size()) {
        // Bytes behind the declared end are ignored. A file shorter than declared is read as far
        // as it goes.
        rest = rest.first(declared - 8u);
    }

    BitReader r(rest);
    movie->frameSize = ReadRect(r);
    std::uint16_t rate = r.U16();
    movie->declaredFrameCount = r.U16();
    if (!r.Ok()) return fail("The movie header is damaged.");
    // The rate is 8.8 fixed point: 0x1E80 is 30.5. Raw values 0 to 2 lie below 0.01 and become 12,
    // and rates above 120 are cut to 120.
    movie->frameRate = rate / 256.0;
    if (movie->frameRate <= 0.01) movie->frameRate = 12;
    movie->frameRate = std::min(movie->frameRate, 120.0);

    Parser parser(*movie, limits);
    parser.Timeline(r, movie->timeline, true);
    // Codes are final once every font information tag is read.
    for (auto& [id, c] : movie->dictionary)
        if (c->kind == Character::kFont) c->font.IndexCodes();
    return movie;
}

// Goes by the opening bytes alone. The size is tested first, so a very short file is not read past
// its end.
bool IsImageFile(std::span<const std::uint8_t> file) {
    auto starts = [&](std::initializer_list<std::uint8_t> sig) {
        return file.size() >= sig.size() && std::equal(sig.begin(), sig.end(), file.begin());
    };
    return starts({0xFF, 0xD8}) || starts({0x89, 'P', 'N', 'G'}) || starts({'G', 'I', 'F', '8'});
}

// Wraps a picture in a movie of one frame: the bitmap is character 1, a rectangle filled with it
// is character 2, and the frame places that at depth 1. The result can be used like a parsed
// movie.
std::unique_ptr<MovieDef> ImageMovie(std::span<const std::uint8_t> file, const ParseLimits& limits) {
    if (!IsImageFile(file)) return nullptr;
    BitmapLimits bitmapLimits;
    bitmapLimits.maxPixels = limits.maxBitmapPixels;
    std::optional<BitmapDef> decoded = DecodeJpeg({}, file, {}, bitmapLimits);
    if (!decoded || decoded->width <= 0 || decoded->height <= 0) return nullptr;
    auto movie = std::make_unique<MovieDef>();
    movie->version = -1;  // what getSWFVersion tells of a loaded image
    movie->fileBytes = file.size();
    // 20 twips a pixel: a picture of 100 by 50 gives a frame of 2000 by 1000, which matches the
    // scale of 20 in the bitmap's matrix.
    const double w = decoded->width * 20.0, h = decoded->height * 20.0;
    movie->frameSize = Bounds{0, 0, w, h};
    movie->declaredFrameCount = 1;
    auto bitmap = std::make_unique<Character>();
    bitmap->kind = Character::kBitmap;
    bitmap->bitmap = std::move(*decoded);
    movie->dictionary[1] = std::move(bitmap);
    // A rectangle the bitmap fills, a pixel to 20 twips, at its top left corner.
    FillStyle fill;
    fill.kind = FillStyle::kBitmap;
    fill.bitmapId = 1;
    fill.bitmapMatrix = Matrix{20, 0, 0, 20, 0, 0};
    fill.repeat = false;
    fill.smooth = false;
    std::vector<ShapeRecord> records;
    ShapeRecord start;
    start.moves = true;
    start.moveTo = Point{0, 0};
    start.fill0 = 0;
    // The corners below run clockwise on screen, so the inside lies to the right of each edge,
    // which is the side of fill1.
    start.fill1 = 1;
    start.line = 0;
    records.push_back(start);
    // The last corner repeats the starting point, because the edges of a fill have to form a
    // closed loop.
    const Point corners[] = {{w, 0}, {w, h}, {0, h}, {0, 0}};
    Point from{0, 0};
    for (const Point& to : corners) {
        ShapeRecord edge;
        edge.edge = true;
        edge.segment.from = from;
        edge.segment.to = to;
        edge.segment.control = Point{(from.x + to.x) / 2, (from.y + to.y) / 2};
        records.push_back(edge);
        from = to;
    }
    auto shape = std::make_unique<Character>();
    shape->kind = Character::kShape;
    BuildShape(records, {fill}, {}, shape->shape);
    // BuildShape adds only fills and strokes, so the bounds must be set here.
    shape->shape.bounds = Bounds{0, 0, w, h};
    movie->dictionary[2] = std::move(shape);
    Frame frame;
    ControlTag place;
    place.kind = ControlTag::kPlace;
    place.place.depth = 1;
    place.place.character = 2;
    frame.displayTags.push_back(place);
    movie->timeline.frames.push_back(std::move(frame));
    return movie;
}

}  // namespace vorlane::swf
