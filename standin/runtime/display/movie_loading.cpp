// Files a movie loads: variable files into a clip, and movies into clips and
// levels (between ticks, as a loader hands the file over later).
#include "runtime/display/stage.h"

#include <algorithm>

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

std::string Stage::UrlOf(const Instance& inst) const {
    const MovieDef* def = &DictOf(&inst);
    for (const LoadedMovie& kept : loadedMovies)
        if (kept.def.get() == def) return kept.url;
    return movieUrl;
}

const MovieDef* Stage::KeepLoadedMovie(std::string bytes, const std::string& url) {
    // A relative address is the main movie's folder's.
    std::string resolved = url;
    if (url.find("://") == std::string::npos) {
        const std::size_t slash = movieUrl.rfind('/');
        resolved = (slash == std::string::npos ? std::string() : movieUrl.substr(0, slash + 1)) + url;
    }
    for (LoadedMovie& kept : loadedMovies) {
        if (kept.bytes != bytes) continue;
        kept.url = resolved;
        // Loaded anew: its init actions run again.
        for (const Frame& frame : kept.def->timeline.frames)
            for (const ByteVector& code : frame.initActions) std::erase(initActionsRun, &code);
        return kept.def.get();
    }
    if (loadedMovies.size() >= limits.maxLoadedMovies || loadedMovieBytes + bytes.size() > limits.maxLoadedMovieBytes)
        return nullptr;
    std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    auto parsed = IsImageFile(file) ? ImageMovie(file, limits.parse) : ParseMovie(file, nullptr, limits.parse);
    if (!parsed) return nullptr;
    loadedMovieBytes += bytes.size();
    MovieDef* made = parsed.get();
    loadedMovies.push_back({std::move(bytes), std::move(parsed), resolved});
    ResolveImports(*made);
    return made;
}

void Stage::TellLoader(std::uint64_t loader, LoadNotice notice) {
    if (loader) machine->TellLoader(loader, notice);
}

void Stage::UnloadContent(Instance& target) {
    // What it held goes with its unload events (its children's first, then its own), as a removed clip's.
    std::vector<std::int32_t> depths;
    for (auto& [depth, child] : target.children) depths.push_back(depth);
    for (std::int32_t depth : depths) RemoveChild(target, depth);
    if (target.timeline) QueueClipEvent(target, ClipAction::kUnload, "onUnload");
    RunQueue();
    if (Lookup(target.serial)) ClearContent(target);
}

void Stage::ProcessMovieLoads() {
    // A movie loaded into level 0 enters its first frame here: its own loads wait for the next call.
    if (processingLoads) return;
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(processingLoads);
    std::vector<PendingLoad> loads = std::move(pendingLoads);
    pendingLoads.clear();
    for (std::size_t index = 0; index < loads.size(); ++index) {
        const PendingLoad& load = loads[index];
        StartRun();
        Instance* target = load.target ? Lookup(load.target) : Level(load.level);
        if (load.url.empty()) {  // unload
            if (load.loader) machine->ForgetLoader(load.loader);
            if (!target) continue;
            const std::uint64_t serial = target->serial;
            UnloadContent(*target);
            target = Lookup(serial);
            if (!target) continue;
            if (target->level > 0 && !target->parent) {
                Release(*target);
                levels.erase(target->level);
            } else {
                target->timeline = &emptySprite->sprite.timeline;
                if (target->parent) target->character = emptySprite.get();
                target->frame = 0;
            }
            continue;
        }
        if (load.target && !target) {  // the clip went before its movie came
            if (load.loader) machine->ForgetLoader(load.loader);
            continue;
        }
        // A later load or unload of the same clip or level, asked for before this one was handed over,
        // cancels it once begun.
        const bool cancelled = std::any_of(loads.begin() + static_cast<std::ptrdiff_t>(index) + 1, loads.end(), [&](const PendingLoad& later) {
            return later.target == load.target && (load.target != 0 || later.level == load.level);
        });
        if (cancelled) {
            TellLoader(load.loader, {"onLoadStart", target, {}, {}});
            RunQueue();
            if (load.loader) machine->ForgetLoader(load.loader);
            continue;
        }
        std::optional<std::string> bytes = host->ReadMovieFile(load.url);
        if (!bytes) {
            TellLoader(load.loader, {"onLoadError", target, {}, "URLNotFound"});
            RunQueue();
            if (load.loader) machine->ForgetLoader(load.loader);
            continue;
        }
        std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
        if (load.level == 0) {
            // A new movie in level 0 replaces everything, the other loads with it.
            if (load.loader) machine->ForgetLoader(load.loader);
            if (Load(file, nullptr, true) && root) root->bornTick = tickNumber;
            return;
        }
        // A file that is no movie still loads, as an empty one.
        const MovieDef* def = KeepLoadedMovie(std::move(*bytes), load.url);
        const double size = def ? static_cast<double>(def->fileBytes) : 0;
        if (target) {
            // The clip keeps its place, name and depth; what it shows and holds is the new movie's.
            const std::uint64_t serial = target->serial;
            UnloadContent(*target);
            target = Lookup(serial);
            if (!target) {
                if (load.loader) machine->ForgetLoader(load.loader);
                continue;
            }
            if (target->parent) target->character = emptySprite.get();
        } else {
            if (levels.size() >= 64) {
                if (load.loader) machine->ForgetLoader(load.loader);
                continue;
            }
            auto top = std::make_unique<Instance>();
            machine->InstanceCreated(*top);
            top->serial = nextSerial++;
            top->level = load.level;
            registry[top->serial] = top.get();
            target = top.get();
            levels[load.level] = std::move(top);
        }
        target->def = def ? def : target->parent ? target->parent->def : nullptr;
        target->timeline = def ? &def->timeline : &emptySprite->sprite.timeline;
        target->frame = -1;  // its first frame comes with the clips' next frames
        // A query on the file's name gives the loaded movie its variables before its first frame.
        if (const std::size_t query = load.url.find('?'); query != std::string::npos)
            machine->VariablesLoaded(*target, load.url.substr(query + 1));
        target->playing = true;
        // It plays as a clip made now: first among the clips.
        std::erase(executionList, target->serial);
        executionList.push_back(target->serial);
        const std::uint64_t serial = target->serial;
        TellLoader(load.loader, {"onLoadStart", target, {}, {}});
        TellLoader(load.loader, {"onLoadProgress", Lookup(serial), {size, size}, {}});
        // A file read from disk has no HTTP status.
        TellLoader(load.loader, {"onLoadComplete", Lookup(serial), {0}, {}});
        RunQueue();
        if (load.loader) {
            if (Lookup(serial)) {
                loadInits.push_back({serial, load.loader});
            } else {
                machine->ForgetLoader(load.loader);
            }
        }
    }
}

void Stage::TellLoadInits() {
    // After the loaded movies' first frames ran: newest clip first, as the clips play.
    if (loadInits.empty()) return;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> due;
    for (auto it = executionList.rbegin(); it != executionList.rend(); ++it)
        for (const auto& [serial, loader] : loadInits)
            if (serial == *it) {
                Instance* target = Lookup(serial);
                if (target && target->frame >= 0) due.emplace_back(serial, loader);
            }
    std::erase_if(loadInits, [&](const auto& entry) {
        return !Lookup(entry.first) || std::find(due.begin(), due.end(), entry) != due.end();
    });
    for (const auto& [serial, loader] : due) {
        StartRun();
        TellLoader(loader, {"onLoadInit", Lookup(serial), {}, {}});
        RunQueue();
        machine->ForgetLoader(loader);
    }
}

}  // namespace vorlane::swf
