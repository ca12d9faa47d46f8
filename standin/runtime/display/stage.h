// The stage: the display list and its timelines, what it draws, its text fields, its
// sounds and the input it takes. What a movie's scripts make of it is a script
// machine's (script_machine.h): the stage decides when frames, placements,
// events and loads happen and in which order, and asks the machine to run
// what the movie holds for them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/host.h"
#include "runtime/movie/movie.h"
#include "runtime/draw/rasterizer.h"
#include "runtime/text/text_layout.h"
#include "runtime/display/instance.h"
#include "runtime/display/script_machine.h"
#include "runtime/sound/sound_mixer.h"

namespace vorlane::swf::video {
struct FlvAudioPacket;
}

namespace vorlane::swf {

enum class ScaleMode { kShowAll, kNoScale };

// Depths as the display list keys them: the timeline's from 0, those scripts name from 0 up at this one
// (script depth -16384 is the timeline's 0).
inline constexpr int kScriptDepthStart = 16384;

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

struct PlayerLimits {
    std::size_t maxInstances = 20000;
    // Instances made in one tick or host call, replaced ones included: a clip that places
    // itself more than once at a depth would otherwise cost the fan-out to the power of maxNesting.
    std::size_t maxPlacementsPerRun = 100000;
    int maxNesting = 32;
    std::size_t maxActionSteps = 1000000;  // per script
    std::size_t maxStepsPerRun = 4000000;  // all scripts of one tick or host call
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
    // Movies loadMovie keeps while the main movie plays (their scripts may still run); the same file
    // loaded again is the one kept.
    std::size_t maxLoadedMovies = 256;
    std::size_t maxLoadedMovieBytes = 64u << 20;
    ParseLimits parse;
};

class Stage {
public:
    explicit Stage(Host* host = nullptr, PlayerLimits limits = {});  // host not owned
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    // The machine that runs the movie's scripts; not owned. Set before a movie is loaded.
    void SetScriptMachine(ScriptMachine* scripts) { machine = scripts; }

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
    std::string stageAlign;                    // Stage.align: of L, T, R, B
    std::string stageScaleModeName = "showAll";  // Stage.scaleMode as scripts set it
    void SetQuality(Rasterizer::Quality q) { rasterizer.SetQuality(q); }
    // Threads the host lends for drawing big fills in bands (identical pixels); null for none. Not owned.
    void SetBandPool(BandPool* pool) { rasterizer.SetBandPool(pool); }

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
    void SetViewport(const Viewport& viewport) {
        lastViewport = viewport;
        viewportSet = true;
    }
    bool MouseMove(double x, double y);  // true when over a button
    bool MouseDown(double x, double y);  // true when a button took it
    bool MouseUp(double x, double y);
    // A key by its button key code (1 left, 2 right, 3 home, 4 end, 6 delete, 8 backspace, 13 enter, ...)
    // or a printable ASCII character; a text field with the focus takes the editing keys and characters.
    bool KeyPress(int keyCode);          // true when a button, a listener or a text field reacted
    // A typed character (as the system's character message gives it): into the text field with the focus,
    // and ASCII ones to the buttons and listeners as KeyPress does.
    bool CharacterTyped(std::uint32_t code);
    // A host that tells key releases apart says so once; from then on a press is heard released only at its
    // KeyUp (the same key code or character as the press), and Key.isDown holds until then.
    void TellsKeyReleases() { keyReleasesTold = true; }
    bool KeyUp(int keyCode);  // false when releases were not promised
    void ReleaseKey(int keyCode);  // the focus's onKeyUp, then the listeners' and the clips' key up
    bool OverButton() const { return hoverButton != 0; }
    bool OverTextField() const { return hoverField != 0; }  // an input field under the pointer (not a button)
    // The instance name or target path of the text field with the keyboard focus; empty when none has it.
    std::string FocusedField() const;
    // The edit commands on the text field with the focus: copy and cut give the selected text in text,
    // paste puts text in place of the selection. False when no field has the focus.
    enum class EditCommand { kCut, kCopy, kPaste, kSelectAll };
    bool FieldCommand(EditCommand command, std::string& text);

    // The next frames of the movie's sound (interleaved stereo at kMixRate,
    // out.size() / 2 frames), added into out. Returns how many frames at its
    // start any sound reached; SoundPlaying tells whether any is left.
    std::size_t MixSound(std::span<std::int16_t> out) { return mixer.Mix(out); }
    bool SoundPlaying() const { return mixer.Active(); }
    std::optional<std::uint64_t> StreamFramesLeft() const { return mixer.StreamFramesLeft(); }


    // ---- What script machines reach: the display list, its timelines and its budgets ----
    struct Script {
        std::uint64_t instance;
        std::span<const std::uint8_t> code;
        bool construct = false;  // no code: a placed clip of a linked symbol meets its registered class
        const char* handler = nullptr;  // no code: the clip's handler of that name is called
        bool unloading = false;  // runs on a clip already taken off the list (its unload events)
    };
    // The script queue runs its entries by priority: init actions and onClipEvent(initialize) first, then
    // the constructions of placed clips (onClipEvent(construct), registered classes), then the rest in order.
    enum class Priority { kInit, kConstruct, kNormal };
    void QueueScript(const Script& s, Priority priority = Priority::kNormal);
    // The clip's events of that kind (onClipEvent, then its handler of that name when given).
    void QueueClipEvent(Instance& inst, std::uint32_t event, const char* handler, Priority priority = Priority::kNormal);

    // given: a character of the player's own (an empty clip) in place of the dictionary's.
    Instance* CreateInstance(Instance* parent, std::uint16_t characterId, std::int32_t depth, const PlaceTag& place,
                             const Character* given = nullptr);
    void Release(Instance& inst);  // the instance and its children leave the registry
    // Takes the child at the depth off the list. Its unload events (children's first) are queued, and a clip
    // that has any stays reachable until they ran.
    void RemoveChild(Instance& parent, std::int32_t depth);
    void QueueUnload(Instance& inst, bool& any, int nesting);
    std::vector<std::unique_ptr<Instance>> unloaded;  // removed clips whose unload events are queued
    void ReleaseUnloaded();
    // Every clip with a timeline in the order it was made: each tick goes through it newest first.
    std::vector<std::uint64_t> executionList;
    void AdvanceClip(Instance& inst);
    void EnterFrame(Instance& inst, int frame, bool runActions);
    void ApplyDisplayTag(Instance& inst, const ControlTag& tag);
    void RebuildTo(Instance& inst, int frame, bool runActions);  // queues the frame's scripts when asked
    void QueueInitActions(Instance& inst, const Frame& frame);  // each DoInitAction body once
    int placing = 0;  // inside a timeline's display-tag phase: what it places meets its events there
    void RunQueue();
    int runningQueue = 0;  // RunQueue calls in progress: removed clips go when the outermost ends
    void StartRun() {
        scriptsThisRun = 0;
        stepsThisRun = 0;
        placementsThisRun = 0;
    }
    // The actions of a frame of the clip, now, at that nesting (0: scripts of their own, with their own budgets);
    // its playhead stays.
    void CallFrame(Instance& inst, int frame, int nesting);
    Instance* Lookup(std::uint64_t serial) const;
    Instance* ResolveTarget(Instance* context, const std::string& path) const;
    std::string TargetPath(const Instance& inst, bool slash) const;
    Bounds InstanceBounds(const Instance& inst, int nesting = 0) const;  // in the parent's twips
    Bounds CharacterBounds(const Character& c, int nesting) const;
    Bounds DefinitionBounds(const Character& c, int nesting) const;
    mutable std::unordered_map<const Character*, Bounds> boundsMemo_;
    mutable std::unordered_set<const Character*> boundsActive_;
    mutable int boundsDepth_ = 0;
    void LoadVariables(const std::string& url, Instance* target);
    // loadMovie, loadMovieNum and their unloads: done between ticks, as a loader hands the file over later.
    struct PendingLoad {
        std::uint64_t target = 0;  // a clip, or 0 for a level
        int level = -1;
        std::string url;           // empty: unload
        std::uint64_t loader = 0;  // the machine's token for a listener told of the load's progress; 0: none
    };
    // False when it cannot be queued (too many loads waiting, or no such level).
    bool QueueMovieLoad(const std::string& url, Instance* target, int level, std::uint64_t loader = 0);
    void TellLoader(std::uint64_t loader, LoadNotice notice);
    void ProcessMovieLoads();
    bool processingLoads = false;
    void UnloadContent(Instance& target);  // its children go, and it hears its unload
    // Loads whose listeners hear onLoadInit once the loaded movie's first frame ran: (clip, loader token).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> loadInits;
    void TellLoadInits();
    void ClearContent(Instance& inst);  // children, variables and drawing go
    Instance* TopOf(Instance* inst) const;
    Instance* Level(int n) const;
    static int LevelNumber(const std::string& name);  // "_levelN": N, else -1
    static int LevelOf(const std::string& window) {   // "_levelN" or a plain number; else 0
        int n = LevelNumber(window);
        if (n >= 0) return n;
        if (window.empty() || window.size() > 6 || window.find_first_not_of("0123456789") != std::string::npos) return 0;
        return std::stoi(window);
    }
    const MovieDef& DictOf(const Instance* inst) const;
    const MovieDef& Dict() const { return dict_ ? *dict_ : *movie; }
    struct DictScope {
        const MovieDef*& slot;
        const MovieDef* saved;
        DictScope(const MovieDef*& s, const MovieDef* v) : slot(s), saved(s) { slot = v; }
        ~DictScope() { slot = saved; }
    };

    // ---- Drawing (display/render.cpp) ----
    // A place tag's filters, blend mode, bitmap caching and background onto an instance (those it gives).
    static void ApplyLook(Instance& inst, const PlaceTag& place);
    // Draws an instance with filters or a blend mode: into a layer, filtered, then laid on the canvas.
    void RenderThroughLayer(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& toDevice,
                            const ColorTransform& cx, int nesting);
    void RenderLooked(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& toDevice,
                      const ColorTransform& cx, int nesting);
    // What draw draws (within device, its box), through a layer: filtered, then laid on the canvas by blend.
    void DrawLayered(const Canvas& canvas, const ClipRect& clip, const Bounds& device, const std::vector<Filter>& filters,
                     BlendMode blend, const std::optional<Rgba>& background,
                     const std::function<void(const Canvas&, const ClipRect&)>& draw);
    std::size_t filterWork_ = 0;  // filtering done in the frame being drawn
    // A clip with a scaling grid: its shapes cut by the grid, the corners kept at their size (m: its own twips).
    void RenderScalingGrid(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& m,
                           const ColorTransform& cx, int nesting);
    // An attached bitmap, its pixel (0, 0) at the origin; m: the clip's twips to device pixels.
    void RenderBitmap(const Canvas& canvas, const ClipRect& clip, const ScriptBitmap& bitmap, bool smoothing,
                      const Matrix& m, const ColorTransform& cx);
    // A video file's sound packet, queued on the mixer as a stream of that key (video_sound.cpp).
    void PlayVideoSound(std::uint64_t key, const video::FlvAudioPacket& packet);
    // A video instance's picture over the stream's declared size (video_render.cpp).
    void RenderVideo(const Canvas& canvas, const ClipRect& clip, const Character& c, const Instance* owner,
                     const Matrix& m, const ColorTransform& cx);
    // Draws through a layer: what drawContent draws shows where drawMask covers (within device, the mask's box).
    void CompositeMasked(const Canvas& canvas, const ClipRect& clip, const Bounds& device,
                         const std::function<void(const Canvas&, const ClipRect&)>& drawMask,
                         const std::function<void(const Canvas&, const ClipRect&)>& drawContent);
    void RenderInstanceBody(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& toDevice,
                            const ColorTransform& cx, int nesting);
    Matrix renderView_;      // the movie-to-device matrix of the frame being drawn
    void RenderFocusHighlight(const Canvas& canvas, const ClipRect& clip);
    bool drawingMask_ = false;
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
    bool MakePaint(const FillStyle& fill, const Matrix& m, const ColorTransform& cx, Paint& paint,
                   std::vector<std::uint32_t>& ramp) const;

    // ---- Text fields (display/text_fields.cpp) ----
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
    // The keyboard focus: a text field, a button or a clip (0 none). Moving it tells both and the listeners; a
    // button or clip that gets it is as if the pointer came over it, and one that loses it as if it left.
    std::uint64_t focus = 0;
    bool focusByKeyboard = false;  // the focus came with Tab (and shows on a button as a rollover)
    // A button or clip given the focus shows it by a rectangle round it, until the mouse is pressed;
    // _focusrect (the movie's, or a clip's own) can turn the rectangle off.
    bool focusHighlighted = false;
    // Before version 9 the pointer's moving or letting go hides it too; from 9 on only a press does.
    bool HidesFocusOnPointer() const { return movie && movie->version < 9; }
    bool focusRect = true;
    bool SetFocus(std::uint64_t serial, bool byKeyboard = false);
    // The objects Tab goes through: those with a tabIndex in its order when any has one, else every focusable
    // one from the top of the stage down, left to right.
    std::vector<std::uint64_t> TabOrder();
    void CollectTabStops(Instance& inst, std::vector<std::uint64_t>& out, int nesting);
    bool Focusable(Instance& inst);
    bool FocusNext();
    void WindowFocus(bool gained);  // the host's window gained or lost the keyboard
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
    void FillFieldBox(const Canvas& canvas, const ClipRect& clip, const Bounds& outer, const Bounds* hole, Rgba color,
                      const Matrix& m, const ColorTransform& cx);

    // ---- Sound (display/sounds.cpp) ----
    // Starts a voice of a defined sound as its info record says, for the clip
    // with that serial (0: no clip's volume applies); tells the host.
    // token: what the mixer reports when the voice ends (a Sound object's start). False when none started.
    bool PlayDefinedSound(std::uint16_t id, const SoundInfo& info = {}, std::uint64_t key = 0, std::uint64_t token = 0);
    // Tells the machine of the voices that played to their end.
    void RunSoundCompletions();
    void PlayStreamBlock(const Instance& inst, const Frame& frame);
    void PlayButtonSound(const Instance& button, int transition);
    // The samples of a defined sound, decoded once; null when it has none.
    std::shared_ptr<const SoundSource> SourceOf(std::uint16_t id, const SoundDef& s);
    void StopAllSounds();

    // ---- Input (display/input.cpp) ----
    std::uint64_t ButtonAt(double x, double y) const;
    bool FindButtonAt(const Instance& inst, const Matrix& toDevice, Point p, std::uint64_t& found, int nesting) const;
    // A button's transitions as its condition flags hold them (ButtonCondition): the handlers of each, then its actions.
    enum : std::uint16_t {
        kOverDownToIdle = 0x0001, kIdleToOverUp = 0x0100, kOverUpToIdle = 0x0200, kOverUpToOverDown = 0x0400,
        kOverDownToOverUp = 0x0800, kOverDownToOutDown = 0x1000, kOutDownToOverDown = 0x2000, kOutDownToIdle = 0x4000,
        kIdleToOverDown = 0x8000,
    };
    // The handlers are queued before the actions; pressed from the keyboard, after them; a focus change calls them now.
    enum class HandlerOrder { kBeforeActions, kAfterActions, kNow };
    void RunButtonActions(Instance& button, bool press, bool release, int keyCode, std::uint16_t transitions = 0,
                          HandlerOrder order = HandlerOrder::kBeforeActions);
    bool TracksAsMenu(Instance& button);
    // A button under the pointer or held down that the timeline takes away and places again (the same character at
    // the same depth of the same clip) keeps the pointer's state: it is found again by where it was.
    struct ButtonSlot {
        std::uint64_t parent = 0;
        std::int32_t depth = 0;
        const Character* character = nullptr;
    };
    ButtonSlot hoverSlot, pressedSlot;
    void FindButtonsAgain();
    // startDrag: the clip follows the pointer (its centre on it, or kept where it was taken), within the
    // rectangle when given (the parent's twips); stopDrag lets it go where it is.
    struct Drag {
        std::uint64_t clip = 0;
        Point offset;  // from the pointer to the clip's position, in the parent's twips
        std::optional<Bounds> within;
    } drag;
    void StartDrag(Instance& clip, bool lockCenter, std::optional<Bounds> within);
    void StopDrag();
    void FollowPointer();
    std::optional<Point> PointerIn(const Instance* parent) const;  // the pointer in the parent's twips
    // What a dragged clip is over: the deepest clip under the pointer other than it; null when none.
    Instance* DropTargetAt(Instance& inst, const Matrix& toDevice, Point p, const Instance& dragged, int nesting);
    bool KeyPressIn(Instance& inst, int keyCode, int nesting);

    bool exactNames = false;  // format 7 and later: names are case-sensitive
    bool SameName(const std::string& a, const std::string& b) const { return exactNames ? a == b : EqualsNoCase(a, b); }

    ScriptMachine* machine = nullptr;  // not owned
    Host* host;  // not owned
    Host fallbackHost;
    PlayerLimits limits;
    std::unique_ptr<MovieDef> movie;
    std::unique_ptr<Instance> root;
    std::map<int, std::unique_ptr<Instance>> levels;       // _level1 and up, drawn over _level0
    struct LoadedMovie {
        std::string bytes;  // the file as read, to know it again
        std::unique_ptr<MovieDef> def;
        std::string url;  // where it came from, as its _url tells
    };
    std::vector<LoadedMovie> loadedMovies;  // kept while the main movie lives
    std::size_t loadedMovieBytes = 0;
    const MovieDef* KeepLoadedMovie(std::string bytes, const std::string& url);
    // ImportAssets: reads the libraries a movie names (as loadMovie reads files) and binds their exported
    // symbols to its ids; a missing or damaged library leaves those ids empty.
    void ResolveImports(MovieDef& def);
    int importDepth = 0;  // libraries being read inside libraries
    std::string UrlOf(const Instance& inst) const;  // the _url of the movie the clip belongs to
    std::vector<PendingLoad> pendingLoads;
    mutable const MovieDef* dict_ = nullptr;  // the dictionary of what is being drawn or measured
    std::map<std::uint64_t, Instance*> registry;  // live instances by serial; not owned
    mutable struct {
        std::uint64_t serial = 0;
        Instance* instance = nullptr;
    } lastLookup;  // what Lookup found last, while it is in the registry
    std::uint64_t nextSerial = 1;
    std::uint64_t unnamedInstances = 0;  // names given to unnamed placed clips, buttons and fields
    std::uint64_t tickNumber = 0;
    std::deque<Script> queue;  // the normal priority
    std::deque<Script> initQueue, constructQueue;
    std::size_t QueuedScripts() const { return queue.size() + initQueue.size() + constructQueue.size(); }
    std::size_t scriptsThisRun = 0;
    std::size_t stepsThisRun = 0;  // counted by the machine's interpreter, against the run's budget
    std::size_t placementsThisRun = 0;
    bool looping = true;
    ScaleMode scaleMode = ScaleMode::kShowAll;
    std::optional<Bounds> zoomRect;
    Viewport lastViewport;
    bool viewportSet = false;
    std::uint64_t hoverButton = 0, pressedButton = 0;
    bool mouseHeld = false;  // the button is down (pressed on a button or not)
    // By definition, not id: a movie loaded into a clip numbers its sounds on its own.
    std::map<const SoundDef*, std::shared_ptr<const SoundSource>> decodedSounds;
    SoundMixer mixer;
    std::uint64_t focusedField = 0;  // the text field typed keys go to
    std::uint64_t hoverField = 0;    // the input field under the pointer
    std::uint64_t selectingField = 0;  // the field a press began in, until the release
    double clockMs = 0;  // movie time: frames played times the frame's length
    // While the first frame's own timers run at load: intervals come due, but a stream
    // started in that frame first steps with the next frame, as the reference's do.
    bool firstFrameTimers = false;
    std::map<int, bool> keysDown;
    bool keyReleasesTold = false;
    double lastMouseX = -1, lastMouseY = -1;
    int lastKey = 0;
    std::unique_ptr<Character> emptySprite;      // what createEmptyMovieClip places, and what an unloaded clip shows
    std::unique_ptr<Character> scriptTextField;  // what createTextField places
    std::vector<const ByteVector*> initActionsRun;  // DoInitAction bodies already run (once each)
    Rasterizer rasterizer;
    int offscreen = 0;  // drawing into a layer of our own, which the host's drawing calls cannot reach
    std::optional<Rgba> backgroundOverride;
    std::string movieUrl;
};

}  // namespace vorlane::swf
