// Sound: the movie's linked sounds started and stopped by script, and the
// volume and pan of a clip's sounds (or of all of them, for a Sound made
// without a clip).
#include <algorithm>
#include <cmath>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::SoundLibrary {
    // Without a clip it speaks for every sound; with one, for that clip's.
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        Object* o = p.NewObject(Object::kSound, p.soundProto);
        if (!o) return Value::Undefined();
        Instance* clip = call.args.empty() ? nullptr : p.ClipOf(call.Arg(0));
        if (!clip && call.Arg(0).type == Value::kString) clip = p.stage.ResolveTarget(p.stage.root.get(), call.Text(0));
        o->clip = clip ? clip->serial : 0;
        return Value::Of(o);
    }

    static Value AttachSound(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        if (!self) return Value::Undefined();
        // A linked sound of the movie the object's clip came from.
        const MovieDef& dict = p.stage.DictOf(self->clip ? p.stage.Lookup(self->clip) : nullptr);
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
        if (p.stage.PlayDefinedSound(static_cast<std::uint16_t>(self->primitive.number), info, self->clip, token))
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
        } else if (self->clip == 0) {
            p.stage.StopAllSounds();
        } else {
            p.stage.mixer.StopKey(self->clip);
        }
        return Value::Undefined();
    }

    static Value SetVolume(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        if (self && std::isfinite(call.Number(0))) p.stage.mixer.SetVolume(self->clip, call.Number(0));
        return Value::Undefined();
    }

    static Value GetVolume(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        return self ? Value::Number(p.stage.mixer.Volume(self->clip)) : Value::Undefined();
    }

    static Value SetPan(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        if (self && std::isfinite(call.Number(0))) p.stage.mixer.SetPan(self->clip, std::clamp(call.Number(0), -100.0, 100.0));
        return Value::Undefined();
    }

    static Value GetPan(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kSound);
        return self ? Value::Number(p.stage.mixer.Pan(self->clip)) : Value::Undefined();
    }

    static constexpr auto kPrototype = Members({
        {"attachSound", AttachSound},
        {"start", Start},
        {"stop", Stop},
        {"setVolume", SetVolume},
        {"getVolume", GetVolume},
        {"setPan", SetPan},
        {"getPan", GetPan},
    });
};

Object* Avm1Machine::Libraries::MakeSound(Avm1Machine& p) { return Class(p, SoundLibrary::Construct, p.soundProto, SoundLibrary::kPrototype); }

}  // namespace vorlane::swf
