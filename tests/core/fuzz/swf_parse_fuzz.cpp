// The movie parser and player on arbitrary bytes: load, a few frames, a draw,
// the sound mixed, some input. Nothing may crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/fuzz/fuzz_limits.h"
#include "runtime/player.h"

using namespace vorlane::swf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PlayerLimits limits = fuzzing::FuzzLimits();
    Player player(nullptr, limits);
    if (!player.Load({data, size})) return 0;
    // A small canvas: drawing takes the same paths at any size, and every pixel costs.
    std::vector<std::uint32_t> pixels(32 * 24, 0);
    Canvas canvas{reinterpret_cast<std::uint8_t*>(pixels.data()), 32 * 4, 32, 24};
    std::vector<std::int16_t> sound(2 * 512);
    for (int frame = 0; frame < 4; ++frame) {
        player.Render(canvas, {0, 0, 32, 24}, frame & 1);
        player.Tick();
        player.MixSound(sound);
    }
    player.MouseDown(10, 10);
    player.MixSound(sound);
    player.MouseUp(10, 10);
    player.KeyPress(13);
    player.Zoom(50);
    player.Render(canvas, {-4, -4, 40, 30}, true);
    (void)player.GetVariable("a");
    return 0;
}
