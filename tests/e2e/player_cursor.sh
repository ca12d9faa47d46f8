#!/usr/bin/env bash
# A packed cursor file becomes the program's cursor and the player cannot
# change it: moving over the movie, the stand-in asks for the arrow, and its
# trace shows what the screen shows after asking. Without a cursor file the
# arrow it asks for is what shows.
source "$(dirname "$0")/moviewin_common.bash"

movie "$work/m.swf" --size 200 150 --background 2040C0
# A 32x32 monochrome cursor: a filled square, hot spot at the centre.
python3 - "$work/square.cur" <<'PY'
import struct, sys
xor = bytes([0xFF] * 128)
andmask = bytes(128)
image = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, 0, 0, 0, 2, 0) + bytes([0, 0, 0, 0, 255, 255, 255, 0])
image += xor + andmask
header = struct.pack('<HHH', 0, 2, 1) + struct.pack('<BBBBHHII', 32, 32, 0, 0, 16, 16, len(image), 22)
open(sys.argv[1], 'wb').write(header + image)
PY
trace=$work/trace.txt
FLASH_STANDIN_TRACE=$(winpath "$trace")
export FLASH_STANDIN_TRACE

# shown NAME: the cursors the stand-in saw while the mouse crossed the window.
shown() {
  focus_window "$1"
  window_rect
  local i
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $((wl + 20 * i)) $((wt + 15 * i))
    sleep 0.15
  done
  grep -a $'^Cursor\t' "$trace" | cut -f2 | tr -d '\r' | sort -u | paste -sd ' '
}

common=("movie = m.swf" "rectangular_mode = true" "no_frame = 1")
pack plain "${common[@]}" "caption = Plain cursor"
start "$work/plain.exe"
[ "$(shown "Plain cursor")" = "arrow" ] || fail "without a cursor file the player's arrow did not show: $(shown "Plain cursor")"
finish
echo "ok the player sets its own cursor"

: > "$trace"
pack custom "${common[@]}" "caption = Custom cursor" "item = The Cursor File | square.cur"
start "$work/custom.exe"
[ "$(shown "Custom cursor")" = "other" ] || fail "the player changed the custom cursor: $(shown "Custom cursor")"
finish
echo "ok the packed cursor stays"
echo "interception cursor: ok"
