#!/usr/bin/env bash
# Start-up benchmark (run by hand): from process start to the first painted
# frame of a packed program with a 50 MB movie and 200 items, against one
# extraction pass of the same payload (pack.exe extract, the engine's reader)
# and against the start of a trivial program, all under Wine in one run.
# One round measures the three one after the other, each after the disk has
# written back what the round before left; a round's figure is
# (first frame - trivial start) / (extraction pass - trivial start), with the
# median trivial start of all rounds, and the goal is <= 1.2. A first round
# warms the caches and is not counted; the result is the median of RUNS
# rounds' figures (15 by default), printed with the middle half of them.
# The machine's own speed still moves between runs of the script: here, on a
# quiet machine, three runs of 15 rounds in a row gave 1.31, 1.41 and 1.23
# (the first frame's median 299, 302 and 256 ms). Compare figures taken in
# one sitting, and run the script three times before trusting a change of
# less than 0.1.
#
#   bash bench/startup_bench.sh [RUNS]
#
# Uses the build trees (bash scripts/build first) and a Wine prefix and
# display of its own in build/win32/startup_bench. To see where a start
# spends its time, set VORLANE_STARTUP_TRACE to a file: each start-up step
# is traced there with the milliseconds since the process was made.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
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
trivial=() extraction=() startup=() figures=()
program=$(winpath "$WORK/program.exe")
# Each measurement starts with nothing left for the disk to write: the
# previous round's files (70 MB extracted, the program's working folder)
# would otherwise be written back while the next one runs, and that, more
# than anything else, made the extraction pass vary.
settle() { sync; sleep 0.2; }
for run in $(seq 0 "$runs"); do
  settle
  t=$(wintool time-run "$(winpath "$WINBIN/wintool.exe")" </dev/null | ms)
  rm -rf "$WORK/out"
  mkdir -p "$WORK/out"
  settle
  e=$(wintool time-run "$(winpath "$WINBIN/pack.exe") extract $program $(winpath "$WORK/out")" </dev/null | ms)
  [ "$(find "$WORK/out" -type f | wc -l)" -ge 201 ] || fail "the extraction pass wrote $(find "$WORK/out" -type f | wc -l) files"
  settle
  # Into a file: the program outlives the timer and would hold a pipe open.
  wintool time-to-paint 336699 "$program" </dev/null >"$WORK/paint.txt" 2>/dev/null || fail "no painted frame"
  s=$(ms <"$WORK/paint.txt")
  wintool close "V_AXEngine main" </dev/null >/dev/null 2>&1 || fail "no main window to close"
  wintool wait-gone "V_AXEngine main" 60 </dev/null >/dev/null 2>&1 || fail "the program did not end"
  if [ "$run" = 0 ]; then
    echo "startup: warming round: trivial $t ms, extraction pass $e ms, first frame $s ms (not counted)"
    continue
  fi
  trivial+=("$t") extraction+=("$e") startup+=("$s")
  echo "startup: round $run: trivial $t ms, extraction pass $e ms, first frame $s ms"
done
# Each round's figure against the median trivial start: a trivial start is
# the noisiest of the three, and its own noise would otherwise enter both
# differences of the figure.
quartile() { LC_ALL=C sort -g | awk -v q="$1" '{v[NR] = $1} END {i = 1 + (NR - 1) * q; f = int(i); print v[f] + (i - f) * (v[f + 1] - v[f])}'; }
t=$(printf '%s\n' "${trivial[@]}" | median)
e=$(printf '%s\n' "${extraction[@]}" | median)
s=$(printf '%s\n' "${startup[@]}" | median)
for i in "${!startup[@]}"; do
  figures+=("$(awk -v t="$t" -v e="${extraction[$i]}" -v s="${startup[$i]}" 'BEGIN { printf "%.3f", (s - t) / (e - t) }')")
done
f=$(printf '%s\n' "${figures[@]}" | median)
low=$(printf '%s\n' "${figures[@]}" | quartile 0.25)
high=$(printf '%s\n' "${figures[@]}" | quartile 0.75)
awk -v t="$t" -v e="$e" -v s="$s" -v f="$f" -v low="$low" -v high="$high" -v n="$runs" 'BEGIN {
  printf "startup: medians of %d rounds: trivial start %.0f ms, extraction pass %.0f ms, first painted frame %.0f ms\n",
         n, t, e, s
  printf "startup: (first frame - trivial) / (extraction - trivial): median of the rounds %.2fx (middle half %.2f to %.2f; goal: within 1.2x)\n",
         f, low, high
}'
