# Shared by the spine's end-to-end tests (sourced, not a test itself).
# Needs VORLANE_SOURCE_DIR, VORLANE_WIN_BIN, VORLANE_NATIVE_BIN, VORLANE_WINTEST
# and VORLANE_WORK from CTest.
set -euo pipefail

SRC=$VORLANE_SOURCE_DIR
WINBIN=$VORLANE_WIN_BIN
WORK=$VORLANE_WORK
RUN="$SRC/tests/support/wine-run"
PACK=$VORLANE_NATIVE_BIN/pack
mkdir -p "$WORK"
rm -rf "${WORK:?}"/*

fail() { echo "FAIL: $*" >&2; exit 1; }

wintool() { "$RUN" "$WINBIN/wintool.exe" "$@"; }

# The Windows form of a path (the prefix maps / to Z:).
winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }

# make_movie OUT [options...]: a test movie (tests/tools/make_movie.py).
make_movie() { python3 "$SRC/tests/tools/make_movie.py" "$@"; }

# pack_program OUT.exe MOVIE [name = value]...: a packed engine with the movie
# (the engine named by ENGINE when set).
pack_program() {
  local out=$1 movie=$2; shift 2
  local description=$WORK/$(basename "$out" .exe).settings
  { echo "movie = $(realpath "$movie")"; for line in "$@"; do echo "$line"; done; } > "$description"
  "$PACK" build "$description" -o "$out" --engine "${ENGINE:-$WINBIN/engine.exe}" >/dev/null || fail "pack build $out"
}

# start_engine EXE [args...]: runs it in the background; ENGINE_PID is wine's process.
# An engine still running when the test ends (it failed) is ended, so it
# holds neither the display nor the test's output open.
ENGINE_PID=
start_engine() { "$RUN" "$@" >/dev/null 2>&1 & ENGINE_PID=$!; }
end_leftover_engine() {
  if [ -n "$ENGINE_PID" ] && kill -0 "$ENGINE_PID" 2>/dev/null; then kill "$ENGINE_PID" 2>/dev/null || true; fi
}
trap end_leftover_engine EXIT

# finish_engine: waits for the engine and checks exit status 0.
finish_engine() {
  local status=0
  wait "$ENGINE_PID" || status=$?
  ENGINE_PID=
  [ "$status" -eq 0 ] || fail "engine exit status $status"
}

# field NAME LINE: the value of NAME= in a wintool window line.
field() { sed -E "s/.* $1=([^ ]*).*/\\1/" <<<"$2"; }

# main_window: waits for the engine's visible main window and prints its line.
main_window() { wintool wait "V_AXEngine main" 30 || fail "no main window"; }

# close_engine: WM_CLOSE to the main window, then the exit status must be 0.
close_engine() { wintool close "V_AXEngine main" || fail "no main window to close"; finish_engine; }
