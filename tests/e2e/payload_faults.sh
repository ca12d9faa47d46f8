#!/usr/bin/env bash
# The packed program under faults, seen from outside, in a temporary folder
# of this test's own:
# - a run killed during extraction and one killed while playing leave a
#   folder the next run reclaims (number 0), and after that run nothing;
# - ten copies started at once take ten distinct working folders, each
#   complete, and all of them are gone once the copies end;
# - a file another program holds open at exit is retried, stays, and is
#   marked for deletion at the next restart;
# - a temporary folder on a small drive of the test's own that fills up, or
#   on a read-only one, gives the message, a clean exit and no partial item.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

temp=$WORK/temp
files=$WORK/files
mkdir -p "$temp" "$files"
make_movie "$WORK/movie.swf"
quiet() { "$@" </dev/null >/dev/null 2>&1; }
listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' '); }
fields="caption = Items faults test|single_instance = 0|rectangular_mode = 1"

# pack_faults NAME ITEM_LINE...: a program with the common settings.
pack_faults() {
  local name=$1; shift
  local -a lines
  IFS='|' read -r -a lines <<<"$fields"
  pack_program "$WORK/$name.exe" "$WORK/movie.swf" "${lines[@]}" "$@"
}

# start_in TEMP EXE: the program with TMP and TEMP at TEMP (Wine takes them
# from the Windows environment, so a command interpreter sets them).
PIDS=()
start_in() {
  "$RUN" cmd /c "set TMP=$(winpath "$1")&& set TEMP=$(winpath "$1")&& $(winpath "$2")" </dev/null >/dev/null 2>&1 &
  PIDS+=($!)
}
end_started() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -z "${drive:-}" ] || umount "$drive" 2>/dev/null || true
}
trap end_started EXIT
wait_started() {
  local status=0
  for pid in "${PIDS[@]}"; do wait "$pid" || status=$?; done
  PIDS=()
  [ "$status" -eq 0 ] || fail "exit status $status"
}

# Ends the program's own process as a crash or the task manager would.
kill_program() {
  kill -9 "$1"
  wait_started_killed
}
wait_started_killed() {
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  PIDS=()
}
windows_up() {
  local want=$1 count=0
  for _ in $(seq 240); do
    count=$(wintool windows "V_AXEngine main" </dev/null 2>/dev/null | grep -c 'visible=1' || true)
    [ "$count" -ge "$want" ] && return 0
    sleep 0.25
  done
  fail "$count of $want main windows"
}
close_all() {
  quiet wintool close-all "V_AXEngine main" || fail "no main window to close"
  wait_started
}

# --- Killed during extraction, then killed while playing.
parts=400
for i in $(seq $parts); do head -c 100000 /dev/urandom >"$files/part$i.bin"; done
items=()
for i in $(seq $parts); do items+=("item = d | $files/part$i.bin"); done
pack_faults big "${items[@]}"
start_in "$temp" "$WORK/big.exe"
pid=$(program_pid "$WORK/big.exe") || fail "no process for big.exe"
until [ -e "$temp/Vrl_Rt/d/part1.bin" ] || ! kill -0 "$pid" 2>/dev/null; do :; done
kill_program "$pid"
count=$(find "$temp/Vrl_Rt/d" -type f | wc -l)
[ "$count" -ge 1 ] && [ "$count" -lt $parts ] || fail "killed with $count of $parts items written"
echo "killed during extraction with $count of $parts items written"
start_in "$temp" "$WORK/big.exe"
windows_up 1
[ "$(ls "$temp")" = Vrl_Rt ] || fail "after a killed extraction: $(ls "$temp")"
[ "$(find "$temp/Vrl_Rt/d" -type f | wc -l)" -eq $parts ] || fail "not every item extracted"
kill_program "$(program_pid "$WORK/big.exe")"
echo "ok killed during extraction: reclaimed by the next run"
start_in "$temp" "$WORK/big.exe"
windows_up 1
[ "$(ls "$temp")" = Vrl_Rt ] || fail "after a killed run: $(ls "$temp")"
close_all
[ -z "$(ls "$temp")" ] || fail "left after exit: $(listing "$temp")"
echo "ok killed while playing: reclaimed by the next run, nothing left after it"

# --- Ten copies at once.
printf 'one' >"$files/one.txt"
head -c 50000 /dev/urandom >"$files/two.bin"
pack_faults ten "item = d | $files/one.txt" "item = d\\e | $files/two.bin"
for _ in $(seq 10); do start_in "$temp" "$WORK/ten.exe"; done
windows_up 10
expected="Vrl_Rt Vrl_Rt1 Vrl_Rt2 Vrl_Rt3 Vrl_Rt4 Vrl_Rt5 Vrl_Rt6 Vrl_Rt7 Vrl_Rt8 Vrl_Rt9"
[ "$(ls "$temp" | LC_ALL=C sort | tr '\n' ' ')" = "$expected " ] || fail "ten copies: $(ls "$temp" | tr '\n' ' ')"
for folder in "$temp"/*; do
  [ "$(cat "$folder/d/one.txt")" = one ] && cmp -s "$folder/d/e/two.bin" "$files/two.bin" ||
    fail "incomplete: $(listing "$folder")"
done
close_all
[ -z "$(ls "$temp")" ] || fail "left after ten copies: $(listing "$temp")"
echo "ok ten copies: ten folders, all complete, all gone"

# --- A satellite file held open by another program at exit.
printf 'held' >"$files/held.dat"
pack_faults held "item = QUORV.HOLDER:HOLD.EXE | $files/held.dat"
start_in "$temp" "$WORK/held.exe"
windows_up 1
held=$temp/Vrl_Rt/held.dat
[ -f "$held" ] || fail "no satellite file: $(listing "$temp")"
coproc HOLDER { wintool hold "$(winpath "$held")" 30 </dev/null 2>/dev/null; }
read -r -t 20 answer <&"${HOLDER[0]}" || true
[ "${answer%$'\r'}" = held ] || fail "the file could not be held"
close_all
[ -f "$held" ] || fail "the held file went"
pending=$("$RUN" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations \
  </dev/null 2>/dev/null | tr -d '\r')
grep -qiF "$(winpath "$held")" <<<"$pending" || fail "not marked for deletion at restart: $pending"
kill "$HOLDER_PID" 2>/dev/null || true
wait "$HOLDER_PID" 2>/dev/null || true
echo "ok held file: retried, kept and marked for deletion at the next restart"

# --- A small drive of the test's own: full, then read-only.
drive=$WORK/drive
mkdir -p "$drive"
if ! mount -t tmpfs -o size=1m tmpfs "$drive" 2>/dev/null; then
  drive=
  echo "skip small drive: this machine lets the test mount nothing"
  exit 0
fi
head -c 3000000 /dev/urandom >"$files/large.bin"
pack_faults full "item = d | $files/one.txt" "item = d | $files/large.bin"
start_in "$drive" "$WORK/full.exe"
box=$(wintool dialog 30 </dev/null 2>/dev/null | tr -d '\r')
# The reader's message with the system's own words for a full disk.
grep -qE "^text=Stream write error: .*(space|[Dd]isk)" <<<"$box" || fail "full drive: $box"
[ ! -e "$drive/Vrl_Rt/d/large.bin" ] || fail "partial item left on the full drive"
quiet wintool press OK 10 || fail "no OK button"
quiet wintool wait "V_AXEngine main" 10 || true
quiet wintool close-all "V_AXEngine main" || true
wait_started
[ -z "$(ls "$drive")" ] || fail "left on the full drive: $(listing "$drive")"
echo "ok full drive: the message, a clean exit, nothing left"

mount -o remount,ro "$drive"
start_in "$drive" "$WORK/full.exe"
box=$(wintool dialog 30 </dev/null 2>/dev/null | tr -d '\r')
grep -qxF "text=Can't create dir $(winpath "$drive")\\Vrl_Rt" <<<"$box" || fail "read-only drive: $box"
quiet wintool press OK 10 || fail "no OK button"
quiet wintool wait "V_AXEngine main" 10 || true
quiet wintool close-all "V_AXEngine main" || true
wait_started
umount "$drive"
drive=
echo "ok read-only drive: the message and a clean exit"
