# Shared by the preferences' end-to-end tests (sourced, not a test itself):
# the program's registry key read with Wine's reg tool, and the Setup
# dialog's controls read with wintool. Control ids: 101 + i for the option
# boxes, 201 + i for their labels, in the order mouse, keyboard, display
# right-click, sound, MIDI, desktop icon, tray, always on top, run on startup.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

DISPLAY=":$(head -1 "$VORLANE_WINTEST/display")"
export DISPLAY
PREFS_ROOT='HKCU\Software\Talvenor\V2'
PREFERENCES="MouseInteraction KeyboardInteraction DisplayRight Mute AudioMute Desktop_Icon SystemTray_Icon AlwaysOnTop WindowsStartup"

reg() { "$RUN" reg "$@" 2>/dev/null | tr -d '\r'; }

# reg_values EXE: "name type data" for each value of the program's key, sorted.
reg_values() { reg query "$PREFS_ROOT\\$1" | awk '$2 ~ /^REG_/ { print $1, $2, $3 }' | sort; }

# reg_value EXE NAME: a REG_DWORD's value in decimal, the type of any other
# value, or "missing".
reg_value() {
  local line
  line=$(reg_values "$1" | awk -v n="$2" '$1 == n')
  if [ -z "$line" ]; then echo missing; return; fi
  set -- $line
  if [ "$2" = REG_DWORD ]; then echo $(($3)); else echo "$2"; fi
}

reg_dword() { reg add "$PREFS_ROOT\\$1" /v "$2" /t REG_DWORD /d "$3" /f >/dev/null; }

# open_setup EXE: starts the program in setup-only mode and waits for the dialog.
open_setup() {
  start_engine "$1" /C
  wintool wait TSetupFrm 30 >/dev/null || fail "no Setup dialog for $1"
  # The layout runs again when the dialog is activated; let that happen.
  sleep 0.5
}

# The dialog's controls, and one control's line by id.
setup_children() { wintool children TSetupFrm | tr -d '\r'; }
child() { setup_children | grep "^id=$1 " || fail "no control $1"; }
# child_rect ID: "left top right bottom" in the dialog's client area.
child_rect() { field rect "$(child "$1")" | tr ',' ' '; }

# close_setup [esc]: closes the dialog (WM_CLOSE, or the Esc key through the
# message loop); the program must end with status 0 and leave no window.
close_setup() {
  if [ "${1:-}" = esc ]; then wintool post TSetupFrm 0x100 0x1B || fail "no dialog"; else wintool close TSetupFrm || fail "no dialog"; fi
  finish_engine
  for class in TSetupFrm "V_AXEngine main" VorlaneApplication; do
    wintool wait-gone "$class" 10 || fail "window $class left behind"
  done
}
