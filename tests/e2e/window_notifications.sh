#!/usr/bin/env bash
# The movie's notifications seen from outside: a drag of 100 pixels over a
# second writes "1" to the drag variable about 25 times and "0" once, with the
# drag key going down each time and up once (keyboard interaction on, so the
# keys reach the movie); with keep-aspect-ratio on, the size notifications
# carry the adjusted player size, not the window size asked for.
source "$(dirname "$0")/window_common.bash"

window_movie "$work/m.swf" --size 200 150 --frames 2 \
  "1:fs:setdragnotification=drag" "1:fs:setdragnotificationkey=D" \
  "1:fs:setwidthnotification=nw" "1:fs:setheightnotification=nh" \
  "1:fs:rur.win.setwh=600,300" "1:fs:getplayerrectangle=done,l,t,r,b"
pack notify "movie = m.swf" "caption = Notify" "rectangular_mode = true" "no_frame = 1" "click_to_move = true" \
  "keep_aspect_ratio = 1" "start_playing = true" \
  "horizontal_placement = 0" "vertical_placement = 0" "horizontal_position = 200" "vertical_position = 150"

count() { lines | grep -c -- "$1" || true; }

: > "$trace"
start "$work/notify.exe"
for _ in $(seq 100); do [ -n "$(traced done)" ] && break; sleep 0.1; done
[ "$(traced r)" = "$(( $(traced l) + 600 ))" ] || fail "setwh 600,300 gave a window $(traced l)..$(traced r)"
[ "$(traced nw) $(traced nh)" = "8000 6000" ] || fail "the size notifications carried $(traced nw) x $(traced nh), not the 400 x 300 player"

focus_window Notify
window_rect
x=$((wl + 150)) y=$((wt + 60))
xdotool mousemove "$x" "$y"
sleep 0.3
: > "$trace"
xdotool mousedown 1
# 100 pixels in a second: the first 10 leave the dead zone at once, then 4 every 40 ms.
for i in $(seq 25); do xdotool mousemove $((x + 10 + 90 * i / 25)) "$y"; sleep 0.04; done
xdotool mouseup 1
sleep 0.5
ones=$(count $'SetVariable\tdrag\t1')
zeros=$(count $'SetVariable\tdrag\t0')
echo "drag: $ones times 1, $zeros times 0"
# One write per 40 ms tick; under Wine each move also repaints the window and
# a paint runs the tick once more, so up to twice that. Hundreds would mean
# paints and ticks feeding each other.
[ "$ones" -ge 12 ] && [ "$ones" -le 80 ] || fail "a one-second drag wrote 1 $ones times"
[ "$zeros" = 1 ] || fail "the release wrote 0 $zeros times"
downs=$(count $'WindowMessage\t0x0100\t0x44')
ups=$(count $'WindowMessage\t0x0101\t0x44')
[ "$downs" = "$ones" ] && [ "$ups" = 1 ] || fail "the drag key went down $downs times and up $ups times"
# The last drag write comes before the key up.
[ "$(lines | grep -E $'^SetVariable\tdrag\t0|^WindowMessage\t0x0101\t0x44' | cut -f1 | tr '\n' ' ')" = "SetVariable WindowMessage " ] ||
  fail "the release's key came before its variable"
finish
echo "window notifications: ok"
