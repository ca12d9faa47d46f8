// AMF0 values and shared-object files. Numbers and lengths are big-endian. A
// .sol file is a 0x00BF marker, the length of the rest, "TCSO", six bytes
// (0 4 0 0 0 0), the object's name as a 16-bit-counted string, the AMF
// version (0, as four bytes), then name/value pairs, each followed by a zero byte.
#include "runtime/amf/amf0.h"

#include <bit>
#include <cstring>

namespace vorlane::swf::amf0 {

namespace {

// A cursor over the bytes that checks bounds before each read. at_ never passes the end, so size()
// - at_ cannot wrap below zero. A false result means the data is cut short, malformed or over a
// limit; outputs may then be half filled, and the callers give up on the whole read. The bytes are
// viewed, not copied, so they must outlive the reader.
class Reader {
public:
    Reader(std::string_view bytes, const ReadLimits& limits) : bytes_(bytes), limits_(limits) {}

    std::size_t At() const { return at_; }
    bool Byte(std::uint8_t& out) {
        if (at_ >= bytes_.size()) return false;
        out = static_cast<std::uint8_t>(bytes_[at_++]);
        return true;
    }
    // Takes the high byte first: 00 BF with count 2 gives 0x00BF. The counts used are 2 and 4,
    // which fit the 32-bit result.
    bool Unsigned(int count, std::uint32_t& out) {
        if (bytes_.size() - at_ < static_cast<std::size_t>(count)) return false;
        out = 0;
        for (int i = 0; i < count; ++i) out = (out << 8) | static_cast<std::uint8_t>(bytes_[at_++]);
        return true;
    }
    // Collects the eight bytes as an integer and reinterprets its bits, so the host's byte order
    // plays no part: 3F F0 and six zero bytes give 1.0.
    bool Double(double& out) {
        if (bytes_.size() - at_ < 8) return false;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<std::uint8_t>(bytes_[at_++]);
        out = std::bit_cast<double>(bits);
        return true;
    }
    bool Text(std::size_t length, std::string& out) {
        // Compares with what is left instead of adding length to at_, so a huge length from the
        // data cannot overflow the sum.
        if (bytes_.size() - at_ < length) return false;
        out.assign(bytes_.substr(at_, length));
        at_ += length;
        return true;
    }
    bool ShortText(std::string& out) {
        std::uint32_t length = 0;
        return Unsigned(2, length) && Text(length, out);
    }
    bool Skip(std::size_t count) {
        if (bytes_.size() - at_ < count) return false;
        at_ += count;
        return true;
    }
    bool AtEnd() const { return at_ >= bytes_.size(); }

    // Name/value pairs up to the empty name and the object-end marker.
    bool Members(amf0::Members& out, int depth) {
        for (;;) {
            std::string name;
            if (!ShortText(name)) return false;
            // An empty name does not end the list by itself; the byte after it decides. It is only
            // peeked at, because otherwise it is the marker of a value: 00 00 09 ends the list,
            // while 00 00 05 is a null stored under an empty name.
            if (name.empty() && at_ < bytes_.size() && static_cast<std::uint8_t>(bytes_[at_]) == 0x09) {
                ++at_;
                return true;
            }
            Value v;
            if (!Read(v, depth + 1)) return false;
            out.emplace_back(std::move(name), std::move(v));
        }
    }

    // Reads one value and, through Members and the array case, whatever it holds. Depth bounds the
    // recursion, while values_ counts over the reader's whole life, so in a .sol file all the
    // members share one limit.
    bool Read(Value& v, int depth) {
        if (depth > limits_.maxDepth || ++values_ > limits_.maxValues) return false;
        std::uint8_t marker = 0;
        if (!Byte(marker)) return false;
        std::uint32_t n = 0;
        switch (marker) {
            case Value::kNumber: v.type = Value::kNumber; return Double(v.number);
            case Value::kBoolean: {
                std::uint8_t b = 0;
                v.type = Value::kBoolean;
                if (!Byte(b)) return false;
                v.boolean = b != 0;
                return true;
            }
            case Value::kString: v.type = Value::kString; return ShortText(v.text);
            // Becomes an ordinary string, since WriteValue picks the long form again from the
            // text's size.
            case 0x0C: v.type = Value::kString; return Unsigned(4, n) && Text(n, v.text);  // long string
            case Value::kXml: v.type = Value::kXml; return Unsigned(4, n) && Text(n, v.text);
            case Value::kNull: v.type = Value::kNull; return true;
            case Value::kUndefined: case 0x0D: v.type = Value::kUndefined; return true;  // 0x0D: unsupported
            case Value::kReference:
                v.type = Value::kReference;
                // A reference is an index into the objects and arrays met so far. These are
                // counted before their contents are read, so one may refer to itself: inside the
                // first object, index 0 passes and index 1 is refused. The index is kept in
                // length.
                if (!Unsigned(2, n) || n >= objects_) return false;
                v.length = n;
                return true;
            case Value::kObject: v.type = Value::kObject; ++objects_; return Members(v.members, depth);
            case Value::kTypedObject:
                v.type = Value::kTypedObject;
                ++objects_;
                return ShortText(v.text) && Members(v.members, depth);
            case Value::kEcmaArray:
                v.type = Value::kEcmaArray;
                ++objects_;
                // The stated count is stored but does not steer the reading, which runs to the end
                // marker.
                return Unsigned(4, v.length) && Members(v.members, depth);
            case Value::kStrictArray:
                v.type = Value::kStrictArray;
                ++objects_;
                if (!Unsigned(4, n)) return false;
                // Each element takes a byte at least: a count the data cannot hold is a lie.
                if (n > bytes_.size() - at_) return false;
                // The check above keeps this allocation in proportion to the bytes really present.
                v.elements.resize(n);
                for (Value& e : v.elements)
                    if (!Read(e, depth + 1)) return false;
                return true;
            case Value::kDate: {
                v.type = Value::kDate;
                std::uint32_t zone = 0;
                if (!Double(v.number) || !Unsigned(2, zone)) return false;
                // The zone is a signed 16-bit number: FF C4 reads as 65476 and becomes -60.
                v.timeZone = static_cast<std::int16_t>(static_cast<std::uint16_t>(zone));
                return true;
            }
            default: return false;  // clips, record sets and unknown markers are not data
        }
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    ReadLimits limits_;
    std::size_t values_ = 0;
    std::uint32_t objects_ = 0;
};

// Writes the low count bytes of v, highest first: 0xBF with count 2 gives 00 BF. Bits above those
// bytes are dropped.
void PutUnsigned(std::uint64_t v, int count, std::string& out) {
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutDouble(double d, std::string& out) { PutUnsigned(std::bit_cast<std::uint64_t>(d), 8, out); }
// Names are 16-bit counted: a longer one is cut.
void PutShortText(const std::string& s, std::string& out) {
    const std::size_t length = std::min<std::size_t>(s.size(), 0xFFFF);
    PutUnsigned(length, 2, out);
    out.append(s, 0, length);
}
void PutMembers(const Members& members, std::string& out) {
    for (const auto& [name, value] : members) {
        PutShortText(name, out);
        WriteValue(value, out);
    }
    // An empty name and the object-end marker. The explicit length is needed because the literal
    // starts with zero bytes, where a plain append would stop.
    out.append("\0\0\x09", 3);
}

}  // namespace

// Reads one value from the front of bytes and leaves the rest alone. used is set only on success
// and tells the caller where the next value starts. Each call has a fresh reader, so references
// cannot reach objects from an earlier call.
std::optional<Value> ReadValue(std::string_view bytes, std::size_t& used, const ReadLimits& limits) {
    Reader reader(bytes, limits);
    Value v;
    if (!reader.Read(v, 0)) return std::nullopt;
    used = reader.At();
    return v;
}

// Appends v to out in the form Reader::Read takes, calling itself through PutMembers and for array
// elements.
void WriteValue(const Value& v, std::string& out) {
    switch (v.type) {
        case Value::kNumber: out.push_back(0x00); PutDouble(v.number, out); return;
        case Value::kBoolean: out.push_back(0x01); out.push_back(v.boolean ? 1 : 0); return;
        case Value::kString:
            // A 16-bit count holds up to 65535, so a text of 65536 bytes is the first to need the
            // long form.
            if (v.text.size() > 0xFFFF) {
                out.push_back(0x0C);
                PutUnsigned(v.text.size(), 4, out);
                out += v.text;
            } else {
                out.push_back(0x02);
                PutShortText(v.text, out);
            }
            return;
        case Value::kXml: out.push_back(0x0F); PutUnsigned(v.text.size(), 4, out); out += v.text; return;
        case Value::kNull: out.push_back(0x05); return;
        case Value::kUndefined: out.push_back(0x06); return;
        case Value::kReference: out.push_back(0x07); PutUnsigned(v.length, 2, out); return;
        case Value::kObject: out.push_back(0x03); PutMembers(v.members, out); return;
        case Value::kTypedObject: out.push_back(0x10); PutShortText(v.text, out); PutMembers(v.members, out); return;
        case Value::kEcmaArray: out.push_back(0x08); PutUnsigned(v.length, 4, out); PutMembers(v.members, out); return;
        case Value::kStrictArray:
            out.push_back(0x0A);
            PutUnsigned(v.elements.size(), 4, out);
            for (const Value& e : v.elements) WriteValue(e, out);
            return;
        case Value::kDate:
            out.push_back(0x0B);
            PutDouble(v.number, out);
            PutUnsigned(static_cast<std::uint16_t>(v.timeZone), 2, out);
            return;
    }
}

std::optional<SolFile> ReadSol(std::string_view bytes, const ReadLimits& limits) {
    Reader reader(bytes, limits);
    std::uint32_t marker = 0, length = 0;
    std::string signature;
    if (!reader.Unsigned(2, marker) || marker != 0x00BF || !reader.Unsigned(4, length)) return std::nullopt;
    // The length leaves out the marker and itself, 2 + 4 bytes: a file of 100 bytes must say 94.
    // Both reads have succeeded by now, so the subtraction cannot wrap.
    if (length != bytes.size() - 6) return std::nullopt;  // cut short, or more than it says
    if (!reader.Text(4, signature) || signature != "TCSO" || !reader.Skip(6)) return std::nullopt;
    SolFile file;
    std::uint32_t version = 0;
    if (!reader.ShortText(file.name) || !reader.Unsigned(4, version) || version != 0) return std::nullopt;
    // The file may end only between pairs. A pair that is cut short or lacks its zero byte refuses
    // the whole file, not just that pair. One reader serves all the pairs, so reference indices
    // run on from one member to the next.
    while (!reader.AtEnd()) {
        std::string name;
        Value v;
        std::uint8_t end = 0;
        if (!reader.ShortText(name) || !reader.Read(v, 1) || !reader.Byte(end) || end != 0) return std::nullopt;
        file.members.emplace_back(std::move(name), std::move(v));
    }
    return file;
}

// Builds the body first, because its size has to be written ahead of it. With the name "a" and no
// members the body is 4 + 6 + 3 + 4 = 17 bytes and the file 23.
std::string WriteSol(const SolFile& file) {
    std::string body = "TCSO";
    body.append("\x00\x04\x00\x00\x00\x00", 6);
    PutShortText(file.name, body);
    PutUnsigned(0, 4, body);  // AMF0
    for (const auto& [name, value] : file.members) {
        PutShortText(name, body);
        WriteValue(value, body);
        body.push_back('\0');
    }
    std::string out;
    PutUnsigned(0x00BF, 2, out);
    PutUnsigned(body.size(), 4, out);
    return out + body;
}

}  // namespace vorlane::swf::amf0
