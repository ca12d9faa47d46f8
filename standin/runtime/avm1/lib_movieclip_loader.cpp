// MovieClipLoader: loadMovie with its progress told to the loader's handlers
// and listeners (onLoadStart, onLoadInit, ... as the player calls them).
#include <algorithm>
#include <cmath>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::MovieClipLoaderLibrary {
    // A broadcaster that hears itself: handlers set on the loader are called as well as its listeners'.
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        Object* o = p.NewObject(Object::kPlain, p.loaderProto);
        Object* listeners = p.NewArray();
        if (!o || !listeners) return Value::Undefined();
        listeners->elements.push_back(Value::Of(o));
        o->properties["_listeners"] = Value::Of(listeners);
        return Value::Of(o);
    }

    // The target: a clip, a level number, or a path; level is -1 for a clip.
    static Instance* Target(Avm1Machine& p, const Value& where, int& level) {
        Instance* target = p.ClipOf(where);
        level = -1;
        if (!target && where.type == Value::kNumber) {
            level = std::isfinite(where.number) ? static_cast<int>(std::clamp(where.number, 0.0, 100000.0)) : 0;
            target = p.stage.Level(level);
        } else if (!target && where.type == Value::kString) {
            level = Stage::LevelNumber(where.text);
            target = level >= 0 ? p.stage.Level(level) : p.stage.ResolveTarget(p.stage.root.get(), where.text);
        }
        return target;
    }

    // loadClip(url, target) and unloadClip(target): queued, as loadMovie is; false when the target names neither
    // a clip nor a level.
    static Value Queue(Avm1Machine& p, NativeCall& call, bool load) {
        if (call.args.size() < (load ? 2u : 1u)) return Value::Undefined();
        if (load && call.args[0].type != Value::kString) return Value::Bool(false);
        int level;
        Instance* target = Target(p, call.Arg(load ? 1 : 0), level);
        if (!target && level < 0) return Value::Bool(false);
        p.QueueMovieLoad(load ? call.Text(0) : std::string(), target, target ? -1 : level, call.self);
        return Value::Bool(true);
    }
    static Value LoadClip(Avm1Machine& p, NativeCall& call) { return Queue(p, call, true); }
    static Value UnloadClip(Avm1Machine& p, NativeCall& call) { return Queue(p, call, false); }

    static Value GetProgress(Avm1Machine& p, NativeCall& call) {
        const Value where = call.Arg(0);
        if (where.type != Value::kString && where.type != Value::kNumber && !p.ClipOf(where)) return Value::Undefined();
        int level;
        Instance* target = Target(p, where, level);
        Object* o = p.NewObject(Object::kPlain, p.objectProto);
        if (!o) return Value::Undefined();
        // A movie comes whole or not at all: its file's size, once it is there; nothing for no clip.
        const Value size = target ? Value::Number(static_cast<double>(p.stage.DictOf(target).fileBytes)) : Value::Undefined();
        o->properties["bytesLoaded"] = size;
        o->properties["bytesTotal"] = size;
        return Value::Of(o);
    }

    static constexpr auto kPrototype = Members({
        {"loadClip", LoadClip},
        {"unloadClip", UnloadClip},
        {"getProgress", GetProgress},
        {"addListener", AddListener},
        {"removeListener", RemoveListener},
        {"broadcastMessage", BroadcastMessage},
    });
};

Object* Avm1Machine::Libraries::MakeMovieClipLoader(Avm1Machine& p) {
    return Class(p, MovieClipLoaderLibrary::Construct, p.loaderProto, MovieClipLoaderLibrary::kPrototype);
}

}  // namespace vorlane::swf
