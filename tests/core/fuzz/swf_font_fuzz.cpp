// Fonts and text on arbitrary bytes: the input is the body of a DefineFont,
// DefineFont2 or DefineFont3 (chosen by its first byte) that static text and an
// outline text field then draw with, after a DefineFontInfo with the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/fuzz/fuzz_limits.h"
#include "runtime/player.h"
#include "support/swf_writer.h"

using namespace vorlane::swf;
namespace vt = vorlane::testing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static constexpr std::uint16_t kCodes[] = {10, 48, 75, 48};
    const std::uint16_t code = kCodes[data[0] % 4];
    vt::Bytes body(data + 1, data + size);
    vt::Movie movie(40, 30);
    const std::uint16_t font = movie.DefineRaw(code, body);
    if (data[0] & 4) {
        vt::Bytes info = {static_cast<std::uint8_t>(font), static_cast<std::uint8_t>(font >> 8)};
        info.insert(info.end(), body.begin(), body.end());
        movie.RawTag(data[0] & 8 ? 62 : 13, info);
    }
    auto text = movie.DefineText({{font, 12, {0, 0, 0}, 2, 20, {{0, 6}, {1, 6}, {2, 6}, {static_cast<std::uint16_t>(size), 6}}}});
    vt::EditText field{.x = 0, .y = 0, .width = 40, .height = 30, .variable = "t", .text = "Ab c\nd\xC3\xA9", .color = {0, 0, 0},
                       .fontHeight = 10};
    field.fontId = font;
    field.useOutlines = field.wordWrap = field.multiline = true;
    field.align = data[0] >> 6;
    movie.Place(text, 1).Place(movie.DefineEditText(field), 2).ShowFrame();
    Player player(nullptr, fuzzing::FuzzLimits());
    if (!player.Load(movie.Build())) return 0;
    std::vector<std::uint32_t> pixels(40 * 30, 0);
    Canvas canvas{reinterpret_cast<std::uint8_t*>(pixels.data()), 40 * 4, 40, 30};
    player.Render(canvas, {0, 0, 40, 30}, false);
    return 0;
}
