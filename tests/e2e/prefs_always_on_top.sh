#!/usr/bin/env bash
# Always on top, turned off and on again from outside, with the tray icon
# preference off and on: the menu item and engine command 135 each change
# the window's topmost state and save the preference. With the tray icon
# off nothing sits between the main window and the application window that
# owns it, the arrangement in which Wine used to drop the request to leave
# the topmost band.
source "$(dirname "$0")/menus_common.bash"
source "$(dirname "$0")/prefs_common.bash"

WM_COMMAND=0x0111
topmost() { (($(field exstyle "$(wintool windows 'V_AXEngine main' | tr -d '\r' | head -1)") & 0x8)) && echo 1 || echo 0; }
# expect_top 0|1 EXE WHAT: the window's topmost state and the saved preference.
expect_top() {
  for _ in $(seq 50); do [ "$(topmost)" = "$1" ] && break; sleep 0.1; done
  [ "$(topmost)" = "$1" ] || fail "$3: topmost is $(topmost)"
  [ "$(reg_value "$2" AlwaysOnTop)" = "$1" ] || fail "$3: AlwaysOnTop saved as $(reg_value "$2" AlwaysOnTop)"
}

menu_movie "$WORK/plain.swf"
for tray in off on; do
  exe=top_$tray.exe
  pack_program "$WORK/$exe" "$WORK/plain.swf" "rectangular_mode = true" "no_frame = 1" "caption = Top $tray" \
    "policy_tray_icon = $tray" "policy_always_on_top = user" "default_always_on_top = 1" "policy_display_right = off" \
    "show_setup_item = 0" "show_minimize_item = 0" "show_sound_item = 0"
  reg delete "$PREFS_ROOT\\$exe" /f >/dev/null || true
  launch "$WORK/$exe" "Top $tray"
  [ "$(topmost)" = 1 ] || fail "tray $tray: the program did not start topmost"

  right_click
  wait_menu main 1
  expect_menu main "135 Always on top [checked]
141 Close" "tray $tray, before the toggle"
  press Down Return
  expect_top 0 "$exe" "tray $tray, Always on top turned off from the menu"
  wintool post "V_AXEngine main" $WM_COMMAND 135 0 || fail "post command 135"
  expect_top 1 "$exe" "tray $tray, command 135 turning it on"
  wintool post "V_AXEngine main" $WM_COMMAND 135 0 || fail "post command 135"
  expect_top 0 "$exe" "tray $tray, command 135 turning it off"
  close_engine
  reg delete "$PREFS_ROOT\\$exe" /f >/dev/null || true
  echo "ok tray icon $tray: Always on top turns off and on, from the menu and command 135, and is saved"
done
