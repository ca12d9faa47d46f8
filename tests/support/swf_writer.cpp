#include "support/swf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include <zlib.h>

namespace vorlane::testing {
namespace {

constexpr double kTwips = 20.0;

std::int32_t ToTwips(double px) { return static_cast<std::int32_t>(std::lround(px * kTwips)); }
std::int32_t Fixed16(double v) { return static_cast<std::int32_t>(std::lround(v * 65536.0)); }

void WriteRgb(BitWriter& w, Rgba c) {
    w.U8(c.r);
    w.U8(c.g);
    w.U8(c.b);
}

void WriteRgba(BitWriter& w, Rgba c) {
    WriteRgb(w, c);
    w.U8(c.a);
}

// Edge deltas must fit a 17-bit signed field; longer edges are split.
constexpr std::int32_t kMaxDelta = 65535;

}  // namespace

void BitWriter::Bits(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        pending = static_cast<std::uint8_t>((pending << 1) | ((value >> i) & 1u));
        if (++pendingBits == 8) {
            data.push_back(pending);
            pending = 0;
            pendingBits = 0;
        }
    }
}

void BitWriter::SignedBits(std::int32_t value, int count) {
    Bits(static_cast<std::uint32_t>(value) & (count >= 32 ? 0xFFFFFFFFu : ((1u << count) - 1u)), count);
}

void BitWriter::Align() {
    if (pendingBits > 0) Bits(0, 8 - pendingBits);
}

void BitWriter::U8(std::uint8_t v) {
    Align();
    data.push_back(v);
}

void BitWriter::U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
}

void BitWriter::U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
}

void BitWriter::String(const std::string& text) {
    for (char c : text) U8(static_cast<std::uint8_t>(c));
    U8(0);
}

void BitWriter::Append(const Bytes& bytes) {
    Align();
    data.insert(data.end(), bytes.begin(), bytes.end());
}

const Bytes& BitWriter::Data() {
    Align();
    return data;
}

int BitWriter::SignedBitsFor(std::initializer_list<std::int32_t> values) {
    int bits = 1;
    for (std::int32_t v : values) {
        int n = 1;
        while (n < 32 && !(v >= -(std::int64_t{1} << (n - 1)) && v < (std::int64_t{1} << (n - 1)))) ++n;
        bits = std::max(bits, n);
    }
    return bits;
}

int BitWriter::UnsignedBitsFor(std::initializer_list<std::uint32_t> values) {
    int bits = 0;
    for (std::uint32_t v : values) {
        int n = 0;
        while (n < 32 && (v >> n) != 0) ++n;
        bits = std::max(bits, n);
    }
    return bits;
}

Matrix Matrix::Translate(double x, double y) {
    Matrix m;
    m.translateX = x;
    m.translateY = y;
    return m;
}

Matrix Matrix::Scale(double sx, double sy, double x, double y) {
    Matrix m;
    m.scaleX = sx;
    m.scaleY = sy;
    m.translateX = x;
    m.translateY = y;
    return m;
}

Path& Path::MoveTo(double x, double y) {
    segments.push_back({Segment::kMove, 0, 0, x, y});
    startX = x;
    startY = y;
    return *this;
}

Path& Path::LineTo(double x, double y) {
    segments.push_back({Segment::kLine, 0, 0, x, y});
    return *this;
}

Path& Path::CurveTo(double controlX, double controlY, double x, double y) {
    segments.push_back({Segment::kCurve, controlX, controlY, x, y});
    return *this;
}

Path& Path::Close() { return LineTo(startX, startY); }

Path Path::Rect(double x, double y, double w, double h) {
    Path p;
    p.MoveTo(x, y).LineTo(x + w, y).LineTo(x + w, y + h).LineTo(x, y + h).Close();
    return p;
}

Path Path::Circle(double cx, double cy, double radius) {
    // Eight quadratic arcs; the control point sits on the tangents' crossing.
    Path p;
    const double step = std::numbers::pi / 4;
    const double controlRadius = radius / std::cos(step / 2);
    p.MoveTo(cx + radius, cy);
    for (int i = 1; i <= 8; ++i) {
        double mid = step * (i - 0.5), end = step * i;
        p.CurveTo(cx + controlRadius * std::cos(mid), cy + controlRadius * std::sin(mid),
                  cx + radius * std::cos(end), cy + radius * std::sin(end));
    }
    return p;
}

Actions& Actions::Op(std::uint8_t code) { return Raw(code, {}); }

Actions& Actions::Raw(std::uint8_t code, const Bytes& payload) {
    records.push_back({code, payload, {}});
    return *this;
}

Actions& Actions::GotoFrame(std::uint16_t zeroBasedFrame) {
    BitWriter w;
    w.U16(zeroBasedFrame);
    return Raw(0x81, w.Data());
}

Actions& Actions::GotoLabel(const std::string& label) {
    BitWriter w;
    w.String(label);
    return Raw(0x8C, w.Data());
}

Actions& Actions::GetUrl(const std::string& url, const std::string& target) {
    BitWriter w;
    w.String(url);
    w.String(target);
    return Raw(0x83, w.Data());
}

Actions& Actions::FsCommand(const std::string& command, const std::string& arguments) {
    return GetUrl("FSCommand:" + command, arguments);
}

Actions& Actions::GetUrl2(bool loadVariables, bool loadTarget, int method) {
    std::uint8_t flags = static_cast<std::uint8_t>(((method & 3) << 6) | (loadTarget ? 2 : 0) | (loadVariables ? 1 : 0));
    return Raw(0x9A, {flags});
}

Actions& Actions::Push(std::initializer_list<Value> values) {
    BitWriter w;
    for (const Value& v : values) {
        switch (v.kind) {
        case Value::kString: w.U8(0); w.String(v.text); break;
        case Value::kFloat: {
            float f = static_cast<float>(v.number);
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            w.U8(1);
            w.U32(bits);
            break;
        }
        case Value::kNull: w.U8(2); break;
        case Value::kUndefined: w.U8(3); break;
        case Value::kRegister: w.U8(4); w.U8(static_cast<std::uint8_t>(v.integer)); break;
        case Value::kBool: w.U8(5); w.U8(static_cast<std::uint8_t>(v.integer)); break;
        case Value::kDouble: {
            // Stored as two little-endian 32-bit words, the high word first.
            std::uint64_t bits;
            std::memcpy(&bits, &v.number, 8);
            w.U8(6);
            w.U32(static_cast<std::uint32_t>(bits >> 32));
            w.U32(static_cast<std::uint32_t>(bits));
            break;
        }
        case Value::kInt: w.U8(7); w.U32(static_cast<std::uint32_t>(v.integer)); break;
        case Value::kConstant:
            if (v.integer < 256) {
                w.U8(8);
                w.U8(static_cast<std::uint8_t>(v.integer));
            } else {
                w.U8(9);
                w.U16(static_cast<std::uint16_t>(v.integer));
            }
            break;
        }
    }
    return Raw(0x96, w.Data());
}

Actions& Actions::ConstantPool(const std::vector<std::string>& strings) {
    BitWriter w;
    w.U16(static_cast<std::uint16_t>(strings.size()));
    for (const auto& s : strings) w.String(s);
    return Raw(0x88, w.Data());
}

Actions& Actions::SetTarget(const std::string& target) {
    BitWriter w;
    w.String(target);
    return Raw(0x8B, w.Data());
}

Actions& Actions::Set(const std::string& name, const Value& value) {
    return Push({Value::Str(name), value}).SetVariable();
}

Actions& Actions::Jump(const std::string& label) {
    records.push_back({0x99, {0, 0}, label});
    return *this;
}

Actions& Actions::If(const std::string& label) {
    records.push_back({0x9D, {0, 0}, label});
    return *this;
}

Actions& Actions::Label(const std::string& label) {
    labels[label] = records.size();
    return *this;
}

Actions& Actions::Append(const Actions& other) {
    std::size_t base = records.size();
    records.insert(records.end(), other.records.begin(), other.records.end());
    for (const auto& [name, index] : other.labels) labels[name] = base + index;
    return *this;
}

Bytes Actions::Build() const {
    std::vector<std::size_t> start(records.size() + 1, 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::size_t size = records[i].code >= 0x80 ? 3 + records[i].payload.size() : 1;
        start[i + 1] = start[i] + size;
    }
    BitWriter w;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        w.U8(r.code);
        if (r.code < 0x80) continue;
        Bytes payload = r.payload;
        if (!r.target.empty()) {
            auto it = labels.find(r.target);
            if (it == labels.end()) throw std::logic_error("unknown action label " + r.target);
            auto offset = static_cast<std::int32_t>(start[it->second]) - static_cast<std::int32_t>(start[i + 1]);
            payload = {static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8)};
        }
        w.U16(static_cast<std::uint16_t>(payload.size()));
        w.Append(payload);
    }
    w.U8(0);
    return w.Data();
}

Bytes EncodeTag(std::uint16_t code, const Bytes& body) {
    BitWriter w;
    if (body.size() < 63) {
        w.U16(static_cast<std::uint16_t>((code << 6) | body.size()));
    } else {
        w.U16(static_cast<std::uint16_t>((code << 6) | 0x3F));
        w.U32(static_cast<std::uint32_t>(body.size()));
    }
    w.Append(body);
    return w.Data();
}

Bytes EncodeRect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax) {
    BitWriter w;
    int n = BitWriter::SignedBitsFor({xMin, xMax, yMin, yMax});
    w.Bits(static_cast<std::uint32_t>(n), 5);
    w.SignedBits(xMin, n);
    w.SignedBits(xMax, n);
    w.SignedBits(yMin, n);
    w.SignedBits(yMax, n);
    return w.Data();
}

Bytes EncodeMatrix(const Matrix& m) {
    BitWriter w;
    bool hasScale = m.scaleX != 1 || m.scaleY != 1;
    w.Bits(hasScale, 1);
    if (hasScale) {
        std::int32_t sx = Fixed16(m.scaleX), sy = Fixed16(m.scaleY);
        int n = BitWriter::SignedBitsFor({sx, sy});
        w.Bits(static_cast<std::uint32_t>(n), 5);
        w.SignedBits(sx, n);
        w.SignedBits(sy, n);
    }
    bool hasRotate = m.rotateSkew0 != 0 || m.rotateSkew1 != 0;
    w.Bits(hasRotate, 1);
    if (hasRotate) {
        std::int32_t r0 = Fixed16(m.rotateSkew0), r1 = Fixed16(m.rotateSkew1);
        int n = BitWriter::SignedBitsFor({r0, r1});
        w.Bits(static_cast<std::uint32_t>(n), 5);
        w.SignedBits(r0, n);
        w.SignedBits(r1, n);
    }
    std::int32_t tx = ToTwips(m.translateX), ty = ToTwips(m.translateY);
    int n = (tx == 0 && ty == 0) ? 0 : BitWriter::SignedBitsFor({tx, ty});
    w.Bits(static_cast<std::uint32_t>(n), 5);
    w.SignedBits(tx, n);
    w.SignedBits(ty, n);
    return w.Data();
}

Bytes EncodeColorTransform(const ColorTransform& cx, bool withAlpha) {
    auto mul = [](double v) { return static_cast<std::int32_t>(std::lround(v * 256)); };
    std::int32_t m[4] = {mul(cx.mulR), mul(cx.mulG), mul(cx.mulB), mul(cx.mulA)};
    std::int32_t a[4] = {cx.addR, cx.addG, cx.addB, cx.addA};
    int channels = withAlpha ? 4 : 3;
    bool hasMul = false, hasAdd = false;
    int n = 1;
    for (int i = 0; i < channels; ++i) {
        hasMul |= m[i] != 256;
        hasAdd |= a[i] != 0;
    }
    for (int i = 0; i < channels; ++i) {
        if (hasMul) n = std::max(n, BitWriter::SignedBitsFor({m[i]}));
        if (hasAdd) n = std::max(n, BitWriter::SignedBitsFor({a[i]}));
    }
    if (!hasMul && !hasAdd) n = 0;
    BitWriter w;
    w.Bits(hasAdd, 1);
    w.Bits(hasMul, 1);
    w.Bits(static_cast<std::uint32_t>(n), 4);
    if (hasMul)
        for (int i = 0; i < channels; ++i) w.SignedBits(m[i], n);
    if (hasAdd)
        for (int i = 0; i < channels; ++i) w.SignedBits(a[i], n);
    return w.Data();
}

Timeline& Timeline::RawTag(std::uint16_t code, const Bytes& body) {
    Bytes t = EncodeTag(code, body);
    tags.insert(tags.end(), t.begin(), t.end());
    return *this;
}

Timeline& Timeline::Place(std::uint16_t characterId, std::uint16_t depth, const PlaceOptions& options) {
    BitWriter w;
    std::uint8_t flags = 0;
    if (!options.name.empty()) flags |= 0x20;
    if (options.colorTransform) flags |= 0x08;
    if (options.matrix) flags |= 0x04;
    if (characterId != 0) flags |= 0x02;
    if (options.move) flags |= 0x01;
    w.U8(flags);
    w.U16(depth);
    if (characterId != 0) w.U16(characterId);
    if (options.matrix) w.Append(EncodeMatrix(*options.matrix));
    if (options.colorTransform) w.Append(EncodeColorTransform(*options.colorTransform, true));
    if (!options.name.empty()) w.String(options.name);
    return RawTag(26, w.Data());
}

Timeline& Timeline::PlaceAt(std::uint16_t characterId, std::uint16_t depth, double x, double y,
                            const std::string& name) {
    PlaceOptions o;
    o.matrix = Matrix::Translate(x, y);
    o.name = name;
    return Place(characterId, depth, o);
}

Timeline& Timeline::PlaceObject1(std::uint16_t characterId, std::uint16_t depth, const Matrix& matrix) {
    BitWriter w;
    w.U16(characterId);
    w.U16(depth);
    w.Append(EncodeMatrix(matrix));
    return RawTag(4, w.Data());
}

Timeline& Timeline::Move(std::uint16_t depth, const Matrix& matrix) {
    PlaceOptions o;
    o.matrix = matrix;
    o.move = true;
    return Place(0, depth, o);
}

Timeline& Timeline::Remove(std::uint16_t depth) {
    BitWriter w;
    w.U16(depth);
    return RawTag(28, w.Data());
}

Timeline& Timeline::RemoveObject1(std::uint16_t characterId, std::uint16_t depth) {
    BitWriter w;
    w.U16(characterId);
    w.U16(depth);
    return RawTag(5, w.Data());
}

Timeline& Timeline::Do(const Actions& actions) { return RawTag(12, actions.Build()); }

Timeline& Timeline::Label(const std::string& name) {
    BitWriter w;
    w.String(name);
    return RawTag(43, w.Data());
}

Timeline& Timeline::StartSound(std::uint16_t soundId) {
    BitWriter w;
    w.U16(soundId);
    w.U8(0);
    return RawTag(15, w.Data());
}

Timeline& Timeline::ShowFrame() {
    ++frames;
    return RawTag(1, {});
}

Movie::Movie(int widthPx, int heightPx, double frameRate, int version)
    : width(widthPx), height(heightPx), version(version), rate(frameRate) {}

Movie& Movie::SetBackgroundColor(Rgba rgb) {
    BitWriter w;
    WriteRgb(w, rgb);
    RawTag(9, w.Data());
    return *this;
}

std::uint16_t Movie::DefineShape(const std::vector<ShapePart>& parts, int shapeVersion) {
    std::vector<Rgba> fills;
    std::vector<LineStyle> lines;
    bool alpha = false;
    for (const auto& part : parts) {
        if (part.fill) {
            fills.push_back(*part.fill);
            alpha |= part.fill->a != 255;
        }
        if (part.line) {
            lines.push_back(*part.line);
            alpha |= part.line->color.a != 255;
        }
    }
    if (shapeVersion == 0) shapeVersion = alpha ? 3 : (fills.size() > 254 || lines.size() > 254 ? 2 : 1);

    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& part : parts) {
        double pad = part.line ? part.line->width / 2 : 0;
        for (const auto& s : part.path.Segments()) {
            for (auto [x, y] : {std::pair{s.x, s.y}, std::pair{s.kind == Path::Segment::kCurve ? s.cx : s.x,
                                                            s.kind == Path::Segment::kCurve ? s.cy : s.y}}) {
                minX = std::min(minX, x - pad);
                maxX = std::max(maxX, x + pad);
                minY = std::min(minY, y - pad);
                maxY = std::max(maxY, y + pad);
            }
        }
    }
    if (minX > maxX) minX = maxX = minY = maxY = 0;

    std::uint16_t id = Allocate();
    BitWriter w;
    w.U16(id);
    w.Append(EncodeRect(ToTwips(minX), ToTwips(maxX), ToTwips(minY), ToTwips(maxY)));

    auto count = [&](std::size_t n) {
        if (n < 255) {
            w.U8(static_cast<std::uint8_t>(n));
        } else {
            w.U8(0xFF);
            w.U16(static_cast<std::uint16_t>(n));
        }
    };
    count(fills.size());
    for (Rgba c : fills) {
        w.U8(0x00);  // solid fill
        shapeVersion >= 3 ? WriteRgba(w, c) : WriteRgb(w, c);
    }
    count(lines.size());
    for (const auto& l : lines) {
        w.U16(static_cast<std::uint16_t>(ToTwips(l.width)));
        shapeVersion >= 3 ? WriteRgba(w, l.color) : WriteRgb(w, l.color);
    }
    const int fillBits = BitWriter::UnsignedBitsFor({static_cast<std::uint32_t>(fills.size())});
    const int lineBits = BitWriter::UnsignedBitsFor({static_cast<std::uint32_t>(lines.size())});
    w.Bits(static_cast<std::uint32_t>(fillBits), 4);
    w.Bits(static_cast<std::uint32_t>(lineBits), 4);

    std::int32_t penX = 0, penY = 0;
    auto straight = [&](std::int32_t dx, std::int32_t dy) {
        int n = std::max(2, BitWriter::SignedBitsFor({dx, dy}));
        w.Bits(1, 1);  // edge
        w.Bits(1, 1);  // straight
        w.Bits(static_cast<std::uint32_t>(n - 2), 4);
        if (dx != 0 && dy != 0) {
            w.Bits(1, 1);
            w.SignedBits(dx, n);
            w.SignedBits(dy, n);
        } else {
            w.Bits(0, 1);
            w.Bits(dx == 0, 1);  // vertical
            w.SignedBits(dx == 0 ? dy : dx, n);
        }
    };
    std::size_t fillIndex = 0, lineIndex = 0;
    for (const auto& part : parts) {
        std::uint32_t fill = part.fill ? static_cast<std::uint32_t>(++fillIndex) : 0;
        std::uint32_t line = part.line ? static_cast<std::uint32_t>(++lineIndex) : 0;
        bool first = true;
        for (const auto& s : part.path.Segments()) {
            std::int32_t x = ToTwips(s.x), y = ToTwips(s.y);
            if (s.kind == Path::Segment::kMove || first) {
                std::int32_t mx = s.kind == Path::Segment::kMove ? x : penX;
                std::int32_t my = s.kind == Path::Segment::kMove ? y : penY;
                w.Bits(0, 1);  // style change
                w.Bits(0, 1);  // no new styles
                w.Bits(first && lineBits > 0, 1);
                w.Bits(first && fillBits > 0, 1);  // fill style 1
                w.Bits(first && fillBits > 0, 1);  // fill style 0
                w.Bits(1, 1);                      // move to
                int n = BitWriter::SignedBitsFor({mx, my});
                w.Bits(static_cast<std::uint32_t>(n), 5);
                w.SignedBits(mx, n);
                w.SignedBits(my, n);
                if (first && fillBits > 0) {
                    w.Bits(0, fillBits);
                    w.Bits(fill, fillBits);
                }
                if (first && lineBits > 0) w.Bits(line, lineBits);
                penX = mx;
                penY = my;
                first = false;
                if (s.kind == Path::Segment::kMove) continue;
            }
            if (s.kind == Path::Segment::kLine) {
                std::int32_t dx = x - penX, dy = y - penY;
                int pieces = 1 + static_cast<int>(std::max(std::abs(dx), std::abs(dy)) / kMaxDelta);
                std::int32_t doneX = 0, doneY = 0;
                for (int i = 1; i <= pieces; ++i) {
                    std::int32_t tx = dx * i / pieces, ty = dy * i / pieces;
                    if (tx - doneX != 0 || ty - doneY != 0) straight(tx - doneX, ty - doneY);
                    doneX = tx;
                    doneY = ty;
                }
            } else {
                std::int32_t cx = ToTwips(s.cx), cy = ToTwips(s.cy);
                std::int32_t c1 = cx - penX, c2 = cy - penY, a1 = x - cx, a2 = y - cy;
                int n = std::max(2, BitWriter::SignedBitsFor({c1, c2, a1, a2}));
                w.Bits(1, 1);
                w.Bits(0, 1);
                w.Bits(static_cast<std::uint32_t>(n - 2), 4);
                w.SignedBits(c1, n);
                w.SignedBits(c2, n);
                w.SignedBits(a1, n);
                w.SignedBits(a2, n);
            }
            penX = x;
            penY = y;
        }
    }
    w.Bits(0, 6);  // end of shape
    static constexpr std::uint16_t kCodes[] = {2, 2, 22, 32};
    RawTag(kCodes[std::clamp(shapeVersion, 1, 3)], w.Data());
    return id;
}

std::uint16_t Movie::DefineRect(double x, double y, double w, double h, Rgba fill, std::optional<LineStyle> line) {
    return DefineShape({ShapePart{Path::Rect(x, y, w, h), fill, line}});
}

std::uint16_t Movie::DefineCircle(double cx, double cy, double radius, Rgba fill) {
    return DefineShape({ShapePart{Path::Circle(cx, cy, radius), fill, {}}});
}

std::uint16_t Movie::DefineSprite(const Sprite& sprite) {
    std::uint16_t id = Allocate();
    BitWriter w;
    w.U16(id);
    w.U16(sprite.FrameCount());
    w.Append(sprite.Tags());
    w.Append(EncodeTag(0, {}));
    RawTag(39, w.Data());
    return id;
}

std::uint16_t Movie::DefineDeviceFont(const std::string& name) {
    std::uint16_t id = Allocate();
    BitWriter w;
    w.U16(id);
    w.U8(0);  // no layout, narrow offsets and codes
    w.U8(1);  // language: Latin
    w.U8(static_cast<std::uint8_t>(name.size()));
    for (char c : name) w.U8(static_cast<std::uint8_t>(c));
    w.U16(0);  // no glyphs
    w.U16(2);  // code table offset: right after this field
    RawTag(48, w.Data());
    return id;
}

std::uint16_t Movie::DefineEditText(const EditText& text) {
    std::uint16_t font = text.fontId;
    if (font == 0) {
        if (deviceFont == 0) deviceFont = DefineDeviceFont("Arial");
        font = deviceFont;
    }
    std::uint16_t id = Allocate();
    BitWriter w;
    w.U16(id);
    w.Append(EncodeRect(ToTwips(text.x), ToTwips(text.x + text.width), ToTwips(text.y),
                        ToTwips(text.y + text.height)));
    std::uint8_t flags = 0x04 | 0x01;  // text colour, font
    if (!text.text.empty()) flags |= 0x80;
    if (text.readOnly) flags |= 0x08;
    w.U8(flags);
    w.U8(0);
    w.U16(font);
    w.U16(static_cast<std::uint16_t>(ToTwips(text.fontHeight)));
    WriteRgba(w, text.color);
    w.String(text.variable);
    if (!text.text.empty()) w.String(text.text);
    RawTag(37, w.Data());
    return id;
}

std::uint16_t Movie::DefineButton(const std::vector<ButtonState>& states, const std::vector<ButtonAction>& actions,
                                  bool trackAsMenu) {
    std::uint16_t id = Allocate();
    BitWriter records;
    for (const auto& s : states) {
        records.U8(static_cast<std::uint8_t>((s.hitTest << 3) | (s.down << 2) | (s.over << 1) | int{s.up}));
        records.U16(s.characterId);
        records.U16(s.depth);
        records.Append(EncodeMatrix(s.matrix));
        records.Append(EncodeColorTransform({}, true));
    }
    records.U8(0);
    BitWriter conditions;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto& a = actions[i];
        Bytes code = a.actions.Build();
        bool last = i + 1 == actions.size();
        conditions.U16(last ? 0 : static_cast<std::uint16_t>(4 + code.size()));
        conditions.U8(static_cast<std::uint8_t>((a.onRelease ? 0x08 : 0) | (a.onPress ? 0x04 : 0)));
        conditions.U8(static_cast<std::uint8_t>((a.keyCode & 0x7F) << 1));
        conditions.Append(code);
    }
    BitWriter w;
    w.U16(id);
    w.U8(trackAsMenu ? 1 : 0);
    const Bytes& r = records.Data();
    w.U16(actions.empty() ? 0 : static_cast<std::uint16_t>(2 + r.size()));
    w.Append(r);
    w.Append(conditions.Data());
    RawTag(34, w.Data());
    return id;
}

std::uint16_t Movie::DefineSound(const Sound& sound) {
    std::uint16_t id = Allocate();
    BitWriter w;
    w.U16(id);
    // Uncompressed little-endian, 16-bit samples.
    w.U8(static_cast<std::uint8_t>((3 << 4) | ((sound.rateIndex & 3) << 2) | (1 << 1) | (sound.stereo ? 1 : 0)));
    w.U32(static_cast<std::uint32_t>(sound.samples.size() / (sound.stereo ? 2 : 1)));
    for (std::int16_t s : sound.samples) w.U16(static_cast<std::uint16_t>(s));
    RawTag(14, w.Data());
    return id;
}

Bytes Movie::Build(bool compressed) const {
    BitWriter body;
    body.Append(EncodeRect(0, width * 20, 0, height * 20));
    body.U16(static_cast<std::uint16_t>(std::lround(rate * 256)));
    body.U16(forcedFrames.value_or(frames));
    body.Append(tags);
    body.Append(EncodeTag(0, {}));
    const Bytes& rest = body.Data();

    BitWriter file;
    file.U8(compressed ? 'C' : 'F');
    file.U8('W');
    file.U8('S');
    file.U8(static_cast<std::uint8_t>(version));
    file.U32(static_cast<std::uint32_t>(8 + rest.size()));
    if (!compressed) {
        file.Append(rest);
        return file.Data();
    }
    uLongf size = compressBound(static_cast<uLong>(rest.size()));
    Bytes packed(size);
    if (compress2(packed.data(), &size, rest.data(), static_cast<uLong>(rest.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compress failed");
    packed.resize(size);
    file.Append(packed);
    return file.Data();
}

}  // namespace vorlane::testing
