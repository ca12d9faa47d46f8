// The movie player: timelines and the display list, the action interpreter,
// the operations a host calls, drawing and input.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/host.h"
#include "runtime/movie.h"
#include "runtime/rasterizer.h"
#include "runtime/text_layout.h"
#include "runtime/value.h"

namespace vorlane::swf {

struct TextFieldState;

enum class ScaleMode { kShowAll, kNoScale };

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

struct PlayerLimits {
    std::size_t maxInstances = 20000;
    int maxNesting = 32;
    std::size_t maxActionSteps = 100000;  // per script
    std::size_t maxStepsPerRun = 400000;  // all scripts of one tick or host call
    std::size_t maxQueuedScripts = 4000;  // per tick or host call
    std::size_t maxStringLength = 1u << 20;
    std::size_t maxStringBytesPerScript = 16u << 20;  // text pushed by one script
    std::size_t maxVariableBytes = 32u << 20;         // text held in all variables
    std::size_t maxStack = 4096;
    std::size_t maxVariableFileBytes = 1u << 20;
    std::size_t maxDecodedSoundSamples = 44100u * 60;  // one ADPCM sound, per channel
    std::size_t maxObjects = 200000;                   // script objects alive at once
    std::size_t maxArrayLength = 1u << 18;             // elements one array may hold
    int maxCallDepth = 200;                            // nested function calls before the script is ended
    std::size_t maxScriptStackBytes = 256u << 10;      // native stack the nested calls may use
    std::size_t maxIntervals = 256;
    ParseLimits parse;
};

class Player {
public:
    explicit Player(Host* host = nullptr, PlayerLimits limits = {});  // host not owned
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Parses the movie and enters its first frame (running that frame's actions),
    // or leaves that to the first Tick when enterFirstFrame is false.
    bool Load(std::span<const std::uint8_t> file, std::string* error = nullptr, bool enterFirstFrame = true);
    bool Loaded() const { return root != nullptr; }
    const MovieDef* Movie() const { return movie.get(); }

    // One tick of the frame clock.
    void Tick();

    void Play();
    void Stop();
    bool Playing() const;
    void SetLoop(bool loop) { looping = loop; }
    bool Loop() const { return looping; }
    void Rewind();   // to frame 1, stopped
    void Forward();  // next frame, stopped
    void Back();     // previous frame, stopped
    void GotoFrame(int zeroBasedFrame, bool play);
    int CurrentFrame() const;  // 0-based
    int TotalFrames() const;
    double FrameRate() const { return movie ? movie->frameRate : 12; }
    Rgba Background() const;
    // A background colour in place of the movie's own; nullopt restores it.
    void SetBackground(std::optional<Rgba> colour) { backgroundOverride = colour; }
    // What the movie sees as its _url.
    void SetUrl(std::string url) { movieUrl = std::move(url); }
    int WidthPixels() const;
    int HeightPixels() const;

    // 50 zooms in, 200 out, 0 shows the whole frame.
    void Zoom(int percent);
    void SetZoomRect(double left, double top, double right, double bottom);  // twips
    void SetScaleMode(ScaleMode mode) { scaleMode = mode; }
    ScaleMode GetScaleMode() const { return scaleMode; }
    void SetQuality(Rasterizer::Quality q) { rasterizer.SetQuality(q); }

    void SetVariable(const std::string& name, const std::string& value);
    // nullopt when no such variable exists.
    std::optional<std::string> GetVariable(const std::string& name);
    // Runs the actions of the labelled frame of the clip at target now; its playhead stays.
    bool TCallLabel(const std::string& target, const std::string& label);
    // The text of a variable file the host began reading (Host::BeginReadFile)
    // for the clip with that serial; nullopt when it could not be read.
    void FinishLoadVariables(std::uint64_t targetSerial, std::optional<std::string> text);

    // Draws the current frame scaled into the viewport, clipped to it and to clip when given (device pixels).
    void Render(const Canvas& canvas, const Viewport& viewport, bool paintBackground, const ClipRect* clip = nullptr);
    // The movie-to-device transform for a viewport (twips to pixels).
    Matrix ViewMatrix(const Viewport& viewport) const;

    // Input in device pixels of the last rendered (or set) viewport.
    void SetViewport(const Viewport& viewport) { lastViewport = viewport; }
    bool MouseMove(double x, double y);  // true when over a button
    bool MouseDown(double x, double y);  // true when a button took it
    bool MouseUp(double x, double y);
    // A key by its button key code (1 left, 2 right, 3 home, 4 end, 6 delete, 8 backspace, 13 enter, ...)
    // or a printable ASCII character; a text field with the focus takes the editing keys and characters.
    bool KeyPress(int keyCode);          // true when a button, a listener or a text field reacted
    // A typed character (as the system's character message gives it): into the text field with the focus,
    // and ASCII ones to the buttons and listeners as KeyPress does.
    bool CharacterTyped(std::uint32_t code);
    bool OverButton() const { return hoverButton != 0; }
    bool OverTextField() const { return hoverField != 0; }  // an input field under the pointer (not a button)
    // The instance name or target path of the text field with the keyboard focus; empty when none has it.
    std::string FocusedField() const;
    // The edit commands on the text field with the focus: copy and cut give the selected text in text,
    // paste puts text in place of the selection. False when no field has the focus.
    enum class EditCommand { kCut, kCopy, kPaste, kSelectAll };
    bool FieldCommand(EditCommand command, std::string& text);

    struct Instance;

private:
    using VarMap = std::map<std::string, Value, NoCaseLess>;
    struct Script {
        std::uint64_t instance;
        std::span<const std::uint8_t> code;
    };

    // given: a character of the player's own (an empty clip) in place of the dictionary's.
    Instance* CreateInstance(Instance* parent, std::uint16_t characterId, std::uint16_t depth, const PlaceTag& place,
                             const Character* given = nullptr);
    void Release(Instance& inst);  // the instance and its children leave the registry
    void EnterFrame(Instance& inst, int frame, bool runActions);
    void ApplyDisplayTag(Instance& inst, const ControlTag& tag);
    void RebuildTo(Instance& inst, int frame);
    void QueueFrame(Instance& inst, int frame, std::size_t position);
    void AdvanceTree(Instance& inst);
    void RunQueue();
    void StartRun() {
        scriptsThisRun = 0;
        stepsThisRun = 0;
    }
    void StoreVariable(Instance& inst, const std::string& name, Value value);
    void RunScript(Instance* context, std::span<const std::uint8_t> code, int nesting = 0);

    // ---- The object machine (avm1.cpp, avm1_builtins.cpp) ----
    struct ExecFrame;
    enum class Flow { kNormal, kReturn, kThrow, kAbort };
    void InitGlobals();
    // The built-in objects are made when a script first needs them: most movies' first frames have none.
    void EnsureGlobals() {
        if (!global) InitGlobals();
    }
    void DropGlobals();
    Object* NewObject(Object::Kind kind, Object* proto);
    Object* NewNative(int id, const char* name = nullptr, Object* into = nullptr);
    Object* NewArray(std::vector<Value> elements = {});
    void AddBuiltIn(Object* into, const char* name, int id) { into->builtIns.emplace_back(name, id); }
    // An object's own property, its built-in methods included.
    bool OwnProperty(Object* o, const std::string& name, Value& out);
    Object* ClipObject(Instance& inst);
    void RefreshClipPaths(Instance& inst, int nesting = 0);  // after a rename
    Instance* ClipOf(const Value& v) const;
    Value GetMember(const Value& target, const std::string& name);
    void SetMember(const Value& target, const std::string& name, const Value& value);
    bool DeleteMember(const Value& target, const std::string& name);
    // home: the object the function was found on, for super.
    Value CallValue(const Value& function, const Value& self, std::vector<Value>& args, int depth, Object* home = nullptr);
    Object* HolderOf(const Value& owner, const std::string& name);
    Value CallMember(const Value& target, const std::string& name, std::vector<Value>& args, int depth);
    Value CallNative(int id, const Value& self, std::vector<Value>& args, int depth);
    Value Construct(const Value& constructor, std::vector<Value>& args, int depth);
    Flow Execute(ExecFrame& f, std::size_t begin, std::size_t end);
    Value LookupName(ExecFrame& f, const std::string& name);
    void AssignName(ExecFrame& f, const std::string& name, const Value& value);
    std::string Text(const Value& v);  // as a string, through a script's own toString where it has one
    Value Primitive(const Value& v);   // valueOf
    bool InstanceOf(const Value& v, Object* constructor);
    std::vector<std::string> EnumerableNames(const Value& v);
    void CollectGarbage();
    void Mark(Object* o);
    void MarkValue(const Value& v) {
        if (v.IsObject()) Mark(v.object);
    }
    void CallHandler(Instance& inst, const char* name, std::vector<Value> args = {});
    void RunClipEvent(Instance& inst, std::uint32_t event, int keyCode = 0);
    void BroadcastClipEvent(std::uint32_t event, const char* handler, int keyCode = 0);
    void NotifyListeners(Object* broadcaster, const char* method, std::vector<Value> args = {});
    void RunIntervals();
    Instance* AttachClip(Instance& parent, std::uint16_t characterId, const std::string& name, int depth);
    void DrawingCommand(Instance& inst, int op, std::vector<Value>& args);
    Value ArrayMethod(int id, Object* array, std::vector<Value>& args, int depth);
    Value StringMethod(int id, const std::string& text, std::vector<Value>& args);
    Value ClipMethod(int id, Instance* clip, std::vector<Value>& args, int depth);
    void CallFrame(Instance& inst, int frame, int nesting);
    Instance* Lookup(std::uint64_t serial) const;

    Instance* ResolveTarget(Instance* context, const std::string& path) const;
    bool SplitVariable(Instance* context, const std::string& name, Instance*& target, std::string& variable) const;
    Value GetVar(Instance* context, const std::string& name);
    bool FindVar(Instance* context, const std::string& name, Value& out);
    Value ClipValue(Instance& inst);  // the clip's object (its target path when the heap is full)
    void SetVar(Instance* context, const std::string& name, const Value& value);
    Value GetProp(Instance& inst, int index) const;
    void SetProp(Instance& inst, int index, const Value& value);
    std::string TargetPath(const Instance& inst, bool slash) const;
    Bounds InstanceBounds(const Instance& inst, int nesting = 0) const;  // in the parent's twips
    Bounds CharacterBounds(const Character& c, int nesting) const;
    Bounds DefinitionBounds(const Character& c, int nesting) const;
    mutable std::unordered_map<const Character*, Bounds> boundsMemo_;
    mutable std::unordered_set<const Character*> boundsActive_;
    mutable int boundsDepth_ = 0;
    void LoadVariables(const std::string& url, Instance* target);
    void GotoIn(Instance& inst, const Value& frame, bool play);

    void RenderInstance(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& toDevice,
                        const ColorTransform& cx, int nesting);
    void RenderCharacter(const Canvas& canvas, const ClipRect& clip, const Character& c, const Instance* owner,
                         const Matrix& m, const ColorTransform& cx, int nesting);
    void RenderShape(const Canvas& canvas, const ClipRect& clip, const ShapeDef& shape, const Matrix& m,
                     const ColorTransform& cx);
    void RenderChildren(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& m,
                        const ColorTransform& cx, int nesting);
    // The instances after the mask, up to its clip depth, drawn only where the mask covers.
    template <typename Iterator>
    void RenderMasked(const Canvas& canvas, const ClipRect& clip, const Instance& mask, Iterator first, Iterator last,
                      const Matrix& m, const ColorTransform& cx, int nesting);
    void RenderStaticSprite(const Canvas& canvas, const ClipRect& clip, const SpriteDef& sprite, const Instance* owner,
                            const Matrix& m, const ColorTransform& cx, int nesting);
    void RenderGlyphs(const Canvas& canvas, const ClipRect& clip, const FontDef& font, const TextRecord& record,
                      const Matrix& m, const ColorTransform& cx);
    void RenderEditText(const Canvas& canvas, const ClipRect& clip, const Character& ch, const Instance* owner,
                        const Matrix& m, const ColorTransform& cx);

    // ---- Text fields (text_field.cpp) ----
    TextFieldState* FieldOf(Instance& inst);  // null for anything but a text field
    // Text to characters and back: UTF-8 from version 6 on, one byte a character (the system's code page) before.
    Codes TextCodes(const std::string& text) const;
    std::string CodesText(const Codes& codes) const;
    // What a field holds: its bound variable's value where that exists, else its own text (HTML as set).
    std::string FieldContents(const TextFieldState& field, Instance* parent);
    std::string FieldPlain(const TextFieldState& field, Instance* parent);  // as it reads, HTML turned to text
    // Sets what a field holds, and its bound variable with it.
    void SetFieldContents(Instance& inst, const std::string& contents);
    // The device font a field's text is drawn and measured in, at a height in device pixels.
    TextRun DeviceFontOf(const TextFieldState& field, const FontDef* font, double fontHeight) const;
    // toDevice gives the scale device fonts are measured at; the movie's own pixels when null.
    FieldLayout LayOutField(const TextFieldState& field, Instance* parent, const Matrix* toDevice);
    Bounds FieldBox(Instance& inst);  // its bounds as laid out (a field that sizes itself follows its text)
    Matrix DeviceMatrixOf(const Instance& inst) const;
    std::uint64_t FieldAt(double x, double y) const;
    bool FindFieldAt(const Instance& inst, const Matrix& toDevice, Point p, std::uint64_t& found, int nesting) const;
    void FocusField(std::uint64_t serial);
    // Tab: the keyboard to the next input field in display order, its text selected; false when there is none.
    bool FocusNextField();
    void CollectInputFields(const Instance& inst, std::vector<std::uint64_t>& out, int nesting) const;
    // An editing key (keyCode) or a character into a field; false when the field does not take it.
    bool EditField(Instance& inst, int keyCode, std::uint32_t character);
    // Scrolls a field so its caret shows.
    void KeepCaretInView(Instance& inst);
    // Stores an edit's characters, caret and selection, and tells the field's onChanged when they changed.
    void CommitEdit(Instance& inst, const Codes& codes, std::size_t caret, std::size_t anchor, bool changed);
    // Characters [from, to) of what a field reads as, replaced by text; the caret after it.
    void ReplaceFieldText(Instance& inst, std::size_t from, std::size_t to, const std::string& text);
    bool GetFieldProperty(Instance& inst, const std::string& name, Value& out);
    bool SetFieldProperty(Instance& inst, const std::string& name, const Value& value);
    Value TextFormatOf(Instance& inst);
    void ApplyTextFormat(Instance& inst, const Value& format);
    void FillFieldBox(const Canvas& canvas, const ClipRect& clip, const Bounds& outer, const Bounds* hole, Rgba color,
                      const Matrix& m, const ColorTransform& cx);
    bool MakePaint(const FillStyle& fill, const Matrix& m, const ColorTransform& cx, Paint& paint,
                   std::vector<std::uint32_t>& ramp) const;

    // Hands a defined sound to the host in a form it plays (PCM, or MP3 for the system's codec).
    void PlayDefinedSound(std::uint16_t id);
    void PlayStreamBlock(const TimelineDef& timeline, const Frame& frame);
    void PlayButtonSound(const Instance& button, int transition);

    std::uint64_t ButtonAt(double x, double y) const;
    bool FindButtonAt(const Instance& inst, const Matrix& toDevice, Point p, std::uint64_t& found, int nesting) const;
    // transitions: further condition flags that match (roll over 0x0100, roll out 0x0200, release outside 0x0040).
    void RunButtonActions(Instance& button, bool press, bool release, int keyCode, std::uint16_t transitions = 0);
    bool KeyPressIn(Instance& inst, int keyCode, int nesting);

    Host* host;  // not owned
    Host fallbackHost;
    PlayerLimits limits;
    std::unique_ptr<MovieDef> movie;
    std::unique_ptr<Instance> root;
    std::map<std::uint64_t, Instance*> registry;  // live instances by serial; not owned
    std::uint64_t nextSerial = 1;
    std::uint64_t tickNumber = 0;
    std::deque<Script> queue;
    std::size_t scriptsThisRun = 0;
    std::size_t stepsThisRun = 0;
    std::size_t variableBytes = 0;
    bool looping = true;
    ScaleMode scaleMode = ScaleMode::kShowAll;
    std::optional<Bounds> zoomRect;
    Viewport lastViewport;
    bool viewportSet = false;
    std::uint64_t hoverButton = 0, pressedButton = 0;
    std::uint64_t focusedField = 0;  // the text field typed keys go to
    std::uint64_t hoverField = 0;    // the input field under the pointer
    std::uint64_t selectingField = 0;  // the field a press began in, until the release
    std::map<std::uint16_t, std::vector<std::uint8_t>> decodedSounds;  // ADPCM sounds as PCM, by id
    Value registers[4];
    std::uint32_t randomState = 12345;

    std::vector<std::unique_ptr<Object>> heap;  // every script object
    Object* global = nullptr;                    // all in the heap; not owned
    Object *objectProto = nullptr, *functionProto = nullptr, *arrayProto = nullptr, *stringProto = nullptr,
           *numberProto = nullptr, *booleanProto = nullptr, *clipProto = nullptr, *dateProto = nullptr,
           *colorProto = nullptr, *soundProto = nullptr, *loadVarsProto = nullptr, *keyObject = nullptr,
           *mouseObject = nullptr, *stageObject = nullptr, *textFieldProto = nullptr, *textFormatProto = nullptr;
    struct Interval {
        int id = 0;
        Value function, self;
        std::string method;
        double period = 0, due = 0;
        std::vector<Value> args;
    };
    std::vector<Interval> intervals;
    int nextInterval = 1;
    double clockMs = 0;  // movie time: frames played times the frame's length
    Value thrown;
    bool throwing = false;
    bool aborted = false;
    std::size_t scriptSteps = 0;  // of the script (or event handler) in progress, with the calls it makes
    std::uintptr_t stackBase = 0;  // where the outermost script call began
    void BeginScript() {
        char here;
        stackBase = reinterpret_cast<std::uintptr_t>(&here);
        aborted = throwing = false;
        thrown = Value::Undefined();
        scriptSteps = 0;
    }  // the script in progress was ended (call depth)
    std::map<int, bool> keysDown;
    double lastMouseX = -1, lastMouseY = -1;
    int lastKey = 0;
    std::unique_ptr<Character> emptySprite;  // what createEmptyMovieClip places
    std::unique_ptr<Character> scriptTextField;  // what createTextField places
    std::vector<const ByteVector*> initActionsRun;  // DoInitAction bodies already run (once each)
    std::size_t heapAfterLastSweep = 0;
    Rasterizer rasterizer;
    int offscreen = 0;  // drawing into a layer of our own, which the host's drawing calls cannot reach
    std::optional<Rgba> backgroundOverride;
    std::string movieUrl;
};

}  // namespace vorlane::swf
