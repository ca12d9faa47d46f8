// Files a movie loads: variable files into a clip, and movies into clips and
// levels (between ticks, as a loader hands the file over later).
#include "runtime/display/stage.h"

namespace vorlane::swf {

void Stage::LoadVariables(const std::string& url, Instance* target) {
    if (!target) return;
    const std::uint64_t serial = target->serial;
    if (host->BeginReadFile(url, serial)) return;
    FinishLoadVariables(serial, host->ReadFile(url));
}

void Stage::FinishLoadVariables(std::uint64_t targetSerial, std::optional<std::string> text) {
    Instance* target = Lookup(targetSerial);
    if (!text || !target) return;
    if (text->size() > limits.maxVariableFileBytes) text->resize(limits.maxVariableFileBytes);
    machine->VariablesLoaded(*target, *text);
    // Then the clip hears of it (onClipEvent(data), onData), after the script that asked.
    if (Instance* live = Lookup(targetSerial)) machine->ClipEvent(*live, ClipAction::kData);
    if (queue.size() < limits.maxQueuedScripts) {
        Script s{targetSerial, {}};
        s.handler = "onData";
        queue.push_back(s);
    }
}


bool Stage::QueueMovieLoad(const std::string& url, Instance* target, int level, std::uint64_t loader) {
    if (pendingLoads.size() >= 64 || (!target && level < 0)) return false;
    PendingLoad load;
    load.url = url;
    load.loader = loader;
    if (target && !target->parent) {
        load.level = target->level;  // a top clip is its level
    } else if (target) {
        load.target = target->serial;
    } else {
        load.level = level;
    }
    pendingLoads.push_back(std::move(load));
    return true;
}

void Stage::ClearContent(Instance& inst) {
    for (auto& [depth, child] : inst.children) Release(*child);
    inst.children.clear();
    machine->ForgetVariables(inst);
    inst.drawing.reset();
}

const MovieDef* Stage::KeepLoadedMovie(std::string bytes) {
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

void Stage::TellLoader(std::uint64_t loader, LoadNotice notice) {
    if (loader) machine->TellLoader(loader, notice);
}

void Stage::ProcessMovieLoads() {
    std::vector<PendingLoad> loads = std::move(pendingLoads);
    pendingLoads.clear();
    for (const PendingLoad& load : loads) {
        // However the load ends, the machine may let its listener go.
        struct Forget {
            ScriptMachine* machine;
            std::uint64_t loader;
            ~Forget() {
                if (loader) machine->ForgetLoader(loader);
            }
        } forget{machine, load.loader};
        Instance* target = load.target ? Lookup(load.target) : Level(load.level);
        if (load.url.empty()) {  // unload
            if (!target) continue;
            if (target->level > 0 && !target->parent) {
                Release(*target);
                levels.erase(target->level);
            } else {
                ClearContent(*target);
                target->timeline = &emptySprite->sprite.timeline;
                if (target->parent) target->character = emptySprite.get();
                target->frame = 0;
            }
            continue;
        }
        if (load.target && !target) continue;  // the clip went before its movie came
        std::optional<std::string> bytes = host->ReadMovieFile(load.url);
        if (!bytes) {
            TellLoader(load.loader, {"onLoadError", target, {}, "URLNotFound"});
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
            TellLoader(load.loader, {"onLoadError", target, {}, "LoadNeverCompleted"});
            continue;
        }
        if (!target) {
            if (levels.size() >= 64) continue;
            auto top = std::make_unique<Instance>();
            machine->InstanceCreated(*top);
            top->serial = nextSerial++;
            top->level = load.level;
            registry[top->serial] = top.get();
            target = top.get();
            levels[load.level] = std::move(top);
        } else {
            // The clip keeps its place, name and depth; what it shows and holds is the new movie's.
            ClearContent(*target);
            if (target->parent) target->character = emptySprite.get();
        }
        target->def = def;
        target->timeline = &def->timeline;
        target->frame = -1;
        target->playing = true;
        target->bornTick = tickNumber;
        const std::uint64_t serial = target->serial;
        TellLoader(load.loader, {"onLoadStart", target, {}, {}});
        TellLoader(load.loader, {"onLoadProgress", Lookup(serial), {size, size}, {}});
        TellLoader(load.loader, {"onLoadComplete", Lookup(serial), {200}, {}});
        if (!Lookup(serial)) continue;
        StartRun();
        EnterFrame(*target, 0, true);
        RunQueue();
        // Its first frame's scripts have run: what they set up is there.
        TellLoader(load.loader, {"onLoadInit", Lookup(serial), {}, {}});
    }
}

}  // namespace vorlane::swf
