#!/usr/bin/env bash
# The system-key lock with our lock library packed as "ActiveX DLL", in a
# Wine prefix of this test's own: the desktop process keeps a library of a
# system-wide hook loaded, so the library's deletion at exit ends up
# scheduled for the next start, which must not disturb other tests.
#   - Screen capture only: Print Screen is swallowed while the program runs
#     and reaches other windows again afterwards; no library is extracted.
#   - A lock library that is not a library: the "axdll.dll exists but have
#     not loaded: " message, and the program still starts.
#   - Task switching: the library's low-level keyboard hook swallows the
#     Windows key while the program runs; afterwards it reaches windows again.
#   - Screen saver: SC_SCREENSAVE is refused and the message hook brings the
#     library into other processes; after exit no hook of ours remains.
#   - A library no other program holds is deleted at exit; one still held by
#     the desktop (the message hook brought it there) is marked for deletion
#     at restart.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

base=$WORK/wintest
"$SRC/tests/support/wine-env" start "$base" "$WINBIN" >/dev/null 2>&1 || fail "no Wine environment of our own"
export VORLANE_WINTEST=$base
trap 'end_leftover_engine; "$SRC/tests/support/wine-env" stop "$base" >/dev/null 2>&1' EXIT

files=$WORK/files
mkdir -p "$files/bad"
cp "$WINBIN/keylock.dll" "$files/keylock.dll"
printf 'not a library' > "$files/bad/keylock.dll"
make_movie "$WORK/movie.swf"
pack_program "$WORK/capture.exe" "$WORK/movie.swf" "caption = Key lock capture" \
  "suppress_screen_capture = true" "item = ActiveX DLL | $files/keylock.dll"
pack_program "$WORK/bad.exe" "$WORK/movie.swf" "caption = Key lock bad library" \
  "suppress_task_switching = true" "item = ActiveX DLL | $files/bad/keylock.dll"
pack_program "$WORK/task.exe" "$WORK/movie.swf" "caption = Key lock task switching" \
  "suppress_task_switching = true" "item = ActiveX DLL | $files/keylock.dll"
pack_program "$WORK/saver.exe" "$WORK/movie.swf" "caption = Key lock screen saver" \
  "suppress_screen_saver = true" "item = ActiveX DLL | $files/keylock.dll"

# print_screens: how many Print Screen key-downs reach a window of another
# program (a hot key takes the key-down; the key-up passes, as on Windows).
print_screens() { wintool keys 0x2C 400 | tr -d '\r' | grep -c '^key=0x2C message=0x0100' || true; }
# hooked: our lock library was brought into another program by a hook.
hooked() { wintool keys 0x41 300 | tr -d '\r' | grep -qix 'module=keylock.dll'; }
windows_keys() { wintool keys 0x5B 400 | tr -d '\r' | grep -c '^key=0x5B' || true; }
pending_deletions() {
  "$RUN" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations \
    2>/dev/null | tr -d '\r' | grep -oi 'keylock.dll' | wc -l
}
extracted() { find "$base/prefix/drive_c" -iname keylock.dll | grep -q .; }

[ "$(print_screens)" = 1 ] || fail "Print Screen does not reach a window even before the program"
start_engine "$WORK/capture.exe"
main_window >/dev/null
[ "$(print_screens)" = 0 ] || fail "Print Screen reached another window while the lock ran"
! extracted || fail "the library was extracted though only screen capture is locked"
! hooked || fail "a hook without a library"
close_engine
[ "$(print_screens)" = 1 ] || fail "Print Screen is still swallowed after the program ended"
echo "ok screen capture: Print Screen swallowed, no library, nothing left after exit"

start_engine "$WORK/bad.exe"
box=$(wintool dialog 30 | tr -d '\r') || fail "no message for a library that does not load"
grep -q '^text=axdll.dll exists but have not loaded: ' <<<"$box" || fail "message: $box"
grep -qi '^caption=.*bad.exe$' <<<"$box" || fail "message caption: $box"
wintool press OK 5 >/dev/null || fail "could not answer the message"
main_window >/dev/null
! hooked || fail "a hook from a library that did not load"
close_engine
echo "ok a lock library that is not a library: the message, and the program runs"

[ "$(windows_keys)" = 2 ] || fail "the Windows key does not reach a window even before the program"
start_engine "$WORK/task.exe"
main_window >/dev/null
[ "$(windows_keys)" = 0 ] || fail "the Windows key reached another window while task switching was locked"
close_engine
[ "$(windows_keys)" = 2 ] || fail "the Windows key is still swallowed after the program ended"
# No other program held this library: it is deleted at once.
! extracted || fail "the library was not deleted at exit"
# A restart entry may remain from the extracted-file removal's first try (it marks what it cannot delete at
# once); the file itself is gone, which is what counts.
echo "ok task switching: the Windows key swallowed by the library's hook, nothing left after exit"

pending_before=$(pending_deletions)
start_engine "$WORK/saver.exe"
main_window >/dev/null
result=$(wintool send "V_AXEngine main" 0x0112 0xF140 | tr -d '\r')
[ "$result" = "result=-1" ] || fail "SC_SCREENSAVE answered '$result'"
hooked || fail "the message hook did not bring the library into another program"
close_engine
! hooked || fail "a hook of ours remains after the program ended"
[ "$(print_screens)" = 1 ] || fail "keys do not reach other windows after the program ended"
# Counted against what was pending before: the task-switching run may have left an entry of its own.
[ "$(pending_deletions)" -gt "$pending_before" ] || fail "the held library is not marked for deletion at restart ($(pending_deletions) entries, $pending_before before)"
echo "ok screen saver: refused, message hook installed and removed, held library deleted at restart"
