# Shared by the shaped-window end-to-end tests (sourced, not a test itself).
# Each test gets a Wine prefix and a display of its own inside its work
# folder, with a compositor when it asks for one, so translucency can be
# seen in screenshots without changing the display the other tests share.
set -euo pipefail
: "${VORLANE_SOURCE_DIR:?}" "${VORLANE_WIN_BIN:?}" "${VORLANE_NATIVE_BIN:?}" "${VORLANE_WORK:?}"

SRC=$VORLANE_SOURCE_DIR
WINBIN=$VORLANE_WIN_BIN
WORK=$VORLANE_WORK
PACK=$VORLANE_NATIVE_BIN/pack
ENV_BASE=$WORK/env
mkdir -p "$WORK"
rm -rf "${WORK:?}"/*.exe "${WORK:?}"/*.swf "${WORK:?}"/*.png "${WORK:?}"/*.settings
export VORLANE_WINTEST=$ENV_BASE
RUN="$SRC/tests/support/wine-run"
COMPOSITOR_PID=
ENGINE_PIDS=()

fail() { echo "FAIL: $*" >&2; exit 1; }

shaped_cleanup() {
  local pid
  for pid in "${ENGINE_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$COMPOSITOR_PID" ] && kill "$COMPOSITOR_PID" 2>/dev/null || true
  "$SRC/tests/support/wine-env" stop "$ENV_BASE" >/dev/null 2>&1 || true
}
trap shaped_cleanup EXIT

# shaped_env [compositor]: the private prefix and display.
shaped_env() {
  "$SRC/tests/support/wine-env" start "$ENV_BASE" "$WINBIN" >/dev/null || fail "wine environment"
  DISPLAY=":$(head -1 "$ENV_BASE/display")"
  export DISPLAY
  if [ "${1:-}" = compositor ]; then
    xcompmgr >"$WORK/xcompmgr.log" 2>&1 &
    COMPOSITOR_PID=$!
    sleep 0.5
    kill -0 "$COMPOSITOR_PID" || fail "xcompmgr did not start"
  fi
}

# movie OUT [shaped_movie.py options...]
movie() { python3 "$SRC/tests/e2e/shaped_movie.py" "$@"; }

# program OUT.exe MOVIE [name = value]...
program() {
  local out=$1 film=$2; shift 2
  local description=$WORK/$(basename "$out" .exe).settings
  { echo "movie = $(realpath "$film")"; for line in "$@"; do echo "$line"; done; } > "$description"
  "$PACK" build "$description" -o "$out" --engine "$WINBIN/engine.exe" >/dev/null || fail "pack build $out"
}

# start EXE: runs a packed program in the background.
start() { "$RUN" "$1" >/dev/null 2>&1 & ENGINE_PIDS+=($!); }

wintool() { "$RUN" "$WINBIN/wintool.exe" "$@"; }

# window_of CAPTION: waits (at most 30 seconds) for the visible main window
# of the packed program with that caption and prints its line.
window_of() {
  local i line
  for i in $(seq 150); do
    line=$(wintool windows "V_AXEngine main" | grep "title=\"$1\"" | grep "visible=1" | head -1) || true
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.2
  done
  fail "no main window captioned $1"
}

field() { sed -E "s/.* $1=([^ ]*).*/\\1/" <<<"$2"; }

# shot NAME: a screenshot of the whole display.
shot() { import -window root "$WORK/$1.png"; }

# pixel NAME X Y: "R,G,B" of a screenshot's pixel.
pixel() {
  convert "$WORK/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# near A B [TOLERANCE]: two "R,G,B" values within TOLERANCE per channel.
near() {
  local IFS=,
  read -r r1 g1 b1 <<<"$1"
  read -r r2 g2 b2 <<<"$2"
  local t=${3:-12} d
  for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do [ "${d#-}" -le "$t" ] || return 1; done
}

# expect NAME X Y R,G,B [TOLERANCE] WHAT
expect() {
  local got; got=$(pixel "$1" "$2" "$3")
  near "$got" "$4" "${5:-12}" || fail "$6: pixel ($2,$3) of $1 is $got, wanted $4"
  echo "ok $6: ($2,$3) = $got"
}

# settle NAME X Y R,G,B [TOLERANCE]: screenshots until the pixel shows the
# colour (the engine paints at its frame rate), at most 10 seconds.
settle() {
  local i
  for i in $(seq 50); do
    shot "$1"
    near "$(pixel "$1" "$2" "$3")" "$4" "${5:-12}" && return 0
    sleep 0.2
  done
  return 0
}

# close_all: WM_CLOSE to every engine window, then wait for the programs.
close_all() {
  while wintool close "V_AXEngine main" >/dev/null 2>&1; do sleep 0.2; done
  local pid
  for pid in "${ENGINE_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  ENGINE_PIDS=()
}
