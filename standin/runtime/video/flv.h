// The FLV container: a header, then tags (audio, video, script data) each
// followed by the size of the tag before it. Read defensively: a tag whose
// declared size runs past the bytes held ends the walk (the file may still be
// loading), a tag of a kind we do not know is skipped, and script data is
// parsed within fixed bounds on depth and element counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vorlane::swf::video {

struct FlvHeader {
    std::uint8_t version = 0;
    bool hasAudio = false, hasVideo = false;
    std::uint32_t dataOffset = 9;  // where the first tag's "previous size" field starts
};

// The 9-byte file header; nothing when the signature or offset is wrong.
std::optional<FlvHeader> ReadFlvHeader(std::span<const std::uint8_t> file);

enum class FlvTagType : std::uint8_t { Audio = 8, Video = 9, Script = 18 };

struct FlvTag {
    FlvTagType type = FlvTagType::Script;
    std::uint32_t timestamp = 0;  // milliseconds (the extension byte included)
    std::size_t offset = 0;       // where the tag's header starts in the file
    std::span<const std::uint8_t> body;
};

// Walks the tags of a file held (or partly held) in memory.
class FlvTagReader {
public:
    FlvTagReader(std::span<const std::uint8_t> file, const FlvHeader& header);
    // The next complete tag, or nothing at the end of what is held (Truncated()
    // says whether bytes were left over that did not make a whole tag).
    std::optional<FlvTag> Next();
    bool Truncated() const { return truncated; }
    std::size_t Position() const { return pos; }
    // Continue from a tag's header (an offset an earlier walk returned).
    void SeekTo(std::size_t tagOffset) { pos = tagOffset; truncated = false; }

private:
    std::span<const std::uint8_t> file;
    std::size_t pos = 0;  // at a tag header
    bool truncated = false;
};

enum class VideoCodec : std::uint8_t {
    SorensonH263 = 2, ScreenVideo = 3, Vp6 = 4, Vp6Alpha = 5, ScreenVideo2 = 6, Avc = 7
};

enum class VideoFrameKind : std::uint8_t {
    Key = 1, Inter = 2, Disposable = 3, GeneratedKey = 4, Command = 5
};

struct FlvVideoPacket {
    VideoFrameKind kind = VideoFrameKind::Key;
    std::uint8_t codec = 0;  // a VideoCodec value, or one we do not know
    std::span<const std::uint8_t> data;  // the codec's bytes (VP6's adjustment byte included)
};
std::optional<FlvVideoPacket> ReadVideoPacket(std::span<const std::uint8_t> body);

struct FlvAudioPacket {
    std::uint8_t format = 0;  // 0 PCM, 1 ADPCM, 2 MP3, 3 PCM little-endian, ...
    std::uint32_t rate = 5512;
    bool sixteenBit = false, stereo = false;
    std::span<const std::uint8_t> data;
};
std::optional<FlvAudioPacket> ReadAudioPacket(std::span<const std::uint8_t> body);

struct AmfProperty;

// A script data value (AMF0). Objects and ECMA arrays keep their members in order.
struct AmfValue {
    enum class Kind : std::uint8_t { Number, Boolean, String, Object, Null, Undefined, Array, Date };
    Kind kind = Kind::Undefined;
    double number = 0;  // Number, Boolean (0/1), Date (ms since the epoch)
    std::string text;
    std::vector<AmfProperty> members;  // Object (ECMA arrays too)
    std::vector<AmfValue> elements;    // Array (strict)
};

struct AmfProperty {
    std::string name;
    AmfValue value;
};

struct AmfLimits {
    int maxDepth = 16;
    std::size_t maxValues = 4096;  // all values in one tag together
};

// A script tag: its name (e.g. "onMetaData", "onCuePoint") and its arguments.
// Damage past the name yields the arguments read before it.
struct FlvScriptCall {
    std::string name;
    std::vector<AmfValue> arguments;
};
std::optional<FlvScriptCall> ReadScriptTag(std::span<const std::uint8_t> body, const AmfLimits& limits = {});

// A value's member, if it is an object holding one by that name.
const AmfValue* AmfMember(const AmfValue& object, std::string_view name);

}  // namespace vorlane::swf::video
