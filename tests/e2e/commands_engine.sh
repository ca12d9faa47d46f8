#!/usr/bin/env bash
# Movie commands seen from outside a packed program: a movie's FSCommands
# write an integer into the registry, rename the main window ("setcaption:"
# lower-cases its text), start a program with its arguments ("exec"), and
# "quit" (on a later frame) ends the program through the normal shut-down
# with status 0. Other tests' engines may run at the same time, so the
# program is told apart by its caption and its own process.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

key='Software\VorlaneE2E\Commands'
reg_value() { "$RUN" reg query "HKCU\\$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { print $3 }'; }
"$RUN" reg delete "HKCU\\$key" /f >/dev/null 2>&1 || true

python3 "$SRC/tests/e2e/commands_movie.py" "$WORK/commands.swf" --quit-at 72 \
  "exec=vcommand:writereg:INTEGER:HKEY_CURRENT_USER\\$key\\Count=42" \
  "EXEC=vcommand:setcaption:My Title" \
  "exec=reg.exe add HKCU\\$key /v Started /d yes /f"
pack_program "$WORK/commands.exe" "$WORK/commands.swf" "caption = Commands test" "loop = false"

start_engine "$WORK/commands.exe"
main_window >/dev/null
renamed=
for _ in $(seq 100); do
  line=$(wintool windows "V_AXEngine main" || true)
  if grep -qF 'title="my title"' <<<"$line"; then renamed=1; break; fi
  sleep 0.1
done
[ -n "$renamed" ] || fail "caption not changed: $line"
echo "ok setcaption"
[ "$(reg_value Count)" = "0x2a" ] || fail "Count is '$(reg_value Count)'"
echo "ok writereg"
for _ in $(seq 100); do [ -n "$(reg_value Started)" ] && break; sleep 0.1; done
[ "$(reg_value Started)" = "yes" ] || fail "the started program left '$(reg_value Started)'"
echo "ok exec"
# Frame 72 says "quit": the program ends by itself.
for _ in $(seq 300); do kill -0 "$ENGINE_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$ENGINE_PID" 2>/dev/null && fail "the program did not end after quit"
finish_engine
echo "ok quit"
"$RUN" reg delete "HKCU\\$key" /f >/dev/null 2>&1 || true
