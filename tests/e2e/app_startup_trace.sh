#!/usr/bin/env bash
# The start-up trace seen from outside. With VORLANE_STARTUP_TRACE naming a
# file, a packed program appends the label of every start-up and show step
# as it runs, with the milliseconds since its process was made (never
# decreasing), in the order of the start-up routine and the show step; a
# full-screen start runs the whole show step, the remembered position's "23"
# included, before full-screen is requested. Without the variable nothing is
# written, beside the program or anywhere in its folder.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

make_movie "$WORK/movie.swf"
pack_program "$WORK/normal.exe" "$WORK/movie.swf" "caption = Trace normal"
pack_program "$WORK/full.exe" "$WORK/movie.swf" "caption = Trace full" "forced_full_screen = true" \
  "remember_position = true"

startup='1 2 3 4 5 6 7 7a 10 10a 12 13 14 22 Load_flash 11 15 16 17'
show='18 19 20 21 23 24 25 26 27'

# labels TRACE: the labels after the date line, blanks as "_"; checks the times.
labels() {
  local trace=$1
  tr -d '\r' < "$trace" | awk -F'\t' '
    NF != 2 || $2 !~ /^[0-9]+$/ { next }
    $1 ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] / { next }
    { if ($2 + 0 < last) { print "DECREASING"; exit } last = $2 + 0; gsub(/ /, "_", $1); printf "%s ", $1 }'
}

for name in normal full; do
  trace=$WORK/$name.trace
  VORLANE_STARTUP_TRACE=$(winpath "$trace") start_engine "$WORK/$name.exe"
  main_window >/dev/null
  for _ in $(seq 100); do grep -q $'^27\t' "$trace" 2>/dev/null && break; sleep 0.1; done
  close_engine
  got=$(labels "$trace")
  [ "$got" = "$startup $show " ] || fail "$name start traced: $got"
  grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}'$'\t' <(tr -d '\r' < "$trace") || fail "$name: no date line"
done
echo "ok the start-up and show steps are traced in order with non-decreasing times"
echo "ok a full-screen start runs the show step in full (\"23\" between \"21\" and \"24\")"

rm -f "$WORK"/*.trace
touch "$WORK/before"
start_engine "$WORK/normal.exe"
main_window >/dev/null
close_engine
written=$(find "$WORK" -newer "$WORK/before" -type f)
[ -z "$written" ] || fail "written without the switch: $written"
echo "ok without VORLANE_STARTUP_TRACE nothing is written"
