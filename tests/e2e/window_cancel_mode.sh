#!/usr/bin/env bash
# The drag notification at WM_CANCELMODE and WM_ACTIVATEAPP, seen from
# outside: each of them writes "0" to the drag variable and then sends the
# drag key up, whether a drag is armed or not; during a drag it also ends
# the drag, so the window stops following the pointer though the button is
# still down.
source "$(dirname "$0")/window_common.bash"

WM_CANCELMODE=0x001F WM_ACTIVATEAPP=0x001C
window_movie "$work/m.swf" --size 200 150 --frames 2 \
  "1:fs:setdragnotification=drag" "1:fs:setdragnotificationkey=D" "1:fs:getplayerrectangle=done,l,t,r,b"
pack cancel "movie = m.swf" "caption = Cancel" "rectangular_mode = true" "no_frame = 1" "click_to_move = true" \
  "start_playing = true" "horizontal_placement = 0" "vertical_placement = 0" \
  "horizontal_position = 200" "vertical_position = 150"

# stop_notices: the drag variable's writes and the drag key's messages, in order.
stop_notices() { lines | grep -E $'^SetVariable\tdrag\t|^WindowMessage\t0x010[01]\t0x44' | cut -f1-3 | tr '\t\n' ' ;'; }

start "$work/cancel.exe"
wait_traced done
for message in "$WM_CANCELMODE 0" "$WM_ACTIVATEAPP 0" "$WM_ACTIVATEAPP 1"; do
  : > "$trace"
  # shellcheck disable=SC2086
  run "$win/wintool.exe" send "V_AXEngine main" $message >/dev/null || fail "send $message"
  [ "$(stop_notices)" = "SetVariable drag 0;WindowMessage 0x0101 0x44;" ] ||
    fail "message $message without a drag gave: $(stop_notices)"
done
echo "ok WM_CANCELMODE and WM_ACTIVATEAPP without a drag: \"0\", then the key up"

focus_window Cancel
window_rect
x=$((wl + 100)) y=$((wt + 60))
xdotool mousemove "$x" "$y"
sleep 0.3
xdotool mousedown 1
for i in $(seq 10); do xdotool mousemove $((x + 4 * i)) "$y"; sleep 0.04; done
sleep 0.3
window_rect
moved_left=$wl
[ "$moved_left" -gt 200 ] || fail "the drag did not move the window (left $moved_left)"
: > "$trace"
run "$win/wintool.exe" send "V_AXEngine main" $WM_CANCELMODE 0 >/dev/null || fail "send WM_CANCELMODE"
for i in $(seq 10); do xdotool mousemove $((x + 40 + 6 * i)) "$y"; sleep 0.04; done
sleep 0.3
window_rect
xdotool mouseup 1
# Ticks of the drag may come before the cancel; from the cancel on, only its notices.
after=$(stop_notices | sed 's/^\(SetVariable drag 1;WindowMessage 0x0100 0x44;\)*//')
[ "$after" = "SetVariable drag 0;WindowMessage 0x0101 0x44;" ] || fail "cancel during a drag gave: $(stop_notices)"
[ "$wl" = "$moved_left" ] || fail "the window went on following the pointer after WM_CANCELMODE ($moved_left, then $wl)"
echo "ok WM_CANCELMODE during a drag: \"0\", the key up, and the window stays"
finish
echo "window cancel mode: ok"
