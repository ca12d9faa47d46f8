#!/usr/bin/env bash
# render.exe draws each committed feature movie (tests/core/swf/fixtures) as
# a packed program would show it, and the pixels are what the format gives:
# a gradient's ends and midpoint, a repeating bitmap's period, a mask's edge,
# a morph half way, glyph boxes, and hairlines through GDI with full alpha.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash"
FIXTURES=$SRC/tests/core/swf/fixtures

for name in linear_gradient repeating_bitmap clip_layer morph_midpoint glyph_text hairline_square; do
  "$RUN" "$WINBIN/render.exe" "$(winpath "$FIXTURES/$name.swf")" "$(winpath "$WORK/$name.bmp")" --opaque \
    >/dev/null 2>"$WORK/$name.err" || fail "render $name: $(cat "$WORK/$name.err")"
done

python3 - "$WORK" <<'PY' || fail "pixels"
import struct, sys

work = sys.argv[1]

def load(name):
    data = open(f"{work}/{name}.bmp", "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    rows = abs(height)
    def at(x, y):
        row = rows - 1 - y if height > 0 else y
        return struct.unpack_from("<I", data, offset + (row * width + x) * 4)[0]
    return at

failures = []

def near(name, at, x, y, want, tolerance=0):
    got = at(x, y)
    for shift in (24, 16, 8, 0):
        if abs(((got >> shift) & 0xFF) - ((want >> shift) & 0xFF)) > tolerance:
            failures.append(f"{name} ({x},{y}): got {got:08x}, want {want:08x}")
            return

at = load("linear_gradient")
near("gradient left end", at, 0, 10, 0xFFFF0000, 4)
near("gradient right end", at, 99, 10, 0xFF0000FF, 4)
near("gradient midpoint", at, 50, 10, 0xFF800080, 4)

at = load("repeating_bitmap")
texels = [0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00]
for y in range(0, 40, 5):
    for x in range(0, 40, 3):
        near("bitmap period", at, x, y, texels[((y // 2) % 2) * 4 + (x // 2) % 4])

at = load("clip_layer")
for x, y, want in [(20, 20, 0xFFFF0000), (39, 39, 0xFFFF0000), (19, 30, 0xFFFFFFFF), (40, 30, 0xFFFFFFFF), (30, 19, 0xFFFFFFFF)]:
    near("mask edge", at, x, y, want)

at = load("morph_midpoint")
near("morph inside", at, 30, 20, 0xFF80007F, 2)
near("morph left edge", at, 20, 20, 0xFF80007F, 2)
near("morph past its edge", at, 19, 20, 0xFFFFFFFF)

at = load("glyph_text")
for x, y, want in [(10, 10, 0xFF0000FF), (29, 29, 0xFF0000FF), (30, 20, 0xFFFFFFFF), (36, 20, 0xFF0000FF), (46, 20, 0xFFFFFFFF)]:
    near("glyph box", at, x, y, want)

at = load("hairline_square")
for x, y, want in [(10, 20, 0xFF000000), (9, 20, 0xFFFFFFFF), (11, 20, 0xFFFFFFFF), (20, 10, 0xFF000000),
                   (20, 9, 0xFFFFFFFF), (30, 20, 0xFF000000), (20, 30, 0xFF000000), (20, 20, 0xFFFFFFFF)]:
    near("hairline", at, x, y, want)

for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
echo "standin render features: ok"
