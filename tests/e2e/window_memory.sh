#!/usr/bin/env bash
# Loading a 100 MB movie, stored (FWS) and compressed (CWS, 100 MB once
# inflated): the peak memory of the process is measured against the same
# program with a tiny movie, and no large temporary file appears. The engine
# hands the player a stream over the chunks the payload arrived in and frees
# each chunk once the player has read past it, so at the peak the movie is
# held about once: the player's own copy.
source "$(dirname "$0")/moviewin_common.bash"

mib=$((1024 * 1024))
movie "$work/tiny.swf" --size 200 150
movie "$work/huge.swf" --size 200 150 --padding $((100 * mib))
movie "$work/huge_cws.swf" --size 200 150 --padding $((100 * mib)) --compressed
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
pack huge_cws "movie = huge_cws.swf" "caption = Huge compressed" "${common[@]}"
base=$(peak "$work/tiny.exe")
movie_kb=$((size / 1024))
for name in huge huge_cws; do
  high=$(peak "$work/$name.exe")
  extra=$((high - base))
  echo "moviewin memory: $name.swf $(($(stat -c %s "$work/$name.swf") / 1024)) kB on disk, $movie_kb kB inflated;" \
    "peak $base kB with a tiny movie, $high kB with it; extra $extra kB =" \
    "$(awk "BEGIN {printf \"%.2f\", $extra / $movie_kb}") movie copies"
  # More than about one copy would mean the engine's copy outlived the player's
  # load, or a block grew and copied itself on the way.
  [ "$extra" -le $((movie_kb * 11 / 10)) ] || fail "the 100 MB movie $name cost $extra kB"
done
