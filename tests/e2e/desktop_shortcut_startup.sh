#!/usr/bin/env bash
# The desktop shortcut and the Run entry seen in the Wine prefix: Demo.EXE
# leaves Demo.lnk on the desktop pointing at itself (read back through the
# shell); a Demo.lnk pointing elsewhere is left as it was; switched off, the
# next start removes it. Demo.Exe in C:\Apps writes the Run value "demo"
# holding its quoted lower-cased path; switched off, the value goes. A
# desktop that is no folder costs the shortcut, not the program.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

prefix=$VORLANE_WINTEST/prefix
desktop=$(ls -d "$prefix"/drive_c/users/*/Desktop | grep -v /Public/ | head -1)
[ -d "$desktop" ] || fail "no desktop folder in the prefix"
lnk=$desktop/Demo.lnk
apps=$prefix/drive_c/Apps
rm -f "$lnk"
rm -rf "$apps"
cleanup() { rm -f "$lnk"; rm -rf "$apps"; [ -e "$desktop.kept" ] && { rm -f "$desktop"; mv "$desktop.kept" "$desktop"; }; end_leftover_engine; }
trap cleanup EXIT

make_movie "$WORK/movie.swf"
mkdir -p "$WORK/own" "$WORK/other"
common=("caption = Desktop services" "rectangular_mode = true")

run_once() { start_engine "$@"; main_window >/dev/null; close_engine; }
lower() { tr 'A-Z' 'a-z'; }
target_of() { wintool shortcut "$(winpath "$lnk")" </dev/null | tr -d '\r' | sed -n 's/^target=//p'; }

pack_program "$WORK/own/Demo.EXE" "$WORK/movie.swf" "${common[@]}" "policy_desktop_icon = on"
pack_program "$WORK/other/Demo.exe" "$WORK/movie.swf" "${common[@]}" "policy_desktop_icon = on"
mkdir -p "$WORK/own/off"
pack_program "$WORK/own/off/Demo.EXE" "$WORK/movie.swf" "${common[@]}" "policy_desktop_icon = off"

run_once "$WORK/own/Demo.EXE"
[ -f "$lnk" ] || fail "no Demo.lnk on the desktop: $(ls "$desktop")"
[ "$(target_of | lower)" = "$(winpath "$WORK/own/Demo.EXE" | lower)" ] || fail "Demo.lnk points at '$(target_of)'"
wintool shortcut "$(winpath "$lnk")" </dev/null | tr -d '\r' | grep -qx "description=Demo" || fail "description"
echo "ok Demo.EXE made Demo.lnk"

rm -f "$lnk"
run_once "$WORK/other/Demo.exe"
before=$(md5sum < "$lnk")
run_once "$WORK/own/Demo.EXE"
[ "$(md5sum < "$lnk")" = "$before" ] || fail "an existing Demo.lnk was rewritten"
[ "$(target_of | lower)" = "$(winpath "$WORK/other/Demo.exe" | lower)" ] || fail "Demo.lnk now points at '$(target_of)'"
echo "ok an existing Demo.lnk is left as it was"

run_once "$WORK/own/off/Demo.EXE"
[ ! -e "$lnk" ] || fail "switched off, Demo.lnk is still there"
echo "ok switched off, the next start removes it"

# Run entry: a program in C:\Apps.
mkdir -p "$apps"
pack_program "$apps/Demo.Exe" "$WORK/movie.swf" "${common[@]}" "default_windows_startup = 1"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
run_once 'C:\Apps\Demo.Exe'
value=$("$RUN" reg query "$run_key" /v demo </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^ *demo *REG_SZ *//p')
[ "$value" = '"c:\apps\demo.exe"' ] || fail "Run value demo is '$value'"
echo "ok Run value demo = $value"
pack_program "$apps/Demo.Exe" "$WORK/movie.swf" "${common[@]}" "windows_startup_allowed = 0"
run_once 'C:\Apps\Demo.Exe'
if "$RUN" reg query "$run_key" /v demo </dev/null >/dev/null 2>&1; then fail "switched off, the Run value is still there"; fi
echo "ok switched off, the Run value goes"

# A desktop that is a file: no shortcut, and the program runs and ends as ever.
mv "$desktop" "$desktop.kept"
printf 'not a folder' > "$desktop"
run_once "$WORK/own/Demo.EXE"
[ "$(cat "$desktop")" = "not a folder" ] || fail "the file in the desktop's place changed"
rm -f "$desktop"
mv "$desktop.kept" "$desktop"
echo "ok a desktop that cannot be written"
