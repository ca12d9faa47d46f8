#!/usr/bin/env bash
# The player's own context menu (right-clicks go to the player) as the engine
# edits it, seen through the stand-in's trace of the menu it showed: with
# every engine switch 0 and nothing hidden it is the player's menu as made;
# with the Setup switch 1 and the Close switch 2 it ends with a separator,
# Setup and Close, choosing Setup opens the Setup dialog and choosing Close
# ends the program;
# hidden items go with the separators they would strand, the custom menu
# lines follow one separator, and choosing a line reaches the movie.
source "$(dirname "$0")/moviewin_common.bash"

movie "$work/m.swf" --size 200 150 --background 2040C0
common=("rectangular_mode = true" "no_frame = 1" "default_display_right = 1"
  "show_minimize_item = 0" "show_always_on_top_item = 0" "show_sound_item = 0")
trace=$work/trace.txt
FLASH_STANDIN_TRACE=$(winpath "$trace")
export FLASH_STANDIN_TRACE

# right_click NAME: opens the player's menu on the program's window.
right_click() {
  focus_window "$1"
  window_rect
  xdotool mousemove $((wl + 60)) $((wt + 50))
  sleep 0.3
  xdotool click 3
  sleep 0.8
}

# shown: what the last menu shown held, once it has closed.
shown() {
  local line
  for _ in $(seq 50); do
    line=$(grep -a $'^MenuShown\t' "$trace" | tail -1 | cut -f2 | tr -d '\r')
    [ -n "$line" ] && break
    sleep 0.1
  done
  echo "$line"
}

bare='Zoom In=20042|Zoom Out=20030|100%=20046|-|Quality>|-|*Play=20039|*Loop=20043|-|Rewind=20025|Forward=20040|Back=20041|-|About Vorlane Player...=20000'

pack plain "${common[@]}" "movie = m.swf" "caption = Plain menu" "show_setup_item = 0" "show_close_item = 0"
start "$work/plain.exe"
right_click "Plain menu"
xdotool key Escape
[ "$(shown)" = "$bare" ] || fail "the menu without engine items: '$(shown)'"
echo "ok unchanged menu"
finish

: > "$trace"
pack engine "${common[@]}" "movie = m.swf" "caption = Engine menu" "show_setup_item = 1" "show_close_item = 2"
start "$work/engine.exe"
right_click "Engine menu"
shot "$work/menu.png"
# From nothing chosen, Up takes the last item (Close); twice, Setup.
xdotool key Up Up
sleep 0.2
xdotool key Return
[ "$(shown)" = "$bare|-|Setup...=40007|Close=40006" ] || fail "the menu with Setup and Close: '$(shown)'"
echo "ok separator, Setup and Close appended"
"$src/tests/support/wine-run" "$win/wintool.exe" wait TSetupFrm 20 > /dev/null || fail "Setup from the player's menu opened no dialog"
echo "ok Setup from the player's menu opens the Setup dialog"
"$src/tests/support/wine-run" "$win/wintool.exe" close TSetupFrm > /dev/null || fail "no Setup dialog to close"
"$src/tests/support/wine-run" "$win/wintool.exe" wait-gone TSetupFrm 10 > /dev/null || fail "the Setup dialog stayed"
: > "$trace"
right_click "Engine menu"
xdotool key Up
sleep 0.2
xdotool key Return
[ "$(shown)" = "$bare|-|Setup...=40007|Close=40006" ] || fail "the menu shown again: '$(shown)'"
probe gone 30 || fail "choosing Close left the main window"
status=0
wait "$program" || status=$?
program=
[ "$status" = 0 ] || fail "exit status $status after Close"
echo "ok Close from the player's menu ends the program"

: > "$trace"
python3 "$src/tests/e2e/player_movie.py" "$work/lines.swf" "fs setmenunotification 65,choice"
pack lines "${common[@]}" "movie = lines.swf" "caption = Lines menu" "show_setup_item = 0" "show_close_item = 0" \
  "hidden_items = -2, 20000" 'custom_menu_lines = "Hello\n\nWorld"'
start "$work/lines.exe"
right_click "Lines menu"
xdotool key Up
sleep 0.2
xdotool key Return
lines='Zoom In=20042|Zoom Out=20030|100%=20046|-|Play=20039|*Loop=20043|-|Rewind=20025|Forward=20040|Back=20041|-|Hello=41000|-|World=41002'
[ "$(shown)" = "$lines" ] || fail "the menu with hidden items and lines: '$(shown)'"
for _ in $(seq 50); do grep -aq $'^SetVariable\tchoice\tWorld' "$trace" && break; sleep 0.1; done
grep -aq $'^SetVariable\tchoice\tWorld' "$trace" || fail "choosing World did not reach the movie: $(grep -a Set "$trace")"
echo "ok hidden items, custom lines, and a chosen line reaches the movie"
finish
echo "interception menu: ok"
