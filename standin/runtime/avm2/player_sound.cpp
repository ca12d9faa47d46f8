// flash.media.Sound and SoundChannel over the stage's mixer: a Sound whose class the movie links to
// a DefineSound plays that sound; each play is a voice with its own channel object, which tells
// soundComplete when the mixer reports the voice ended.
#include <algorithm>
#include <cmath>

#include "runtime/avm2/player.h"

namespace vorlane::swf::avm2 {

namespace {

using Args = std::vector<Value>;
const Value kNone;
// A missing argument reads as the default-made kNone, so a native function can test an optional
// argument without first checking how many were passed.
const Value& Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : kNone; }

// The mixer counts in frames of 44.1 kHz.
constexpr double kFramesPerMs = 44.1;
// A channel's voices are keyed apart from the clips' (whose keys are instance serials).
constexpr std::uint64_t kChannelKeys = 1ull << 62;
// Only voices that really started count towards this, since SoundPlay enters a channel in
// playingChannels only when the mixer took the sound.
constexpr std::size_t kMostChannels = 32;

Klass* SoundClass(Machine& m) { return m.FindClass("flash.media.Sound"); }
Klass* ChannelClass(Machine& m) { return m.FindClass("flash.media.SoundChannel"); }

// Native state lives outside the object, in a map of named values kept per object in the player.
// The class check comes first, so a method called on a foreign object throws 1034 and leaves no
// entry behind. A first use creates an empty map, which is why readers look for a key before
// trusting it.
std::map<std::string, Value>& FieldsOf(Machine& m, const Value& self, Klass* k, const char* className) {
    if (self.kind != Value::kObject || !self.o->klass || !k || !self.o->klass->IsSubclassOf(k))
        m.ThrowError("TypeError", 1034, std::string("Type Coercion failed: cannot convert value to ") + className + ".");
    return m.player->fields[self.o];
}

// The sound the object's class (or the class it extends) is linked to; 0 for none.
std::uint16_t LinkedSound(Machine& m, Klass* k) {
    if (!m.stage.Movie()) return 0;
    // The table of linked classes is gathered from all the timeline's frames, not just those shown
    // so far, and is built only while it is empty. Id 0 is left out, which lets 0 mean "no sound"
    // in the result.
    if (m.player->symbolClasses.empty())
        for (auto& frame : m.stage.Movie()->timeline.frames)
            for (auto& [id, name] : frame.symbolClasses)
                if (id != 0) m.player->symbolClasses.emplace(id, name);
    // The walk begins at the object's own class and climbs through super, so the nearest link
    // wins: if B extends A and only A is linked to sound 7, a B gets 7 too.
    for (; k; k = k->super)
        for (auto& [id, name] : m.player->symbolClasses) {
            if (m.FindClass(name) != k) continue;
            const Character* c = m.stage.Dict().Find(id);
            // A class linked to some other kind of character is passed over and the search goes on
            // to the remaining links and parent classes.
            if (c && c->kind == Character::kSound) return id;
        }
    return 0;
}

// Looks the sound up afresh from the stored id on each call. Null covers both a Sound with no
// linked id and an id that no longer names a sound, and callers must test for it.
const SoundDef* SoundOf(Machine& m, std::map<std::string, Value>& f) {
    auto it = f.find("id");
    if (it == f.end()) return nullptr;
    const Character* c = m.stage.Dict().Find(static_cast<std::uint16_t>(it->second.n));
    return c && c->kind == Character::kSound ? &c->sound : nullptr;
}

// For example, 11025 samples at a rate of 44100 last 250 ms. A rate of 0 gives length 0, which
// makes SoundPlay return null for whatever start it is given.
double LengthMs(const SoundDef& s) { return s.rate > 0 ? s.sampleCount * 1000.0 / s.rate : 0; }

Value SoundInit(Machine& m, Value& self, Args&) {
    auto& f = FieldsOf(m, self, SoundClass(m), "flash.media.Sound");
    // The lookup uses the object's actual class, which is how a movie's own subclass finds its
    // sound. With no link the "id" key stays absent, so length reads 0 and play returns null.
    if (std::uint16_t id = LinkedSound(m, self.o->klass)) f["id"] = Value::Number(id);
    return {};
}

Value SoundLength(Machine& m, Value& self, Args&) {
    const SoundDef* s = SoundOf(m, FieldsOf(m, self, SoundClass(m), "flash.media.Sound"));
    return Value::Number(s ? LengthMs(*s) : 0);
}

Value SoundPlay(Machine& m, Value& self, Args& a) {
    auto& f = FieldsOf(m, self, SoundClass(m), "flash.media.Sound");
    const SoundDef* s = SoundOf(m, f);
    if (!s) return Value::Null();
    double start = a.size() > 0 ? m.ToNumber(a[0]) : 0;
    // NaN has to be replaced before the comparison below: it would compare false against the
    // length and reach the integer conversion.
    if (!std::isfinite(start) || start < 0) start = 0;
    // A start at or past the end plays nothing.
    if (start >= LengthMs(*s)) return Value::Null();
    const int loops = a.size() > 1 ? Machine::ToInt32(m.ToNumber(a[1])) : 0;
    SoundInfo info;
    info.hasIn = start > 0;
    // The start is converted from milliseconds to mixer frames, so 1000 ms becomes 44100.
    info.inPoint = static_cast<std::uint32_t>(start * kFramesPerMs);
    // The sound plays at least once: 0 or a negative count becomes 1, and a count above 65535 is
    // held at 65535 so that it fits the 16-bit field.
    info.loops = static_cast<std::uint16_t>(std::clamp(loops, 1, 0xFFFF));
    PlayerState& p = *m.player;
    // The token ties the voice to its channel object. With the kChannelKeys bit added it is the
    // key ChannelStop uses, and by itself it is what SoundsEnded looks up. A play refused by the
    // limit below still uses up a number, which only leaves a gap.
    const std::uint64_t token = p.nextSoundToken++;
    const auto id = static_cast<std::uint16_t>(f["id"].n);
    // The reference plays at most this many channels at once; past it play gives none.
    if (p.playingChannels.size() >= kMostChannels) return Value::Null();
    // A sound the mixer cannot decode still has its channel, silent, that never completes.
    const bool started = m.stage.PlayDefinedSound(id, info, kChannelKeys | token, token);
    Object* channel = m.NewObject(Object::kPlain, ChannelClass(m));
    auto& cf = p.fields[channel];
    cf["position"] = Value::Number(start);
    if (a.size() > 2 && !a[2].IsNullish()) cf["soundTransform"] = a[2];
    if (started) {
        // The "token" field and the playingChannels entry are made together and must be removed
        // together, as ChannelStop and SoundsEnded do. A channel without a token has no voice to
        // ask about or stop.
        cf["token"] = Value::Number(static_cast<double>(token));
        p.playingChannels[token] = channel;
    }
    return Value::Of(channel);
}

std::map<std::string, Value>& ChannelOf(Machine& m, const Value& self) {
    return FieldsOf(m, self, ChannelClass(m), "flash.media.SoundChannel");
}

Value ChannelInit(Machine& m, Value& self, Args&) {
    ChannelOf(m, self)["position"] = Value::Number(0);
    return {};
}

Value ChannelPosition(Machine& m, Value& self, Args&) {
    auto& f = ChannelOf(m, self);
    // While there is a token the mixer's frame count is turned to milliseconds (44100 frames give
    // 1000) and stored. When the channel has no token, or the mixer no longer knows it, the last
    // stored value is returned, so a silent channel stays at its start.
    if (auto t = f.find("token"); t != f.end())
        if (auto frames = m.stage.mixer.PositionOf(static_cast<std::uint64_t>(t->second.n)))
            f["position"] = Value::Number(static_cast<double>(*frames) / kFramesPerMs);
    return f["position"];
}

Value ChannelStop(Machine& m, Value& self, Args& a) {
    ChannelPosition(m, self, a);  // the position it stopped at stays readable
    auto& f = ChannelOf(m, self);
    auto t = f.find("token");
    // Stopping a channel twice, or after its sound completed, does nothing further.
    if (t == f.end()) return {};
    const auto token = static_cast<std::uint64_t>(t->second.n);
    m.stage.mixer.StopKey(kChannelKeys | token);
    // With the entry gone, SoundsEnded finds nothing should the mixer still report this token, so
    // a stopped channel tells no soundComplete.
    m.player->playingChannels.erase(token);
    f.erase("token");
    return {};
}

Value ChannelTransform(Machine& m, Value& self, Args&) {
    auto& f = ChannelOf(m, self);
    // The transform is made on the first read and then kept, so repeated reads hand the script the
    // same object.
    if (auto it = f.find("soundTransform"); it != f.end()) return it->second;
    Klass* k = m.FindClass("flash.media.SoundTransform");
    Args none;
    Value made = m.Construct(Value::Of(k->classObject), none);
    f["soundTransform"] = made;
    return made;
}
Value ChannelSetTransform(Machine& m, Value& self, Args& a) {
    if (Arg(a, 0).IsNullish()) m.ThrowError("TypeError", 2007, "Parameter soundTransform must be non-null.");
    ChannelOf(m, self)["soundTransform"] = a[0];
    return {};
}

Value NoPeak(Machine&, Value&, Args&) { return Value::Number(0); }

}  // namespace

// Takes the tokens of the voices that ended. Those with no playing channel, such as one stopped
// earlier, are skipped.
void Machine::SoundsEnded(const std::vector<std::uint64_t>& tokens) {
    if (!player) return;
    for (std::uint64_t token : tokens) {
        auto it = player->playingChannels.find(token);
        if (it == player->playingChannels.end()) continue;
        Object* channel = it->second;
        // The channel is taken off the list and loses its token before its listeners run, so a
        // listener that plays the next sound finds the place already free, and one that calls stop
        // on this channel changes nothing.
        player->playingChannels.erase(it);
        auto& f = player->fields[channel];
        f.erase("token");
        RunGuarded(*this, [&] { DispatchSimple(*this, channel, "soundComplete"); });
    }
}

void InstallSound(Machine& m) {
    // Both classes extend EventDispatcher, so that class has to be installed before this runs. The
    // channel needs it to deliver soundComplete.
    Klass* dispatcher = m.FindClass("flash.events.EventDispatcher");
    Klass* sound = m.NativeClass("flash.media", "Sound", dispatcher, Native::kNone, SoundInit, false);
    m.NativeTraitMethod(sound, "play", SoundPlay);
    m.NativeGetter(sound, "length", SoundLength);
    Klass* channel = m.NativeClass("flash.media", "SoundChannel", dispatcher, Native::kNone, ChannelInit);
    m.NativeGetter(channel, "position", ChannelPosition);
    m.NativeTraitMethod(channel, "stop", ChannelStop);
    m.NativeGetter(channel, "soundTransform", ChannelTransform);
    m.NativeSetter(channel, "soundTransform", ChannelSetTransform);
    m.NativeGetter(channel, "leftPeak", NoPeak);
    m.NativeGetter(channel, "rightPeak", NoPeak);
}

}  // namespace vorlane::swf::avm2
