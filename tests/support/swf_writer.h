// A small SWF writer for tests: each test states the movie it needs in a few
// lines, and the bytes come out exactly as the file format lays them down.
// Units: positions and sizes given to shape helpers are pixels (converted to
// twips, 20 per pixel); Matrix translations are pixels too.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorlane::testing {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Writes bit fields most significant bit first, then bytes little-endian.
class BitWriter {
public:
    BitWriter() { data.reserve(64); }  // most pieces are small: one allocation, not one per doubling
    void Bits(std::uint32_t value, int count);
    void SignedBits(std::int32_t value, int count);
    void Align();
    void U8(std::uint8_t v);
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void String(const std::string& text);  // zero-terminated
    void Append(const Bytes& bytes);
    const Bytes& Data();                   // aligns first

    // Fewest bits that hold every value as a signed / unsigned field.
    static int SignedBitsFor(std::initializer_list<std::int32_t> values);
    static int UnsignedBitsFor(std::initializer_list<std::uint32_t> values);

private:
    Bytes data;
    std::uint8_t pending = 0;
    int pendingBits = 0;
};

struct Matrix {
    double scaleX = 1, scaleY = 1;
    double rotateSkew0 = 0, rotateSkew1 = 0;
    double translateX = 0, translateY = 0;  // pixels

    static Matrix Translate(double x, double y);
    static Matrix Scale(double sx, double sy, double x = 0, double y = 0);
};

// Multiplies then adds, per channel (multipliers 1.0 = unchanged; adds -255..255).
struct ColorTransform {
    double mulR = 1, mulG = 1, mulB = 1, mulA = 1;
    int addR = 0, addG = 0, addB = 0, addA = 0;
};

// A path in pixels: MoveTo starts a subpath, LineTo/CurveTo add edges.
class Path {
public:
    Path& MoveTo(double x, double y);
    Path& LineTo(double x, double y);
    Path& CurveTo(double controlX, double controlY, double x, double y);
    Path& Close();

    struct Segment {
        enum Kind { kMove, kLine, kCurve } kind;
        double cx, cy, x, y;
    };
    const std::vector<Segment>& Segments() const { return segments; }

    static Path Rect(double x, double y, double w, double h);
    static Path Circle(double cx, double cy, double radius);

private:
    std::vector<Segment> segments;
    double startX = 0, startY = 0;
};

struct LineStyle {
    double width = 1;  // pixels; 0 a hairline
    Rgba color;
    // Written as DefineShape4 line styles when any differs from the default.
    int startCap = 0, endCap = 0;  // 0 round, 1 none, 2 square
    int join = 0;                  // 0 round, 1 bevel, 2 miter
    double miterLimit = 3;
    bool noScale = false;          // keeps its width in pixels whatever the scale
};

struct GradientFill {
    enum Kind { kLinear, kRadial, kFocal } kind = kLinear;
    std::vector<std::pair<std::uint8_t, Rgba>> stops;  // ratio 0..255, colour
    Matrix matrix;  // the gradient square (-16384..16384) to the shape (see Box)
    int spread = 0;  // 0 pad, 1 reflect, 2 repeat
    bool linearRgb = false;
    double focal = 0;  // -1..1

    // A matrix that lays the square over the box: a linear ramp runs from its left edge to its right,
    // a radial one fills the box's inscribed circle.
    static Matrix Box(double x, double y, double w, double h);
};

struct BitmapFill {
    std::uint16_t bitmapId = 0;
    Matrix matrix;  // bitmap pixels to the shape (see At)
    bool repeat = true, smooth = false;

    // Bitmap pixel (0, 0) at (x, y), each bitmap pixel scale pixels big.
    static Matrix At(double x, double y, double scale = 1);
};

struct Fill {
    std::optional<Rgba> solid;
    std::optional<GradientFill> gradient;
    std::optional<BitmapFill> bitmap;
};

// One filled (and optionally outlined) path of a shape.
struct ShapePart {
    Path path;
    std::optional<Rgba> fill;
    std::optional<LineStyle> line;
    std::optional<Fill> paint = std::nullopt;  // a gradient or bitmap fill in place of fill
};

struct MorphPart {
    Path start, end;  // the same segments, in the same order
    Rgba startFill, endFill;
};

// A glyph drawn in font units (1024 to the em, DefineFont3: 20480), y down, the baseline at 0.
struct GlyphOutline {
    std::uint16_t code = 0;
    Path outline;
    double advance = 0;  // font units
};

struct TextGlyphs {
    std::uint16_t fontId = 0;
    double height = 12;  // pixels
    Rgba color;
    double x = 0, y = 0;  // pixels: the baseline's start
    std::vector<std::pair<std::uint16_t, double>> glyphs;  // glyph index, advance in pixels
};

// The AVM1 push value kinds the assembler writes.
struct Value {
    enum Kind { kString, kFloat, kNull, kUndefined, kRegister, kBool, kDouble, kInt, kConstant } kind;
    std::string text;
    double number = 0;
    int integer = 0;

    static Value Make(Kind kind, std::string text = {}, double number = 0, int integer = 0) {
        Value v{kind, std::move(text), number, integer};
        return v;
    }
    static Value Str(std::string s) { return Make(kString, std::move(s)); }
    static Value Num(double d) { return Make(kDouble, {}, d); }
    static Value Float(float f) { return Make(kFloat, {}, f); }
    static Value Int(int i) { return Make(kInt, {}, 0, i); }
    static Value Bool(bool b) { return Make(kBool, {}, 0, b ? 1 : 0); }
    static Value Null() { return Make(kNull); }
    static Value Undefined() { return Make(kUndefined); }
    static Value Constant(int index) { return Make(kConstant, {}, 0, index); }
    static Value Register(int index) { return Make(kRegister, {}, 0, index); }
};

// A small AVM1 assembler. Jump and If take label names resolved by Bytes().
class Actions {
public:
    Actions& Op(std::uint8_t code);  // any action without a payload
    Actions& Raw(std::uint8_t code, const Bytes& payload);
    Actions& Stop() { return Op(0x07); }
    Actions& Play() { return Op(0x06); }
    Actions& NextFrame() { return Op(0x04); }
    Actions& PrevFrame() { return Op(0x05); }
    Actions& GotoFrame(std::uint16_t zeroBasedFrame);
    Actions& GotoLabel(const std::string& label);
    Actions& GetUrl(const std::string& url, const std::string& target);
    Actions& FsCommand(const std::string& command, const std::string& arguments);
    // Takes url and target from the stack; method 0 none, 1 GET, 2 POST.
    Actions& GetUrl2(bool loadVariables, bool loadTarget = false, int method = 0);
    Actions& Push(std::initializer_list<Value> values);
    Actions& Push(const Value& value) { return Push({value}); }
    Actions& Pop() { return Op(0x17); }
    Actions& ConstantPool(const std::vector<std::string>& strings);
    Actions& SetTarget(const std::string& target);
    Actions& GetVariable() { return Op(0x1C); }
    Actions& SetVariable() { return Op(0x1D); }
    // Pushes name and value, then sets.
    Actions& Set(const std::string& name, const Value& value);
    Actions& GetProperty() { return Op(0x22); }
    Actions& SetProperty() { return Op(0x23); }
    Actions& Jump(const std::string& label);
    Actions& If(const std::string& label);
    Actions& Label(const std::string& label);
    // DefineFunction: the body follows the record.
    Actions& DefineFunction(const std::string& name, const std::vector<std::string>& params, const Actions& body);
    // DefineFunction2 with its register count, flags and (register, name) parameters.
    Actions& DefineFunction2(const std::string& name, std::uint8_t registers, std::uint16_t flags,
                             const std::vector<std::pair<std::uint8_t, std::string>>& params, const Actions& body);
    // Try with an optional catch (into a variable) and an optional finally.
    Actions& Try(const Actions& body, const std::string& catchName, const Actions* catchBody, const Actions* finallyBody);
    Actions& With(const Actions& body);  // the scope object on the stack
    Actions& GetMember() { return Op(0x4E); }
    Actions& SetMember() { return Op(0x4F); }
    Actions& CallMethod() { return Op(0x52); }
    Actions& CallFunction() { return Op(0x3D); }
    Actions& NewObject() { return Op(0x40); }
    Actions& Return() { return Op(0x3E); }
    // Pushes name, gets it: a shortcut for Push(Str(name)).GetVariable().
    Actions& Get(const std::string& name) { return Push(Value::Str(name)).GetVariable(); }
    // Appends another block's records (its labels come along).
    Actions& Append(const Actions& other);
    Actions& Add() { return Op(0x0A); }
    Actions& Subtract() { return Op(0x0B); }
    Actions& Multiply() { return Op(0x0C); }
    Actions& Divide() { return Op(0x0D); }
    Actions& Equals() { return Op(0x0E); }
    Actions& Less() { return Op(0x0F); }
    Actions& And() { return Op(0x10); }
    Actions& Or() { return Op(0x11); }
    Actions& Not() { return Op(0x12); }
    Actions& StringEquals() { return Op(0x13); }
    Actions& StringAdd() { return Op(0x21); }
    Actions& Add2() { return Op(0x47); }
    Actions& Less2() { return Op(0x48); }
    Actions& Equals2() { return Op(0x49); }

    // The action records followed by the end-of-actions byte.
    Bytes Build() const;

private:
    struct Record {
        std::uint8_t code;
        Bytes payload;
        std::string target;  // for Jump/If
        bool raw = false;    // payload written as it is, with no action header (a function's body)
    };
    Actions& RawBytes(const Bytes& bytes);
    std::vector<Record> records;
    std::map<std::string, std::size_t> labels;  // index of the record after the label
};

// Property indices for GetProperty/SetProperty.
enum class Property : int { x = 0, y = 1, xscale = 2, yscale = 3, currentframe = 4, totalframes = 5,
                            alpha = 6, visible = 7, width = 8, height = 9, rotation = 10, name = 13 };

struct PlaceOptions {
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::string name;
    bool move = false;  // modify the object already at this depth
    std::optional<std::uint16_t> ratio;      // morph position 0..65535
    std::optional<std::uint16_t> clipDepth;  // a mask up to this depth
    bool placeObject3 = false;               // written as PlaceObject3 (with an empty filter list)
    // onClipEvent handlers: the event flags (32-bit, as movies from version 6 write them) and their actions.
    std::vector<std::pair<std::uint32_t, Actions>> clipActions;
    // PlaceObject3's filter list as stored (its count byte first) and blend mode; either makes the tag a PlaceObject3.
    Bytes filters;
    std::optional<std::uint8_t> blendMode;
};

// The info record of StartSound and DefineButtonSound. Positions in 44.1 kHz
// sample frames, levels 0..32768.
struct SoundInfo {
    bool syncStop = false, syncNoMultiple = false;
    std::optional<std::uint32_t> inPoint, outPoint;
    std::optional<std::uint16_t> loops;
    struct Point {
        std::uint32_t position;
        std::uint16_t left, right;
    };
    std::vector<Point> envelope;
    std::optional<std::uint8_t> envelopeCount;  // written in place of the real count (damaged records)

    Bytes Build() const;
};

// A timeline: the control tags of the main movie or of a sprite.
class Timeline {
public:
    Timeline& Place(std::uint16_t characterId, std::uint16_t depth, const PlaceOptions& options = {});
    Timeline& PlaceAt(std::uint16_t characterId, std::uint16_t depth, double x, double y,
                      const std::string& name = {});
    Timeline& PlaceObject1(std::uint16_t characterId, std::uint16_t depth, const Matrix& matrix);
    Timeline& Move(std::uint16_t depth, const Matrix& matrix);
    Timeline& Remove(std::uint16_t depth);                              // RemoveObject2
    Timeline& RemoveObject1(std::uint16_t characterId, std::uint16_t depth);
    Timeline& Do(const Actions& actions);
    Timeline& Label(const std::string& name);
    Timeline& StartSound(std::uint16_t soundId);
    Timeline& StartSound(std::uint16_t soundId, const SoundInfo& info);
    // SoundStreamHead2: format 0/3 PCM, 1 ADPCM, 2 MP3; rateIndex as in Sound.
    Timeline& SoundStreamHead(int format, int rateIndex, bool sixteenBit, bool stereo, std::uint16_t samplesPerFrame);
    Timeline& SoundStreamBlock(const Bytes& data);
    Timeline& ShowFrame();
    Timeline& RawTag(std::uint16_t code, const Bytes& body);

    std::uint16_t FrameCount() const { return frames; }
    const Bytes& Tags() const { return tags; }

protected:
    Bytes tags;
    std::uint16_t frames = 0;
};

struct Sprite : Timeline {};

struct ButtonState {
    std::uint16_t characterId;
    std::uint16_t depth = 1;
    Matrix matrix;
    bool up = true, over = true, down = true, hitTest = true;
};

struct ButtonAction {
    bool onPress = false;    // OverUp -> OverDown
    bool onRelease = false;  // OverDown -> OverUp
    int keyCode = 0;         // key-press condition (1..127), 0 = none
    bool onRollOver = false;  // IdleToOverUp
    bool onRollOut = false;   // OverUpToIdle
    bool onDragOut = false;         // OverDownToOutDown
    bool onDragOver = false;        // OutDownToOverDown
    bool onReleaseOutside = false;  // OutDownToIdle
    Actions actions;
};

struct EditText {
    double x = 0, y = 0, width = 100, height = 20;  // pixels
    std::string variable;
    std::string text;
    Rgba color;
    double fontHeight = 12;                          // pixels
    std::uint16_t fontId = 0;                        // 0: the writer's device font
    bool readOnly = true;
    bool useOutlines = false, wordWrap = false, multiline = false, html = false;
    int align = -1;  // -1 no layout record (unless a margin, indent or leading is given); 0 left, 1 right, 2 centre, 3 justify
    bool password = false, noSelect = false, border = false, autoSize = false;
    int maxLength = -1;  // -1 none written
    double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;  // pixels
};

// A kerning pair of DefineFont2/3: the advance from first to second changes by adjustment (font units).
struct KerningPair {
    std::uint16_t first = 0, second = 0;
    std::int16_t adjustment = 0;
};

struct Sound {
    // 16-bit signed little-endian samples (interleaved when stereo).
    std::vector<std::int16_t> samples;
    int rateIndex = 1;  // 0 5.5 kHz, 1 11 kHz, 2 22 kHz, 3 44 kHz
    bool stereo = false;
};

class Movie : public Timeline {
public:
    Movie(int widthPx, int heightPx, double frameRate = 12, int version = 6);

    Movie& SetBackgroundColor(Rgba rgb);
    // DefineShape (1), DefineShape2, or DefineShape3 for RGBA; chosen from the
    // colours unless forced. Returns the character id.
    std::uint16_t DefineShape(const std::vector<ShapePart>& parts, int shapeVersion = 0);
    std::uint16_t DefineRect(double x, double y, double w, double h, Rgba fill,
                             std::optional<LineStyle> line = {});
    std::uint16_t DefineCircle(double cx, double cy, double radius, Rgba fill);
    std::uint16_t DefineSprite(const Sprite& sprite);
    std::uint16_t DefineEditText(const EditText& text);
    std::uint16_t DefineButton(const std::vector<ButtonState>& states,
                               const std::vector<ButtonAction>& actions, bool trackAsMenu = false);
    std::uint16_t DefineSound(const Sound& sound);
    // ExportAssets with one name: what attachSound and attachMovie find.
    Movie& Export(std::uint16_t characterId, const std::string& name);
    // ImportAssets (or ImportAssets2): the library's exported names under ids of this movie, given in order.
    // Returns the first id it takes.
    std::uint16_t Import(const std::string& url, const std::vector<std::string>& names, bool secondForm = false);
    // DoInitAction for a sprite of this movie.
    Movie& InitAction(std::uint16_t spriteId, const Actions& actions);
    // A sound of any format with its data as the tag holds it.
    std::uint16_t DefineSoundData(int format, int rateIndex, bool sixteenBit, bool stereo, std::uint32_t sampleCount,
                                  const Bytes& data);
    std::uint16_t DefineDeviceFont(const std::string& name);
    // DefineFont2 with outlines, codes and a layout (or DefineFont3 with font3).
    std::uint16_t DefineFont(const std::string& name, const std::vector<GlyphOutline>& glyphs, double ascent,
                             double descent, bool font3 = false, const std::vector<KerningPair>& kerning = {});
    std::uint16_t DefineText(const std::vector<TextGlyphs>& records, bool withAlpha = false);
    std::uint16_t DefineMorphShape(const std::vector<MorphPart>& parts);
    // DefineButton (the first form): states, and actions run on release.
    std::uint16_t DefineButton1(const std::vector<ButtonState>& states, const Actions& actions);
    // DefineBitsLossless(2) with 32-bit pixels (0xAARRGGBB, straight colour; alpha used only by the second form).
    std::uint16_t DefineBitsLossless(int width, int height, const std::vector<std::uint32_t>& argb, bool withAlpha);
    // The colour-mapped form: rows of indices padded to four bytes.
    std::uint16_t DefineBitsLosslessPalette(int width, int height, const std::vector<Rgba>& palette,
                                            const std::vector<std::uint8_t>& indices, bool withAlpha);
    std::uint16_t DefineBitsJpeg2(const Bytes& jpeg);
    std::uint16_t DefineBitsJpeg3(const Bytes& jpeg, const std::vector<std::uint8_t>& alpha);
    // JPEGTables followed by DefineBits holding the image without them.
    std::uint16_t DefineBitsWithTables(const Bytes& tables, const Bytes& image);
    // A character tag of any code with the next id first.
    std::uint16_t DefineRaw(std::uint16_t code, const Bytes& bodyAfterId);

    std::uint16_t NextId() const { return nextId; }

    // The whole file: "FWS" when not compressed, "CWS" (zlib after the first 8 bytes) when it is.
    Bytes Build(bool compressed = false) const;
    // The frame count written in the header; by default the number of ShowFrames.
    void ForceFrameCount(std::uint16_t count) { forcedFrames = count; }

private:
    std::uint16_t Allocate() { return nextId++; }

    int width, height, version;
    double rate;
    std::uint16_t nextId = 1;
    std::uint16_t deviceFont = 0;
    std::optional<std::uint16_t> forcedFrames;
};

// Mono 16-bit samples as the format's ADPCM with codes of bits (2 to 5), in packets of 4096.
Bytes EncodeAdpcm(const std::vector<std::int16_t>& samples, int bits);

// A baseline JPEG of straight 0xAARRGGBB pixels (alpha dropped), made by a library encoder.
Bytes EncodeJpeg(int width, int height, const std::vector<std::uint32_t>& argb, int quality = 95);

// A tag header and body as the file holds it (long form for 63 bytes or more).
Bytes EncodeTag(std::uint16_t code, const Bytes& body);
// A RECT record in twips.
Bytes EncodeRect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax);
Bytes EncodeMatrix(const Matrix& matrix);
Bytes EncodeColorTransform(const ColorTransform& cx, bool withAlpha);

}  // namespace vorlane::testing
