// NetConnection, NetStream and Video: an FLV file beside the movie, read through the
// host (so a packed or in-memory file plays as any loaded file does) and
// played on the movie's clock. Status codes reach onStatus as info objects
// ({code, level}); the file's script data tags call the handler they name
// (onMetaData, onCuePoint) with their arguments made script values. A video
// instance shows a stream attached to it in place of its own frames.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/avm1/natives.h"
#include "runtime/display/video_surface.h"
#include "runtime/video/flv_playback.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::VideoLibrary {
    // Both classes make plain objects: a NetStream gets its player when it first plays.
    static Value Construct(Avm1Machine&, NativeCall&) { return Value::Undefined(); }
    // A new stream buffers a tenth of a second until a script asks for more.
    // new makes the object here (a subclass's super call hands its own).
    static Value ConstructStream(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) {
            const Value stream = p.GetMember(Value::Of(p.global), "NetStream");
            const Value proto = stream.IsObject() ? p.GetMember(stream, "prototype") : Value::Undefined();
            self = p.NewObject(Object::kPlain, proto.IsObject() ? proto.object : p.objectProto);
            if (!self) return Value::Undefined();
        }
        self->properties["bufferTime"] = Value::Number(0.1);
        return call.SelfObject() ? Value::Undefined() : Value::Of(self);
    }

    // The mixer key of a stream's sound: apart from every clip's serial (those count up from 1).
    static std::uint64_t SoundKey(const video::FlvPlayback& stream) {
        return (std::uint64_t{1} << 63) | reinterpret_cast<std::uintptr_t>(&stream);
    }

    // What scripts read of a stream, brought up to date after every call and tick.
    static void Publish(Object& self) {
        const video::FlvPlayback& stream = *self.stream;
        self.properties["time"] = Value::Number(stream.Time());
        self.properties["bytesLoaded"] = Value::Number(static_cast<double>(stream.BytesLoaded()));
        self.properties["bytesTotal"] = Value::Number(static_cast<double>(stream.BytesTotal()));
        self.properties["bufferLength"] = Value::Number(0);
    }

    // connect(null) is the only connection a stand-alone player makes: a local one for files.
    static Value Connect(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Undefined();
        const bool local = call.Arg(0).type == Value::kNull;
        self->properties["isConnected"] = Value::Bool(local);
        return Value::Bool(local);
    }

    static Value Close(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Undefined();
        if (self->stream) {
            p.stage.mixer.StopStream(SoundKey(*self->stream));
            self->stream->Close();
            Publish(*self);
        }
        std::erase(p.netStreams, self);
        return Value::Undefined();
    }

    static video::FlvPlayback* StreamOf(NativeCall& call) {
        Object* self = call.SelfObject();
        return self && self->stream ? self->stream.get() : nullptr;
    }

    static Value Play(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Undefined();
        if (!self->stream) self->stream = std::make_shared<video::FlvPlayback>();
        p.stage.mixer.StopStream(SoundKey(*self->stream));
        std::optional<std::string> body = p.stage.host ? p.stage.host->ReadFile(call.Text(0)) : std::nullopt;
        std::vector<std::uint8_t> bytes;
        if (body && body->size() <= p.stage.limits.maxLoadedMovieBytes) bytes.assign(body->begin(), body->end());
        self->stream->Play(std::move(bytes));
        Publish(*self);
        if (std::find(p.netStreams.begin(), p.netStreams.end(), self) == p.netStreams.end()) p.netStreams.push_back(self);
        return Value::Undefined();
    }

    // pause() toggles; pause(flag) pauses or resumes.
    static Value Pause(Avm1Machine& p, NativeCall& call) {
        if (video::FlvPlayback* stream = StreamOf(call)) {
            stream->Pause(call.args.empty() ? !stream->Paused() : p.Primitive(call.Arg(0)).ToBool(call.version));
            if (stream->Paused()) p.stage.mixer.StopStream(SoundKey(*stream));
        }
        return Value::Undefined();
    }

    static Value Seek(Avm1Machine& p, NativeCall& call) {
        if (video::FlvPlayback* stream = StreamOf(call)) {
            p.stage.mixer.StopStream(SoundKey(*stream));
            stream->Seek(call.Number(0));
            Publish(*call.SelfObject());
            // A seek after the end plays again.
            if (std::find(p.netStreams.begin(), p.netStreams.end(), call.SelfObject()) == p.netStreams.end())
                p.netStreams.push_back(call.SelfObject());
        }
        return Value::Undefined();
    }

    // setBufferTime(seconds): the whole file is held, so it only reads back.
    static Value SetBufferTime(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        const double seconds = call.Number(0);
        if (self && std::isfinite(seconds)) self->properties["bufferTime"] = Value::Number(std::max(0.0, seconds));
        return Value::Undefined();
    }

    // Script data as script values, within the machine's array and object budgets.
    static Value ScriptValue(Avm1Machine& p, const video::AmfValue& value) {
        using Kind = video::AmfValue::Kind;
        switch (value.kind) {
        case Kind::Number:
        case Kind::Date: return Value::Number(value.number);
        case Kind::Boolean: return Value::Bool(value.number != 0);
        case Kind::String: return Value::String(value.text);
        case Kind::Null: return Value::Null();
        case Kind::Undefined: return Value::Undefined();
        case Kind::Array: {
            std::vector<Value> elements;
            for (const auto& element : value.elements) elements.push_back(ScriptValue(p, element));
            Object* array = p.NewArray(std::move(elements));
            return array ? Value::Of(array) : Value::Undefined();
        }
        case Kind::Object: {
            Object* object = p.NewObject(Object::kPlain, p.objectProto);
            if (!object) return Value::Undefined();
            for (const auto& member : value.members) object->properties[member.name] = ScriptValue(p, member.value);
            return Value::Of(object);
        }
        }
        return Value::Undefined();
    }

    // attachVideo(stream) shows the stream's pictures; attachVideo(null) goes back to nothing.
    static Value AttachVideo(Avm1Machine& p, Instance& clip, NativeCall& call) {
        if (!clip.character || clip.character->kind != Character::kVideo) return Value::Undefined();
        if (!clip.video) clip.video = std::make_shared<VideoSurface>();
        Object* source = call.Arg(0).IsObject() ? call.Arg(0).object : nullptr;
        // A stream attached before it plays: its player is made now, so the video follows it from the start.
        if (source && !source->stream && source->proto && GetsStreamMethods(p, *source))
            source->stream = std::make_shared<video::FlvPlayback>();
        clip.video->attached = source ? source->stream : nullptr;
        clip.video->attachedPicture = clip.video->attached ? clip.video->attached->PictureNumber() - 1 : 0;
        clip.video->picture.image = {};
        return Value::Undefined();
    }

    // clear(): the picture goes until the next one arrives.
    static Value Clear(Avm1Machine& p, Instance& clip, NativeCall& call) {
        if (!clip.video) return Value::Undefined();
        clip.video->picture.image = {};
        if (clip.video->attached) clip.video->attachedPicture = clip.video->attached->PictureNumber();
        return Value::Undefined();
    }

    // Whether an object plays as a NetStream does (NetStream's play on its prototype chain).
    static bool GetsStreamMethods(Avm1Machine& p, Object& object) {
        const Value play = p.GetMember(Value::Of(&object), "play");
        return play.IsObject() && play.object->native == Play;
    }

    static VideoSurface& SurfaceOf(Instance& clip) {
        if (!clip.video) clip.video = std::make_shared<VideoSurface>();
        return *clip.video;
    }
    static bool IsVideo(const Instance& clip) { return clip.character && clip.character->kind == Character::kVideo; }

    // width and height: the pixels of the picture the video shows, its stream's own size (0 before one).
    static Value GetWidth(Avm1Machine&, Instance& clip, NativeCall&) { return Value::Number(PictureSize(clip).first); }
    static Value GetHeight(Avm1Machine&, Instance& clip, NativeCall&) { return Value::Number(PictureSize(clip).second); }
    static std::pair<int, int> PictureSize(Instance& clip) {
        if (!IsVideo(clip) || !clip.video) return {0, 0};
        const VideoSurface& surface = *clip.video;
        if (surface.attached) {
            video::VideoImage image;
            if (surface.attached->Picture(image)) return {image.width, image.height};
            return {0, 0};
        }
        if (surface.embedded) return {surface.embedded->Image().width, surface.embedded->Image().height};
        return {surface.picture.image.width, surface.picture.image.height};
    }

    // smoothing reads the definition's flag until a script sets it.
    static Value GetSmoothing(Avm1Machine&, Instance& clip, NativeCall&) {
        if (!IsVideo(clip)) return Value::Undefined();
        const int set = clip.video ? clip.video->smoothing : -1;
        return Value::Bool(set < 0 ? clip.character->video.smoothing : set != 0);
    }
    static Value SetSmoothing(Avm1Machine& p, Instance& clip, NativeCall& call) {
        if (IsVideo(clip)) SurfaceOf(clip).smoothing = p.Primitive(call.Arg(0)).ToBool(call.version) ? 1 : 0;
        return Value::Undefined();
    }
    static Value GetDeblocking(Avm1Machine&, Instance& clip, NativeCall&) {
        return IsVideo(clip) ? Value::Number(clip.video ? clip.video->deblocking : 0) : Value::Undefined();
    }
    static Value SetDeblocking(Avm1Machine& p, Instance& clip, NativeCall& call) {
        const double value = p.Primitive(call.Arg(0)).ToNumber(call.version);
        if (IsVideo(clip) && std::isfinite(value)) SurfaceOf(clip).deblocking = value;
        return Value::Undefined();
    }

    static constexpr auto kVideoPrototype = Members({
        {"attachVideo", OnClip<AttachVideo>},
        {"clear", OnClip<Clear>},
    });

    static constexpr auto kConnectionPrototype = Members({
        {"connect", Connect},
        {"close", Close},
    });

    static constexpr auto kStreamPrototype = Members({
        {"play", Play},
        {"pause", Pause},
        {"seek", Seek},
        {"close", Close},
        {"setBufferTime", SetBufferTime},
    });
};

void Avm1Machine::RunNetStreams() {
    const double tickMs = 1000.0 / stage.FrameRate();
    // A handler may close or start streams: walk a copy.
    const std::vector<Object*> streams = netStreams;
    for (Object* self : streams) {
        if (!self->stream) continue;
        std::vector<video::StreamNotice> notices = self->stream->Advance(tickMs);
        Libraries::VideoLibrary::Publish(*self);
        for (const video::FlvAudioPacket& packet : self->stream->TakeAudio())
            stage.PlayVideoSound(Libraries::VideoLibrary::SoundKey(*self->stream), packet);
        for (video::StreamNotice& notice : notices) {
            BeginScript();
            std::vector<Value> args;
            if (notice.kind == video::StreamNotice::Kind::Script) {
                for (const auto& argument : notice.call.arguments) args.push_back(Libraries::VideoLibrary::ScriptValue(*this, argument));
                CallMember(Value::Of(self), notice.call.name, args, 0);
                continue;
            }
            Object* info = NewObject(Object::kPlain, objectProto);
            if (!info) continue;
            info->properties["code"] = Value::String(notice.code);
            info->properties["level"] = Value::String(notice.kind == video::StreamNotice::Kind::Error ? "error" : "status");
            args.push_back(Value::Of(info));
            CallMember(Value::Of(self), "onStatus", args, 0);
        }
        BeginScript();
        // A stream that ended or failed stays an object but no longer ticks.
        if (!self->stream->Playing()) std::erase(netStreams, self);
    }
}

Object* Avm1Machine::Libraries::MakeVideo(Avm1Machine& p) {
    Object* proto = nullptr;
    Object* made = Class(p, VideoLibrary::Construct, proto, VideoLibrary::kVideoPrototype);
    if (!made || !proto) return made;
    using VL = VideoLibrary;
    struct Property {
        const char* name;
        NativeFunction getter, setter;
    };
    const Property properties[] = {
        {"width", OnClip<VL::GetWidth>, nullptr},
        {"height", OnClip<VL::GetHeight>, nullptr},
        {"smoothing", OnClip<VL::GetSmoothing>, OnClip<VL::SetSmoothing>},
        {"deblocking", OnClip<VL::GetDeblocking>, OnClip<VL::SetDeblocking>},
    };
    for (const Property& property : properties) {
        Object* getter = p.NewNative(property.getter);
        Object* setter = property.setter ? p.NewNative(property.setter) : nullptr;
        if (getter) proto->accessors[property.name] = {Value::Of(getter), setter ? Value::Of(setter) : Value::Null(), kDontEnum};
    }
    return made;
}

Object* Avm1Machine::Libraries::VideoPrototype(Avm1Machine& p) {
    const Value video = p.GetMember(Value::Of(p.global), "Video");
    const Value proto = video.IsObject() ? p.GetMember(video, "prototype") : Value::Undefined();
    return proto.IsObject() ? proto.object : nullptr;
}

Object* Avm1Machine::Libraries::MakeNetConnection(Avm1Machine& p) {
    Object* proto = nullptr;  // reached through the constructor's prototype, as scripts reach it
    return Class(p, VideoLibrary::Construct, proto, VideoLibrary::kConnectionPrototype);
}

Object* Avm1Machine::Libraries::MakeNetStream(Avm1Machine& p) {
    Object* proto = nullptr;
    return Class(p, VideoLibrary::ConstructStream, proto, VideoLibrary::kStreamPrototype);
}

}  // namespace vorlane::swf
