#!/usr/bin/env bash
# Load: a movie raising about 1,000 FSCommands a second (registry reads that
# each write the in-memory file "ReadReg.txt", registry writes and window
# moves) for LOAD_SECONDS (60 by default). The program's resident and
# virtual memory and its kernel handles (from the system's handle table) are
# taken after a warm-up and at the end, printed, and must not have grown
# beyond a small margin; the commands raised are counted from the stand-in's
# trace. (Wine counts no GDI or USER objects per process.)
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

seconds=${LOAD_SECONDS:-60}
warmup=5
key='Software\VorlaneE2E\Load'
"$RUN" reg add "HKCU\\$key" /v Count /t REG_DWORD /d 7 /f >/dev/null 2>&1 || fail "registry"

# 25 frames a second, 40 commands a frame.
commands=()
for i in $(seq 14); do commands+=("exec=vcommand:readreg:INT:HKEY_CURRENT_USER\\$key\\Count"); done
for i in $(seq 13); do commands+=("exec=vcommand:writereg:INTEGER:HKEY_CURRENT_USER\\$key\\Written=$i"); done
for i in $(seq 13); do commands+=("rur.win.setxy=$((100 + i * 5)),$((80 + i * 3))"); done
python3 "$SRC/tests/e2e/commands_movie.py" "$WORK/load.swf" --every-frame 2 --rate 25 "${commands[@]}"
pack_program "$WORK/load.exe" "$WORK/load.swf" "caption = Commands load test" "loop = true" \
  "rectangular_mode = 1"

trace=$WORK/trace.txt
"$RUN" cmd /c "set FLASH_STANDIN_TRACE=$(winpath "$WORK")\\trace.txt&& $(winpath "$WORK/load.exe")" \
  </dev/null >/dev/null 2>&1 &
ENGINE_PID=$!
line=$(wintool wait "V_AXEngine main" 30 </dev/null 2>/dev/null | tr -d '\r') || fail "no main window"
winpid=$(field pid "$line")
unixpid=$(program_pid "$WORK/load.exe") || fail "no process for load.exe"

# sample: "resident_kB virtual_kB handles fscommands_so_far"
sample() { echo "$(program_sample "$unixpid" "$winpid") $(grep -c $'^FSCommand\t' "$trace" || true)"; }
sleep "$warmup"
read -r rss0 virtual0 handles0 count0 <<<"$(sample)"
sleep $((seconds - warmup))
read -r rss1 virtual1 handles1 count1 <<<"$(sample)"
quiet_close() { wintool close "V_AXEngine main" </dev/null >/dev/null 2>&1 || fail "no main window to close"; finish_engine; }
quiet_close
"$RUN" reg delete "HKCU\\$key" /f >/dev/null 2>&1 || true

rate=$(((count1 - count0) / (seconds - warmup)))
echo "commands load: ${seconds} s, $count1 FSCommands raised, $rate a second after the warm-up"
echo "commands load: at ${warmup} s resident $rss0 kB, virtual $virtual0 kB, handles $handles0;" \
  "at ${seconds} s resident $rss1 kB, virtual $virtual1 kB, handles $handles1"
# The movie asks for 1,000 a second; a slow machine delivers fewer frames, but
# a load that hardly reaches the engine tests nothing.
[ "$rate" -ge 250 ] || fail "only $rate commands a second reached the engine"
# Flat: a leak of a few bytes per command would add megabytes over the run.
[ "$rss1" -le $((rss0 + 4096)) ] || fail "resident memory grew from $rss0 kB to $rss1 kB"
[ "$virtual1" -le $((virtual0 + 8192)) ] || fail "virtual memory grew from $virtual0 kB to $virtual1 kB"
[ "$handles0" -gt 0 ] || fail "no handle count for the program"
[ "$handles1" -le $((handles0 + 8)) ] || fail "handles grew from $handles0 to $handles1"
