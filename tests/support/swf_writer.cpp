/*
 * Writes complete SWF movies byte by byte. BitWriter packs bit fields and little-endian values,
 * the Encode functions build single records from it, and Actions queues bytecode whose jump labels
 * are resolved only in its Build. Timeline appends encoded tags to one buffer, and Movie adds
 * definition tags that each carry a newly allocated character id. Tags land in call order, so a
 * character has to be defined before a tag places or uses it. Movie::Build finally puts the header
 * in front, closes the tag list and can compress the result.
 */
#include "support/swf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include <zlib.h>

namespace vorlane::testing {
namespace {

// A twip is a twentieth of a pixel, so 12.5 pixels become 250.
constexpr double kTwips = 20.0;

std::int32_t ToTwips(double px) { return static_cast<std::int32_t>(std::lround(px * kTwips)); }
// Signed 16.16 fixed point, used for the scale and skew fields of a matrix: 1.5 becomes 98304.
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

// Packs the highest bit first, so 5 in 3 bits goes out as 101. A byte reaches data only once eight
// bits are gathered, which lets a field straddle bytes. A count of 0 writes nothing; fields of
// zero width rely on that.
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

// Keeps the low count bits of the two's complement form, so -1 in 3 bits is 111. The value must
// fit the width, which SignedBitsFor takes care of. Shifting a 32-bit value by 32 is undefined,
// hence the separate mask for the full width.
void BitWriter::SignedBits(std::int32_t value, int count) {
    Bits(static_cast<std::uint32_t>(value) & (count >= 32 ? 0xFFFFFFFFu : ((1u << count) - 1u)), count);
}

// Fills a started byte with zero bits. On a byte boundary it does nothing, so repeated calls are
// harmless.
void BitWriter::Align() {
    if (pendingBits > 0) Bits(0, 8 - pendingBits);
}

// Whole-byte fields begin on a byte boundary. U16, U32 and String are built on this, so they too
// close an open bit field first.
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

// Reading flushes the open byte, so it changes the writer: bits added afterwards start a new byte
// instead of continuing the old one.
const Bytes& BitWriter::Data() {
    Align();
    return data;
}

// Finds the narrowest two's complement width that holds all the values. Width n covers -2^(n-1) to
// 2^(n-1)-1, so 0 and -1 need 1 bit, 1 needs 2 and 100 needs 8. The search stops at 32, which
// holds any int32.
int BitWriter::SignedBitsFor(std::initializer_list<std::int32_t> values) {
    int bits = 1;
    for (std::int32_t v : values) {
        int n = 1;
        while (n < 32 && !(v >= -(std::int64_t{1} << (n - 1)) && v < (std::int64_t{1} << (n - 1)))) ++n;
        bits = std::max(bits, n);
    }
    return bits;
}

// Gives the width of the largest value, with 0 for zero: 3 needs 2 bits and 4 needs 3. A style
// count of zero thus leads to index fields that take no space.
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

// Remembers where the subpath begins, since Close draws back to that point.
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

// Adds an ordinary line. If the pen already stands at the start, the line has no length and
// WriteEdges leaves it out.
Path& Path::Close() { return LineTo(startX, startY); }

Path Path::Rect(double x, double y, double w, double h) {
    Path p;
    p.MoveTo(x, y).LineTo(x + w, y).LineTo(x + w, y + h).LineTo(x, y + h).Close();
    return p;
}

Path Path::Circle(double cx, double cy, double radius) {
    // Eight quadratic arcs; the control point sits on the tangents' crossing.
    Path p;
    // Each arc spans 45 degrees. The tangents at its two ends cross at radius / cos(22.5 degrees),
    // about 1.082 times the radius, in the direction of the arc's middle.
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

// Only queues the record. Build adds the length field for codes from 0x80 up; below that, only the
// code byte is written and a payload is left out.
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

// FSCommand has no action of its own: it travels as a URL with this prefix, and the target string
// carries the arguments.
Actions& Actions::FsCommand(const std::string& command, const std::string& arguments) {
    return GetUrl("FSCommand:" + command, arguments);
}

Actions& Actions::GetUrl2(bool loadVariables, bool loadTarget, int method) {
    // As authoring tools write it: load-variables 0x80, load-target 0x40, the method in the low two bits.
    std::uint8_t flags = static_cast<std::uint8_t>((loadVariables ? 0x80 : 0) | (loadTarget ? 0x40 : 0) | (method & 3));
    return Raw(0x9A, {flags});
}

// Puts all values into one push action, each led by its type byte. The last one given ends up on
// top of the stack.
Actions& Actions::Push(std::initializer_list<Value> values) {
    BitWriter w;
    for (const Value& v : values) {
        switch (v.kind) {
        case Value::kString: w.U8(0); w.String(v.text); break;
        case Value::kFloat: {
            float f = static_cast<float>(v.number);
            std::uint32_t bits;
            // memcpy takes over the float's bit pattern without breaking the aliasing rules.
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
            // Constant pool indices have a short and a long form: 255 is written as 8 255, while
            // 256 becomes 9 0 1.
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

// Constant values in a later Push refer to these strings by position, counted from 0, so their
// order matters.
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

// The name has to be pushed before the value, because SetVariable pops the value first.
Actions& Actions::Set(const std::string& name, const Value& value) {
    return Push({Value::Str(name), value}).SetVariable();
}

// The two zero bytes hold the place of the offset. The record thus has its final size of 5 bytes
// before Build works out positions and fills the offset in.
Actions& Actions::Jump(const std::string& label) {
    records.push_back({0x99, {0, 0}, label});
    return *this;
}

// Uses the same placeholder as Jump, but the player pops a condition and jumps only when it is
// true.
Actions& Actions::If(const std::string& label) {
    records.push_back({0x9D, {0, 0}, label});
    return *this;
}

// Stores the index of the next record, as byte positions are not known before Build. A label set
// after the last record leads to the end byte. Reusing a name moves the label, also for jumps that
// were queued earlier.
Actions& Actions::Label(const std::string& label) {
    labels[label] = records.size();
    return *this;
}

// Raw records have neither code nor length; Build copies their bytes as they are. The block
// actions use them to put a body directly behind its header without counting it in the header's
// length.
Actions& Actions::RawBytes(const Bytes& bytes) {
    records.push_back({0, bytes, {}, true});
    return *this;
}

namespace {

// A block's code without its end-of-actions byte, to embed in another.
Bytes Body(const Actions& body) {
    // The body is built on its own, so its labels resolve against its own records and a jump
    // cannot cross the border of an embedded block. Build ends with a zero byte, so there is
    // always one to remove.
    Bytes code = body.Build();
    code.pop_back();
    return code;
}

}  // namespace

// The header record ends with the size of the body, which follows as raw bytes. That field has 16
// bits, so a body must stay below 65536 bytes.
Actions& Actions::DefineFunction(const std::string& name, const std::vector<std::string>& params, const Actions& body) {
    Bytes code = Body(body);
    BitWriter w;
    w.String(name);
    w.U16(static_cast<std::uint16_t>(params.size()));
    for (const auto& p : params) w.String(p);
    w.U16(static_cast<std::uint16_t>(code.size()));
    Raw(0x9B, w.Data());
    return RawBytes(code);
}

// Follows the layout of DefineFunction, with a register count and flags added. Each parameter
// names the register that receives it; register 0 makes it an ordinary variable instead.
Actions& Actions::DefineFunction2(const std::string& name, std::uint8_t registers, std::uint16_t flags,
                                  const std::vector<std::pair<std::uint8_t, std::string>>& params, const Actions& body) {
    Bytes code = Body(body);
    BitWriter w;
    w.String(name);
    w.U16(static_cast<std::uint16_t>(params.size()));
    w.U8(registers);
    w.U16(flags);
    for (const auto& [reg, param] : params) {
        w.U8(reg);
        w.String(param);
    }
    w.U16(static_cast<std::uint16_t>(code.size()));
    Raw(0x8E, w.Data());
    return RawBytes(code);
}

// The header gives the sizes of the three blocks, which follow in the order try, catch, finally. A
// missing block clears its flag and gets size 0. The catch name is written even without a catch
// block, because the field is part of the fixed layout.
Actions& Actions::Try(const Actions& body, const std::string& catchName, const Actions* catchBody,
                      const Actions* finallyBody) {
    Bytes tryCode = Body(body);
    Bytes catchCode = catchBody ? Body(*catchBody) : Bytes{};
    Bytes finallyCode = finallyBody ? Body(*finallyBody) : Bytes{};
    BitWriter w;
    w.U8(static_cast<std::uint8_t>((catchBody ? 0x01 : 0) | (finallyBody ? 0x02 : 0)));
    w.U16(static_cast<std::uint16_t>(tryCode.size()));
    w.U16(static_cast<std::uint16_t>(catchCode.size()));
    w.U16(static_cast<std::uint16_t>(finallyCode.size()));
    w.String(catchName);
    Raw(0x8F, w.Data());
    Bytes all = tryCode;
    all.insert(all.end(), catchCode.begin(), catchCode.end());
    all.insert(all.end(), finallyCode.begin(), finallyCode.end());
    return RawBytes(all);
}

Actions& Actions::With(const Actions& body) {
    Bytes code = Body(body);
    BitWriter w;
    // The size tells the player how far the object's scope reaches into the code that follows.
    w.U16(static_cast<std::uint16_t>(code.size()));
    Raw(0x94, w.Data());
    return RawBytes(code);
}

// Labels hold record indices, so they move up by the records already present: a label at 2
// appended to 5 records lands at 7. If both sides use a name, the appended label wins, and earlier
// jumps to that name follow it.
Actions& Actions::Append(const Actions& other) {
    std::size_t base = records.size();
    records.insert(records.end(), other.records.begin(), other.records.end());
    for (const auto& [name, index] : other.labels) labels[name] = base + index;
    return *this;
}

// Works in two passes, so that jumps can also lead forward: the first finds where each record
// starts, the second writes. A record takes 1 byte below 0x80, 3 plus its payload from 0x80 up,
// and just its payload when raw. The extra entry in start marks the end of the code.
Bytes Actions::Build() const {
    std::vector<std::size_t> start(records.size() + 1, 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::size_t size = records[i].raw ? records[i].payload.size() : records[i].code >= 0x80 ? 3 + records[i].payload.size() : 1;
        start[i + 1] = start[i] + size;
    }
    BitWriter w;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        if (r.raw) {
            w.Append(r.payload);
            continue;
        }
        w.U8(r.code);
        if (r.code < 0x80) continue;
        Bytes payload = r.payload;
        if (!r.target.empty()) {
            auto it = labels.find(r.target);
            if (it == labels.end()) throw std::logic_error("unknown action label " + r.target);
            // Offsets count from the end of the jump record. For a 5-byte jump at position 0, a
            // label at 6 gives 1 and a label at 0 gives -5, stored as FB FF.
            auto offset = static_cast<std::int32_t>(start[it->second]) - static_cast<std::int32_t>(start[i + 1]);
            payload = {static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8)};
        }
        w.U16(static_cast<std::uint16_t>(payload.size()));
        w.Append(payload);
    }
    w.U8(0);
    return w.Data();
}

// A body below 63 bytes has its size in the low six bits of the header word. The value 63
// announces a separate 32-bit length, so a body of exactly 63 bytes takes the long form too.
// ShowFrame, code 1 with no body, becomes 40 00.
Bytes EncodeTag(std::uint16_t code, const Bytes& body) {
    Bytes out;
    out.reserve(body.size() + 6);
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    if (body.size() < 63) {
        u16((code << 6) | static_cast<std::uint32_t>(body.size()));
    } else {
        u16((code << 6) | 0x3Fu);
        u16(static_cast<std::uint32_t>(body.size()) & 0xFFFFu);
        u16(static_cast<std::uint32_t>(body.size()) >> 16);
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The four values share one width, which is written first in 5 bits. The order is both x values,
// then both y values. An all-zero rectangle takes 9 bits, padded to 2 bytes.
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
    // Scale and rotation are optional groups, each with a width of its own. An identity matrix
    // needs only two clear flags and a zero translation width, 7 bits that fill one byte.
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
    // Width 0 stands for no translation; the two SignedBits calls then write nothing.
    int n = (tx == 0 && ty == 0) ? 0 : BitWriter::SignedBitsFor({tx, ty});
    w.Bits(static_cast<std::uint32_t>(n), 5);
    w.SignedBits(tx, n);
    w.SignedBits(ty, n);
    return w.Data();
}

Bytes EncodeColorTransform(const ColorTransform& cx, bool withAlpha) {
    // Multipliers are 8.8 fixed point, so 1.0 becomes 256, the neutral value that the test below
    // looks for.
    auto mul = [](double v) { return static_cast<std::int32_t>(std::lround(v * 256)); };
    std::int32_t m[4] = {mul(cx.mulR), mul(cx.mulG), mul(cx.mulB), mul(cx.mulA)};
    std::int32_t a[4] = {cx.addR, cx.addG, cx.addB, cx.addA};
    int channels = withAlpha ? 4 : 3;
    bool hasMul = false, hasAdd = false;
    int n = 1;
    // One changed channel makes its whole group appear, so this loop has to finish before the next
    // can size the common width. Without alpha, a change to the alpha channel is ignored.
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
    // The flag for the added terms comes first, although the multipliers are written before them.
    w.Bits(hasAdd, 1);
    w.Bits(hasMul, 1);
    w.Bits(static_cast<std::uint32_t>(n), 4);
    if (hasMul)
        for (int i = 0; i < channels; ++i) w.SignedBits(m[i], n);
    if (hasAdd)
        for (int i = 0; i < channels; ++i) w.SignedBits(a[i], n);
    return w.Data();
}

// Tags are kept encoded and back to back, so Movie::Build can copy the buffer as it stands.
Timeline& Timeline::RawTag(std::uint16_t code, const Bytes& body) {
    Bytes t = EncodeTag(code, body);
    tags.insert(tags.end(), t.begin(), t.end());
    return *this;
}

// Flag bits announce the optional fields, which then follow in a fixed order that differs from the
// order of the bits. A characterId of 0 is left out, which is how Move addresses whatever already
// stands at a depth.
Timeline& Timeline::Place(std::uint16_t characterId, std::uint16_t depth, const PlaceOptions& options) {
    BitWriter w;
    std::uint8_t flags = 0;
    if (options.clipDepth) flags |= 0x40;
    if (!options.clipActions.empty()) flags |= 0x80;
    if (options.ratio) flags |= 0x10;
    if (!options.name.empty()) flags |= 0x20;
    if (options.colorTransform) flags |= 0x08;
    if (options.matrix) flags |= 0x04;
    if (characterId != 0) flags |= 0x02;
    if (options.move) flags |= 0x01;
    w.U8(flags);
    // Filters, a blend mode or the explicit option call for tag 70, which has a second flag byte.
    // Otherwise the plainer tag 26 is written.
    const bool third = options.placeObject3 || !options.filters.empty() || options.blendMode;
    if (third) w.U8(static_cast<std::uint8_t>((options.placeObject3 || !options.filters.empty() ? 0x01 : 0) |
                                              (options.blendMode ? 0x02 : 0)));
    w.U16(depth);
    if (characterId != 0) w.U16(characterId);
    if (options.matrix) w.Append(EncodeMatrix(*options.matrix));
    if (options.colorTransform) w.Append(EncodeColorTransform(*options.colorTransform, true));
    if (options.ratio) w.U16(*options.ratio);
    if (!options.name.empty()) w.String(options.name);
    if (options.clipDepth) w.U16(*options.clipDepth);
    // The filter bytes are copied as given, so they must already begin with their count, as the
    // empty list below does.
    if (!options.filters.empty()) {
        w.Append(options.filters);
    } else if (options.placeObject3) {
        w.U8(0);  // no filters
    }
    if (options.blendMode) w.U8(*options.blendMode);
    if (!options.clipActions.empty()) {
        // The block opens with the union of all events, then gives each handler its own events,
        // code size and code. An event word of zero ends the list, so a handler needs at least one
        // event. Event words of 32 bits are the form used from SWF 6 on.
        std::uint32_t all = 0;
        for (const auto& [events, actions] : options.clipActions) all |= events;
        w.U16(0);
        w.U32(all);
        for (const auto& [events, actions] : options.clipActions) {
            const Bytes code = actions.Build();
            w.U32(events);
            w.U32(static_cast<std::uint32_t>(code.size()));
            w.Append(code);
        }
        w.U32(0);
    }
    return RawTag(third ? 70 : 26, w.Data());
}

Timeline& Timeline::PlaceAt(std::uint16_t characterId, std::uint16_t depth, double x, double y,
                            const std::string& name) {
    PlaceOptions o;
    o.matrix = Matrix::Translate(x, y);
    o.name = name;
    return Place(characterId, depth, o);
}

// This older tag has no flags: id, depth and matrix are always present, so it can place a
// character but not move one.
Timeline& Timeline::PlaceObject1(std::uint16_t characterId, std::uint16_t depth, const Matrix& matrix) {
    BitWriter w;
    w.U16(characterId);
    w.U16(depth);
    w.Append(EncodeMatrix(matrix));
    return RawTag(4, w.Data());
}

// Id 0 together with the move flag keeps the character at this depth and replaces its matrix.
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

// A set envelopeCount is written instead of the real number of points and is enough to raise the
// envelope flag. The stated count can therefore differ from the points that follow.
Bytes SoundInfo::Build() const {
    BitWriter w;
    w.U8(static_cast<std::uint8_t>((syncStop ? 0x20 : 0) | (syncNoMultiple ? 0x10 : 0) | (!envelope.empty() || envelopeCount ? 0x08 : 0) |
                                   (loops ? 0x04 : 0) | (outPoint ? 0x02 : 0) | (inPoint ? 0x01 : 0)));
    if (inPoint) w.U32(*inPoint);
    if (outPoint) w.U32(*outPoint);
    if (loops) w.U16(*loops);
    if (!envelope.empty() || envelopeCount) {
        w.U8(envelopeCount ? *envelopeCount : static_cast<std::uint8_t>(envelope.size()));
        for (const Point& p : envelope) {
            w.U32(p.position);
            w.U16(p.left);
            w.U16(p.right);
        }
    }
    return w.Data();
}

Timeline& Timeline::StartSound(std::uint16_t soundId, const SoundInfo& info) {
    BitWriter w;
    w.U16(soundId);
    Bytes body = w.Data();
    const Bytes record = info.Build();
    body.insert(body.end(), record.begin(), record.end());
    return RawTag(15, body);
}

Timeline& Timeline::StartSound(std::uint16_t soundId) {
    BitWriter w;
    w.U16(soundId);
    // A zero flag byte is a complete sound info record without options.
    w.U8(0);
    return RawTag(15, w.Data());
}

Timeline& Timeline::SoundStreamHead(int format, int rateIndex, bool sixteenBit, bool stereo,
                                    std::uint16_t samplesPerFrame) {
    BitWriter w;
    // Format 2, rate index 3, 16-bit and stereo give 0x2F; the playback byte then keeps only 0x0F.
    const std::uint8_t f = static_cast<std::uint8_t>((format << 4) | ((rateIndex & 3) << 2) | (sixteenBit ? 2 : 0) | (stereo ? 1 : 0));
    w.U8(f & 0x0F);  // the playback format: the same rate and size
    w.U8(f);
    w.U16(samplesPerFrame);
    if (format == 2) w.U16(0);  // latency seek
    return RawTag(45, w.Data());
}

Timeline& Timeline::SoundStreamBlock(const Bytes& data) { return RawTag(19, data); }

// Movie::Build reports this counter in the header. A ShowFrame tag added through RawTag would not
// be counted.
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

namespace {

// The value 255 is the marker for the long form, so a count of 255 is itself written as FF FF 00.
void WriteCount(BitWriter& w, std::size_t n) {
    if (n < 255) {
        w.U8(static_cast<std::uint8_t>(n));
    } else {
        w.U8(0xFF);
        w.U16(static_cast<std::uint16_t>(n));
    }
}

// A gradient wins over a bitmap and a bitmap over a solid colour; with none of them set, the
// default Rgba is written as a solid fill. Colours carry alpha only from shape version 3 on.
void WriteFill(BitWriter& w, const Fill& f, int shapeVersion) {
    auto colour = [&](Rgba c) { shapeVersion >= 3 ? WriteRgba(w, c) : WriteRgb(w, c); };
    if (f.gradient) {
        const GradientFill& g = *f.gradient;
        w.U8(g.kind == GradientFill::kLinear ? 0x10 : g.kind == GradientFill::kRadial ? 0x12 : 0x13);
        w.Append(EncodeMatrix(g.matrix));
        // The spread takes the top two bits, the interpolation the next two and the number of
        // stops the low four, so no more than 15 stops can be stated.
        w.U8(static_cast<std::uint8_t>((g.spread << 6) | (g.linearRgb ? 0x10 : 0) | (g.stops.size() & 0x0F)));
        for (const auto& [ratio, c] : g.stops) {
            w.U8(ratio);
            colour(c);
        }
        // Only the focal kind has this field, a signed 8.8 number: 0.4 becomes 102 and -0.5
        // becomes -128.
        if (g.kind == GradientFill::kFocal) w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(g.focal * 256))));
    } else if (f.bitmap) {
        const BitmapFill& b = *f.bitmap;
        // Repeating is 0x40 and clipped is 0x41; adding 2 turns smoothing off.
        w.U8(static_cast<std::uint8_t>(b.repeat ? (b.smooth ? 0x40 : 0x42) : (b.smooth ? 0x41 : 0x43)));
        w.U16(b.bitmapId);
        w.Append(EncodeMatrix(b.matrix));
    } else {
        w.U8(0x00);
        colour(f.solid.value_or(Rgba{}));
    }
}

// Caps, joins and unscaled widths exist only in the line style of shape version 4, so one line
// that fails this test makes DefineShape choose that version.
bool IsPlainLine(const LineStyle& l) {
    return l.startCap == 0 && l.endCap == 0 && l.join == 0 && !l.noScale;
}

// Edges of the parts, each part opening with a style change that selects its
// fill (as fill style 1) and its line. Coordinates times unit give twips.
struct StyledPath {
    // Borrowed from the caller's parts, which must stay in place until the edges are written.
    const Path* path;
    // Indices count from 1; 0 means no fill or no line.
    std::uint32_t fill, line;
};

// Rounds absolute positions and takes deltas between the rounded values, so rounding errors do not
// pile up along a path. The pen carries over from one part to the next. With styles off, only
// moves and edges are written, as the end outline of a morph needs.
void WriteEdges(BitWriter& w, const std::vector<StyledPath>& parts, int fillBits, int lineBits, double unit,
                bool styles = true) {
    auto twips = [&](double v) { return static_cast<std::int32_t>(std::lround(v * unit)); };
    std::int32_t penX = 0, penY = 0;
    auto straight = [&](std::int32_t dx, std::int32_t dy) {
        // The field below stores n - 2, so the width is at least 2. The 17 bits of the longest
        // allowed delta give 15, the most that four bits hold.
        int n = std::max(2, BitWriter::SignedBitsFor({dx, dy}));
        w.Bits(1, 1);  // edge
        w.Bits(1, 1);  // straight
        w.Bits(static_cast<std::uint32_t>(n - 2), 4);
        // A slanted line carries both deltas. A horizontal or vertical one carries a single delta
        // and a bit that tells the axis.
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
    for (const auto& part : parts) {
        bool first = true;
        for (const auto& s : part.path->Segments()) {
            std::int32_t x = twips(s.x), y = twips(s.y);
            // The first segment needs this record even if it is a line or curve, because the
            // part's styles are selected here. Such a part begins at the current pen position.
            if (s.kind == Path::Segment::kMove || first) {
                std::int32_t mx = s.kind == Path::Segment::kMove ? x : penX;
                std::int32_t my = s.kind == Path::Segment::kMove ? y : penY;
                // Styles are selected once per part. Later moves keep them, so the subpaths of one
                // part share a fill.
                const bool withStyles = first && styles;
                w.Bits(0, 1);  // style change
                w.Bits(0, 1);  // no new styles
                w.Bits(withStyles && lineBits > 0, 1);
                w.Bits(withStyles && fillBits > 0, 1);  // fill style 1
                w.Bits(withStyles && fillBits > 0, 1);  // fill style 0
                w.Bits(1, 1);                           // move to
                int n = BitWriter::SignedBitsFor({mx, my});
                w.Bits(static_cast<std::uint32_t>(n), 5);
                w.SignedBits(mx, n);
                w.SignedBits(my, n);
                if (withStyles && fillBits > 0) {
                    // Fill style 0 is set to none and the part's own index, which may also be 0,
                    // goes to fill style 1. This replaces whatever the previous part had selected.
                    w.Bits(0, fillBits);
                    w.Bits(part.fill, fillBits);
                }
                if (withStyles && lineBits > 0) w.Bits(part.line, lineBits);
                penX = mx;
                penY = my;
                first = false;
                // A move is complete here, while a leading line or curve still has its edge to
                // write.
                if (s.kind == Path::Segment::kMove) continue;
            }
            if (s.kind == Path::Segment::kLine) {
                std::int32_t dx = x - penX, dy = y - penY;
                // A delta of 100000 twips gives 2 pieces of 50000. A delta of exactly 65535 is
                // split as well, because the division already yields 1.
                int pieces = 1 + static_cast<int>(std::max(std::abs(dx), std::abs(dy)) / kMaxDelta);
                std::int32_t doneX = 0, doneY = 0;
                for (int i = 1; i <= pieces; ++i) {
                    // Each piece ends at a fraction of the whole delta instead of adding a rounded
                    // step, so the last one arrives exactly at dx, dy.
                    std::int32_t tx = dx * i / pieces, ty = dy * i / pieces;
                    if (tx - doneX != 0 || ty - doneY != 0) straight(tx - doneX, ty - doneY);
                    doneX = tx;
                    doneY = ty;
                }
            } else {
                std::int32_t cx = twips(s.cx), cy = twips(s.cy);
                // The control point is relative to the pen, but the end point is relative to the
                // control point.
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
    // A style change record with no flag set marks the end.
    w.Bits(0, 6);  // end of shape
}

// Widens the bounds passed in, so several paths can share one set that starts out inverted.
// Control points count too: the box may be larger than a curve but never cuts it off. The pad adds
// half the line width on each side.
void PathBounds(const Path& path, double pad, double& minX, double& minY, double& maxX, double& maxY) {
    for (const auto& s : path.Segments()) {
        for (auto [x, y] : {std::pair{s.x, s.y}, std::pair{s.kind == Path::Segment::kCurve ? s.cx : s.x,
                                                        s.kind == Path::Segment::kCurve ? s.cy : s.y}}) {
            minX = std::min(minX, x - pad);
            maxX = std::max(maxX, x + pad);
            minY = std::min(minY, y - pad);
            maxY = std::max(maxY, y + pad);
        }
    }
}

}  // namespace

// Gradients are defined on a square of 32768 twips centred on the origin. The scale stretches it
// to the box and the translation moves it to the box's middle: a width of 100 pixels gives 2000 /
// 32768, about 0.061.
Matrix GradientFill::Box(double x, double y, double w, double h) {
    Matrix m;
    m.scaleX = w * kTwips / 32768.0;
    m.scaleY = h * kTwips / 32768.0;
    m.translateX = x + w / 2;
    m.translateY = y + h / 2;
    return m;
}

// A bitmap fill measures in bitmap pixels and the shape in twips, so drawing at original size
// already needs a scale of 20.
Matrix BitmapFill::At(double x, double y, double scale) {
    Matrix m;
    m.scaleX = m.scaleY = scale * kTwips;
    m.translateX = x;
    m.translateY = y;
    return m;
}

std::uint16_t Movie::DefineShape(const std::vector<ShapePart>& parts, int shapeVersion) {
    std::vector<Fill> fills;
    std::vector<LineStyle> lines;
    bool alpha = false, styled = false;
    for (const auto& part : parts) {
        // A paint takes precedence over a plain fill. The style lists grow in part order, which
        // the numbering further down depends on.
        if (part.paint) {
            fills.push_back(*part.paint);
            if (part.paint->solid) alpha |= part.paint->solid->a != 255;
            if (part.paint->gradient)
                for (const auto& stop : part.paint->gradient->stops) alpha |= stop.second.a != 255;
        } else if (part.fill) {
            fills.push_back(Fill{part.fill, {}, {}});
            alpha |= part.fill->a != 255;
        }
        if (part.line) {
            lines.push_back(*part.line);
            alpha |= part.line->color.a != 255;
            styled |= !IsPlainLine(*part.line);
        }
    }
    // Version 0 lets the parts decide: 4 for special line styles, 3 for alpha, 2 for more than 254
    // styles in a list, else 1. A version given by the caller is used as it is, and below 3 alpha
    // values are dropped.
    if (shapeVersion == 0)
        shapeVersion = styled ? 4 : alpha ? 3 : (fills.size() > 254 || lines.size() > 254 ? 2 : 1);

    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& part : parts) PathBounds(part.path, part.line ? part.line->width / 2 : 0, minX, minY, maxX, maxY);
    // Without any segment the bounds are still inverted at 1e9, which would not fit a twip value,
    // so an empty shape gets a zero box.
    if (minX > maxX) minX = maxX = minY = maxY = 0;

    std::uint16_t id = Allocate();
    BitWriter w;
    w.U16(id);
    w.Append(EncodeRect(ToTwips(minX), ToTwips(maxX), ToTwips(minY), ToTwips(maxY)));
    if (shapeVersion >= 4) {
        w.Append(EncodeRect(ToTwips(minX), ToTwips(maxX), ToTwips(minY), ToTwips(maxY)));
        w.U8(0);  // even-odd fills, no scaling or non-scaling strokes noted
    }
    WriteCount(w, fills.size());
    for (const Fill& f : fills) WriteFill(w, f, shapeVersion);
    WriteCount(w, lines.size());
    for (const auto& l : lines) {
        w.U16(static_cast<std::uint16_t>(ToTwips(l.width)));
        // The newer line style packs caps, join and flags into two bytes; noScale sets both the
        // horizontal and the vertical bit. The miter limit is present only for join 2, as 8.8
        // fixed point, so a limit of 3 becomes 768.
        if (shapeVersion >= 4) {
            w.Bits(static_cast<std::uint32_t>(l.startCap), 2);
            w.Bits(static_cast<std::uint32_t>(l.join), 2);
            w.Bits(0, 1);  // no fill
            w.Bits(l.noScale, 1);
            w.Bits(l.noScale, 1);
            w.Bits(0, 1);  // pixel hinting
            w.Bits(0, 5);
            w.Bits(0, 1);  // no close
            w.Bits(static_cast<std::uint32_t>(l.endCap), 2);
            if (l.join == 2) w.U16(static_cast<std::uint16_t>(std::lround(l.miterLimit * 256)));
            WriteRgba(w, l.color);
        } else {
            shapeVersion >= 3 ? WriteRgba(w, l.color) : WriteRgb(w, l.color);
        }
    }
    // Index 0 means none, so the width has to hold the count itself: 3 fills need 2 bits and 4
    // need 3.
    const int fillBits = BitWriter::UnsignedBitsFor({static_cast<std::uint32_t>(fills.size())});
    const int lineBits = BitWriter::UnsignedBitsFor({static_cast<std::uint32_t>(lines.size())});
    w.Bits(static_cast<std::uint32_t>(fillBits), 4);
    w.Bits(static_cast<std::uint32_t>(lineBits), 4);
    std::vector<StyledPath> styledParts;
    std::uint32_t fillIndex = 0, lineIndex = 0;
    // Numbers the styles from 1 in the order the lists were filled, with 0 for a part that lacks
    // one. The conditions here must match those of the first loop, or the parts would point at the
    // wrong styles.
    for (const auto& part : parts)
        styledParts.push_back({&part.path, (part.paint || part.fill) ? ++fillIndex : 0, part.line ? ++lineIndex : 0});
    WriteEdges(w, styledParts, fillBits, lineBits, kTwips);
    // Tag codes indexed by shape version. The clamp keeps the index from 1 to 4, so entry 0 only
    // fills the place.
    static constexpr std::uint16_t kCodes[] = {2, 2, 22, 32, 83};
    RawTag(kCodes[std::clamp(shapeVersion, 1, 4)], w.Data());
    return id;
}

// The player pairs the edges of both outlines in order, so the start and end path of a part need
// the same sequence of segments. Each part has one solid fill that blends from its start to its
// end colour, and no lines.
std::uint16_t Movie::DefineMorphShape(const std::vector<MorphPart>& parts) {
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    double eMinX = 1e9, eMinY = 1e9, eMaxX = -1e9, eMaxY = -1e9;
    for (const auto& part : parts) {
        PathBounds(part.start, 0, minX, minY, maxX, maxY);
        PathBounds(part.end, 0, eMinX, eMinY, eMaxX, eMaxY);
    }
    std::uint16_t id = Allocate();
    BitWriter w;
    w.U16(id);
    w.Append(EncodeRect(ToTwips(minX), ToTwips(maxX), ToTwips(minY), ToTwips(maxY)));
    w.Append(EncodeRect(ToTwips(eMinX), ToTwips(eMaxX), ToTwips(eMinY), ToTwips(eMaxY)));
    BitWriter styles;
    WriteCount(styles, parts.size());
    for (const auto& part : parts) {
        styles.U8(0x00);
        WriteRgba(styles, part.startFill);
        WriteRgba(styles, part.endFill);
    }
    WriteCount(styles, 0);
    const int fillBits = BitWriter::UnsignedBitsFor({static_cast<std::uint32_t>(parts.size())});
    BitWriter startEdges, endEdges;
    startEdges.Bits(static_cast<std::uint32_t>(fillBits), 4);
    startEdges.Bits(0, 4);
    // The end outline selects no styles of its own; those of the start edges apply. Both index
    // widths are therefore 0.
    endEdges.Bits(0, 4);
    endEdges.Bits(0, 4);
    std::vector<StyledPath> starts, ends;
    std::uint32_t index = 0;
    for (const auto& part : parts) {
        ++index;
        starts.push_back({&part.start, index, 0});
        ends.push_back({&part.end, 0, 0});
    }
    WriteEdges(startEdges, starts, fillBits, 0, kTwips);
    WriteEdges(endEdges, ends, 0, 0, kTwips, false);
    const Bytes& styleBytes = styles.Data();
    const Bytes& startBytes = startEdges.Data();
    // Counts from just behind this field to the end edges, so a reader can find them without
    // parsing the start edges.
    w.U32(static_cast<std::uint32_t>(styleBytes.size() + startBytes.size()));
    w.Append(styleBytes);
    w.Append(startBytes);
    w.Append(endEdges.Data());
    RawTag(46, w.Data());
    return id;
}

// Outlines, advances and kerning are in font units, so the edges are written with a unit of 1
// instead of 20. The font3 option changes only the tag code, although that format's units are 20
// times finer; the caller has to scale the numbers for it.
std::uint16_t Movie::DefineFont(const std::string& name, const std::vector<GlyphOutline>& glyphs, double ascent,
                                double descent, bool font3, const std::vector<KerningPair>& kerning) {
    std::uint16_t id = Allocate();
    std::vector<Bytes> shapes;
    for (const auto& g : glyphs) {
        BitWriter shape;
        shape.Bits(1, 4);  // one fill bit
        shape.Bits(0, 4);
        WriteEdges(shape, {{&g.outline, 1, 0}}, 1, 0, 1.0);
        shapes.push_back(shape.Data());
    }
    BitWriter table;
    // Offsets count from the start of the table. The first shape follows one offset per glyph and
    // the offset of the code table, so 3 glyphs give 16.
    std::uint32_t offset = static_cast<std::uint32_t>((glyphs.size() + 1) * 4);
    for (const Bytes& shape : shapes) {
        table.U32(offset);
        offset += static_cast<std::uint32_t>(shape.size());
    }
    table.U32(offset);  // the code table follows the shapes
    for (const Bytes& shape : shapes) table.Append(shape);
    // Codes, advances and bounds are parallel lists in the order of the shapes. The glyph indices
    // in DefineText refer to that same order.
    for (const auto& g : glyphs) table.U16(g.code);
    table.U16(static_cast<std::uint16_t>(std::lround(ascent)));
    table.U16(static_cast<std::uint16_t>(std::lround(descent)));
    table.U16(0);  // leading
    for (const auto& g : glyphs) table.U16(static_cast<std::uint16_t>(std::lround(g.advance)));
    // The layout calls for one box per glyph ahead of the kerning pairs; an empty one takes 2
    // bytes.
    for (std::size_t i = 0; i < glyphs.size(); ++i) table.Append(EncodeRect(0, 0, 0, 0));
    table.U16(static_cast<std::uint16_t>(kerning.size()));
    for (const auto& pair : kerning) {
        table.U16(pair.first);
        table.U16(pair.second);
        table.U16(static_cast<std::uint16_t>(pair.adjustment));
    }
    BitWriter w;
    w.U16(id);
    w.U8(0x80 | 0x08 | 0x04);  // layout, wide offsets, wide codes
    w.U8(1);
    w.U8(static_cast<std::uint8_t>(name.size()));
    for (char c : name) w.U8(static_cast<std::uint8_t>(c));
    w.U16(static_cast<std::uint16_t>(glyphs.size()));
    w.Append(table.Data());
    RawTag(font3 ? 75 : 48, w.Data());
    return id;
}

// Goes over the records twice, because the bit widths for glyph indices and advances stand ahead
// of the records and must be known before the first glyph is written.
std::uint16_t Movie::DefineText(const std::vector<TextGlyphs>& records, bool withAlpha) {
    std::uint16_t id = Allocate();
    std::uint32_t maxIndex = 0;
    std::int32_t maxAdvance = 0;
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& r : records) {
        double x = r.x;
        for (const auto& [index, advance] : r.glyphs) {
            maxIndex = std::max<std::uint32_t>(maxIndex, index);
            maxAdvance = std::max(maxAdvance, std::abs(ToTwips(advance)));
            x += advance;
        }
        minX = std::min(minX, r.x);
        maxX = std::max(maxX, x);
        // No glyph outlines are at hand here, so the height of the box is estimated: one text
        // height above the baseline and a quarter below.
        minY = std::min(minY, r.y - r.height);
        maxY = std::max(maxY, r.y + r.height / 4);
    }
    const int glyphBits = BitWriter::UnsignedBitsFor({maxIndex});
    // Testing both signs gives a width that fits an advance in either direction: 100 twips need 8
    // bits.
    const int advanceBits = BitWriter::SignedBitsFor({maxAdvance, -maxAdvance});
    BitWriter w;
    w.U16(id);
    w.Append(EncodeRect(ToTwips(minX), ToTwips(maxX), ToTwips(minY), ToTwips(maxY)));
    w.Append(EncodeMatrix({}));
    w.U8(static_cast<std::uint8_t>(glyphBits));
    w.U8(static_cast<std::uint8_t>(advanceBits));
    for (const auto& r : records) {
        w.U8(0x80 | 0x08 | 0x04 | 0x02 | 0x01);  // font, colour, y and x
        w.U16(r.fontId);
        withAlpha ? WriteRgba(w, r.color) : WriteRgb(w, r.color);
        w.U16(static_cast<std::uint16_t>(ToTwips(r.x)));
        w.U16(static_cast<std::uint16_t>(ToTwips(r.y)));
        w.U16(static_cast<std::uint16_t>(ToTwips(r.height)));
        // The count has one byte, so a record can state at most 255 glyphs.
        w.U8(static_cast<std::uint8_t>(r.glyphs.size()));
        for (const auto& [index, advance] : r.glyphs) {
            w.Bits(index, glyphBits);
            w.SignedBits(ToTwips(advance), advanceBits);
        }
        // Glyph entries are packed as bits, but the next record starts on a byte boundary.
        w.Align();
    }
    w.U8(0);
    RawTag(withAlpha ? 33 : 11, w.Data());
    return id;
}

// This older button has neither colour transforms nor conditions: a single action block runs on a
// click.
std::uint16_t Movie::DefineButton1(const std::vector<ButtonState>& states, const Actions& actions) {
    std::uint16_t id = Allocate();
    BitWriter w;
    w.U16(id);
    for (const auto& s : states) {
        w.U8(static_cast<std::uint8_t>((s.hitTest << 3) | (s.down << 2) | (s.over << 1) | int{s.up}));
        w.U16(s.characterId);
        w.U16(s.depth);
        w.Append(EncodeMatrix(s.matrix));
    }
    w.U8(0);
    w.Append(actions.Build());
    RawTag(7, w.Data());
    return id;
}

// Each pixel takes four bytes, alpha or zero first, then red, green and blue, so rows need no
// padding. The pixels are compressed behind the uncompressed format and size fields.
std::uint16_t Movie::DefineBitsLossless(int width, int height, const std::vector<std::uint32_t>& argb, bool withAlpha) {
    Bytes raw;
    for (std::uint32_t p : argb) {
        std::uint32_t a = withAlpha ? p >> 24 : 255;
        auto channel = [&](int shift) {
            std::uint32_t c = (p >> shift) & 0xFF;
            // Adding 127 rounds the division: 200 at alpha 128 gives 25727 / 255, so 100. At alpha
            // 0 the colour becomes 0.
            return static_cast<std::uint8_t>(withAlpha ? (c * a + 127) / 255 : c);  // the second form is premultiplied
        };
        raw.push_back(withAlpha ? static_cast<std::uint8_t>(a) : 0);
        raw.push_back(channel(16));
        raw.push_back(channel(8));
        raw.push_back(channel(0));
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    BitWriter w;
    w.U8(5);
    w.U16(static_cast<std::uint16_t>(width));
    w.U16(static_cast<std::uint16_t>(height));
    w.Append(packed);
    return DefineRaw(withAlpha ? 36 : 20, w.Data());
}

// Palette and index rows are compressed together, the palette first. With alpha, the palette
// colours are premultiplied and take four bytes instead of three.
std::uint16_t Movie::DefineBitsLosslessPalette(int width, int height, const std::vector<Rgba>& palette,
                                               const std::vector<std::uint8_t>& indices, bool withAlpha) {
    Bytes raw;
    for (Rgba c : palette) {
        std::uint32_t a = withAlpha ? c.a : 255;
        auto pre = [&](std::uint8_t v) { return static_cast<std::uint8_t>(withAlpha ? (v * a + 127) / 255 : v); };
        raw.push_back(pre(c.r));
        raw.push_back(pre(c.g));
        raw.push_back(pre(c.b));
        if (withAlpha) raw.push_back(static_cast<std::uint8_t>(a));
    }
    // Index rows are padded to a multiple of four bytes, so a width of 5 takes 8. The padding is
    // written as 0.
    const int rowBytes = (width + 3) & ~3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < rowBytes; ++x)
            raw.push_back(x < width ? indices[static_cast<std::size_t>(y) * width + x] : 0);
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    BitWriter w;
    w.U8(3);
    w.U16(static_cast<std::uint16_t>(width));
    w.U16(static_cast<std::uint16_t>(height));
    // Stored as the count less one, which lets 256 entries fit a byte; the palette must have at
    // least one.
    w.U8(static_cast<std::uint8_t>(palette.size() - 1));
    w.Append(packed);
    return DefineRaw(withAlpha ? 36 : 20, w.Data());
}

std::uint16_t Movie::DefineBitsJpeg2(const Bytes& jpeg) { return DefineRaw(21, jpeg); }

// The alpha plane follows the JPEG data and is compressed on its own. The length in front of the
// JPEG data tells where it begins.
std::uint16_t Movie::DefineBitsJpeg3(const Bytes& jpeg, const std::vector<std::uint8_t>& alpha) {
    uLongf size = compressBound(static_cast<uLong>(alpha.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, alpha.data(), static_cast<uLong>(alpha.size()), 9);
    packed.resize(size);
    BitWriter w;
    w.U32(static_cast<std::uint32_t>(jpeg.size()));
    w.Append(jpeg);
    w.Append(packed);
    return DefineRaw(35, w.Data());
}

// The image depends on the separate tables tag, so that tag has to come first.
std::uint16_t Movie::DefineBitsWithTables(const Bytes& tables, const Bytes& image) {
    RawTag(8, tables);
    return DefineRaw(6, image);
}

std::uint16_t Movie::DefineRaw(std::uint16_t code, const Bytes& bodyAfterId) {
    std::uint16_t id = Allocate();
    BitWriter w;
    w.U16(id);
    w.Append(bodyAfterId);
    RawTag(code, w.Data());
    return id;
}

std::uint16_t Movie::DefineRect(double x, double y, double w, double h, Rgba fill, std::optional<LineStyle> line) {
    return DefineShape({ShapePart{Path::Rect(x, y, w, h), fill, line}});
}

std::uint16_t Movie::DefineCircle(double cx, double cy, double radius, Rgba fill) {
    return DefineShape({ShapePart{Path::Circle(cx, cy, radius), fill, {}}});
}

// The sprite's tags are nested in the body and need an end tag of their own. They are copied now,
// so later changes to the sprite do not reach the movie.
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

// A font without glyphs carries only its name, and the player draws with an installed font.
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
    // Font 0 asks for a shared device font, defined on first use and kept for later fields. Its
    // tag has to be written before the field's tag, which refers to it.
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
    if (text.wordWrap) flags |= 0x40;
    if (text.multiline) flags |= 0x20;
    if (text.password) flags |= 0x10;
    // A negative maxLength means no limit; 0 is a real limit and is written.
    if (text.maxLength >= 0) flags |= 0x02;
    // The layout fields are written all together or not at all. A single margin therefore brings
    // an alignment along, and an unset one becomes 0 below.
    const bool layout = text.align >= 0 || text.leftMargin != 0 || text.rightMargin != 0 || text.indent != 0 ||
                        text.leading != 0;
    w.U8(flags);
    w.U8(static_cast<std::uint8_t>((text.autoSize ? 0x40 : 0) | (layout ? 0x20 : 0) | (text.noSelect ? 0x10 : 0) |
                                   (text.border ? 0x08 : 0) | (text.html ? 0x02 : 0) | (text.useOutlines ? 0x01 : 0)));
    w.U16(font);
    w.U16(static_cast<std::uint16_t>(ToTwips(text.fontHeight)));
    WriteRgba(w, text.color);
    if (text.maxLength >= 0) w.U16(static_cast<std::uint16_t>(text.maxLength));
    if (layout) {
        w.U8(static_cast<std::uint8_t>(std::max(text.align, 0)));
        w.U16(static_cast<std::uint16_t>(ToTwips(text.leftMargin)));
        w.U16(static_cast<std::uint16_t>(ToTwips(text.rightMargin)));
        w.U16(static_cast<std::uint16_t>(ToTwips(text.indent)));
        w.U16(static_cast<std::uint16_t>(ToTwips(text.leading)));
    }
    w.String(text.variable);
    // The text is present only if flag 0x80 was set, so both tests must stay the same. The
    // variable name is written even when empty.
    if (!text.text.empty()) w.String(text.text);
    RawTag(37, w.Data());
    return id;
}

// Writes state records and condition blocks into separate buffers first, because the offset
// between them has to stand in front of both.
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
    // A zero flag byte ends the list, so each state must have at least one of its four flags set.
    records.U8(0);
    BitWriter conditions;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto& a = actions[i];
        Bytes code = a.actions.Build();
        bool last = i + 1 == actions.size();
        // The size leads from one block to the next and covers itself, the two condition bytes and
        // the code: 10 bytes of code give 14. The last block says 0.
        conditions.U16(last ? 0 : static_cast<std::uint16_t>(4 + code.size()));
        conditions.U8(static_cast<std::uint8_t>((a.onReleaseOutside ? 0x40 : 0) | (a.onDragOver ? 0x20 : 0) |
                                                (a.onDragOut ? 0x10 : 0) | (a.onRelease ? 0x08 : 0) |
                                                (a.onPress ? 0x04 : 0) | (a.onRollOut ? 0x02 : 0) |
                                                (a.onRollOver ? 0x01 : 0)));
        // The key code takes the upper seven bits; the lowest bit belongs to another condition and
        // stays clear.
        conditions.U8(static_cast<std::uint8_t>((a.keyCode & 0x7F) << 1));
        conditions.Append(code);
    }
    BitWriter w;
    w.U16(id);
    w.U8(trackAsMenu ? 1 : 0);
    const Bytes& r = records.Data();
    // Counts from this field itself, hence the 2 for its own bytes. A value of 0 says there are no
    // actions.
    w.U16(actions.empty() ? 0 : static_cast<std::uint16_t>(2 + r.size()));
    w.Append(r);
    w.Append(conditions.Data());
    RawTag(34, w.Data());
    return id;
}

Movie& Movie::Export(std::uint16_t characterId, const std::string& name) {
    BitWriter w;
    w.U16(1);
    w.U16(characterId);
    w.String(name);
    RawTag(56, w.Data());
    return *this;
}

std::uint16_t Movie::Import(const std::string& url, const std::vector<std::string>& names, bool secondForm) {
    // Read before the loop allocates ids for the names. With an empty list, it returns an id that
    // has not been handed out.
    const std::uint16_t first = nextId;
    BitWriter w;
    w.String(url);
    // Tag 71 has two more bytes before the count than tag 57.
    if (secondForm) {
        w.U8(1);
        w.U8(0);
    }
    w.U16(static_cast<std::uint16_t>(names.size()));
    for (const std::string& name : names) {
        w.U16(Allocate());
        w.String(name);
    }
    RawTag(secondForm ? 71 : 57, w.Data());
    return first;
}

// The player runs this code once, ahead of the frame's ordinary actions. The id refers to a sprite
// that must already be defined.
Movie& Movie::InitAction(std::uint16_t spriteId, const Actions& actions) {
    BitWriter w;
    w.U16(spriteId);
    Bytes code = actions.Build();
    Bytes body = w.Data();
    body.insert(body.end(), code.begin(), code.end());
    RawTag(59, body);
    return *this;
}

std::uint16_t Movie::DefineSound(const Sound& sound) {
    std::uint16_t id = Allocate();
    BitWriter w;
    w.U16(id);
    // Uncompressed little-endian, 16-bit samples.
    w.U8(static_cast<std::uint8_t>((3 << 4) | ((sound.rateIndex & 3) << 2) | (1 << 1) | (sound.stereo ? 1 : 0)));
    // Counts samples per channel, so 2000 interleaved stereo values are stated as 1000.
    w.U32(static_cast<std::uint32_t>(sound.samples.size() / (sound.stereo ? 2 : 1)));
    for (std::int16_t s : sound.samples) w.U16(static_cast<std::uint16_t>(s));
    RawTag(14, w.Data());
    return id;
}

// The sample count and format are written as given and not compared with the data.
std::uint16_t Movie::DefineSoundData(int format, int rateIndex, bool sixteenBit, bool stereo, std::uint32_t sampleCount,
                                     const Bytes& data) {
    BitWriter w;
    w.U8(static_cast<std::uint8_t>((format << 4) | ((rateIndex & 3) << 2) | (sixteenBit ? 2 : 0) | (stereo ? 1 : 0)));
    w.U32(sampleCount);
    w.Append(data);
    return DefineRaw(14, w.Data());
}

// Encodes one channel with 2 to 5 bits per sample, the range for which kIndex has rows. The
// predictor follows the decoded values instead of the input, so an error in one sample is taken
// into account by the next.
Bytes EncodeAdpcm(const std::vector<std::int16_t>& samples, int bits) {
    static constexpr int kSteps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
        31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
        130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
        544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
        2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
        9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static const std::vector<std::vector<int>> kIndex = {
        {-1, 2}, {-1, -1, 2, 4}, {-1, -1, -1, -1, 2, 4, 6, 8}, {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16}};
    BitWriter w;
    w.Bits(static_cast<std::uint32_t>(bits - 2), 2);
    int predicted = 0, index = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Samples 0, 4096, 8192 and so on are stored whole in 16 bits, which makes the predictor
        // exact again.
        if (i % 4096 == 0) {
            predicted = samples[i];
            w.SignedBits(predicted, 16);
            w.Bits(static_cast<std::uint32_t>(index), 6);
            continue;
        }
        // Choose each magnitude bit greedily, as the decoder adds them back.
        const int step = kSteps[index];
        int diff = samples[i] - predicted;
        std::uint32_t code = diff < 0 ? 1u << (bits - 1) : 0;
        diff = std::abs(diff);
        // With 4 bits, step 7 and a difference of 20, k takes the values 7, 3 and 1. All three
        // magnitude bits are set and delta becomes 0 + 7 + 3 + 1 = 11. The starting share, step >>
        // (bits - 1), counts even when no bit is set.
        int delta = step >> (bits - 1), k = step;
        for (std::uint32_t mask = 1u << (bits - 2); mask; mask >>= 1, k >>= 1)
            if (diff >= k) {
                code |= mask;
                diff -= k;
                delta += k;
            }
        predicted = std::clamp(code >> (bits - 1) ? predicted - delta : predicted + delta, -32768, 32767);
        // Large codes raise the step and small ones lower it: magnitude 7 at 4 bits moves the
        // index from 0 to 8. The mask drops the sign bit, and the clamp keeps the index inside the
        // 89 steps.
        index = std::clamp(index + kIndex[static_cast<std::size_t>(bits - 2)][code & ((1u << (bits - 1)) - 1)], 0, 88);
        w.Bits(code, bits);
    }
    return w.Data();
}

// Leaves the movie unchanged, so it can be called again after more tags are added. Compression
// covers only what follows the first eight bytes; signature, version and length stay readable.
Bytes Movie::Build(bool compressed) const {
    BitWriter body;
    body.Append(EncodeRect(0, width * 20, 0, height * 20));
    // The rate is 8.8 fixed point, so 24 frames per second become 6144.
    body.U16(static_cast<std::uint16_t>(std::lround(rate * 256)));
    // A forced frame count replaces the number of ShowFrame calls.
    body.U16(forcedFrames.value_or(frames));
    body.Append(tags);
    body.Append(EncodeTag(0, {}));
    const Bytes& rest = body.Data();

    BitWriter file;
    file.U8(compressed ? 'C' : 'F');
    file.U8('W');
    file.U8('S');
    file.U8(static_cast<std::uint8_t>(version));
    // States the length of the uncompressed file, including these eight header bytes, even when
    // the rest is compressed.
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
