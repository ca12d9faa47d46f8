// Shared libraries: a movie's ImportAssets tags name another movie and symbols it exports. The library
// is read as loadMovie reads a file and kept with the loaded movies (so it counts against their budgets);
// its symbols answer to the importing movie's ids, and the init actions that came with an imported
// sprite run in the importing movie, in the frame of the tag, before that frame's own.
#include "runtime/display/stage.h"

namespace vorlane::swf {

namespace {
constexpr int kMaxLibraryNesting = 4;  // a library of a library ...; a cycle ends here too
}

void Stage::ResolveImports(MovieDef& def) {
    if (def.imports.empty() || importDepth >= kMaxLibraryNesting) return;
    ++importDepth;
    for (const ImportDef& import : def.imports) {
        std::optional<std::string> bytes = host->ReadMovieFile(import.url);
        if (!bytes) continue;
        const MovieDef* library = KeepLoadedMovie(std::move(*bytes), import.url);
        if (!library || library == &def) continue;
        std::vector<ByteVector> initActions;
        for (const auto& [name, localId] : import.names) {
            auto exported = library->exports.find(name);
            if (exported == library->exports.end()) continue;
            const MovieDef* owner = nullptr;
            if (!library->FindWithOwner(exported->second, owner)) continue;
            def.imported[localId] = ImportedCharacter{library, exported->second};
            // Scripts reach it by the name it was imported under, as a symbol linked here.
            def.exports.emplace(name, localId);
            def.exportNames.emplace(localId, name);
            for (const Frame& frame : library->timeline.frames)
                for (std::size_t i = 0; i < frame.initActions.size() && i < frame.initActionSprites.size(); ++i)
                    if (frame.initActionSprites[i] == exported->second) initActions.push_back(frame.initActions[i]);
        }
        if (import.frame < def.timeline.frames.size() && !initActions.empty()) {
            Frame& frame = def.timeline.frames[import.frame];
            std::vector<std::uint16_t> sprites(initActions.size(), 0);
            frame.initActions.insert(frame.initActions.begin(), std::make_move_iterator(initActions.begin()),
                                     std::make_move_iterator(initActions.end()));
            frame.initActionSprites.insert(frame.initActionSprites.begin(), sprites.begin(), sprites.end());
        }
    }
    --importDepth;
}

}  // namespace vorlane::swf
