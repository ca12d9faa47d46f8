#!/usr/bin/env bash
# The movement behaviours seen from outside: one program switches through
# the five modes ("setmovement", two seconds each); in each the window is seen
# to move (inside the work area, except while falling in mode 2) and the
# displacements reach the movie's variables. The pointer is moved for mode 4
# and the window thrown with a drag for mode 5. Keyboard interaction is off:
# the move key never reaches the movie, the variables still do.
source "$(dirname "$0")/window_common.bash"

window_movie "$work/m.swf" --size 100 80 --frames 97 \
  "1:fs:setmovenotificationhorizontal=mx" "1:fs:setmovenotificationvertical=my" "1:fs:setmovenotificationkey=K" \
  "1:fs:getworkarea=wd,wl,wt,wr,wb" "1:fs:setmovement=random" "1:fs:getmovement=mode,parameter" \
  "24:fs:setmovement=bouncing,7" "24:fs:getmovement=mode,parameter" \
  "48:fs:setmovement=On Top Of Other Windows,0" "48:fs:getmovement=mode,parameter" \
  "72:fs:setmovement=followthemousecursor,5" "72:fs:getmovement=mode,parameter" \
  "96:fs:setmovement=throwing" "96:fs:getmovement=mode,parameter"
pack move "movie = m.swf" "caption = Movement" "no_frame = 1" "start_playing = true" "click_to_move = true" \
  "horizontal_placement = 0" "vertical_placement = 0" "horizontal_position = 400" "vertical_position = 300" \
  "policy_keyboard_interaction = 0"

# wait_mode NAME: until getmovement reported the mode.
wait_mode() {
  local i
  for i in $(seq 100); do [ "$(traced mode)" = "$1" ] && return 0; sleep 0.1; done
  fail "the movie never switched to $1"
}
# moves_since_mode NAME: the "mx,my" pairs written after the mode was reported.
moves_since_mode() {
  lines | awk -F'\t' -v m="$1" '$1 == "SetVariable" && $2 == "mode" { on = ($3 == m) }
    on && $1 == "SetVariable" && $2 == "mx" { x = $3 } on && $1 == "SetVariable" && $2 == "my" { print x "," $3 }'
}
inside_work_area() {
  window_rect
  [ "$wl" -ge "$(traced wl)" ] && [ "$wt" -ge "$(traced wt)" ] && [ "$wr" -le "$(traced wr)" ] && [ "$wb" -le "$(traced wb)" ] ||
    fail "$1: the window at $wl,$wt,$wr,$wb left the work area $(traced wl),$(traced wt),$(traced wr),$(traced wb)"
}
# watch MODE: samples the window over a second; it must have moved, inside the work area unless told otherwise.
watch() {
  local mode=$1 keep=${2:-inside} first i
  window_rect
  first="$wl $wt"
  for i in 1 2 3 4 5; do
    sleep 0.2
    if [ "$keep" = inside ]; then inside_work_area "$mode"; else window_rect; fi
  done
  [ "$wl $wt" != "$first" ] || fail "$mode: the window stayed at $first"
  [ -n "$(moves_since_mode "$mode" | grep -v '^0,0$' | head -1)" ] || fail "$mode: no displacement reached the movie"
}

: > "$trace"
start "$work/move.exe"

wait_mode random
watch random
# Jitter steps are at most 12 pixels each way.
bad=$(moves_since_mode random | awk -F, '$1 < -12 || $1 > 12 || $2 < -12 || $2 > 12' | head -1)
[ -z "$bad" ] || fail "random: a step of $bad"

wait_mode bouncing
watch bouncing
# Steps of 7 each way; shorter only where an edge stops one.
bad=$(moves_since_mode bouncing | awk -F, '$1 < -7 || $1 > 7 || $2 < -7 || $2 > 7' | head -1)
[ -z "$bad" ] || fail "bouncing at 7: a step of $bad"
[ -n "$(moves_since_mode bouncing | grep -E '^-?7,-?7$' | head -1)" ] || fail "bouncing at 7: no step of 7,7"

wait_mode ontopofotherwindows
window_rect
top0=$wt
watch ontopofotherwindows falling
[ -n "$(moves_since_mode ontopofotherwindows | awk -F, '$2 > 1' | head -1)" ] || fail "ontopofotherwindows: it never fell faster"

wait_mode followthemousecursor
xdotool mousemove 800 500
sleep 0.3
window_rect
d0=$(( (800 - (wl + wr) / 2) ** 2 + (500 - (wt + wb) / 2) ** 2 ))
watch followthemousecursor anywhere
d1=$(( (800 - (wl + wr) / 2) ** 2 + (500 - (wt + wb) / 2) ** 2 ))
[ "$d1" -lt "$d0" ] || fail "followthemousecursor: the window did not come closer to the pointer ($d0 -> $d1)"

wait_mode throwing
# Give the window room, then throw it to the right with a drag.
window_rect
focus_window Movement
x=$(( (wl + wr) / 2 )) y=$(( (wt + wb) / 2 ))
xdotool mousemove "$x" "$y"
sleep 0.2
xdotool mousedown 1
# Moves closer together than the 40 ms ticks, so the release comes while the window still moves.
for i in $(seq 16); do xdotool mousemove $((x - 12 * i)) "$y"; sleep 0.015; done
xdotool mouseup 1
sleep 0.1
watch throwing

if lines | grep -q $'WindowMessage\t0x010[01]\t0x4B'; then fail "the move key reached the movie with keyboard interaction off"; fi
finish
echo "window movement: ok"
