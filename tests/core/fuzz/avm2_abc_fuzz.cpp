// The ActionScript 3 machine on arbitrary ABC bytes: read by the ABC reader,
// then played as a movie's DoABC block (eagerly and lazily, with a document
// class) under the fuzz budgets, ticked, and drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/fuzz/fuzz_limits.h"
#include "runtime/avm2/abc.h"
#include "runtime/player.h"
#include "support/abc_writer.h"

using namespace vorlane::swf;
namespace vt = vorlane::testing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vt::AbcBytes abc(data, data + size);
    avm2::AbcFile file;
    avm2::AbcLimits abcLimits;
    abcLimits.maxEntries = 4096;
    abcLimits.maxTraits = 256;
    (void)avm2::ReadAbc(abc, file, nullptr, abcLimits);

    PlayerLimits limits = fuzzing::FuzzLimits();
    Host host;
    for (std::uint32_t flags : {0u, 1u}) {
        Player player(&host, limits);
        if (!player.Load(vt::As3Movie(abc, flags, "Main"))) continue;
        for (int i = 0; i < 2; ++i) player.Tick();
        std::vector<std::uint32_t> pixels(40 * 30, 0);
        Canvas canvas{reinterpret_cast<std::uint8_t*>(pixels.data()), 40 * 4, 40, 30};
        player.Render(canvas, {0, 0, 40, 30}, false);
    }
    return 0;
}
