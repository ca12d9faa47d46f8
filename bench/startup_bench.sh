#!/usr/bin/env bash
# Start-up benchmark (run by hand): from process start to the first painted
# frame of a packed program with a 50 MB movie and 200 items, against one
# extraction pass of the same payload (pack.exe extract, the engine's reader)
# and against the start of a trivial program, all under Wine in one run.
# Each is measured RUNS times (5 by default); the medians are compared:
#   (start-up - trivial start) / (extraction pass - trivial start), goal <= 1.2.
#
#   bash bench/startup_bench.sh [RUNS]
#
# Uses the build trees (bash scripts/build first) and a Wine prefix and
# display of its own in build/win32/startup_bench.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
root=$PWD
export VORLANE_SOURCE_DIR=$root VORLANE_WIN_BIN=$root/build/win32/bin VORLANE_NATIVE_BIN=$root/build/native/bin
export VORLANE_WORK=$root/build/win32/startup_bench/work VORLANE_WINTEST=$root/build/win32/startup_bench/env
tests/support/wine-env start "$VORLANE_WINTEST" "$VORLANE_WIN_BIN" >/dev/null
source tests/tools/e2e_common.bash
trap 'end_leftover_engine; tests/support/wine-env stop "$VORLANE_WINTEST" >/dev/null 2>&1 || true' EXIT

# The movie: a blue stage and 50 MB that do not compress, in a tag the player skips.
python3 - "$WORK/movie.swf" <<'PY'
import os, sys
sys.path.insert(0, 'tools/swf')
from swfgen import END, SHOW_FRAME, TWIPS, frame_header, rect, swf_file, tag
body = tag(9, bytes([0x33, 0x66, 0x99])) + tag(777, os.urandom(50 * 1024 * 1024)) + SHOW_FRAME + END
with open(sys.argv[1], 'wb') as out:
    out.write(swf_file(frame_header(rect(0, 320 * TWIPS, 0, 240 * TWIPS), 12, 1) + body))
PY
mkdir -p "$WORK/items"
items=()
for i in $(seq 200); do
  head -c 100000 /dev/urandom >"$WORK/items/item$i.bin"
  items+=("item = data | $WORK/items/item$i.bin")
done
pack_program "$WORK/program.exe" "$WORK/movie.swf" "caption = Start-up benchmark" "rectangular_mode = 1" \
  "no_frame = 1" "${items[@]}"
echo "startup: program $(($(stat -c %s "$WORK/program.exe") / 1024)) kB: a $(($(stat -c %s "$WORK/movie.swf") / 1024)) kB" \
  "movie and 200 items of 100,000 bytes"

ms() { tr -d '\r' | sed -n 's/^ms=//p'; }
median() { LC_ALL=C sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
trivial=() extraction=() startup=()
program=$(winpath "$WORK/program.exe")
for run in $(seq "$runs"); do
  trivial+=("$(wintool time-run "$(winpath "$WINBIN/wintool.exe")" </dev/null | ms)")
  rm -rf "$WORK/out"
  mkdir -p "$WORK/out"
  extraction+=("$(wintool time-run "$(winpath "$WINBIN/pack.exe") extract $program $(winpath "$WORK/out")" </dev/null | ms)")
  [ "$(find "$WORK/out" -type f | wc -l)" -ge 201 ] || fail "the extraction pass wrote $(find "$WORK/out" -type f | wc -l) files"
  # Into a file: the program outlives the timer and would hold a pipe open.
  wintool time-to-paint 336699 "$program" </dev/null >"$WORK/paint.txt" 2>/dev/null || fail "no painted frame"
  startup+=("$(ms <"$WORK/paint.txt")")
  wintool close "V_AXEngine main" </dev/null >/dev/null 2>&1 || fail "no main window to close"
  wintool wait-gone "V_AXEngine main" 60 </dev/null >/dev/null 2>&1 || fail "the program did not end"
  sleep 1
  echo "startup: run $run: trivial ${trivial[-1]} ms, extraction pass ${extraction[-1]} ms, first frame ${startup[-1]} ms"
done
t=$(printf '%s\n' "${trivial[@]}" | median)
e=$(printf '%s\n' "${extraction[@]}" | median)
s=$(printf '%s\n' "${startup[@]}" | median)
awk -v t="$t" -v e="$e" -v s="$s" 'BEGIN {
  printf "startup: medians: trivial start %.0f ms, extraction pass %.0f ms, first painted frame %.0f ms\n", t, e, s
  printf "startup: (first frame - trivial) / (extraction - trivial) = %.0f / %.0f = %.2fx (goal: within 1.2x)\n",
         s - t, e - t, (s - t) / (e - t)
}'
