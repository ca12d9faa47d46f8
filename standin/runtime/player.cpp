#include "runtime/player.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "runtime/bit_reader.h"

namespace vorlane::swf {

struct Player::Instance {
    std::uint64_t serial = 0;
    const Character* character = nullptr;  // not owned; null for the main timeline
    std::uint16_t characterId = 0;
    std::uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    std::string name;
    bool visible = true;
    Instance* parent = nullptr;  // not owned
    int nesting = 0;

    const TimelineDef* timeline = nullptr;  // sprites and the main timeline; not owned
    int frame = -1;
    bool playing = true;
    std::uint64_t bornTick = 0;
    std::map<std::uint16_t, std::unique_ptr<Instance>> children;
    VarMap variables;

    enum class ButtonState { kUp, kOver, kDown } buttonState = ButtonState::kUp;

    bool IsButton() const { return character && character->kind == Character::kButton; }
};

namespace {

constexpr double kTwips = 20.0;

enum PropertyIndex {
    kX = 0, kY, kXScale, kYScale, kCurrentFrame, kTotalFrames, kAlpha, kVisible, kWidth, kHeight, kRotation,
    kTarget, kFramesLoaded, kName, kDropTarget, kUrl, kHighQuality, kFocusRect, kSoundBufTime, kQuality, kXMouse,
    kYMouse, kPropertyCount
};

const char* const kPropertyNames[kPropertyCount] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible", "_width", "_height",
    "_rotation", "_target", "_framesloaded", "_name", "_droptarget", "_url", "_highquality", "_focusrect",
    "_soundbuftime", "_quality", "_xmouse", "_ymouse"};

int PropertyByName(const std::string& name) {
    for (int i = 0; i < kPropertyCount; ++i)
        if (EqualsNoCase(name, kPropertyNames[i])) return i;
    return -1;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string UrlDecode(const std::string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

double Scale(double p, double q) { return std::sqrt(p * p + q * q); }

// A number as an integer in [low, high]; NaN gives low.
long long Clamped(double v, long long low, long long high) {
    if (std::isnan(v)) return low;
    return static_cast<long long>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

Player::Player(Host* host, PlayerLimits limits) : host(host ? host : &fallbackHost), limits(limits) {}

Player::~Player() = default;

bool Player::Load(std::span<const std::uint8_t> file, std::string* error, bool enterFirstFrame) {
    ParseError parseError;
    auto parsed = ParseMovie(file, &parseError);
    if (!parsed) {
        if (error) *error = parseError.message;
        return false;
    }
    registry.clear();
    queue.clear();
    variableBytes = 0;
    root.reset();
    hoverButton = pressedButton = 0;
    zoomRect.reset();
    movie = std::move(parsed);
    root = std::make_unique<Instance>();
    root->serial = nextSerial++;
    root->timeline = &movie->timeline;
    registry[root->serial] = root.get();
    if (enterFirstFrame) {
        StartRun();
        EnterFrame(*root, 0, true);
        RunQueue();
    }
    return true;
}

Rgba Player::Background() const {
    if (backgroundOverride) return *backgroundOverride;
    return movie ? movie->background : Rgba{255, 255, 255, 255};
}

Player::Instance* Player::Lookup(std::uint64_t serial) const {
    auto it = registry.find(serial);
    return it == registry.end() ? nullptr : it->second;
}

Player::Instance* Player::CreateInstance(Instance* parent, std::uint16_t characterId, std::uint16_t depth,
                                         const PlaceTag& place) {
    const Character* c = movie->Find(characterId);
    if (!c || c->kind == Character::kSound || c->kind == Character::kFont) return nullptr;
    if (registry.size() >= limits.maxInstances || parent->nesting + 1 > limits.maxNesting) return nullptr;
    auto inst = std::make_unique<Instance>();
    inst->serial = nextSerial++;
    inst->character = c;
    inst->characterId = characterId;
    inst->depth = depth;
    inst->parent = parent;
    inst->nesting = parent->nesting + 1;
    inst->bornTick = tickNumber;
    if (place.matrix) inst->matrix = *place.matrix;
    if (place.colorTransform) inst->colorTransform = *place.colorTransform;
    if (place.name) inst->name = *place.name;
    Instance* raw = inst.get();
    registry[raw->serial] = raw;
    auto& slot = parent->children[depth];
    if (slot) {
        Release(*slot);
    }
    slot = std::move(inst);
    if (c->kind == Character::kSprite) {
        raw->timeline = &c->sprite.timeline;
        EnterFrame(*raw, 0, true);
    } else if (c->kind == Character::kEditText) {
        const auto& t = c->editText;
        Value existing;
        if (!t.variable.empty() && t.hasText && !FindVar(parent, t.variable, existing))
            SetVar(parent, t.variable, Value::String(t.initialText));
    }
    return raw;
}

void Player::Release(Instance& inst) {
    for (auto& [depth, child] : inst.children) Release(*child);
    inst.children.clear();
    for (const auto& [name, value] : inst.variables) variableBytes -= std::min(variableBytes, name.size() + value.text.size());
    inst.variables.clear();
    registry.erase(inst.serial);
    if (hoverButton == inst.serial) hoverButton = 0;
    if (pressedButton == inst.serial) pressedButton = 0;
}

void Player::ApplyDisplayTag(Instance& inst, const ControlTag& tag) {
    if (tag.kind == ControlTag::kRemove) {
        auto it = inst.children.find(tag.remove.depth);
        if (it != inst.children.end()) {
            Release(*it->second);
            inst.children.erase(it);
        }
        return;
    }
    const PlaceTag& p = tag.place;
    auto it = inst.children.find(p.depth);
    Instance* existing = it == inst.children.end() ? nullptr : it->second.get();
    if (p.move && existing) {
        if (p.character && *p.character != existing->characterId) {
            // A new character at the depth keeps the old placement unless given.
            PlaceTag merged = p;
            if (!merged.matrix) merged.matrix = existing->matrix;
            if (!merged.colorTransform) merged.colorTransform = existing->colorTransform;
            if (!merged.name && !existing->name.empty()) merged.name = existing->name;
            CreateInstance(&inst, *p.character, p.depth, merged);
            return;
        }
        if (p.matrix) existing->matrix = *p.matrix;
        if (p.colorTransform) existing->colorTransform = *p.colorTransform;
        if (p.name) existing->name = *p.name;
        return;
    }
    if (p.character) CreateInstance(&inst, *p.character, p.depth, p);
}

void Player::RebuildTo(Instance& inst, int frame) {
    // The display list the timeline describes at the frame, then the live list made to match,
    // keeping instances whose character did not change.
    struct Desired {
        std::uint16_t character = 0;
        PlaceTag place;
    };
    std::map<std::uint16_t, Desired> desired;
    for (int f = 0; f <= frame; ++f) {
        for (const auto& tag : inst.timeline->frames[static_cast<std::size_t>(f)].displayTags) {
            if (tag.kind == ControlTag::kRemove) {
                desired.erase(tag.remove.depth);
                continue;
            }
            const PlaceTag& p = tag.place;
            auto it = desired.find(p.depth);
            if (p.move && it != desired.end()) {
                if (p.character) it->second.character = *p.character;
                if (p.matrix) it->second.place.matrix = p.matrix;
                if (p.colorTransform) it->second.place.colorTransform = p.colorTransform;
                if (p.name) it->second.place.name = p.name;
            } else if (p.character) {
                desired[p.depth] = {*p.character, p};
            }
        }
    }
    for (auto it = inst.children.begin(); it != inst.children.end();) {
        auto d = desired.find(it->first);
        if (d == desired.end() || d->second.character != it->second->characterId) {
            Release(*it->second);
            it = inst.children.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [depth, d] : desired) {
        auto it = inst.children.find(depth);
        if (it == inst.children.end()) {
            CreateInstance(&inst, d.character, depth, d.place);
            continue;
        }
        Instance& child = *it->second;
        child.matrix = d.place.matrix.value_or(Matrix{});
        child.colorTransform = d.place.colorTransform.value_or(ColorTransform{});
        if (d.place.name) child.name = *d.place.name;
    }
}

void Player::EnterFrame(Instance& inst, int frame, bool runActions) {
    const int total = static_cast<int>(inst.timeline->frames.size());
    frame = std::clamp(frame, 0, total - 1);
    // The frame's own scripts run before those of clips it places.
    const std::size_t mark = queue.size();
    if (frame == inst.frame + 1) {
        for (const auto& tag : inst.timeline->frames[static_cast<std::size_t>(frame)].displayTags)
            ApplyDisplayTag(inst, tag);
    } else if (frame != inst.frame) {
        RebuildTo(inst, frame);
    }
    inst.frame = frame;
    if (!runActions) return;
    QueueFrame(inst, frame, std::min(mark, queue.size()));
    if (&inst == root.get()) host->FrameEntered(frame + 1);
}

void Player::QueueFrame(Instance& inst, int frame, std::size_t position) {
    const Frame& f = inst.timeline->frames[static_cast<std::size_t>(frame)];
    for (const auto& code : f.actions) {
        if (queue.size() >= limits.maxQueuedScripts) break;
        queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(position++), Script{inst.serial, code});
    }
    for (std::uint16_t id : f.sounds) {
        const Character* c = movie->Find(id);
        if (!c || c->kind != Character::kSound) continue;
        const SoundDef& s = c->sound;
        if (s.format != 0 && s.format != 3) continue;  // only uncompressed PCM is played
        host->PlaySound({s.rate, s.stereo ? 2 : 1, s.sixteenBit ? 16 : 8, s.data});
    }
}

void Player::AdvanceTree(Instance& inst) {
    if (inst.timeline && inst.bornTick != tickNumber) {
        const int total = static_cast<int>(inst.timeline->frames.size());
        if (inst.frame < 0) {
            EnterFrame(inst, 0, true);  // the first tick after a deferred load
        } else if (inst.playing && total > 1) {
            int next = inst.frame + 1;
            if (next >= total) {
                if (&inst == root.get() && !looping) {
                    inst.playing = false;
                    next = -1;
                } else {
                    next = 0;
                }
            }
            if (next >= 0) EnterFrame(inst, next, true);
        }
    }
    std::vector<std::uint64_t> children;
    for (auto& [depth, child] : inst.children)
        if (child->timeline) children.push_back(child->serial);
    for (std::uint64_t serial : children)
        if (Instance* child = Lookup(serial)) AdvanceTree(*child);
}

void Player::Tick() {
    if (!root) return;
    ++tickNumber;
    StartRun();
    AdvanceTree(*root);
    RunQueue();
}

void Player::RunQueue() {
    while (!queue.empty() && scriptsThisRun < limits.maxQueuedScripts) {
        Script s = queue.front();
        queue.pop_front();
        ++scriptsThisRun;
        if (Instance* inst = Lookup(s.instance)) RunScript(inst, s.code);
    }
    queue.clear();
}

void Player::Play() {
    if (root) root->playing = true;
}

void Player::Stop() {
    if (root) root->playing = false;
}

bool Player::Playing() const { return root && root->playing; }

void Player::GotoFrame(int zeroBasedFrame, bool play) {
    if (!root) return;
    StartRun();
    EnterFrame(*root, zeroBasedFrame, true);
    root->playing = play;
    RunQueue();
}

void Player::Rewind() { GotoFrame(0, false); }

void Player::Forward() {
    if (root) GotoFrame(root->frame + 1, false);
}

void Player::Back() {
    if (root) GotoFrame(root->frame - 1, false);
}

int Player::CurrentFrame() const { return root ? std::max(root->frame, 0) : 0; }

int Player::TotalFrames() const { return movie ? static_cast<int>(movie->timeline.frames.size()) : 0; }

int Player::WidthPixels() const {
    return movie ? static_cast<int>(std::lround((movie->frameSize.xMax - movie->frameSize.xMin) / kTwips)) : 0;
}

int Player::HeightPixels() const {
    return movie ? static_cast<int>(std::lround((movie->frameSize.yMax - movie->frameSize.yMin) / kTwips)) : 0;
}

void Player::Zoom(int percent) {
    if (!movie) return;
    if (percent <= 0) {
        zoomRect.reset();
        return;
    }
    Bounds frame = movie->frameSize;
    Bounds view = zoomRect.value_or(frame);
    double cx = (view.xMin + view.xMax) / 2, cy = (view.yMin + view.yMax) / 2;
    double hw = (view.xMax - view.xMin) / 2 * percent / 100.0, hh = (view.yMax - view.yMin) / 2 * percent / 100.0;
    // Zooming out stops at the whole frame.
    if (hw * 2 >= frame.xMax - frame.xMin || hh * 2 >= frame.yMax - frame.yMin) {
        zoomRect.reset();
        return;
    }
    if (hw < 1 || hh < 1) return;
    zoomRect = Bounds{cx - hw, cy - hh, cx + hw, cy + hh};
}

void Player::SetZoomRect(double left, double top, double right, double bottom) {
    if (right <= left || bottom <= top) return;
    zoomRect = Bounds{left, top, right, bottom};
}

Matrix Player::ViewMatrix(const Viewport& vp) const {
    Matrix m;
    if (!movie) return m;
    Bounds frame = movie->frameSize;
    Bounds view = zoomRect.value_or(frame);
    double rw = std::max(1.0, view.xMax - view.xMin), rh = std::max(1.0, view.yMax - view.yMin);
    double s;
    if (scaleMode == ScaleMode::kNoScale) {
        s = (1 / kTwips) * std::max(1.0, frame.xMax - frame.xMin) / rw;
    } else {
        s = std::min(vp.width / rw, vp.height / rh);
    }
    m.a = m.d = s;
    m.tx = vp.x + (vp.width - rw * s) / 2 - view.xMin * s;
    m.ty = vp.y + (vp.height - rh * s) / 2 - view.yMin * s;
    return m;
}

// ---- Variables and paths ----

std::string Player::TargetPath(const Instance& inst, bool slash) const {
    std::vector<const Instance*> chain;
    for (const Instance* i = &inst; i && i != root.get(); i = i->parent) chain.push_back(i);
    std::string out = slash ? "" : "_level0";
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += (slash ? "/" : ".") + (*it)->name;
    if (slash && out.empty()) out = "/";
    return out;
}

Player::Instance* Player::ResolveTarget(Instance* context, const std::string& path) const {
    if (path.empty()) return context;
    Instance* cur = context;
    std::string p = path;
    const bool slash = p.find('/') != std::string::npos;
    if (slash && p[0] == '/') {
        cur = root.get();
        p.erase(0, 1);
    }
    const char sep = slash ? '/' : '.';
    std::size_t start = 0;
    while (cur && start <= p.size()) {
        std::size_t end = p.find(sep, start);
        if (end == std::string::npos) end = p.size();
        std::string seg = p.substr(start, end - start);
        start = end + 1;
        if (seg.empty()) {
            if (end >= p.size()) break;
            continue;
        }
        if (EqualsNoCase(seg, "_root") || EqualsNoCase(seg, "_level0")) {
            cur = root.get();
        } else if (EqualsNoCase(seg, "_parent") || seg == "..") {
            cur = cur->parent;
        } else if (EqualsNoCase(seg, "this")) {
        } else {
            Instance* found = nullptr;
            for (auto& [depth, child] : cur->children)
                if (!child->name.empty() && EqualsNoCase(child->name, seg)) {
                    found = child.get();
                    break;
                }
            cur = found;
        }
        if (end >= p.size()) break;
    }
    return cur;
}

bool Player::SplitVariable(Instance* context, const std::string& name, Instance*& target, std::string& variable) const {
    std::size_t colon = name.rfind(':');
    std::size_t dot = name.rfind('.');
    if (colon != std::string::npos) {
        target = ResolveTarget(context, name.substr(0, colon));
        variable = name.substr(colon + 1);
    } else if (dot != std::string::npos && name.find('/') == std::string::npos) {
        target = ResolveTarget(context, name.substr(0, dot));
        variable = name.substr(dot + 1);
    } else {
        target = context;
        variable = name;
    }
    return target != nullptr;
}

bool Player::FindVar(Instance* context, const std::string& name, Value& out) const {
    Instance* target = nullptr;
    std::string variable;
    if (!context) return false;
    if (name.find('/') != std::string::npos && name.find(':') == std::string::npos) {
        // A bare slash path names a clip.
        Instance* clip = ResolveTarget(context, name);
        if (!clip) return false;
        out = Value::String(TargetPath(*clip, false));
        return true;
    }
    if (!SplitVariable(context, name, target, variable)) return false;
    if (EqualsNoCase(variable, "_root") || EqualsNoCase(variable, "_level0") || EqualsNoCase(variable, "_parent") ||
        EqualsNoCase(variable, "this")) {
        Instance* clip = ResolveTarget(target, variable);
        if (!clip) return false;
        out = Value::String(TargetPath(*clip, false));
        return true;
    }
    int property = PropertyByName(variable);
    if (property >= 0) {
        out = GetProp(*target, property);
        return out.type != Value::kUndefined;
    }
    auto it = target->variables.find(variable);
    if (it != target->variables.end()) {
        out = it->second;
        return true;
    }
    for (auto& [depth, child] : target->children)
        if (!child->name.empty() && EqualsNoCase(child->name, variable)) {
            out = Value::String(TargetPath(*child, false));
            return true;
        }
    return false;
}

Value Player::GetVar(Instance* context, const std::string& name) const {
    Value v;
    return FindVar(context, name, v) ? v : Value::Undefined();
}

void Player::SetVar(Instance* context, const std::string& name, const Value& value) {
    Instance* target = nullptr;
    std::string variable;
    if (!context || !SplitVariable(context, name, target, variable) || variable.empty()) return;
    int property = PropertyByName(variable);
    if (property >= 0) {
        SetProp(*target, property, value);
        return;
    }
    StoreVariable(*target, variable, value);
}

void Player::StoreVariable(Instance& inst, const std::string& name, Value value) {
    if (value.type == Value::kString && value.text.size() > limits.maxStringLength)
        value.text.resize(limits.maxStringLength);
    auto it = inst.variables.find(name);
    std::size_t old = it == inst.variables.end() ? 0 : it->first.size() + it->second.text.size();
    std::size_t added = name.size() + value.text.size();
    if (variableBytes - old + added > limits.maxVariableBytes) return;
    variableBytes = variableBytes - old + added;
    if (it == inst.variables.end()) {
        inst.variables.emplace(name, std::move(value));
    } else {
        it->second = std::move(value);
    }
}

void Player::SetVariable(const std::string& name, const std::string& value) {
    if (!root) return;
    SetVar(root.get(), name, Value::String(value));
}

std::optional<std::string> Player::GetVariable(const std::string& name) {
    if (!root) return std::nullopt;
    Value v;
    if (!FindVar(root.get(), name, v)) return std::nullopt;
    return v.ToString(movie->version);
}

// ---- Properties ----

Bounds Player::CharacterBounds(const Character& c, int nesting) const {
    Bounds b;
    switch (c.kind) {
    case Character::kShape: return c.shape.bounds;
    case Character::kEditText: return c.editText.bounds;
    case Character::kButton:
        if (nesting > limits.maxNesting) return b;
        for (const auto& rec : c.button.records)
            if (rec.states & 1)
                if (const Character* inner = movie->Find(rec.character))
                    b.Add(rec.matrix.Apply(CharacterBounds(*inner, nesting + 1)));
        return b;
    default: return b;
    }
}

Bounds Player::InstanceBounds(const Instance& inst, int nesting) const {
    Bounds local;
    if (inst.timeline) {
        for (const auto& [depth, child] : inst.children) local.Add(InstanceBounds(*child, nesting + 1));
    } else if (inst.character) {
        local = CharacterBounds(*inst.character, nesting);
    }
    return inst.matrix.Apply(local);
}

Value Player::GetProp(Instance& inst, int index) const {
    const Matrix& m = inst.matrix;
    switch (index) {
    case kX: return Value::Number(m.tx / kTwips);
    case kY: return Value::Number(m.ty / kTwips);
    case kXScale: return Value::Number(Scale(m.a, m.b) * 100);
    case kYScale: return Value::Number(Scale(m.c, m.d) * 100);
    case kCurrentFrame: return Value::Number(inst.timeline ? inst.frame + 1 : 1);
    case kTotalFrames:
    case kFramesLoaded: return Value::Number(inst.timeline ? static_cast<double>(inst.timeline->frames.size()) : 1);
    case kAlpha: return Value::Number(inst.colorTransform.mul[3] * 100);
    case kVisible: return Value::Bool(inst.visible);
    case kWidth:
    case kHeight: {
        Bounds b = InstanceBounds(inst);
        if (b.Empty()) return Value::Number(0);
        return Value::Number((index == kWidth ? b.xMax - b.xMin : b.yMax - b.yMin) / kTwips);
    }
    case kRotation: return Value::Number(std::atan2(m.b, m.a) * 180 / std::numbers::pi);
    case kTarget: return Value::String(TargetPath(inst, true));
    case kName: return Value::String(inst.name);
    case kQuality: return Value::String("HIGH");
    case kUrl: return Value::String(movieUrl);
    case kHighQuality: return Value::Number(1);
    default: return Value::Undefined();
    }
}

void Player::SetProp(Instance& inst, int index, const Value& value) {
    const int version = movie->version;
    double v = value.ToNumber(version);
    Matrix& m = inst.matrix;
    auto finite = [&] { return std::isfinite(v); };
    switch (index) {
    case kX:
        if (finite()) m.tx = v * kTwips;
        break;
    case kY:
        if (finite()) m.ty = v * kTwips;
        break;
    case kXScale: {
        double current = Scale(m.a, m.b);
        if (!finite()) break;
        if (current == 0) {
            m.a = v / 100;
        } else {
            m.a *= v / 100 / current;
            m.b *= v / 100 / current;
        }
        break;
    }
    case kYScale: {
        double current = Scale(m.c, m.d);
        if (!finite()) break;
        if (current == 0) {
            m.d = v / 100;
        } else {
            m.c *= v / 100 / current;
            m.d *= v / 100 / current;
        }
        break;
    }
    case kAlpha:
        if (finite()) inst.colorTransform.mul[3] = v / 100;
        break;
    case kVisible: inst.visible = value.ToBool(version); break;
    case kWidth:
    case kHeight: {
        Bounds b = InstanceBounds(inst);
        if (!finite() || b.Empty() || v < 0) break;
        double size = index == kWidth ? b.xMax - b.xMin : b.yMax - b.yMin;
        if (size <= 0) break;
        double factor = v * kTwips / size;
        if (index == kWidth) {
            m.a *= factor;
            m.b *= factor;
        } else {
            m.c *= factor;
            m.d *= factor;
        }
        break;
    }
    case kRotation: {
        if (!finite()) break;
        double sx = Scale(m.a, m.b), sy = Scale(m.c, m.d), r = v * std::numbers::pi / 180;
        m.a = sx * std::cos(r);
        m.b = sx * std::sin(r);
        m.c = -sy * std::sin(r);
        m.d = sy * std::cos(r);
        break;
    }
    case kName: inst.name = value.ToString(version); break;
    default: break;
    }
}

// ---- Frames called by label and variables loaded from files ----

void Player::CallFrame(Instance& inst, int frame, int nesting) {
    if (!inst.timeline || frame < 0 || frame >= static_cast<int>(inst.timeline->frames.size())) return;
    const std::uint64_t serial = inst.serial;
    for (const auto& code : inst.timeline->frames[static_cast<std::size_t>(frame)].actions) {
        Instance* live = Lookup(serial);
        if (!live) return;
        RunScript(live, code, nesting + 1);
    }
}

bool Player::TCallLabel(const std::string& target, const std::string& label) {
    if (!root) return false;
    Instance* inst = ResolveTarget(root.get(), target);
    if (!inst || !inst->timeline) return false;
    auto frame = inst->timeline->FindLabel(label);
    if (!frame) return false;
    StartRun();
    CallFrame(*inst, static_cast<int>(*frame), 0);
    RunQueue();
    return true;
}

void Player::LoadVariables(const std::string& url, Instance* target) {
    if (!target) return;
    const std::uint64_t serial = target->serial;
    if (host->BeginReadFile(url, serial)) return;
    FinishLoadVariables(serial, host->ReadFile(url));
}

void Player::FinishLoadVariables(std::uint64_t targetSerial, std::optional<std::string> text) {
    Instance* target = Lookup(targetSerial);
    if (!text || !target) return;
    if (text->size() > limits.maxVariableFileBytes) text->resize(limits.maxVariableFileBytes);
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('&', start);
        if (end == std::string::npos) end = text->size();
        std::string pair = text->substr(start, end - start);
        start = end + 1;
        std::size_t eq = pair.find('=');
        std::string name = UrlDecode(pair.substr(0, eq));
        if (name.empty()) continue;
        std::string value = eq == std::string::npos ? std::string() : UrlDecode(pair.substr(eq + 1));
        StoreVariable(*target, name, Value::String(value));
    }
}

void Player::GotoIn(Instance& inst, const Value& frame, bool play) {
    if (!inst.timeline) return;
    Instance* target = &inst;
    int index = -1;
    if (frame.type == Value::kString) {
        std::string text = frame.text;
        std::size_t colon = text.rfind(':');
        if (colon != std::string::npos) {
            target = ResolveTarget(&inst, text.substr(0, colon));
            text = text.substr(colon + 1);
            if (!target || !target->timeline) return;
        }
        if (auto label = target->timeline->FindLabel(text)) {
            index = static_cast<int>(*label);
        } else {
            double n = Value::String(text).ToNumber(movie->version);
            if (!std::isfinite(n)) return;
            index = static_cast<int>(Clamped(n, 0, 1000000)) - 1;
        }
    } else {
        double n = frame.ToNumber(movie->version);
        if (!std::isfinite(n)) return;
        index = static_cast<int>(std::clamp(n, -1.0, 1e6)) - 1;
    }
    if (index < 0) return;
    EnterFrame(*target, index, true);
    target->playing = play;
}

// ---- The action interpreter ----

void Player::RunScript(Instance* context, std::span<const std::uint8_t> code, int nesting) {
    if (!context || nesting > 8) return;
    const int version = movie->version;
    const std::uint64_t originalSerial = context->serial;
    std::uint64_t targetSerial = originalSerial;
    std::vector<Value> stack;
    std::vector<std::string> constants;
    std::size_t stringBytes = 0;
    auto push = [&](Value v) {
        if (v.type == Value::kString) {
            if (v.text.size() > limits.maxStringLength) v.text.resize(limits.maxStringLength);
            stringBytes += v.text.size();
        }
        if (stack.size() < limits.maxStack) stack.push_back(std::move(v));
    };
    auto pop = [&]() {
        if (stack.empty()) return Value::Undefined();
        Value v = std::move(stack.back());
        stack.pop_back();
        return v;
    };
    auto target = [&]() -> Instance* {
        Instance* t = Lookup(targetSerial);
        return t ? t : Lookup(originalSerial);
    };
    auto num = [&](const Value& v) { return v.ToNumber(version); };
    auto str = [&](const Value& v) { return v.ToString(version); };
    auto equals2 = [&](const Value& a, const Value& b) {
        if (a.type == b.type) {
            switch (a.type) {
            case Value::kUndefined:
            case Value::kNull: return true;
            case Value::kBool: return a.boolean == b.boolean;
            case Value::kNumber: return a.number == b.number;
            case Value::kString: return a.text == b.text;
            }
        }
        bool aNothing = a.type == Value::kUndefined || a.type == Value::kNull;
        bool bNothing = b.type == Value::kUndefined || b.type == Value::kNull;
        if (aNothing || bNothing) return aNothing && bNothing;
        return num(a) == num(b);
    };
    auto less2 = [&](const Value& a, const Value& b) -> Value {
        if (a.type == Value::kString && b.type == Value::kString) return Value::Bool(a.text < b.text);
        double x = num(a), y = num(b);
        if (std::isnan(x) || std::isnan(y)) return Value::Undefined();
        return Value::Bool(x < y);
    };

    std::size_t pc = 0;
    for (std::size_t steps = 0; pc < code.size() && steps < limits.maxActionSteps; ++steps) {
        if (++stepsThisRun > limits.maxStepsPerRun || stringBytes > limits.maxStringBytesPerScript) break;
        BitReader r(code.subspan(pc));
        std::uint8_t op = r.U8();
        if (op == 0) break;
        std::span<const std::uint8_t> payload;
        if (op >= 0x80) {
            std::uint16_t length = r.U16();
            payload = r.Take(length);
            if (!r.Ok()) break;
        }
        pc += r.Position();
        BitReader p(payload);
        Instance* t = target();
        if (!t) break;
        switch (op) {
        case 0x04: GotoIn(*t, Value::Number(t->frame + 2), false); break;  // NextFrame
        case 0x05: GotoIn(*t, Value::Number(t->frame), false); break;      // PrevFrame
        case 0x06: t->playing = true; break;
        case 0x07: t->playing = false; break;
        case 0x08: break;  // ToggleQuality
        case 0x09: host->StopSounds(); break;
        case 0x0A: { double b = num(pop()), a = num(pop()); push(Value::Number(a + b)); break; }
        case 0x0B: { double b = num(pop()), a = num(pop()); push(Value::Number(a - b)); break; }
        case 0x0C: { double b = num(pop()), a = num(pop()); push(Value::Number(a * b)); break; }
        case 0x0D: {
            double b = num(pop()), a = num(pop());
            if (b == 0 && version < 5) {
                push(Value::String("#ERROR#"));
            } else {
                push(Value::Number(a / b));
            }
            break;
        }
        case 0x0E: { double b = num(pop()), a = num(pop()); push(Value::Bool(a == b)); break; }
        case 0x0F: { double b = num(pop()), a = num(pop()); push(Value::Bool(a < b)); break; }
        case 0x10: { bool b = pop().ToBool(version), a = pop().ToBool(version); push(Value::Bool(a && b)); break; }
        case 0x11: { bool b = pop().ToBool(version), a = pop().ToBool(version); push(Value::Bool(a || b)); break; }
        case 0x12: push(Value::Bool(!pop().ToBool(version))); break;
        case 0x13: { std::string b = str(pop()), a = str(pop()); push(Value::Bool(a == b)); break; }
        case 0x14:
        case 0x31: push(Value::Number(static_cast<double>(str(pop()).size()))); break;
        case 0x15:
        case 0x35: {  // StringExtract: string, 1-based index, count
            double count = num(pop()), index = num(pop());
            std::string s = str(pop());
            if (!std::isfinite(index) || !std::isfinite(count)) {
                push(Value::String(""));
                break;
            }
            long long from = std::max(0LL, Clamped(index, 0, 1LL << 40) - 1);
            long long n = count < 0 ? static_cast<long long>(s.size()) : Clamped(count, 0, 1LL << 40);
            if (from >= static_cast<long long>(s.size()) || n <= 0) {
                push(Value::String(""));
            } else {
                push(Value::String(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(n))));
            }
            break;
        }
        case 0x17: pop(); break;
        case 0x18: {
            double v = num(pop());
            push(Value::Number(std::isfinite(v) ? std::trunc(v) : 0));  // no cast: any finite value
            break;
        }
        case 0x1C: { std::string name = str(pop()); push(GetVar(t, name)); break; }
        case 0x1D: {
            Value value = pop();
            std::string name = str(pop());
            SetVar(t, name, value);
            break;
        }
        case 0x20: {  // SetTarget2
            std::string path = str(pop());
            Instance* n = path.empty() ? Lookup(originalSerial) : ResolveTarget(Lookup(originalSerial), path);
            targetSerial = n ? n->serial : originalSerial;
            break;
        }
        case 0x21: { std::string b = str(pop()), a = str(pop()); push(Value::String(a + b)); break; }
        case 0x22: {
            int index = static_cast<int>(Clamped(num(pop()), -1, kPropertyCount));
            std::string path = str(pop());
            Instance* inst = ResolveTarget(t, path);
            push(inst && index >= 0 && index < kPropertyCount ? GetProp(*inst, index) : Value::Undefined());
            break;
        }
        case 0x23: {
            Value value = pop();
            int index = static_cast<int>(Clamped(num(pop()), -1, kPropertyCount));
            std::string path = str(pop());
            if (Instance* inst = ResolveTarget(t, path); inst && index >= 0 && index < kPropertyCount)
                SetProp(*inst, index, value);
            break;
        }
        case 0x26: host->Trace(str(pop())); break;
        case 0x29: { std::string b = str(pop()), a = str(pop()); push(Value::Bool(a < b)); break; }
        case 0x30: {
            double max = num(pop());
            randomState = randomState * 1103515245u + 12345u;
            double value = (std::isfinite(max) && max >= 1) ? static_cast<double>((randomState >> 8) % static_cast<std::uint32_t>(std::min(max, 4294967295.0))) : 0;
            push(Value::Number(value));
            break;
        }
        case 0x32:
        case 0x36: {
            std::string s = str(pop());
            push(Value::Number(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
            break;
        }
        case 0x33:
        case 0x37: {
            double code = num(pop());
            int c = static_cast<int>(Clamped(code, 0, 1 << 20) & 0xFF);
            push(Value::String(c ? std::string(1, static_cast<char>(c)) : std::string()));
            break;
        }
        case 0x34: push(Value::Number(static_cast<double>(tickNumber) * 1000.0 / FrameRate())); break;
        case 0x3F: { double b = num(pop()), a = num(pop()); push(Value::Number(std::fmod(a, b))); break; }
        case 0x47: {
            Value b = pop(), a = pop();
            if (a.type == Value::kString || b.type == Value::kString) {
                push(Value::String(str(a) + str(b)));
            } else {
                push(Value::Number(num(a) + num(b)));
            }
            break;
        }
        case 0x48: { Value b = pop(), a = pop(); push(less2(a, b)); break; }
        case 0x49: { Value b = pop(), a = pop(); push(Value::Bool(equals2(a, b))); break; }
        case 0x4C: { Value v = stack.empty() ? Value::Undefined() : stack.back(); push(v); break; }
        case 0x4D:
            if (stack.size() >= 2) std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
            break;
        case 0x50: push(Value::Number(num(pop()) + 1)); break;
        case 0x51: push(Value::Number(num(pop()) - 1)); break;
        case 0x66: {
            Value b = pop(), a = pop();
            push(Value::Bool(a.type == b.type && equals2(a, b)));
            break;
        }
        case 0x67: { Value b = pop(), a = pop(); push(less2(b, a)); break; }
        case 0x68: { std::string b = str(pop()), a = str(pop()); push(Value::Bool(a > b)); break; }
        case 0x81: GotoIn(*t, Value::Number(p.U16() + 1.0), false); break;
        case 0x83: {
            std::string url = p.String(), window = p.String();
            if (StartsWithNoCase(url, "FSCommand:")) {
                host->FsCommand(url.substr(10), window);
            } else {
                host->OpenUrl(url, window);
            }
            break;
        }
        case 0x87: {
            std::uint8_t reg = p.U8();
            if (reg < 4) registers[reg] = stack.empty() ? Value::Undefined() : stack.back();
            break;
        }
        case 0x88: {
            constants.clear();
            std::uint16_t count = p.U16();
            for (std::uint16_t i = 0; i < count && p.Ok() && !p.AtEnd(); ++i) constants.push_back(p.String());
            break;
        }
        case 0x8A: p.U16(); break;  // WaitForFrame: the whole movie is always loaded
        case 0x8B: {
            std::string path = p.String();
            Instance* n = path.empty() ? Lookup(originalSerial) : ResolveTarget(Lookup(originalSerial), path);
            targetSerial = n ? n->serial : originalSerial;
            break;
        }
        case 0x8C: {
            std::string label = p.String();
            if (t->timeline)
                if (auto frame = t->timeline->FindLabel(label)) GotoIn(*t, Value::Number(*frame + 1.0), false);
            break;
        }
        case 0x8D: pop(); break;  // WaitForFrame2
        case 0x8E:
        case 0x9B: {  // function definitions: their bodies follow the record and are skipped
            p.String();
            std::uint16_t params = p.U16();
            if (op == 0x8E) {
                p.U8();
                p.U16();
            }
            for (std::uint16_t i = 0; i < params && p.Ok(); ++i) {
                if (op == 0x8E) p.U8();
                p.String();
            }
            std::uint16_t size = p.U16();
            if (!p.Ok()) break;
            pc += size;
            break;
        }
        case 0x94: pc += p.U16(); break;  // With: body skipped
        case 0x96:
            while (p.Ok() && !p.AtEnd()) {
                std::uint8_t type = p.U8();
                switch (type) {
                case 0: push(Value::String(p.String())); break;
                case 1: push(Value::Number(p.Float())); break;
                case 2: push(Value::Null()); break;
                case 3: push(Value::Undefined()); break;
                case 4: {
                    std::uint8_t reg = p.U8();
                    push(reg < 4 ? registers[reg] : Value::Undefined());
                    break;
                }
                case 5: push(Value::Bool(p.U8() != 0)); break;
                case 6: push(Value::Number(p.Double())); break;
                case 7: push(Value::Number(static_cast<std::int32_t>(p.U32()))); break;
                case 8:
                case 9: {
                    std::size_t index = type == 8 ? p.U8() : p.U16();
                    push(index < constants.size() ? Value::String(constants[index]) : Value::Undefined());
                    break;
                }
                default: p.Skip(p.Remaining()); break;
                }
            }
            break;
        case 0x99:
        case 0x9D: {
            std::int16_t offset = p.S16();
            if (op == 0x9D && !pop().ToBool(version)) break;
            long long next = static_cast<long long>(pc) + offset;
            if (!p.Ok() || next < 0 || next > static_cast<long long>(code.size())) {
                pc = code.size();
                break;
            }
            pc = static_cast<std::size_t>(next);
            break;
        }
        case 0x9A: {
            std::uint8_t flags = p.U8();
            std::string window = str(pop()), url = str(pop());
            const bool loadVariables = flags & 0x01, loadTarget = flags & 0x02;
            if (StartsWithNoCase(url, "FSCommand:")) {
                host->FsCommand(url.substr(10), window);
            } else if (loadVariables) {
                // A level number or "_levelN" without the target flag; a clip path with it.
                Instance* into = loadTarget ? ResolveTarget(t, window) : root.get();
                LoadVariables(url, into);
            } else if (!loadTarget) {
                host->OpenUrl(url, window);
            }
            break;
        }
        case 0x9E: {  // Call: run a frame's actions now
            Value frame = pop();
            Instance* inst = t;
            std::string text = str(frame);
            std::size_t colon = text.rfind(':');
            if (colon != std::string::npos) {
                inst = ResolveTarget(t, text.substr(0, colon));
                text = text.substr(colon + 1);
            }
            if (!inst || !inst->timeline) break;
            int index;
            if (auto label = inst->timeline->FindLabel(text)) {
                index = static_cast<int>(*label);
            } else {
                double n = Value::String(text).ToNumber(version);
                if (!std::isfinite(n)) break;
                index = static_cast<int>(std::clamp(n, 0.0, 1e6)) - 1;
            }
            CallFrame(*inst, index, nesting);
            break;
        }
        case 0x9F: {
            std::uint8_t flags = p.U8();
            double bias = (flags & 0x02) ? p.U16() : 0;
            Value frame = pop();
            if (bias != 0 && frame.type != Value::kString) frame = Value::Number(num(frame) + bias);
            GotoIn(*t, frame, flags & 0x01);
            break;
        }
        default: break;  // not supported: skipped
        }
    }
}

// ---- Drawing ----

void Player::Render(const Canvas& canvas, const Viewport& viewport, bool paintBackground) {
    lastViewport = viewport;
    viewportSet = true;
    if (!root) return;
    ClipRect clip{viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
    if (paintBackground) rasterizer.FillRect(canvas, clip, Background());
    RenderInstance(canvas, clip, *root, ViewMatrix(viewport), ColorTransform{}, 0);
}

void Player::RenderInstance(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& toDevice,
                            const ColorTransform& cx, int nesting) {
    if (!inst.visible || nesting > limits.maxNesting) return;
    Matrix m = toDevice * inst.matrix;
    ColorTransform c = cx * inst.colorTransform;
    if (inst.timeline) {
        for (const auto& [depth, child] : inst.children) RenderInstance(canvas, clip, *child, m, c, nesting + 1);
        return;
    }
    if (inst.character) RenderCharacter(canvas, clip, *inst.character, &inst, m, c, nesting);
}

void Player::RenderCharacter(const Canvas& canvas, const ClipRect& clip, const Character& ch, const Instance* owner,
                             const Matrix& m, const ColorTransform& cx, int nesting) {
    switch (ch.kind) {
    case Character::kShape: RenderShape(canvas, clip, ch.shape, m, cx); break;
    case Character::kEditText: {
        const auto& t = ch.editText;
        Bounds b = m.Apply(t.bounds);
        TextRun run;
        run.left = b.xMin;
        run.top = b.yMin;
        run.right = b.xMax;
        run.bottom = b.yMax;
        run.color = cx.Apply(t.color);
        run.fontHeight = t.fontHeight * Scale(m.c, m.d);
        if (const Character* font = movie->Find(t.fontId); font && font->kind == Character::kFont)
            run.fontName = font->font.name;
        Value v;
        Instance* parent = owner ? owner->parent : nullptr;
        if (!t.variable.empty() && parent && FindVar(parent, t.variable, v)) {
            run.text = v.ToString(movie->version);
        } else {
            run.text = t.initialText;
        }
        if (!run.text.empty() && run.color.a > 0) host->DrawText(canvas, run);
        break;
    }
    case Character::kButton: {
        if (nesting > limits.maxNesting) break;
        int bit = 1;
        if (owner && owner->buttonState == Instance::ButtonState::kOver) bit = 2;
        if (owner && owner->buttonState == Instance::ButtonState::kDown) bit = 4;
        std::vector<const ButtonRecord*> records;
        for (const auto& rec : ch.button.records)
            if (rec.states & bit) records.push_back(&rec);
        std::stable_sort(records.begin(), records.end(),
                         [](const ButtonRecord* a, const ButtonRecord* b) { return a->depth < b->depth; });
        for (const ButtonRecord* rec : records) {
            const Character* inner = movie->Find(rec->character);
            if (inner && inner->kind != Character::kSprite && inner->kind != Character::kButton)
                RenderCharacter(canvas, clip, *inner, owner, m * rec->matrix, cx * rec->colorTransform, nesting + 1);
        }
        break;
    }
    default: break;
    }
}

void Player::RenderShape(const Canvas& canvas, const ClipRect& clip, const ShapeDef& shape, const Matrix& m,
                         const ColorTransform& cx) {
    Bounds device = m.Apply(shape.bounds);
    if (device.Empty() || device.xMax < clip.left || device.yMax < clip.top || device.xMin > clip.right ||
        device.yMin > clip.bottom)
        return;
    std::vector<std::vector<Point>> polylines;
    auto flatten = [&](const std::vector<Edge>& edges) {
        polylines.clear();
        for (const Edge& e : edges) {
            std::vector<Point> line{m.Apply(e.from)};
            if (e.curved) {
                FlattenQuad(m.Apply(e.from), m.Apply(e.control), m.Apply(e.to), line);
            } else {
                line.push_back(m.Apply(e.to));
            }
            polylines.push_back(std::move(line));
        }
    };
    for (const FillLayer& fill : shape.fills) {
        flatten(fill.edges);
        rasterizer.FillLines(canvas, clip, polylines, cx.Apply(fill.color));
    }
    const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    for (const StrokeLayer& stroke : shape.strokes) {
        Rgba color = cx.Apply(stroke.color);
        if (color.a == 0) continue;
        double width = std::max(1.0, stroke.width * scale);
        flatten(stroke.edges);
        std::vector<std::vector<Point>> quads;
        for (const auto& line : polylines) {
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                Point a = line[i], b = line[i + 1];
                if (width <= 1.5 && host->DrawLine(canvas, a, b, color)) continue;
                double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
                if (len == 0) continue;
                double nx = -dy / len * width / 2, ny = dx / len * width / 2;
                // Ends pushed out by half the width so joints meet.
                double ex = dx / len * width / 2, ey = dy / len * width / 2;
                quads.push_back({{a.x + nx - ex, a.y + ny - ey}, {b.x + nx + ex, b.y + ny + ey},
                                 {b.x - nx + ex, b.y - ny + ey}, {a.x - nx - ex, a.y - ny - ey},
                                 {a.x + nx - ex, a.y + ny - ey}});
            }
        }
        if (!quads.empty()) rasterizer.FillLines(canvas, clip, quads, color);
    }
}

// ---- Input ----

bool Player::FindButtonAt(const Instance& inst, const Matrix& toDevice, Point p, std::uint64_t& found,
                          int nesting) const {
    if (!inst.visible || nesting > limits.maxNesting) return false;
    Matrix m = toDevice * inst.matrix;
    if (inst.IsButton()) {
        for (const auto& rec : inst.character->button.records) {
            if (!(rec.states & 8)) continue;
            const Character* inner = movie->Find(rec.character);
            if (!inner) continue;
            if ((m * rec.matrix).Apply(CharacterBounds(*inner, nesting + 1)).Contains(p)) {
                found = inst.serial;
                return true;
            }
        }
        return false;
    }
    for (auto it = inst.children.rbegin(); it != inst.children.rend(); ++it)
        if (FindButtonAt(*it->second, m, p, found, nesting + 1)) return true;
    return false;
}

std::uint64_t Player::ButtonAt(double x, double y) const {
    if (!root) return 0;
    Viewport vp = lastViewport;
    if (!viewportSet) vp = {0, 0, WidthPixels(), HeightPixels()};
    std::uint64_t found = 0;
    FindButtonAt(*root, ViewMatrix(vp), {x, y}, found, 0);
    return found;
}

void Player::RunButtonActions(Instance& button, bool press, bool release, int keyCode) {
    const std::uint64_t serial = button.serial;
    for (const auto& cond : button.character->button.conditions) {
        bool match = (press && cond.OnPress()) || (release && cond.OnRelease()) ||
                     (keyCode != 0 && cond.keyCode == keyCode);
        if (!match) continue;
        Instance* live = Lookup(serial);
        if (!live || !live->parent) break;
        if (queue.size() < limits.maxQueuedScripts) queue.push_back({live->parent->serial, cond.actions});
    }
}

bool Player::MouseMove(double x, double y) {
    std::uint64_t over = ButtonAt(x, y);
    if (over != hoverButton) {
        if (Instance* old = Lookup(hoverButton)) old->buttonState = Instance::ButtonState::kUp;
        hoverButton = over;
    }
    if (Instance* now = Lookup(hoverButton))
        now->buttonState = pressedButton == hoverButton ? Instance::ButtonState::kDown : Instance::ButtonState::kOver;
    return hoverButton != 0;
}

bool Player::MouseDown(double x, double y) {
    MouseMove(x, y);
    Instance* button = Lookup(hoverButton);
    if (!button) return false;
    pressedButton = button->serial;
    button->buttonState = Instance::ButtonState::kDown;
    StartRun();
    RunButtonActions(*button, true, false, 0);
    RunQueue();
    return true;
}

bool Player::MouseUp(double x, double y) {
    MouseMove(x, y);
    std::uint64_t pressed = pressedButton;
    pressedButton = 0;
    Instance* button = Lookup(pressed);
    if (!button) return false;
    bool over = hoverButton == pressed;
    button->buttonState = over ? Instance::ButtonState::kOver : Instance::ButtonState::kUp;
    if (over) {
        StartRun();
        RunButtonActions(*button, false, true, 0);
        RunQueue();
    }
    return true;
}

bool Player::KeyPressIn(Instance& inst, int keyCode, int nesting) {
    if (nesting > limits.maxNesting) return false;
    bool reacted = false;
    std::vector<std::uint64_t> serials;
    for (auto& [depth, child] : inst.children) serials.push_back(child->serial);
    for (std::uint64_t serial : serials) {
        Instance* child = Lookup(serial);
        if (!child) continue;
        if (child->IsButton()) {
            for (const auto& cond : child->character->button.conditions)
                if (cond.keyCode == keyCode) reacted = true;
            RunButtonActions(*child, false, false, keyCode);
        } else if (child->timeline) {
            reacted |= KeyPressIn(*child, keyCode, nesting + 1);
        }
    }
    return reacted;
}

bool Player::KeyPress(int keyCode) {
    if (!root || keyCode <= 0 || keyCode > 127) return false;
    StartRun();
    bool reacted = KeyPressIn(*root, keyCode, 0);
    RunQueue();
    return reacted;
}

}  // namespace vorlane::swf
