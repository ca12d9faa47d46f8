#!/usr/bin/env bash
# Click-to-move: pressing, moving and releasing the mouse on the display moves
# the window by the pointer's movement; a press moved less than 8 pixels moves
# nothing; with mouse interaction off the press reaches neither the movie nor
# the drag (the stand-in's trace shows what reached the movie).
source "$(dirname "$0")/moviewin_common.bash"

movie "$work/m.swf" --size 200 150 --background 2040C0
common=("movie = m.swf" "rectangular_mode = true" "no_frame = 1" "click_to_move = true"
  "horizontal_placement = 0" "vertical_placement = 0" "horizontal_position = 200" "vertical_position = 150"
  "start_playing = true")
trace=$work/trace.txt
FLASH_STANDIN_TRACE=$(winpath "$trace")
export FLASH_STANDIN_TRACE

# drag DX DY: press in the window, move there in steps the 40 ms timer sees, release.
drag() {
  window_rect
  local x=$((wl + 50)) y=$((wt + 40)) i
  xdotool mousemove "$x" "$y"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for i in 1 2 3 4 5; do
    xdotool mousemove $((x + $1 * i / 5)) $((y + $2 * i / 5))
    sleep 0.15
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.4
}

pack drag "${common[@]}" "caption = Drag"
start "$work/drag.exe"
focus_window Drag
window_rect
read -r l0 t0 <<< "$wl $wt"
drag 60 40
window_rect
[ "$wl $wt" = "$((l0 + 60)) $((t0 + 40))" ] || fail "after a drag by 60,40 the window is at $wl,$wt (was $l0,$t0)"
grep -q $'WindowMessage\t0x0201' "$trace" || fail "the press did not reach the movie"

# Inside the dead zone: nothing moves.
drag 5 -6
window_rect
[ "$wl $wt" = "$((l0 + 60)) $((t0 + 40))" ] || fail "a 5,-6 drag moved the window to $wl,$wt"
finish

# Mouse interaction off: the press reaches neither the movie nor the drag.
: > "$trace"
pack still "${common[@]}" "caption = Still" "policy_mouse_interaction = 0"
start "$work/still.exe"
focus_window Still
window_rect
read -r l0 t0 <<< "$wl $wt"
drag 60 40
window_rect
[ "$wl $wt" = "$l0 $t0" ] || fail "with mouse interaction off the window moved to $wl,$wt"
if grep -q $'WindowMessage\t0x020' "$trace"; then fail "a mouse press reached the movie"; fi
finish
echo "moviewin drag: ok"
