// The display list and its timelines: instances placed and removed as frames
// are entered, the script queue in the order the timeline makes, and the tick.
#include "runtime/display/stage.h"

#include <algorithm>
#include <cmath>

#include "runtime/units.h"

namespace vorlane::swf {

Stage::Stage(Host* host, PlayerLimits limits) : host(host ? host : &fallbackHost), limits(limits) {
    emptySprite = std::make_unique<Character>();
    emptySprite->kind = Character::kSprite;
    emptySprite->sprite.timeline.frames.resize(1);
    // What createTextField places: a dynamic field in the default device font, 12 pixels, black.
    scriptTextField = std::make_unique<Character>();
    scriptTextField->kind = Character::kEditText;
    scriptTextField->editText.readOnly = true;
    scriptTextField->editText.bounds = Bounds{0, 0, 0, 0};
}

Stage::~Stage() = default;

bool Stage::Load(std::span<const std::uint8_t> file, std::string* error, bool enterFirstFrame) {
    ParseError parseError;
    auto parsed = ParseMovie(file, &parseError, limits.parse);
    if (!parsed) {
        if (error) *error = parseError.message;
        return false;
    }
    registry.clear();
    lastLookup = {};
    placedLinked.clear();
    placing = 0;
    levels.clear();
    pendingLoads.clear();
    queue.clear();
    decodedSounds.clear();
    mixer = SoundMixer();
    root.reset();
    hoverButton = pressedButton = focusedField = hoverField = selectingField = 0;
    zoomRect.reset();
    movie = std::move(parsed);
    exactNames = movie->version >= 7;
    loadedMovies.clear();
    loadedMovieBytes = 0;
    initActionsRun.clear();
    machine->Reset();
    root = std::make_unique<Instance>();
    machine->InstanceCreated(*root);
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

Rgba Stage::Background() const {
    if (backgroundOverride) return *backgroundOverride;
    return movie ? movie->background : Rgba{255, 255, 255, 255};
}

Instance* Stage::Lookup(std::uint64_t serial) const {
    // Every action asks for its target clip: the last one found is kept until it leaves the registry.
    if (serial == lastLookup.serial && serial != 0) return lastLookup.instance;
    auto it = registry.find(serial);
    if (it == registry.end()) return nullptr;
    lastLookup = {serial, it->second};
    return it->second;
}

Instance* Stage::CreateInstance(Instance* parent, std::uint16_t characterId, std::uint16_t depth,
                                         const PlaceTag& place, const Character* given) {
    const Character* c = given ? given : DictOf(parent).Find(characterId);
    if (!c || c->kind == Character::kSound || c->kind == Character::kFont) return nullptr;
    if (registry.size() >= limits.maxInstances || parent->nesting + 1 > limits.maxNesting ||
        placementsThisRun >= limits.maxPlacementsPerRun)
        return nullptr;
    ++placementsThisRun;
    auto inst = std::make_unique<Instance>();
    machine->InstanceCreated(*inst);
    inst->serial = nextSerial++;
    inst->character = c;
    inst->characterId = characterId;
    inst->depth = depth;
    inst->parent = parent;
    inst->nesting = parent->nesting + 1;
    inst->def = parent->def;
    inst->bornTick = tickNumber;
    if (place.matrix) inst->matrix = *place.matrix;
    if (place.colorTransform) inst->colorTransform = *place.colorTransform;
    if (place.name) inst->name = *place.name;
    if (place.ratio) inst->ratio = *place.ratio;
    if (place.clipDepth) inst->clipDepth = *place.clipDepth;
    ApplyLook(*inst, place);
    inst->clipActions = place.clipActions;
    Instance* raw = inst.get();
    registry[raw->serial] = raw;
    auto& slot = parent->children[depth];
    if (slot) {
        Release(*slot);
    }
    slot = std::move(inst);
    if (c->kind == Character::kSprite && placing > 0 && !given && DictOf(parent).exportNames.count(characterId))
        placedLinked.push_back(raw->serial);
    // onClipEvent(load) runs after the clip's first frame is in place.
    if (c->kind == Character::kSprite) {
        raw->timeline = &c->sprite.timeline;
        EnterFrame(*raw, 0, true);
        if (Lookup(raw->serial)) machine->ClipEvent(*raw, ClipAction::kLoad);
    } else if (c->kind == Character::kEditText) {
        const auto& t = c->editText;
        FieldOf(*raw);
        std::string existing;
        if (!t.variable.empty() && t.hasText && !machine->ReadVariable(*parent, t.variable, existing))
            machine->WriteVariable(*parent, t.variable, t.initialText);
    }
    return raw;
}

void Stage::Release(Instance& inst) {
    for (auto& [depth, child] : inst.children) Release(*child);
    inst.children.clear();
    machine->ForgetVariables(inst);
    registry.erase(inst.serial);
    if (lastLookup.serial == inst.serial) lastLookup = {};
    mixer.StopStream(inst.serial);  // a clip's stream ends with it; its event sounds play on
    if (hoverButton == inst.serial) hoverButton = 0;
    if (pressedButton == inst.serial) pressedButton = 0;
    if (focusedField == inst.serial) focusedField = 0;
    if (hoverField == inst.serial) hoverField = 0;
    if (selectingField == inst.serial) selectingField = 0;
}

void Stage::ApplyDisplayTag(Instance& inst, const ControlTag& tag) {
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
            if (!merged.ratio) merged.ratio = existing->ratio;
            if (!merged.clipDepth && existing->clipDepth) merged.clipDepth = existing->clipDepth;
            CreateInstance(&inst, *p.character, p.depth, merged);
            return;
        }
        if (p.matrix) existing->matrix = *p.matrix;
        if (p.colorTransform) existing->colorTransform = *p.colorTransform;
        if (p.name) {
            existing->name = *p.name;
            machine->InstanceRenamed(*existing);
        }
        if (p.ratio) existing->ratio = *p.ratio;
        if (p.clipDepth) existing->clipDepth = *p.clipDepth;
        ApplyLook(*existing, p);
        return;
    }
    if (p.character) CreateInstance(&inst, *p.character, p.depth, p);
}

void Stage::RebuildTo(Instance& inst, int frame) {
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
                if (p.ratio) it->second.place.ratio = p.ratio;
                if (p.clipDepth) it->second.place.clipDepth = p.clipDepth;
                if (p.filters) it->second.place.filters = p.filters;
                if (p.blend) it->second.place.blend = p.blend;
                if (p.cacheAsBitmap) it->second.place.cacheAsBitmap = p.cacheAsBitmap;
            } else if (p.character) {
                desired[p.depth] = {*p.character, p};
            }
        }
    }
    for (auto it = inst.children.begin(); it != inst.children.end();) {
        auto d = desired.find(it->first);
        if (it->second->dynamic) {  // made by a script: the timeline does not own it
            ++it;
            continue;
        }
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
        if (d.place.name && child.name != *d.place.name) {
            child.name = *d.place.name;
            machine->InstanceRenamed(child);
        }
        child.ratio = d.place.ratio.value_or(0);
        child.clipDepth = d.place.clipDepth.value_or(0);
        ApplyLook(child, d.place);
    }
}

void Stage::EnterFrame(Instance& inst, int frame, bool runActions) {
    const int total = static_cast<int>(inst.timeline->frames.size());
    frame = std::clamp(frame, 0, total - 1);
    // The frame's own scripts run before those of clips it places.
    const std::size_t mark = queue.size();
    const std::size_t linkedMark = placedLinked.size();
    ++placing;
    if (frame == inst.frame + 1) {
        for (const auto& tag : inst.timeline->frames[static_cast<std::size_t>(frame)].displayTags)
            ApplyDisplayTag(inst, tag);
    } else if (frame != inst.frame) {
        RebuildTo(inst, frame);
    }
    --placing;
    std::vector<std::uint64_t> constructs(placedLinked.begin() + static_cast<std::ptrdiff_t>(std::min(linkedMark, placedLinked.size())),
                                          placedLinked.end());
    placedLinked.resize(std::min(linkedMark, placedLinked.size()));
    inst.frame = frame;
    if (!runActions) return;
    QueueFrame(inst, frame, std::min(mark, queue.size()), constructs);
    if (&inst == root.get()) host->FrameEntered(frame + 1);
}

void Stage::QueueFrame(Instance& inst, int frame, std::size_t position, const std::vector<std::uint64_t>& constructs) {
    const Frame& f = inst.timeline->frames[static_cast<std::size_t>(frame)];
    for (const auto& code : f.initActions) {
        if (std::find(initActionsRun.begin(), initActionsRun.end(), &code) != initActionsRun.end()) continue;
        initActionsRun.push_back(&code);
        if (queue.size() >= limits.maxQueuedScripts) break;
        // A loaded movie's own ones run on the clip it was loaded into.
        const bool loadedTop = inst.def && (!inst.parent || inst.parent->def != inst.def);
        queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(position++), Script{loadedTop ? inst.serial : root->serial, code});
    }
    // The clips it placed meet their classes after the init actions (which register them), before its own scripts.
    for (std::uint64_t serial : constructs) {
        if (queue.size() >= limits.maxQueuedScripts) break;
        Script s{serial, {}};
        s.construct = true;
        queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(position++), s);
    }
    for (const auto& code : f.actions) {
        if (queue.size() >= limits.maxQueuedScripts) break;
        queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(position++), Script{inst.serial, code});
    }
    DictScope dictionary(dict_, inst.def);
    for (const StartSoundTag& start : f.sounds) PlayDefinedSound(start.id, start.info, inst.serial);
    if (inst.timeline->stream && !f.streamBlock.empty()) PlayStreamBlock(inst, f);
}

void Stage::AdvanceTree(Instance& inst) {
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

void Stage::Tick() {
    if (!root) return;
    ++tickNumber;
    ProcessMovieLoads();
    if (!root) return;
    StartRun();
    AdvanceTree(*root);
    std::vector<std::uint64_t> levelSerials;
    for (auto& [n, level] : levels) levelSerials.push_back(level->serial);
    for (std::uint64_t serial : levelSerials)
        if (Instance* level = Lookup(serial)) AdvanceTree(*level);
    RunQueue();
    // Then onEnterFrame and onClipEvent(enterFrame) of every clip, then the timers.
    clockMs += 1000.0 / FrameRate();
    StartRun();
    machine->BroadcastClipEvent(ClipAction::kEnterFrame, "onEnterFrame");
    StartRun();
    machine->RunTimers();
    StartRun();
    RunSoundCompletions();
    RunQueue();
    for (auto& [key, down] : keysDown) down = false;
    machine->EndOfTick();
}

void Stage::RunQueue() {
    // Once the run's steps are spent, every further script would end at its first action.
    while (!queue.empty() && scriptsThisRun < limits.maxQueuedScripts && stepsThisRun < limits.maxStepsPerRun) {
        Script s = queue.front();
        queue.pop_front();
        ++scriptsThisRun;
        if (Instance* inst = Lookup(s.instance)) {
            if (s.construct) {
                machine->ConstructPlaced(*inst);
            } else if (s.handler) {
                machine->CallClipHandler(*inst, s.handler);
            } else {
                machine->RunActions(*inst, s.code, 0);
            }
        }
    }
    queue.clear();
}

void Stage::Play() {
    if (root) root->playing = true;
}

void Stage::Stop() {
    if (root) root->playing = false;
}

bool Stage::Playing() const { return root && root->playing; }

void Stage::GotoFrame(int zeroBasedFrame, bool play) {
    if (!root) return;
    StartRun();
    EnterFrame(*root, zeroBasedFrame, true);
    root->playing = play;
    RunQueue();
}

void Stage::Rewind() { GotoFrame(0, false); }

void Stage::Forward() {
    if (root) GotoFrame(root->frame + 1, false);
}

void Stage::Back() {
    if (root) GotoFrame(root->frame - 1, false);
}

int Stage::CurrentFrame() const { return root ? std::max(root->frame, 0) : 0; }

int Stage::TotalFrames() const { return movie ? static_cast<int>(movie->timeline.frames.size()) : 0; }

int Stage::WidthPixels() const {
    return movie ? static_cast<int>(std::lround((movie->frameSize.xMax - movie->frameSize.xMin) / kTwipsPerPixel)) : 0;
}

int Stage::HeightPixels() const {
    return movie ? static_cast<int>(std::lround((movie->frameSize.yMax - movie->frameSize.yMin) / kTwipsPerPixel)) : 0;
}

void Stage::Zoom(int percent) {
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

void Stage::SetZoomRect(double left, double top, double right, double bottom) {
    if (right <= left || bottom <= top) return;
    zoomRect = Bounds{left, top, right, bottom};
}

Matrix Stage::ViewMatrix(const Viewport& vp) const {
    Matrix m;
    if (!movie) return m;
    Bounds frame = movie->frameSize;
    Bounds view = zoomRect.value_or(frame);
    double rw = std::max(1.0, view.xMax - view.xMin), rh = std::max(1.0, view.yMax - view.yMin);
    double s;
    if (scaleMode == ScaleMode::kNoScale) {
        s = (1 / kTwipsPerPixel) * std::max(1.0, frame.xMax - frame.xMin) / rw;
    } else {
        s = std::min(vp.width / rw, vp.height / rh);
    }
    m.a = m.d = s;
    m.tx = vp.x + (vp.width - rw * s) / 2 - view.xMin * s;
    m.ty = vp.y + (vp.height - rh * s) / 2 - view.yMin * s;
    return m;
}

// ---- Frames called by label and variables loaded from files ----

void Stage::CallFrame(Instance& inst, int frame, int nesting) {
    if (!inst.timeline || frame < 0 || frame >= static_cast<int>(inst.timeline->frames.size())) return;
    const std::uint64_t serial = inst.serial;
    for (const auto& code : inst.timeline->frames[static_cast<std::size_t>(frame)].actions) {
        Instance* live = Lookup(serial);
        if (!live) return;
        machine->RunActions(*live, code, nesting + 1);
    }
}

bool Stage::TCallLabel(const std::string& target, const std::string& label) {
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

}  // namespace vorlane::swf
