#!/usr/bin/env bash
# Keys typed into the running program and messages sent by another one:
# WM_USER+119 answers 1; WM_USER+12 with wParam 1 is ignored, with 0 the
# program closes; with Esc not set to close, Esc does nothing; Ctrl+Shift+Q
# does nothing although Ctrl+Q is enabled, and Ctrl+Q closes; with Esc set
# to close, Esc closes.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1
DISPLAY=":$(head -1 "$VORLANE_WINTEST/display")"
export DISPLAY

make_movie "$WORK/movie.swf"
common=("rectangular_mode = true" "no_frame = 1")
pack_program "$WORK/keys.exe" "$WORK/movie.swf" "${common[@]}" "caption = KeysTest" "enabled_shortcuts = 20007"
pack_program "$WORK/escape.exe" "$WORK/movie.swf" "${common[@]}" "caption = EscapeTest" "escape_closes = 1"

quiet() { "$@" </dev/null >/dev/null 2>&1; }
running() { quiet wintool wait "V_AXEngine main" 0.5; }
focus() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -1)
  [ -n "$id" ] || fail "no X window named $1"
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  local line; line=$(main_window)
  IFS=, read -r cl ct _ _ <<<"$(field client "$line")"
  xdotool mousemove $((cl + 20)) $((ct + 20)) click 1
  sleep 0.3
}

start_engine "$WORK/keys.exe"
main_window >/dev/null
[ "$(wintool send "V_AXEngine main" 0x477 </dev/null | tr -d '\r')" = "result=1" ] || fail "WM_USER+119 did not answer 1"
quiet wintool post "V_AXEngine main" 0x40C 1
sleep 0.5
running || fail "WM_USER+12 with wParam 1 closed the program"
focus KeysTest
xdotool key Escape
xdotool key ctrl+shift+q
sleep 1
running || fail "Esc or Ctrl+Shift+Q closed the program"
xdotool key ctrl+q
finish_engine
echo "ok probe answered 1, WM_USER+12 1 ignored, Esc and Ctrl+Shift+Q ignored, Ctrl+Q closed"

start_engine "$WORK/keys.exe"
main_window >/dev/null
quiet wintool post "V_AXEngine main" 0x40C 0
finish_engine
echo "ok WM_USER+12 with wParam 0 closed the program"

start_engine "$WORK/escape.exe"
main_window >/dev/null
focus EscapeTest
xdotool key Escape
finish_engine
echo "ok Esc closes when set to"
