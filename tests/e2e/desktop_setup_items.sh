#!/usr/bin/env bash
# The engine items that reach the Setup dialog and the preferences, from the
# main context menu and the tray menu:
#   - Setup in the main menu opens the dialog; while it is shown the main
#     menu's Setup is disabled, the tray menu's is not, and choosing it there
#     replaces the dialog with a new one;
#   - minimising from the tray menu hides the window and discards the dialog;
#   - Always on top from the main menu makes the window topmost and the item
#     checked.
source "$(dirname "$0")/menus_common.bash"

menu_movie "$WORK/plain.swf"
pack_program "$WORK/setup.exe" "$WORK/plain.swf" "rectangular_mode = true" "no_frame = 1" "caption = SetupItems" \
  "policy_tray_icon = on" "policy_display_right = off" "policy_always_on_top = user" "show_minimize_item = 0" \
  "show_sound_item = 0"
"$RUN" reg delete 'HKCU\Software\Talvenor\V2\setup.exe' /f >/dev/null 2>&1 || true
launch "$WORK/setup.exe" SetupItems
wait_for "$menu_trace" "tray add" || fail "no tray icon"
setup_window() { wintool windows TSetupFrm | tr -d '\r' | { grep 'visible=1' || true; } | head -1 | sed -E 's/^window=([0-9]+).*/\1/'; }

right_click
wait_menu main 1
expect_menu main "143 Setup...
135 Always on top
141 Close" "before the dialog"
press Down Return
wintool wait TSetupFrm 20 >/dev/null || fail "Setup from the main menu opened no dialog"
first=$(setup_window)
# The dialog sits over the window: the menu is asked for as the context-menu key would.
focus_caption SetupItems
wintool post "V_AXEngine main" 0x7B 0 $(((200 << 16) | 200))
wait_menu main 2
expect_menu main "143 Setup... [disabled]
135 Always on top
141 Close" "while the dialog is shown"
press Escape
wait_no_menu
echo "ok Setup disabled in the main menu while the dialog is shown"

tray_icon_rect
xdotool mousemove "$ix" "$iy" click 3
wait_menu tray 1
expect_menu tray "143 Setup...
135 Always on top
142 Minimize
141 Close" "tray menu while the dialog is shown"
press Down Return
second=
for _ in $(seq 50); do
  second=$(setup_window)
  [ -n "$second" ] && [ "$second" != "$first" ] && break
  sleep 0.1
done
[ -n "$second" ] && [ "$second" != "$first" ] || fail "Setup from the tray did not replace the dialog ($first, $second)"
[ "$(wintool windows TSetupFrm | grep -c 'visible=1')" = 1 ] || fail "more than one Setup dialog"
echo "ok Setup from the tray replaces the dialog"

xdotool mousemove "$ix" "$iy" click 3
wait_menu tray 2
press Down Down Down Return
wait_visible "V_AXEngine main" 0 "Minimize from the tray menu left the window shown"
for _ in $(seq 50); do wintool windows TSetupFrm | grep -q . || break; sleep 0.1; done
wintool windows TSetupFrm | grep -q . && fail "minimising left the Setup dialog: $(wintool windows TSetupFrm)"
echo "ok minimising discards the dialog"

xdotool mousemove "$ix" "$iy" click --repeat 2 --delay 60 1
wait_visible "V_AXEngine main" 1 "a double click did not bring the window back"
focus_caption SetupItems
right_click
wait_menu main 3
press Down Down Return
topmost() { (($(field exstyle "$(wintool windows 'V_AXEngine main' | tr -d '\r' | head -1)") & 0x8)) && echo 1 || echo 0; }
for _ in $(seq 50); do [ "$(topmost)" = 1 ] && break; sleep 0.1; done
[ "$(topmost)" = 1 ] || fail "Always on top from the menu left the window not topmost"
right_click
wait_menu main 4
expect_menu main "143 Setup...
135 Always on top [checked]
141 Close" "after Always on top"
press Up Return
finish_within 20 "Close from the main menu"
"$RUN" reg delete 'HKCU\Software\Talvenor\V2\setup.exe' /f >/dev/null 2>&1 || true
echo "ok always on top from the menu"
echo "menus setup items: ok"
