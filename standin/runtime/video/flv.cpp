/*
 * Splits an FLV file held in memory into its header, its tags and the fields of each tag's body.
 * The header says where the tags begin, the tag reader walks them from there, and the packet
 * functions take the first byte of a body apart and pass the rest on. Tag bodies and packet data
 * are views into the caller's bytes, so that buffer must stay in place while they are used. Script
 * bodies are instead copied into values by a recursive AMF0 reader, whose position and value count
 * run on through the whole tag.
 */
#include "runtime/video/flv.h"

#include <bit>
#include <cstring>

namespace vorlane::swf::video {
namespace {

// Big-endian, with no bounds check: the caller makes sure the bytes are there. 01 02 03 gives
// 0x010203.
std::uint32_t Be24(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]; }
std::uint32_t Be32(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 24) | Be24(p + 1); }

// One byte of type, three of body size, four of timestamp, three of stream id (not read here).
constexpr std::size_t kTagHeader = 11;

// AMF0 within a byte range; any short read fails the whole value.
class AmfReader {
public:
    // The limits are kept by reference and must outlive the reader.
    AmfReader(std::span<const std::uint8_t> bytes, const AmfLimits& limits) : data(bytes), limits(limits) {}

    bool AtEnd() const { return pos >= data.size(); }

    bool String(std::string& out, bool isLong) {
        std::uint32_t length = 0;
        if (isLong) {
            if (!Need(4)) return false;
            length = Be32(&data[pos]);
            pos += 4;
        } else {
            if (!Need(2)) return false;
            length = (std::uint32_t{data[pos]} << 8) | data[pos + 1];
            pos += 2;
        }
        if (!Need(length)) return false;
        out.assign(reinterpret_cast<const char*>(&data[pos]), length);
        pos += length;
        return true;
    }

    // The outermost value has depth 0, so a maxDepth of 16 admits 17 levels. On failure the output
    // may be partly filled, with its kind already set; ReadScriptTag relies on that to keep
    // damaged containers.
    bool Value(AmfValue& out, int depth) {
        if (depth > limits.maxDepth || ++count > limits.maxValues || !Need(1)) return false;
        const std::uint8_t marker = data[pos++];
        switch (marker) {
        case 0: return Number(out, AmfValue::Kind::Number);
        case 1:
            if (!Need(1)) return false;
            out.kind = AmfValue::Kind::Boolean;
            out.number = data[pos++] != 0;
            return true;
        case 2: out.kind = AmfValue::Kind::String; return String(out.text, false);
        case 12: out.kind = AmfValue::Kind::String; return String(out.text, true);
        case 3: out.kind = AmfValue::Kind::Object; return Members(out, depth);
        case 8:  // ECMA array: a count that is only a hint, then members as an object's
            if (!Need(4)) return false;
            pos += 4;
            out.kind = AmfValue::Kind::Object;
            return Members(out, depth);
        case 10: {
            if (!Need(4)) return false;
            const std::uint32_t n = Be32(&data[pos]);
            pos += 4;
            out.kind = AmfValue::Kind::Array;
            for (std::uint32_t i = 0; i < n; ++i) {
                // Each element takes at least a byte: a count larger than what is left is a lie.
                if (AtEnd()) return false;
                // Growing one element at a time, rather than reserving n, keeps a false count from
                // costing memory.
                out.elements.emplace_back();
                if (!Value(out.elements.back(), depth + 1)) return false;
            }
            return true;
        }
        case 11:
            if (!Number(out, AmfValue::Kind::Date) || !Need(2)) return false;
            pos += 2;  // time zone, unused by the format's readers
            return true;
        case 5: out.kind = AmfValue::Kind::Null; return true;
        case 6: out.kind = AmfValue::Kind::Undefined; return true;
        default: return false;  // references, typed objects and the rest do not occur in FLV script data
        }
    }

private:
    // Subtracting instead of computing pos + n means a huge n cannot overflow the check.
    bool Need(std::size_t n) const { return pos <= data.size() && data.size() - pos >= n; }

    bool Number(AmfValue& out, AmfValue::Kind kind) {
        if (!Need(8)) return false;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | data[pos + i];
        pos += 8;
        out.kind = kind;
        out.number = std::bit_cast<double>(bits);
        return true;
    }

    // The end is an empty key followed by marker 9 (bytes 00 00 09). An empty key before any other
    // marker is an ordinary member with an empty name.
    bool Members(AmfValue& out, int depth) {
        for (;;) {
            std::string key;
            if (!String(key, false)) return false;
            if (key.empty() && Need(1) && data[pos] == 9) {
                ++pos;
                return true;
            }
            // Added before its value is read, so a member cut short stays in the object.
            out.members.push_back(AmfProperty{std::move(key), AmfValue{}});
            if (!Value(out.members.back().value, depth + 1)) return false;
        }
    }

    std::span<const std::uint8_t> data;
    const AmfLimits& limits;
    std::size_t pos = 0;
    std::size_t count = 0;
};

}  // namespace

std::optional<FlvHeader> ReadFlvHeader(std::span<const std::uint8_t> file) {
    if (file.size() < 9 || file[0] != 'F' || file[1] != 'L' || file[2] != 'V') return std::nullopt;
    FlvHeader header;
    header.version = file[3];
    header.hasAudio = (file[4] & 4) != 0;
    header.hasVideo = (file[4] & 1) != 0;
    header.dataOffset = Be32(&file[5]);
    if (header.dataOffset < 9) return std::nullopt;
    return header;
}

// The 4 skips the size field ahead of the first tag: an offset of 9 starts the walk at 13. A start
// past the end simply yields no tags.
FlvTagReader::FlvTagReader(std::span<const std::uint8_t> file, const FlvHeader& header)
    : file(file), pos(std::size_t{header.dataOffset} + 4) {}

std::optional<FlvTag> FlvTagReader::Next() {
    while (pos < file.size()) {
        if (file.size() - pos < kTagHeader) {
            // The position stays at the incomplete tag's header.
            truncated = true;
            return std::nullopt;
        }
        const std::uint8_t* h = &file[pos];
        const std::uint32_t size = Be24(h + 1);
        if (file.size() - pos - kTagHeader < size) {
            truncated = true;
            return std::nullopt;
        }
        FlvTag tag;
        tag.offset = pos;
        // The fourth byte holds the top eight bits: 00 00 10 then 01 gives 0x01000010.
        tag.timestamp = Be24(h + 4) | (std::uint32_t{h[7]} << 24);
        tag.body = file.subspan(pos + kTagHeader, size);
        // The trailing previous-tag size is not trusted: the declared size alone moves on.
        pos += kTagHeader + size + 4;
        const std::uint8_t type = h[0] & 0x1F;  // the top bits mark filtered (encrypted) tags
        // The position has already moved on, so skipping a tag still makes progress.
        if ((h[0] & 0x20) != 0) continue;
        if (type == 8 || type == 9 || type == 18) {
            tag.type = static_cast<FlvTagType>(type);
            return tag;
        }
    }
    return std::nullopt;
}

std::optional<FlvVideoPacket> ReadVideoPacket(std::span<const std::uint8_t> body) {
    if (body.empty()) return std::nullopt;
    FlvVideoPacket packet;
    const std::uint8_t kind = body[0] >> 4;
    // Refusing other values keeps the cast below within the named kinds. A first byte of 0x12 is a
    // key frame of codec 2.
    if (kind < 1 || kind > 5) return std::nullopt;
    packet.kind = static_cast<VideoFrameKind>(kind);
    packet.codec = body[0] & 0x0F;
    packet.data = body.subspan(1);
    return packet;
}

std::optional<FlvAudioPacket> ReadAudioPacket(std::span<const std::uint8_t> body) {
    if (body.empty()) return std::nullopt;
    static constexpr std::uint32_t kRates[4] = {5512, 11025, 22050, 44100};
    FlvAudioPacket packet;
    // For example, 0x2F reads as format 2, 44100 Hz, sixteen bits, stereo.
    packet.format = body[0] >> 4;
    packet.rate = kRates[(body[0] >> 2) & 3];
    packet.sixteenBit = (body[0] & 2) != 0;
    packet.stereo = (body[0] & 1) != 0;
    packet.data = body.subspan(1);
    return packet;
}

std::optional<FlvScriptCall> ReadScriptTag(std::span<const std::uint8_t> body, const AmfLimits& limits) {
    AmfReader reader(body, limits);
    AmfValue name;
    if (!reader.Value(name, 0) || name.kind != AmfValue::Kind::String) return std::nullopt;
    FlvScriptCall call;
    call.name = std::move(name.text);
    while (!reader.AtEnd()) {
        AmfValue argument;
        const bool whole = reader.Value(argument, 0);
        // A scalar that failed is dropped; after any failure the walk stops, since the start of
        // the next value is unknown.
        if (!whole && argument.kind != AmfValue::Kind::Object && argument.kind != AmfValue::Kind::Array) break;
        call.arguments.push_back(std::move(argument));  // a damaged object keeps the members read before
        if (!whole) break;
    }
    return call;
}

// With duplicate names the first wins. The pointer leads into the object and lasts only while its
// members stay unchanged.
const AmfValue* AmfMember(const AmfValue& object, std::string_view name) {
    if (object.kind != AmfValue::Kind::Object) return nullptr;
    for (const auto& [key, value] : object.members)
        if (key == name) return &value;
    return nullptr;
}

}  // namespace vorlane::swf::video
