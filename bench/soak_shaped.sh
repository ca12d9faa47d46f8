#!/usr/bin/env bash
# Soak (run by hand): a shaped program whose movie plays at 30 frames a
# second, each frame repainting the window and rebuilding its shape, for
# SECONDS (600 by default). Prints the program's resident and virtual memory
# and its kernel handles after a warm-up and at the end, every minute in
# between, and the ratio of end to start.
#
#   bash bench/soak_shaped.sh [SECONDS]
#
# Uses the build trees (bash scripts/build first) and a Wine prefix and
# display of its own in build/win32/soak.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
warmup=10
root=$PWD
export VORLANE_SOURCE_DIR=$root VORLANE_WIN_BIN=$root/build/win32/bin VORLANE_NATIVE_BIN=$root/build/native/bin
export VORLANE_WORK=$root/build/win32/soak/work VORLANE_WINTEST=$root/build/win32/soak/env
tests/support/wine-env start "$VORLANE_WINTEST" "$VORLANE_WIN_BIN" >/dev/null
source tests/tools/e2e_common.bash
trap 'end_leftover_engine; tests/support/wine-env stop "$VORLANE_WINTEST" >/dev/null 2>&1 || true' EXIT

# A shape that changes every frame: a bar that slides across a transparent
# stage and back, 30 frames, looping.
python3 - "$WORK/soak.swf" <<'PY'
import struct, sys
sys.path.insert(0, 'tools/swf')
from swfgen import END, SHOW_FRAME, TWIPS, Bits, frame_header, rect, rect_shape, swf_file, tag

def move_to(depth, x, y):
    """PlaceObject2 moving the character at depth to (x, y) pixels."""
    bits = Bits()
    bits.put(0, 1)                      # no scale, no rotate
    bits.put(0, 1)
    width = max(abs(x * TWIPS).bit_length(), abs(y * TWIPS).bit_length()) + 1
    bits.put(width, 5)
    bits.signed(x * TWIPS, width)
    bits.signed(y * TWIPS, width)
    return tag(26, bytes([0x05]) + struct.pack('<H', depth) + bits.flush())

body = tag(9, bytes([0, 0, 0]))
body += rect_shape(1, 0, 0, 60 * TWIPS, 200 * TWIPS, (255, 128, 0))
body += tag(26, bytes([0x02]) + struct.pack('<HH', 1, 1))
for frame in range(30):
    body += move_to(1, 10 + 8 * (frame if frame < 15 else 30 - frame), 20) + SHOW_FRAME
body += END
with open(sys.argv[1], 'wb') as out:
    out.write(swf_file(frame_header(rect(0, 320 * TWIPS, 0, 240 * TWIPS), 30, 30) + body))
PY
pack_program "$WORK/soak.exe" "$WORK/soak.swf" "caption = Soak" "loop = true" "no_frame = 1" "key_colour = #000000"

start_engine "$WORK/soak.exe"
line=$(main_window | tr -d '\r')
winpid=$(field pid "$line")
unixpid=$(program_pid "$WORK/soak.exe") || fail "no process for soak.exe"
sleep "$warmup"
read -r rss0 virtual0 handles0 <<<"$(program_sample "$unixpid" "$winpid")"
echo "soak: at ${warmup} s resident $rss0 kB, virtual $virtual0 kB, handles $handles0"
elapsed=$warmup
while [ "$elapsed" -lt "$seconds" ]; do
  step=$((seconds - elapsed < 60 ? seconds - elapsed : 60))
  sleep "$step"
  elapsed=$((elapsed + step))
  read -r rss virtual handles <<<"$(program_sample "$unixpid" "$winpid")"
  echo "soak: at ${elapsed} s resident $rss kB, virtual $virtual kB, handles $handles"
done
close_engine
awk -v r0="$rss0" -v r1="$rss" -v v0="$virtual0" -v v1="$virtual" -v h0="$handles0" -v h1="$handles" \
  'BEGIN {printf "soak: end / start: resident %.3f, virtual %.3f, handles %d -> %d\n", r1 / r0, v1 / v0, h0, h1}'
