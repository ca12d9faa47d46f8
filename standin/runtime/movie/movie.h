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

#include "runtime/sound/sound_info.h"
#include "runtime/types.h"
#include "runtime/names.h"

namespace vorlane::swf {

using ByteVector = std::vector<std::uint8_t>;

// One edge in twips; a straight edge has its control point at its middle.
struct Edge {
    Point from, control, to;
    bool curved = false;
};

struct GradientStop {
    std::uint8_t ratio = 0;  // 0..255 along the gradient
    Rgba color;
};

struct Gradient {
    enum Kind { kLinear, kRadial, kFocal } kind = kLinear;
    enum Spread { kPad = 0, kReflect = 1, kRepeat = 2 } spread = kPad;
    bool linearRgb = false;  // interpolated in linear light rather than in the stored values
    double focal = 0;        // -1..1 along the x axis of the gradient square (focal gradients)
    Matrix matrix;           // the gradient square (-16384..16384) to the shape's twips
    std::vector<GradientStop> stops;  // 1..15, ratios ascending
};

struct FillStyle {
    enum Kind { kSolid, kGradient, kBitmap } kind = kSolid;
    Rgba color{0, 0, 0, 0};
    Gradient gradient;
    std::uint16_t bitmapId = 0;
    Matrix bitmapMatrix;  // bitmap pixels to the shape's twips
    bool repeat = true;
    bool smooth = true;
};

struct LineStyle {
    enum Cap { kRoundCap = 0, kNoCap = 1, kSquareCap = 2 };
    enum Join { kRoundJoin = 0, kBevelJoin = 1, kMiterJoin = 2 };
    double width = 20;  // twips; 0 is a hairline
    Rgba color;
    Cap startCap = kRoundCap, endCap = kRoundCap;
    Join join = kRoundJoin;
    double miterLimit = 3;
    bool scaleHorizontally = true, scaleVertically = true;
    std::optional<FillStyle> fill;  // a line painted with a fill style (DefineShape4)
};

struct FillLayer {
    FillStyle style;
    std::vector<Edge> edges;  // closed loops with the fill on one consistent side
};

struct StrokeLayer {
    LineStyle style;
    std::vector<Edge> edges;  // in drawing order, so joined edges follow each other
};

struct ShapeDef {
    Bounds bounds;  // twips
    bool nonZeroWinding = false;  // DefineShape4's fill rule; even-odd otherwise
    std::vector<FillLayer> fills;
    std::vector<StrokeLayer> strokes;
};

// A shape record as stored: a style change (with optional move) or an edge.
// Style indices are into all the styles read so far (1-based, 0 none, -1 unchanged).
struct ShapeRecord {
    bool edge = false;
    Edge segment;          // edges
    bool moves = false;    // style changes
    Point moveTo;
    int fill0 = -1, fill1 = -1, line = -1;
};

// A morph shape: two record lists with the same edges, and styles in pairs.
struct MorphDef {
    Bounds startBounds, endBounds;
    std::vector<FillStyle> startFills, endFills;
    std::vector<LineStyle> startLines, endLines;
    std::vector<ShapeRecord> startRecords, endRecords;
};

// Decoded pixels: 0xAARRGGBB premultiplied, row-major, top row first.
struct BitmapDef {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

struct Glyph {
    std::vector<ShapeRecord> records;  // in font units (1024 or 20480 to the em)
    double advance = 0;                // font units; 0 when the font has no layout
    std::uint16_t code = 0;            // the character it draws
    bool hasCode = true;               // false when the font's code table ends before it
};

struct FontDef {
    std::string name;
    double emSquare = 1024;  // DefineFont3 glyphs use 20 times the resolution
    bool bold = false, italic = false;
    double ascent = 0, descent = 0, leading = 0;  // font units
    std::vector<Glyph> glyphs;
    // Advance adjustments between pairs of characters (first << 16 | second), font units.
    std::map<std::uint32_t, double> kerning;

    // The glyph index drawing a character, if the font has one.
    std::optional<std::size_t> GlyphFor(std::uint16_t code) const;
    // Sorts the codes for GlyphFor; until then it searches in order.
    void IndexCodes();
    std::vector<std::pair<std::uint16_t, std::uint32_t>> byCode;
    bool indexed = false;
    double Kerning(std::uint16_t first, std::uint16_t second) const {
        if (kerning.empty()) return 0;
        auto it = kerning.find(std::uint32_t{first} << 16 | second);
        return it == kerning.end() ? 0 : it->second;
    }
};

struct TextGlyph {
    std::uint16_t index = 0;
    double x = 0;  // twips from the record's start, in the text's own space
};

struct TextRecord {
    std::uint16_t fontId = 0;
    Rgba color;
    double x = 0, y = 0;  // twips
    double height = 240;  // twips
    std::vector<TextGlyph> glyphs;
};

struct StaticTextDef {
    Bounds bounds;
    Matrix matrix;
    std::vector<TextRecord> records;
};

// An onClipEvent handler of a placed clip.
struct ClipAction {
    enum Event : std::uint32_t {
        kLoad = 1u << 0, kEnterFrame = 1u << 1, kUnload = 1u << 2, kMouseMove = 1u << 3, kMouseDown = 1u << 4,
        kMouseUp = 1u << 5, kKeyDown = 1u << 6, kKeyUp = 1u << 7, kData = 1u << 8, kInitialize = 1u << 9,
        kPress = 1u << 10, kRelease = 1u << 11, kReleaseOutside = 1u << 12, kRollOver = 1u << 13,
        kRollOut = 1u << 14, kDragOver = 1u << 15, kDragOut = 1u << 16, kKeyPress = 1u << 17, kConstruct = 1u << 18,
    };
    std::uint32_t events = 0;
    std::uint8_t keyCode = 0;
    std::shared_ptr<const ByteVector> actions;
};

// One entry of a display object's filter list, as PlaceObject3 or a script gives it. Sizes are in
// stage pixels; colours straight (not premultiplied).
struct Filter {
    enum Kind : std::uint8_t {
        kDropShadow = 0, kBlur = 1, kGlow = 2, kBevel = 3, kGradientGlow = 4, kConvolution = 5, kColorMatrix = 6,
        kGradientBevel = 7,
    } kind = kBlur;
    Rgba color{0, 0, 0, 255};        // shadow, glow; the bevel's shadow
    Rgba highlight{255, 255, 255, 255};  // the bevel's highlight
    double blurX = 4, blurY = 4;
    double angle = 0.785398163397448;  // radians
    double distance = 4;
    double strength = 1;
    int passes = 1;  // the filter's quality: box blurs applied one after another
    bool inner = false, knockout = false, compositeSource = true, onTop = false;
    std::vector<GradientStop> gradient;  // gradient glow and bevel: colours along 0..255
    // Convolution: matrixX x matrixY values, row by row.
    int matrixX = 0, matrixY = 0;
    std::vector<double> matrix;
    double divisor = 1, bias = 0;
    bool clamp = true, preserveAlpha = true;
    Rgba defaultColor{0, 0, 0, 0};
    // Colour matrix: 4 rows of 5 (red, green, blue, alpha, offset).
    double colorMatrix[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
};

// How a display object is laid on what is under it (PlaceObject3's numbering).
enum class BlendMode : std::uint8_t {
    kNormal = 1, kLayer, kMultiply, kScreen, kLighten, kDarken, kDifference, kAdd, kSubtract, kInvert, kAlpha, kErase,
    kOverlay, kHardLight,
};

struct PlaceTag {
    std::uint16_t depth = 0;
    std::optional<std::uint16_t> character;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<std::string> name;
    std::optional<std::uint16_t> ratio;      // morph position, 0..65535
    std::optional<std::uint16_t> clipDepth;  // a mask for the depths up to this one
    std::vector<ClipAction> clipActions;
    bool move = false;  // modify what is at the depth (PlaceObject2 "move")
    std::optional<std::vector<Filter>> filters;
    std::optional<BlendMode> blend;
    std::optional<bool> cacheAsBitmap;
    std::optional<Rgba> opaqueBackground;
};

struct RemoveTag {
    std::uint16_t depth = 0;
};

struct ControlTag {
    enum Kind { kPlace, kRemove } kind = kPlace;
    PlaceTag place;
    RemoveTag remove;
};

struct StartSoundTag {
    std::uint16_t id = 0;
    SoundInfo info;
};

// A DoABC tag's code: DoABC2 adds flags (bit 0: initialise lazily) and a name.
struct AbcBlock {
    std::uint32_t flags = 0;
    std::string name;
    ByteVector bytes;
};

struct Frame {
    std::vector<ControlTag> displayTags;  // in file order
    std::vector<ByteVector> actions;      // DoAction bodies, queued in file order among the display tags
    std::vector<std::size_t> actionsAfter;  // for each action: how many display tags come before it
    std::vector<ByteVector> initActions;  // DoInitAction bodies, run once before the frame's actions
    std::vector<std::uint16_t> initActionSprites;  // for each init action: the sprite it came with
    std::vector<StartSoundTag> sounds;    // StartSound, in file order
    std::vector<std::string> labels;
    ByteVector streamBlock;               // this frame's SoundStreamBlock, if any
    std::vector<std::shared_ptr<const AbcBlock>> abc;                    // DoABC, main timeline only
    std::vector<std::pair<std::uint16_t, std::string>> symbolClasses;  // SymbolClass: character (0 the movie) to class
};

struct SoundDef;

struct TimelineDef {
    std::vector<Frame> frames;  // never empty once parsed
    std::shared_ptr<SoundDef> stream;  // SoundStreamHead: the format of the blocks
    bool loops = true;  // back to its first frame after its last
    // Frame index (0-based) for a label, compared without case.
    std::optional<std::size_t> FindLabel(const std::string& label) const;
};

struct SpriteDef {
    TimelineDef timeline;
};

struct EditTextDef {
    enum Align { kLeft = 0, kRight = 1, kCenter = 2, kJustify = 3 };
    Bounds bounds;  // twips
    std::string variable;
    std::string initialText;
    Rgba color;
    double fontHeight = 240;  // twips
    std::uint16_t fontId = 0;
    bool hasText = false;
    bool wordWrap = false, multiline = false, html = false, useOutlines = false;
    bool password = false, readOnly = false, noSelect = false, autoSize = false;
    // The tag's border flag gives both a border and a background; scripts set them apart.
    bool border = false, background = false;
    Rgba borderColor{0, 0, 0, 255}, backgroundColor{255, 255, 255, 255};
    std::size_t maxLength = 0;  // characters typed in; 0 no limit
    Align align = kLeft;
    double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;  // twips
};

struct ButtonRecord {
    std::uint8_t states = 0;  // bit 0 up, 1 over, 2 down, 3 hit test
    std::uint16_t character = 0;
    std::uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    std::vector<Filter> filters;  // DefineButton2's records from format 8 on
    BlendMode blend = BlendMode::kNormal;
};

struct ButtonCondition {
    std::uint16_t conditions = 0;  // the transition flags: bit 8 + n for the first byte's bit n, bit 0 OverDownToIdle
    std::uint8_t keyCode = 0;
    ByteVector actions;

    bool OnPress() const { return conditions & 0x0400; }    // over up -> over down
    bool OnRelease() const { return conditions & 0x0800; }  // over down -> over up
};

struct ButtonDef {
    std::vector<ButtonRecord> records;
    std::vector<ButtonCondition> conditions;
    bool trackAsMenu = false;  // a press carries over to the menu buttons the pointer comes to
    std::uint16_t sounds[4] = {};  // DefineButtonSound: over-up to idle, idle to over-up, to down, to over-up
    SoundInfo soundInfo[4];
};

struct SoundDef {
    int format = 0;  // 0 native, 1 ADPCM, 2 MP3, 3 little-endian uncompressed, 6 Nellymoser (not played)
    int rate = 11025;
    bool sixteenBit = true;
    bool stereo = false;
    std::uint32_t sampleCount = 0;
    ByteVector data;
};

// DefineVideoStream, with the VideoFrame tags that name it (by their frame number).
struct VideoStreamDef {
    std::uint16_t frameCount = 0;
    int width = 0, height = 0;  // pixels: the size it is drawn at, whatever the frames' own
    std::uint8_t deblocking = 0;  // 0: as each frame says, 1: off, 2 and up: on
    bool smoothing = false;
    std::uint8_t codec = 0;  // the FLV codec numbers: 2 Sorenson H.263, 3 screen video, 4 VP6, ...
    std::map<std::uint16_t, ByteVector> frames;
};

struct Character {
    enum Kind { kShape, kSprite, kEditText, kButton, kSound, kFont, kBitmap, kMorph, kText, kVideo } kind;
    ShapeDef shape;
    SpriteDef sprite;
    EditTextDef editText;
    ButtonDef button;
    SoundDef sound;
    FontDef font;
    BitmapDef bitmap;
    MorphDef morph;
    StaticTextDef text;
    VideoStreamDef video;
    std::optional<Bounds> scalingGrid;  // DefineScalingGrid (twips): the part that stretches; the rest keeps its size
};

// Reads a filter list (PlaceObject3's form); false when it is damaged.
class BitReader;
bool ReadFilterList(BitReader& r, std::vector<Filter>& out);

struct ParseLimits {
    std::size_t maxUncompressed = 256u << 20;  // bytes a "CWS" file may inflate to
    std::size_t maxEdgesPerShape = 200000;
    std::size_t maxBitmapPixels = 16u << 20;     // one bitmap
    std::size_t maxTotalBitmapPixels = 64u << 20;  // all bitmaps of a movie
    std::size_t maxGlyphs = 65535;
};

// ImportAssets / ImportAssets2: symbols of another movie, by their exported names, under ids of this one.
struct ImportDef {
    std::string url;
    std::size_t frame = 0;  // the frame the tag came in (0-based)
    std::vector<std::pair<std::string, std::uint16_t>> names;
};

class MovieDef;
struct ImportedCharacter {
    const MovieDef* from = nullptr;  // the library; not owned (the stage keeps it)
    std::uint16_t id = 0;            // its id there
};

class MovieDef {
public:
    int version = 0;
    bool compressed = false;
    std::size_t fileBytes = 0;  // the file's size as read (what getBytesTotal tells)
    bool actionScript3 = false;  // FileAttributes: the movie's code is ActionScript 3
    int scriptRecursionLimit = 0;  // ScriptLimits: levels of calls a script may reach, itself the first (0: none given)
    Bounds frameSize;  // twips
    double frameRate = 12;
    std::uint16_t declaredFrameCount = 0;
    Rgba background{255, 255, 255, 255};
    TimelineDef timeline;
    std::map<std::uint16_t, std::unique_ptr<Character>> dictionary;
    std::size_t tagsSkipped = 0;  // unknown or damaged
    std::map<std::string, std::uint16_t, NoCaseLess> exports;  // linkage names (ExportAssets)
    std::map<std::uint16_t, std::string> exportNames;          // and the other way
    // DefineSceneAndFrameLabelData: each scene's first frame (0-based) and name, and the labels by frame.
    std::vector<std::pair<std::uint32_t, std::string>> scenes;
    std::vector<std::pair<std::uint32_t, std::string>> sceneLabels;

    std::vector<ImportDef> imports;                          // as the tags name them
    std::map<std::uint16_t, ImportedCharacter> imported;     // filled in once the libraries are read

    // A character of this movie's dictionary, its own or imported.
    const Character* Find(std::uint16_t id) const;
    // The same, and the movie whose dictionary holds it (its children's ids are that movie's).
    const Character* FindWithOwner(std::uint16_t id, const MovieDef*& owner) const;
};

struct ParseError {
    std::string message;
};

// A JPEG, PNG or GIF file as loadMovie shows one: a movie of one frame, the image at its top left
// corner, a pixel to a pixel. Null for any other file or an image that does not decode.
bool IsImageFile(std::span<const std::uint8_t> file);
std::unique_ptr<MovieDef> ImageMovie(std::span<const std::uint8_t> file, const ParseLimits& limits = {});

// Parses a whole file ("FWS" or "CWS"). Fails only when the header itself is unusable.
// Builds the filled and stroked layers of a shape from its records and styles.
void BuildShape(const std::vector<ShapeRecord>& records, const std::vector<FillStyle>& fills,
                const std::vector<LineStyle>& lines, ShapeDef& shape);
// The shape of a morph at a ratio (0 start, 1 end); edges are paired in order.
void InterpolateMorph(const MorphDef& morph, double ratio, ShapeDef& out);

// Tags the control's player does not play: codes the format never defined, and
// ActionScript 3 code (DoABC in both forms), which the control may leave out of
// what it hands the parser. The parser keeps DoABC for the ActionScript 3 machine.
inline bool UnplayedTag(std::uint16_t code) { return code > 94 || code == 72 || code == 82; }

std::unique_ptr<MovieDef> ParseMovie(std::span<const std::uint8_t> file, ParseError* error = nullptr,
                                     const ParseLimits& limits = {});

}  // namespace vorlane::swf
