#!/usr/bin/env bash
# The movie's DDE form seen from outside packed programs, in a Wine prefix of
# this test's own (the lock library's system-wide hooks bring it into the
# desktop process, which keeps it). A lock library of ours
# (tests/tools/dde_names_lock.c) puts the DDE names into the shared block;
# our DDE server (tests/tools/dde_server.cpp) logs what it receives.
#   - With the names of the server: an "exec" of the DDE form sends its
#     execute string (what follows "dde:service:topic:"), quoted or not;
#     other names are not the form (launched, nothing found), and another
#     command with such a text sends nothing.
#   - Without the shared block: nothing is sent, and the program goes on.
#   - Names of a service that does not answer, and name fields with no
#     terminator anywhere (every byte 'A': length 65, 'A's to the end):
#     nothing is sent, the program goes on and quits by itself.
#   - A server that takes the execute and then holds it: the program waits
#     no longer than the DDE time-out, goes on and quits while the server
#     still holds.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

base=$WORK/wintest
"$SRC/tests/support/wine-env" start "$base" "$WINBIN" >/dev/null 2>&1 || fail "no Wine environment of our own"
export VORLANE_WINTEST=$base
log=$WORK/server.log
stop=$WORK/server.stop
SERVER_PID=
cleanup() {
  touch "$stop"
  [ -n "$SERVER_PID" ] && wait "$SERVER_PID" 2>/dev/null
  end_leftover_engine
  "$SRC/tests/support/wine-env" stop "$base" >/dev/null 2>&1
}
trap cleanup EXIT

# names_file FOLDER SERVICE TOPIC, or names_file FOLDER --fill BYTE: the two
# 256-byte name fields the lock library copies into the block.
names_file() {
  mkdir -p "$1"
  python3 - "$@" <<'PY'
import sys
folder, rest = sys.argv[1], sys.argv[2:]
if rest[0] == "--fill":
    data = rest[1].encode("latin-1") * 512
else:
    field = lambda name: (bytes([len(name)]) + name.encode("latin-1")).ljust(256, b"\0")
    data = field(rest[0]) + field(rest[1])
open(folder + "/dde_names.bin", "wb").write(data)
PY
}

# program NAME LOCK(names folder or "") COMMAND=ARGUMENTS...: a packed program
# whose first frame raises the commands and which quits at frame 24.
program() {
  local name=$1 names=$2; shift 2
  python3 "$SRC/tests/e2e/commands_movie.py" "$WORK/$name.swf" --quit-at 24 "$@"
  local lock=()
  [ -n "$names" ] && lock=("suppress_screen_saver = true" "item = ActiveX DLL | $WINBIN/dde_names_lock.dll"
                           "item = | $names/dde_names.bin")
  pack_program "$WORK/$name.exe" "$WORK/$name.swf" "caption = DDE test $name" "loop = false" "${lock[@]}"
}

# run NAME: starts the program and waits until it has quit by itself.
run() {
  start_engine "$WORK/$1.exe"
  main_window >/dev/null
  for _ in $(seq 400); do kill -0 "$ENGINE_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$ENGINE_PID" 2>/dev/null && fail "$1: the program did not go on to quit"
  finish_engine
}

executes() { grep '^execute ' "$log" | tr -d '\r' || true; }

"$RUN" "$WINBIN/dde_server.exe" VorlaneTestDde "$(winpath "$log")" "$(winpath "$stop")" >/dev/null 2>&1 &
SERVER_PID=$!
for _ in $(seq 200); do grep -q '^ready' "$log" 2>/dev/null && break; sleep 0.05; done
grep -q '^ready' "$log" 2>/dev/null || fail "the DDE server did not start"

names_file "$WORK/names_commands" VorlaneTestDde Commands
program sent "$WORK/names_commands" \
  'exec=dde:VorlaneTestDde:Commands:[open("readme.txt")]' \
  'EXEC=DDE:VorlaneTestDde:Commands:  "quoted" rest  ' \
  'setdragnotification=dde:VorlaneTestDde:Commands:[not sent]' \
  'exec=dde:VorlaneOther:Commands:[launched]'
run sent
expected='execute Commands [open("readme.txt")]
execute Commands "quoted" rest'
[ "$(executes)" = "$expected" ] || fail "the server received:
$(executes)"
echo "ok the DDE form's execute strings reach the server the lock library names; nothing else is sent"

: > "$log"
program unlocked "" 'exec=dde:VorlaneTestDde:Commands:[no block]'
run unlocked
[ -z "$(executes)" ] || fail "sent without the shared block: $(executes)"
echo "ok without the shared block nothing is sent"

names_file "$WORK/names_silent" VorlaneSilent Commands
program silent "$WORK/names_silent" 'exec=dde:VorlaneSilent:Commands:[silent]'
run silent
names_file "$WORK/names_unterminated" --fill A
a65=$(printf 'A%.0s' $(seq 65))
program unterminated "$WORK/names_unterminated" "exec=dde:$a65:$a65:[unterminated]"
run unterminated
[ -z "$(executes)" ] || fail "sent to a service that does not answer or unterminated names: $(executes)"
echo "ok a service that does not answer and unterminated name fields: nothing sent, the program goes on"

names_file "$WORK/names_stall" VorlaneTestDde Stall
program stall "$WORK/names_stall" 'exec=dde:VorlaneTestDde:Stall:[hold]'
run stall
[ "$(executes)" = "execute Stall [hold]" ] || fail "the holding server received: $(executes)"
kill -0 "$SERVER_PID" 2>/dev/null || fail "the server ended before it was told to"
echo "ok a server holding the execute: the program goes on after the DDE time-out and quits"
