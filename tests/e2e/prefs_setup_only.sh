#!/usr/bin/env bash
# Setup-only mode ("/C", any letter case): the main window stays out of
# sight and the movie is not loaded, only the Setup dialog opens; closing it
# ends the program with status 0 and leaves no window. A program file name
# of 255 characters still gets its own key.
source "$VORLANE_SOURCE_DIR/tests/e2e/prefs_common.bash" || exit 1

make_movie "$WORK/movie.swf"
pack_program "$WORK/only.exe" "$WORK/movie.swf" "setup_caption = Only the dialog"
trace=$WORK/trace.txt
export FLASH_STANDIN_TRACE
FLASH_STANDIN_TRACE=$(winpath "$trace")

start_engine "$WORK/only.exe" /c
line=$(wintool wait TSetupFrm 30) || fail "no Setup dialog"
[ "$(field title "$line")" = '"Only' ] || fail "dialog caption: $line"
main=$(wintool windows "V_AXEngine main" | tr -d '\r' | head -1)
[ -n "$main" ] || fail "no main window"
[ "$(field rect "$main")" = "-32000,-32000,-32000,-32000" ] || fail "main window in sight: $main"
if [ -f "$trace" ] && tr -d '\r' < "$trace" | grep -q "^Load	"; then fail "the movie was loaded: $(cat "$trace")"; fi
close_setup
echo "ok /c opens only the dialog; closing it ends the program"

# 251 characters and ".exe": the longest file name there is, in the root
# of drive C: so that its whole path still fits the system's path limit.
long=$(printf 'p%.0s' $(seq 251)).exe
drive_c=$VORLANE_WINTEST/prefix/drive_c
cp "$WORK/only.exe" "$drive_c/$long"
trap 'rm -f "$drive_c/$long"; end_leftover_engine' EXIT
reg delete "$PREFS_ROOT\\$long" /f >/dev/null || true
open_setup "C:\\$long"
[ "$(field checked "$(child 101)")" = 1 ] || fail "long name: mouse default $(child 101)"
wintool click TSetupFrm 101 || fail "no mouse box"
close_setup
[ "$(reg_value "$long" MouseInteraction)" = 0 ] || fail "long name: key holds $(reg_values "$long")"
reg delete "$PREFS_ROOT\\$long" /f >/dev/null || true
echo "ok a 255-character program name keeps its preferences"
