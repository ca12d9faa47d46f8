#!/usr/bin/env bash
# With keyboard interaction on, F10 reaches the movie as WM_KEYDOWN (not as a
# system key); with it off, no key reaches the movie. Ctrl+C typed becomes
# the player's copy command. The stand-in's trace shows what reached it.
source "$(dirname "$0")/moviewin_common.bash"

movie "$work/m.swf" --size 200 150 --background 2040C0
common=("movie = m.swf" "rectangular_mode = true" "no_frame = 1" "start_playing = true")
trace=$work/trace.txt
FLASH_STANDIN_TRACE=$(winpath "$trace")
export FLASH_STANDIN_TRACE

press_keys() {
  focus_window "$1"
  window_rect
  xdotool mousemove $((wl + 20)) $((wt + 20)) click 1
  sleep 0.3
  xdotool key F10
  sleep 0.2
  xdotool key ctrl+c
  sleep 0.4
}

pack keys "${common[@]}" "caption = Keys"
start "$work/keys.exe"
press_keys Keys
grep -q $'WindowMessage\t0x0100\t0x79' "$trace" || fail "F10 did not reach the movie as WM_KEYDOWN: $(cat "$trace")"
if grep -q $'WindowMessage\t0x0104' "$trace"; then fail "F10 reached the movie as a system key"; fi
grep -q $'WindowMessage\t0x0111\t0xE122' "$trace" || fail "Ctrl+C did not become the copy command"
finish

: > "$trace"
pack nokeys "${common[@]}" "caption = NoKeys" "policy_keyboard_interaction = 0"
start "$work/nokeys.exe"
press_keys NoKeys
if grep -qE $'WindowMessage\t0x010[0-9]' "$trace"; then fail "a key reached the movie"; fi
grep -q $'WindowMessage\t0x0201' "$trace" || fail "the click did not reach the movie, so the test saw nothing"
finish
echo "moviewin keys: ok"
