// A parsed movie: header, dictionary of characters and the main timeline.
// Parsing never fails part-way: a damaged tag is dropped and the tags after
// it are still read, because every tag gets a reader cut to its own length.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/types.h"

namespace vorlane::swf {

using ByteVector = std::vector<std::uint8_t>;

// One edge in twips; a straight edge has its control point at its middle.
struct Edge {
    Point from, control, to;
    bool curved = false;
};

struct FillLayer {
    Rgba color;
    std::vector<Edge> edges;  // closed loops with the fill on one consistent side
};

struct StrokeLayer {
    Rgba color;
    double width = 20;  // twips
    std::vector<Edge> edges;
};

struct ShapeDef {
    Bounds bounds;  // twips
    std::vector<FillLayer> fills;
    std::vector<StrokeLayer> strokes;
};

struct PlaceTag {
    std::uint16_t depth = 0;
    std::optional<std::uint16_t> character;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<std::string> name;
    bool move = false;  // modify what is at the depth (PlaceObject2 "move")
};

struct RemoveTag {
    std::uint16_t depth = 0;
};

struct ControlTag {
    enum Kind { kPlace, kRemove } kind = kPlace;
    PlaceTag place;
    RemoveTag remove;
};

struct Frame {
    std::vector<ControlTag> displayTags;  // in file order
    std::vector<ByteVector> actions;      // DoAction bodies, run after the display list is built
    std::vector<std::uint16_t> sounds;    // StartSound ids
    std::vector<std::string> labels;
};

struct TimelineDef {
    std::vector<Frame> frames;  // never empty once parsed
    // Frame index (0-based) for a label, compared without case.
    std::optional<std::size_t> FindLabel(const std::string& label) const;
};

struct SpriteDef {
    TimelineDef timeline;
};

struct EditTextDef {
    Bounds bounds;  // twips
    std::string variable;
    std::string initialText;
    Rgba color;
    double fontHeight = 240;  // twips
    std::uint16_t fontId = 0;
    bool hasText = false;
};

struct FontDef {
    std::string name;
};

struct ButtonRecord {
    std::uint8_t states = 0;  // bit 0 up, 1 over, 2 down, 3 hit test
    std::uint16_t character = 0;
    std::uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
};

struct ButtonCondition {
    std::uint16_t conditions = 0;  // the 9 transition flags, first byte high
    std::uint8_t keyCode = 0;
    ByteVector actions;

    bool OnPress() const { return conditions & 0x0400; }    // over up -> over down
    bool OnRelease() const { return conditions & 0x0800; }  // over down -> over up
};

struct ButtonDef {
    std::vector<ButtonRecord> records;
    std::vector<ButtonCondition> conditions;
};

struct SoundDef {
    int format = 0;  // 0 native, 3 little-endian uncompressed; others are not played
    int rate = 11025;
    bool sixteenBit = true;
    bool stereo = false;
    std::uint32_t sampleCount = 0;
    ByteVector data;
};

struct Character {
    enum Kind { kShape, kSprite, kEditText, kButton, kSound, kFont } kind;
    ShapeDef shape;
    SpriteDef sprite;
    EditTextDef editText;
    ButtonDef button;
    SoundDef sound;
    FontDef font;
};

struct ParseLimits {
    std::size_t maxUncompressed = 256u << 20;  // bytes a "CWS" file may inflate to
    std::size_t maxEdgesPerShape = 200000;
};

class MovieDef {
public:
    int version = 0;
    bool compressed = false;
    Bounds frameSize;  // twips
    double frameRate = 12;
    std::uint16_t declaredFrameCount = 0;
    Rgba background{255, 255, 255, 255};
    TimelineDef timeline;
    std::map<std::uint16_t, std::unique_ptr<Character>> dictionary;
    std::size_t tagsSkipped = 0;  // unknown or damaged

    const Character* Find(std::uint16_t id) const;
};

struct ParseError {
    std::string message;
};

// Parses a whole file ("FWS" or "CWS"). Fails only when the header itself is unusable.
std::unique_ptr<MovieDef> ParseMovie(std::span<const std::uint8_t> file, ParseError* error = nullptr,
                                     const ParseLimits& limits = {});

// Action body helpers for tests and tools.
bool EqualsNoCase(const std::string& a, const std::string& b);

}  // namespace vorlane::swf
