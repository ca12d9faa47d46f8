// The action interpreter on arbitrary action bytes: run as frame scripts of
// the main timeline and of a named clip, called by label, with a file host.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/fuzz/fuzz_limits.h"
#include "runtime/player.h"
#include "support/swf_writer.h"

using namespace vorlane::swf;
namespace vt = vorlane::testing;

namespace {

// Answers every read without touching a disk. A name over 64 bytes counts as absent. Any other
// gives text built from the name itself: "ab" gives "ab=1&v=ab", so the reply depends on the input
// yet is at most 133 bytes.
struct FileHost : Host {
    std::optional<std::string> ReadFile(const std::string& name) override {
        if (name.size() > 64) return std::nullopt;
        return name + "=1&v=" + name;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vt::Bytes code(data, data + size);
    vt::Movie movie(40, 30);
    auto box = movie.DefineRect(0, 0, 10, 10, {255, 0, 0, 128});
    vt::Sprite clip;
    // The same bytes become four action blocks, two in the clip and two on the main timeline, so
    // they run both as "/c" and as its parent. The label "call" on the clip's second frame is the
    // target of TCallLabel below.
    clip.PlaceAt(box, 1, 0, 0, "shape").RawTag(12, code).ShowFrame();
    clip.Label("call").RawTag(12, code).ShowFrame();
    auto clipId = movie.DefineSprite(clip);
    movie.PlaceAt(clipId, 1, 5, 5, "c").RawTag(12, code).ShowFrame();
    movie.Label("second").RawTag(12, code).ShowFrame();

    PlayerLimits limits = fuzzing::FuzzLimits();
    FileHost host;
    Player player(&host, limits);
    if (!player.Load(movie.Build())) return 0;
    for (int i = 0; i < 3; ++i) player.Tick();
    player.TCallLabel("/c", "call");
    player.SetVariable("c.x", "5");
    (void)player.GetVariable("c.x");
    std::vector<std::uint32_t> pixels(40 * 30, 0);
    Canvas canvas{reinterpret_cast<std::uint8_t*>(pixels.data()), 40 * 4, 40, 30};
    player.Render(canvas, {0, 0, 40, 30}, false);
    return 0;
}
