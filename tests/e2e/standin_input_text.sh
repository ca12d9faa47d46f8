#!/usr/bin/env bash
# A packed program plays a movie with an input field: a click gives it the
# keyboard, typed letters and Backspace reach the stand-in through the
# engine's window, and the field's text is drawn through the system's text call.
source "$(dirname "$0")/moviewin_common.bash"

python3 - "$work/m.swf" "$src/tools/swf" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from swfgen import END, SHOW_FRAME, device_font, frame_header, input_text, place, rect, swf_file, tag
tags = tag(9, bytes((255, 255, 255))) + device_font(1, 'Arial')
tags += input_text(2, 20 * 20, 20 * 20, 180 * 20, 50 * 20, 1, 16 * 20, (0, 0, 0, 255), 'typed')
tags += place(2, 1, matrix=False) + SHOW_FRAME + END
with open(sys.argv[1], 'wb') as out:
    out.write(swf_file(frame_header(rect(0, 200 * 20, 0, 100 * 20), 12, 1) + tags))
PY
trace=$work/trace.txt
FLASH_STANDIN_TRACE=$(winpath "$trace")
export FLASH_STANDIN_TRACE

pack typing "movie = m.swf" "rectangular_mode = true" "no_frame = 1" "start_playing = true" "caption = Typing"
start "$work/typing.exe"
focus_window Typing
window_rect
xdotool mousemove $((wl + 40)) $((wt + 35)) click 1
sleep 0.3
xdotool type --delay 60 hello
xdotool key BackSpace
sleep 0.8
grep -q $'WindowMessage\t0x0102\t0x68' "$trace" || fail "the typed h did not reach the player as WM_CHAR: $(tail -20 "$trace")"
grep -q $'Text\thell\t' "$trace" || fail "the field did not show what was typed: $(grep $'^Text' "$trace" | tail -5)"
finish
echo "standin input text: ok"
