#!/usr/bin/env bash
# Messages of start-up seen from outside: the reader's error for an engine
# without a payload (and for a damaged one), and the monitor-number message
# for "/m:2" on a display with one monitor. Every run ends with status 0.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

# expect_dialog TEXT: a message box holding TEXT appears; it is answered with OK.
expect_dialog() {
  local seen; seen=$(wintool dialog 30) || fail "no message box (wanted: $1)"
  grep -qF -- "$1" <<<"$seen" || fail "message box says: $seen (wanted: $1)"
  wintool press OK || fail "no OK button"
  echo "ok dialog: $1"
}

# The plain engine has no payload.
cp "$WINBIN/engine.exe" "$WORK/plain.exe"
start_engine "$WORK/plain.exe"
expect_dialog "Session not found on extract from $(winpath "$WORK/plain.exe")"
wintool wait-gone "#32770" 20 || fail "message box still there"
finish_engine
echo "ok plain engine ends with status 0"

# A packed program cut in the middle of its payload.
make_movie "$WORK/movie.swf"
pack_program "$WORK/whole.exe" "$WORK/movie.swf"
engine_size=$(stat -c %s "$WINBIN/engine.exe")
whole_size=$(stat -c %s "$WORK/whole.exe")
head -c $(((engine_size + whole_size) / 2)) "$WORK/whole.exe" > "$WORK/cut.exe"
start_engine "$WORK/cut.exe"
expect_dialog "not found on extract from"
finish_engine
echo "ok damaged payload ends with status 0"

# "/m:2" with one monitor: the message, then the settings' monitor is used.
start_engine "$WORK/whole.exe" /m:2
expect_dialog "Monitor No. 2 not found!"
line=$(main_window)
echo "$line"
close_engine
echo "ok /m:2 falls back and ends with status 0"

# "/M:ALL" is accepted without a message.
start_engine "$WORK/whole.exe" /M:ALL
main_window >/dev/null
if wintool dialog 1 >/dev/null; then fail "unexpected message box for /M:ALL"; fi
close_engine
echo "ok /M:ALL"
