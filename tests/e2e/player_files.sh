#!/usr/bin/env bash
# The player's file calls answered by the engine, seen through the stand-in's
# trace: "EngineVars.txt" under any folder gives EnginePresent=1, each
# "readreg:" answer arrives whole as 'ReadReg.txt' (in any letter case), and
# 'local%' and 'vtemp%' paths reach the program's own folder and its
# working folder, with the registered and with the built-in player.
source "$(dirname "$0")/moviewin_common.bash"

key='Software\VorlaneE2E\Interception'
"$src/tests/support/wine-run" reg delete "HKCU\\$key" /f > /dev/null 2>&1 || true
level="HKEY_CURRENT_USER\\$key\\Level"

mkdir -p "$work/data"
printf 'Level1=beside the program' > "$work/data/level1.txt"
printf 'Level2=from the working folder' > "$work/level2.txt"
python3 "$src/tests/e2e/player_movie.py" "$work/files.swf" \
  "load movies/data/EngineVars.txt" \
  "report EnginePresent; fs exec vcommand:writereg:$level=fortytwo; fs exec vcommand:readreg:$level=none; load readreg.TXT" \
  "report RegFound; report RegValue; fs exec vcommand:writereg:$level=seven; fs exec vcommand:readreg:$level=none; load x/ReadReg.txt" \
  "report RegValue; load C:\\Movies\\Game\\local%/data/level1.txt; load vtemp%/data/level2.txt" \
  "report Level1; report Level2"
trace=$work/trace.txt
FLASH_STANDIN_TRACE=$(winpath "$trace")
export FLASH_STANDIN_TRACE
pack files "movie = files.swf" "caption = Interception files" "item = data | level2.txt"

start "$work/files.exe"
got() { grep -a $'^FSCommand\tgot\t' "$trace" | cut -f3 | tr -d '\r'; }
for _ in $(seq 100); do [ "$(got | wc -l)" -ge 6 ] && break; sleep 0.1; done
answers=$(got | paste -sd '|')
expected='1|value|fortytwo|seven|beside the program|from the working folder'
[ "$answers" = "$expected" ] || fail "the movie got '$answers', expected '$expected'; trace: $(grep -a File "$trace")"
echo "ok EngineVars, readreg twice, local% and vtemp%"
grep -aq $'^FileText\tEnginePresent=1' "$trace" || fail "the stand-in did not read EngineVars.txt"
finish

# The same through the built-in player, loaded from the working folder.
: > "$trace"
pack builtin "movie = files.swf" "caption = Interception built-in" "item = data | level2.txt" "player = built-in"
start "$work/builtin.exe"
for _ in $(seq 100); do [ "$(got | wc -l)" -ge 6 ] && break; sleep 0.1; done
answers=$(got | paste -sd '|')
[ "$answers" = "$expected" ] || fail "the built-in player's movie got '$answers', expected '$expected'"
echo "ok the same through the built-in player"
finish

# "system, then built-in" where the registered control is too old: it is made,
# judged too old and freed (its library may stay loaded), and the calls that
# get replaced must still be the built-in player's own.
: > "$trace"
pack fallback "movie = files.swf" "caption = Interception fallback" "item = data | level2.txt" \
  "player = system, then built-in"
FLASH_STANDIN_VERSION=1.0 start "$work/fallback.exe"
for _ in $(seq 100); do [ "$(got | wc -l)" -ge 6 ] && break; sleep 0.1; done
answers=$(got | paste -sd '|')
[ "$answers" = "$expected" ] || fail "after the registered control was refused the movie got '$answers', expected '$expected'"
grep 'InPlaceActivate' "$trace" | tail -1 | grep -qi 'Vrl_Rt[0-9]*\\Flash.ocx' || fail "not the built-in player: $(grep InPlaceActivate "$trace")"
echo "ok the same after a refused registered control"
finish

# The movie replaces 'ReadReg.txt' again and again right after asking for
# it, while the control reads it on a worker thread: every answer that
# arrives is one whole answer.
: > "$trace"
a=$(printf 'A%.0s' $(seq 1500)) b=$(printf 'B%.0s' $(seq 2500))
nothing="HKEY_CURRENT_USER\\$key\\Missing\\Value"
replace="fs exec vcommand:readreg:$nothing=$a; fs exec vcommand:readreg:$nothing=$b"
python3 "$src/tests/e2e/player_movie.py" "$work/stress.swf" \
  "fs exec vcommand:readreg:$nothing=$a" \
  "load ReadReg.txt; $replace; $replace; $replace; $replace; $replace" \
  "report RegValue; goto 2"
pack stress "movie = stress.swf" "caption = Interception stress"
start "$work/stress.exe"
for _ in $(seq 150); do [ "$(got | wc -l)" -ge 15 ] && break; sleep 0.1; done
[ "$(got | wc -l)" -ge 15 ] || fail "only $(got | wc -l) answers arrived"
torn=$(got | grep -cvE '^(A{1500}|B{2500})$' || true)
[ "$torn" = 0 ] || fail "$torn torn answers: $(got | grep -vE '^(A{1500}|B{2500})$' | head -1 | cut -c1-80)..."
echo "ok $(got | wc -l) answers read while replaced, none torn"
finish
"$src/tests/support/wine-run" reg delete "HKCU\\$key" /f > /dev/null 2>&1 || true
echo "interception files: ok"
