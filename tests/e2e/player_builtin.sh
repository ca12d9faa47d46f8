#!/usr/bin/env bash
# The built-in player: a program packed with our own player control plays in
# a prefix where nothing was registered, registers nothing and leaves no
# file; the author's order decides between it and the registered control
# (by version); a movie newer than both gets the missing-player help; two
# copies at once each run their own copy; and a player item that cannot be
# one leads to the next choice or the help, never a crash.
source "$(dirname "$0")/moviewin_common.bash"
clsid='{D27CDB6E-AE6D-11CF-96B8-444553540000}'

# pack_player NAME ORDER [LIBRARY] MOVIE : a rectangular program with that player order.
pack_player() {
  local name=$1 order=$2 library=$3 movie=$4
  local lines=("movie = $movie" "caption = Built-in" "rectangular_mode = 1" "player = $order")
  [ -n "$library" ] && lines+=("player_library = $library")
  pack "$name" "${lines[@]}"
}

# temp_folders: the working folders left in the prefix's temporary folder.
temp_folders() { find "$utemp" -maxdepth 1 -name 'Vrl_Rt*' 2> /dev/null | sort; }

# missing_help EXE : the program shows the missing-player box, and ends cleanly after OK.
missing_help() {
  "$src/tests/support/wine-run" "$1" &
  program=$!
  probe dialog 40 > "$work/help.txt" || fail "$1: no missing-player box"
  grep -q 'version' "$work/help.txt" || fail "$1: box text: $(cat "$work/help.txt")"
  probe press OK || fail "$1: no OK button"
  wait "$program" || fail "$1: exit status $?"
  program=
  probe gone 10 || fail "$1: the main window stayed"
}

movie "$work/red.swf" --size 200 150 --version 7 --background CC0000
movie "$work/as3.swf" --size 200 150 --version 10 --background 00CC00
cp "$win/player_without_factory.dll" "$work/nofactory.dll"
cp "$win/player_refusing_factory.dll" "$work/refusing.dll"
printf 'not a library at all' > "$work/notdll.ocx"
pack_player builtin "built-in" "" red.swf
pack_player system "system" "" red.swf
pack_player fallback "system, then built-in" "" red.swf
pack_player as3 "built-in" "" as3.swf
pack_player nofactory "built-in" nofactory.dll red.swf
pack_player refusing "built-in" refusing.dll red.swf
pack_player notdll "built-in" notdll.ocx red.swf
"$native/pack" list "$work/builtin.exe" | grep -q "^Vorlane Built-in Player	Flash.ocx	" || fail "no player item"
# The player is the last item: a byte changed in its compressed data damages it.
cp "$work/builtin.exe" "$work/damaged.exe"
size=$(stat -c %s "$work/damaged.exe")
printf '\xA5\x5A\xA5\x5A' | dd of="$work/damaged.exe" bs=1 seek=$((size - 220 - 4000)) conv=notrunc 2> /dev/null

# --- A prefix of its own where nothing is registered ---
fresh=$work/fresh
VORLANE_WINTEST_SHARED=$VORLANE_WINTEST
"$src/tests/support/wine-env" start "$fresh" > /dev/null || fail "no fresh prefix"
trap 'if [ -n "$program" ]; then kill "$program" 2> /dev/null || true; fi; "$src/tests/support/wine-env" stop "$fresh" > /dev/null 2>&1' EXIT
export VORLANE_WINTEST=$fresh
DISPLAY=":$(head -1 "$fresh/display")"
temp=$(run cmd /c 'echo %TEMP%' | tr -d '\r')
utemp=$(run winepath -u "$temp" 2> /dev/null | tr -d '\r')
run reg query "HKCR\\CLSID\\$clsid" > /dev/null 2>&1 && fail "the fresh prefix has the control registered"

start "$work/builtin.exe"
client_origin
shot "$work/builtin.png"
expect_pixel "$work/builtin.png" $((cx + 100)) $((cy + 75)) CC0000 "the built-in player's frame"
[ -f "$(temp_folders | head -1)/Flash.ocx" ] || fail "the player is not in the working folder: $(temp_folders)"
finish
[ -z "$(temp_folders)" ] || fail "left behind: $(temp_folders)"
run reg query "HKCR\\CLSID\\$clsid" > /dev/null 2>&1 && fail "the control got registered"
for hive in HKCU HKLM; do
  run reg query "$hive\\Software\\Classes\\CLSID\\$clsid" > /dev/null 2>&1 && fail "a class key under $hive"
done

# "system" alone, with nothing registered: the missing-player help as always.
missing_help "$work/system.exe"
# A version-10 movie is more than the built-in player plays: the help, not an empty window.
missing_help "$work/as3.exe"
[ -z "$(temp_folders)" ] || fail "the refused player was left behind: $(temp_folders)"
# Items that are no player: the help, nothing loaded from elsewhere, nothing left.
for bad in nofactory refusing notdll damaged; do
  missing_help "$work/$bad.exe"
  [ -z "$(temp_folders)" ] || fail "$bad left: $(temp_folders)"
done

# Two copies at once: each runs its own copy in its own working folder.
"$src/tests/support/wine-run" "$work/builtin.exe" &
first=$!
probe wait 40 || fail "no first window"
"$src/tests/support/wine-run" "$work/builtin.exe" &
second=$!
for _ in $(seq 100); do [ "$(temp_folders | wc -l)" = 2 ] && break; sleep 0.2; done
[ "$(temp_folders | wc -l)" = 2 ] || fail "two copies, folders: $(temp_folders)"
sleep 2
kill -0 "$first" && kill -0 "$second" || fail "a copy ended"
# One closes (whichever the lookup finds); the other runs on with its player.
probe close
for _ in $(seq 100); do kill -0 "$first" 2> /dev/null && kill -0 "$second" 2> /dev/null || break; sleep 0.2; done
if kill -0 "$first" 2> /dev/null; then ended=$second running=$first; else ended=$first running=$second; fi
wait "$ended" || fail "the copy that closed: exit status $?"
kill -0 "$running" 2> /dev/null || fail "both copies ended"
[ "$(temp_folders | wc -l)" = 1 ] || fail "after the first exit: $(temp_folders)"
[ -f "$(temp_folders)/Flash.ocx" ] || fail "the running copy's player is gone"
probe close
wait "$running" || fail "the copy that closed last: exit status $?"
[ -z "$(temp_folders)" ] || fail "after the last exit: $(temp_folders)"
"$src/tests/support/wine-env" stop "$fresh" > /dev/null 2>&1

# --- The shared prefix, with the stand-in registered ---
export VORLANE_WINTEST=$VORLANE_WINTEST_SHARED
DISPLAY=":$(head -1 "$VORLANE_WINTEST/display")"
trap 'if [ -n "$program" ]; then kill "$program" 2> /dev/null || true; fi' EXIT
export FLASH_STANDIN_TRACE=$work/trace.txt
# Registered as version 6: a version-7 movie falls to the built-in player.
export FLASH_STANDIN_VERSION=6.0
rm -f "$FLASH_STANDIN_TRACE"
start "$work/fallback.exe"
finish
grep 'InPlaceActivate' "$FLASH_STANDIN_TRACE" | grep -qi 'Vrl_Rt[0-9]*\\Flash.ocx' || fail "not the built-in one: $(grep InPlaceActivate "$FLASH_STANDIN_TRACE")"
missing_help "$work/system.exe"
# Registered as version 9: the registered control plays.
export FLASH_STANDIN_VERSION=9
rm -f "$FLASH_STANDIN_TRACE"
start "$work/fallback.exe"
finish
last=$(grep 'InPlaceActivate' "$FLASH_STANDIN_TRACE" | tail -1)
grep -qi 'Vrl_Rt' <<< "$last" && fail "the built-in one drew: $last"
grep -qi 'Flash.ocx' <<< "$last" || fail "no module in the trace: $last"
echo "built-in player: ok"
