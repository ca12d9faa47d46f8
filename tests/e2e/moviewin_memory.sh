#!/usr/bin/env bash
# Loading a 100 MB movie: the peak memory of the process is measured against
# the same program with a tiny movie, and no large temporary file appears.
# The engine hands the player a stream over the block the payload arrived in;
# what remains above one copy is the player's own copy of the movie.
source "$(dirname "$0")/moviewin_common.bash"

mib=$((1024 * 1024))
movie "$work/tiny.swf" --size 200 150
movie "$work/huge.swf" --size 200 150 --padding $((100 * mib))
size=$(stat -c %s "$work/huge.swf")

# peak EXE: the process's peak resident size in kB once its movie plays.
peak() {
  "$src/tests/support/wine-run" "$1" &
  program=$!
  probe wait 120 || fail "no main window from $1"
  sleep 1
  local hwm
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$program/status")
  find "$VORLANE_WINTEST/prefix/drive_c" -size +50M > "$work/large_files.txt"
  finish
  [ ! -s "$work/large_files.txt" ] || fail "large files appeared: $(cat "$work/large_files.txt")"
  echo "$hwm"
}

common=("rectangular_mode = true" "no_frame = 1" "start_playing = true")
pack tiny "movie = tiny.swf" "caption = Tiny" "${common[@]}"
pack huge "movie = huge.swf" "caption = Huge" "${common[@]}"
base=$(peak "$work/tiny.exe")
high=$(peak "$work/huge.exe")
extra=$((high - base))
movie_kb=$((size / 1024))
echo "moviewin memory: movie $movie_kb kB; peak $base kB with a tiny movie, $high kB with the 100 MB movie;" \
  "extra $extra kB = $(awk "BEGIN {printf \"%.2f\", $extra / $movie_kb}") movie copies"
# One copy in the engine plus the player's own; more would mean a copy on the way
# (or a block that grew and copied itself while the payload was read).
[ "$extra" -lt $((movie_kb * 23 / 10)) ] || fail "the 100 MB movie cost $extra kB"
