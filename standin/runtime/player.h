// The movie player: timelines and the display list, the action interpreter,
// the operations a host calls, drawing and input.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/host.h"
#include "runtime/movie.h"
#include "runtime/rasterizer.h"
#include "runtime/value.h"

namespace vorlane::swf {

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
};

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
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

    // Draws the current frame scaled into the viewport, clipped to it.
    void Render(const Canvas& canvas, const Viewport& viewport, bool paintBackground);
    // The movie-to-device transform for a viewport (twips to pixels).
    Matrix ViewMatrix(const Viewport& viewport) const;

    // Input in device pixels of the last rendered (or set) viewport.
    void SetViewport(const Viewport& viewport) { lastViewport = viewport; }
    bool MouseMove(double x, double y);  // true when over a button
    bool MouseDown(double x, double y);  // true when a button took it
    bool MouseUp(double x, double y);
    bool KeyPress(int keyCode);          // true when a button reacted
    bool OverButton() const { return hoverButton != 0; }

    struct Instance;

private:
    using VarMap = std::map<std::string, Value, NoCaseLess>;
    struct Script {
        std::uint64_t instance;
        std::span<const std::uint8_t> code;
    };

    Instance* CreateInstance(Instance* parent, std::uint16_t characterId, std::uint16_t depth, const PlaceTag& place);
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
    void CallFrame(Instance& inst, int frame, int nesting);
    Instance* Lookup(std::uint64_t serial) const;

    Instance* ResolveTarget(Instance* context, const std::string& path) const;
    bool SplitVariable(Instance* context, const std::string& name, Instance*& target, std::string& variable) const;
    Value GetVar(Instance* context, const std::string& name) const;
    bool FindVar(Instance* context, const std::string& name, Value& out) const;
    void SetVar(Instance* context, const std::string& name, const Value& value);
    Value GetProp(Instance& inst, int index) const;
    void SetProp(Instance& inst, int index, const Value& value);
    std::string TargetPath(const Instance& inst, bool slash) const;
    Bounds InstanceBounds(const Instance& inst, int nesting = 0) const;  // in the parent's twips
    Bounds CharacterBounds(const Character& c, int nesting) const;
    void LoadVariables(const std::string& url, Instance* target);
    void GotoIn(Instance& inst, const Value& frame, bool play);

    void RenderInstance(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& toDevice,
                        const ColorTransform& cx, int nesting);
    void RenderCharacter(const Canvas& canvas, const ClipRect& clip, const Character& c, const Instance* owner,
                         const Matrix& m, const ColorTransform& cx, int nesting);
    void RenderShape(const Canvas& canvas, const ClipRect& clip, const ShapeDef& shape, const Matrix& m,
                     const ColorTransform& cx);

    std::uint64_t ButtonAt(double x, double y) const;
    bool FindButtonAt(const Instance& inst, const Matrix& toDevice, Point p, std::uint64_t& found, int nesting) const;
    void RunButtonActions(Instance& button, bool press, bool release, int keyCode);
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
    Value registers[4];
    std::uint32_t randomState = 12345;
    Rasterizer rasterizer;
    std::optional<Rgba> backgroundOverride;
    std::string movieUrl;
};

}  // namespace vorlane::swf
