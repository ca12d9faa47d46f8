// The display list and its timelines: instances placed and removed as frames
// are entered, the script queue in the order the timeline makes, and the tick.
#include "runtime/display/stage.h"

#include <algorithm>
#include <cmath>

#include "runtime/units.h"

namespace vorlane::swf {

// Turns a parsed movie into a live tree of instances and moves it along. EnterFrame is the hub:
// Load, Tick and GotoFrame reach it, and so does CreateInstance for each sprite it places, so
// placing recurses down the tree. Entering a frame only queues scripts; RunQueue runs them later,
// and clips removed with unload scripts pending are released when its outermost call ends. Because
// a script can remove clips, queues and lists hold serials, which Lookup resolves again at each
// use. StartRun zeroes the shared budgets before each batch of work. A script machine must be set
// before Load.
Stage::Stage(Host* host, PlayerLimits limits) : host(host ? host : &fallbackHost), limits(limits) {
    emptySprite = std::make_unique<Character>();
    emptySprite->kind = Character::kSprite;
    // One empty frame is the least a timeline may have: EnterFrame clamps to 0..total-1 and then
    // indexes frames, so a timeline without frames would have no valid index.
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
    // Parsed into a local first, so a file that fails to parse returns here with the movie now
    // playing untouched.
    auto parsed = ParseMovie(file, &parseError, limits.parse);
    if (!parsed) {
        if (error) *error = parseError.message;
        return false;
    }
    // The registry holds bare pointers into the trees owned by root, levels and unloaded, so it
    // and the cached lookup are emptied before those owners are. The old clips go without unload
    // events.
    registry.clear();
    lastLookup = {};
    placing = 0;
    levels.clear();
    unloaded.clear();
    executionList.clear();
    pendingLoads.clear();
    loadInits.clear();
    queue.clear();
    initQueue.clear();
    constructQueue.clear();
    decodedSounds.clear();
    mixer = SoundMixer();
    root.reset();
    hoverButton = pressedButton = focusedField = hoverField = selectingField = 0;
    hoverSlot = pressedSlot = {};
    focus = 0;
    focusByKeyboard = focusHighlighted = false;
    mouseHeld = false;
    drag = {};
    zoomRect.reset();
    // Frees the old definition. It has to come after the instances are gone, since their timeline
    // and character pointers lead into it.
    movie = std::move(parsed);
    exactNames = movie->version >= 7;
    loadedMovies.clear();
    loadedMovieBytes = 0;
    // Init bodies are remembered by address. A stale entry could match a new body allocated at the
    // same place and make it count as already run.
    initActionsRun.clear();
    ResolveImports(*movie);
    machine->Reset();
    // Built by hand because CreateInstance reads nesting and def from a parent, and the root has
    // none.
    root = std::make_unique<Instance>();
    machine->InstanceCreated(*root);
    // nextSerial is not reset by a load, so a serial kept from the previous movie does not match a
    // clip of this one.
    root->serial = nextSerial++;
    root->timeline = &movie->timeline;
    registry[root->serial] = root.get();
    executionList.push_back(root->serial);
    if (enterFirstFrame) {
        StartRun();
        EnterFrame(*root, 0, true);
        // A movie's main timeline hears its load after its first frame's scripts (which may set onLoad).
        QueueClipEvent(*root, ClipAction::kLoad, nullptr);
        Script onLoad{root->serial, {}};
        // Queued without asking HasClipHandler, as QueueClipEvent would: the frame's scripts are
        // still waiting at this point, so a handler they assign does not exist yet.
        onLoad.handler = "onLoad";
        QueueScript(onLoad);
        RunQueue();
        // The first frame lasts a frame too: the intervals its scripts started may come due within it.
        if (!movie->actionScript3) {
            // At 12 frames a second this moves the clock by 1000 / 12, about 83.3 ms.
            clockMs += 1000.0 / FrameRate();
            StartRun();
            firstFrameTimers = true;
            machine->RunTimers();
            firstFrameTimers = false;
            // The timers had a budget of their own; what they queued starts with a fresh one.
            StartRun();
            RunQueue();
        }
        ProcessMovieLoads();
    }
    return true;
}

void Stage::QueueScript(const Script& s, Priority priority) {
    // The limit counts the scripts waiting in all three queues together. Beyond it a script is
    // dropped without notice, so a caller that must know compares QueuedScripts before and after,
    // as QueueUnload does.
    if (QueuedScripts() >= limits.maxQueuedScripts) return;
    (priority == Priority::kInit ? initQueue : priority == Priority::kConstruct ? constructQueue : queue).push_back(s);
}

void Stage::QueueClipEvent(Instance& inst, std::uint32_t event, const char* handler, Priority priority) {
    for (const ClipAction& action : inst.clipActions) {
        // events is a bit mask: an action listed for several events is queued once when any of its
        // bits matches.
        if (!(action.events & event) || !action.actions) continue;
        Script s{inst.serial, *action.actions};
        // Without this mark RunQueue would skip the script, because QueueUnload has already
        // flagged the clip as removed.
        s.unloading = event == ClipAction::kUnload;
        QueueScript(s, priority);
    }
    if (handler && machine->HasClipHandler(inst, handler)) {
        Script s{inst.serial, {}};
        s.handler = handler;
        s.unloading = event == ClipAction::kUnload;
        QueueScript(s, priority);
    }
}

Rgba Stage::Background() const {
    if (backgroundOverride) return *backgroundOverride;
    return movie ? movie->background : Rgba{255, 255, 255, 255};
}

// Misses are not cached, so a serial registered later is still found. Code that takes an instance
// out of the registry must also clear lastLookup, as Release does, or a freed instance could be
// returned.
Instance* Stage::Lookup(std::uint64_t serial) const {
    // Every action asks for its target clip: the last one found is kept until it leaves the registry.
    if (serial == lastLookup.serial && serial != 0) return lastLookup.instance;
    auto it = registry.find(serial);
    if (it == registry.end()) return nullptr;
    lastLookup = {serial, it->second};
    return it->second;
}

// Needs a parent. Returns null for an unknown id, a sound, a font or a spent limit, and since
// those tests come before any change, a child already at the depth then stays. On success the new
// instance replaces that child and, if it is a sprite, has entered its first frame by the time
// this returns.
Instance* Stage::CreateInstance(Instance* parent, std::uint16_t characterId, std::int32_t depth,
                                         const PlaceTag& place, const Character* given) {
    const MovieDef* owner = nullptr;
    const MovieDef* dictionary = parent && parent->def ? parent->def : movie.get();
    const Character* found = dictionary ? dictionary->FindWithOwner(characterId, owner) : nullptr;
    const Character* c = given ? given : found;
    if (!c || c->kind == Character::kSound || c->kind == Character::kFont) return nullptr;
    // The registry still counts removed clips that wait for their unload scripts, so they use up
    // maxInstances until they are released.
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
    // An imported symbol finds its parts in its library's dictionary.
    inst->def = owner && owner != dictionary && (!given || given == found) ? owner : parent->def;
    // Marks the clip as made in this tick. AdvanceClip and the enterFrame pass skip it until the
    // next one, so its first frame lasts a whole tick.
    inst->bornTick = tickNumber;
    if (place.matrix) inst->matrix = *place.matrix;
    if (place.colorTransform) inst->colorTransform = *place.colorTransform;
    if (place.name) {
        inst->name = *place.name;
    } else if (!given && (c->kind == Character::kSprite || c->kind == Character::kButton || c->kind == Character::kEditText)) {
        // What scripts can reach gets a name of the player's own, counted over the player's life.
        inst->name = "instance" + std::to_string(++unnamedInstances);
    }
    if (place.ratio) inst->ratio = *place.ratio;
    if (place.clipDepth) inst->clipDepth = *place.clipDepth;
    ApplyLook(*inst, place);
    inst->clipActions = place.clipActions;
    Instance* raw = inst.get();
    registry[raw->serial] = raw;
    // Assigning over the old child would destroy it while the registry still points at it.
    // RemoveChild queues its unload events and releases it or parks it first.
    if (parent->children.count(depth)) RemoveChild(*parent, depth);
    parent->children[depth] = std::move(inst);
    if (c->kind == Character::kSprite) {
        raw->timeline = &c->sprite.timeline;
        executionList.push_back(raw->serial);
        // A clip the timeline places: its initialize events and its construction run before the queued scripts,
        // then its load, before its first frame's scripts (and its children's).
        // (A duplicate brings its original's clip events; scripts meet their other clips' classes themselves.)
        QueueClipEvent(*raw, ClipAction::kInitialize, nullptr, Priority::kInit);
        QueueClipEvent(*raw, ClipAction::kConstruct, nullptr, Priority::kConstruct);
        // Outside a display-tag phase the clip was not placed by a timeline, so it gets only its
        // own clip events here, with no class construction or onLoad handler queued.
        if (placing == 0) {
            QueueClipEvent(*raw, ClipAction::kLoad, nullptr);
        } else {
            // Linked means the parent's dictionary exports this id under a name, which is what
            // lets a class be registered for it.
            const bool linked = !given && DictOf(parent).exportNames.count(characterId);
            if (linked) {
                Script s{raw->serial, {}};
                s.construct = true;
                QueueScript(s, Priority::kConstruct);
            }
            QueueClipEvent(*raw, ClipAction::kLoad, nullptr);
            if (linked) {  // its class, met later, may give it an onLoad
                Script s{raw->serial, {}};
                s.handler = "onLoad";
                QueueScript(s);
            }
        }
        // Places the sprite's own children in turn, so the whole subtree exists and has its
        // scripts queued before the parent's next display tag is handled. maxNesting bounds the
        // recursion.
        EnterFrame(*raw, 0, true);
    } else if (c->kind == Character::kEditText) {
        const auto& t = c->editText;
        FieldOf(*raw);
        std::string existing;
        // The initial text goes into the bound variable only when that variable does not exist
        // yet, so a value set earlier survives the field being placed again.
        if (!t.variable.empty() && t.hasText && !machine->ReadVariable(*parent, t.variable, existing))
            machine->WriteVariable(*parent, t.variable, t.initialText);
    }
    return raw;
}

void Stage::QueueUnload(Instance& inst, bool& any, int nesting) {
    if (nesting > limits.maxNesting) return;
    for (auto& [depth, child] : inst.children) QueueUnload(*child, any, nesting + 1);
    // Set on shapes and fields too, before the timeline test. From here on RunQueue accepts only
    // scripts marked as unloading for this instance.
    inst.removed = true;
    if (!inst.timeline) return;
    // Comparing the count tells whether something really was queued: a clip without unload
    // actions, or one met when the queue is full, leaves any as it was and need not be kept alive.
    const std::size_t before = QueuedScripts();
    QueueClipEvent(inst, ClipAction::kUnload, "onUnload");
    if (QueuedScripts() != before) any = true;
}

void Stage::RemoveChild(Instance& parent, std::int32_t depth) {
    auto it = parent.children.find(depth);
    if (it == parent.children.end()) return;
    // Ownership moves out of the map before anything else, so the child is off the display list
    // when its unload events are queued.
    std::unique_ptr<Instance> child = std::move(it->second);
    parent.children.erase(it);
    bool any = false;
    QueueUnload(*child, any, 0);
    // A clip with unload scripts pending is parked, still in the registry so that they can find
    // it. If the parking list is full it is released anyway, and RunQueue skips those scripts
    // because Lookup fails.
    if (any && unloaded.size() < limits.maxQueuedScripts) {
        unloaded.push_back(std::move(child));
    } else {
        Release(*child);
    }
}

void Stage::ReleaseUnloaded() {
    // Moved to a local list because Release walks unloaded itself. An entry may already have been
    // released along with its parent; it is then missing from the registry and only needs
    // destroying.
    std::vector<std::unique_ptr<Instance>> gone = std::move(unloaded);
    unloaded.clear();
    for (auto& inst : gone)
        if (registry.count(inst->serial)) Release(*inst);
}

// Takes the subtree out of the registry, children first, and clears the fields that name it by
// serial. It does not destroy inst itself, which its owner does afterwards. Its entry in
// executionList stays until Tick prunes the list.
void Stage::Release(Instance& inst) {
    for (auto& [depth, child] : inst.children) Release(*child);
    // Removed children waiting for their unload events go with their parent, unheard.
    for (auto& gone : unloaded)
        if (gone->parent == &inst) {
            if (registry.count(gone->serial)) Release(*gone);
            // The parent is about to go while this entry stays in unloaded, so the link is cut to
            // keep later code from following a dead pointer.
            gone->parent = nullptr;
        }
    inst.children.clear();
    machine->ForgetVariables(inst);
    registry.erase(inst.serial);
    if (lastLookup.serial == inst.serial) lastLookup = {};
    mixer.StopStream(inst.serial);  // a clip's stream ends with it; its event sounds play on
    if (hoverButton == inst.serial) {
        hoverSlot = {inst.parent ? inst.parent->serial : 0, inst.depth, inst.character};
        hoverButton = 0;
    }
    if (pressedButton == inst.serial) {
        pressedSlot = {inst.parent ? inst.parent->serial : 0, inst.depth, inst.character};
        pressedButton = 0;
    }
    if (focusedField == inst.serial) focusedField = 0;
    if (focus == inst.serial) focus = 0;
    if (hoverField == inst.serial) hoverField = 0;
    if (selectingField == inst.serial) selectingField = 0;
}

void Stage::ApplyDisplayTag(Instance& inst, const ControlTag& tag) {
    if (tag.kind == ControlTag::kRemove) {
        RemoveChild(inst, tag.remove.depth);
        return;
    }
    const PlaceTag& p = tag.place;
    auto it = inst.children.find(p.depth);
    Instance* existing = it == inst.children.end() ? nullptr : it->second.get();
    // A move tag with nothing at its depth falls through to the end, where it places its character
    // if it has one and otherwise does nothing. A tag without move also ends there, and
    // CreateInstance replaces whatever holds the depth.
    if (p.move && existing) {
        // Naming the character already there counts as a plain change, so the clip keeps its
        // playhead, variables and children.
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
        // Only what the tag gives is written; a tag with just a matrix leaves colour, name and
        // ratio alone.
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

// Used for jumps: backwards, or forwards over at least one frame. The tags of frames 0 to frame
// are replayed on a plain map first, so a jump from 2 to 9 never creates a clip placed in 4 and
// removed in 6. The frame must be in range, which EnterFrame ensures by clamping.
void Stage::RebuildTo(Instance& inst, int frame, bool runActions) {
    // The display list the timeline describes at the frame, then the live list made to match,
    // keeping instances whose character did not change.
    struct Desired {
        std::uint16_t character = 0;
        PlaceTag place;
        bool placedInFrame = false;  // by the frame's own tag (number tag): made where that tag stands
        std::size_t tag = 0;
    };
    std::map<std::uint16_t, Desired> desired;
    for (int f = 0; f <= frame; ++f) {
        const auto& tags = inst.timeline->frames[static_cast<std::size_t>(f)].displayTags;
        for (std::size_t t = 0; t < tags.size(); ++t) {
            const auto& tag = tags[t];
            if (tag.kind == ControlTag::kRemove) {
                desired.erase(tag.remove.depth);
                continue;
            }
            const PlaceTag& p = tag.place;
            auto it = desired.find(p.depth);
            // Merging leaves placedInFrame and tag as the original placement set them. A clip
            // placed in an earlier frame and only moved in the target frame is therefore made
            // before that frame's scripts are queued.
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
                // Also taken by a place without move at an occupied depth: the new entry replaces
                // the old one whole and inherits nothing from it.
                desired[p.depth] = {*p.character, p, f == frame, t};
            }
        }
    }
    for (auto it = inst.children.begin(); it != inst.children.end();) {
        auto d = desired.find(it->first);
        if (it->second->dynamic && it->first >= kScriptDepthStart) {  // a script's, above the timeline's depths
            ++it;
            continue;
        }
        // A clip with the same character at the same depth is kept with its playhead and
        // variables, even if the timeline removed and placed it again in between.
        if (d == desired.end() || d->second.character != it->second->characterId) {
            const std::int32_t depth = it->first;
            // RemoveChild erases this map node, so the iterator steps past it first; iterators to
            // other nodes of a map stay valid.
            ++it;
            RemoveChild(inst, depth);
        } else {
            ++it;
        }
    }
    for (auto& [depth, d] : desired) {
        auto it = inst.children.find(depth);
        if (it == inst.children.end()) {
            if (!d.placedInFrame) CreateInstance(&inst, d.character, depth, d.place);
            continue;
        }
        Instance& child = *it->second;
        // Values the timeline does not give fall back to defaults instead of staying. Otherwise a
        // jump from frame 10 back to 2 would keep the matrix that frame 10 had set.
        child.matrix = d.place.matrix.value_or(Matrix{});
        child.colorTransform = d.place.colorTransform.value_or(ColorTransform{});
        if (d.place.name && child.name != *d.place.name) {
            child.name = *d.place.name;
            machine->InstanceRenamed(child);
        }
        child.ratio = d.place.ratio.value_or(0);
        child.clipDepth = d.place.clipDepth.value_or(0);
        ApplyLook(child, d.place);
        // The instance already exists, so it must not join the list of those to be made at their
        // tag below.
        d.placedInFrame = false;
    }
    // Then the frame itself in its file order: its scripts queued, what it places made, where each stands.
    const Frame& f = inst.timeline->frames[static_cast<std::size_t>(frame)];
    std::vector<std::pair<std::size_t, std::uint16_t>> made;
    for (auto& [depth, d] : desired)
        if (d.placedInFrame) made.emplace_back(d.tag, depth);
    // Pairs sort by tag index first, which turns the map's depth order back into file order.
    std::sort(made.begin(), made.end());
    std::size_t nextAction = 0, nextMade = 0;
    // Runs one step past the last tag to reach scripts that stand after it. With three tags and
    // actionsAfter {1, 3}, the first script is queued at i = 1, before what tag 1 places, and the
    // second at i = 3.
    for (std::size_t i = 0; i <= f.displayTags.size(); ++i) {
        for (; runActions && nextAction < f.actions.size() && nextAction < f.actionsAfter.size() &&
               f.actionsAfter[nextAction] <= i;
             ++nextAction)
            QueueScript(Script{inst.serial, f.actions[nextAction]});
        for (; nextMade < made.size() && made[nextMade].first == i; ++nextMade) {
            const Desired& d = desired[made[nextMade].second];
            if (!inst.children.count(made[nextMade].second))
                CreateInstance(&inst, d.character, made[nextMade].second, d.place);
        }
    }
}

void Stage::EnterFrame(Instance& inst, int frame, bool runActions) {
    const int total = static_cast<int>(inst.timeline->frames.size());
    // Lets callers step past either end: in a movie of 10 frames, 10 becomes 9 and -1 becomes 0.
    frame = std::clamp(frame, 0, total - 1);
    const Frame& f = inst.timeline->frames[static_cast<std::size_t>(frame)];
    if (runActions) QueueInitActions(inst, f);
    // A count, not a flag: a sprite placed in this phase enters its own first frame inside it, and
    // leaving that inner phase must not end the outer one.
    ++placing;
    std::size_t nextAction = 0;
    // Stepping to the next frame applies just that frame's tags. Entering the frame the clip is
    // already on takes neither branch: the display list stays as it is, and all the frame's
    // scripts are queued again below.
    if (frame == inst.frame + 1) {
        // The frame's scripts are queued where they stand among its display tags.
        for (std::size_t i = 0; i < f.displayTags.size(); ++i) {
            for (; runActions && nextAction < f.actions.size() && nextAction < f.actionsAfter.size() &&
                   f.actionsAfter[nextAction] <= i;
                 ++nextAction)
                QueueScript(Script{inst.serial, f.actions[nextAction]});
            ApplyDisplayTag(inst, f.displayTags[i]);
        }
    } else if (frame != inst.frame) {
        RebuildTo(inst, frame, runActions);
        // RebuildTo queues the frame's scripts itself; without this the loop below would queue
        // them a second time.
        nextAction = f.actions.size();
    }
    --placing;
    inst.frame = frame;
    if (!runActions) return;
    for (; nextAction < f.actions.size(); ++nextAction) QueueScript(Script{inst.serial, f.actions[nextAction]});
    // Sound ids are looked up in the dictionary of the movie this clip belongs to until the scope
    // ends. With a null def, Dict falls back to the main movie.
    DictScope dictionary(dict_, inst.def);
    for (const StartSoundTag& start : f.sounds) PlayDefinedSound(start.id, start.info, inst.serial);
    if (inst.timeline->stream && !f.streamBlock.empty()) PlayStreamBlock(inst, f);
    // Frames count from 0 in here and from 1 for the host.
    if (&inst == root.get()) host->FrameEntered(frame + 1);
}

void Stage::QueueInitActions(Instance& inst, const Frame& f) {
    for (const auto& code : f.initActions) {
        // Compared by address, so a body runs once per loaded movie however often its frame is
        // entered or its sprite placed.
        if (std::find(initActionsRun.begin(), initActionsRun.end(), &code) != initActionsRun.end()) continue;
        initActionsRun.push_back(&code);
        // A loaded movie's own ones run on the clip it was loaded into.
        const bool loadedTop = inst.def && (!inst.parent || inst.parent->def != inst.def);
        QueueScript(Script{loadedTop ? inst.serial : root->serial, code}, Priority::kInit);
    }
}

void Stage::AdvanceClip(Instance& inst) {
    if (!inst.timeline || inst.bornTick == tickNumber) return;
    const int total = static_cast<int>(inst.timeline->frames.size());
    if (inst.frame < 0) {
        EnterFrame(inst, 0, true);  // the first tick after a deferred load
        if (!inst.parent) QueueClipEvent(inst, ClipAction::kLoad, "onLoad");
        return;
    }
    // A clip with a single frame is never entered again, so its frame scripts do not repeat at
    // each tick.
    if (!inst.playing || total <= 1) return;
    int next = inst.frame + 1;
    if (next >= total) {
        // A timeline that does not loop rests on its last frame with playing still set; only the
        // root, when looping is off, is marked as stopped.
        if (!inst.timeline->loops) return;
        if (&inst == root.get() && !looping) {
            inst.playing = false;
            return;
        }
        // Wrapping is a jump as EnterFrame sees it: from the last of 3 frames, 0 is not 2 + 1, so
        // RebuildTo runs and unchanged clips live on into the next round.
        next = 0;
    }
    EnterFrame(inst, next, true);
}

void Stage::Tick() {
    if (!root) return;
    ++tickNumber;
    ProcessMovieLoads();
    // Loads can change what is on the stage, so the root is tested again before it is used.
    if (!root) return;
    StartRun();
    FollowPointer();
    // Newest clips first: every clip's enterFrame, then every clip's next frame.
    std::vector<std::uint64_t> order(executionList.rbegin(), executionList.rend());
    // The order is a copy because AdvanceClip appends to executionList as it places clips. Serials
    // are looked up afresh in both loops, since a clip later in the list may be removed by one
    // before it.
    for (std::uint64_t serial : order) {
        Instance* inst = Lookup(serial);
        if (!inst || inst->removed || inst->bornTick == tickNumber) continue;
        QueueClipEvent(*inst, ClipAction::kEnterFrame, "onEnterFrame");
    }
    for (std::uint64_t serial : order)
        if (Instance* inst = Lookup(serial); inst && !inst->removed) AdvanceClip(*inst);
    // Up to here events and frame scripts were only queued, so every clip has reached its new
    // frame before the first of them runs.
    RunQueue();
    TellLoadInits();
    clockMs += 1000.0 / FrameRate();
    // Timers get their own budget, and so does what they and finished sounds queue, so frame
    // scripts that spent theirs do not silence them.
    StartRun();
    machine->RunTimers();
    StartRun();
    RunSoundCompletions();
    RunQueue();
    // A host that does not report releases would leave a key down for good, so keys count as down
    // only until the scripts of this tick have run.
    if (!keyReleasesTold)
        for (auto& [key, down] : keysDown) down = false;
    // Release leaves serials behind in this list; they are dropped here, once a tick.
    std::erase_if(executionList, [&](std::uint64_t serial) { return !Lookup(serial); });
    // Loads asked for in this tick are handed over at its end.
    ProcessMovieLoads();
    machine->EndOfTick();
}

void Stage::RunQueue() {
    ++runningQueue;
    // Once the run's steps are spent, every further script would end at its first action.
    while (scriptsThisRun < limits.maxQueuedScripts && stepsThisRun < limits.maxStepsPerRun) {
        // Chosen again for each script, so an init action queued by a running script goes ahead of
        // everything already waiting in the other two queues.
        std::deque<Script>& from = !initQueue.empty() ? initQueue : !constructQueue.empty() ? constructQueue : queue;
        if (from.empty()) break;
        // Copied and popped before it runs, because the script may add to the queues or cause a
        // nested RunQueue.
        Script s = from.front();
        from.pop_front();
        ++scriptsThisRun;
        Instance* inst = Lookup(s.instance);
        if (!inst || (inst->removed && !s.unloading)) continue;
        if (s.construct) {
            machine->ConstructPlaced(*inst);
        } else if (s.handler) {
            machine->CallClipHandler(*inst, s.handler);
        } else {
            machine->RunActions(*inst, s.code, 0);
        }
    }
    // An inner call leaves removed clips alone, since a script further out may still be running on
    // one of them.
    if (--runningQueue > 0) return;
    // Anything left means a budget ran out. It is dropped, not carried into the next run, and
    // clips whose unload scripts were among it are released all the same.
    queue.clear();
    initQueue.clear();
    constructQueue.clear();
    ReleaseUnloaded();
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
    // Set after entering but before the scripts run, so a stop or play in the target frame has the
    // last word.
    root->playing = play;
    RunQueue();
}

void Stage::Rewind() { GotoFrame(0, false); }

void Stage::Forward() {
    // On the last frame the clamp keeps the playhead where it is, but the movie still stops and
    // the frame's scripts run again.
    if (root) GotoFrame(root->frame + 1, false);
}

void Stage::Back() {
    if (root) GotoFrame(root->frame - 1, false);
}

// Before the first frame is entered, as after a deferred load, the playhead is negative and is
// reported as 0.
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
    // The percentage applies to the current view, about its centre, so calls add up: in a frame
    // 11000 twips wide, 50 gives a view of 5500 and a second 50 gives 2750.
    double hw = (view.xMax - view.xMin) / 2 * percent / 100.0, hh = (view.yMax - view.yMin) / 2 * percent / 100.0;
    // Zooming out stops at the whole frame.
    if (hw * 2 >= frame.xMax - frame.xMin || hh * 2 >= frame.yMax - frame.yMin) {
        zoomRect.reset();
        return;
    }
    // A view narrower or lower than 2 twips is refused and the current one kept.
    if (hw < 1 || hh < 1) return;
    zoomRect = Bounds{cx - hw, cy - hh, cx + hw, cy + hh};
}

void Stage::SetZoomRect(double left, double top, double right, double bottom) {
    // An empty or reversed rectangle is ignored, leaving the present view.
    if (right <= left || bottom <= top) return;
    zoomRect = Bounds{left, top, right, bottom};
}

Matrix Stage::ViewMatrix(const Viewport& vp) const {
    Matrix m;
    if (!movie) return m;
    Bounds frame = movie->frameSize;
    Bounds view = zoomRect.value_or(frame);
    // At least 1, so an empty frame or view cannot cause a division by zero.
    double rw = std::max(1.0, view.xMax - view.xMin), rh = std::max(1.0, view.yMax - view.yMin);
    double s;
    if (scaleMode == ScaleMode::kNoScale) {
        // The size ignores the viewport but still follows the zoom: a view half as wide as the
        // frame doubles the scale.
        s = (1 / kTwipsPerPixel) * std::max(1.0, frame.xMax - frame.xMin) / rw;
    } else {
        // The tighter direction decides, so the whole view fits. For 11000 by 8000 twips in 1100
        // by 400 pixels the scales are 0.1 and 0.05; 0.05 wins, and the 550 pixel wide picture
        // gets a margin of 275 on each side.
        s = std::min(vp.width / rw, vp.height / rh);
    }
    m.a = m.d = s;
    m.tx = vp.x + (vp.width - rw * s) / 2 - view.xMin * s;
    m.ty = vp.y + (vp.height - rh * s) / 2 - view.yMin * s;
    return m;
}

// ---- Frames called by label and variables loaded from files ----

void Stage::CallFrame(Instance& inst, int frame, int nesting) {
    // Out-of-range frames are ignored here, not clamped as in EnterFrame.
    if (!inst.timeline || frame < 0 || frame >= static_cast<int>(inst.timeline->frames.size())) return;
    // Each script runs at once and may remove the clip, so it is found again by serial before the
    // next one.
    const std::uint64_t serial = inst.serial;
    for (const auto& code : inst.timeline->frames[static_cast<std::size_t>(frame)].actions) {
        Instance* live = Lookup(serial);
        if (!live) return;
        machine->RunActions(*live, code, nesting);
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
    // Runs what the called scripts queued and releases the clips they removed.
    RunQueue();
    return true;
}

}  // namespace vorlane::swf
