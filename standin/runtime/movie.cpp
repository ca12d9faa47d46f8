/*
 * Turns the bytes of an FWS or CWS file into a MovieDef. ParseMovie checks the signature, inflates
 * a compressed body, reads the header and passes the same reader on to Parser::Timeline, which
 * cuts the rest into tags and gathers them into frames. At the root, tags it does not handle
 * itself go to Definition, which fills the dictionary and calls Timeline again for a sprite's own
 * tags. Fields are read strictly in file order, so even unused ones must be consumed. A damaged
 * definition or placement costs that tag alone, while a bad signature, body or header fails the
 * whole parse.
 */
#include "runtime/movie.h"

#include <cctype>

#include <zlib.h>

#include "runtime/bit_reader.h"

namespace vorlane::swf {
namespace {

enum TagCode : std::uint16_t {
    kEnd = 0, kShowFrame = 1, kDefineShape = 2, kPlaceObject = 4, kRemoveObject = 5, kSetBackgroundColor = 9,
    kDoAction = 12, kDefineSound = 14, kStartSound = 15, kDefineShape2 = 22, kPlaceObject2 = 26,
    kRemoveObject2 = 28, kDefineShape3 = 32, kDefineButton2 = 34, kDefineEditText = 37, kDefineSprite = 39,
    kFrameLabel = 43, kDefineFont2 = 48,
};

// One 5-bit width serves all four fields, which come as both x values and then both y values, not
// as corners.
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
        // Scale and rotation are 16.16 fixed point, so 32768 is 0.5, and the diagonal pair comes
        // before the other. The translation below is in whole units and has no flag of its own.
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

ColorTransform ReadColorTransform(BitReader& r, bool withAlpha) {
    ColorTransform cx;
    // The add flag comes first, yet the multipliers precede the added values in the data.
    // Multipliers are in 256ths: 128 halves a channel.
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

bool NextTag(BitReader& r, TagHeader& tag) {
    if (r.Remaining() < 2) return false;
    std::uint16_t word = r.U16();
    // The low six bits hold the length and the upper ten the code: 0x0243 is code 9 with 3 bytes.
    // A length of 0x3F means that the real one follows in 32 bits.
    std::uint32_t length = word & 0x3F;
    if (length == 0x3F) length = r.U32();
    tag.code = static_cast<std::uint16_t>(word >> 6);
    // A length past the end is cut to what the file holds.
    tag.body = r.Take(length);
    return true;
}

// Sorts a shape's edges into one list per fill and one per line style. Styles from successive
// arrays are appended, not replaced, with layerEdges and lineEdges kept parallel to fills and
// lines. The object gathers the state of one shape, and Parse moves the lists out at the end, so
// each shape needs a new one.
class ShapeParser {
public:
    ShapeParser(int version, const ParseLimits& limits) : shapeVersion(version), limits(limits) {}

    bool Parse(BitReader& r, ShapeDef& shape) {
        shape.bounds = ReadRect(r);
        if (!ReadStyles(r)) return false;
        int fillBits = static_cast<int>(r.Bits(4)), lineBits = static_cast<int>(r.Bits(4));
        Point pen;
        int fill0 = 0, fill1 = 0, line = 0;
        while (r.Ok()) {
            // A 0 bit opens a style change, or the end when its five flags are all clear; a 1 bit
            // opens an edge.
            if (r.Bits(1) == 0) {
                std::uint32_t flags = r.Bits(5);
                if (flags == 0) break;  // end of shape
                if (flags & 0x01) {
                    int n = static_cast<int>(r.Bits(5));
                    // A move is absolute, measured from the shape's origin and not from the pen,
                    // and adds no edge.
                    pen.x = r.SignedBits(n);
                    pen.y = r.SignedBits(n);
                }
                if (flags & 0x02) fill0 = Style(r.Bits(fillBits), fillBase, fills.size());
                if (flags & 0x04) fill1 = Style(r.Bits(fillBits), fillBase, fills.size());
                if (flags & 0x08) line = Style(r.Bits(lineBits), lineBase, lines.size());
                if (flags & 0x10) {
                    // New style arrays replace the old ones for the edges that follow.
                    if (shapeVersion < 2) return false;
                    r.Align();
                    // Indices start again at 1 in the new arrays, so the base becomes the number
                    // of styles so far: after three fills, index 1 means style 4.
                    fillBase = fills.size();
                    lineBase = lines.size();
                    if (!ReadStyles(r)) return false;
                    fillBits = static_cast<int>(r.Bits(4));
                    lineBits = static_cast<int>(r.Bits(4));
                    fill0 = fill1 = line = 0;
                }
                continue;
            }
            Edge e;
            e.from = pen;
            if (r.Bits(1)) {
                // The field stores the width less 2, so deltas have 2 to 17 bits.
                int n = static_cast<int>(r.Bits(4)) + 2;
                double dx = 0, dy = 0;
                // A first bit of 1 gives both deltas; otherwise a second bit picks a vertical or a
                // horizontal line, with the other delta zero and not stored.
                if (r.Bits(1)) {
                    dx = r.SignedBits(n);
                    dy = r.SignedBits(n);
                } else if (r.Bits(1)) {
                    dy = r.SignedBits(n);
                } else {
                    dx = r.SignedBits(n);
                }
                e.to = {pen.x + dx, pen.y + dy};
                // With its control at the midpoint, a straight edge stays the same line when
                // treated as a quadratic curve.
                e.control = {(e.from.x + e.to.x) / 2, (e.from.y + e.to.y) / 2};
            } else {
                int n = static_cast<int>(r.Bits(4)) + 2;
                double cx = r.SignedBits(n), cy = r.SignedBits(n), ax = r.SignedBits(n), ay = r.SignedBits(n);
                // The end is relative to the control, not to the pen: from (100, 100) the deltas
                // (10, 0) and (0, 10) give control (110, 100) and end (110, 110).
                e.control = {pen.x + cx, pen.y + cy};
                e.to = {e.control.x + ax, e.control.y + ay};
                e.curved = true;
            }
            pen = e.to;
            // The count runs across all style arrays of the shape, which bounds the memory its
            // edges can take. Testing the reader first keeps an edge cut off by the end of the
            // data out of the lists.
            if (!r.Ok() || ++edgeCount > limits.maxEdgesPerShape) return false;
            // An edge with the same fill on both sides is no boundary of it. Otherwise the two
            // fills get opposite directions, so that each has its edges running the same way
            // round: fill0 = 1 and fill1 = 2 store e in list 0 and its reverse in list 1.
            if (fill0 != fill1) {
                if (fill0 > 0) layerEdges[fill0 - 1].push_back(e);
                if (fill1 > 0) layerEdges[fill1 - 1].push_back(Reverse(e));
            }
            // Strokes do not depend on the fills, so an edge inside one fill is still drawn here.
            if (line > 0) lineEdges[line - 1].push_back(e);
        }
        // Styles without edges are left out, so positions in the result no longer match style
        // numbers, though their order is kept.
        for (std::size_t i = 0; i < fills.size(); ++i)
            if (!layerEdges[i].empty()) shape.fills.push_back({fills[i], std::move(layerEdges[i])});
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!lineEdges[i].empty()) shape.strokes.push_back({lines[i].color, lines[i].width, std::move(lineEdges[i])});
        return true;
    }

private:
    struct Line {
        Rgba color;
        double width;
    };

    static Edge Reverse(const Edge& e) { return {e.to, e.control, e.from, e.curved}; }

    // A style index of the current arrays as an index into all styles (1-based;
    // 0 none, as is an index past the styles defined).
    static int Style(std::uint32_t index, std::size_t base, std::size_t count) {
        if (index == 0 || base + index > count) return 0;
        return static_cast<int>(base + index);
    }

    std::size_t Count(BitReader& r) {
        std::size_t n = r.U8();
        // From version 2 on, 255 announces a 16-bit count; in version 1 it is simply 255.
        if (n == 0xFF && shapeVersion >= 2) n = r.U16();
        return n;
    }

    bool ReadStyles(BitReader& r) {
        std::size_t n = Count(r);
        for (std::size_t i = 0; i < n && r.Ok(); ++i) {
            std::uint8_t type = r.U8();
            Rgba color{0, 0, 0, 0};
            if (type == 0x00) {
                color = shapeVersion >= 3 ? ReadRgba(r) : ReadRgb(r);
            } else if (type == 0x10 || type == 0x12 || type == 0x13) {
                // Gradients: shown as their first colour.
                ReadMatrix(r);
                r.Align();
                // The low four bits are the number of stops. Each stop is read although the first
                // alone gives the colour, since the next style starts after the last of them.
                std::uint8_t head = r.U8();
                int stops = head & 0x0F;
                for (int s = 0; s < stops; ++s) {
                    r.U8();
                    Rgba c = shapeVersion >= 3 ? ReadRgba(r) : ReadRgb(r);
                    if (s == 0) color = c;
                }
                if (type == 0x13) r.U16();
            } else if (type >= 0x40 && type <= 0x43) {
                // Bitmaps are not drawn; keep the index so later styles line up.
                r.U16();
                ReadMatrix(r);
            } else {
                // The length of an unknown style cannot be told, so nothing after it could be
                // found and the shape is refused.
                return false;
            }
            fills.push_back(color);
        }
        // Parse indexes these lists by style number, so they must grow with the styles before the
        // next edge is read. Lists already begun keep their edges.
        layerEdges.resize(fills.size());
        std::size_t m = Count(r);
        for (std::size_t i = 0; i < m && r.Ok(); ++i) {
            double width = r.U16();
            Rgba color = shapeVersion >= 3 ? ReadRgba(r) : ReadRgb(r);
            lines.push_back({color, width});
        }
        lineEdges.resize(lines.size());
        return r.Ok();
    }

    int shapeVersion;
    const ParseLimits& limits;
    std::vector<Rgba> fills;
    std::vector<Line> lines;
    std::vector<std::vector<Edge>> layerEdges, lineEdges;
    std::size_t fillBase = 0, lineBase = 0, edgeCount = 0;
};

// Writes into the MovieDef as it reads. The movie and the limits are held by reference and must
// outlive the parser.
class Parser {
public:
    Parser(MovieDef& movie, const ParseLimits& limits) : movie(movie), limits(limits) {}

    // Fills the current frame until a ShowFrame closes it. Within a sprite isRoot is false and
    // definitions are skipped, so a sprite inside a sprite is not entered and the recursion ends
    // one level down.
    void Timeline(BitReader& r, TimelineDef& timeline, bool isRoot) {
        Frame current;
        bool pending = false;
        TagHeader tag;
        while (NextTag(r, tag)) {
            if (tag.code == kEnd) break;
            BitReader body(tag.body);
            switch (tag.code) {
            case kShowFrame:
                timeline.frames.push_back(std::move(current));
                current = Frame{};
                pending = false;
                break;
            case kPlaceObject:
            case kPlaceObject2: {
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
                // The older tag stores a character id before the depth; it is read past, as the
                // depth alone says what to remove.
                if (tag.code == kRemoveObject) body.U16();
                c.remove.depth = body.U16();
                if (body.Ok()) {
                    current.displayTags.push_back(c);
                    pending = true;
                }
                break;
            }
            case kDoAction:
                // The tag's body is a view of the input, so the bytes are copied to outlast it.
                // Each tag stays a separate entry, in file order.
                current.actions.emplace_back(tag.body.begin(), tag.body.end());
                pending = true;
                break;
            case kFrameLabel: {
                std::string label = body.String();
                current.labels.push_back(label);
                pending = true;
                break;
            }
            case kStartSound: {
                std::uint16_t id = body.U16();
                if (body.Ok()) current.sounds.push_back(id);
                pending = true;
                break;
            }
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
        if (pending || timeline.frames.empty()) timeline.frames.push_back(std::move(current));
    }

private:
    bool ReadPlace(BitReader& r, std::uint16_t code, PlaceTag& p) {
        if (code == kPlaceObject) {
            p.character = r.U16();
            p.depth = r.U16();
            p.matrix = ReadMatrix(r);
            // The older tag has no flag for a colour transform: bytes left over after the matrix
            // mean that there is one.
            if (r.Remaining() > 0) p.colorTransform = ReadColorTransform(r, false);
            return r.Ok();
        }
        std::uint8_t flags = r.U8();
        p.move = flags & 0x01;
        p.depth = r.U16();
        if (flags & 0x02) p.character = r.U16();
        if (flags & 0x04) p.matrix = ReadMatrix(r);
        if (flags & 0x08) p.colorTransform = ReadColorTransform(r, true);
        // Read past only because the name comes after it.
        if (flags & 0x10) r.U16();  // morph ratio
        if (flags & 0x20) p.name = r.String();
        return r.Ok();
    }

    void Definition(const TagHeader& tag, BitReader& body) {
        auto c = std::make_unique<Character>();
        std::uint16_t id = body.U16();
        bool ok = body.Ok();
        switch (tag.code) {
        case kSetBackgroundColor: {
            // This tag has no id, so the two bytes taken as one above are already colour; a second
            // reader starts again at the first byte.
            BitReader again(tag.body);
            Rgba color = ReadRgb(again);
            if (again.Ok()) movie.background = color;
            return;
        }
        case kDefineShape:
        case kDefineShape2:
        case kDefineShape3: {
            c->kind = Character::kShape;
            int v = tag.code == kDefineShape ? 1 : tag.code == kDefineShape2 ? 2 : 3;
            ShapeParser shapes(v, limits);
            ok = ok && shapes.Parse(body, c->shape);
            break;
        }
        case kDefineSprite: {
            c->kind = Character::kSprite;
            body.U16();  // declared frame count; the ShowFrames count
            // A reader over this tag's bytes alone keeps a sprite without an end tag from running
            // on into the root's tags.
            BitReader inner(body.Rest());
            if (ok) Timeline(inner, c->sprite.timeline, false);
            break;
        }
        case kDefineEditText:
            c->kind = Character::kEditText;
            ok = ok && ReadEditText(body, c->editText);
            break;
        case kDefineFont2: {
            c->kind = Character::kFont;
            body.U8();
            body.U8();
            auto name = body.Take(body.U8());
            c->font.name.assign(name.begin(), name.end());
            ok = ok && body.Ok();
            break;
        }
        case kDefineButton2:
            c->kind = Character::kButton;
            ok = ok && ReadButton(body, c->button);
            break;
        case kDefineSound: {
            c->kind = Character::kSound;
            std::uint8_t f = body.U8();
            static constexpr int kRates[] = {5512, 11025, 22050, 44100};
            // From the top, four bits of format, two of rate, one of sample size and one of
            // channels: 0x2B is format 2, 22050 Hz, 16 bits, stereo. The mask keeps the index
            // within the four rates.
            c->sound.format = f >> 4;
            c->sound.rate = kRates[(f >> 2) & 3];
            c->sound.sixteenBit = f & 2;
            c->sound.stereo = f & 1;
            c->sound.sampleCount = body.U32();
            auto data = body.Rest();
            c->sound.data.assign(data.begin(), data.end());
            ok = ok && body.Ok();
            break;
        }
        default:
            ++movie.tagsSkipped;
            return;
        }
        // Nothing half read enters the dictionary; Find then returns null for the id, unless
        // another definition had it.
        if (!ok) {
            ++movie.tagsSkipped;
            return;
        }
        // A later definition with the same id replaces the earlier one.
        movie.dictionary[id] = std::move(c);
    }

    bool ReadEditText(BitReader& r, EditTextDef& t) {
        t.bounds = ReadRect(r);
        std::uint8_t flags = r.U8(), flags2 = r.U8();
        // Id and height hang on one flag but are not neighbours, as the font class may stand
        // between them.
        if (flags & 0x01) t.fontId = r.U16();
        if (flags2 & 0x80) r.String();  // font class
        if (flags & 0x01) t.fontHeight = r.U16();
        if (flags & 0x04) t.color = ReadRgba(r);
        if (flags & 0x02) r.U16();  // max length
        // One byte of alignment and four 16-bit measures make the nine bytes; the variable's name
        // follows them.
        if (flags2 & 0x20) r.Skip(9);  // layout
        t.variable = r.String();
        if (flags & 0x80) {
            t.initialText = r.String();
            // Tells a field that starts with an empty text from one that has none.
            t.hasText = true;
        }
        return r.Ok();
    }

    bool ReadButton(BitReader& r, ButtonDef& b) {
        r.U8();
        // Used only as a flag: zero means no actions, and otherwise they are read on from where
        // the records end.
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
            // Without the length of the filter list the next record cannot be found, so the whole
            // button is given up.
            if (flags & 0x10) return false;  // filter lists are not supported
            if (flags & 0x20) r.U8();        // blend mode
            b.records.push_back(rec);
        }
        if (!r.Ok()) return false;
        if (actionOffset == 0) return true;
        // Four bytes hold the size and the condition, so a size of 20 leaves 16 bytes of actions.
        while (r.Ok() && r.Remaining() >= 4) {
            std::uint16_t size = r.U16();
            ButtonCondition cond;
            std::uint8_t high = r.U8(), low = r.U8();
            // The low byte shares its bits: bit 0 belongs to the conditions and the upper seven
            // are the key. High 0x01 and low 0x1B give conditions 0x0101 and key 13.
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
};

// Inflates at most limit bytes; a truncated stream keeps what came out.
bool Inflate(std::span<const std::uint8_t> in, std::size_t limit, ByteVector& out) {
    // Zeroing also clears the allocator fields, which makes zlib use its own.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    // Room for all of it at once, so the buffer never grows and copies itself
    // (two copies at the peak); deflate cannot expand data more than 1032
    // times, so a lying length cannot claim more than the input can give.
    try {
        constexpr std::size_t kMaxRatio = 1032;
        // Dividing the limit avoids overflow in the test: 1000 bytes under a limit of 10 million
        // reserve 1001 * 1032 = 1033032.
        out.reserve(in.size() < limit / kMaxRatio ? (in.size() + 1) * kMaxRatio : limit);
    } catch (const std::exception&) {
        // Then the buffer grows as it goes.
    }
    std::uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK && out.size() < limit) {
        z.next_out = chunk;
        // The last piece is cut to the room left: a limit of 20000 takes 16384 and then at most
        // 3616, so out cannot pass it.
        z.avail_out = static_cast<uInt>(std::min(sizeof chunk, limit - out.size()));
        rc = inflate(&z, Z_NO_FLUSH);
        std::size_t got = static_cast<std::size_t>(z.next_out - chunk);
        out.insert(out.end(), chunk, chunk + got);
        // A call that yields nothing and reports no error would otherwise be repeated for ever.
        if (got == 0 && rc == Z_OK) break;
    }
    inflateEnd(&z);
    // Z_OK here includes stopping at the limit before the stream's end. Corrupt data is refused
    // even when some output came first.
    return rc == Z_OK || rc == Z_STREAM_END || (rc == Z_BUF_ERROR && !out.empty());
}

}  // namespace

std::optional<std::size_t> TimelineDef::FindLabel(const std::string& label) const {
    // Frames are counted from 0, and of several with the same label the first wins.
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (const auto& l : frames[i].labels)
            if (EqualsNoCase(l, label)) return i;
    return std::nullopt;
}

const Character* MovieDef::Find(std::uint16_t id) const {
    auto it = dictionary.find(id);
    // The movie keeps ownership; the pointer is valid while the definition stays in the
    // dictionary.
    return it == dictionary.end() ? nullptr : it->second.get();
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The cast matters for bytes above 127: as a negative char they would be outside what tolower
    // accepts.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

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
    // The declared length covers the uncompressed file with these eight bytes. The top byte is
    // widened first, because from 128 up the shift would reach the sign bit of an int.
    std::uint32_t declared = file[4] | (file[5] << 8) | (file[6] << 16) | (static_cast<std::uint32_t>(file[7]) << 24);

    ByteVector inflated;
    std::span<const std::uint8_t> rest = file.subspan(8);
    if (compressed) {
        // A declared 1000 allows 992 bytes of output. One of 8 or less allows none, and the empty
        // result then fails.
        std::size_t limit = std::min<std::size_t>(declared > 8 ? declared - 8 : 0, limits.maxUncompressed);
        if (!Inflate(rest, limit, inflated) || inflated.empty()) return fail("The compressed movie cannot be inflated.");
        // From here the reader looks into inflated, which must stay unchanged until the timeline
        // is parsed.
        rest = inflated;
    } else if (declared >= 8 && declared - 8u < rest.size()) {
        // Bytes beyond the declared length are ignored; a declared length greater than the file
        // leaves what is there.
        rest = rest.first(declared - 8u);
    }

    BitReader r(rest);
    movie->frameSize = ReadRect(r);
    std::uint16_t rate = r.U16();
    movie->declaredFrameCount = r.U16();
    if (!r.Ok()) return fail("The movie header is damaged.");
    // The rate is 8.8 fixed point, so 0x0C00 is 12. Rates near zero become 12 and high ones are
    // held to 120.
    movie->frameRate = rate / 256.0;
    if (movie->frameRate <= 0.01) movie->frameRate = 12;
    movie->frameRate = std::min(movie->frameRate, 120.0);

    Parser parser(*movie, limits);
    // The result is not checked: damage past the header leaves a shorter movie, not a failed one.
    parser.Timeline(r, movie->timeline, true);
    return movie;
}

}  // namespace vorlane::swf
