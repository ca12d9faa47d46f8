# Shared by the menu and tray end-to-end tests (sourced, not a test itself).
# The engine writes every menu it shows, read back from the native menu, and
# every tray record it hands to the shell into the menu trace
# (VORLANE_MENU_TRACE); the stand-in control writes what reached the movie
# into its own trace (FLASH_STANDIN_TRACE).
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

DISPLAY=":$(head -1 "$VORLANE_WINTEST/display")"
export DISPLAY

menu_trace=$WORK/menu-trace.txt
player_trace=$WORK/player-trace.txt
VORLANE_MENU_TRACE=$(winpath "$menu_trace")
FLASH_STANDIN_TRACE=$(winpath "$player_trace")
export VORLANE_MENU_TRACE FLASH_STANDIN_TRACE

menu_movie() { python3 "$SRC/tests/e2e/menus_movie.py" "$@"; }

# reset_traces: empties both traces (between runs).
reset_traces() { : > "$menu_trace"; : > "$player_trace"; }

# launch EXE CAPTION: empties the traces, starts the program, waits for its
# main window (its line goes to main_line) and gives it the X focus.
launch() {
  reset_traces
  start_engine "$1"
  main_line=$(main_window)
  focus_caption "$2"
}

# right_click: a right click in the middle of the main window's client area.
right_click() {
  local cl ct cr cb
  IFS=, read -r cl ct cr cb <<<"$(field client "$main_line")"
  xdotool mousemove $(((cl + cr) / 2)) $(((ct + cb) / 2)) click 3
}

# wait_for FILE TEXT [TENTHS]: waits until FILE holds the fixed text.
wait_for() {
  for _ in $(seq "${3:-100}"); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# menu_count NAME: how many menus of that name the trace shows.
menu_count() { grep -cx "menu $1" "$menu_trace" 2>/dev/null || true; }

# last_menu NAME: the items of the last menu of that name in the trace.
last_menu() {
  awk -v name="menu $1" '$0 == name { body = ""; inside = 1; next }
                         inside && $0 == "end" { inside = 0; last = body; next }
                         inside { body = body $0 "\n" }
                         END { printf "%s", last }' "$menu_trace"
}

# expect_menu NAME EXPECTED WHAT: the last menu of that name holds exactly EXPECTED.
expect_menu() {
  local got
  got=$(last_menu "$1")
  [ "$got" = "$2" ] || fail "$3: the $1 menu holds
$got
expected
$2"
}

# wait_menu NAME COUNT: waits until the trace shows COUNT menus of that name
# and a menu window is open.
wait_menu() {
  for _ in $(seq 100); do
    [ "$(menu_count "$1")" -ge "$2" ] && wintool windows '#32768' | grep -q 'visible=1' && return 0
    sleep 0.1
  done
  fail "menu $1 number $2 did not open"
}

# wait_no_menu: waits until no menu window is visible.
wait_no_menu() {
  for _ in $(seq 50); do
    wintool windows '#32768' | grep -q 'visible=1' || return 0
    sleep 0.1
  done
  fail "a menu stayed open"
}

# press KEY...: keys to whatever has the keyboard (an open menu).
press() {
  local key
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.1
  done
}

# focus_caption TITLE: gives the program's window the X focus, so an open menu gets the keys.
focus_caption() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -1)
  [ -n "$id" ] || fail "no X window named $1"
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
}

# window_visible CLASS: 1 when the first window of CLASS is visible, else 0.
window_visible() { wintool windows "$1" | tr -d '\r' | head -1 | grep -q 'visible=1' && echo 1 || echo 0; }

# wait_visible CLASS 0|1 WHAT: waits (hiding takes Wine up to two seconds here) for the state.
wait_visible() {
  for _ in $(seq 60); do
    [ "$(window_visible "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  fail "$3"
}

# tray_icon_rect: sets ix, iy (the centre of the engine's icon in Wine's tray
# window, on the screen); fails when the tray window lists no icon.
tray_icon_rect() {
  local line tray cx cy _
  line=$(wintool children __winex11_standalone_tray | tr -d '\r' | grep '__winex11_tray_icon' | head -1)
  [ -n "$line" ] || fail "the tray window lists no icon"
  tray=$(wintool windows __winex11_standalone_tray | tr -d '\r' | head -1)
  IFS=, read -r cx cy _ <<<"$(field client "$tray")"
  IFS=, read -r il it ir ib <<<"$(field rect "$line")"
  ix=$((cx + (il + ir) / 2))
  iy=$((cy + (it + ib) / 2))
}

# tray_icon_count: the icons Wine's tray window lists.
tray_icon_count() { wintool children __winex11_standalone_tray 2>/dev/null | grep -c '__winex11_tray_icon' || true; }

# finish_within SECONDS WHAT: the engine must end by itself in time, with status 0.
finish_within() {
  for _ in $(seq $(($1 * 10))); do
    kill -0 "$ENGINE_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$ENGINE_PID" 2>/dev/null && fail "$2: the program did not end"
  finish_engine
}
