#include "runtime/player.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <numbers>

#include "runtime/movie/bit_reader.h"
#include "runtime/player_instance.h"
#include "runtime/sound/sound_decode.h"
#include "runtime/draw/stroke.h"

namespace vorlane::swf {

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
    if (name.size() < 2 || name[0] != '_') return -1;  // every property name starts so
    for (int i = 0; i < kPropertyCount; ++i)
        if (EqualsNoCase(name, kPropertyNames[i])) return i;
    return -1;
}

}  // namespace

int PropertyIndexOf(const std::string& name) { return PropertyByName(name); }

std::string UrlDecodeText(const std::string& in) {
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

void ForEachUrlVariable(const std::string& text, const std::function<void(std::string, std::string)>& each) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(start, end - start);
        start = end + 1;
        std::size_t eq = pair.find('=');
        std::string name = UrlDecodeText(pair.substr(0, eq));
        if (name.empty()) continue;
        each(std::move(name), eq == std::string::npos ? std::string() : UrlDecodeText(pair.substr(eq + 1)));
    }
}

bool StartsWithNoCaseText(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

namespace {



double Scale(double p, double q) { return std::sqrt(p * p + q * q); }

// A number as an integer in [low, high]; NaN gives low.
long long Clamped(double v, long long low, long long high) {
    if (std::isnan(v)) return low;
    return static_cast<long long>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace

Player::Player(Host* host, PlayerLimits limits) : host(host ? host : &fallbackHost), limits(limits) {}

Player::~Player() = default;

bool Player::Load(std::span<const std::uint8_t> file, std::string* error, bool enterFirstFrame) {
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
    startedSounds.clear();
    variableBytes = 0;
    root.reset();
    hoverButton = pressedButton = focusedField = hoverField = selectingField = 0;
    zoomRect.reset();
    movie = std::move(parsed);
    exactNames = movie->version >= 7;
    loadedMovies.clear();
    loadedMovieBytes = 0;
    initActionsRun.clear();
    for (auto& r : registers) r = Value::Undefined();
    DropGlobals();
    root = std::make_unique<Instance>();
    root->variables = NewVarMap();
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
    // Every action asks for its target clip: the last one found is kept until it leaves the registry.
    if (serial == lastLookup.serial && serial != 0) return lastLookup.instance;
    auto it = registry.find(serial);
    if (it == registry.end()) return nullptr;
    lastLookup = {serial, it->second};
    return it->second;
}

Player::Instance* Player::CreateInstance(Instance* parent, std::uint16_t characterId, std::uint16_t depth,
                                         const PlaceTag& place, const Character* given) {
    const Character* c = given ? given : DictOf(parent).Find(characterId);
    if (!c || c->kind == Character::kSound || c->kind == Character::kFont) return nullptr;
    if (registry.size() >= limits.maxInstances || parent->nesting + 1 > limits.maxNesting ||
        placementsThisRun >= limits.maxPlacementsPerRun)
        return nullptr;
    ++placementsThisRun;
    auto inst = std::make_unique<Instance>();
    inst->variables = NewVarMap();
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
        if (Lookup(raw->serial)) RunClipEvent(*raw, ClipAction::kLoad);
    } else if (c->kind == Character::kEditText) {
        const auto& t = c->editText;
        FieldOf(*raw);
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
    if (lastLookup.serial == inst.serial) lastLookup = {};
    mixer.StopStream(inst.serial);  // a clip's stream ends with it; its event sounds play on
    if (hoverButton == inst.serial) hoverButton = 0;
    if (pressedButton == inst.serial) pressedButton = 0;
    if (focusedField == inst.serial) focusedField = 0;
    if (hoverField == inst.serial) hoverField = 0;
    if (selectingField == inst.serial) selectingField = 0;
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
            if (!merged.ratio) merged.ratio = existing->ratio;
            if (!merged.clipDepth && existing->clipDepth) merged.clipDepth = existing->clipDepth;
            CreateInstance(&inst, *p.character, p.depth, merged);
            return;
        }
        if (p.matrix) existing->matrix = *p.matrix;
        if (p.colorTransform) existing->colorTransform = *p.colorTransform;
        if (p.name) {
            existing->name = *p.name;
            RefreshClipPaths(*existing);
        }
        if (p.ratio) existing->ratio = *p.ratio;
        if (p.clipDepth) existing->clipDepth = *p.clipDepth;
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
                if (p.ratio) it->second.place.ratio = p.ratio;
                if (p.clipDepth) it->second.place.clipDepth = p.clipDepth;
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
            RefreshClipPaths(child);
        }
        child.ratio = d.place.ratio.value_or(0);
        child.clipDepth = d.place.clipDepth.value_or(0);
    }
}

void Player::EnterFrame(Instance& inst, int frame, bool runActions) {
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

void Player::QueueFrame(Instance& inst, int frame, std::size_t position, const std::vector<std::uint64_t>& constructs) {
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

namespace {

// 8-bit PCM is unsigned, 16-bit little-endian; a trailing partial frame is left out.
std::shared_ptr<SoundSource> PcmSource(std::span<const std::uint8_t> data, int rate, int channels, bool sixteenBit) {
    auto source = std::make_shared<SoundSource>();
    source->rate = rate;
    source->channels = channels;
    const std::size_t bytesPerFrame = static_cast<std::size_t>(channels) * (sixteenBit ? 2 : 1);
    const std::size_t frames = data.size() / bytesPerFrame;
    source->samples.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i)
        source->samples.push_back(sixteenBit ? static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8))
                                             : static_cast<std::int16_t>((data[i] - 128) << 8));
    return source;
}

std::shared_ptr<SoundSource> SamplesSource(std::vector<std::int16_t> samples, int rate, int channels) {
    auto source = std::make_shared<SoundSource>();
    source->rate = rate;
    source->channels = channels;
    source->samples = std::move(samples);
    source->samples.resize(source->Frames() * static_cast<std::size_t>(channels));
    return source;
}

std::span<const std::uint8_t> BytesOf(const std::vector<std::int16_t>& samples) {
    return {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2};
}

std::vector<std::int16_t> AdpcmSamples(std::span<const std::uint8_t> data, bool stereo, std::size_t maxFrames) {
    const std::vector<std::uint8_t> pcm = DecodeAdpcm(data, stereo, maxFrames);
    std::vector<std::int16_t> out(pcm.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    return out;
}

}  // namespace

std::shared_ptr<const SoundSource> Player::SourceOf(std::uint16_t id, const SoundDef& s) {
    auto it = decodedSounds.find(&s);
    if (it != decodedSounds.end()) return it->second;
    const int channels = s.stereo ? 2 : 1;
    std::shared_ptr<SoundSource> source;
    switch (s.format) {
    case 0:
    case 3: source = PcmSource(s.data, s.rate, channels, s.sixteenBit); break;
    case 1:
        source = SamplesSource(AdpcmSamples(s.data, s.stereo, std::min<std::size_t>(s.sampleCount, limits.maxDecodedSoundSamples)),
                               s.rate, channels);
        break;
    case 2: {
        // MP3: the samples the encoder put before the sound (to be skipped), then the frames.
        if (s.data.size() <= 2) break;
        std::vector<std::int16_t> pcm = host->DecodeMp3(std::span<const std::uint8_t>(s.data).subspan(2), s.rate, channels, false);
        const auto seek = static_cast<std::int16_t>(s.data[0] | (s.data[1] << 8));
        if (seek > 0) pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(std::min(pcm.size(), static_cast<std::size_t>(seek) * static_cast<std::size_t>(channels))));
        pcm.resize(std::min<std::size_t>(pcm.size(), limits.maxDecodedSoundSamples * static_cast<std::size_t>(channels)));
        source = SamplesSource(std::move(pcm), s.rate, channels);
        break;
    }
    default: break;  // Nellymoser and Speex are not played
    }
    if (source && source->samples.empty()) source.reset();
    decodedSounds.emplace(&s, source);
    return source;
}

bool Player::PlayDefinedSound(std::uint16_t id, const SoundInfo& info, std::uint64_t key, std::uint64_t token) {
    const Character* c = Dict().Find(id);
    if (!c || c->kind != Character::kSound) return false;
    if (info.syncStop) {
        mixer.StopSound(id);
        return false;
    }
    if (info.syncNoMultiple && mixer.IsPlaying(id)) return false;
    const SoundDef& s = c->sound;
    const int channels = s.stereo ? 2 : 1;
    if (s.format == 2 && s.data.size() <= 2) return false;
    if (s.format != 0 && s.format != 1 && s.format != 2 && s.format != 3) return false;
    std::shared_ptr<const SoundSource> source = SourceOf(id, s);
    switch (s.format) {
    case 0:
    case 3: host->PlaySound({s.rate, channels, s.sixteenBit ? 16 : 8, s.data}); break;
    case 1:
        if (source) host->PlaySound({s.rate, channels, 16, BytesOf(source->samples)});
        break;
    default: {
        SoundBlock block{s.rate, channels, 16, std::span<const std::uint8_t>(s.data).subspan(2)};
        block.encoding = SoundBlock::kMp3;
        host->PlaySound(block);
        break;
    }
    }
    return source && mixer.Start(id, std::move(source), info, key, token);
}

void Player::RunSoundCompletions() {
    for (std::uint64_t token : mixer.TakeEnded()) {
        auto it = startedSounds.find(token);
        if (it == startedSounds.end()) continue;
        Value self = Value::Of(it->second);
        startedSounds.erase(it);
        std::vector<Value> args;
        BeginScript();
        CallMember(self, "onSoundComplete", args, 0);
        BeginScript();
    }
    // Voices stopped before their end report nothing: their objects are let go.
    std::erase_if(startedSounds, [&](const auto& entry) { return !mixer.HasToken(entry.first); });
}

void Player::PlayStreamBlock(const Instance& inst, const Frame& frame) {
    const SoundDef& s = *inst.timeline->stream;
    const int channels = s.stereo ? 2 : 1;
    std::span<const std::uint8_t> data(frame.streamBlock);
    SoundBlock block{s.rate, channels, s.sixteenBit ? 16 : 8, data};
    block.stream = true;
    std::shared_ptr<SoundSource> source;
    switch (s.format) {
    case 0:
    case 3: source = PcmSource(data, s.rate, channels, s.sixteenBit); break;
    case 1:
        // Each block is an ADPCM stream of its own, holding the head's samples per frame.
        source = SamplesSource(AdpcmSamples(data, s.stereo,
                                            std::min<std::size_t>(limits.maxDecodedSoundSamples, s.sampleCount ? s.sampleCount : 44100)),
                               s.rate, channels);
        if (source->samples.empty()) return;
        block.bitsPerSample = 16;
        block.data = BytesOf(source->samples);
        break;
    case 2:
        // MP3: sample count and seek samples, then the frames.
        if (data.size() <= 4) return;
        block.bitsPerSample = 16;
        block.data = data.subspan(4);
        block.encoding = SoundBlock::kMp3;
        source = SamplesSource(host->DecodeMp3(block.data, s.rate, channels, true), s.rate, channels);
        break;
    default: return;
    }
    host->PlaySound(block);
    if (source) mixer.QueueStream(inst.serial, *source);
}

void Player::StopAllSounds() {
    mixer.StopAll();
    host->StopSounds();
}

void Player::PlayButtonSound(const Instance& button, int transition) {
    if (!button.IsButton()) return;
    DictScope dictionary(dict_, button.def);
    const ButtonDef& def = button.character->button;
    if (std::uint16_t id = def.sounds[transition]) PlayDefinedSound(id, def.soundInfo[transition], button.parent ? button.parent->serial : 0);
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
    BroadcastClipEvent(ClipAction::kEnterFrame, "onEnterFrame");
    StartRun();
    RunIntervals();
    StartRun();
    RunSoundCompletions();
    RunQueue();
    for (auto& [key, down] : keysDown) down = false;
    if (global && (heap.size() > heapAfterLastSweep * 2 + 1024 || heap.size() >= limits.maxObjects)) {
        CollectGarbage();
        heapAfterLastSweep = heap.size();
    }
}

void Player::RunQueue() {
    // Once the run's steps are spent, every further script would end at its first action.
    while (!queue.empty() && scriptsThisRun < limits.maxQueuedScripts && stepsThisRun < limits.maxStepsPerRun) {
        Script s = queue.front();
        queue.pop_front();
        ++scriptsThisRun;
        if (Instance* inst = Lookup(s.instance)) {
            if (s.construct) {
                ConstructPlaced(*inst);
            } else if (s.handler) {
                CallHandler(*inst, s.handler);
            } else {
                RunScript(inst, s.code);
            }
        }
    }
    queue.clear();
}

void Player::ConstructPlaced(Instance& inst) {
    if (!inst.parent) return;
    const MovieDef& dictionary = DictOf(inst.parent);
    auto name = dictionary.exportNames.find(inst.characterId);
    if (name == dictionary.exportNames.end()) return;
    EnsureGlobals();
    Value registered;
    if (!OwnProperty(global, "__class_" + name->second, registered) || !registered.IsObject() ||
        registered.object->kind != Object::kFunction)
        return;
    Object* object = ClipObject(inst);
    if (!object) return;
    Value proto = GetMember(registered, "prototype");
    if (proto.IsObject()) object->proto = proto.object;
    std::vector<Value> none;
    BeginScript();
    CallValue(registered, Value::Of(object), none, 0);
    if (Lookup(inst.serial)) {
        BeginScript();
        Value onLoad = GetMember(Value::Of(object), "onLoad");
        if (onLoad.IsObject() && onLoad.object->kind == Object::kFunction) CallValue(onLoad, Value::Of(object), none, 0);
    }
    BeginScript();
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
    const Instance* top = &inst;
    for (const Instance* i = &inst; i && i->parent; i = i->parent) {
        chain.push_back(i);
        top = i->parent;
    }
    const std::string level = "_level" + std::to_string(top->level);
    std::string out = slash ? (top->level ? level : "") : level;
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
        cur = TopOf(context);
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
        if (EqualsNoCase(seg, "_root")) {
            cur = TopOf(cur);
        } else if (int level = LevelNumber(seg); level >= 0) {
            cur = Level(level);
        } else if (EqualsNoCase(seg, "_parent") || seg == "..") {
            cur = cur->parent;
        } else if (EqualsNoCase(seg, "this")) {
        } else {
            Instance* found = nullptr;
            for (auto& [depth, child] : cur->children)
                if (!child->name.empty() && SameName(child->name, seg)) {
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

bool Player::FindVar(Instance* context, const std::string& name, Value& out) {
    Instance* target = nullptr;
    std::string variable;
    if (!context) return false;
    if (name.find('/') != std::string::npos && name.find(':') == std::string::npos) {
        // A bare slash path names a clip.
        Instance* clip = ResolveTarget(context, name);
        if (!clip) return false;
        out = ClipValue(*clip);
        return true;
    }
    if (!SplitVariable(context, name, target, variable)) return false;
    if (EqualsNoCase(variable, "_root") || LevelNumber(variable) >= 0 || EqualsNoCase(variable, "_parent") ||
        EqualsNoCase(variable, "this")) {
        Instance* clip = ResolveTarget(target, variable);
        if (!clip) return false;
        out = ClipValue(*clip);
        return true;
    }
    int property = PropertyByName(variable);
    if (property >= 0) {
        out = GetProp(*target, property);
        return out.type != Value::kUndefined;
    }
    if (target->field && GetFieldProperty(*target, variable, out)) return true;
    auto it = target->variables.find(variable);
    if (it != target->variables.end()) {
        out = it->second;
        return true;
    }
    for (auto& [depth, child] : target->children)
        if (!child->name.empty() && SameName(child->name, variable)) {
            out = ClipValue(*child);
            return true;
        }
    return false;
}

Value Player::ClipValue(Instance& inst) {
    Object* o = ClipObject(inst);
    return o ? Value::Of(o) : Value::String(TargetPath(inst, false));
}

Value Player::GetVar(Instance* context, const std::string& name) {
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
    if (target->field && SetFieldProperty(*target, variable, value)) return;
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
    if (FindVar(root.get(), name, v)) return v.ToString(movie->version);
    // obj.member.member: a variable holding an object, then its members.
    std::size_t dot = name.find('.');
    if (dot == std::string::npos || name.find('/') != std::string::npos || name.find(':') != std::string::npos ||
        !FindVar(root.get(), name.substr(0, dot), v))
        return std::nullopt;
    StartRun();  // a getter may run
    BeginScript();
    while (dot != std::string::npos) {
        if (!v.IsObject()) return std::nullopt;
        std::size_t next = name.find('.', dot + 1);
        v = GetMember(v, name.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1));
        dot = next;
    }
    if (v.type == Value::kUndefined) return std::nullopt;
    return v.ToString(movie->version);
}

// ---- Properties ----

// Each character's bounds are worked out once per outermost call: sprites and
// buttons may place the same definition many times over many levels (or
// place themselves), which would otherwise cost the fan-out to the power of
// the nesting limit.
Bounds Player::CharacterBounds(const Character& c, int nesting) const {
    if (boundsDepth_ == 0) {
        boundsMemo_.clear();
        boundsActive_.clear();
    }
    ++boundsDepth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{boundsDepth_};
    if (const auto found = boundsMemo_.find(&c); found != boundsMemo_.end()) return found->second;
    if (!boundsActive_.insert(&c).second) return Bounds{};  // a definition inside itself
    const Bounds b = DefinitionBounds(c, nesting);
    boundsActive_.erase(&c);
    boundsMemo_.emplace(&c, b);
    return b;
}

Bounds Player::DefinitionBounds(const Character& c, int nesting) const {
    Bounds b;
    switch (c.kind) {
    case Character::kShape: return c.shape.bounds;
    case Character::kEditText: return c.editText.bounds;
    case Character::kText: return c.text.matrix.Apply(c.text.bounds);
    case Character::kMorph:
        b.Add(c.morph.startBounds);
        b.Add(c.morph.endBounds);
        return b;
    case Character::kSprite: {
        // The first frame's display list, as a button state or a fresh clip shows it.
        if (nesting > limits.maxNesting) return b;
        std::map<std::uint16_t, std::pair<std::uint16_t, Matrix>> list;
        for (const auto& tag : c.sprite.timeline.frames.front().displayTags)
            if (tag.kind == ControlTag::kPlace && tag.place.character)
                list[tag.place.depth] = {*tag.place.character, tag.place.matrix.value_or(Matrix{})};
        for (const auto& [depth, placed] : list)
            if (const Character* inner = Dict().Find(placed.first))
                b.Add(placed.second.Apply(CharacterBounds(*inner, nesting + 1)));
        return b;
    }
    case Character::kButton:
        if (nesting > limits.maxNesting) return b;
        for (const auto& rec : c.button.records)
            if (rec.states & 1)
                if (const Character* inner = Dict().Find(rec.character))
                    b.Add(rec.matrix.Apply(CharacterBounds(*inner, nesting + 1)));
        return b;
    default: return b;
    }
}

Bounds Player::InstanceBounds(const Instance& inst, int nesting) const {
    DictScope dictionary(dict_, inst.def);
    Bounds local;
    if (inst.timeline) {
        if (inst.drawing) local.Add(inst.drawing->shape.bounds);
        for (const auto& [depth, child] : inst.children) local.Add(InstanceBounds(*child, nesting + 1));
    } else if (inst.field) {
        // Laying out may read the bound variable; that leaves the player as it was.
        local = const_cast<Player*>(this)->FieldBox(const_cast<Instance&>(inst));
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
    case kXMouse:
    case kYMouse: {
        // The last mouse position, in the clip's own coordinates.
        Viewport vp = viewportSet ? lastViewport : Viewport{0, 0, WidthPixels(), HeightPixels()};
        Matrix toDevice = ViewMatrix(vp);
        std::vector<const Instance*> chain;
        for (const Instance* i = &inst; i && i->parent; i = i->parent) chain.push_back(i);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) toDevice = toDevice * (*it)->matrix;
        Matrix inverse;
        if (!toDevice.Invert(inverse)) return Value::Number(0);
        Point p = inverse.Apply(Point{lastMouseX, lastMouseY});
        return Value::Number(std::round((index == kXMouse ? p.x : p.y) / kTwips));
    }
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
        if (inst.field) {
            // A text field's box changes size; its text is laid out again in it, unscaled.
            if (!finite() || v < 0) break;
            Bounds& box = inst.field->def.bounds;
            double scale = index == kWidth ? Scale(m.a, m.b) : Scale(m.c, m.d);
            if (scale <= 0) break;
            (index == kWidth ? box.xMax : box.yMax) = (index == kWidth ? box.xMin : box.yMin) + v * kTwips / scale;
            break;
        }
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
    case kName:
        inst.name = value.ToString(version);
        RefreshClipPaths(inst);
        break;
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
    ForEachUrlVariable(*text, [&](std::string name, std::string value) { StoreVariable(*target, name, Value::String(std::move(value))); });
    // Then the clip hears of it (onClipEvent(data), onData), after the script that asked.
    RunClipEvent(*target, ClipAction::kData);
    if (queue.size() < limits.maxQueuedScripts) {
        Script s{targetSerial, {}};
        s.handler = "onData";
        queue.push_back(s);
    }
}

const MovieDef& Player::DictOf(const Instance* inst) const { return inst && inst->def ? *inst->def : *movie; }

Player::Instance* Player::TopOf(Instance* inst) const {
    if (!inst) return root.get();
    while (inst->parent) inst = inst->parent;
    return inst;
}

Player::Instance* Player::Level(int n) const {
    if (n == 0) return root.get();
    auto it = levels.find(n);
    return it == levels.end() ? nullptr : it->second.get();
}

int Player::LevelNumber(const std::string& name) {
    if (name.size() < 7 || !StartsWithNoCaseText(name, "_level")) return -1;
    int n = 0;
    for (std::size_t i = 6; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > 100000) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

void Player::QueueMovieLoad(const std::string& url, Instance* target, int level, Value loader) {
    if (pendingLoads.size() >= 64 || (!target && level < 0)) return;
    PendingLoad load;
    load.url = url;
    load.loader = std::move(loader);
    if (target && !target->parent) {
        load.level = target->level;  // a top clip is its level
    } else if (target) {
        load.target = target->serial;
    } else {
        load.level = level;
    }
    pendingLoads.push_back(std::move(load));
}

void Player::ClearContent(Instance& inst) {
    for (auto& [depth, child] : inst.children) Release(*child);
    inst.children.clear();
    for (const auto& [name, value] : inst.variables) variableBytes -= std::min(variableBytes, name.size() + value.text.size());
    inst.variables.clear();
    inst.drawing.reset();
}

const MovieDef* Player::KeepLoadedMovie(std::string bytes) {
    for (LoadedMovie& kept : loadedMovies) {
        if (kept.bytes != bytes) continue;
        // Loaded anew: its init actions run again.
        for (const Frame& frame : kept.def->timeline.frames)
            for (const ByteVector& code : frame.initActions) std::erase(initActionsRun, &code);
        return kept.def.get();
    }
    if (loadedMovies.size() >= limits.maxLoadedMovies || loadedMovieBytes + bytes.size() > limits.maxLoadedMovieBytes)
        return nullptr;
    std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    auto parsed = ParseMovie(file, nullptr, limits.parse);
    if (!parsed) return nullptr;
    loadedMovieBytes += bytes.size();
    loadedMovies.push_back({std::move(bytes), std::move(parsed)});
    return loadedMovies.back().def.get();
}

void Player::ProcessMovieLoads() {
    std::vector<PendingLoad> loads = std::move(pendingLoads);
    pendingLoads.clear();
    for (const PendingLoad& load : loads) {
        Instance* target = load.target ? Lookup(load.target) : Level(load.level);
        if (load.url.empty()) {  // unload
            if (!target) continue;
            if (target->level > 0 && !target->parent) {
                Release(*target);
                levels.erase(target->level);
            } else {
                ClearContent(*target);
                EnsureGlobals();
                target->timeline = &emptySprite->sprite.timeline;
                if (target->parent) target->character = emptySprite.get();
                target->frame = 0;
            }
            continue;
        }
        if (load.target && !target) continue;  // the clip went before its movie came
        std::optional<std::string> bytes = host->ReadMovieFile(load.url);
        if (!bytes) {
            TellLoader(load.loader, "onLoadError", target, {Value::String("URLNotFound")});
            continue;
        }
        const double size = static_cast<double>(bytes->size());
        std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
        if (load.level == 0) {
            // A new movie in level 0 replaces everything, the other loads with it; its first frame
            // shows for this tick.
            if (Load(file, nullptr, true) && root) root->bornTick = tickNumber;
            return;
        }
        const MovieDef* def = KeepLoadedMovie(std::move(*bytes));
        if (!def) {
            TellLoader(load.loader, "onLoadError", target, {Value::String("LoadNeverCompleted")});
            continue;
        }
        if (!target) {
            if (levels.size() >= 64) continue;
            auto top = std::make_unique<Instance>();
            top->variables = NewVarMap();
            top->serial = nextSerial++;
            top->level = load.level;
            registry[top->serial] = top.get();
            target = top.get();
            levels[load.level] = std::move(top);
        } else {
            // The clip keeps its place, name and depth; what it shows and holds is the new movie's.
            ClearContent(*target);
            EnsureGlobals();
            if (target->parent) target->character = emptySprite.get();
        }
        target->def = def;
        target->timeline = &def->timeline;
        target->frame = -1;
        target->playing = true;
        target->bornTick = tickNumber;
        const std::uint64_t serial = target->serial;
        TellLoader(load.loader, "onLoadStart", target);
        TellLoader(load.loader, "onLoadProgress", Lookup(serial), {Value::Number(size), Value::Number(size)});
        TellLoader(load.loader, "onLoadComplete", Lookup(serial), {Value::Number(200)});
        if (!Lookup(serial)) continue;
        StartRun();
        EnterFrame(*target, 0, true);
        RunQueue();
        // Its first frame's scripts have run: what they set up is there.
        TellLoader(load.loader, "onLoadInit", Lookup(serial));
    }
}

void Player::TellLoader(const Value& loader, const char* event, Instance* target, std::vector<Value> more) {
    if (!loader.IsObject()) return;
    std::vector<Value> args{target ? ClipValue(*target) : Value::Undefined()};
    args.insert(args.end(), more.begin(), more.end());
    NotifyListeners(loader.object, event, args);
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

// ---- Drawing ----

void Player::Render(const Canvas& canvas, const Viewport& viewport, bool paintBackground, const ClipRect* within) {
    lastViewport = viewport;
    viewportSet = true;
    if (!root) return;
    ClipRect clip{viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
    if (within) {
        clip.left = std::max(clip.left, within->left);
        clip.top = std::max(clip.top, within->top);
        clip.right = std::min(clip.right, within->right);
        clip.bottom = std::min(clip.bottom, within->bottom);
        if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    }
    if (paintBackground) rasterizer.FillRect(canvas, clip, Background());
    renderView_ = ViewMatrix(viewport);
    RenderInstance(canvas, clip, *root, renderView_, ColorTransform{}, 0);
    for (auto& [n, level] : levels) RenderInstance(canvas, clip, *level, renderView_, ColorTransform{}, 0);
}

void Player::RenderInstance(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& toDevice,
                            const ColorTransform& cx, int nesting) {
    if (!inst.visible || nesting > limits.maxNesting) return;
    if (!drawingMask_) {
        // setMask: a mask is not drawn itself; a masked clip shows only where its mask covers.
        if (inst.masking && Lookup(inst.masking)) return;
        if (const Instance* mask = inst.maskedBy ? Lookup(inst.maskedBy) : nullptr) {
            Matrix maskParent = renderView_;
            std::vector<const Instance*> chain;
            for (const Instance* i = mask->parent; i; i = i->parent) chain.push_back(i);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) maskParent = maskParent * (*it)->matrix;
            ColorTransform solid;
            solid.mul[3] = 0;
            solid.add[3] = 255;
            CompositeMasked(
                canvas, clip, maskParent.Apply(InstanceBounds(*mask)),
                [&](const Canvas& layer, const ClipRect& area) {
                    drawingMask_ = true;
                    RenderInstance(layer, area, *mask, maskParent, solid, nesting + 1);
                    drawingMask_ = false;
                },
                [&](const Canvas& layer, const ClipRect& area) { RenderInstanceBody(layer, area, inst, toDevice, cx, nesting); });
            return;
        }
    }
    RenderInstanceBody(canvas, clip, inst, toDevice, cx, nesting);
}

void Player::RenderInstanceBody(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& toDevice,
                                const ColorTransform& cx, int nesting) {
    DictScope dictionary(dict_, inst.def);
    Matrix m = toDevice * inst.matrix;
    ColorTransform c = cx * inst.colorTransform;
    if (inst.timeline) {
        if (inst.drawing) RenderShape(canvas, clip, inst.drawing->shape, m, c);
        RenderChildren(canvas, clip, inst, m, c, nesting);
        return;
    }
    if (inst.character) RenderCharacter(canvas, clip, *inst.character, &inst, m, c, nesting);
}

void Player::RenderChildren(const Canvas& canvas, const ClipRect& clip, const Instance& inst, const Matrix& m,
                            const ColorTransform& cx, int nesting) {
    for (auto it = inst.children.begin(); it != inst.children.end();) {
        const Instance& child = *it->second;
        ++it;
        if (child.clipDepth == 0) {
            RenderInstance(canvas, clip, child, m, cx, nesting + 1);
            continue;
        }
        auto last = it;
        while (last != inst.children.end() && last->first <= child.clipDepth) ++last;
        RenderMasked(canvas, clip, child, it, last, m, cx, nesting + 1);
        it = last;
    }
}

template <typename Iterator>
void Player::RenderMasked(const Canvas& canvas, const ClipRect& clip, const Instance& mask, Iterator first,
                          Iterator last, const Matrix& m, const ColorTransform& cx, int nesting) {
    if (first == last || nesting > limits.maxNesting) return;
    // A mask counts by its shapes' coverage alone, whatever their colours and alpha.
    ColorTransform solid;
    solid.mul[3] = 0;
    solid.add[3] = 255;
    CompositeMasked(
        canvas, clip, m.Apply(InstanceBounds(mask)),
        [&](const Canvas& layer, const ClipRect& area) { RenderInstance(layer, area, mask, m, solid, nesting); },
        [&](const Canvas& layer, const ClipRect& area) {
            for (auto it = first; it != last; ++it) RenderInstance(layer, area, *it->second, m, cx, nesting);
        });
}

void Player::CompositeMasked(const Canvas& canvas, const ClipRect& clip, const Bounds& device,
                             const std::function<void(const Canvas&, const ClipRect&)>& drawMask,
                             const std::function<void(const Canvas&, const ClipRect&)>& drawContent) {
    if (device.Empty()) return;
    ClipRect area{std::max({clip.left, canvas.left, FloorPixel(device.xMin)}),
                  std::max({clip.top, canvas.top, FloorPixel(device.yMin)}),
                  std::min({clip.right, canvas.left + canvas.width, CeilPixel(device.xMax) + 1}),
                  std::min({clip.bottom, canvas.top + canvas.height, CeilPixel(device.yMax) + 1})};
    if (area.left >= area.right || area.top >= area.bottom) return;
    const int w = area.right - area.left, h = area.bottom - area.top;
    auto layerCanvas = [&](std::vector<std::uint32_t>& pixels) {
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        return Canvas{reinterpret_cast<std::uint8_t*>(pixels.data()), static_cast<std::ptrdiff_t>(w) * 4, w, h,
                      area.left, area.top};
    };
    std::vector<std::uint32_t> maskPixels, layerPixels;
    Canvas maskCanvas = layerCanvas(maskPixels), layer = layerCanvas(layerPixels);
    ++offscreen;
    drawMask(maskCanvas, area);
    drawContent(layer, area);
    --offscreen;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* from = layer.Row(y);
        const std::uint32_t* cover = maskCanvas.Row(y);
        std::uint32_t* out = canvas.At(area.left, area.top + y);
        for (int x = 0; x < w; ++x) {
            std::uint32_t a = cover[x] >> 24;
            if (a == 0 || from[x] == 0) continue;
            out[x] = BlendPixel(out[x], from[x], a + (a >> 7));
        }
    }
}

void Player::RenderCharacter(const Canvas& canvas, const ClipRect& clip, const Character& ch, const Instance* owner,
                             const Matrix& m, const ColorTransform& cx, int nesting) {
    switch (ch.kind) {
    case Character::kShape: RenderShape(canvas, clip, ch.shape, m, cx); break;
    case Character::kMorph: {
        int ratio = owner ? owner->ratio : 0;
        if (!owner) {
            ShapeDef shape;
            InterpolateMorph(ch.morph, 0, shape);
            RenderShape(canvas, clip, shape, m, cx);
            break;
        }
        if (owner->morphRatio != ratio) {
            InterpolateMorph(ch.morph, ratio / 65535.0, owner->morphShape);
            owner->morphRatio = ratio;
        }
        RenderShape(canvas, clip, owner->morphShape, m, cx);
        break;
    }
    case Character::kText: {
        Matrix textMatrix = m * ch.text.matrix;
        for (const TextRecord& record : ch.text.records) {
            const Character* font = Dict().Find(record.fontId);
            if (font && font->kind == Character::kFont) RenderGlyphs(canvas, clip, font->font, record, textMatrix, cx);
        }
        break;
    }
    case Character::kEditText: RenderEditText(canvas, clip, ch, owner, m, cx); break;
    case Character::kSprite: RenderStaticSprite(canvas, clip, ch.sprite, owner, m, cx, nesting + 1); break;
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
            const Character* inner = Dict().Find(rec->character);
            if (inner && inner->kind != Character::kButton)
                RenderCharacter(canvas, clip, *inner, owner, m * rec->matrix, cx * rec->colorTransform, nesting + 1);
        }
        break;
    }
    default: break;
    }
}

// A clip inside a button state: its first frame, drawn as it stands.
void Player::RenderStaticSprite(const Canvas& canvas, const ClipRect& clip, const SpriteDef& sprite,
                                const Instance* owner, const Matrix& m, const ColorTransform& cx, int nesting) {
    if (nesting > limits.maxNesting) return;
    struct Placed {
        std::uint16_t character = 0;
        Matrix matrix;
        ColorTransform colorTransform;
    };
    std::map<std::uint16_t, Placed> list;
    for (const auto& tag : sprite.timeline.frames.front().displayTags) {
        if (tag.kind == ControlTag::kRemove) {
            list.erase(tag.remove.depth);
            continue;
        }
        const PlaceTag& p = tag.place;
        Placed& placed = list[p.depth];
        if (p.character) placed.character = *p.character;
        if (p.matrix) placed.matrix = *p.matrix;
        if (p.colorTransform) placed.colorTransform = *p.colorTransform;
    }
    for (const auto& [depth, placed] : list) {
        const Character* inner = Dict().Find(placed.character);
        if (inner && inner->kind != Character::kButton)
            RenderCharacter(canvas, clip, *inner, nullptr, m * placed.matrix, cx * placed.colorTransform, nesting + 1);
    }
}

void Player::RenderGlyphs(const Canvas& canvas, const ClipRect& clip, const FontDef& font, const TextRecord& record,
                          const Matrix& m, const ColorTransform& cx) {
    const double scale = record.height / font.emSquare;
    FillStyle fill;
    fill.color = record.color;
    const std::vector<FillStyle> fills{fill};
    for (const TextGlyph& g : record.glyphs) {
        if (g.index >= font.glyphs.size()) continue;
        ShapeDef shape;
        BuildShape(font.glyphs[g.index].records, fills, {}, shape);
        if (shape.fills.empty()) continue;
        Matrix place{scale, 0, 0, scale, record.x + g.x, record.y};
        shape.bounds = Bounds{-1e7, -1e7, 1e7, 1e7};
        RenderShape(canvas, clip, shape, m * place, cx);
    }
}

bool Player::MakePaint(const FillStyle& fill, const Matrix& m, const ColorTransform& cx, Paint& paint,
                       std::vector<std::uint32_t>& ramp) const {
    switch (fill.kind) {
    case FillStyle::kSolid:
        paint.kind = Paint::Kind::kSolid;
        paint.color = cx.Apply(fill.color);
        return paint.color.a != 0;
    case FillStyle::kGradient: {
        const Gradient& g = fill.gradient;
        if (!(m * g.matrix).Invert(paint.toPaint)) return false;
        ramp.resize(256);
        BuildGradientRamp(g, cx, ramp.data());
        paint.ramp = ramp.data();
        paint.kind = g.kind == Gradient::kLinear ? Paint::Kind::kLinear
                     : g.kind == Gradient::kFocal ? Paint::Kind::kFocal
                                                  : Paint::Kind::kRadial;
        paint.spread = g.spread;
        paint.focal = g.focal;
        return true;
    }
    case FillStyle::kBitmap: {
        const Character* c = Dict().Find(fill.bitmapId);
        if (!c || c->kind != Character::kBitmap || c->bitmap.pixels.empty()) {
            // A missing bitmap shows as the format's fallback: nothing.
            return false;
        }
        if (!(m * fill.bitmapMatrix).Invert(paint.toPaint)) return false;
        paint.kind = Paint::Kind::kBitmap;
        paint.pixels = c->bitmap.pixels.data();
        paint.bitmapWidth = c->bitmap.width;
        paint.bitmapHeight = c->bitmap.height;
        paint.repeat = fill.repeat;
        paint.smooth = fill.smooth && rasterizer.GetQuality() == Rasterizer::Quality::kHigh;
        return true;
    }
    }
    return false;
}

namespace {

bool IsIdentity(const ColorTransform& cx) {
    for (int i = 0; i < 4; ++i)
        if (cx.mul[i] != 1 || cx.add[i] != 0) return false;
    return true;
}

}  // namespace

void Player::RenderShape(const Canvas& canvas, const ClipRect& clip, const ShapeDef& shape, const Matrix& m,
                         const ColorTransform& cx) {
    Bounds device = m.Apply(shape.bounds);
    // Strokes may reach past the bounds a little; the check stays generous.
    if (device.Empty() || device.xMax < clip.left - 2 || device.yMax < clip.top - 2 || device.xMin > clip.right + 2 ||
        device.yMin > clip.bottom + 2)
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
    std::vector<std::uint32_t> ramp;
    const FillRule rule = shape.nonZeroWinding ? FillRule::kNonZero : FillRule::kEvenOdd;
    const bool plainColours = IsIdentity(cx);
    // One fill goes straight onto the canvas; several are summed in a layer of their own first, then laid on.
    std::vector<std::uint32_t> layerPixels;
    Canvas target = canvas;
    ClipRect area = clip;
    if (shape.fills.size() > 1) {
        area = {std::max({clip.left, canvas.left, FloorPixel(device.xMin)}),
                std::max({clip.top, canvas.top, FloorPixel(device.yMin)}),
                std::min({clip.right, canvas.left + canvas.width, CeilPixel(device.xMax) + 1}),
                std::min({clip.bottom, canvas.top + canvas.height, CeilPixel(device.yMax) + 1})};
        if (area.left < area.right && area.top < area.bottom) {
            const int w = area.right - area.left, h = area.bottom - area.top;
            layerPixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
            target = Canvas{reinterpret_cast<std::uint8_t*>(layerPixels.data()), static_cast<std::ptrdiff_t>(w) * 4, w, h,
                            area.left, area.top};
        }
    }
    const Compositing mode = layerPixels.empty() ? Compositing::kOver : Compositing::kAdd;
    for (const FillLayer& fill : shape.fills) {
        Paint paint;
        if (!MakePaint(fill.style, m, cx, paint, ramp)) continue;
        if (paint.kind == Paint::Kind::kBitmap && !plainColours) paint.transform = &cx;
        flatten(fill.edges);
        rasterizer.Fill(target, area, polylines, paint, rule, mode);
    }
    if (!layerPixels.empty()) {
        for (int y = 0; y < target.height; ++y) {
            const std::uint32_t* from = target.Row(y);
            std::uint32_t* out = canvas.At(target.left, target.top + y);
            for (int x = 0; x < target.width; ++x)
                if (from[x]) out[x] = BlendPixel(out[x], from[x], 256);
        }
    }
    const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    for (const StrokeLayer& stroke : shape.strokes) {
        const LineStyle& style = stroke.style;
        Paint paint;
        if (style.fill) {
            if (!MakePaint(*style.fill, m, cx, paint, ramp)) continue;
            if (paint.kind == Paint::Kind::kBitmap && !plainColours) paint.transform = &cx;
        } else {
            paint.color = cx.Apply(style.color);
            if (paint.color.a == 0) continue;
        }
        const bool scaled = style.scaleHorizontally || style.scaleVertically;
        // Hairlines and lines that do not scale keep their width in pixels.
        double width = style.width == 0 ? 1.0 : std::max(1.0, style.width * (scaled ? scale : 1.0 / kTwips));
        // A line of odd whole width sits on pixel centres, so a 1-pixel line at a whole position is one pixel wide.
        const double rounded = std::round(width);
        const double shift = (std::fabs(width - rounded) < 0.25 && static_cast<long long>(rounded) % 2 == 1) ? 0.5 : 0;
        const bool thin = width <= 1.5 && paint.kind == Paint::Kind::kSolid && offscreen == 0;
        StrokeShape geometry{width, style.startCap, style.endCap, style.join, style.miterLimit};
        std::vector<std::vector<Point>> outline;
        std::vector<Point> path;
        auto finish = [&] {
            if (path.empty()) return;
            bool closed = path.size() > 2 && std::fabs(path.front().x - path.back().x) < 1e-6 &&
                          std::fabs(path.front().y - path.back().y) < 1e-6;
            for (Point& p : path) {
                p.x += shift;
                p.y += shift;
            }
            StrokePath(path, closed, geometry, outline);
            path.clear();
        };
        for (const Edge& e : stroke.edges) {
            Point from = m.Apply(e.from);
            // Edges that do not continue the path before them start a new one.
            if (!path.empty() && (std::fabs(path.back().x - from.x) > 1e-6 || std::fabs(path.back().y - from.y) > 1e-6))
                finish();
            std::vector<Point> pieces{from};
            if (e.curved) {
                FlattenQuad(from, m.Apply(e.control), m.Apply(e.to), pieces);
            } else {
                pieces.push_back(m.Apply(e.to));
            }
            if (thin) {
                bool drawn = true;
                for (std::size_t i = 0; i + 1 < pieces.size() && drawn; ++i)
                    drawn = host->DrawLine(canvas, pieces[i], pieces[i + 1], paint.color);
                if (drawn) continue;
            }
            path.insert(path.end(), pieces.begin() + (path.empty() ? 0 : 1), pieces.end());
        }
        finish();
        if (!outline.empty()) rasterizer.Fill(canvas, clip, outline, paint, FillRule::kNonZero);
    }
}

// ---- Input ----

bool Player::FindButtonAt(const Instance& inst, const Matrix& toDevice, Point p, std::uint64_t& found,
                          int nesting) const {
    if (!inst.visible || nesting > limits.maxNesting) return false;
    DictScope dictionary(dict_, inst.def);
    Matrix m = toDevice * inst.matrix;
    if (inst.IsButton()) {
        for (const auto& rec : inst.character->button.records) {
            if (!(rec.states & 8)) continue;
            const Character* inner = Dict().Find(rec.character);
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
    // A clip with button handlers acts as a button over its bounds.
    if (inst.parent && inst.timeline) {
        for (const char* handler : {"onPress", "onRelease", "onRollOver", "onRollOut"}) {
            if (!HasHandler(inst, handler)) continue;
            Bounds local;
            if (inst.drawing) local.Add(inst.drawing->shape.bounds);
            for (const auto& [depth, child] : inst.children) local.Add(InstanceBounds(*child, nesting + 1));
            if (m.Apply(local).Contains(p)) {
                found = inst.serial;
                return true;
            }
            break;
        }
    }
    return false;
}

bool Player::HasHandler(const Instance& inst, const char* name) const {
    auto isFunction = [](const Value& v) { return v.IsObject() && v.object->kind == Object::kFunction; };
    if (auto it = inst.variables.find(name); it != inst.variables.end()) return isFunction(it->second);
    // A class's method (the clip's prototype is not MovieClip's own).
    int guard = 0;
    for (const Object* p = inst.object ? inst.object->proto : nullptr; p && p != clipProto && guard < 256; p = p->proto, ++guard)
        if (auto it = p->properties.find(name); it != p->properties.end()) return isFunction(it->second);
    return false;
}

std::uint64_t Player::ButtonAt(double x, double y) const {
    if (!root) return 0;
    Viewport vp = lastViewport;
    if (!viewportSet) vp = {0, 0, WidthPixels(), HeightPixels()};
    std::uint64_t found = 0;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        if (FindButtonAt(*it->second, ViewMatrix(vp), {x, y}, found, 0)) return found;
    FindButtonAt(*root, ViewMatrix(vp), {x, y}, found, 0);
    return found;
}

void Player::RunButtonActions(Instance& button, bool press, bool release, int keyCode, std::uint16_t transitions) {
    const std::uint64_t serial = button.serial;
    // Handlers a script set (on the clip or button, or its class), then a button's own actions.
    if (press) CallHandler(button, "onPress");
    if (release && Lookup(serial)) CallHandler(button, "onRelease");
    if ((transitions & 0x0040) && Lookup(serial)) CallHandler(button, "onReleaseOutside");
    if (!Lookup(serial) || !button.IsButton()) return;
    for (const auto& cond : button.character->button.conditions) {
        bool match = (press && cond.OnPress()) || (release && cond.OnRelease()) ||
                     (keyCode != 0 && cond.keyCode == keyCode) || (cond.conditions & transitions);
        if (!match) continue;
        Instance* live = Lookup(serial);
        if (!live || !live->parent) break;
        if (queue.size() < limits.maxQueuedScripts) queue.push_back({live->parent->serial, cond.actions});
    }
}

bool Player::MouseMove(double x, double y) {
    if (!root) return false;
    std::uint64_t over = ButtonAt(x, y);
    if (over != hoverButton) {
        StartRun();
        if (Instance* old = Lookup(hoverButton)) {
            old->buttonState = Instance::ButtonState::kUp;
            PlayButtonSound(*old, 0);
            CallHandler(*old, "onRollOut");
            if (Instance* still = Lookup(hoverButton); still && still->IsButton()) RunButtonActions(*still, false, false, 0, 0x0200);
        }
        hoverButton = over;
        if (Instance* now = Lookup(hoverButton); now && pressedButton == 0) {
            PlayButtonSound(*now, 1);
            CallHandler(*now, "onRollOver");
            if (Instance* still = Lookup(hoverButton); still && still->IsButton()) RunButtonActions(*still, false, false, 0, 0x0100);
        }
        RunQueue();
    }
    if (x != lastMouseX || y != lastMouseY) {
        lastMouseX = x;
        lastMouseY = y;
        StartRun();
        NotifyListeners(mouseObject, "onMouseMove");
        BroadcastClipEvent(ClipAction::kMouseMove, "onMouseMove");
    }
    if (Instance* now = Lookup(hoverButton))
        now->buttonState = pressedButton == hoverButton ? Instance::ButtonState::kDown : Instance::ButtonState::kOver;
    hoverField = hoverButton ? 0 : FieldAt(x, y);
    // A press that began in a field selects from where it landed to where the pointer is.
    if (Instance* field = Lookup(selectingField); field && field->serial == focusedField) {
        Matrix toDevice = DeviceMatrixOf(*field), inverse;
        if (toDevice.Invert(inverse)) {
            Point local = inverse.Apply(Point{x, y});
            field->field->caret = LayOutField(*field->field, field->parent, &toDevice).CaretAt(local.x, local.y);
            KeepCaretInView(*field);
        }
    }
    return hoverButton != 0;
}

bool Player::MouseDown(double x, double y) {
    MouseMove(x, y);
    if (!root) return false;
    StartRun();
    NotifyListeners(mouseObject, "onMouseDown");
    BroadcastClipEvent(ClipAction::kMouseDown, "onMouseDown");
    Instance* button = Lookup(hoverButton);
    // A press on an editable text field gives it the keyboard, the caret where it landed; one elsewhere takes the focus away.
    std::uint64_t field = button ? 0 : FieldAt(x, y);
    FocusField(field);
    if (Instance* focused = Lookup(field)) {
        Matrix toDevice = DeviceMatrixOf(*focused), inverse;
        if (toDevice.Invert(inverse)) {
            Point local = inverse.Apply(Point{x, y});
            focused->field->caret = focused->field->anchor =
                LayOutField(*focused->field, focused->parent, &toDevice).CaretAt(local.x, local.y);
        }
        selectingField = field;
        return true;
    }
    if (!button) return false;
    pressedButton = button->serial;
    button->buttonState = Instance::ButtonState::kDown;
    PlayButtonSound(*button, 2);
    StartRun();
    RunButtonActions(*button, true, false, 0);
    RunQueue();
    return true;
}

bool Player::MouseUp(double x, double y) {
    MouseMove(x, y);
    selectingField = 0;
    if (!root) return false;
    StartRun();
    NotifyListeners(mouseObject, "onMouseUp");
    BroadcastClipEvent(ClipAction::kMouseUp, "onMouseUp");
    std::uint64_t pressed = pressedButton;
    pressedButton = 0;
    Instance* button = Lookup(pressed);
    if (!button) return false;
    bool over = hoverButton == pressed;
    button->buttonState = over ? Instance::ButtonState::kOver : Instance::ButtonState::kUp;
    StartRun();
    if (over) {
        PlayButtonSound(*button, 3);
        RunButtonActions(*button, false, true, 0);
    } else {
        RunButtonActions(*button, false, false, 0, 0x0040);
    }
    RunQueue();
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
    // The field with the focus takes editing keys and characters before the buttons see them; Tab moves the focus on.
    Instance* field = Lookup(focusedField);
    bool reacted = keyCode == 18 ? FocusNextField() : field && EditField(*field, keyCode, 0);
    if (!reacted) {
        StartRun();
        reacted = KeyPressIn(*root, keyCode, 0);
        std::vector<std::uint64_t> levelSerials;
        for (auto& [n, level] : levels) levelSerials.push_back(level->serial);
        for (std::uint64_t serial : levelSerials)
            if (Instance* level = Lookup(serial)) reacted |= KeyPressIn(*level, keyCode, 0);
        RunQueue();
    }
    // Then the key listeners and the clips' key events: the key goes down and, with no word of its release, up.
    lastKey = keyCode;
    keysDown[keyCode] = true;
    if (keyObject) {
        auto listeners = keyObject->properties.find("_listeners");
        if (listeners != keyObject->properties.end() && listeners->second.IsObject() && !listeners->second.object->elements.empty())
            reacted = true;
    }
    StartRun();
    NotifyListeners(keyObject, "onKeyDown");
    BroadcastClipEvent(ClipAction::kKeyDown, nullptr);
    BroadcastClipEvent(ClipAction::kKeyPress, nullptr, keyCode);
    NotifyListeners(keyObject, "onKeyUp");
    BroadcastClipEvent(ClipAction::kKeyUp, nullptr);
    return reacted;
}

}  // namespace vorlane::swf
