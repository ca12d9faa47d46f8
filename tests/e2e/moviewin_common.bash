# Shared by the movie-window end-to-end tests (sourced, not a test itself):
# movies, packing, starting a packed program, the probe, screenshots, pixels.
set -euo pipefail
src=$VORLANE_SOURCE_DIR win=$VORLANE_WIN_BIN native=$VORLANE_NATIVE_BIN work=$VORLANE_WORK
export VORLANE_WINTEST
DISPLAY=":$(head -1 "$VORLANE_WINTEST/display")"
export DISPLAY
rm -rf "$work"
mkdir -p "$work"
program=
# A failing check must not leave the program it started running.
trap 'if [ -n "$program" ]; then kill "$program" 2> /dev/null || true; fi' EXIT

run() { "$src/tests/support/wine-run" "$@"; }
winpath() { run winepath -w "$1" 2>/dev/null | tr -d '\r'; }
probe() { run "$win/moviewin_probe.exe" "$@" | tr -d '\r'; }
movie() { python3 "$src/tests/e2e/moviewin_movie.py" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# pack NAME LINE... : a settings description of the given lines, packed into $work/NAME.exe.
pack() {
  local name=$1
  shift
  printf '%s\n' "$@" > "$work/$name.settings"
  "$native/pack" build "$work/$name.settings" -o "$work/$name.exe" --engine "$win/engine.exe" > /dev/null
}

# start EXE [args...] : runs the program in the background and waits for its main window.
start() {
  # wine-run execs wine, so $! is the program itself.
  "$src/tests/support/wine-run" "$@" &
  program=$!
  probe wait 40 || fail "no main window from $1"
}

# finish: closes the main window and waits for the program; its exit status must be 0.
finish() {
  probe close || true
  probe gone 30 || fail "the main window stayed"
  local status=0
  wait "$program" || status=$?
  program=
  [ "$status" = 0 ] || fail "exit status $status"
}

# client_origin: sets cx, cy (client top-left on the screen) and cw, ch (client size).
client_origin() {
  local line
  line=$(probe rect | grep '^client')
  read -r _ cx cy cr cb <<< "$line"
  cw=$((cr - cx))
  ch=$((cb - cy))
}

# window_rect: sets wl, wt, wr, wb.
window_rect() {
  local line
  line=$(probe rect | grep '^window')
  read -r _ wl wt wr wb <<< "$line"
}

shot() { import -window root "$1"; }

# pixel FILE X Y : the pixel as RRGGBB.
pixel() { convert "$1" -format "%[hex:u.p{$2,$3}]" info: | cut -c1-6; }

# expect_pixel FILE X Y RRGGBB WHAT
expect_pixel() {
  local got
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5: pixel ($2, $3) is $got, expected $4"
}

# Gives the program's window the X focus (Wine maps its windows one to one).
focus_window() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -1)
  [ -n "$id" ] || fail "no X window named $1"
  xdotool windowfocus --sync "$id" 2> /dev/null || xdotool windowfocus "$id"
}
