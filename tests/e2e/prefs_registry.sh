#!/usr/bin/env bash
# The preferences in the program's registry key, seen from outside: the
# reset-once marker and the nine defaults on the first run, the user's values
# kept when the defaults change, nothing written when the dialog closes
# unchanged, all nine when one option changed, values of the wrong type read
# as missing, and a forced option hidden but still saved as forced.
source "$VORLANE_SOURCE_DIR/tests/e2e/prefs_common.bash" || exit 1

make_movie "$WORK/movie.swf"
exe=prefs.exe
reg delete "$PREFS_ROOT\\$exe" /f >/dev/null || true
defaults=("write_defaults_once = true" "application_id = PrefsE2E" "default_keyboard_interaction = 0" "default_display_right = 1"
          "default_mute = 0" "default_audio_mute = 1" "default_desktop_icon = 0" "default_system_tray_icon = 1"
          "default_always_on_top = 0" "default_windows_startup = 1")
pack_program "$WORK/$exe" "$WORK/movie.swf" "${defaults[@]}" "default_mouse_interaction = 1"

expect_values() {  # expect_values WHAT name=value...
  local what=$1 pair; shift
  for pair in "$@"; do
    local got; got=$(reg_value "$exe" "${pair%%=*}")
    [ "$got" = "${pair#*=}" ] || fail "$what: ${pair%%=*} is $got, wanted ${pair#*=}: $(reg_values "$exe")"
  done
}

# First run: the marker and the nine defaults.
open_setup "$WORK/$exe"
expect_values "first run" PrefsE2E=1 MouseInteraction=1 KeyboardInteraction=0 DisplayRight=1 Mute=0 AudioMute=1 \
  Desktop_Icon=0 SystemTray_Icon=1 AlwaysOnTop=0 WindowsStartup=1
[ "$(reg_values "$exe" | wc -l)" -eq 10 ] || fail "first run: $(reg_values "$exe")"
# Changed behind the open dialog's back: closing it unchanged must not undo that.
reg_dword "$exe" Mute 1
reg delete "$PREFS_ROOT\\$exe" /v DisplayRight /f >/dev/null
before=$(reg_values "$exe")
close_setup esc
[ "$(reg_values "$exe")" = "$before" ] || fail "closing unchanged wrote: $(reg_values "$exe")"
echo "ok first run and closing unchanged"

# Second run with another default for the mouse: the user's values stay.
pack_program "$WORK/$exe" "$WORK/movie.swf" "${defaults[@]}" "default_mouse_interaction = 0"
open_setup "$WORK/$exe"
[ "$(field checked "$(child 101)")" = 1 ] || fail "second run: mouse box $(child 101)"
[ "$(field checked "$(child 104)")" = 1 ] || fail "second run: sound box (Mute 1) $(child 104)"
[ "$(field visible "$(child 104)")" = 1 ] || fail "policy 2: sound box hidden"
[ "$(field visible "$(child 204)")" = 1 ] || fail "policy 2: sound label hidden"
expect_values "second run" MouseInteraction=1 Mute=1 DisplayRight=missing
# One option changed (the sound, by its label): all nine are written.
wintool click TSetupFrm 204 || fail "no sound label"
[ "$(field checked "$(child 104)")" = 0 ] || fail "the label click did not toggle its box"
close_setup
expect_values "after a change" MouseInteraction=1 KeyboardInteraction=0 DisplayRight=1 Mute=0 AudioMute=1 \
  Desktop_Icon=0 SystemTray_Icon=1 AlwaysOnTop=0 WindowsStartup=1 PrefsE2E=1
echo "ok second run keeps the user's values; a change writes all nine"

# Values of another type or size count as missing: the defaults show, and
# closing unchanged leaves them as they are.
reg add "$PREFS_ROOT\\$exe" /v Mute /t REG_SZ /d 1 /f >/dev/null
reg add "$PREFS_ROOT\\$exe" /v AudioMute /t REG_QWORD /d 0 /f >/dev/null
reg add "$PREFS_ROOT\\$exe" /v MouseInteraction /t REG_BINARY /d 01000000 /f >/dev/null
open_setup "$WORK/$exe"
[ "$(field checked "$(child 104)")" = 0 ] || fail "REG_SZ Mute: $(child 104)"
[ "$(field checked "$(child 105)")" = 1 ] || fail "REG_QWORD AudioMute: $(child 105)"
[ "$(field checked "$(child 101)")" = 0 ] || fail "REG_BINARY MouseInteraction: $(child 101)"
close_setup
expect_values "wrong types" Mute=REG_SZ AudioMute=REG_QWORD MouseInteraction=REG_BINARY
echo "ok values of other types read as missing"

# Sound forced off: the option is hidden whatever the registry holds, its
# hidden box is checked (muted), and that is what a save writes.
pack_program "$WORK/$exe" "$WORK/movie.swf" "${defaults[@]}" "default_mouse_interaction = 0" "policy_sound = off"
reg_dword "$exe" Mute 0
open_setup "$WORK/$exe"
line=$(child 104)
[ "$(field visible "$line")" = 0 ] && [ "$(field checked "$line")" = 1 ] || fail "policy 0: sound box $line"
[ "$(field visible "$(child 204)")" = 0 ] || fail "policy 0: sound label shown"
wintool click TSetupFrm 101 || fail "no mouse box"
close_setup
expect_values "policy 0" Mute=1 MouseInteraction=1
echo "ok sound policy 0 hides the option and saves muted"
