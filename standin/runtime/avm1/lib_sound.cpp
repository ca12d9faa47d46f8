// Sound: the movie's linked sounds started and stopped by script, and the
// volume and pan of a clip's sounds (or of all of them, for a Sound made
// without a clip).
#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::SoundLibrary {
    // Without a clip it speaks for every sound; with one, for that clip's. A clip named by a path is looked
    // for at each call, so the object speaks for whatever clip answers to it then (none: undefined).
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        Object* o = p.NewObject(Object::kSound, p.soundProto);
        if (!o) return Value::Undefined();
        const Value target = call.args.empty() ? Value::Undefined() : call.Arg(0);
        if (target.type == Value::kString) {
            o->clipPath = target.text;
        } else if (Instance* clip = p.ClipOf(target)) {
            // A clip given: that clip, and once it is gone, one that takes its place under its path.
            o->clip = clip->serial;
            o->clipPath = p.stage.TargetPath(*clip, false);
        }
        return Value::Of(o);
    }

    // The mixer's key of the object's clip (0: every sound); none when its clip is gone or not there.
    static std::optional<std::uint64_t> KeyOf(Avm1Machine& p, const Object& self) {
        if (self.clip != 0 && p.stage.Lookup(self.clip)) return self.clip;
        if (self.clipPath.empty()) return self.clip == 0 ? std::optional<std::uint64_t>(0) : std::nullopt;
        Instance* clip = p.stage.ResolveTarget(p.stage.root.get(), self.clipPath);
        if (!clip) return std::nullopt;
        return clip->serial;
    }

    static Value AttachSound(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        if (!self) return Value::Undefined();
        // A linked sound of the movie the object's clip came from.
        const std::optional<std::uint64_t> key = KeyOf(p, *self);
        const MovieDef& dict = p.stage.DictOf(key && *key ? p.stage.Lookup(*key) : nullptr);
        auto it = dict.exports.find(call.Text(0));
        const Character* c = it == dict.exports.end() ? nullptr : dict.Find(it->second);
        // The linked sound's id; a name that is no sound leaves the object without one.
        self->primitive = c && c->kind == Character::kSound ? Value::Number(it->second) : Value::Undefined();
        return Value::Undefined();
    }

    // start(offset in seconds, loops)
    static Value Start(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        if (!self || self->primitive.type != Value::kNumber) return Value::Undefined();
        SoundInfo info;
        // The offset in seconds becomes an in point; each loop starts from it again.
        const double offset = call.args.empty() ? 0 : call.Number(0);
        if (std::isfinite(offset) && offset > 0) {
            info.hasIn = true;
            info.inPoint = static_cast<std::uint32_t>(std::min(offset * kMixRate, 4294967295.0));
        }
        const double loops = call.args.size() > 1 ? call.Number(1) : 1;
        info.loops = static_cast<std::uint16_t>(std::isfinite(loops) ? std::clamp(loops, 1.0, 65535.0) : 1);
        const std::uint64_t token = p.nextSoundToken++;
        const std::optional<std::uint64_t> key = KeyOf(p, *self);
        if (!key) return Value::Undefined();
        if (p.stage.PlayDefinedSound(static_cast<std::uint16_t>(self->primitive.number), info, *key, token))
            p.startedSounds[token] = self;
        return Value::Undefined();
    }

    // stop(linkage name) stops that sound; stop() the object's clip's sounds, or all of them.
    static Value Stop(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        if (!self) return Value::Undefined();
        if (!call.args.empty()) {
            auto it = p.stage.movie->exports.find(call.Text(0));
            if (it != p.stage.movie->exports.end()) p.stage.mixer.StopSound(it->second);
        } else if (const std::optional<std::uint64_t> key = KeyOf(p, *self); key && *key == 0) {
            p.stage.StopAllSounds();
        } else if (key) {
            p.stage.mixer.StopKey(*key);
        }
        return Value::Undefined();
    }

    // The volume and the pan are kept as 32-bit integers: a fraction is cut off, and what does not fit (NaN included)
    // becomes the lowest one; none given is 0.
    static double Integer(NativeCall& call) {
        if (call.args.empty()) return 0;
        const double v = std::trunc(call.Number(0));
        return std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0 ? v : -2147483648.0;
    }

    static Value SetVolume(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        const std::optional<std::uint64_t> key = self ? KeyOf(p, *self) : std::nullopt;
        if (key) p.stage.mixer.SetVolume(*key, Integer(call));
        return Value::Undefined();
    }

    static Value GetVolume(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        const std::optional<std::uint64_t> key = self ? KeyOf(p, *self) : std::nullopt;
        return key ? Value::Number(p.stage.mixer.Volume(*key)) : Value::Undefined();
    }

    static Value SetPan(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        const std::optional<std::uint64_t> key = self ? KeyOf(p, *self) : std::nullopt;
        if (key) p.stage.mixer.SetPan(*key, Integer(call));
        return Value::Undefined();
    }

    static Value GetPan(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        const std::optional<std::uint64_t> key = self ? KeyOf(p, *self) : std::nullopt;
        return key ? Value::Number(p.stage.mixer.Pan(*key)) : Value::Undefined();
    }

    // getTransform(): a new object of the four channel percentages.
    static Value GetTransform(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        const std::optional<std::uint64_t> key = self ? KeyOf(p, *self) : std::nullopt;
        if (!key) return Value::Undefined();
        Object* o = p.NewObject(Object::kPlain, p.objectProto);
        if (!o) return Value::Undefined();
        const SoundMixer::Channels c = p.stage.mixer.ChannelsOf(*key);
        const Value result = Value::Of(o);
        p.SetMember(result, "ll", Value::Number(c.ll));
        p.SetMember(result, "lr", Value::Number(c.lr));
        p.SetMember(result, "rr", Value::Number(c.rr));
        p.SetMember(result, "rl", Value::Number(c.rl));
        return result;
    }

    // setTransform(object): the percentages it holds itself (not its prototypes'); the ones it leaves out stay.
    static Value SetTransform(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        const std::optional<std::uint64_t> key = self ? KeyOf(p, *self) : std::nullopt;
        if (!key || call.args.empty() || !call.Arg(0).IsObject()) return Value::Undefined();
        SoundMixer::Channels c = p.stage.mixer.ChannelsOf(*key);
        const std::pair<const char*, double*> parts[] = {{"ll", &c.ll}, {"lr", &c.lr}, {"rr", &c.rr}, {"rl", &c.rl}};
        for (auto& [name, part] : parts) {
            Value v;
            if (p.OwnProperty(call.args[0].object, name, v) && v.type != Value::kUndefined) *part = ToInt32(p.NumberOf(v));  // kept as 32-bit integers, wrapping
        }
        p.stage.mixer.SetChannels(*key, c);
        return Value::Undefined();
    }

    // The attached sound's length and how far its last start has played, in milliseconds.
    static const SoundDef* AttachedSound(Avm1Machine& p, const Object& self) {
        if (self.primitive.type != Value::kNumber) return nullptr;
        const std::optional<std::uint64_t> key = KeyOf(p, self);
        if (!key) return nullptr;
        const Character* c = p.stage.DictOf(*key ? p.stage.Lookup(*key) : nullptr).Find(static_cast<std::uint16_t>(self.primitive.number));
        return c && c->kind == Character::kSound ? &c->sound : nullptr;
    }

    static Value GetDuration(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        const SoundDef* sound = self ? AttachedSound(p, *self) : nullptr;
        if (!sound || sound->rate <= 0) return Value::Undefined();
        return Value::Number(std::round(static_cast<double>(sound->sampleCount) * 1000.0 / sound->rate));
    }

    static Value GetPosition(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        if (!self || !AttachedSound(p, *self)) return Value::Undefined();
        std::uint64_t frames = 0;
        for (const auto& [token, object] : p.startedSounds)
            if (object == self)
                if (auto at = p.stage.mixer.PositionOf(token)) frames = *at;
        return Value::Number(std::round(static_cast<double>(frames) * 1000.0 / kMixRate));
    }

    static constexpr auto kPrototype = Members({
        {"attachSound", AttachSound},
        {"start", Start},
        {"stop", Stop},
        {"setVolume", SetVolume},
        {"getVolume", GetVolume},
        {"setPan", SetPan},
        {"getPan", GetPan},
        {"getTransform", GetTransform},
        {"setTransform", SetTransform},
        {"getDuration", GetDuration},
        {"getPosition", GetPosition},
    });
};

Object* Avm1Machine::Libraries::MakeSound(Avm1Machine& p) {
    Object* made = Class(p, SoundLibrary::Construct, p.soundProto, SoundLibrary::kPrototype);
    // duration and position read as the methods answer, when asked.
    if (made && p.soundProto) {
        const std::pair<const char*, NativeFunction> computed[] = {{"duration", SoundLibrary::GetDuration},
                                                                   {"position", SoundLibrary::GetPosition}};
        for (auto& [name, getter] : computed)
            if (Object* f = p.NewNative(getter)) p.soundProto->accessors[name] = {Value::Of(f), Value::Null(), kDontEnum};
    }
    return made;
}

}  // namespace vorlane::swf
