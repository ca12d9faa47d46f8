#!/usr/bin/env bash
# The main window's life seen from outside: the command line reaches the
# movie as "Param1".."ParamN" and "ParamCount", the movie's FSCommands reach
# the engine through the player's events, WM_CLOSE runs the close and
# destroy steps and the process ends with status 0, and a second run starts
# cleanly.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

make_movie "$WORK/movie.swf" --fscommand hello world
pack_program "$WORK/life.exe" "$WORK/movie.swf" "caption = Lifecycle test" "rectangular_mode = true"

trace=$WORK/trace.txt
export FLASH_STANDIN_TRACE
FLASH_STANDIN_TRACE=$(winpath "$trace")

for run in first second; do
  rm -f "$trace"
  start_engine "$WORK/life.exe" alpha "/m:1" "two words"
  line=$(main_window)
  [ "$(field title "$line")" = '"Lifecycle' ] || fail "$run run: caption in $line"
  # Frame 1's command is raised on the first tick of the player's clock.
  for _ in $(seq 100); do grep -q "^FSCommand" "$trace" 2>/dev/null && break; sleep 0.1; done
  # The player paints the movie's background colour into the (rectangular) client area.
  IFS=, read -r cl ct cr cb <<<"$(field client "$line")"
  pixel=
  for _ in $(seq 50); do
    DISPLAY=":$(head -1 "$VORLANE_WINTEST/display")" import -window root "$WORK/shot-$run.png"
    pixel=$(convert "$WORK/shot-$run.png" -crop "1x1+$(((cl + cr) / 2))+$(((ct + cb) / 2))" txt:- |
            grep -o '#[0-9A-F]\{6\}' | head -1)
    [ "$pixel" = "#336699" ] && break
    sleep 0.2
  done
  [ "$pixel" = "#336699" ] || fail "$run run: client centre is $pixel, wanted the movie's #336699"
  close_engine
  tr -d '\r' < "$trace" > "$WORK/trace-$run.txt"
  for expected in "SetVariable	Param1	alpha" "SetVariable	Param2	/m:1" "SetVariable	Param3	two words" \
                  "SetVariable	ParamCount	3" "FSCommand	hello	world"; do
    grep -qxF "$expected" "$WORK/trace-$run.txt" || fail "$run run: trace lacks '$expected': $(cat "$WORK/trace-$run.txt")"
  done
  # The variables are set in order, ParamCount last.
  grep "^SetVariable" "$WORK/trace-$run.txt" | cut -f2 | tr '\n' ' ' | grep -qx "Param1 Param2 Param3 ParamCount " ||
    fail "$run run: variable order: $(grep '^SetVariable' "$WORK/trace-$run.txt" | cut -f2 | tr '\n' ' ')"
  wintool wait-gone "V_AXEngine main" 10 || fail "$run run: main window still there"
  echo "ok $run run"
done

# Without arguments the count is 0.
rm -f "$trace"
start_engine "$WORK/life.exe"
main_window >/dev/null
close_engine
tr -d '\r' < "$trace" | grep -qxF "SetVariable	ParamCount	0" || fail "no ParamCount 0"
echo "ok no arguments"
